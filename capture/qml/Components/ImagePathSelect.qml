import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.platform 1.1 as Platform
import WzControls 1.0
import WzUtils 1.0
import WzFolderCheck 1.0

// First-start prompt for the image folder. A confirmed folder must be absolute; it is created when
// missing and must then be writable.
Rectangle {
    id: root
    width: 0
    height: 0
    opacity: 0
    visible: opacity > 0
    color: "#2b2b2b"
    radius: 8
    border.color: "#555555"
    clip: true

    signal imagePathChanged(string imagePath)
    signal hidden()

    Behavior on width { NumberAnimation { duration: 400 } }
    Behavior on height { NumberAnimation { duration: 400 } }
    Behavior on opacity { NumberAnimation { duration: 500 } }

    function show() {
        width = 650
        height = 200
        opacity = 1
        pathField.forceActiveFocus()
    }

    function hide() {
        width = 0
        height = 0
        opacity = 0
        hidden()
    }

    function confirm() {
        var path = pathField.text.trim()
        if (!WzFolderCheck.prepare(path)) {
            hint.visible = true
            pathField.forceActiveFocus()
            return false
        }
        dbService.saveStrOption("image_path", path)
        imagePathChanged(path)
        hide()
        return true
    }

    // Accept handler of the folder dialog (tests call it directly).
    function folderChosen(folderUrl) {
        pathField.text = WzUtils.toLocalPath(String(folderUrl))
        hint.visible = false
    }

    Keys.onReturnPressed: confirm()
    Keys.onEnterPressed: confirm()
    // Closing without a folder: the prompt comes back at the next start.
    Keys.onEscapePressed: hide()

    Text {
        x: 30; y: 30
        text: qsTr("请选择一个图片存储目录:")
        color: "#dddddd"
        font.pixelSize: 18
    }
    TextField {
        id: pathField
        objectName: "imagePathField"
        x: 30; y: 66
        width: 440
        selectByMouse: true
        onTextEdited: hint.visible = false
        onAccepted: root.confirm()
    }
    Text {
        id: hint
        objectName: "imagePathHint"
        x: 30
        anchors.top: pathField.bottom
        visible: false
        text: qsTr("无效目录，请重新选择")
        color: "#ff5555"
        font.pixelSize: 14
    }
    WzButton {
        x: 490; y: 70
        width: 130; height: 40
        radius: 3
        text: qsTr("选择...")
        label.font.pixelSize: 16
        onClicked: folderDialog.open()
    }
    WzButton {
        objectName: "imagePathConfirm"
        x: 490; y: 130
        width: 130; height: 40
        radius: 3
        text: qsTr("确定")
        label.font.pixelSize: 16
        onClicked: root.confirm()
    }

    Platform.FolderDialog {
        id: folderDialog
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.DesktopLocation)
        onAccepted: root.folderChosen(folder)
    }
}
