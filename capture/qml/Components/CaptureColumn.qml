import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControls 1.0

// The capture page's right column: plan, sample name, lights, preview, exposure, the capture
// buttons and the multi-frame settings. The choices go to the page's functions.
Column {
    id: column
    spacing: 12

    // The capture page.
    property var page: null
    property alias comboPlan: comboPlan
    property alias textSampleName: textSampleName
    property alias lightPanel: lightPanel
    property alias switchPreview: switchPreview
    property alias exposureTime: exposureTime
    property alias switchMulti: switchMulti
    // Top of the preview switch's label in the column (the preview exposure box lines up with it).
    readonly property real previewLabelY: previewRow.y + previewLabel.y

    CapturePlan {
        id: comboPlan
        objectName: "comboPlan"
        width: parent.width
        page: column.page
        enabled: firstPlanApplied && !hardwareAdjusting && !page.exposureRunning
    }
    TextField {
        id: textSampleName
        objectName: "textSampleName"
        width: parent.width
        placeholderText: qsTr("样品名")
    }
    Light {
        id: lightPanel
        objectName: "lightPanel"
        width: parent.width
        enabled: page.mcuConnected && !page.exposureRunning
        onSwitchLight: page.lightChosen(lightType, isOpen)
        bluePenetrateAlone: !!page.adminParams.bluePenetrateAlone
        hideUvPenetrate: !!page.adminParams.hideUvPenetrate
        hideUvPenetrateForce: !!page.adminParams.hideUvPenetrateForce
        onUvReflexChosen: page.uvReflexChosen(index)
    }
    Row {
        id: previewRow
        spacing: 10
        Text { id: previewLabel; text: qsTr("预览开关"); color: "#b4b4b4"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
        WzSwitch {
            id: switchPreview
            objectName: "switchPreview"
            width: 70
            enabled: page.cameraConnected && !page.exposureRunning
            onToggled: page.enablePreview(checked)
        }
    }
    Row {
        spacing: 10
        Text { text: qsTr("曝光时间"); color: "#b4b4b4"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
        WzButton {
            objectName: "buttonExposurePresets"
            width: 36; height: 30
            text: "▾"
            enabled: !page.exposureRunning
            onClicked: exposurePresets.popup()
            WzMenu {
                id: exposurePresets
                objectName: "exposurePresets"
                entries: [
                    Action { text: qsTr("10分"); onTriggered: page.exposurePreset(600000) },
                    Action { text: qsTr("5分"); onTriggered: page.exposurePreset(300000) },
                    Action { text: qsTr("3分"); onTriggered: page.exposurePreset(180000) },
                    Action { text: qsTr("1分"); onTriggered: page.exposurePreset(60000) },
                    Action { text: qsTr("30秒"); onTriggered: page.exposurePreset(30000) },
                    Action { text: qsTr("10秒"); onTriggered: page.exposurePreset(10000) },
                    Action { text: qsTr("5秒"); onTriggered: page.exposurePreset(5000) }
                ]
            }
        }
    }
    WzExposureTime {
        id: exposureTime
        objectName: "exposureTime"
        width: parent.width
        height: 60
        enabled: !page.exposureRunning
        onExposureModified: page.exposureChosen(exposureMs)
    }
    Row {
        spacing: 10
        WzButton {
            id: buttonManual
            objectName: "buttonManual"
            width: 145; height: 50
            text: qsTr("手动曝光")
            enabled: page.cameraConnected && !page.exposureRunning && !page.hardwareAdjusting && !page.whiteImageRunning && !page.isAutoFocusing
            onClicked: page.capture(false, false)
        }
        WzButton {
            id: buttonAuto
            objectName: "buttonAuto"
            width: 145; height: 50
            text: qsTr("自动曝光")
            enabled: page.cameraConnected && !page.exposureRunning && !page.hardwareAdjusting && !page.whiteImageRunning && !page.isAutoFocusing
            onClicked: page.capture(true, false)
        }
    }
    Row {
        spacing: 10
        Text { text: qsTr("多帧拍摄"); color: "#b4b4b4"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
        WzSwitch {
            id: switchMulti
            objectName: "switchMulti"
            width: 70
            enabled: page.seriesAllowed && !page.exposureRunning
            onToggled: if (checked) page.openSeriesDialog()
        }
    }
    WzButton {
        objectName: "buttonMultiSettings"
        width: parent.width; height: 40
        text: qsTr("多帧拍摄设置")
        enabled: !page.exposureRunning
        onClicked: page.openSeriesDialog()
    }
}
