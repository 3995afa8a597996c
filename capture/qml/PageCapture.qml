import QtQuick 2.15
import WzCapture 1.0
import "Components"

// Capture page: navigation and the members the window connects to. The camera controls, plans
// and live view join here.
Rectangle {
    id: root
    color: "#141414"

    // Instrument controller of the cabinet; its lights are switched off when the window closes.
    property alias mcu: mcu
    // Advanced capture settings; re-applied whenever they change.
    property var adminParams: ({})
    property string imagePath: ""
    property bool previewImageControlEnabled: false
    property bool storageWhite: false
    // True while an exposure runs (closing the window then asks first).
    property bool exposureRunning: false

    signal pageChange(int pageIndex)
    signal newImage(string imageFile)
    signal markerImageSaved(string fileName)

    function captureWhiteImage() {}
    function getStorageWhite(isStorage) { storageWhite = isStorage }

    WzMcu { id: mcu }

    LogoNav {
        width: parent.width
        activeIndex: 0
        onPageChange: root.pageChange(pageIndex)
        onLogoClicked: window.showAbout()
    }
    Text {
        anchors.centerIn: parent
        text: qsTr("拍摄")
        color: "#555555"
        font.pixelSize: 40
    }
}
