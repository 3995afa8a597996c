import QtQuick 2.15
import QtQuick.Controls 2.15

// Auto focus on an area of the live view: once begun, a drag over the view draws the area; on
// release the live view takes it and the capture service's focus search runs on it, its moves
// going to the lens motor. A stop or the search's end stops the motor. Esc cancels the drawing
// or stops the search.
Item {
    id: root

    // The capture page: mcu, captureService.
    property var page: null
    // The live view the area is drawn on (coordinates of this item, which covers it).
    property var view: null
    property bool selecting: false
    property bool running: false

    function begin() {
        if (running)
            return false
        band.visible = false
        selecting = true
        return true
    }
    function cancel() {
        selecting = false
        band.visible = false
    }
    function stop() {
        if (running)
            page.captureService.stopAutoFocus()
    }
    // The drawn area handed to the view and searched; a line or a point is not an area.
    function finish(x1, y1, x2, y2) {
        if (Math.abs(x2 - x1) < 3 || Math.abs(y2 - y1) < 3) {
            band.visible = false
            return false
        }
        selecting = false
        view.selectRect(x1, x2, y1, y2)
        running = true
        // A refused start answers autoFocusFinished at once, which ends `running` again.
        page.captureService.startAutoFocus()
        return running
    }

    Connections {
        target: root.page ? root.page.captureService : null
        function onAutoFocusFar(step) { if (root.running) root.page.mcu.focusFar(step) }
        function onAutoFocusNear(step) { if (root.running) root.page.mcu.focusNear(step) }
        function onAutoFocusStop() { if (root.running) root.page.mcu.focusStop() }
        function onAutoFocusFinished() {
            if (!root.running)
                return
            root.running = false
            band.visible = false
            root.page.mcu.focusStop()
        }
    }

    MouseArea {
        objectName: "areaFocusMouse"
        anchors.fill: parent
        enabled: root.selecting
        visible: enabled
        cursorShape: Qt.CrossCursor
        property point start
        onPressed: {
            start = Qt.point(mouse.x, mouse.y)
            band.x = mouse.x; band.y = mouse.y; band.width = 0; band.height = 0
            band.visible = true
        }
        onPositionChanged: {
            band.x = Math.min(start.x, mouse.x)
            band.y = Math.min(start.y, mouse.y)
            band.width = Math.abs(mouse.x - start.x)
            band.height = Math.abs(mouse.y - start.y)
        }
        onReleased: root.finish(start.x, start.y, mouse.x, mouse.y)
    }
    Rectangle {
        id: band
        objectName: "areaFocusBand"
        visible: false
        color: "transparent"
        border { color: "#ffd400"; width: 2 }
    }
    Rectangle {
        objectName: "areaFocusHint"
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 20 }
        visible: root.selecting
        width: hintText.implicitWidth + 30; height: 40; radius: 5
        color: "#262626"
        Text { id: hintText; anchors.centerIn: parent; text: qsTr("请划选一个聚焦区域"); color: "#eeeeee"; font.pixelSize: 16 }
    }
    Shortcut {
        sequence: "Esc"
        enabled: root.selecting || root.running
        onActivated: root.selecting ? root.cancel() : root.stop()
    }
}
