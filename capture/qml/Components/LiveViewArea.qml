import QtQuick 2.15
import QtQuick.Controls 2.15
import WzCapture 1.0
import "../Controller/LiveViewTools.js" as Tools

// The live view with its scroll bars and the exposure-area frame the user drags over it.
Item {
    id: root
    property bool zoomEnabled: false
    readonly property alias view: liveImageView

    function showExposureArea(frame) {
        exposureArea.x = frame.x
        exposureArea.y = frame.y
        exposureArea.width = frame.width
        exposureArea.height = frame.height
        exposureArea.visible = frame.visible
    }
    function hideExposureArea() {
        exposureArea.visible = false
    }

    // The picture point in the middle of the viewport, as fractions of the scrolled content; a
    // zoom keeps it in the middle. The flickable moves its content itself before it reports a new
    // content size: only moves at a known size are remembered.
    property real middleX: 0.5
    property real middleY: 0.5
    property real knownWidth: 0
    property real knownHeight: 0
    property bool keepingMiddle: false
    function rememberMiddle() {
        if (keepingMiddle || liveFlick.contentWidth !== knownWidth || liveFlick.contentHeight !== knownHeight)
            return
        middleX = (liveFlick.contentX + liveFlick.width / 2) / Math.max(1, liveFlick.contentWidth)
        middleY = (liveFlick.contentY + liveFlick.height / 2) / Math.max(1, liveFlick.contentHeight)
    }
    function keepMiddle() {
        keepingMiddle = true
        knownWidth = liveFlick.contentWidth
        knownHeight = liveFlick.contentHeight
        liveFlick.contentX = Tools.scrollFor(middleX, liveFlick.contentWidth, liveFlick.width)
        liveFlick.contentY = Tools.scrollFor(middleY, liveFlick.contentHeight, liveFlick.height)
        keepingMiddle = false
    }

    // Zoomed, the view keeps the viewport's size and follows the scroll position; it paints
    // the part of the picture under it. Dragging is for the exposure-area frame, so the
    // picture moves with the scroll bars only.
    Flickable {
        id: liveFlick
        anchors.fill: parent
        clip: true
        interactive: false
        contentWidth: liveImageView.zoomEnabled ? Math.max(width, liveImageView.showWidth) : width
        contentHeight: liveImageView.zoomEnabled ? Math.max(height, liveImageView.showHeight) : height
        onContentXChanged: root.rememberMiddle()
        onContentYChanged: root.rememberMiddle()
        onContentWidthChanged: root.keepMiddle()
        onContentHeightChanged: root.keepMiddle()
        ScrollBar.horizontal: ScrollBar { policy: liveFlick.contentWidth > liveFlick.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        ScrollBar.vertical: ScrollBar { policy: liveFlick.contentHeight > liveFlick.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        objectName: "liveFlick"
        LiveImageView {
            id: liveImageView
            objectName: "liveImageView"
            x: liveFlick.contentX
            y: liveFlick.contentY
            width: liveFlick.width
            height: liveFlick.height
            zoomEnabled: root.zoomEnabled
            onXChanged: update()
            onYChanged: update()
        }
    }
    // Exposure-area frame: a mark the user drags from a press point down and to the right.
    MouseArea {
        id: exposureAreaMouse
        objectName: "exposureAreaMouse"
        anchors.fill: parent
        property point pressPoint
        onPressed: {
            pressPoint = Qt.point(mouse.x, mouse.y)
            root.showExposureArea(Tools.exposureFrame(mouse.x, mouse.y, mouse.x, mouse.y))
        }
        onPositionChanged: {
            if (pressed)
                root.showExposureArea(Tools.exposureFrame(pressPoint.x, pressPoint.y, mouse.x, mouse.y))
        }
    }
    Rectangle {
        id: exposureArea
        objectName: "exposureArea"
        visible: false
        color: "transparent"
        border { color: "red"; width: 3 }
    }
}
