import QtQuick 2.15

Loader {
    id: root
    WzBusyIndicator {
        anchors.centerIn: parent
        width: 50; height: 50
        color: "#dddddd"
        visible: root.status === Loader.Loading
        running: visible
    }
}
