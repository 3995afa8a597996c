import QtQuick 2.15
import QtTest 1.15
import WzControls 1.0

Item {
    width: 600
    height: 200

    WzExposureTime { id: editor }
    SignalSpy { id: clampedSpy; target: editor; signalName: "clamped" }

    TestCase {
        name: "WzExposureTime"

        function init() {
            editor.isShowMinute = true
            editor.isShowSecond = true
            editor.exposureMs = 0
            clampedSpy.clear()
        }

        function test_roundTrip_data() {
            return [
                { tag: "all shown", minute: true, second: true, ms: 90500, boxes: [1, 30, 500], read: 90500 },
                { tag: "minutes hidden", minute: false, second: true, ms: 90000, boxes: [0, 90, 0], read: 90000 },
                { tag: "seconds hidden", minute: true, second: false, ms: 61500, boxes: [1, 0, 1500], read: 61500 },
                { tag: "both hidden", minute: false, second: false, ms: 123456, boxes: [0, 0, 123456], read: 123456 },
                { tag: "largest", minute: true, second: true, ms: 5999999, boxes: [99, 59, 999], read: 5999999 },
                { tag: "too large", minute: true, second: true, ms: 7000000, boxes: [99, 59, 999], read: 5999999 },
                { tag: "negative", minute: true, second: true, ms: -5, boxes: [0, 0, 0], read: 0 }
            ]
        }
        function test_roundTrip(data) {
            editor.isShowMinute = data.minute
            editor.isShowSecond = data.second
            editor.exposureMs = data.ms
            compare([editor.minuteBox.value, editor.secondBox.value, editor.msBox.value], data.boxes)
            compare(editor.exposureMs, data.read)
            compare(clampedSpy.count, data.read === data.ms ? 0 : 1)
            if (clampedSpy.count === 1)
                compare([clampedSpy.signalArguments[0][0], clampedSpy.signalArguments[0][1]], [data.ms, data.read])
        }

        function test_hidingKeepsValue() {
            editor.exposureMs = 90000
            editor.isShowMinute = false
            compare(editor.exposureMs, 90000)
            compare(editor.secondBox.value, 90)
            editor.isShowMinute = true
            compare(editor.exposureMs, 90000)
            compare(editor.minuteBox.value, 1)
        }

        function test_boxEditComposes() {
            editor.exposureMs = 1000
            editor.minuteBox.value = 2
            compare(editor.exposureMs, 121000)
        }
    }
}
