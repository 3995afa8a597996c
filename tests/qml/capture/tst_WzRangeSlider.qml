import QtQuick 2.15
import QtTest 1.15
import WzControls 1.0

Item {
    width: 400
    height: 100

    WzRangeSlider { id: slider; x: 10; y: 10; width: 300; height: 30; from: 0; to: 1000 }

    TestCase {
        name: "WzRangeSlider"
        when: windowShown

        function init() {
            slider.first.value = 100
            slider.second.value = 500
            slider.activePoint = 1
        }

        function test_wheel_data() {
            return [
                { tag: "notch on second", point: 1, dy: 120, first: 100, second: 620 },
                { tag: "notch back on first", point: 0, dy: -120, first: 0, second: 500 },
                { tag: "horizontal scroll", point: 1, dy: 0, first: 100, second: 500 }
            ]
        }
        function test_wheel(data) {
            slider.activePoint = data.point
            mouseWheel(slider, 150, 15, data.dy === 0 ? 120 : 0, data.dy)
            compare(slider.first.value, data.first)
            compare(slider.second.value, data.second)
        }

        function test_pressSelectsHandle() {
            mousePress(slider.first.handle)
            mouseRelease(slider.first.handle)
            compare(slider.activePoint, 0)
        }
    }
}
