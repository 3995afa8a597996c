import QtQuick 2.15
import WzImage 1.0
import "../Controller/PageImageController.js" as PageImageController

// The image page's picture: the zoomable view in its flickable with the zoom bar, the colour bar,
// the gray value under the pointer, TIFF files dropped on it, and the small progress of a capture
// running on the capture page. Zoom keeps the visible part's relative place.
Item {
    id: root

    // The image page (shown file, colour bar switch, gray window, opening) and its image service.
    property Item page: null
    property var service: null
    readonly property bool colorBarShown: page !== null && page.checkBoxColorBar !== null && page.checkBoxColorBar.checked
                                          && page.imageFile !== "" && !page.compositeShown
    readonly property alias imageView: imageView
    readonly property alias pseudoColorInImage: pseudoColorInImage
    readonly property alias captureProgress: captureProgressMini
    property var zoomFrom: null

    function fit() { imageView.fit(flick.width, flick.height) }
    function showGrayAt(x, y) {
        var px = Math.floor(x * 100 / imageView.zoom), py = Math.floor(y * 100 / imageView.zoom)
        var gray = service.grayAt(px, py)
        grayUnderPointer.text = gray < 0 ? "" : "(" + px + ", " + py + ")  " + gray
    }
    // Zoom keeps the scroll position's relative place; moves during the step are not recorded.
    function zoomTo(zoom) { imageView.zoom = Math.max(10, Math.min(2000, zoom)) }
    function zoomStarts() {
        root.zoomFrom = { x: flick.visibleArea.xPosition, w: flick.visibleArea.widthRatio,
                       y: flick.visibleArea.yPosition, h: flick.visibleArea.heightRatio }
    }
    function zoomEnds() {
        var from = root.zoomFrom
        root.zoomFrom = null
        if (!from)
            return
        flick.contentX = PageImageController.keptPosition(from.x, from.w, flick.width / flick.contentWidth) * flick.contentWidth
        flick.contentY = PageImageController.keptPosition(from.y, from.h, flick.height / flick.contentHeight) * flick.contentHeight
    }

    Flickable {
        id: flick
        objectName: "imageFlick"
        anchors.fill: parent
        clip: true
        contentWidth: Math.max(width, imageView.width)
        contentHeight: Math.max(height, imageView.height)
        WzImageView {
            id: imageView
            objectName: "imageView"
            x: Math.max(0, (flick.width - width) / 2)
            y: Math.max(0, (flick.height - height) / 2)
            // The bar shows the gray window, which a colour composite does not use.
            showColorBar: root.colorBarShown
            Component.onCompleted: if (root.service) root.service.updateView()
            // The stored value under the pointer (presses go on to the flickable).
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                onPositionChanged: root.showGrayAt(mouse.x, mouse.y)
                onExited: grayUnderPointer.text = ""
            }
            onZoomChanging: root.zoomStarts()
            onZoomChanged: root.zoomEnds()
        }
        Text {
            anchors.centerIn: parent
            visible: page.imageFile === ""
            text: qsTr("没有打开的图片")
            color: "#555555"
            font.pixelSize: 30
        }
    }
    DropArea {
        anchors.fill: flick
        keys: ["text/uri-list"]
        onDropped: {
            var url = PageImageController.droppedTiff(drop.urls)
            if (url === "")
                return
            drop.accept(Qt.CopyAction)
            page.openFileAccepted(url)
        }
    }
    Text {
        id: grayUnderPointer
        objectName: "grayUnderPointer"
        anchors.right: flick.right
        anchors.bottom: flick.bottom
        anchors.margins: 8
        color: "#d0d0d0"
        style: Text.Outline
        styleColor: "#000000"
        font.family: "Arial"
        font.pixelSize: 13
        visible: page.imageFile !== ""
    }
    // The palette beside the image with the window's high, middle and low values.
    ImageColorBar {
        id: pseudoColorInImage
        objectName: "pseudoColorInImage"
        anchors.right: flick.right
        anchors.top: flick.top
        anchors.margins: 16
        tableInvert: imageView.colorTableInvert
        low: page.grayPanel.low
        high: page.grayPanel.high
        visible: root.colorBarShown && table.length === 256
    }

    ImageZoomBar {
        id: zoomBar
        anchors.left: flick.left
        anchors.bottom: flick.bottom
        anchors.margins: 6
        visible: page.imageFile !== ""
        zoom: imageView.zoom
        onZoomTo: root.zoomTo(zoom)
        onFit: root.fit()
    }

    // A capture running on the capture page, seen from here.
    CaptureProgressMini {
        id: captureProgressMini
        objectName: "captureProgressMini"
        anchors.left: flick.left
        anchors.bottom: flick.bottom
        anchors.leftMargin: 6
        anchors.bottomMargin: 44
        source: typeof pageCapture !== "undefined" && pageCapture.captureProgress ? pageCapture.captureProgress : null
        running: typeof pageCapture !== "undefined" && pageCapture.exposureRunning === true
        onCancel: pageCapture.cancelCapture()
        onBack: page.pageChange(0)
    }
}
