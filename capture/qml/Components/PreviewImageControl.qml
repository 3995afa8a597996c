import QtQuick 2.15
import "../Controller/LiveViewTools.js" as Tools

// Zoom box of the live view: typed zoom, zoom out, zoom in, fit and 1:1.
Rectangle {
    id: root
    width: 122
    height: 70
    color: "black"
    radius: 5
    border.color: "#777777"
    opacity: 0.99

    // The live view it zooms and the frame it fits into.
    property Item view: null
    property Item viewFrame: null
    onViewChanged: showZoom()

    function setZoom(z) {
        if (view && z !== null)
            view.zoom = z
    }
    function commitText() {
        var z = Tools.zoomFromText(zoomText.text)
        if (z === null)
            console.warn("Zoom text ignored")
        setZoom(z)
        showZoom()
    }

    TextInput {
        id: zoomText
        objectName: "previewZoomText"
        anchors { top: parent.top; topMargin: 6; horizontalCenter: parent.horizontalCenter }
        width: parent.width - 12
        horizontalAlignment: TextInput.AlignHCenter
        color: "#b4b4b4"
        font { family: "Arial"; pixelSize: 18 }
        selectByMouse: true
        onEditingFinished: root.commitText()
        Component.onCompleted: root.showZoom()
    }
    // Typing replaces the text, so the zoom is written into it on every change rather than bound.
    function showZoom() {
        zoomText.text = view ? view.zoom + "%" : ""
    }
    Connections {
        target: root.view
        function onZoomChanged() { root.showZoom() }
    }

    Row {
        anchors { bottom: parent.bottom; bottomMargin: 6; right: parent.right; rightMargin: 6 }
        spacing: 6
        layoutDirection: Qt.RightToLeft
        Repeater {
            // Right to left: zoom out, zoom in, fit, 1:1.
            model: ["out", "in", "fit", "one"]
            Rectangle {
                id: button
                objectName: "previewZoom_" + modelData
                width: 22
                height: 22
                radius: 11
                color: mouse.pressed ? "#333333" : "black"
                border.color: "#333333"
                Rectangle {
                    visible: modelData === "out" || modelData === "in"
                    anchors.centerIn: parent
                    width: 10; height: 2; color: "#b4b4b4"
                }
                Rectangle {
                    visible: modelData === "in"
                    anchors.centerIn: parent
                    width: 2; height: 10; color: "#b4b4b4"
                }
                // Fit: a hollow square with open sides.
                Rectangle {
                    visible: modelData === "fit"
                    anchors.centerIn: parent
                    width: 12; height: 12
                    color: "transparent"
                    border { color: "#b4b4b4"; width: 2 }
                    Rectangle { anchors.centerIn: parent; width: 4; height: 14; color: button.color }
                    Rectangle { anchors.centerIn: parent; width: 14; height: 4; color: button.color }
                }
                Text {
                    visible: modelData === "one"
                    anchors.centerIn: parent
                    text: "1:1"
                    color: "#b4b4b4"
                    font { family: "Arial"; pixelSize: 13 }
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    onClicked: {
                        parent.forceActiveFocus()
                        if (!root.view)
                            return
                        if (modelData === "one")
                            root.setZoom(100)
                        else if (modelData === "fit")
                            root.view.fit(root.viewFrame.width, root.viewFrame.height)
                        else
                            root.setZoom(Tools.steppedZoom(root.view.zoom, modelData === "in" ? 1 : -1))
                    }
                }
            }
        }
    }
}
