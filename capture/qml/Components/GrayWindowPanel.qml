import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControls 1.1
import "../Controller/PageImageController.js" as PageImageController

// The gray window of the image page: the range slider, its two fields with "-"/"+" buttons that
// repeat in growing steps while held, and the automatic window. The page applies the window when
// `applyWindow(save)` comes (`save` false while dragging or holding: the catalogue is written once
// at the release); `setWindow` moves the slider without that signal.
Column {
    id: root
    spacing: 8

    property bool hasImage: false
    property bool applyWhileMoving: true
    readonly property alias range: grayRange
    readonly property alias autoCheck: checkboxAutoLowHigh
    readonly property int low: Math.round(grayRange.first.value)
    readonly property int high: Math.round(grayRange.second.value)

    signal applyWindow(bool save)
    signal lowFinished(string text)
    signal highFinished(string text)
    signal autoRequested()

    QtObject {
        id: d
        property bool applying: false
    }

    function setWindow(low, high) {
        d.applying = true
        grayRange.setValues(low, high)
        fieldLow.text = Math.round(low)
        fieldHigh.text = Math.round(high)
        d.applying = false
    }
    function nudge(isLow, step) {
        var w = PageImageController.moveWindow(low, high, isLow, step)
        setWindow(w.low, w.high)
        applyWindow(false)
    }
    function holdStart(isLow, up) {
        if (!hasImage)
            return
        holdTimer.isLow = isLow
        holdTimer.up = up
        holdTimer.elapsed = 1000
        holdTimer.interval = 500 * holdTimer.scale
        nudge(isLow, up ? 1 : -1)
        holdTimer.restart()
    }
    function holdTick() {
        holdTimer.elapsed += 100
        holdTimer.interval = 100 * holdTimer.scale
        nudge(holdTimer.isLow, PageImageController.holdStep(holdTimer.elapsed, holdTimer.up))
    }
    function holdStop() {
        if (!holdTimer.running)
            return
        holdTimer.stop()
        applyWindow(true)
    }

    Timer {
        id: holdTimer
        objectName: "changeGrayLowHighTimer"
        property bool isLow: true
        property bool up: true
        property int elapsed: 1000
        // The window's time scale (tests run the page's timers fast).
        readonly property real scale: typeof window !== "undefined" && window.timeScale ? window.timeScale : 1
        repeat: true
        onTriggered: root.holdTick()
    }

    Text { text: qsTr("显示灰阶"); color: "#b4b4b4"; font.pixelSize: 15 }
    WzRangeSlider {
        id: grayRange
        objectName: "grayRange"
        width: parent.width
        from: 0; to: 65535; stepSize: 1
        first.onValueChanged: {
            fieldLow.text = Math.round(first.value)
            if (!d.applying && (first.pressed || root.applyWhileMoving))
                root.applyWindow(!first.pressed)
        }
        second.onValueChanged: {
            fieldHigh.text = Math.round(second.value)
            if (!d.applying && (second.pressed || root.applyWhileMoving))
                root.applyWindow(!second.pressed)
        }
        // Catalogue writes of a drag are coalesced into the release.
        first.onPressedChanged: if (!first.pressed) root.applyWindow(true)
        second.onPressedChanged: if (!second.pressed) root.applyWindow(true)
    }
    Row {
        spacing: 4
        TextField {
            id: fieldLow
            objectName: "fieldLow"
            width: 76
            validator: IntValidator { bottom: 0; top: 65535 }
            onEditingFinished: root.lowFinished(text)
        }
        WzButton { objectName: "buttonLowMinus"; width: 24; height: 28; text: "-"; onPressed: root.holdStart(true, false); onReleased: root.holdStop() }
        WzButton { objectName: "buttonLowPlus"; width: 24; height: 28; text: "+"; onPressed: root.holdStart(true, true); onReleased: root.holdStop() }
        Item { width: 8; height: 1 }
        TextField {
            id: fieldHigh
            objectName: "fieldHigh"
            width: 76
            onTextEdited: if (Number(text) > 65535) text = "65535"
            validator: IntValidator { bottom: 0; top: 99999 }
            onEditingFinished: root.highFinished(text)
        }
        WzButton { objectName: "buttonHighMinus"; width: 24; height: 28; text: "-"; onPressed: root.holdStart(false, false); onReleased: root.holdStop() }
        WzButton { objectName: "buttonHighPlus"; width: 24; height: 28; text: "+"; onPressed: root.holdStart(false, true); onReleased: root.holdStop() }
    }
    Row {
        spacing: 8
        WzCheckBox {
            id: checkboxAutoLowHigh
            anchors.verticalCenter: parent.verticalCenter
            objectName: "checkboxAutoLowHigh"
            text: qsTr("自动调整")
            onToggled: if (checked && root.hasImage) root.autoRequested()
        }
        WzButton {
            objectName: "buttonAutoOnce"
            anchors.verticalCenter: parent.verticalCenter
            width: 90; height: 28
            text: qsTr("计算")
            enabled: root.hasImage
            onClicked: root.autoRequested()
        }
    }
}
