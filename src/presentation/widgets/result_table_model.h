#pragma once

#include "presentation/widgets/result_table_source.h"

#include <QCollator>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// A result as the table shows it: the rows of ResultTableSource whose cells hold the filter
// text (in any case), in the order of the sort column, or the result's order when unsorted.
// Rows the result gains are sorted and filtered in as they come; sorting and filtering move
// rows rather than resetting, so a selection stays with its rows.
class ResultTableModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(veltrane::RunResult* result READ result WRITE setResult NOTIFY resultChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    // -1: the result's order.
    Q_PROPERTY(int sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder NOTIFY sortChanged)
    // How many rows there are before the filter.
    Q_PROPERTY(int recordCount READ recordCount NOTIFY recordCountChanged)
    Q_PROPERTY(QStringList columnNames READ columnNames NOTIFY columnNamesChanged)

public:
    // Texts as people read them: numbers within by their value ("Product 2" before
    // "Product 10"), the rest by the collator. Negative, zero or positive.
    static int naturalCompare(QStringView a, QStringView b, const QCollator& collator);
    enum Role {
        FailedRole = ResultTableSource::FailedRole,
        ColumnNameRole = ResultTableSource::ColumnNameRole
    };
    Q_ENUM(Role)

    explicit ResultTableModel(QObject* parent = nullptr);

    RunResult* result() const { return _source.result(); }
    void setResult(RunResult* result);
    const QString& filterText() const { return _filterText; }
    void setFilterText(const QString& text);
    int recordCount() const { return _source.rowCount(); }
    QStringList columnNames() const { return _source.columnNames(); }

    QHash<int, QByteArray> roleNames() const override;

    // A click on a column's header: sorted by it ascending, then descending, then unsorted.
    Q_INVOKABLE void toggleSort(int column);
    Q_INVOKABLE QString cell(int row, int column) const;
    // The shown rows `rows` (in the table's order, whatever the order given) as tab-separated
    // lines, tabs and line breaks in a cell turned to spaces, so that they paste into a
    // spreadsheet row for row.
    // withHeaders: the columns' names first, one line, as a spreadsheet's header row.
    Q_INVOKABLE QString rowsAsTsv(const QList<int>& rows, bool withHeaders = false) const;
    Q_INVOKABLE void copyRows(const QList<int>& rows, bool withHeaders = false) const;
    // The shown rows, in their order, as the export's CSV: "url", the fields and "error".
    // Page texts that a spreadsheet would take for a formula start with ' here and in the
    // copied rows.
    QString csvText() const;

signals:
    void resultChanged();
    void filterTextChanged();
    void sortChanged();
    void columnNamesChanged();
    void recordCountChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    ResultTableSource _source;
    QString _filterText;
};

} // namespace veltrane
