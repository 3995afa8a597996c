import QtQuick 2.15
import WzControls 1.1
import "../Controller/PageImageController.js" as PageImageController

// The red, green and blue switches of a fluorescence image with a marker per channel that shows
// whether the channel holds a file, and the button that empties all three. A switch tells
// whether the image shown is that channel; the page sets switches and markers without handlers.
Column {
    id: root
    spacing: 6

    signal channelToggled(int channel, bool on)
    signal cancelClicked()

    readonly property var names: ["", qsTr("红色通道"), qsTr("绿色通道"), qsTr("蓝色通道")]
    readonly property var keys: ["", "Red", "Green", "Blue"]

    function row(channel) { return channel >= 1 && channel <= 3 ? rows.itemAt(channel - 1) : null }
    function setChecked(channel, on) { var r = row(channel); if (r) r.checked = on }
    function isChecked(channel) { var r = row(channel); return r ? r.checked : false }
    function setActive(channel, on) { var r = row(channel); if (r) r.active = on }
    function isActive(channel) { var r = row(channel); return r ? r.active : false }
    function anyChecked() { return isChecked(1) || isChecked(2) || isChecked(3) }
    function uncheckAll() { for (var c = 1; c <= 3; ++c) setChecked(c, false) }
    function deactivateAll() { for (var c = 1; c <= 3; ++c) setActive(c, false) }

    Repeater {
        id: rows
        model: 3
        Row {
            readonly property int channel: index + 1
            property alias checked: channelSwitch.checked
            property bool active: false
            spacing: 8
            Rectangle {
                objectName: "rectFluor" + root.keys[channel]
                anchors.verticalCenter: parent.verticalCenter
                width: 12; height: 12; radius: 6
                color: parent.active ? PageImageController.channelDotColor(channel) : "transparent"
                border.color: PageImageController.channelDotColor(channel)
                border.width: 2
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: 80
                text: root.names[channel]
                color: "#b4b4b4"
                elide: Text.ElideRight
            }
            WzSwitch {
                id: channelSwitch
                objectName: "switch" + root.keys[channel]
                width: 80
                onToggled: root.channelToggled(channel, checked)
            }
        }
    }
    WzButton {
        objectName: "buttonCancelChannels"
        width: 100; height: 28
        text: qsTr("取消叠加")
        onClicked: root.cancelClicked()
    }
}
