import QtQuick 2.15
import QtQuick.Controls 2.15

MenuSeparator {
    id: root
    padding: 0
    topPadding: 0
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0
    property alias color: line.color
    contentItem: Rectangle { id: line; implicitHeight: 1; implicitWidth: root.width; color: "#525252" }
}
