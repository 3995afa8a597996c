import QtQuick 2.15
import QtTest 1.15
import "../../../analysis/qml/Components"
import "../../../analysis/qml/Controller/OptionRules.js" as OptionRules

// The molecular-weight and content panels and the rules behind them and the results columns.
Item {
    id: harness
    width: 800
    height: 600

    MolecularQuantityOption { id: marker; width: 300 }
    ContentOption { id: content; x: 400; width: 260 }

    SignalSpy { id: markerConfirm; target: marker; signalName: "confirm" }
    SignalSpy { id: markerCancel; target: marker; signalName: "cancel" }
    SignalSpy { id: contentConfirm; target: content; signalName: "confirm" }

    TestCase {
        name: "AnalysisOptionPanels"
        when: windowShown

        function init() {
            markerConfirm.clear()
            markerCancel.clear()
            contentConfirm.clear()
        }

        function test_markerNumbers_data() {
            return [
                { tag: "lines", text: "1000\n500\n250", want: ["1000", "500", "250"] },
                { tag: "windows line ends", text: "1000\r\n500\r\n", want: ["1000", "500", ""] },
                { tag: "empty line kept", text: "1000\n\n250", want: ["1000", "", "250"] },
                { tag: "nothing", text: "", want: [""] }
            ]
        }
        function test_markerNumbers(data) {
            compare(OptionRules.markerNumbers(data.text), data.want)
        }

        function test_intInRange_data() {
            return [
                { tag: "inside", text: "7", min: 1, max: 99, want: 7 },
                { tag: "percent sign", text: "90%", min: 10, max: 100, want: 90 },
                { tag: "below", text: "0", min: 1, max: 99, want: null },
                { tag: "above", text: "100", min: 1, max: 99, want: null },
                { tag: "empty", text: "", min: 1, max: 99, want: null },
                { tag: "not a number", text: "7a", min: 1, max: 99, want: null },
                { tag: "negative", text: "-3", min: 1, max: 99, want: null }
            ]
        }
        function test_intInRange(data) {
            compare(OptionRules.intInRange(data.text, data.min, data.max), data.want)
        }

        // Bands darker than the background in the stored picture: black on the screen, or white
        // on an inverted display.
        function test_blackBand_data() {
            return [
                { tag: "black, display as stored", dark: true, inverted: false, want: true },
                { tag: "black, display inverted", dark: true, inverted: true, want: false },
                { tag: "white, display as stored", dark: false, inverted: false, want: false },
                { tag: "white, display inverted", dark: false, inverted: true, want: true }
            ]
        }
        function test_blackBand(data) {
            compare(OptionRules.blackBand(data.dark, data.inverted), data.want)
        }

        // Only a command-line open sets the display inversion, to exactly what it was given.
        function test_commandInvert_data() {
            return [
                { tag: "command line, inverted", params: { openByCommand: true, imageInvert: true }, want: true },
                { tag: "command line, as stored", params: { openByCommand: true, imageInvert: false }, want: false },
                { tag: "dialog or drop", params: { imageInvert: true }, want: null },
                { tag: "command line without the key", params: { openByCommand: true }, want: null },
                { tag: "no parameters", params: undefined, want: null }
            ]
        }
        function test_commandInvert(data) {
            compare(OptionRules.commandInvert(data.params), data.want)
        }

        function test_selectedBand_data() {
            return [
                { tag: "band", cell: { grayAmount: "1,234" }, row: 0, column: 2, lane: 2, band: 0 },
                { tag: "cell without band", cell: { grayAmount: "" }, row: 3, column: 1, lane: -1, band: -1 },
                { tag: "missing cell", cell: undefined, row: 4, column: 0, lane: -1, band: -1 }
            ]
        }
        function test_selectedBand(data) {
            var b = OptionRules.selectedBand(data.cell, data.row, data.column)
            compare([b.lane, b.band], [data.lane, data.band])
            compare(OptionRules.canSetContent(b.lane, b.band), data.lane >= 0)
        }

        function test_columns_data() {
            return [
                { tag: "gray only", options: {}, keys: [], width: 100, header: 24 },
                { tag: "weights", options: { molecularQuantityEnabled: true }, keys: ["molecularQuantity"], width: 150, header: 44 },
                { tag: "percent and content", options: { showGrayPercent: true, showContent: true, molecularQuantityEnabled: false },
                  keys: ["grayPercentStr", "contentStr"], width: 200, header: 44 },
                { tag: "all three", options: { molecularQuantityEnabled: true, showGrayPercent: true, showContent: true },
                  keys: ["molecularQuantity", "grayPercentStr", "contentStr"], width: 250, header: 44 }
            ]
        }
        function test_columns(data) {
            var keys = OptionRules.subColumns(data.options)
            compare(keys, data.keys)
            compare(OptionRules.columnWidth(keys.length), data.width)
            compare(OptionRules.headerHeight(keys.length), data.header)
        }

        function test_markerPanelConfirmsLaneAndEveryLine() {
            var lane = findChild(marker, "markerLaneInput")
            var numbers = findChild(marker, "markerNumbers")
            lane.text = "3"
            numbers.text = "1000\n500\n\n100"
            mouseClick(findChild(marker, "markerShowBox"))
            mouseClick(findChild(marker, "markerConfirm"))
            compare(markerConfirm.count, 1)
            compare(markerConfirm.signalArguments[0][0], 3)
            compare(markerConfirm.signalArguments[0][1], ["1000", "500", "", "100"])
            compare(markerConfirm.signalArguments[0][2], false)
            // The text stays for the next opening.
            compare(marker.textAreaMolecularNumber.text, "1000\n500\n\n100")
            mouseClick(findChild(marker, "markerShowBox"))
        }

        // From the keyboard: Enter adds a line, Ctrl+Enter confirms.
        function test_markerPanelByKeyboard() {
            var numbers = findChild(marker, "markerNumbers")
            numbers.text = ""
            numbers.forceActiveFocus()
            keyClick(Qt.Key_5)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_2)
            compare(markerConfirm.count, 0)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(markerConfirm.count, 1)
            compare(markerConfirm.signalArguments[0][1], ["5", "2"])
        }

        function test_markerPanelRefusesAnEmptyLane() {
            var lane = findChild(marker, "markerLaneInput")
            lane.text = ""
            mouseClick(findChild(marker, "markerConfirm"))
            compare(markerConfirm.count, 0)
            verify(lane.activeFocus)
            mouseClick(findChild(marker, "markerCancel"))
            compare(markerCancel.count, 1)
            lane.text = "1"
        }

        function test_contentPanelConfirmsTheTypedValue() {
            var input = findChild(content, "contentInput")
            content.focusInput()
            keyClick(Qt.Key_7)
            compare(input.text, "7")
            keyClick(Qt.Key_Return)
            compare(contentConfirm.count, 1)
            compare(contentConfirm.signalArguments[0][0], 7)
            compare(contentConfirm.signalArguments[0][1], true)
            input.text = ""
            mouseClick(findChild(content, "contentConfirm"))
            compare(contentConfirm.count, 1)
        }
    }
}
