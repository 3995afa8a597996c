import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControls 1.0

// Editor of one capture mode's advanced settings: light, filter, aperture, binning (indexes) and
// the exposure time.
Grid {
    id: root
    columns: 2
    columnSpacing: 20
    rowSpacing: 14

    property alias light: comboLight.currentIndex
    property alias filter: comboFilter.currentIndex
    property alias aperture: comboAperture.currentIndex
    property alias binning: comboBinning.currentIndex
    property alias exposureMs: exposure.exposureMs

    function getParams() {
        return { light: light, filter: filter, aperture: aperture, binning: binning, exposureMs: exposureMs }
    }

    function boundIndex(value, combo) {
        var n = parseInt(value, 10)
        return isNaN(n) || n < 0 || n >= combo.count ? 0 : n
    }

    function setParams(params) {
        if (!params)
            return
        comboLight.currentIndex = boundIndex(params.light, comboLight)
        comboFilter.currentIndex = boundIndex(params.filter, comboFilter)
        comboAperture.currentIndex = boundIndex(params.aperture, comboAperture)
        comboBinning.currentIndex = boundIndex(params.binning, comboBinning)
        var ms = parseInt(params.exposureMs, 10)
        exposure.exposureMs = isNaN(ms) ? 0 : ms
    }

    Text { text: qsTr("光源"); color: "#dddddd"; font.pixelSize: 18 }
    WzComboBox {
        id: comboLight
        objectName: "comboLight"
        width: 220
        model: [qsTr("无光源"), qsTr("白光反射"), qsTr("紫外反射"), qsTr("蓝白光透射"), qsTr("紫外透射"),
                qsTr("红色荧光"), qsTr("绿色荧光"), qsTr("蓝色荧光"), qsTr("蓝光透射")]
    }
    Text { text: qsTr("滤镜"); color: "#dddddd"; font.pixelSize: 18 }
    WzComboBox { id: comboFilter; objectName: "comboFilter"; width: 220; model: ["1", "2", "3", "4", "5"] }
    Text { text: qsTr("光圈"); color: "#dddddd"; font.pixelSize: 18 }
    WzComboBox { id: comboAperture; objectName: "comboAperture"; width: 220; model: ["1", "2", "3", "4", "5", "6", "7"] }
    Text { text: qsTr("像素合并"); color: "#dddddd"; font.pixelSize: 18 }
    WzComboBox { id: comboBinning; objectName: "comboBinning"; width: 220; model: ["1", "2", "3", "4"] }
    Text { text: qsTr("曝光时间"); color: "#dddddd"; font.pixelSize: 18 }
    WzExposureTime { id: exposure; objectName: "exposure"; fontPixelSize: 28; fontColor: "#dddddd" }
}
