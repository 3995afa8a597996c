import QtQuick 2.15
import WzControls 1.0

// Fluorescence module: the three excitation lights (exclusive) and the filter wheel with five or
// eight positions. The user's choices are reported through switchLight and switchFilter;
// setLightChecked, closeAll and setActiveFilter update the panel from outside without reporting.
Rectangle {
    id: root
    height: column.height + 20
    color: "#1e1e1e"
    radius: 5

    property bool isFilterWheel8: false
    property string checkedLight: ""
    property int activeFilter: 0
    // Label and border colour per position; the empty slots keep "<空>".
    property var filters: defaultFilters()

    signal switchLight(string lightType, bool isOpen)
    signal switchFilter(int index)

    function defaultFilters() {
        var f = [{ label: "", color: "#777777" }, { label: "690", color: "#d32f2f" },
                 { label: "530", color: "#43a047" }, { label: "590", color: "#ff9800" },
                 { label: "470", color: "#1e88e5" }]
        for (var i = 5; i < 8; ++i)
            f.push({ label: "", color: "#777777" })
        return f
    }
    // Colours and wavelengths of the administrator's filter list, as many as both have.
    function setFilterOptions(list) {
        var f = defaultFilters()
        if (Array.isArray(list)) {
            for (var i = 0; i < list.length && i + 1 < 5; ++i) {
                var item = list[i] || {}
                if (item.wavelength !== undefined && String(item.wavelength) !== "")
                    f[i + 1].label = String(item.wavelength)
                if (item.color)
                    f[i + 1].color = String(item.color)
            }
        }
        filters = f
    }
    function setActiveFilter(index) {
        if (index >= 0 && index < (isFilterWheel8 ? 8 : 5))
            activeFilter = index
    }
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

    component FluorButton: WzButton {
        property string lightType
        property string title
        readonly property bool on: root.checkedLight === lightType
        readonly property bool uncertain: root.uncertainLight !== "" && root.uncertainLight === lightType
        width: (column.width - 16) / 3
        height: 40
        label.font.pixelSize: 12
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
        Text { text: qsTr("荧光光源和滤镜轮"); color: "#b4b4b4"; font.pixelSize: 16 }
        Row {
            spacing: 8
            FluorButton { objectName: "fluor_red"; lightType: "red"; title: qsTr("红色荧光") }
            FluorButton { objectName: "fluor_green"; lightType: "green"; title: qsTr("绿色荧光") }
            FluorButton { objectName: "fluor_blue"; lightType: "blue"; title: qsTr("蓝色荧光") }
        }
        Flow {
            width: parent.width
            spacing: 6
            Repeater {
                model: root.isFilterWheel8 ? 8 : 5
                Rectangle {
                    objectName: "filter_" + index
                    readonly property bool active: root.activeFilter === index
                    width: 48; height: 48; radius: 24
                    color: "#2a2a2a"
                    opacity: active ? 1 : 0.5
                    border.width: active ? 3 : 1
                    border.color: root.filters[index].color
                    Text {
                        anchors.centerIn: parent
                        text: root.filters[index].label !== "" ? root.filters[index].label : qsTr("<空>")
                        color: "#eeeeee"; font.pixelSize: root.filters[index].label !== "" ? 13 : 10
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: root.enabled
                        onClicked: {
                            if (parent.active)
                                return
                            root.activeFilter = index
                            root.switchFilter(index)
                        }
                    }
                }
            }
        }
    }
}
