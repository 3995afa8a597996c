import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import WzImage 1.0
import WzEnum 1.0
import WzUtils 1.0

// Placeholder main window until the analysis pages exist: shows the image handed over on the
// command line and tells the capture program once it is on screen.
ApplicationWindow {
    id: root
    visible: true
    width: 1280
    height: 800
    title: WzUtils.appName() + " " + WzUtils.appVersion()

    WzImageView {
        id: imageView
        objectName: "imageView"
        anchors.fill: parent
    }

    WzImageService {
        id: imageService
        onImageOpened: {
            if (errorCode !== WzEnum.Success)
                return
            if (openParams.grayLow !== undefined || openParams.grayHigh !== undefined)
                imageService.updateLowHigh(openParams.grayLow !== undefined ? openParams.grayLow : 0,
                                           openParams.grayHigh !== undefined ? openParams.grayHigh : 65535)
            else
                imageService.calculateLowHigh()
            imageService.updateView()
            if (openParams.openByCommand === true)
                imageService.sendMsgToCapture({"action": "imageOpened"})
        }
        onLowHighCalculated: {
            if (errorCode === WzEnum.Success)
                imageService.updateLowHigh(low, high)
        }
    }

    Label {
        anchors.centerIn: parent
        visible: imageService.imageInfo.imageWidth === undefined
        text: qsTr("分析程序") + (Qt.application.arguments.length > 1 ? " — " + Qt.application.arguments[1] : "")
        font.pixelSize: 28
    }

    Component.onCompleted: imageService.openImageByCommand()
}
