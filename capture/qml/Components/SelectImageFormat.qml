import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControls 1.1

// Format choice of a batch export: `confirm(format)` with "tiff16", "tiff8", "jpeg" or "png".
Popup {
    id: root
    width: 480
    height: 240
    modal: true
    property string imageFormat: ""
    readonly property var formats: ["tiff16", "tiff8", "jpeg", "png"]

    signal confirm(string format)
    signal hide()

    function show() { open() }

    background: Rectangle { color: "#2a2a2a"; border.color: "#444444" }
    Column {
        anchors.centerIn: parent
        spacing: 16
        Text { text: qsTr("请选择图片格式:"); color: "#d0d0d0"; font.pixelSize: 16 }
        WzComboBox {
            id: comboExportFormat
            objectName: "comboExportFormat"
            width: 240
            model: ["16bit TIFF", "8bit TIFF", "JPEG", "PNG"]
        }
        Row {
            spacing: 16
            WzButton {
                objectName: "buttonFormatOk"
                width: 100; height: 32
                text: qsTr("确定")
                onClicked: {
                    root.imageFormat = root.formats[comboExportFormat.currentIndex]
                    root.close()
                    root.confirm(root.imageFormat)
                }
            }
            WzButton {
                objectName: "buttonFormatCancel"
                width: 100; height: 32
                text: qsTr("取消")
                onClicked: { root.close(); root.hide() }
            }
        }
    }
}
