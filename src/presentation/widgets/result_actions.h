#pragma once

#include "presentation/widgets/result_table_model.h"
#include "presentation/widgets/run_result.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// What can be done with a shown result, wherever it is shown: copy it to the clipboard as
// compact JSON, or write it to a file the user chose: .json indented in the result's key
// order, .csv one row per URL as `veltrane extract --format csv` writes it; both as the
// command line writes them (several URLs: an array of {"url", "index", "data"} objects). The
// file is written beside its place and renamed over it, so a failed write leaves no half a
// file. Every text it shows goes out through message().
class ResultActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The result shown.
    Q_PROPERTY(veltrane::RunResult* result MEMBER _result NOTIFY resultChanged)
    // Where the save dialog opens: the folder of the last export of this session, else the
    // Documents folder, else home.
    Q_PROPERTY(QUrl exportFolder READ exportFolder NOTIFY exportFolderChanged)
    // The table the result is shown as, if it is: a .csv export writes its rows as shown.
    Q_PROPERTY(veltrane::ResultTableModel* table READ table WRITE setTable NOTIFY tableChanged)

public:
    using QObject::QObject;

    // The result as compact JSON on the clipboard; a stored text that is not JSON as it is.
    Q_INVOKABLE void copy();
    // Writes the result to `file`, its format by the name's ending; says where it went, or why
    // it could not.
    Q_INVOKABLE void exportTo(const QUrl& file);
    Q_INVOKABLE static bool fileExists(const QUrl& file);
    // The file's name without its folder, for questions about it.
    Q_INVOKABLE static QString fileName(const QUrl& file);

    ResultTableModel* table() const { return _table; }
    void setTable(ResultTableModel* table) {
        if (table == _table)
            return;
        _table = table;
        emit tableChanged();
    }

    static QUrl exportFolder();
    static void setExportFolder(const QString& folder);

    // Gives "" when written, else the reason it was not.
    // fields: the schema's field names, the CSV's first columns.
    static QString exportTo(const QUrl& file, const ExtractionResult& result,
                            const QStringList& fields, const ResultTableModel* table = nullptr);

signals:
    void message(const QString& text);
    void resultChanged();
    void exportFolderChanged();
    void tableChanged();

private:
    QPointer<RunResult> _result;
    QPointer<ResultTableModel> _table;
};

} // namespace veltrane
