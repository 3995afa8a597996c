import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControlsProfile 1.0

// Transient message: shown for 100 ticks of 20 ms; a new message restarts the count.
Popup {
    id: root
    visible: false
    padding: 0
    closePolicy: Popup.NoAutoClose

    property int ticksLeft: 0

    function showMsg(msg) {
        text.text = msg
        ticksLeft = 100
        timer.restart()
        open()
    }

    background: Rectangle { color: "black"; opacity: 0.9; radius: 5 }
    contentItem: Text {
        id: text
        objectName: "popupText"
        padding: 20
        color: "white"
        font.pixelSize: 20
        font.family: WzControlsProfile.fontFamily !== "" ? WzControlsProfile.fontFamily : Qt.application.font.family
    }

    Timer {
        id: timer
        interval: 20
        repeat: true
        onTriggered: {
            if (root.ticksLeft <= 0) {
                stop()
                root.close()
                return
            }
            --root.ticksLeft
        }
    }
}
