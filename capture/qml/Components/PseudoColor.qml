import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControls 1.1

// The palette chooser: every palette by name with its colour strip. Choosing one previews it;
// "确定" keeps it, "取消" goes back to the palette chosen when the list opened.
Rectangle {
    id: root
    color: "#1e1e1e"
    border.color: "#444444"
    clip: true
    height: 1
    visible: false

    property var pseudoList: []
    property int paletteIndex: -1
    property int backupIndex: -1

    signal preview(var palette)
    signal close(bool isOk)

    function indexOfName(name) {
        for (var i = 0; i < pseudoList.length; ++i)
            if (pseudoList[i].name === name)
                return i
        return -1
    }
    function setActive(paletteName) { paletteIndex = indexOfName(paletteName) }
    function backupConfig() { backupIndex = paletteIndex }
    function restoreConfig() {
        if (backupIndex === paletteIndex)
            return
        paletteIndex = backupIndex
        if (paletteIndex >= 0)
            preview(pseudoList[paletteIndex])
    }
    function open() {
        backupConfig()
        height = 420
        visible = true
        list.positionViewAtIndex(Math.max(0, paletteIndex), ListView.Contain)
    }
    function choose(index) {
        if (index < 0 || index >= pseudoList.length)
            return
        paletteIndex = index
        preview(pseudoList[index])
    }
    function finish(isOk) {
        if (!isOk)
            restoreConfig()
        height = 1
        visible = false
        close(isOk)
    }

    ListView {
        id: list
        objectName: "paletteList"
        anchors { top: parent.top; left: parent.left; right: parent.right; bottom: buttons.top; margins: 6 }
        clip: true
        model: root.pseudoList.length
        delegate: Item {
            objectName: "palette" + index
            width: list.width
            height: 34
            readonly property var palette: root.pseudoList[index]
            WzRadioButton {
                id: radio
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                autoExclusive: false
                text: ""
                checked: index === root.paletteIndex
                onClicked: root.choose(index)
            }
            Text {
                anchors { left: radio.right; verticalCenter: parent.verticalCenter; leftMargin: 2 }
                width: parent.width - 160
                text: palette ? palette.name : ""
                color: "#d0d0d0"
                elide: Text.ElideRight
            }
            PaletteStrip {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 6 }
                width: 110; height: 14
                table: palette ? palette.rgbList : []
            }
            MouseArea {
                anchors.fill: parent
                anchors.leftMargin: radio.width
                onClicked: root.choose(index)
            }
        }
    }
    Row {
        id: buttons
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 8 }
        spacing: 12
        WzButton { objectName: "buttonPaletteOk"; width: 100; height: 30; text: qsTr("确定"); onClicked: root.finish(true) }
        WzButton { objectName: "buttonPaletteCancel"; width: 100; height: 30; text: qsTr("取消"); onClicked: root.finish(false) }
    }
}
