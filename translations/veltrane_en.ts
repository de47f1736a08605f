<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>AboutDialog</name>
    <message>
        <source>GNU LGPL v3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Linked dynamically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIT License</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSD 2-Clause License</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSD 3-Clause License</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run as a separate program to render pages; not part of Veltrane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SIL Open Font License 1.1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apache License 2.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Veltrane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turns web pages into structured data with Gemini.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Built with</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AdvancedSettingsCard</name>
    <message>
        <source>JavaScript Rendering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable for heavy React/Vue sites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lean Page Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send only the page&apos;s content: fewer tokens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Concurrency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow next pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the listing&apos;s next pages too, on the same site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next pages to follow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>at most %1 pages after the first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages after the first, at most</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AdvancedSettingsSection</name>
    <message>
        <source>Advanced Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ApiKeyNotice</name>
    <message>
        <source>No API key yet: extracting needs your Gemini API key.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AsyncStatusView</name>
    <message>
        <source>Loading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BottomSheet</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfirmDialog</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FailedChip</name>
    <message>
        <source>failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FailedPagesBox</name>
    <message>
        <source>Extraction failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry failed pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 pages failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FieldRowsEditor</name>
    <message>
        <source>Add Field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Field Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Field Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Field</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryCard</name>
    <message>
        <source>Delete Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Item: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryDetailsSheet</name>
    <message>
        <source>Extraction Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instructions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open the browser for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryPage</name>
    <message>
        <source>Clear History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete all history?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete this result?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extraction History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search history...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No matching entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No history yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No URL, instructions or field name contains your search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your extracted data will appear here</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InstructionsSection</name>
    <message>
        <source>AI Instructions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add context, filter rules, or formatting preferences...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemPickerModal</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No results found</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryCard</name>
    <message>
        <source>PREDEFINED</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryPage</name>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainScaffold</name>
    <message>
        <source>New Scrape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schemas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Templates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NameDialog</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PickerTile</name>
    <message>
        <source>SYSTEM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SYSTEM, %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is too large for a list of URLs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No URLs in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a socket</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is %2, not a file of URLs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unterminated quote at line %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2, that cell skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No URLs in %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordEditSheet</name>
    <message>
        <source>Custom Instructions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add context for the AI...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List of Items</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultHeader</name>
    <message>
        <source>Export Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists. Replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultSection</name>
    <message>
        <source>Extraction Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultTable</name>
    <message>
        <source>1 row copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 rows copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy with Headers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sorted ascending</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sorted descending</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1 of %2%3: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, selected</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultViewer</name>
    <message>
        <source>Value copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy as JSON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result tree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 rows</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>Parent Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SchemaCard</name>
    <message>
        <source>Edit Schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use schema</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SchemaEditSheet</name>
    <message>
        <source>Edit Schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schema Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>e.g. Product Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SchemaSection</name>
    <message>
        <source>Schema Definition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>My Schemas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as Template</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SchemasPage</name>
    <message>
        <source>Saved Schemas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No saved schemas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save frequently used schema fields here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete this schema?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScrapePage</name>
    <message>
        <source>Save Schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>e.g. Products</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>e.g. Real Estate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schemas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Templates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Extraction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target URL(s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extracting data with AI...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Extraction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schema saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Template saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extraction finished: the result is on the New Scrape page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import URLs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 URL added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 URLs added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URL lists (*.txt, *.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 URLs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 URL cleared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 URLs cleared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScrapingLoadingView</name>
    <message>
        <source>%1 of %2 pages done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Settings saved successfully</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your Gemini API key to start scraping.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gemini API Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your API key...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show API key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide API key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stored in the system keyring (Secret Service)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Requests per minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The most model requests a run sends each minute; 0 means no limit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>Guest User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Veltrane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pro Plan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Veltrane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TemplateCard</name>
    <message>
        <source>Edit Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use template</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TemplateEditSheet</name>
    <message>
        <source>Edit Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Template Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>e.g. Real Estate Scraper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schema Fields</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TemplateQuickBar</name>
    <message>
        <source>Browse All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TemplatesPage</name>
    <message>
        <source>Extraction Templates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No templates found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create templates to save your schemas and instructions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete this template?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TemplatesSection</name>
    <message>
        <source>Extraction Templates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UrlInputList</name>
    <message>
        <source>https://example.com/item%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add another URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import URLs…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing %1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target URL %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>veltrane::ResultActions</name>
    <message>
        <source>Choose a file name ending in .json or .csv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The result is not JSON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result exported to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>veltrane::ResultRowsModel</name>
    <message>
        <source>Raw: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ITEM %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No items</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>veltrane::ResultTableSource</name>
    <message>
        <source>URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>veltrane::ScrapeController</name>
    <message>
        <source>Please enter at least one URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schema cannot be empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extraction stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No saved schemas found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your Gemini API key under Settings.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
