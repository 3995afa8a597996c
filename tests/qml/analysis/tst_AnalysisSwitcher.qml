import QtQuick 2.15
import QtTest 1.15
import "../../../analysis/qml/Components"

// The tool bar switcher folds away after the pointer left it, never while pinned.
Item {
    id: harness
    width: 600
    height: 300

    QtObject {
        id: options
        property var ints: ({})
        function readIntOption(key, fallback) { return ints[key] !== undefined ? ints[key] : fallback }
        function saveIntOption(key, value) { ints[key] = value }
    }

    Component {
        id: switcherComponent
        ToolBarSwitcher { x: 200; dbService: options; timeScale: 0.01 }
    }

    TestCase {
        name: "AnalysisSwitcher"
        when: windowShown

        function make() {
            var s = createTemporaryObject(switcherComponent, harness)
            verify(s)
            return s
        }

        function test_foldsAwayAfterStartUnlessPinned() {
            options.ints = {}
            var s = make()
            verify(s.active)
            tryCompare(s, "active", false)
            tryCompare(s, "width", 50)
            options.ints = { alwaysShowToolBarSwitcher: 1 }
            var pinned = make()
            verify(pinned.pinned)
            wait(100)
            verify(pinned.active)
        }

        function test_pinIsStoredAndKeepsItOpen() {
            options.ints = {}
            var s = make()
            mouseMove(s, s.width / 2, s.height / 2)
            verify(s.active)
            mouseClick(findChild(s, "switcherPin"))
            compare(options.ints.alwaysShowToolBarSwitcher, 1)
            mouseMove(harness, 10, 250)
            wait(100)
            verify(s.active)
            // Unpinned it stays open until the pointer has been in and out again.
            mouseMove(s, s.width - 20, s.height / 2)
            mouseClick(findChild(s, "switcherPin"))
            compare(options.ints.alwaysShowToolBarSwitcher, 0)
            wait(100)
            verify(s.active)
            mouseMove(harness, 10, 250)
            tryCompare(s, "active", false)
        }

        function test_tabsChooseTheBar() {
            options.ints = { alwaysShowToolBarSwitcher: 1 }
            var s = make()
            compare(s.currentIndex, 0)
            mouseClick(findChild(s, "switcherAnnotation"))
            compare(s.currentIndex, 1)
        }
    }
}
