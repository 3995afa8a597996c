import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControls 1.0
import "../Controller/InputRules.js" as InputRules

// Controller USB ids ("vid_pid"). A text the USB side could not use is refused with a hint.
Rectangle {
    id: root
    height: 120
    color: "#262626"
    radius: 6
    border.color: "#555555"

    signal close()

    function confirm() {
        var text = field.text.trim()
        if (!InputRules.isVidPid(text)) {
            hint.visible = true
            field.forceActiveFocus()
            return false
        }
        dbService.saveStrOption("vid_pid", text)
        close()
        return true
    }

    Component.onCompleted: {
        field.text = dbService.readStrOption("vid_pid", "59A1,17D4")
        field.forceActiveFocus()
    }
    Keys.onEscapePressed: close()

    Row {
        x: 20; y: 20
        spacing: 12
        Text { text: "PID-VID:"; color: "#dddddd"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: field
            objectName: "vidPidField"
            width: 360
            selectByMouse: true
            onTextEdited: hint.visible = false
            onAccepted: root.confirm()
            Keys.onEscapePressed: root.close()
        }
        WzButton { objectName: "vidPidOk"; width: 100; height: 40; radius: 3; normalColor: "#333333"; text: qsTr("确定"); onClicked: root.confirm() }
        WzButton { objectName: "vidPidCancel"; width: 100; height: 40; radius: 3; normalColor: "#333333"; text: qsTr("取消"); onClicked: root.close() }
    }
    Text {
        id: hint
        objectName: "vidPidHint"
        x: 20; y: 78
        visible: false
        color: "#ff5555"
        font.pixelSize: 14
        text: qsTr("格式：十六进制的厂商号和产品号成对出现，以逗号分隔，例如 59A1,17D4")
    }
}
