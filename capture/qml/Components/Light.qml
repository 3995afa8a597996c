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

    property string checkedLight: ""

    function setLightChecked(lightType, isOpen) {
        if (isOpen)
            checkedLight = lightType
        else if (lightType === checkedLight || lightType === "")
            checkedLight = ""
    }
    function closeAll() { checkedLight = "" }

    readonly property var lights: [
        { type: "white_up", text: qsTr("白光反射") },
        { type: "uv_reflex1", text: qsTr("紫外反射") },
        { type: "white_down", text: qsTr("蓝白光透射") },
        { type: "uv_penetrate", text: qsTr("紫外透射") }
    ]

    Column {
        id: column
        x: 10; y: 10
        width: root.width - 20
        spacing: 8
        Text { text: qsTr("辅助和透射光源"); color: "#b4b4b4"; font.pixelSize: 16 }
        Grid {
            columns: 2
            spacing: 8
            Repeater {
                model: root.lights
                WzButton {
                    objectName: "light_" + modelData.type
                    width: (column.width - 8) / 2
                    height: 40
                    readonly property bool on: root.checkedLight === modelData.type
                    normalColor: on ? "#0f6add" : "#2a2a2a"
                    text: modelData.text + (on ? " ON" : " OFF")
                    onClicked: {
                        var open = root.checkedLight !== modelData.type
                        root.checkedLight = open ? modelData.type : ""
                        root.switchLight(modelData.type, open)
                    }
                }
            }
        }
    }
}
