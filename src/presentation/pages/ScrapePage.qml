import QtQuick
import QtQuick.Controls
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
    readonly property var typeNames: schemaFields.typeNames
    property var _runUrls: []

    signal message(string text)

    // A run took the focus with its start button; when it ends, the focus goes to the result's
    // first action, or back to the start button when there is no result.
    onBusyChanged: {
        if (!busy)
            Qt.callLater(_focusAfterRun)
    }

    function _focusAfterRun() {
        if (!page.visible)
            return
        if (mode === "result" && resultLoader.item)
            resultLoader.item.takeFocus()
        else if (mode === "input")
            bottomBar.takeFocus()
    }

    function urlTexts() {
        const texts = []
        for (let i = 0; i < urlFields.count; ++i)
            texts.push(urlFields.get(i).text)
        return texts
    }

    // The field schema as ordered [name, type] pairs.
    function currentSchema() {
        return schemaFields.schema()
    }

    function loadTemplate(template) {
        selectedTemplateId = template.entryId
        schemaFields.load(template.fieldNames, template.fieldTypes)
        instructions.text = template.customInstructions
        advanced.listMode = template.listMode
    }

    function start() {
        _runUrls = urlTexts()
        controller.handleScrape(_runUrls, currentSchema(), instructions.text,
                                advanced.useJavaScript, advanced.concurrency,
                                advanced.leanPageText, advanced.listMode)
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

    function loadSchema(schema) {
        schemaFields.load(schema.fieldNames, schema.fieldTypes)
        advanced.listMode = schema.listMode
    }

    function saveSchema() {
        nameDialog.ask(qsTr("Save Schema"), qsTr("e.g. Products"), function (name) {
            AppState.savedSchemas.saveSchema(name, currentSchema(), advanced.listMode)
        })
    }

    function saveTemplate() {
        nameDialog.ask(qsTr("Save as Template"), qsTr("e.g. Real Estate"), function (name) {
            AppState.templates.saveTemplate(name, currentSchema(), instructions.text,
                                            advanced.listMode)
        })
    }

    ScrollToFocus {
        flickable: scroller.contentItem
    }

    ListModel {
        id: urlFields
        ListElement { text: "" }
    }

    FieldSchemaModel {
        id: schemaFields
        Component.onCompleted: load(["title", "description"], ["string", "string"])
    }

    ScrapeController {
        id: controller
        onResultReady: text => page.resultText = text
        onMessage: text => page.message(text)
    }

    NameDialog {
        id: nameDialog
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

                    SectionCard {
                        title: qsTr("Target URL(s)")
                        Layout.fillWidth: true

                        UrlInputList {
                            id: urlList

                            urls: urlFields
                            editable: page.mode === "input"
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
                    }

                    Loader {
                        active: page.mode === "busy"
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: ScrapingLoadingView {
                            message: controller.waitText !== "" ? controller.waitText
                                                                : qsTr("Extracting data with AI...")
                            pagesDone: controller.pagesDone
                            pagesTotal: controller.pagesTotal
                            onStop: controller.stop()
                        }
                    }

                    Loader {
                        id: resultLoader

                        active: page.mode === "result"
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: ResultSection {
                            text: page.resultText
                            usageText: controller.usageText
                            viewerMaxHeight: Math.max(240, scroller.height - 220)
                            onStartNew: {
                                page.resultText = null
                                // Its button has gone: the focus goes back to the first URL.
                                urlList.focusLine(0)
                            }
                            urls: page._runUrls
                            onMessage: text => page.message(text)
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
            id: bottomBar

            visible: page.mode !== "result"
            label: qsTr("Start Extraction")
            isLoading: page.busy
            onPressed: page.start()
            Layout.fillWidth: true
        }
    }
}
