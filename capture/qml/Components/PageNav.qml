import QtQuick 2.15
import WzControls 1.0

// The three page buttons; the active page's button is marked.
Row {
    id: root
    width: 100
    height: 32
    spacing: 2
    property int activeIndex: 0
    signal clicked(int pageIndex)

    Repeater {
        model: [
            { source: "qrc:/images/camera.svg", tip: qsTr("拍摄") },
            { source: "qrc:/images/image.svg", tip: qsTr("图片") },
            { source: "qrc:/images/button_option_normal.svg", tip: qsTr("选项") }
        ]
        Item {
            width: 32
            height: 32
            WzImageButton {
                objectName: "pageNavButton" + index
                anchors.fill: parent
                anchors.margins: 2
                imageSourceNormal: modelData.source
                toolTipText: modelData.tip
                opacity: index === root.activeIndex ? 1 : 0.6
                onClicked: root.clicked(index)
            }
            Rectangle {
                visible: index === root.activeIndex
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                width: 20
                height: 3
                radius: 1.5
                color: "#00ccff"
            }
        }
    }
}
