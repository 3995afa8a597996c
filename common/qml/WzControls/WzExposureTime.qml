import QtQuick 2.15

// Exposure editor: minutes : seconds . milliseconds. A hidden box counts 0 and hands its share to
// the next visible box, which then takes the larger range (minutes hidden: the seconds box goes up
// to 5999). A value outside the range is clamped; clamped() reports what was asked and what stands.
Row {
    id: root
    spacing: 2

    property int exposureMs: 0
    property bool isShowMinute: true
    property bool isShowSecond: true
    property bool isShowButton: false
    property int maxSecond: 59
    property int fontPixelSize: 44
    property color fontColor: "#828282"
    property color buttonColor: "#535353"

    readonly property int maxMinute: 99
    readonly property int maxExposureMs: maxMinute * 60000 + maxSecond * 1000 + 999
    property alias minuteBox: minuteBox
    property alias secondBox: secondBox
    property alias msBox: msBox

    signal clamped(int requested, int applied)
    // A box changed by the user.
    signal exposureModified()

    QtObject {
        id: d
        property bool busy: false
    }

    // Box values for `ms` under the shown boxes: [minutes, seconds, milliseconds].
    function splitMs(ms) {
        var msPart = isShowSecond ? ms % 1000 : (isShowMinute ? ms % 60000 : ms)
        var rest = ms - msPart
        var seconds = 0
        if (isShowSecond)
            seconds = isShowMinute ? (rest % 60000) / 1000 : rest / 1000
        var minutes = isShowMinute ? (rest - seconds * 1000) / 60000 : 0
        return [minutes, seconds, msPart]
    }

    function composeMs() {
        return (isShowMinute ? minuteBox.value * 60000 : 0) + (isShowSecond ? secondBox.value * 1000 : 0) + msBox.value
    }

    function applyValue() {
        if (d.busy)
            return
        d.busy = true
        var requested = exposureMs
        var value = Math.max(0, Math.min(maxExposureMs, requested))
        // Ranges first, so the values below are not cut by the old ones.
        secondBox.to = isShowMinute ? maxSecond : Math.floor(maxExposureMs / 1000)
        msBox.to = isShowSecond ? 999 : (isShowMinute ? 59999 : maxExposureMs)
        var parts = splitMs(value)
        minuteBox.value = parts[0]
        secondBox.value = parts[1]
        msBox.value = parts[2]
        var applied = composeMs()
        exposureMs = applied
        d.busy = false
        if (applied !== requested)
            clamped(requested, applied)
    }

    function boxChanged() {
        if (d.busy)
            return
        d.busy = true
        exposureMs = composeMs()
        d.busy = false
    }

    onExposureMsChanged: applyValue()
    onIsShowMinuteChanged: applyValue()
    onIsShowSecondChanged: applyValue()
    onMaxSecondChanged: applyValue()
    Component.onCompleted: applyValue()

    WzSpinBox {
        id: minuteBox
        objectName: "minuteBox"
        visible: root.isShowMinute
        from: 0
        to: root.maxMinute
        isShowButton: root.isShowButton
        buttonColor: root.buttonColor
        fontColor: root.fontColor
        font.pixelSize: root.fontPixelSize
        width: root.fontPixelSize * 1.4
        height: root.fontPixelSize * 1.3
        onValueChanged: root.boxChanged()
        onValueModified: root.exposureModified()
    }
    Text { visible: root.isShowMinute; text: ":"; color: root.fontColor; font.pixelSize: root.fontPixelSize; height: minuteBox.height; verticalAlignment: Text.AlignVCenter }
    WzSpinBox {
        id: secondBox
        objectName: "secondBox"
        visible: root.isShowSecond
        from: 0
        to: 59
        isShowButton: root.isShowButton
        buttonColor: root.buttonColor
        fontColor: root.fontColor
        font.pixelSize: root.fontPixelSize
        width: root.fontPixelSize * (root.isShowMinute ? 1.4 : 2.6)
        height: root.fontPixelSize * 1.3
        onValueChanged: root.boxChanged()
        onValueModified: root.exposureModified()
    }
    Text { visible: root.isShowSecond; text: "."; color: root.fontColor; font.pixelSize: root.fontPixelSize; height: msBox.height; verticalAlignment: Text.AlignVCenter }
    WzSpinBox {
        id: msBox
        objectName: "msBox"
        from: 0
        to: 999
        isShowButton: root.isShowButton
        buttonColor: root.buttonColor
        fontColor: root.fontColor
        font.pixelSize: root.fontPixelSize
        width: root.fontPixelSize * (root.isShowSecond ? 2.0 : 3.6)
        height: root.fontPixelSize * 1.3
        onValueChanged: root.boxChanged()
        onValueModified: root.exposureModified()
    }
}
