import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Controller/AnnotationRules.js" as AnnotationRules

// The tab hanging from the tool strip that chooses the analysis or the annotation tools. It
// folds into a small handle when the pointer has left it for a while, unless it is pinned.
Item {
    id: switcher
    clip: true
    z: 1

    property var dbService
    property bool active: true
    // The interface language is Chinese (English labels need a wider tab).
    property bool zh: true
    readonly property int activeWidth: zh ? 220 : 260
    property alias currentIndex: tabs.currentIndex
    property alias pinned: pin.checked
    // Scales the fold-away delay (tests run it fast).
    property real timeScale: 1
    readonly property var size: AnnotationRules.switcherSize(active, activeWidth)

    width: size.width
    height: size.height
    Behavior on width { NumberAnimation { duration: 300 } }
    Behavior on height { NumberAnimation { duration: 300 } }

    Canvas {
        id: tab
        anchors.fill: parent
        property real radius: switcher.active ? 15 : 4
        onRadiusChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            var r = Math.min(radius, height / 2, width / 4)
            ctx.reset()
            ctx.fillStyle = "black"
            ctx.beginPath()
            // Concave upper corners joining the strip, rounded lower corners.
            ctx.moveTo(0, 0)
            ctx.lineTo(width, 0)
            ctx.quadraticCurveTo(width - r, 0, width - r, r)
            ctx.lineTo(width - r, height - r)
            ctx.quadraticCurveTo(width - r, height, width - 2 * r, height)
            ctx.lineTo(2 * r, height)
            ctx.quadraticCurveTo(r, height, r, height - r)
            ctx.lineTo(r, r)
            ctx.quadraticCurveTo(r, 0, 0, 0)
            ctx.closePath()
            ctx.fill()
            if (!switcher.active) {
                ctx.fillStyle = "#808080"
                ctx.beginPath()
                ctx.moveTo(width / 2 - 4, 3)
                ctx.lineTo(width / 2 + 4, 3)
                ctx.lineTo(width / 2, 9)
                ctx.closePath()
                ctx.fill()
            }
        }
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        visible: opacity > 0
        opacity: switcher.active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 500 } }
        TabBar {
            id: tabs
            objectName: "switcherTabs"
            anchors.left: parent.left
            anchors.right: pin.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            height: 30
            background: null
            TabButton { objectName: "switcherNormal"; text: qsTr("常用功能"); font.pixelSize: 15; height: 30; leftPadding: 2; rightPadding: 2 }
            TabButton { objectName: "switcherAnnotation"; text: qsTr("批注"); font.pixelSize: 15; height: 30; leftPadding: 2; rightPadding: 2 }
        }
        ToolButton {
            id: pin
            objectName: "switcherPin"
            anchors.right: parent.right
            anchors.rightMargin: 7
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            padding: 2
            checkable: true
            icon.source: Qt.resolvedUrl("../../images/button-pin.svg")
            icon.width: 18
            icon.height: 18
            ToolTip.visible: hovered
            ToolTip.text: checked ? qsTr("取消固定") : qsTr("固定")
            onToggled: {
                if (switcher.dbService)
                    switcher.dbService.saveIntOption("alwaysShowToolBarSwitcher", checked ? 1 : 0)
                if (checked)
                    hideTimer.stop()
            }
        }
    }

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered) {
                switcher.active = true
                hideTimer.stop()
            } else if (!pin.checked) {
                hideTimer.restart()
            }
        }
    }

    Timer {
        id: hideTimer
        objectName: "switcherHideTimer"
        interval: 2000 * switcher.timeScale
        running: true
        onTriggered: switcher.active = false
    }

    Component.onCompleted: {
        if (dbService && dbService.readIntOption("alwaysShowToolBarSwitcher", 0) === 1) {
            pin.checked = true
            hideTimer.stop()
        }
    }
}
