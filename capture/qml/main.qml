import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import WzCapture 1.0

// Interim main window until the capture pages exist: connects the camera (the virtual cabinet's by
// default) and shows its live preview. It reports to the launcher as the real window does. No title
// of its own: the title bar shows the application's display name.
ApplicationWindow {
    id: root
    visible: true
    width: 1280
    height: 800

    color: "black"

    WzCaptureService {
        id: captureService
        previewExposureMs: 100
        onCameraStateChanged: {
            if (state === WzCameraState.Connected)
                enableCameraPreview(true, 4)
        }
        Component.onCompleted: connectCamera()
    }

    LiveImageView {
        id: liveImageView
        anchors.fill: parent
        anchors.bottomMargin: stateLabel.height + 8
    }

    Label {
        id: stateLabel
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        color: "#dddddd"
        text: qsTr("采集程序") + " — " + captureService.cameraState
        font.pixelSize: 18
    }

    onClosing: launcherHelper.exiting()

    Connections {
        target: Qt.application
        function onAboutToQuit() { launcherHelper.exiting() }
    }

    Component.onCompleted: launcherHelper.started()
}
