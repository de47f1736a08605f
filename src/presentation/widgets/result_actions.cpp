/*
 * Copies the shown result to the clipboard or writes it to a file, and reports through message().
 * The static exportTo() does the writing and gives back an error text, empty on success. The
 * member exportTo() calls it with the current result and table, and remembers the folder only
 * after a success. That folder is one string shared by all instances, and exportFolder() falls
 * back to other places when it is unset or gone.
 */
#include "presentation/widgets/result_actions.h"

#include "data/export/result_format.h"
#include "data/export/result_json.h"

#include <tessivo/json_text.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

namespace veltrane {

namespace {

// The folder of this session's last export; empty before the first.
QString& lastExportFolder() {
    static QString folder;
    return folder;
}

} // namespace

QString ResultActions::exportTo(const QUrl& file, const ExtractionResult& result,
                                const QStringList& fields, const ResultTableModel* table) {
    // A URL that is not a local file gives an empty path, which the check of the ending then turns
    // away.
    const QString path = file.toLocalFile();
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (!csv && !path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return tr("Choose a file name ending in .json or .csv");
    if (result.hasRaw())
        return tr("The result is not JSON");
    QString text;
    // A shown table supplies its own CSV; without one the text is built from the result and the
    // schema's fields.
    if (csv)
        text = table ? table->csvText() : resultCsv(result, fields);
    else
        text = resultJson(result, 2) + u'\n';
    QSaveFile out(path);
    const auto failed = [&] {
        return tr("Could not write %1: %2").arg(QDir::toNativeSeparators(path), out.errorString());
    };
    if (!out.open(QIODevice::WriteOnly))
        return failed();
    // The count written is not looked at here because QSaveFile remembers a write error and makes
    // commit() fail. Until commit() succeeds, a file already at the path keeps its content.
    out.write(text.toUtf8());
    if (!out.commit())
        return failed();
    return {};
}

void ResultActions::exportTo(const QUrl& file) {
    // _result is a QPointer, so a result destroyed meanwhile reads as null and ends in the message
    // that there is none.
    const QString error = _result ? exportTo(file, _result->result(), _result->fields(), _table)
                                  : tr("There is no result");
    if (!error.isEmpty()) {
        emit message(tr("Error: %1").arg(error));
        return;
    }
    const QString path = QDir::toNativeSeparators(file.toLocalFile());
    setExportFolder(QFileInfo(file.toLocalFile()).absolutePath());
    // Emitted here because setExportFolder() is static and has no object to signal from.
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
    // The remembered folder may have been deleted or unmounted since the export, so it is checked
    // at each call.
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
    if (!_result)
        return;
    // Only a single raw record takes the display text; several records go through resultJson().
    const ExtractionResult& result = _result->result();
    // A stored text that is not JSON is copied as it is shown.
    QGuiApplication::clipboard()->setText(result.size() == 1 && result.at(0).raw
                                              ? result_json::displayText(result.at(0).data)
                                              : resultJson(result));
    emit message(tr("Result copied"));
}

} // namespace veltrane
