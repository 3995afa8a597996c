import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControls 1.0
import "../Controller/LensFocus.js" as Lens

// The lens row: the label opens the layer menu; near and far move the lens while held, by mouse
// or by keyboard (Space or Enter held; with Shift the slow short steps); the last button starts
// the auto focus. A hold ends on release, on a cancelled press, when the button loses the
// keyboard focus or is disabled: the motor is never left running. With the lens firmware that
// has speed zones the press position picks the speed (left third slow, middle, right third fast).
Row {
    id: root
    objectName: "lensControl"
    spacing: 8

    property bool autoFocusEnabled: true
    // The instrument controller and the lens component the moves go through.
    property var mcu: null
    property var lens: null
    // Lens firmware version, from the console's "lens,info,<version>" answer.
    property string lensVersion: ""

    // Whether the lens firmware picks the speed from the press position.
    readonly property bool zoned: lensVersion === Lens.zonedFirmware

    signal layerChosen(int layer)
    // Auto focus on an area the user draws on the live view.
    signal areaFocusChosen()
    signal autoFocusClicked()

    // (The buttons reach the lens script through these: an inline component does not see the
    // file's script imports.)
    function pressAction(direction, zone) { return Lens.pressAction(lensVersion, direction, zone) }
    function speedZone(x, width) { return Lens.speedZone(x, width) }
    function startMove(action) {
        if (action.command !== "") {
            if (lens)
                lens.execCmd(action.command)
        } else if (mcu) {
            if (action.start === "near")
                mcu.focusStartNear()
            else
                mcu.focusStartFar()
        }
    }
    function endMove(action) {
        if (action.release === "ensureStop") {
            if (lens)
                lens.ensureStopFocus()
        } else if (action.release === "stop") {
            if (lens)
                lens.execCmd("focus,stop")
        } else if (mcu) {
            mcu.focusStop()
        }
    }

    Connections {
        target: typeof window !== "undefined" ? window : null
        ignoreUnknownSignals: true
        function onCommandResponse(response) {
            var version = Lens.lensInfoVersion(response)
            if (version !== null)
                root.lensVersion = version
        }
    }

    component HoldButton: Rectangle {
        id: hold
        property string title
        property string direction
        // The running hold's action (see Lens.pressAction); null when not held.
        property var action: null
        readonly property bool held: action !== null

        function begin(zone) {
            if (action !== null || !enabled)
                return
            action = root.pressAction(direction, zone)
            root.startMove(action)
        }
        function end() {
            if (action === null)
                return
            var a = action
            action = null
            root.endMove(a)
        }
        function isHoldKey(key) { return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter }

        width: 70; height: 40; radius: 3
        enabled: root.enabled
        activeFocusOnTab: true
        color: held ? "#0f6add" : "#2a2a2a"
        border.color: activeFocus ? "#0f6add" : "transparent"
        border.width: 2
        opacity: enabled ? 1 : 0.5
        Text { anchors.centerIn: parent; text: hold.title; color: "#b4b4b4"; font.pixelSize: 13 }
        // The speed zones' borders, as short marks under the title.
        Repeater {
            model: root.zoned ? 2 : 0
            Rectangle { x: hold.width * (index + 1) / 3; y: hold.height - 8; width: 1; height: 5; color: "#777777" }
        }
        MouseArea {
            anchors.fill: parent
            onPressed: hold.begin(root.speedZone(mouse.x, hold.width))
            onReleased: hold.end()
            onCanceled: hold.end()
        }
        Keys.onPressed: {
            if (!isHoldKey(event.key))
                return
            event.accepted = true
            if (!event.isAutoRepeat)
                begin(event.modifiers & Qt.ShiftModifier ? "low" : "middle")
        }
        Keys.onReleased: {
            if (!isHoldKey(event.key))
                return
            event.accepted = true
            if (!event.isAutoRepeat)
                end()
        }
        onActiveFocusChanged: if (!activeFocus) end()
        // Disabled while held (a capture or the auto focus starts): the motor stops too.
        onEnabledChanged: if (!enabled) end()
    }

    WzButton {
        objectName: "buttonLensMenu"
        width: 80; height: 40
        text: qsTr("电动镜头")
        onClicked: lensMenu.popup()
        WzMenu {
            id: lensMenu
            objectName: "lensMenu"
            width: 240 // the area entry in full, in both languages
            entries: [
                Action { text: qsTr("定位到第1层"); onTriggered: root.layerChosen(1) },
                Action { text: qsTr("定位到第2层"); onTriggered: root.layerChosen(2) },
                Action { text: qsTr("定位到第3层"); onTriggered: root.layerChosen(3) },
                Action { text: qsTr("定位到第4层"); onTriggered: root.layerChosen(4) },
                Action { objectName: "actionAreaFocus"; text: qsTr("划选区域自动聚焦"); onTriggered: root.areaFocusChosen() }
            ]
        }
    }
    HoldButton { objectName: "buttonFocusNear"; title: qsTr("聚焦近"); direction: "near" }
    HoldButton { objectName: "buttonFocusFar"; title: qsTr("聚焦远"); direction: "far" }
    WzButton {
        objectName: "buttonAutoFocus"
        width: 44; height: 40
        text: "AF"
        toolTipText: qsTr("开始自动聚焦")
        enabled: root.autoFocusEnabled
        onClicked: root.autoFocusClicked()
    }
}
