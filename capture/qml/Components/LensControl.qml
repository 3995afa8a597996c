import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControls 1.0

// The lens row: the label opens the layer menu; near and far move the lens while held (the
// motor stops on release, and also when the press is cancelled); the last button starts the
// auto focus.
Row {
    id: root
    spacing: 8

    property bool autoFocusEnabled: true

    signal nearPressed()
    signal farPressed()
    signal moveEnded()
    signal layerChosen(int layer)
    signal autoFocusClicked()

    component HoldButton: Rectangle {
        id: hold
        property string title
        property bool held: false
        signal started()
        width: 70; height: 40; radius: 3
        enabled: root.enabled
        color: held ? "#0f6add" : "#2a2a2a"
        opacity: enabled ? 1 : 0.5
        Text { anchors.centerIn: parent; text: hold.title; color: "#b4b4b4"; font.pixelSize: 13 }
        MouseArea {
            anchors.fill: parent
            onPressed: { hold.held = true; hold.started() }
            onReleased: { if (hold.held) { hold.held = false; root.moveEnded() } }
            onCanceled: { if (hold.held) { hold.held = false; root.moveEnded() } }
        }
        // Disabled while held (a capture or the auto focus starts): the motor stops too.
        onEnabledChanged: if (!enabled && held) { held = false; root.moveEnded() }
    }

    WzButton {
        objectName: "buttonLensMenu"
        width: 80; height: 40
        text: qsTr("电动镜头")
        onClicked: lensMenu.popup()
        WzMenu {
            id: lensMenu
            objectName: "lensMenu"
            Action { text: qsTr("定位到第1层"); onTriggered: root.layerChosen(1) }
            Action { text: qsTr("定位到第2层"); onTriggered: root.layerChosen(2) }
            Action { text: qsTr("定位到第3层"); onTriggered: root.layerChosen(3) }
            Action { text: qsTr("定位到第4层"); onTriggered: root.layerChosen(4) }
        }
    }
    HoldButton { objectName: "buttonFocusNear"; title: qsTr("聚焦近"); onStarted: root.nearPressed() }
    HoldButton { objectName: "buttonFocusFar"; title: qsTr("聚焦远"); onStarted: root.farPressed() }
    WzButton {
        objectName: "buttonAutoFocus"
        width: 44; height: 40
        text: "AF"
        toolTipText: qsTr("开始自动聚焦")
        enabled: root.autoFocusEnabled
        onClicked: root.autoFocusClicked()
    }
}
