import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Veltrane

// "New Extraction": URLs, template, schema, instructions and settings in; progress, then the
// result out. The inputs survive every mode and page switch; only the result comes and goes.
Item {
    id: page

    readonly property bool busy: AppState.scrapingLoading.loading
    // The result text of the last run, or null when there is none.
    property var resultText: null
    property string selectedTemplateId
    readonly property string mode: busy ? "busy" : (resultText !== null ? "result" : "input")
    readonly property var typeNames: ["string", "number", "boolean", "object", "array"]
    property var _runUrls: []

    signal message(string text)

    function urlTexts() {
        const texts = []
        for (let i = 0; i < urlFields.count; ++i)
            texts.push(urlFields.get(i).text)
        return texts
    }

    // The field schema as ordered [name, type] pairs, by the controller's rule.
    function currentSchema() {
        const pairs = []
        for (let i = 0; i < schemaRows.count; ++i)
            pairs.push([schemaRows.get(i).key, schemaRows.get(i).type])
        return controller.buildSchema(pairs)
    }

    function replaceRows(names, types) {
        schemaRows.clear()
        for (let i = 0; i < names.length; ++i)
            schemaRows.append({ "key": names[i], "type": types[i] })
    }

    function loadTemplate(template) {
        selectedTemplateId = template.entryId
        replaceRows(template.fieldNames, template.fieldTypes)
        instructions.text = template.customInstructions
    }

    function start() {
        _runUrls = urlTexts()
        controller.handleScrape(_runUrls, currentSchema(), instructions.text,
                                advanced.useJavaScript, advanced.concurrency,
                                advanced.leanPageText)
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
                schemaPicker.pick(items, schema => replaceRows(schema.fieldNames, schema.fieldTypes))
        })
    }

    function saveSchema() {
        nameDialog.ask("Save Schema", "e.g. Products", function (name) {
            AppState.savedSchemas.saveSchema(name, currentSchema())
        })
    }

    function saveTemplate() {
        nameDialog.ask("Save as Template", "e.g. Real Estate", function (name) {
            AppState.templates.saveTemplate(name, currentSchema(), instructions.text)
        })
    }

    ListModel {
        id: urlFields
        ListElement { text: "" }
    }

    ListModel {
        id: schemaRows
        ListElement { key: "title"; type: "string" }
        ListElement { key: "description"; type: "string" }
    }

    ScrapeController {
        id: controller
        onResultReady: text => page.resultText = text
        onMessage: text => page.message(text)
    }

    ResultExporter {
        id: exporter
    }

    NameDialog {
        id: nameDialog
    }

    ItemPickerModal {
        id: schemaPicker
        title: "Schemas"
        icon: "schema"
        itemTitle: item => item.name
        itemSubtitle: item => item.fieldCount + " fields"
    }

    ItemPickerModal {
        id: templatePicker
        title: "Templates"
        icon: "dashboard_customize"
        itemTitle: item => item.name
        itemSubtitle: item => item.fieldCount + " fields"
        isSystemItem: item => item.isPredefined
    }

    FileDialog {
        id: exportDialog
        title: "Export Result"
        fileMode: FileDialog.SaveFile
        defaultSuffix: "json"
        nameFilters: ["JSON (*.json)", "CSV (*.csv)"]
        onAccepted: {
            const error = exporter.exportTo(selectedFile, page.resultText, page._runUrls)
            if (error !== "")
                page.message("Error: " + error)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageTitleBar {
            title: "New Extraction"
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
                    Layout.margins: 24
                    spacing: 28

                    SectionCard {
                        title: "Target URL(s)"
                        Layout.fillWidth: true

                        UrlInputList {
                            urls: urlFields
                            editable: page.mode === "input"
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
                        rows: schemaRows
                        typeNames: page.typeNames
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
                    }

                    Loader {
                        active: page.mode === "busy"
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: ScrapingLoadingView {
                            message: controller.waitText !== "" ? controller.waitText
                                                                : "Extracting data with AI..."
                            pagesDone: controller.pagesDone
                            pagesTotal: controller.pagesTotal
                            onStop: controller.stop()
                        }
                    }

                    Loader {
                        active: page.mode === "result"
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: ResultSection {
                            text: page.resultText
                            usageText: controller.usageText
                            viewerMaxHeight: Math.max(240, scroller.height - 220)
                            onStartNew: page.resultText = null
                            onCopy: controller.copyResult(page.resultText)
                            onExportResult: exportDialog.open()
                        }
                    }

                    FailedPagesBox {
                        visible: page.mode === "result" && failures.length > 0
                        failures: controller.failures
                        onRetry: controller.retryFailed()
                        Layout.fillWidth: true
                    }
                }
            }
        }

        ActionBottomBar {
            visible: page.mode !== "result"
            label: "Start Extraction"
            isLoading: page.busy
            onPressed: page.start()
            Layout.fillWidth: true
        }
    }
}
