pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Veltrane

// Asks where to save a file: the folders and matching files of a folder, a file name and a
// type. The name gets the type's ending when it has none of the offered ones; a name with
// slashes is a path from the shown folder (or from the root, when it starts with one).
// Saving gives the file; whether it may be replaced is the caller's question. With `opening`
// it asks for a file to read instead: the name is taken as it is and the button says "Open".
AppDialog {
    id: dialog

    // [{ "label": "JSON (*.json)", "suffix": "json" }, ...]; a type may list its own
    // "filters" (["*.txt", "*.csv"]) in place of its suffix's.
    property var types: []
    property bool opening: false
    property url folder
    readonly property alias fileName: nameField.text
    readonly property int typeIndex: typeBox.currentIndex

    signal fileChosen(url file)

    // Opens in `startFolder` with `suggestedName` selected up to its ending.
    function ask(heading, startFolder, suggestedName) {
        title = heading
        folder = startFolder
        nameField.text = suggestedName
        typeBox.currentIndex = Math.max(0, _typeOf(suggestedName))
        open()
    }

    function _typeOf(name) {
        const lower = name.toLowerCase()
        return types.findIndex(type => lower.endsWith("." + type.suffix))
    }

    function _filtersOf(type) {
        return type.filters || ["*." + type.suffix]
    }

    function _path(url) {
        return decodeURIComponent(url.toString().replace(/^file:\/\//, ""))
    }

    function _join(base, name) {
        const path = name.startsWith("/") ? name : _path(base).replace(/\/$/, "") + "/" + name
        return "file://" + path.split("/").map(encodeURIComponent).join("/")
    }

    function _enter(url) {
        folder = url
        files.currentIndex = -1
    }

    function save() {
        let name = nameField.text.trim()
        if (name === "" || name.endsWith("/"))
            return
        if (!opening && _typeOf(name) < 0)
            name += "." + types[typeBox.currentIndex].suffix
        const file = _join(folder, name)
        close()
        fileChosen(file)
    }

    width: Math.min(parent.width - 2 * Theme.spacingPage, 640)
    height: Math.min(parent.height - 2 * Theme.spacingPage, 560)
    topPadding: 0
    onOpened: {
        nameField.forceActiveFocus()
        const end = _typeOf(nameField.text) >= 0 ? nameField.text.lastIndexOf(".")
                                                  : nameField.text.length
        nameField.select(0, end)
    }

    FolderListModel {
        id: folderModel

        folder: dialog.folder
        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        sortCaseSensitive: false
        nameFilters: dialog.types.length > 0 ? dialog._filtersOf(dialog.types[Math.max(0, typeBox.currentIndex)])
                                             : []
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacingMedium

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall

            IconButton {
                iconName: "arrow_upward"
                tooltip: qsTr("Parent Folder")
                enabled: dialog._path(dialog.folder) !== "/"
                onClicked: dialog._enter(folderModel.parentFolder)
            }
            AppText {
                text: dialog._path(dialog.folder)
                color: Theme.muted
                font.pixelSize: Theme.fontSizeLabel
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
        }

        ListView {
            id: files

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: folderModel
            currentIndex: -1
            activeFocusOnTab: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Files")
            ScrollBar.vertical: ScrollBar {}
            Keys.onReturnPressed: {
                if (currentItem)
                    currentItem.activate() // qmllint disable type
            }

            delegate: ItemDelegate {
                id: entry

                required property int index
                required property string fileName
                required property url fileUrl
                required property bool fileIsDir

                function activate() {
                    if (fileIsDir)
                        dialog._enter(fileUrl)
                    else
                        nameField.text = fileName
                }

                width: ListView.view.width
                text: fileName
                focusPolicy: Qt.NoFocus
                highlighted: ListView.isCurrentItem && files.activeFocus
                Accessible.name: fileIsDir ? qsTr("%1, folder").arg(fileName) : fileName
                onClicked: activate()
                contentItem: RowLayout {
                    spacing: Theme.spacingSmall
                    Icon {
                        name: entry.fileIsDir ? "folder" : "description"
                        color: entry.fileIsDir ? Theme.accent : Theme.muted
                    }
                    AppText {
                        text: entry.fileName
                        elide: Text.ElideRight
                        Accessible.ignored: true
                        Layout.fillWidth: true
                    }
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: Theme.spacingMedium
            rowSpacing: Theme.spacingSmall

            AppText {
                text: qsTr("File name")
                color: Theme.muted
                font.pixelSize: Theme.fontSizeLabel
            }
            AppTextField {
                id: nameField

                Accessible.name: qsTr("File name")
                Layout.fillWidth: true
                onAccepted: dialog.save()
            }
            AppText {
                text: qsTr("Type")
                color: Theme.muted
                font.pixelSize: Theme.fontSizeLabel
            }
            ComboBox {
                id: typeBox

                model: dialog.types.map(type => type.label)
                Accessible.name: qsTr("Type")
                Layout.fillWidth: true
                // A name that ends in the other type's ending follows the choice.
                onActivated: index => {
                    const known = dialog._typeOf(nameField.text)
                    if (known >= 0 && known !== index) {
                        const name = nameField.text
                        nameField.text = name.slice(0, name.lastIndexOf(".") + 1)
                                + dialog.types[index].suffix
                    }
                }
                FocusRing {}
            }
        }
    }

    footer: RowLayout {
        spacing: Theme.spacingSmall

        Item {
            Layout.fillWidth: true
        }
        AppButton {
            text: qsTr("Cancel")
            variant: "text"
            foreground: Theme.white(0.7)
            Layout.bottomMargin: Theme.spacingXLarge
            onClicked: dialog.close()
        }
        AppButton {
            text: dialog.opening ? qsTr("Open") : qsTr("Save")
            variant: "filled"
            enabled: nameField.text.trim() !== ""
            topPadding: Theme.spacingCompact
            bottomPadding: Theme.spacingCompact
            Layout.rightMargin: Theme.spacingPage
            Layout.bottomMargin: Theme.spacingXLarge
            onClicked: dialog.save()
        }
    }
}
