import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Controller/AnnotationRules.js" as AnnotationRules

// Edits the text of a text annotation in place, over the text. OK hands the new text to the
// view, cancel the text it had before.
Item {
    id: editor
    visible: false
    opacity: 0.9
    z: 5

    property var imageView
    property string originalText: ""
    property string annotationId: ""
    readonly property int buttonHeight: 20
    property alias text: area.text

    function place(params) {
        var g = AnnotationRules.editorGeometry(params, buttonHeight)
        x = g.x
        y = g.y
        width = g.width
        height = g.height
    }

    function show(params) {
        if (!params.isShow) {
            // Another annotation's request does not close this one.
            if (params.id === annotationId)
                visible = false
            return
        }
        annotationId = params.id !== undefined ? String(params.id) : ""
        originalText = params.text !== undefined ? params.text : ""
        area.text = originalText
        setFont(params.fontFamily, params.fontPointSize, params.fontColor)
        place(params)
        visible = true
        area.forceActiveFocus()
        area.cursorPosition = area.length
    }

    function move(params) {
        place(params)
        if (params.fontPointSize !== undefined && params.fontPointSize > 0)
            area.font.pointSize = params.fontPointSize
    }

    function setFont(family, pointSize, color) {
        if (family !== undefined && family !== "")
            area.font.family = family
        if (pointSize !== undefined && pointSize > 0)
            area.font.pointSize = pointSize
        if (color !== undefined && color !== "")
            area.color = color
    }

    function finish(text) {
        visible = false
        if (imageView)
            imageView.textEditingFinished(text)
    }

    // Light round buttons: they sit on the picture, whatever its colours.
    component EditorButton: Rectangle {
        property string iconName
        signal clicked()
        width: editor.buttonHeight
        height: editor.buttonHeight
        radius: width / 2
        color: mouse.pressed ? "#cccccc" : mouse.containsMouse ? "#ffffff" : "#dddddd"
        border.color: "#333333"
        Image {
            anchors.centerIn: parent
            width: 14
            height: 14
            sourceSize: Qt.size(14, 14)
            source: Qt.resolvedUrl("../../images/" + parent.iconName + ".svg")
        }
        MouseArea { id: mouse; anchors.fill: parent; hoverEnabled: true; onClicked: parent.clicked() }
    }

    ScrollView {
        anchors.fill: parent
        anchors.bottomMargin: editor.buttonHeight
        TextArea {
            id: area
            objectName: "annotationTextArea"
            padding: 2
            wrapMode: TextEdit.WrapAnywhere
            selectByMouse: true
            selectByKeyboard: true
            background: Rectangle { color: "transparent"; border.width: 2; border.color: "#808080" }
            cursorDelegate: Rectangle {
                width: 1
                color: "red"
                SequentialAnimation on opacity {
                    loops: Animation.Infinite
                    running: area.activeFocus
                    NumberAnimation { to: 0; duration: 0 }
                    PauseAnimation { duration: 500 }
                    NumberAnimation { to: 1; duration: 0 }
                    PauseAnimation { duration: 500 }
                }
            }
            Keys.onEscapePressed: editor.finish(editor.originalText)
        }
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 2
        EditorButton { objectName: "annotationTextCancel"; iconName: "button-cancel"; onClicked: editor.finish(editor.originalText) }
        EditorButton { objectName: "annotationTextOk"; iconName: "button-confirm"; onClicked: editor.finish(area.text) }
    }
}
