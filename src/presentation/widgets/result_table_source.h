#pragma once

#include "data/export/result_format.h"
#include "presentation/widgets/run_result.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace veltrane {

// A result as a table, in the result's order: one row per URL, or per record of a URL's list
// (the URL repeated); a URL column, then the field columns of resultColumns, and an "Error"
// column once a page has failed. A record added to the result inserts its rows, one run again
// takes its old rows' place, and a new key or the first failure inserts a column: nothing is
// reset, so views and selections keep their place. ResultTableModel sorts and filters it.
class ResultTableSource : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role { FailedRole = Qt::UserRole, ColumnNameRole, NumberRole };

    using QAbstractTableModel::QAbstractTableModel;

    RunResult* result() const { return _result; }
    void setResult(RunResult* result);

    // The column names as the header shows them.
    QStringList columnNames() const;
    // The field columns, as CSV names them.
    const QStringList& fieldColumns() const { return _fields; }
    // A row as CSV writes it, and as it is copied.
    QString csvLine(int row) const;
    QStringList spreadsheetCells(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void columnNamesChanged();

private:
    struct Row {
        QString url;
        QList<ResultCell> cells; // by field column; may be shorter than the columns
        QString error;
        bool failed = false;
    };

    void rebuild();
    void recordAdded(qsizetype position);
    void recordReplaced(qsizetype position);
    QList<Row> rowsOf(const ResultRecord& record) const;
    // Adds the record's new keys (and the error column for a failure) as columns.
    void addColumnsFor(const ResultRecord& record);
    bool hasErrorColumn() const { return _errorColumn; }

    QPointer<RunResult> _result;
    QStringList _fields;
    bool _errorColumn = false;
    QList<Row> _rows;
    // Per record of the result: how many rows it made.
    QList<int> _rowCounts;
};

} // namespace veltrane
