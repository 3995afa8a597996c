import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import WzControls 1.1
import WzUtils 1.0
import "AdminSetting"
import "../Controller/AdminCode.js" as AdminCode
import "../Controller/InputRules.js" as InputRules

// Administrator panel: locked until the code of the hour is entered, then the advanced capture
// settings per mode, the filter wheel and other switches.
Rectangle {
    id: root
    color: "#1e1e1e"

    signal confirm(var params)
    signal cancel()

    property bool unlocked: false
    readonly property var modeKeys: ["chemi", "rna", "protein", "red", "green", "blue"]
    readonly property var commonKeys: ["customFilterWheel", "isFilterWheel8", "binningVisible",
        "grayAccumulateAddExposure", "repeatSetFilter", "pvcamSlowPreview", "bluePenetrateAlone",
        "hideUvPenetrate", "hideUvPenetrateForce"]
    property QtObject prop: QtObject { property var adminParams: ({}) }

    function editors() { return [chemiEditor, rnaEditor, proteinEditor, redEditor, greenEditor, blueEditor] }
    function checks() { return [checkCustomWheel, checkWheel8, checkBinning, checkGrayAdd, checkRepeatFilter,
                                checkSlowPreview, checkBlueAlone, checkHideUv, checkHideUvForce] }

    function setParams(params) {
        prop.adminParams = params
        var list = editors()
        for (var i = 0; i < modeKeys.length; ++i)
            list[i].setParams(params[modeKeys[i]])
        previewExposure.exposureMs = params.chemi && params.chemi.previewExposureMs !== undefined
                ? parseInt(params.chemi.previewExposureMs, 10) || 0 : 0
        var boxes = checks()
        for (var k = 0; k < commonKeys.length; ++k)
            boxes[k].checked = params[commonKeys[k]] === true || params[commonKeys[k]] === "true"
        var filters = params.filters || []
        for (var f = 0; f < 8; ++f) {
            var row = filterRows.itemAt(f)
            row.colour = f < filters.length ? String(filters[f].color) : "#666666"
            row.wavelength = f < filters.length ? String(filters[f].wavelength) : "0"
        }
    }

    // The last map given, overwritten by the editors; a filter field that does not follow its
    // rule keeps the value it had.
    function getParams() {
        var params = JSON.parse(JSON.stringify(prop.adminParams))
        var list = editors()
        for (var i = 0; i < modeKeys.length; ++i)
            params[modeKeys[i]] = list[i].getParams()
        params.chemi.previewExposureMs = previewExposure.exposureMs
        var boxes = checks()
        for (var k = 0; k < commonKeys.length; ++k)
            params[commonKeys[k]] = boxes[k].checked
        var old = prop.adminParams.filters || []
        var filters = []
        for (var f = 0; f < 8; ++f) {
            var row = filterRows.itemAt(f)
            var previous = f < old.length ? old[f] : { color: "#666666", wavelength: 0 }
            var previousWavelength = parseInt(previous.wavelength, 10)
            filters.push({
                color: InputRules.isColour(row.colour) ? row.colour.trim() : String(previous.color),
                wavelength: InputRules.isWavelength(row.wavelength) ? parseInt(row.wavelength, 10)
                                                                    : (isNaN(previousWavelength) ? 0 : previousWavelength)
            })
        }
        params.filters = filters
        return params
    }

    function tryUnlock(text) {
        if (!AdminCode.matches(text, new Date()))
            return false
        unlocked = true
        setParams(dbService.readAdminSetting())
        return true
    }

    function accept() { confirm(getParams()) }
    function reject() {
        setParams(dbService.readAdminSetting())
        cancel()
    }

    Component.onCompleted: {
        setParams(dbService.readAdminSetting())
        password.forceActiveFocus()
    }
    Keys.onEscapePressed: reject()

    MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }

    Column {
        visible: !root.unlocked
        anchors.centerIn: parent
        spacing: 16
        Text { text: qsTr("管理员密码:"); color: "#dddddd"; font.pixelSize: 20 }
        TextField {
            id: password
            objectName: "adminPassword"
            width: 320
            echoMode: TextInput.Password
            passwordCharacter: "*"
            onAccepted: root.tryUnlock(text)
            Keys.onEscapePressed: root.reject()
        }
        WzButton { width: 150; height: 44; radius: 3; normalColor: "#333333"; text: qsTr("取消"); onClicked: root.reject() }
    }

    Item {
        id: content
        objectName: "adminContent"
        visible: root.unlocked
        anchors.fill: parent
        anchors.margins: 30

        TabBar {
            id: tabs
            width: parent.width
            background: Rectangle { color: "transparent" }
            Repeater {
                model: [qsTr("化学发光"), qsTr("核酸胶"), qsTr("蛋白胶"), qsTr("红色荧光"), qsTr("绿色荧光"),
                        qsTr("蓝色荧光"), qsTr("滤镜轮"), qsTr("其它选项")]
                WzTabButton { text: modelData; width: Math.max(100, implicitWidth) }
            }
        }
        StackLayout {
            anchors.top: tabs.bottom
            anchors.topMargin: 24
            anchors.bottom: buttons.top
            width: parent.width
            currentIndex: tabs.currentIndex
            Column {
                spacing: 16
                CaptureParams { id: chemiEditor; objectName: "editor_chemi" }
                Row {
                    spacing: 20
                    Text { text: qsTr("预览时间"); color: "#dddddd"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
                    WzExposureTime { id: previewExposure; objectName: "previewExposure"; fontPixelSize: 28; fontColor: "#dddddd" }
                }
            }
            CaptureParams { id: rnaEditor; objectName: "editor_rna" }
            CaptureParams { id: proteinEditor; objectName: "editor_protein" }
            CaptureParams { id: redEditor; objectName: "editor_red" }
            CaptureParams { id: greenEditor; objectName: "editor_green" }
            CaptureParams { id: blueEditor; objectName: "editor_blue" }
            Column {
                spacing: 6
                Row {
                    spacing: 20
                    WzCheckBox { id: checkCustomWheel; objectName: "customFilterWheel"; text: qsTr("自定义滤镜轮") }
                    WzCheckBox { id: checkWheel8; objectName: "isFilterWheel8"; text: qsTr("8位滤镜轮") }
                }
                Repeater {
                    id: filterRows
                    model: 8
                    Row {
                        spacing: 10
                        property alias colour: colourField.text
                        property alias wavelength: wavelengthField.text
                        Text { text: (index + 1) + "  " + qsTr("颜色: "); color: "#dddddd"; font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
                        TextField {
                            id: colourField
                            objectName: "filterColour" + index
                            width: 140; height: 40
                            color: InputRules.isColour(text) ? "#dddddd" : "#ff5555"
                        }
                        Rectangle { width: 24; height: 24; anchors.verticalCenter: parent.verticalCenter; color: InputRules.isColour(colourField.text) ? colourField.text : "transparent"; border.color: "#888888" }
                        Text { text: qsTr("波长: "); color: "#dddddd"; font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
                        TextField {
                            id: wavelengthField
                            objectName: "filterWavelength" + index
                            width: 100; height: 40
                            color: InputRules.isWavelength(text) ? "#dddddd" : "#ff5555"
                        }
                    }
                }
            }
            Column {
                spacing: 6
                WzCheckBox { id: checkBinning; objectName: "binningVisible"; text: qsTr("显示像素合并选项") }
                WzCheckBox { id: checkGrayAdd; objectName: "grayAccumulateAddExposure"; text: qsTr("灰度累积模式拍摄后的图片曝光时间也累加") }
                WzCheckBox { id: checkRepeatFilter; objectName: "repeatSetFilter"; text: qsTr("定时设置滤镜轮") }
                Row {
                    spacing: 20
                    WzButton { width: 200; height: 44; radius: 3; normalColor: "#333333"; text: qsTr("打开数据目录"); onClicked: WzUtils.openDataPath() }
                    WzButton { width: 200; height: 44; radius: 3; normalColor: "#333333"; text: qsTr("打开日志工具"); onClicked: WzUtils.openDbgView() }
                }
                WzCheckBox { id: checkSlowPreview; objectName: "pvcamSlowPreview"; text: qsTr("Q 相机慢速预览") }
                WzCheckBox { id: checkBlueAlone; objectName: "bluePenetrateAlone"; text: qsTr("显示单独的蓝光透射按钮") }
                WzCheckBox { id: checkHideUv; objectName: "hideUvPenetrate"; text: qsTr("隐藏紫外透射按钮") }
                WzCheckBox { id: checkHideUvForce; objectName: "hideUvPenetrateForce"; text: qsTr("隐藏切胶按钮") }
            }
        }
        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            spacing: 20
            WzButton { objectName: "adminOk"; width: 150; height: 44; radius: 3; normalColor: "#333333"; text: qsTr("确定"); onClicked: root.accept() }
            WzButton { objectName: "adminCancel"; width: 150; height: 44; radius: 3; normalColor: "#333333"; text: qsTr("取消"); onClicked: root.reject() }
        }
    }
}
