import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../Controller/OptionRules.js" as OptionRules

// The content of the standard band (the band selected in the results table).
ColumnLayout {
    id: option
    spacing: 8

    property alias showContent: showBox.checked
    property alias contentText: contentInput.text

    signal confirm(int content, bool isShowContent)
    signal cancel()

    function focusInput() {
        contentInput.forceActiveFocus()
        contentInput.selectAll()
    }

    function accept() {
        var value = OptionRules.intInRange(contentInput.text, 1, 99)
        if (value === null) {
            focusInput()
            return
        }
        confirm(value, showBox.checked)
    }

    RowLayout {
        Label { text: qsTr("浓度值"); font.pixelSize: 17 }
        TextField {
            id: contentInput
            objectName: "contentInput"
            text: "1"
            Layout.preferredWidth: 50
            horizontalAlignment: TextInput.AlignHCenter
            validator: IntValidator { bottom: 1; top: 99 }
            onAccepted: option.accept()
        }
    }
    Rectangle { Layout.fillWidth: true; height: 1; color: "#333333" }
    CheckBox {
        id: showBox
        objectName: "contentShowBox"
        text: qsTr("在分析结果中显示")
        checked: true
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        Button {
            objectName: "contentCancel"
            text: qsTr("取消")
            icon.source: "../../images/button-cancel.svg"
            Layout.preferredHeight: 35
            onClicked: option.cancel()
        }
        Button {
            objectName: "contentConfirm"
            text: qsTr("确定")
            icon.source: "../../images/button-confirm.svg"
            Layout.preferredHeight: 35
            highlighted: true
            onClicked: option.accept()
        }
    }
    Keys.onEscapePressed: option.cancel()
}
