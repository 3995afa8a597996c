import QtQuick 2.15
import QtQuick.Controls 2.15
import WzUtils 1.0
import "Controller/ResultsText.js" as ResultsText

// The results: one column per lane, one row per band, with the lane titles above. A click
// selects a cell (the content standard is chosen from it).
Item {
    id: table
    property alias model: view.model
    property int selectedRow: -1
    property int selectedColumn: -1
    readonly property int rows: view.rows
    readonly property int columns: view.columns
    readonly property int columnWidth: 96

    // A selected cell that is no longer in the table is dropped.
    function dropLostSelection() {
        if (selectedRow >= rows || selectedColumn >= columns) {
            selectedRow = -1
            selectedColumn = -1
        }
    }
    onRowsChanged: dropLostSelection()
    onColumnsChanged: dropLostSelection()

    // Copies the whole table as tab-separated text; returns what was copied.
    function copyAll() {
        var text = ResultsText.tabText(view.model.grays, function(i) { return qsTr("泳道 %1").arg(i + 1) })
        if (text !== "")
            WzUtils.copyToClipboard(text)
        return text
    }

    // The text of one cell of the results model.
    function cellText(cell) {
        if (!cell)
            return ""
        var t = String(cell.grayAmount)
        if (cell.grayPercentStr !== undefined && cell.grayPercentStr !== "" && view.model.options.showGrayPercent)
            t += "  " + cell.grayPercentStr
        if (cell.molecularQuantity !== undefined && cell.molecularQuantity !== "")
            t += "  " + cell.molecularQuantity
        return t
    }

    HorizontalHeaderView {
        id: header
        objectName: "resultsHeader"
        syncView: view
        anchors.left: view.left
        anchors.top: parent.top
        clip: true
        delegate: Rectangle {
            implicitWidth: table.columnWidth
            implicitHeight: 26
            color: "#e8e8e8"
            border.color: "#c0c0c0"
            Label { anchors.centerIn: parent; color: "#202020"; text: qsTr("泳道 %1").arg(column + 1) }
        }
    }

    TableView {
        id: view
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        columnWidthProvider: function(column) { return table.columnWidth }
        ScrollBar.horizontal: ScrollBar {}
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            implicitHeight: 24
            color: row === table.selectedRow && column === table.selectedColumn ? "#cfe3ff" : "white"
            border.color: "#e0e0e0"
            Label {
                anchors.fill: parent
                anchors.leftMargin: 4
                verticalAlignment: Text.AlignVCenter
                color: "#202020"
                elide: Text.ElideRight
                text: table.cellText(model["column" + column])
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: {
                    table.selectedRow = row
                    table.selectedColumn = column
                    if (mouse.button === Qt.RightButton)
                        copyMenu.popup()
                }
            }
        }
    }

    Menu {
        id: copyMenu
        objectName: "resultsCopyMenu"
        MenuItem { text: qsTr("复制表格"); onTriggered: table.copyAll() }
    }
}
