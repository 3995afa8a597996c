import QtQuick 2.15
import WzControls 1.0

// Light panel: exclusive toggle buttons for the reflected and transmitted lights. Reports the
// user's choice through switchLight; setLightChecked and closeAll update it from outside without
// reporting.
Rectangle {
    id: root
    height: column.height + 20
    color: "#1e1e1e"
    radius: 5

    signal switchLight(string lightType, bool isOpen)
    // The reflected UV chosen in its menu: 0 for the first tube, 1 for the second.
    signal uvReflexChosen(int index)

    property string checkedLight: ""
    property bool bluePenetrateAlone: false
    property bool hideUvPenetrate: false
    property bool hideUvPenetrateForce: false
    property int uvReflexIndex: 0
    property var uvReflexLabels: ["254nm", "365nm"]
    readonly property string uvReflexLight: uvReflexIndex === 1 ? "uv_reflex2" : "uv_reflex1"

    // A light whose switch the controller did not answer: it may be on or off. Its button says so
    // until the next report about the lights; a click on it switches it off.
    property string uncertainLight: ""

    function setLightChecked(lightType, isOpen) {
        uncertainLight = ""
        if (isOpen)
            checkedLight = lightType
        else if (lightType === checkedLight || lightType === "")
            checkedLight = ""
    }
    function closeAll() {
        checkedLight = ""
        uncertainLight = ""
    }
    function setLightUncertain(lightType) {
        checkedLight = ""
        uncertainLight = lightType
    }

    component LightButton: WzButton {
        property string lightType
        property string title
        readonly property bool on: root.checkedLight === lightType
        readonly property bool uncertain: root.uncertainLight !== "" && root.uncertainLight === lightType
        width: (column.width - 8) / 2
        height: 40
        normalColor: on ? "#0f6add" : uncertain ? "#8a6a12" : "#2a2a2a"
        // Hovered, a button keeps its state's colour (the default hover blue reads as ON).
        hotColor: on ? "#2b7fe8" : uncertain ? "#a07c1a" : "#3a3a3a"
        text: title + (uncertain ? " ?" : on ? " ON" : " OFF")
        onClicked: {
            var open = !on && !uncertain
            root.uncertainLight = ""
            root.checkedLight = open ? lightType : ""
            root.switchLight(lightType, open)
        }
    }

    Column {
        id: column
        x: 10; y: 10
        width: root.width - 20
        spacing: 8
        Text { text: qsTr("辅助和透射光源"); color: "#b4b4b4"; font.pixelSize: 16 }
        Grid {
            columns: 2
            spacing: 8
            LightButton { objectName: "light_white_up"; lightType: "white_up"; title: qsTr("白光反射") }
            LightButton { objectName: "light_uv_reflex"; lightType: root.uvReflexLight; title: qsTr("紫外反射") }
            LightButton {
                objectName: "light_white_down"
                lightType: "white_down"
                title: root.bluePenetrateAlone ? qsTr("白光透射") : qsTr("蓝白光透射")
            }
            WzComboBox {
                id: comboUvReflex
                objectName: "comboUvReflex"
                width: (column.width - 8) / 2
                height: 40
                model: root.uvReflexLabels
                currentIndex: root.uvReflexIndex
                onActivated: {
                    root.uvReflexIndex = index
                    root.uvReflexChosen(index)
                }
            }
            LightButton { objectName: "light_blue_penetrate"; lightType: "blue_penetrate"; title: qsTr("蓝光透射"); visible: root.bluePenetrateAlone }
            LightButton { objectName: "light_uv_penetrate"; lightType: "uv_penetrate"; title: qsTr("紫外透射"); visible: !root.hideUvPenetrate }
            LightButton {
                objectName: "light_gel_cutting"
                lightType: root.hideUvPenetrate ? "blue_penetrate_force" : "uv_penetrate_force"
                title: qsTr("切胶")
                visible: !root.hideUvPenetrateForce
            }
        }
    }
}
