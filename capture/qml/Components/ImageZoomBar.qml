import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControls 1.1

// Zoom of the image view: 1:1, fit, +/- in steps of 10 and a field for the per cent.
Row {
    id: root
    spacing: 4

    property int zoom: 100

    signal zoomTo(int zoom)
    signal fit()

    WzButton { objectName: "buttonZoom100"; width: 44; height: 28; text: "1:1"; onClicked: root.zoomTo(100) }
    WzButton { objectName: "buttonZoomFit"; width: 44; height: 28; text: qsTr("适合"); onClicked: root.fit() }
    WzButton { objectName: "buttonZoomIn"; width: 28; height: 28; text: "+"; onClicked: root.zoomTo(root.zoom + 10) }
    WzButton { objectName: "buttonZoomOut"; width: 28; height: 28; text: "-"; onClicked: root.zoomTo(root.zoom - 10) }
    TextField {
        objectName: "fieldZoom"
        width: 70; height: 28
        topPadding: 2; bottomPadding: 2
        verticalAlignment: TextInput.AlignVCenter
        color: "#d0d0d0"
        text: root.zoom + "%"
        validator: RegularExpressionValidator { regularExpression: /^\d{1,4}%?$/ }
        onEditingFinished: { var z = parseInt(text.replace("%", "")); if (z > 0) root.zoomTo(z) }
    }
}
