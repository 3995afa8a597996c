import QtQuick 2.15
import QtQuick.Controls 2.15
import WzUtils 1.0
import "Controller/ResultsText.js" as ResultsText
import "Controller/OptionRules.js" as OptionRules
import "Components"

// The results: one column per lane, one row per band, with the lane titles above and, when the
// options ask for them, the molecular weight, percentage and content beside each gray amount.
// A click selects a cell; a cell with a band selects that band (the content standard).
Item {
    id: table
    property alias model: view.model
    property int selectedRow: -1
    property int selectedColumn: -1
    // The selected band, -1 when the selected cell has none.
    property int laneIndex: -1
    property int bandIndex: -1
    readonly property int rows: view.rows
    readonly property int columns: view.columns
    readonly property var subColumns: OptionRules.subColumns(view.model ? view.model.options : null)
    readonly property int columnWidth: OptionRules.columnWidth(subColumns.length)
    readonly property int subWidth: 60
    readonly property int grayWidth: columnWidth - 8 - subWidth * subColumns.length

    // A click chose this band (-1, -1: a cell without one).
    signal bandClicked(int lane, int band)

    function clearSelection() {
        selectedRow = -1
        selectedColumn = -1
        laneIndex = -1
        bandIndex = -1
    }

    function select(row, column) {
        selectedRow = row
        selectedColumn = column
        var lanes = view.model ? view.model.grays : []
        var cell = column < lanes.length && row < lanes[column].length ? lanes[column][row] : null
        var band = OptionRules.selectedBand(cell, row, column)
        laneIndex = band.lane
        bandIndex = band.band
    }

    // A selected cell that is no longer in the table is dropped.
    function dropLostSelection() {
        if (selectedRow >= rows || selectedColumn >= columns)
            clearSelection()
    }
    onRowsChanged: dropLostSelection()
    onColumnsChanged: dropLostSelection()
    onColumnWidthChanged: view.forceLayout()

    // Copies the whole table as tab-separated text; returns what was copied.
    function copyAll() {
        var text = ResultsText.tabText(view.model.grays, function(i) { return qsTr("泳道 %1").arg(i + 1) })
        if (text !== "")
            WzUtils.copyToClipboard(text)
        return text
    }

    function subTitle(key) {
        if (key === "molecularQuantity")
            return qsTr("分子量")
        if (key === "grayPercentStr")
            return qsTr("百分比")
        return qsTr("浓度")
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
            implicitHeight: OptionRules.headerHeight(table.subColumns.length)
            color: "#232323"
            Label {
                x: 5
                y: 4
                color: "#dddddd"
                text: qsTr("泳道 %1").arg(column + 1)
            }
            Row {
                visible: table.subColumns.length > 0
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 3
                x: 5
                Label { width: table.grayWidth; color: "#909090"; font.pixelSize: 11; text: qsTr("信号累积") }
                Repeater {
                    model: table.subColumns
                    Label { width: table.subWidth; color: "#909090"; font.pixelSize: 11; text: table.subTitle(modelData) }
                }
            }
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: "black" }
        }
    }

    TableView {
        id: view
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        columnWidthProvider: function(column) { return table.columnWidth }
        ScrollBar.horizontal: ScrollBar {}
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            id: cellItem
            readonly property var cell: model["column" + column]
            implicitHeight: 24
            color: row === table.selectedRow && column === table.selectedColumn ? "#444444" : "#232323"
            Row {
                anchors.fill: parent
                anchors.leftMargin: 5
                Label {
                    width: table.grayWidth
                    height: parent.height
                    font.pixelSize: 12
                    verticalAlignment: Text.AlignVCenter
                    color: "#b4b4b4"
                    elide: Text.ElideRight
                    text: cellItem.cell && cellItem.cell.grayAmount !== undefined ? String(cellItem.cell.grayAmount) : ""
                }
                Repeater {
                    model: table.subColumns
                    Label {
                        width: table.subWidth
                        height: parent.height
                        font.pixelSize: 12
                        verticalAlignment: Text.AlignVCenter
                        color: "#b4b4b4"
                        elide: Text.ElideRight
                        text: cellItem.cell && cellItem.cell[modelData] !== undefined ? String(cellItem.cell[modelData]) : ""
                    }
                }
            }
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: "black" }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: {
                    table.select(row, column)
                    table.bandClicked(table.laneIndex, table.bandIndex)
                    if (mouse.button === Qt.RightButton)
                        copyMenu.popup()
                }
            }
        }
    }

    PlainMenu {
        id: copyMenu
        objectName: "resultsCopyMenu"
        MenuItem { text: qsTr("复制表格"); onTriggered: table.copyAll() }
    }
}
