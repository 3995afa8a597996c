import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import WzControls 1.0
import WzUtils 1.0
import "../Controller/CaptureSeries.js" as Series

// Multi-frame capture settings: summed or separate frames, repeated or from a list of times.
// Shows how many frames the series takes and how long; refuses empty lists and a summed
// sequence that does not rise. Start and Close both hand the parameters back for storing.
Rectangle {
    id: root
    width: 600
    height: 470
    radius: 5
    color: "#262626"
    border.color: "#777777"
    visible: false
    z: 110

    // Exposure of the repeated frames (the page's exposure field).
    property int exposureMs: 0
    // False under lights where the camera takes single frames only.
    property bool seriesAllowed: true
    property var params: Series.defaults()
    readonly property var frameList: Series.frames(params, exposureMs)
    readonly property string problem: Series.validate(params, exposureMs)

    signal multiCapture()
    signal storeParams()

    function setParams(p) {
        params = p
        tabBar.currentIndex = Math.max(0, Series.types.indexOf(p.multiType))
        spinGrayCount.value = p.grayAccumulate_frameCount
        spinTimeCount.value = p.timeAccumulate_frameCount
        intervalTime.exposureMs = p.timeAccumulate_exposureMs
        cumulativeEditor.load(p.timeCumulativeSequenceMsList, p.timeCumulativeSequenceMs)
        sequenceEditor.load(p.timeSequenceExposureMsList, p.timeSequenceExposureMs)
    }
    // Reads the controls back into `params`.
    function collect() {
        params = {
            multiType: Series.types[tabBar.currentIndex],
            grayAccumulate_frameCount: spinGrayCount.value,
            timeAccumulate_frameCount: spinTimeCount.value,
            timeAccumulate_exposureMs: intervalTime.exposureMs,
            timeSequenceExposureMs: sequenceEditor.editorMs,
            timeSequenceExposureMsList: sequenceEditor.times,
            timeCumulativeSequenceMs: cumulativeEditor.editorMs,
            timeCumulativeSequenceMsList: cumulativeEditor.times
        }
        return params
    }
    function open() {
        visible = true
        forceActiveFocus()
    }
    function close() {
        collect()
        visible = false
        storeParams()
    }
    function start() {
        collect()
        if (problem === "notAscending") {
            if (typeof msgBox !== "undefined")
                msgBox.show(qsTr("请把时间根据从小到大排序"), qsTr("确定"))
            return false
        }
        if (problem !== "" || !seriesAllowed)
            return false
        visible = false
        storeParams()
        multiCapture()
        return true
    }
    function problemText() {
        if (!seriesAllowed)
            return qsTr("当前光源下只能拍摄单帧")
        if (problem === "emptyList")
            return qsTr("请先新增曝光时间")
        if (problem === "notAscending")
            return qsTr("请把时间根据从小到大排序")
        if (problem === "exposure")
            return qsTr("曝光时间不能为0")
        return ""
    }

    Keys.onEscapePressed: close()
    MouseArea { anchors.fill: parent }

    // A list of exposure times with its editor: Add appends (not 0), Modify replaces the selected
    // row, each row deletes itself, a double click loads a row into the editor.
    component SequenceEditor: Column {
        id: editor
        property var times: []
        property int selected: -1
        property alias editorMs: editorTime.exposureMs
        signal edited()
        spacing: 8
        function load(list, ms) {
            times = list.slice()
            selected = -1
            editorTime.exposureMs = ms
        }
        function add() {
            if (editorTime.exposureMs <= 0)
                return
            var t = times.slice()
            t.push(editorTime.exposureMs)
            times = t
            selected = t.length - 1
            edited()
        }
        function modify() {
            if (selected < 0 || selected >= times.length || editorTime.exposureMs <= 0)
                return
            var t = times.slice()
            t[selected] = editorTime.exposureMs
            times = t
            edited()
        }
        function remove(i) {
            var t = times.slice()
            t.splice(i, 1)
            times = t
            selected = Math.min(selected, t.length - 1)
            edited()
        }
        Row {
            spacing: 10
            WzExposureTime { id: editorTime; objectName: editor.objectName + "Time"; width: 260; height: 56 }
            WzButton { objectName: editor.objectName + "Add"; width: 90; height: 40; text: qsTr("新增"); onClicked: editor.add() }
            WzButton { objectName: editor.objectName + "Modify"; width: 90; height: 40; text: qsTr("修改"); enabled: editor.selected >= 0; onClicked: editor.modify() }
        }
        ListView {
            objectName: editor.objectName + "List"
            width: 540; height: 200
            clip: true
            model: editor.times
            delegate: Rectangle {
                width: 540; height: 34
                color: index === editor.selected ? "#0f6add" : (index % 2 ? "#2a2a2a" : "#313131")
                Text {
                    anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                    text: (index + 1) + ".  " + WzUtils.getTimeStr(modelData, true)
                    color: "#eeeeee"; font.pixelSize: 16
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: editor.selected = index
                    onDoubleClicked: { editor.selected = index; editorTime.exposureMs = modelData }
                }
                WzButton {
                    anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                    width: 60; height: 28
                    text: qsTr("删除")
                    onClicked: editor.remove(index)
                }
            }
        }
    }

    Column {
        x: 20; y: 16
        width: root.width - 40
        spacing: 12
        TabBar {
            id: tabBar
            width: parent.width
            background: Item {}
            onCurrentIndexChanged: root.collect()
            WzTabButton { objectName: "tabGray"; text: qsTr("灰度累积"); font.pixelSize: 14; font.capitalization: Font.MixedCase }
            WzTabButton { objectName: "tabGrayTimeList"; text: qsTr("灰度序列"); font.pixelSize: 14; font.capitalization: Font.MixedCase }
            WzTabButton { objectName: "tabTime"; text: qsTr("时间累积"); font.pixelSize: 14; font.capitalization: Font.MixedCase }
            WzTabButton { objectName: "tabTimeList"; text: qsTr("时间序列"); font.pixelSize: 14; font.capitalization: Font.MixedCase }
        }
        StackLayout {
            width: parent.width
            height: 270
            currentIndex: tabBar.currentIndex
            Item {
                Row {
                    spacing: 10
                    Text { text: qsTr("累积数量"); color: "#b4b4b4"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
                    WzSpinBox { id: spinGrayCount; objectName: "spinGrayCount"; from: 2; to: 99; value: 2; isPaddingZero: false; onValueModified: root.collect() }
                }
            }
            SequenceEditor { id: cumulativeEditor; objectName: "cumulativeEditor"; onEdited: root.collect() }
            Column {
                spacing: 12
                Row {
                    spacing: 10
                    Text { text: qsTr("累积数量"); color: "#b4b4b4"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
                    WzSpinBox { id: spinTimeCount; objectName: "spinTimeCount"; from: 1; to: 99; value: 1; isPaddingZero: false; onValueModified: root.collect() }
                }
                Row {
                    spacing: 10
                    Text { text: qsTr("累积时间"); color: "#b4b4b4"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
                    WzExposureTime { id: intervalTime; objectName: "intervalTime"; width: 260; height: 56; onExposureModified: root.collect() }
                }
            }
            SequenceEditor { id: sequenceEditor; objectName: "sequenceEditor"; onEdited: root.collect() }
        }
        Text {
            objectName: "seriesSummary"
            color: "#eeeeee"; font.pixelSize: 16
            text: qsTr("共 %1 帧, 总曝光时间 %2").arg(root.frameList.length)
                  .arg(WzUtils.getTimeStr(Series.totalMs(root.frameList), true))
        }
        Text {
            objectName: "seriesProblem"
            color: "#ff8a65"; font.pixelSize: 16
            text: root.problemText()
            visible: text !== ""
        }
        Row {
            spacing: 20
            anchors.horizontalCenter: parent.horizontalCenter
            WzButton {
                objectName: "buttonStartSeries"
                width: 140; height: 44
                text: qsTr("开始拍摄")
                enabled: root.seriesAllowed && root.problem !== "emptyList" && root.problem !== "exposure"
                onClicked: root.start()
            }
            WzButton { objectName: "buttonCloseSeries"; width: 140; height: 44; text: qsTr("关闭"); onClicked: root.close() }
        }
    }
}
