import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import WzImage 1.0
import WzEnum 1.0
import WzUtils 1.0
import WzDatabaseService 1.0
import "Controller/WindowGeometry.js" as WindowGeometry
import "Components"

// The analysis program's main window: the image page, a drop area for pictures and the status
// bar with the pointer's gray value, the last message and the language menu.
ApplicationWindow {
    id: window
    objectName: "analysisWindow"
    visible: false
    width: 1280
    height: 800
    minimumWidth: WindowGeometry.minWidth
    minimumHeight: WindowGeometry.minHeight
    title: WzUtils.appName() + " " + WzUtils.appVersion()

    property alias pageImage: pageImage

    // Set when a picture handed over on the command line has opened: the capture program is told
    // once the window has drawn it, or after a while when no frame comes (a window that is never
    // exposed).
    property bool tellCaptureWhenShown: false
    function tellCapture() {
        if (!tellCaptureWhenShown)
            return
        tellCaptureWhenShown = false
        captureFallback.stop()
        imageService.sendMsgToCapture({"action": "imageOpened"})
    }
    onFrameSwapped: {
        tellCapture()
        firstFrame()
    }

    // Work an open needs but its first frame does not (the catalogue row, the recent files)
    // waits until the window has drawn that frame, or until a while has passed without one.
    property bool firstFrameDrawn: false
    property var afterFirstFrame: []
    function whenDrawn(work) {
        if (firstFrameDrawn) {
            work()
            return
        }
        var list = afterFirstFrame
        list.push(work)
        afterFirstFrame = list
    }
    function firstFrame() {
        if (firstFrameDrawn)
            return
        firstFrameDrawn = true
        firstFrameFallback.stop()
        var list = afterFirstFrame
        afterFirstFrame = []
        pageImage.firstFrameShown()
        // After the frame's own messages have gone out.
        Qt.callLater(function() {
            for (var i = 0; i < list.length; ++i)
                list[i]()
        })
    }
    Timer { id: firstFrameFallback; interval: 3000; running: true; onTriggered: window.firstFrame() }
    Timer { id: captureFallback; interval: 3000; onTriggered: window.tellCapture() }

    WzDatabaseService { id: dbService }

    WzImageService {
        id: imageService
        onImageOpened: {
            if (errorCode !== WzEnum.Success) {
                pageImage.statusText = qsTr("无法打开 %1").arg(fileName)
                return
            }
            pageImage.statusText = fileName
            pageImage.imageOpened(openParams)
            window.whenDrawn(function() { pageImage.rememberOpened(fileName) })
            if (openParams.openByCommand === true) {
                window.tellCaptureWhenShown = true
                captureFallback.restart()
            }
        }
        onLowHighCalculated: {
            if (errorCode === WzEnum.Success)
                pageImage.applyAutoGray(low, high)
        }
    }

    PageImage {
        id: pageImage
        objectName: "pageImage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: statusBar.top
        imageService: imageService
        dbService: dbService
    }

    DropArea {
        id: dropArea
        objectName: "dropArea"
        anchors.fill: pageImage
        keys: ["text/uri-list"]
        onDropped: {
            if (drop.hasUrls && drop.urls.length > 0) {
                pageImage.openFile(drop.urls[0].toString())
                drop.acceptProposedAction()
            }
        }
    }

    Rectangle {
        id: statusBar
        objectName: "statusBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 30
        color: Qt.darker(window.color, 1.15)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 4
            Label {
                objectName: "pointerLabel"
                Layout.preferredWidth: 240
                text: pageImage.pointerText
            }
            Label {
                objectName: "statusMessage"
                Layout.fillWidth: true
                elide: Text.ElideMiddle
                text: pageImage.statusText
            }
            ToolButton {
                id: languageButton
                objectName: "languageButton"
                text: qsTr("语言") + ": " + (i18n.isZh ? "中文" : "English")
                onClicked: {
                    var menu = languageMenu.get()
                    menu.popup(languageButton, 0, -menu.height)
                }
                MenuOnDemand {
                    id: languageMenu
                    parentItem: languageButton
                    menu: PlainMenu {
                        objectName: "languageMenu"
                        MenuItem { text: "中文"; checkable: true; checked: i18n.isZh; onTriggered: window.switchLanguage("zh") }
                        MenuItem { text: "English"; checkable: true; checked: !i18n.isZh; onTriggered: window.switchLanguage("en") }
                    }
                }
            }
        }
    }

    function switchLanguage(language) {
        i18n.switchLanguage(language)
        dbService.saveStrOption("language", language)
    }

    function placeWindow() {
        var screens = []
        for (var i = 0; i < Qt.application.screens.length; ++i) {
            var s = Qt.application.screens[i]
            screens.push({ x: s.virtualX, y: s.virtualY, width: s.width, height: s.height })
        }
        var available = { x: Screen.virtualX, y: Screen.virtualY,
                          width: Screen.desktopAvailableWidth, height: Screen.desktopAvailableHeight }
        var saved = { width: dbService.readIntOption("analysisWindowWidth", -1),
                      height: dbService.readIntOption("analysisWindowHeight", -1),
                      left: dbService.readIntOption("analysisWindowLeft", -1),
                      top: dbService.readIntOption("analysisWindowTop", -1),
                      visibility: dbService.readIntOption("analysisWindowVisibility", 0) }
        var placed = WindowGeometry.place(saved, available, screens)
        window.x = placed.x
        window.y = placed.y
        window.width = placed.width
        window.height = placed.height
        window.visibility = placed.visibility
        window.visible = true
    }

    onClosing: {
        pageImage.saveOptions()
        if (window.visibility === Window.Windowed) {
            dbService.saveIntOption("analysisWindowWidth", window.width)
            dbService.saveIntOption("analysisWindowHeight", window.height)
            dbService.saveIntOption("analysisWindowLeft", window.x)
            dbService.saveIntOption("analysisWindowTop", window.y)
        }
        dbService.saveIntOption("analysisWindowVisibility", window.visibility)
    }

    // Held by an item, not by the window: while a menu or panel is open, it takes its own keys
    // (Esc closes it) and the window's shortcuts wait.
    Item {
        Shortcut { sequences: [StandardKey.Open]; onActivated: pageImage.showOpenDialog() }
        Shortcut { sequences: [StandardKey.Undo]; onActivated: pageImage.imageView.undo() }
        Shortcut { sequences: [StandardKey.Redo]; onActivated: pageImage.imageView.redo() }
        Shortcut { sequences: [StandardKey.Copy]; onActivated: pageImage.copyResults() }
        Shortcut { sequences: [StandardKey.Save]; onActivated: pageImage.showSaveDialog() }
        Shortcut { sequence: "Ctrl+E"; onActivated: pageImage.showExportDialog() }
        Shortcut { sequence: "Ctrl+Shift+S"; onActivated: pageImage.showAnnotatedDialog() }
        Shortcut { sequences: [StandardKey.Print]; onActivated: if (pageImage.hasImage) pageImage.printImage() }
        Shortcut { sequence: "Ctrl+M"; onActivated: pageImage.showMolecularPanel() }
        Shortcut { sequence: "Ctrl+0"; onActivated: pageImage.fitView() }
        Shortcut { sequence: "Ctrl+1"; onActivated: pageImage.setZoom(100) }
        Shortcut { sequences: [StandardKey.ZoomIn, "Ctrl+="]; onActivated: pageImage.zoomStep(true) }
        Shortcut { sequences: [StandardKey.ZoomOut]; onActivated: pageImage.zoomStep(false) }
        // The message box answers Esc itself.
        Shortcut { sequence: "Esc"; enabled: !(pageImage.msgBox && pageImage.msgBox.visible); onActivated: pageImage.cancelTool() }
    }

    Component.onCompleted: {
        placeWindow()
        pageImage.loadOptions()
        imageService.openImageByCommand()
    }
}
