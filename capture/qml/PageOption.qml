import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.platform 1.1 as Platform
import WzControls 1.1
import WzUtils 1.0
import WzI18N 1.0
import WzFolderCheck 1.0
import WzCapture 1.0
import "Components"

// Options page: every option is stored the moment the user changes it and pushed to the page that
// uses it. Hidden panels: the administrator settings (double click on the options icon) and the
// controller ids (ten clicks in the lower right corner of the list).
Rectangle {
    id: root
    color: "#141414"

    property string imagePath: ""
    property int binning: 1
    property int medFilSize: 9
    property alias isMedFilTiff8: checkMedFilTiff8.checked
    property int advClickCount: 0

    signal pageChange(int pageIndex)
    signal adminParamsChanged(var params)

    readonly property var languages: ["zh", "en"]

    onImagePathChanged: {
        pathField.text = imagePath
        if (pageCapture)
            pageCapture.imagePath = imagePath
    }

    function pushAll() {
        pageCapture.getStorageWhite(checkWhite.checked)
        pageImage.readImagesnumber = check100.checked ? 1 : 0
        pageImage.grayHighAutoMiddle = checkAutoMiddle.checked
        pageImage.updateLowHighWhenValueChanged = checkRealTime.checked
        pageImage.rememberLowHigh = checkRemember.checked
        pageImage.overExposureHint = checkOverExposure.checked
        pageImage.overExposureHintValue = spinOverExposure.value
        pageImage.overExposureHintColor = swatch.color
        pageCapture.previewImageControlEnabled = checkPreviewZoom.checked
    }

    function loadOptions() {
        imagePath = dbService.readStrOption("image_path", "")
        pathField.text = imagePath
        var languageIndex = languages.indexOf(dbService.readStrOption("languageName", "zh"))
        if (languageIndex >= 0)
            comboLanguage.currentIndex = languageIndex
        checkWhite.checked = dbService.readIntOption("autoSaveWhiteBackground", 0) === 1
        checkChemiMarker.checked = dbService.readIntOption("autoSaveChemiMarker", 0) === 1
        check100.checked = dbService.readIntOption("onlyTheFirst100ImagesRead", 1) === 1
        checkAutoMiddle.checked = dbService.readIntOption("grayHighAutoMiddle", 0) === 1
        checkRealTime.checked = dbService.readIntOption("updateLowHighWhenValueChanged", 1) === 1
        checkRemember.checked = dbService.readIntOption("rememberLowHigh", 0) === 1
        checkOverExposure.checked = dbService.readBoolOption("overExposureHint", false)
        spinOverExposure.value = dbService.readIntOption("overExposureHintValue", 60000)
        swatch.color = dbService.readStrOption("overExposureHintColor", "red")
        checkPreviewZoom.checked = dbService.readBoolOption("previewZoomEnabled", false)
        checkLogFile.checked = iniSetting.readBool("Normal", "LogFile", false)
        checkMedFilTiff8.checked = iniSetting.readBool("Normal", "MedFilTiff8", false)
        medFilSize = iniSetting.readInt("Normal", "MedFilSize", 9)
        checkAutoPreview.checked = dbService.readBoolOption("autoStartPreviewAfterCaptured", false)
        checkMarkerDark.checked = dbService.readStrOption("isCheckMarkerDark", "0") === "1"
        var threshold = parseInt(dbService.readStrOption("checkMarkerDarkThreshold", "100"), 10)
        spinMarkerDark.value = isNaN(threshold) ? 100 : threshold
        pushAll()
    }

    // The folder field follows the prompt's rule; a refused folder leaves the stored one.
    function applyImagePath(path) {
        path = path.trim()
        if (path === imagePath)
            return true
        if (!WzFolderCheck.prepare(path)) {
            pathHint.visible = true
            pathField.text = imagePath
            return false
        }
        pathHint.visible = false
        dbService.saveStrOption("image_path", path)
        imagePath = path
        return true
    }

    // Accept handlers of the dialogs (tests call them directly).
    function folderChosen(folderUrl) { applyImagePath(WzUtils.toLocalPath(String(folderUrl))) }
    function colourChosen(colour) {
        swatch.color = colour
        pageImage.overExposureHintColor = swatch.color
        dbService.saveStrOption("overExposureHintColor", String(swatch.color))
    }
    function confirmAdmin(params) {
        dbService.saveAdminSetting(params)
        dbService.saveAdminSettingToDisk(params)
        adminParamsChanged(params)
    }
    function advCornerClicked() {
        advClickCount += 1
        if (advClickCount < 10)
            return
        advClickCount = 0
        advLoader.active = true
    }
    // Images under the image folder that the catalogue does not list (a capture cut short between
    // its file and its row) are added from their own data. Returns how many were added, -1 when
    // the folder is not usable.
    function recoverImages() {
        if (!WzFolderCheck.isUsable(imagePath)) {
            recoverResult.text = qsTr("请先设置有效的图片存储目录")
            return -1
        }
        var files = orphanImages.findOrphans(imagePath)
        var added = files.length > 0 ? orphanImages.addToCatalogue(files) : 0
        if (files.length === 0)
            recoverResult.text = qsTr("没有找到未登记的图片")
        else if (added === files.length)
            recoverResult.text = qsTr("已将 %1 张图片加入图像目录").arg(added)
        else
            recoverResult.text = qsTr("已将 %1 张图片加入图像目录，%2 张未能加入").arg(added).arg(files.length - added)
        return added
    }
    function openAdmin() {
        // One panel at a time: a second one's stale values would overwrite newer ones.
        adminLoader.active = true
    }

    Component.onCompleted: loadOptions()

    WzOrphanImages { id: orphanImages }

    LogoNav {
        id: nav
        width: parent.width
        activeIndex: 2
        onPageChange: root.pageChange(pageIndex)
        onLogoClicked: window.showAbout()
    }

    Row {
        id: header
        x: 60
        anchors.top: nav.bottom
        anchors.topMargin: 16
        spacing: 12
        Image {
            objectName: "optionIcon"
            width: 36; height: 36
            sourceSize: Qt.size(width, height)
            source: "qrc:/images/button_option_normal.svg"
            MouseArea { anchors.fill: parent; onDoubleClicked: root.openAdmin() }
        }
        Text { text: qsTr("选项"); color: "#dddddd"; font.pixelSize: 26; anchors.verticalCenter: parent.verticalCenter }
    }

    Flickable {
        id: list
        objectName: "optionList"
        x: 60
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: parent.width - 120
        contentHeight: column.height + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: parent.width
            spacing: 6

            Row {
                spacing: 10
                Text { text: qsTr("图片存储目录:"); color: "#dddddd"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
                TextField {
                    id: pathField
                    objectName: "optionImagePath"
                    width: 520
                    selectByMouse: true
                    onTextEdited: pathHint.visible = false
                    onEditingFinished: root.applyImagePath(text)
                }
                WzButton {
                    width: 110; height: 40; radius: 3
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("选择...")
                    label.font.pixelSize: 16
                    onClicked: {
                        folderDialog.folder = root.imagePath === "" ? Platform.StandardPaths.writableLocation(Platform.StandardPaths.DesktopLocation)
                                                                    : WzFolderCheck.fileUrl(root.imagePath)
                        folderDialog.open()
                    }
                }
            }
            Text {
                id: pathHint
                visible: false
                text: qsTr("无效目录，请重新选择")
                color: "#ff5555"
                font.pixelSize: 14
            }
            Row {
                spacing: 10
                visible: !WzUtils.isOnlylanguage()
                Text { text: qsTr("界面语言:"); color: "#dddddd"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
                WzComboBox {
                    id: comboLanguage
                    objectName: "optionLanguage"
                    width: 200
                    model: ["简体中文", "English"]
                    onActivated: {
                        var language = root.languages[index]
                        dbService.saveStrOption("languageName", language)
                        WzI18N.switchLanguage(language, true)
                    }
                }
            }
            WzCheckBox {
                id: checkWhite
                objectName: "optionAutoSaveWhite"
                text: qsTr("自动保存附加16位白底原图")
                onToggled: {
                    dbService.saveIntOption("autoSaveWhiteBackground", checked ? 1 : 0)
                    pageCapture.getStorageWhite(checked)
                }
            }
            WzCheckBox {
                id: checkChemiMarker
                objectName: "optionAutoSaveChemiMarker"
                text: qsTr("另存叠加图时同时保存化学发光图和Marker图")
                onToggled: dbService.saveIntOption("autoSaveChemiMarker", checked ? 1 : 0)
            }
            WzCheckBox {
                id: check100
                objectName: "optionOnly100"
                text: qsTr("只读取前100张图") + qsTr("（下次启动时生效）")
                onToggled: dbService.saveIntOption("onlyTheFirst100ImagesRead", checked ? 1 : 0)
            }
            WzCheckBox {
                id: checkAutoMiddle
                objectName: "optionAutoMiddle"
                text: qsTr("自动调整使用中值")
                onToggled: {
                    dbService.saveIntOption("grayHighAutoMiddle", checked ? 1 : 0)
                    pageImage.grayHighAutoMiddle = checked
                }
            }
            WzCheckBox {
                id: checkRealTime
                objectName: "optionRealTime"
                text: qsTr("调整灰阶实时生效")
                onToggled: {
                    dbService.saveIntOption("updateLowHighWhenValueChanged", checked ? 1 : 0)
                    pageImage.updateLowHighWhenValueChanged = checked
                }
            }
            WzCheckBox {
                id: checkRemember
                objectName: "optionRemember"
                text: qsTr("记忆调整过的灰阶值")
                onToggled: {
                    dbService.saveIntOption("rememberLowHigh", checked ? 1 : 0)
                    pageImage.rememberLowHigh = checked
                }
            }
            Row {
                spacing: 16
                WzCheckBox {
                    id: checkOverExposure
                    objectName: "optionOverExposure"
                    text: qsTr("过爆提醒")
                    onToggled: {
                        dbService.saveBoolOption("overExposureHint", checked)
                        pageImage.overExposureHint = checked
                    }
                }
                Text { text: qsTr("过爆阈值:"); color: "#dddddd"; font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
                WzSpinBox {
                    id: spinOverExposure
                    objectName: "optionOverExposureValue"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 120; height: 40
                    font.pixelSize: 22
                    from: 0; to: 65535
                    isPaddingZero: false
                    onValueModified: {
                        dbService.saveIntOption("overExposureHintValue", value)
                        pageImage.overExposureHintValue = value
                    }
                }
                Text { text: qsTr("提示颜色:"); color: "#dddddd"; font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
                Rectangle {
                    id: swatch
                    objectName: "optionOverExposureColor"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40; height: 26
                    border.color: "#dddddd"
                    color: "red"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            colourDialog.currentColor = swatch.color
                            colourDialog.open()
                        }
                    }
                }
            }
            WzCheckBox {
                id: checkPreviewZoom
                objectName: "optionPreviewZoom"
                text: qsTr("预览启用缩放")
                onToggled: {
                    dbService.saveBoolOption("previewZoomEnabled", checked)
                    pageCapture.previewImageControlEnabled = checked
                }
            }
            WzCheckBox {
                id: checkLogFile
                objectName: "optionLogFile"
                text: qsTr("启用日志") + qsTr("（下次启动时生效）")
                onToggled: iniSetting.saveBool("Normal", "LogFile", checked)
            }
            WzCheckBox {
                id: checkMedFilTiff8
                objectName: "optionMedFilTiff8"
                visible: WzUtils.isMedFilTiff8bit()
                text: qsTr("另存Tiff(8bit)时优化")
                onToggled: iniSetting.saveBool("Normal", "MedFilTiff8", checked)
            }
            WzCheckBox {
                id: checkAutoPreview
                objectName: "optionAutoPreview"
                text: qsTr("拍摄后自动开始预览")
                onToggled: dbService.saveBoolOption("autoStartPreviewAfterCaptured", checked)
            }
            Row {
                spacing: 16
                WzCheckBox {
                    id: checkMarkerDark
                    objectName: "optionMarkerDark"
                    text: qsTr("检查Marker是否过暗")
                    onToggled: dbService.saveStrOption("isCheckMarkerDark", checked ? "1" : "0")
                }
                Text { text: qsTr("阈值:"); color: "#dddddd"; font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
                WzSpinBox {
                    id: spinMarkerDark
                    objectName: "optionMarkerDarkValue"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 120; height: 40
                    font.pixelSize: 22
                    from: 0; to: 65535
                    isPaddingZero: false
                    onValueModified: dbService.saveStrOption("checkMarkerDarkThreshold", String(value))
                }
            }
            Row {
                spacing: 16
                WzButton {
                    objectName: "optionRecoverImages"
                    width: 220; height: 40; radius: 3
                    text: qsTr("找回未登记的图片")
                    label.font.pixelSize: 16
                    onClicked: root.recoverImages()
                }
                Text {
                    id: recoverResult
                    objectName: "optionRecoverResult"
                    color: "#dddddd"
                    font.pixelSize: 16
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        MouseArea {
            objectName: "advCorner"
            width: 20; height: 20
            x: list.width - width
            y: Math.max(list.height, column.height + 40) - height
            onClicked: root.advCornerClicked()
        }
    }

    Loader {
        id: advLoader
        objectName: "advLoader"
        active: false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        anchors.bottomMargin: 20
        z: 10
        sourceComponent: AdvOptions {
            onClose: advLoader.active = false
        }
    }

    Loader {
        id: adminLoader
        objectName: "adminLoader"
        active: false
        anchors.fill: parent
        z: 20
        sourceComponent: AdminSetting {
            onConfirm: {
                root.confirmAdmin(params)
                adminLoader.active = false
            }
            onCancel: adminLoader.active = false
        }
    }

    Platform.FolderDialog {
        id: folderDialog
        onAccepted: root.folderChosen(folder)
    }
    Platform.ColorDialog {
        id: colourDialog
        onAccepted: root.colourChosen(color)
    }
}
