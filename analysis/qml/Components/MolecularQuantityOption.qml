import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../Controller/OptionRules.js" as OptionRules

// The molecular-weight markers: the marker lane (counted from 1) and its weights, one per line
// from the top band down. The text stays between openings.
ColumnLayout {
    id: option
    spacing: 8

    property alias textAreaMolecularNumber: numbers
    property alias isShow: showBox.checked
    property alias laneText: laneInput.text

    signal confirm(int laneIndex, var numbers, bool isShow)
    signal cancel()

    function focusNumbers() { numbers.forceActiveFocus() }

    function accept() {
        var lane = OptionRules.intInRange(laneInput.text, 1, 99)
        if (lane === null) {
            laneInput.forceActiveFocus()
            laneInput.selectAll()
            return
        }
        confirm(lane, OptionRules.markerNumbers(numbers.text), showBox.checked)
    }

    RowLayout {
        Label { text: qsTr("所在泳道"); font.pixelSize: 17 }
        TextField {
            id: laneInput
            objectName: "markerLaneInput"
            text: "1"
            Layout.preferredWidth: 60
            horizontalAlignment: TextInput.AlignHCenter
            font.family: "Arial"
            font.pixelSize: 14
            validator: IntValidator { bottom: 1; top: 99 }
            KeyNavigation.tab: numbers
            onAccepted: option.accept()
        }
    }
    Rectangle { Layout.fillWidth: true; height: 1; color: "#333333" }
    Label { text: qsTr("分子量标准（每行一个，从上到下）"); color: "#b4b4b4"; font.pixelSize: 13 }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 190
        color: "transparent"
        border.color: "#232323"
        ScrollView {
            anchors.fill: parent
            anchors.margins: 2
            TextArea {
                id: numbers
                objectName: "markerNumbers"
                wrapMode: TextEdit.NoWrap
                selectByMouse: true
                background: null
                KeyNavigation.priority: KeyNavigation.BeforeItem
                KeyNavigation.tab: showBox
                // Enter starts the next weight; Ctrl+Enter confirms.
                Keys.onPressed: {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
                        event.accepted = true
                        option.accept()
                    }
                }
            }
        }
    }
    CheckBox {
        id: showBox
        objectName: "markerShowBox"
        text: qsTr("在分析结果中显示")
        checked: true
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        Button {
            objectName: "markerCancel"
            text: qsTr("取消")
            icon.source: "../../images/button-cancel.svg"
            Layout.preferredHeight: 35
            onClicked: option.cancel()
        }
        Button {
            objectName: "markerConfirm"
            text: qsTr("确定")
            icon.source: "../../images/button-confirm.svg"
            Layout.preferredHeight: 35
            highlighted: true
            onClicked: option.accept()
        }
    }
    Keys.onEscapePressed: option.cancel()
}
