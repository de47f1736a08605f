# The window's QML files, relative to src/presentation, listed one by one.
set(VELTRANE_QML_FILES
    ../core/theme/Theme.qml
    pages/HistoryPage.qml
    pages/Main.qml
    pages/MainScaffold.qml
    pages/SchemasPage.qml
    pages/ScrapePage.qml
    pages/SettingsPage.qml
    pages/TemplatesPage.qml
    widgets/ActionBottomBar.qml
    widgets/AdvancedSettingsCard.qml
    widgets/AdvancedSettingsSection.qml
    widgets/AppButton.qml
    widgets/AppTextField.qml
    widgets/AsyncListBody.qml
    widgets/BottomSheet.qml
    widgets/CardEntrance.qml
    widgets/ConfirmDialog.qml
    widgets/EmptyStateView.qml
    widgets/FieldChips.qml
    widgets/HistoryCard.qml
    widgets/HistoryDetailsSheet.qml
    widgets/Icon.qml
    widgets/IconButton.qml
    widgets/InfoRow.qml
    widgets/InstructionsSection.qml
    widgets/ItemPickerModal.qml
    widgets/LibraryCard.qml
    widgets/LibraryPage.qml
    widgets/ListCard.qml
    widgets/MessageBar.qml
    widgets/NameDialog.qml
    widgets/PageTitleBar.qml
    widgets/PickerTile.qml
    widgets/RecordEditSheet.qml
    widgets/ResultRowDelegate.qml
    widgets/ResultSection.qml
    widgets/ResultViewer.qml
    widgets/SchemaCard.qml
    widgets/SchemaEditSheet.qml
    widgets/SchemaEditor.qml
    widgets/SchemaSection.qml
    widgets/ScrapingLoadingView.qml
    widgets/SectionCard.qml
    widgets/Sidebar.qml
    widgets/SlideInAnimation.qml
    widgets/TemplateCard.qml
    widgets/TemplateEditSheet.qml
    widgets/TemplateQuickBar.qml
    widgets/TemplatesSection.qml
    widgets/UrlInputList.qml
)
# The theme lives with the other theme code but is served inside the module.
set_source_files_properties(../core/theme/Theme.qml PROPERTIES
    QT_QML_SINGLETON_TYPE TRUE
    QT_RESOURCE_ALIAS theme/Theme.qml
)
