import QtQuick 2.15
import QtTest 1.15
import WzControls 1.0

// The analysis program's variants of the shared controls.
Item {
    width: 400
    height: 200

    WzButton { id: radio; x: 10; y: 10; width: 100; height: 40; checkable: true; radioButton: true }
    WzButton { id: toggle; x: 150; y: 10; width: 100; height: 40; checkable: true }
    WzRangeSlider { id: slider; x: 10; y: 100; width: 300; height: 30; from: 0; to: 1000; first.value: 100; second.value: 500 }

    TestCase {
        name: "AnalysisControls"
        when: windowShown

        function test_radioButtonStaysChecked() {
            mouseClick(radio)
            verify(radio.checked)
            mouseClick(radio)
            verify(radio.checked)
            mouseClick(toggle)
            mouseClick(toggle)
            verify(!toggle.checked)
            compare(toggle.state, "exited")
        }

        function test_wheelDoesNotMoveRangeHandles() {
            mouseWheel(slider, 150, 15, 0, 120)
            compare(slider.second.value, 500)
        }
    }
}
