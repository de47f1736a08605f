#include "presentation/widgets/result_actions.h"

#include "data/export/result_format.h"

#include <tessivo/json_text.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

namespace veltrane {

using tessivo::Json;

namespace {

// The folder of this session's last export; empty before the first.
QString& lastExportFolder() {
    static QString folder;
    return folder;
}

Json parse(const QString& text) {
    return tessivo::parseJson(tessivo::toUtf8(text));
}

// Each URL's data: the result itself for one URL, else the array's elements in URL order.
QList<Json> dataPerUrl(const Json& result, qsizetype urlCount) {
    if (urlCount == 1 || !result.is_array())
        return {result};
    return {result.begin(), result.end()};
}

void addColumnsOf(const Json& object, tessivo::FieldSchema& schema) {
    for (const auto& [key, value] : object.items()) {
        const QString name = tessivo::fromUtf8(key);
        if (!schema.names().contains(name))
            schema.set(name, QStringLiteral("string"));
    }
}

// The CSV columns: every key of the URLs' objects (or of the records in a URL's list), in
// the order they first appear.
tessivo::FieldSchema columnsOf(const QList<Json>& data) {
    tessivo::FieldSchema schema;
    for (const Json& item : data) {
        if (item.is_object())
            addColumnsOf(item, schema);
        if (!item.is_array())
            continue;
        for (const Json& record : item) {
            if (record.is_object())
                addColumnsOf(record, schema);
        }
    }
    return schema;
}

} // namespace

QString ResultActions::jsonText(const QString& resultText) {
    return tessivo::fromUtf8(parse(resultText).dump(2)) + u'\n';
}

QString ResultActions::csvText(const QString& resultText, const QStringList& urls) {
    const QList<Json> data = dataPerUrl(parse(resultText), urls.size());
    QList<ScrapeHistory> records;
    for (qsizetype i = 0; i < urls.size() && i < data.size(); ++i)
        records.append(ScrapeHistory(urls[i], {}, std::nullopt, tessivo::compactJson(data[i])));
    return formatResults(records, columnsOf(data), OutputFormat::csv);
}

QString ResultActions::exportTo(const QUrl& file, const QString& resultText,
                                const QStringList& urls, const ResultTableModel* table) {
    const QString path = file.toLocalFile();
    QString text;
    try {
        if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            text = table ? table->csvText() : csvText(resultText, urls);
        else if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
            text = jsonText(resultText);
        else
            return tr("Choose a file name ending in .json or .csv");
    } catch (const Json::exception&) {
        return tr("The result is not JSON");
    }
    QSaveFile out(path);
    const auto failed = [&] {
        return tr("Could not write %1: %2").arg(QDir::toNativeSeparators(path), out.errorString());
    };
    if (!out.open(QIODevice::WriteOnly))
        return failed();
    out.write(text.toUtf8());
    if (!out.commit())
        return failed();
    return {};
}

void ResultActions::exportTo(const QUrl& file) {
    const QString error = exportTo(file, _text, _urls, _table);
    if (!error.isEmpty()) {
        emit message(tr("Error: %1").arg(error));
        return;
    }
    const QString path = QDir::toNativeSeparators(file.toLocalFile());
    setExportFolder(QFileInfo(file.toLocalFile()).absolutePath());
    emit exportFolderChanged();
    emit message(tr("Result exported to %1").arg(path));
}

bool ResultActions::fileExists(const QUrl& file) {
    // A link whose target is missing exists too: writing would make its target elsewhere.
    const QFileInfo info(file.toLocalFile());
    return info.exists() || info.isSymLink();
}

QString ResultActions::fileName(const QUrl& file) {
    return QFileInfo(file.toLocalFile()).fileName();
}

QUrl ResultActions::exportFolder() {
    QString folder = lastExportFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        folder =
            !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
    return QUrl::fromLocalFile(folder);
}

void ResultActions::setExportFolder(const QString& folder) {
    lastExportFolder() = folder;
}

void ResultActions::copy() {
    QString compact = _text;
    try {
        compact = tessivo::compactJson(parse(_text));
    } catch (const Json::exception&) {
        // Not JSON: copied as it is shown.
    }
    QGuiApplication::clipboard()->setText(compact);
    emit message(tr("Result copied"));
}

} // namespace veltrane
