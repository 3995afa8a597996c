import QtQuick 2.15
import WzControls 1.1

// Preview exposure box (1...999 ms, the second set of the spin box). A value set by the user is reported by exposureModified; a
// double click on the title asks for the value to be copied into the exposure field.
Rectangle {
    id: root
    width: 122
    height: 90
    color: "black"
    radius: 5
    border.color: "#777777"

    property alias value: spin.value
    signal exposureModified(int ms)
    signal copyToExposure(int ms)

    Text {
        id: title
        anchors { top: parent.top; topMargin: 4; horizontalCenter: parent.horizontalCenter }
        text: qsTr("预览时间")
        color: "#b4b4b4"
        font.pixelSize: 18
        MouseArea {
            anchors.fill: parent
            onDoubleClicked: root.copyToExposure(spin.value)
        }
    }
    WzSpinBox {
        id: spin
        objectName: "previewExposureSpin"
        anchors { top: title.bottom; topMargin: 2; horizontalCenter: parent.horizontalCenter }
        width: 110
        height: 45
        from: 1
        to: 999
        font.family: "Digital Dismay"
        isAlwaysShowButton: true
        isHorizontalButton: true
        buttonColor: "transparent"
        buttonColorHot: "transparent"
        buttonColorDown: "#333333"
        buttonFontColor: "#eeeeee"
        onValueModified: root.exposureModified(value)
    }
}
