import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControlsProfile 1.0

CheckBox {
    font.family: WzControlsProfile.fontFamily !== "" ? WzControlsProfile.fontFamily : Qt.application.font.family
}
