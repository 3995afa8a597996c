import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import WzControls 1.0
import WzControlsProfile 1.0
import WzDatabaseService 1.0
import WzIniSetting 1.0
import WzI18N 1.0
import WzUtils 1.0
import WzFolderCheck 1.0
import "Components"
import "Controller/WindowGeometry.js" as WindowGeometry

// The capture program's window: three pages side by side in one scaled view, the shared overlays
// and the hidden debug console.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 1280
    height: 800
    visible: false
    flags: Qt.Window | Qt.WindowFullscreenButtonHint
    color: "black"


    property real scale: WindowGeometry.scaleFor(height)
    property bool shutDownDone: false
    property bool closeConfirmed: false
    // Time scale of the window's own timers and animations (tests run them faster).
    property real timeScale: 1

    signal debugCommand(string cmd)
    signal commandResponse(string response)

    function debugCommandResponse(response) { sendCommandResponse(response) }

    function sendCommandResponse(response) {
        if (responseLoader.item)
            responseLoader.item.append(response)
        commandResponse(response)
    }

    function readStrOption(optionName, defaultValue) { return dbService.readStrOption(optionName, defaultValue) }

    function execCommand(cmd) { debugCommand(cmd) }

    function getPageByIndex(pageIndex) {
        return [pageCapture, pageImage, pageOption][pageIndex] || null
    }

    function showPage(showPageIndex) {
        var page = getPageByIndex(showPageIndex)
        if (!page || showPageIndex === rootView.activePageIndex)
            return
        // A switch still running is finished first, so no page is left half-shown.
        if (pageAnimation.running)
            pageAnimation.complete()
        settlePages()
        pageAnimation.showPage = page
        pageAnimation.hidePage = getPageByIndex(rootView.activePageIndex)
        rootView.activePageIndex = showPageIndex
        pageAnimation.start()
        page.forceActiveFocus()
    }

    // Every page but the active one hidden and out of the way; the active one in place.
    function settlePages() {
        for (var i = 0; i < 3; ++i) {
            var page = getPageByIndex(i)
            var active = i === rootView.activePageIndex
            page.x = 0
            page.opacity = active ? 1 : 0
        }
    }

    function showAbout() {
        rectangleShade.opacity = 0.8
        aboutLoader.active = true
        aboutLoader.item.show()
    }

    function showImagePathPrompt() {
        rectangleShade.opacity = 0.7
        imagePathSelect.show()
    }

    // The closing steps, once, whether the window is closed or the application quits without it
    // (end of session, SIGTERM).
    function shutDown() {
        if (shutDownDone)
            return
        shutDownDone = true
        if (pageCapture.mcu)
            pageCapture.mcu.closeAllLight()
        dbService.saveIntOption("windowWidth", window.width)
        dbService.saveIntOption("windowHeight", window.height)
        dbService.saveIntOption("windowLeft", window.x)
        dbService.saveIntOption("windowTop", window.y)
        dbService.saveIntOption("windowVisibility", window.visibility)
        if (typeof launcherHelper !== "undefined")
            launcherHelper.exiting()
    }

    function placeWindow() {
        var screens = []
        for (var i = 0; i < Qt.application.screens.length; ++i) {
            var s = Qt.application.screens[i]
            screens.push({ x: s.virtualX, y: s.virtualY, width: s.width, height: s.height })
        }
        var available = { x: Screen.virtualX, y: Screen.virtualY,
                          width: Screen.desktopAvailableWidth, height: Screen.desktopAvailableHeight }
        var saved = { width: dbService.readIntOption("windowWidth", -1),
                      height: dbService.readIntOption("windowHeight", -1),
                      left: dbService.readIntOption("windowLeft", -1),
                      top: dbService.readIntOption("windowTop", -1),
                      visibility: dbService.readIntOption("windowVisibility", 0) }
        var placed = WindowGeometry.place(saved, available, screens)
        window.x = placed.x
        window.y = placed.y
        window.width = placed.width
        window.height = placed.height
        window.visibility = placed.visibility
        window.visible = true
    }

    Binding { target: WzControlsProfile; property: "fontFamily"; value: WzI18N.font.family }

    WzDatabaseService { id: dbService }
    WzIniSetting { id: iniSetting }

    Item {
        id: rootView
        objectName: "rootView"
        width: window.width / window.scale
        height: (window.height - (textFieldCmd.visible ? textFieldCmd.height : 0)) / window.scale
        transformOrigin: Item.TopLeft
        scale: window.scale

        property int activePageIndex: 0
        property int keyF2Count: 0

        PageCapture {
            id: pageCapture
            objectName: "pageCapture"
            width: rootView.width
            height: rootView.height
            enabled: rootView.activePageIndex === 0
            visible: opacity > 0
            imagePath: pageOption.imagePath
            onPageChange: window.showPage(pageIndex)
            onNewImage: pageImage.openImage(imageFile, { isNewImage: true, isShow: true })
            onMarkerImageSaved: {
                // The marker belongs to the image it was asked for, shown or not.
                pageImage.setMarkerOf(imageFile, fileName)
                window.showPage(1)
            }
        }
        PageImage {
            id: pageImage
            objectName: "pageImage"
            width: rootView.width
            height: rootView.height
            opacity: 0
            enabled: rootView.activePageIndex === 1
            visible: opacity > 0
            onPageChange: window.showPage(pageIndex)
            onCaptureWhiteImage: {
                window.showPage(0)
                pageCapture.captureWhiteImage(imageFile)
            }
        }
        PageOption {
            id: pageOption
            objectName: "pageOption"
            width: rootView.width
            height: rootView.height
            opacity: 0
            enabled: rootView.activePageIndex === 2
            visible: opacity > 0
            onPageChange: window.showPage(pageIndex)
            onAdminParamsChanged: pageCapture.adminParams = params
        }

        ParallelAnimation {
            id: pageAnimation
            property Item showPage: pageCapture
            property Item hidePage: pageImage
            NumberAnimation { target: pageAnimation.showPage; property: "x"; from: -pageAnimation.showPage.width; to: 0; duration: 700 * window.timeScale; easing.type: Easing.InOutQuad }
            NumberAnimation { target: pageAnimation.hidePage; property: "x"; from: 0; to: pageAnimation.hidePage.width; duration: 700 * window.timeScale; easing.type: Easing.InOutQuad }
            NumberAnimation { target: pageAnimation.showPage; property: "opacity"; from: 0; to: 1; duration: 900 * window.timeScale }
            NumberAnimation { target: pageAnimation.hidePage; property: "opacity"; from: 1; to: 0; duration: 900 * window.timeScale }
            onStopped: window.settlePages()
        }

        Rectangle {
            id: rectangleShade
            objectName: "rectangleShade"
            anchors.fill: parent
            color: "black"
            z: 9999
            opacity: msgBox.visible ? 0.5 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200 * window.timeScale } }
            MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }
        }

        WzMsgBox {
            id: msgBox
            objectName: "msgBox"
            z: 9999.5
            onVisibleChanged: rectangleShade.opacity = visible ? 0.5 : 0
        }

        WzPopupMsg {
            id: popupMsg
            objectName: "popupMsg"
            z: 10000
            anchors.centerIn: parent
        }

        ImagePathSelect {
            id: imagePathSelect
            objectName: "imagePathSelect"
            z: 10000
            anchors.centerIn: parent
            onImagePathChanged: pageOption.imagePath = imagePath
            onHidden: rectangleShade.opacity = 0
        }

        // Built when first asked for, not while the window is built.
        Loader {
            id: aboutLoader
            active: false
            z: 10000
            anchors.centerIn: parent
            sourceComponent: About {
                objectName: "about"
                programTitle: qsTr("采集程序")
                onClosed: rectangleShade.opacity = 0
            }
        }
    }

    LogViewer {
        id: logViewer
        objectName: "logViewer"
        visible: false
        width: window.width
        height: window.height * 0.6
    }

    TextField {
        id: textFieldCmd
        objectName: "textFieldCmd"
        visible: false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        placeholderText: "exit"
        onAccepted: {
            if (text === "exit") {
                visible = false
                responseLoader.active = false
            } else if (text.length > 0) {
                window.debugCommand(text)
            }
            text = ""
        }
    }

    Loader {
        id: responseLoader
        active: false
        source: "qrc:/Components/DebugCommandResponse.qml"
        anchors.right: parent.right
        anchors.bottom: textFieldCmd.top
    }

    SettingController {
        id: settingController
        onResponse: window.sendCommandResponse(response)
    }

    Shortcut {
        sequence: "Shift+F2"
        context: Qt.ApplicationShortcut
        onActivated: {
            rootView.keyF2Count += 1
            if (rootView.keyF2Count < 10)
                return
            rootView.keyF2Count = 0
            textFieldCmd.visible = true
            responseLoader.active = true
            textFieldCmd.forceActiveFocus()
        }
    }
    Shortcut { sequence: "Ctrl+1"; onActivated: window.showPage(0) }
    Shortcut { sequence: "Ctrl+2"; onActivated: window.showPage(1) }
    Shortcut { sequence: "Ctrl+3"; onActivated: window.showPage(2) }

    onClosing: {
        if (pageCapture.exposureRunning && !closeConfirmed) {
            close.accepted = false
            closeQuestion.active = true
            msgBox.show(qsTr("正在曝光，退出将丢失这次拍摄。确定退出吗？"), qsTr("退出"), qsTr("取消"))
            return
        }
        shutDown()
    }

    Connections {
        id: closeQuestion
        property bool active: false
        target: msgBox
        function onButtonClicked(buttonID) {
            if (!closeQuestion.active)
                return
            closeQuestion.active = false
            if (buttonID === 1) {
                window.closeConfirmed = true
                window.close()
            }
        }
    }

    Connections {
        target: Qt.application
        function onAboutToQuit() { window.shutDown() }
    }

    // Faults the user must hear of on any page: the controller's (no reply, not connected, gone)
    // and a catalogue statement that failed.
    function controllerErrorText(errorMsg) {
        if (errorMsg === "no reply from the controller")
            return qsTr("控制器没有应答，灯可能没有切换")
        if (errorMsg === "the controller is not connected")
            return qsTr("控制器未连接")
        return qsTr("控制器出错：%1").arg(errorMsg)
    }
    Connections {
        target: pageCapture.mcu
        function onError(errorMsg) { popupMsg.showMsg(window.controllerErrorText(errorMsg)) }
    }
    Connections {
        target: dbService
        function onLastErrorChanged() {
            if (dbService.lastError !== "")
                popupMsg.showMsg(dbService.lastError)
        }
    }

    Component.onCompleted: {
        placeWindow()
        var imagePath = dbService.readStrOption("image_path", "")
        if (!WzFolderCheck.isUsable(imagePath))
            showImagePathPrompt()
        // A damaged catalogue was set aside at start: the user must hear of it once.
        if (dbService.openWarning !== "")
            msgBox.show(dbService.openWarning, qsTr("确定"))
        pageCapture.forceActiveFocus()
        if (typeof launcherHelper !== "undefined")
            launcherHelper.started()
    }
}
