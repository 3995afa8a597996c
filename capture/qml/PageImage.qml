import QtQuick 2.15
import "Components"

// Image page: navigation and the members the window and the options page use. The image view,
// its tools and the thumbnail strip join here.
Rectangle {
    id: root
    color: "#141414"

    property int readImagesnumber: 1
    property bool grayHighAutoMiddle: false
    property bool updateLowHighWhenValueChanged: true
    property bool rememberLowHigh: false
    property bool overExposureHint: false
    property int overExposureHintValue: 60000
    property color overExposureHintColor: "red"
    property string currentImageFile: ""
    property string markerImageFile: ""

    signal pageChange(int pageIndex)
    signal captureWhiteImage(string imageFile)

    function openImage(imageFile, options) { currentImageFile = imageFile }
    function updateMarkerImage(fileName) { markerImageFile = fileName }

    LogoNav {
        width: parent.width
        activeIndex: 1
        onPageChange: root.pageChange(pageIndex)
        onLogoClicked: window.showAbout()
    }
    Text {
        anchors.centerIn: parent
        text: qsTr("图片")
        color: "#555555"
        font.pixelSize: 40
    }
}
