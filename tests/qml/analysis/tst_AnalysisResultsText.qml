import QtQuick 2.15
import QtTest 1.15
import "../../../analysis/qml/Controller/ResultsText.js" as ResultsText

// The results table copied as tab-separated text.
TestCase {
    name: "AnalysisResultsText"

    function title(i) { return "Lane " + (i + 1) }

    function test_tabText_data() {
        return [
            { tag: "no lanes", lanes: [], want: "" },
            { tag: "one lane", lanes: [[{ grayAmount: 12 }, { grayAmount: 3400000 }]], want: "Lane 1\n12\n3400000\n" },
            { tag: "ragged lanes leave empty cells", lanes: [[{ grayAmount: 1 }], [], [{ grayAmount: 2 }, { grayAmount: 3 }]],
              want: "Lane 1\tLane 2\tLane 3\n1\t\t2\n\t\t3\n" },
            { tag: "lanes without bands give the titles only", lanes: [[], []], want: "Lane 1\tLane 2\n" }
        ]
    }
    function test_tabText(data) {
        compare(ResultsText.tabText(data.lanes, title), data.want)
    }
}
