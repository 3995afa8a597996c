import QtQuick 2.15
import QtQuick.Controls 2.15
import WzUtils 1.0

// The information of the shown image; a click on the path copies it to the clipboard.
Column {
    id: root
    spacing: 4

    property string sampleName: ""
    property int exposureMs: 0
    property string captureDate: ""
    property string imageFile: ""
    // Time scale of the tips (tests run them fast).
    property real timeScale: 1

    Text { text: qsTr("图片信息"); color: "#b4b4b4"; font.pixelSize: 15 }
    Grid {
        columns: 2
        spacing: 4
        width: parent.width
        Text { text: qsTr("样品名:"); color: "#888888"; height: 20 }
        Text { objectName: "infoSampleName"; height: 20; text: root.sampleName; color: "#d0d0d0"; width: 200; elide: Text.ElideRight }
        Text { text: qsTr("曝光时间:"); color: "#888888"; height: 20 }
        Text { objectName: "infoExposure"; height: 20; width: 200; text: root.imageFile !== "" ? WzUtils.getTimeStr(root.exposureMs, true, true) : ""; color: "#d0d0d0" }
        Text { text: qsTr("拍摄时间:"); color: "#888888"; height: 20 }
        Text { objectName: "infoDate"; height: 20; width: 200; text: root.captureDate; color: "#d0d0d0" }
        Text { text: qsTr("存储位置:"); color: "#888888"; height: 20 }
        Text {
            id: pathText
            objectName: "infoPath"; height: 20; text: root.imageFile; color: "#d0d0d0"; width: 200; elide: Text.ElideLeft
            MouseArea {
                id: pathArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    if (root.imageFile === "")
                        return
                    WzUtils.copyToClipboard(root.imageFile)
                    copiedTip.show(qsTr("已复制到剪贴板"), 1000 * root.timeScale)
                }
            }
            ToolTip {
                id: pathTip
                visible: pathArea.containsMouse && root.imageFile !== "" && !copiedTip.visible
                delay: 1000 * root.timeScale
                timeout: 5000 * root.timeScale
                text: root.imageFile
            }
            ToolTip { id: copiedTip; objectName: "copiedTip" }
        }
    }
}
