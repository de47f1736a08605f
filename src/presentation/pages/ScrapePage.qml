import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// "New Extraction": URLs, template, schema, instructions and settings in; progress, then the
// result out. The inputs survive every mode and page switch; only the result comes and goes.
Item {
    id: page

    readonly property bool busy: AppState.scrapingLoading.loading
    // Whether the last run's result is shown.
    property bool hasResult: false
    readonly property RunResult result: controller.result
    property string selectedTemplateId
    readonly property string mode: busy ? "busy" : (hasResult ? "result" : "input")
    readonly property var typeNames: schemaFields.typeNames
    // How results show: "tree" or "table"; kept from one result to the next.
    property string resultView: "tree"
    // The loaded template's fields (as schema() gives them) and instructions: its chip stays
    // selected while the rows still match it, and its instructions go with it.
    property string _templateRows
    property string _templateInstructions
    readonly property bool keyMissing: AppState.apiKey.status === AsyncStatus.Data
                                       && AppState.apiKey.key === ""

    // The message bar keeps clear of it on every page.
    readonly property real bottomBarHeight: bottomBar.implicitHeight

    signal message(string text)
    // A message with an action beside it, such as "Undo".
    signal offer(string text, string actionText, var action)
    signal openSettings

    // A run took the focus with its start button; when it ends, the focus goes to the result's
    // first action, or back to the start button when there is no result.
    onBusyChanged: {
        if (!busy)
            Qt.callLater(_focusAfterRun) // qmllint disable type
    }

    function _focusAfterRun() {
        if (!page.visible)
            return
        if (mode === "result" && resultLoader.item)
            resultLoader.item.takeFocus() // qmllint disable type
        else if (mode === "input")
            bottomBar.takeFocus()
    }

    function urlTexts() {
        return urlFields.texts()
    }

    // A count as the window writes numbers: 10,000.
    function counted(count) {
        return Number(count).toLocaleString(Qt.locale("en_US"), "f", 0)
    }

    // The field schema as ordered [name, type] pairs.
    function currentSchema() {
        return schemaFields.schema()
    }

    function loadTemplate(template) {
        schemaFields.load(template.fieldNames, template.fieldTypes)
        _templateRows = JSON.stringify(schemaFields.schema())
        selectedTemplateId = template.entryId
        instructions.text = template.customInstructions
        _templateInstructions = template.customInstructions
        advanced.listMode = template.listMode
    }

    // From another page: the template's fields and instructions, ready to run.
    function useTemplate(template) {
        hasResult = false
        loadTemplate(template)
    }

    // From the Schemas page: the schema's fields and its "List of Items" setting.
    function useSchema(schema) {
        hasResult = false
        loadSchema(schema)
    }

    // The keyboard focus in the first URL line, once the page shows (after "Run again" or
    // "Use template" elsewhere).
    function focusFirstUrl() {
        Qt.callLater(() => urlList.focusLine(0)) // qmllint disable type
    }

    // A history entry's URL, fields and instructions, ready to run again.
    function loadEntry(entry) {
        hasResult = false
        urlFields.reset(entry.url)
        schemaFields.load(entry.fieldNames, entry.fieldTypes)
        instructions.text = entry.customInstructions || ""
        // Entries recorded before the run's settings were kept leave the switches as they are.
        if (typeof entry.listMode === "boolean")
            advanced.listMode = entry.listMode
        if (typeof entry.useJavaScript === "boolean")
            advanced.useJavaScript = entry.useJavaScript
        if (typeof entry.leanPageText === "boolean")
            advanced.leanPageText = entry.leanPageText
        if (typeof entry.followNext === "number") {
            advanced.followNext = entry.followNext > 0
            if (entry.followNext > 0)
                advanced.followNextPages = entry.followNext
        }
        selectedTemplateId = ""
        _templateInstructions = ""
    }

    function _checkTemplateRows() {
        if (selectedTemplateId !== "" && JSON.stringify(schemaFields.schema()) !== _templateRows)
            selectedTemplateId = ""
    }

    function start() {
        urlFields.clearProblems()
        controller.handleScrape(urlTexts(), currentSchema(), instructions.text,
                                advanced.useJavaScript, advanced.concurrency,
                                advanced.leanPageText, advanced.listMode,
                                advanced.listMode && advanced.followNext
                                    ? advanced.followNextPages : 0)
    }

    // Back to one empty line; the lines can come back with "Undo" for a few seconds.
    function clearAllUrls() {
        const lines = urlFields.texts()
        const filled = urlFields.filledCount
        urlList.clearAll()
        if (filled === 0)
            return
        page.offer(filled === 1 ? qsTr("1 URL cleared") : qsTr("%1 URLs cleared").arg(counted(filled)),
                   qsTr("Undo"), () => {
                       urlFields.setLines(lines)
                       urlList.focusLine(0)
                   })
    }

    function openImport() {
        importDialog.ask(qsTr("Import URLs"), urlImport.folder, "")
    }

    function browseTemplates() {
        controller.browseTemplates().then(function (items) {
            if (items)
                templatePicker.pick(items, template => page.loadTemplate(template))
        })
    }

    function browseSchemas() {
        controller.browseSchemas().then(function (items) {
            if (items)
                schemaPicker.pick(items, schema => page.loadSchema(schema))
        })
    }

    // Instructions a template put in leave with its fields; instructions the user typed or
    // changed stay.
    function loadSchema(schema) {
        schemaFields.load(schema.fieldNames, schema.fieldTypes)
        advanced.listMode = schema.listMode
        if (selectedTemplateId === "" && instructions.text === _templateInstructions)
            instructions.text = ""
        _templateInstructions = ""
    }

    function saveSchema() {
        nameDialog.ask(qsTr("Save Schema"), qsTr("e.g. Products"), function (name) {
            AppState.savedSchemas.saveSchema(name, currentSchema(), advanced.listMode)
                .then(() => page.message(qsTr("Schema saved")))
        })
    }

    function saveTemplate() {
        nameDialog.ask(qsTr("Save as Template"), qsTr("e.g. Real Estate"), function (name) {
            AppState.templates.saveTemplate(name, currentSchema(), instructions.text,
                                            advanced.listMode)
                .then(() => page.message(qsTr("Template saved")))
        })
    }

    ScrollToFocus {
        id: focusFollower
        flickable: scroller.contentItem // qmllint disable type
    }

    UrlListModel {
        id: urlFields
    }

    // A .txt or .csv file's URLs go after the filled lines, read off the window's thread.
    UrlListImport {
        id: urlImport
        lines: urlFields
        onImported: (count, warning) => {
            page.message(count === 1 ? qsTr("1 URL added")
                                     : qsTr("%1 URLs added").arg(page.counted(count)))
            if (warning !== "")
                page.message(warning)
        }
        onFailed: text => page.message(text)
    }

    FieldSchemaModel {
        id: schemaFields
        Component.onCompleted: load(["title", "description"], ["string", "string"])
    }

    Connections {
        target: schemaFields
        function onDataChanged() { page._checkTemplateRows() }
        function onRowsInserted() { page._checkTemplateRows() }
        function onRowsRemoved() { page._checkTemplateRows() }
        function onModelReset() { page._checkTemplateRows() }
    }

    ScrapeController {
        id: controller
        onResultReady: {
            page.hasResult = true
            if (!page.visible)
                page.message(qsTr("Extraction finished: the result is on the New Scrape page"))
        }
        onMessage: text => page.message(text)
        onLineOutcome: (line, problem) => urlFields.setProblem(line, problem)
    }

    NameDialog {
        id: nameDialog
    }

    SaveFileDialog {
        id: importDialog

        opening: true
        types: [{ "label": qsTr("URL lists (*.txt, *.csv)"), "suffix": "txt",
                  "filters": ["*.txt", "*.csv"] },
                { "label": qsTr("Text (*.txt)"), "suffix": "txt" },
                { "label": qsTr("CSV (*.csv)"), "suffix": "csv" }]
        onFileChosen: file => urlImport.start(file)
    }

    ItemPickerModal {
        id: schemaPicker
        title: qsTr("Schemas")
        icon: "schema"
        itemTitle: item => item.name
        itemSubtitle: item => item.fieldCount === 1 ? qsTr("1 field")
                                                    : qsTr("%1 fields").arg(item.fieldCount)
    }

    ItemPickerModal {
        id: templatePicker
        title: qsTr("Templates")
        icon: "dashboard_customize"
        itemTitle: item => item.name
        itemSubtitle: item => item.fieldCount === 1 ? qsTr("1 field")
                                                    : qsTr("%1 fields").arg(item.fieldCount)
        isSystemItem: item => item.isPredefined
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageTitleBar {
            title: qsTr("New Extraction")
            Layout.fillWidth: true
        }

        ScrollView {
            id: scroller

            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroller.availableWidth
                spacing: 0

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.maximumWidth: 920
                    Layout.alignment: Qt.AlignHCenter
                    Layout.margins: Theme.spacingPage
                    spacing: Theme.spacingSection

                    ApiKeyNotice {
                        visible: page.keyMissing && page.mode === "input"
                        onOpenSettings: page.openSettings()
                        Layout.fillWidth: true
                    }

                    SectionCard {
                        title: qsTr("Target URL(s)")
                        Layout.fillWidth: true
                        actions: [
                            AppText {
                                visible: urlFields.count > 1
                                text: urlList.filledCount === 1
                                      ? qsTr("1 URL")
                                      : qsTr("%1 URLs").arg(page.counted(urlList.filledCount))
                                color: Theme.muted
                                font.pixelSize: Theme.fontSizeLabel
                                Accessible.name: text
                                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            },
                            AppButton {
                                visible: urlFields.count > 1 && page.mode === "input"
                                text: qsTr("Clear all")
                                iconName: "clear_all"
                                compact: true
                                foreground: Theme.muted
                                onClicked: page.clearAllUrls()
                            }
                        ]

                        UrlInputList {
                            id: urlList

                            urls: urlFields
                            importer: urlImport
                            editable: page.mode === "input"
                            onImportRequested: page.openImport()
                            // Enter in a URL line starts the run.
                            onSubmitted: {
                                if (page.mode === "input")
                                    page.start()
                            }
                            Layout.fillWidth: true
                        }
                    }

                    TemplatesSection {
                        visible: page.mode === "input"
                        selectedTemplateId: page.selectedTemplateId
                        onLoad: template => page.loadTemplate(template)
                        onBrowse: page.browseTemplates()
                        Layout.fillWidth: true
                    }

                    SchemaSection {
                        visible: page.mode === "input"
                        fields: schemaFields
                        onBrowse: page.browseSchemas()
                        onSaveSchema: page.saveSchema()
                        onSaveTemplate: page.saveTemplate()
                        Layout.fillWidth: true
                    }

                    InstructionsSection {
                        id: instructions
                        visible: page.mode === "input"
                        Layout.fillWidth: true
                    }

                    AdvancedSettingsSection {
                        id: advanced
                        visible: page.mode === "input"
                        Layout.fillWidth: true
                        onShown: item => focusFollower.reveal(item)
                    }

                    Loader {
                        active: page.mode === "busy"
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: ScrapingLoadingView {
                            message: controller.waitText !== "" ? controller.waitText // qmllint disable unqualified
                                                                : qsTr("Extracting data with AI...")
                            pagesDone: controller.pagesDone // qmllint disable unqualified
                            pagesTotal: controller.pagesTotal // qmllint disable unqualified
                            onStop: controller.stop() // qmllint disable unqualified
                        }
                    }

                    Loader {
                        id: resultLoader

                        // Records show as their pages finish, while the run goes on.
                        active: page.mode === "result" || (page.busy && page.result.count > 0)
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: ResultSection {
                            result: controller.result // qmllint disable unqualified
                            running: page.busy // qmllint disable unqualified
                            usageText: controller.usageText // qmllint disable unqualified
                            viewerMaxHeight: Math.max(240, scroller.height - 220) // qmllint disable unqualified
                            onStartNew: {
                                page.hasResult = false // qmllint disable unqualified
                                // Its button has gone: the focus goes back to the first URL.
                                urlList.focusLine(0)
                            }
                            view: page.resultView // qmllint disable unqualified
                            onViewChanged: page.resultView = view // qmllint disable unqualified
                            onMessage: text => page.message(text)
                        }
                    }

                    FailedPagesBox {
                        visible: page.mode === "result" && failures.length > 0
                        failures: controller.failures
                        pages: page.result.count
                        onRetry: controller.retryFailed()
                        Layout.fillWidth: true
                    }
                }
            }
        }

        ActionBottomBar {
            id: bottomBar

            visible: page.mode !== "result"
            label: qsTr("Start Extraction")
            isLoading: page.busy
            onPressed: page.start()
            Layout.fillWidth: true
        }
    }
}
