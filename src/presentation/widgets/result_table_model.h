#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// A result as a table: one row per URL, or per record of a URL's list (the URL repeated), a
// leading URL column, then one column per field: the given fields in their order, then any
// further key in the order it first appears. A URL that gave no data is a row with its reason
// in the first field's place. The rows shown are those whose cells hold the filter text (in
// any case), in the order of the sort column, or the result's order when unsorted.
class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text MEMBER _text WRITE setText NOTIFY textChanged)
    // The URL of each page in the result, in its order.
    Q_PROPERTY(QStringList urls MEMBER _urls WRITE setUrls NOTIFY urlsChanged)
    // The schema's field names, in its order.
    Q_PROPERTY(QStringList fields MEMBER _fields WRITE setFields NOTIFY fieldsChanged)
    // [{ "url": ..., "reason": ... }] for the pages that failed.
    Q_PROPERTY(QVariantList failures MEMBER _failures WRITE setFailures NOTIFY failuresChanged)
    Q_PROPERTY(QString filterText MEMBER _filterText WRITE setFilterText NOTIFY filterTextChanged)
    // -1: the result's order.
    Q_PROPERTY(int sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder NOTIFY sortChanged)
    // How many rows there are before the filter.
    Q_PROPERTY(int recordCount READ recordCount NOTIFY recordCountChanged)
    Q_PROPERTY(QStringList columnNames READ columnNames NOTIFY columnNamesChanged)

public:
    enum Role { FailedRole = Qt::UserRole, ColumnNameRole };
    Q_ENUM(Role)

    using QAbstractTableModel::QAbstractTableModel;

    void setText(const QString& text);
    void setUrls(const QStringList& urls);
    void setFields(const QStringList& fields);
    void setFailures(const QVariantList& failures);
    void setFilterText(const QString& text);

    int sortColumn() const { return _sortColumn; }
    Qt::SortOrder sortOrder() const { return _sortOrder; }
    int recordCount() const { return int(_records.size()); }
    QStringList columnNames() const { return _columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // A click on a column's header: sorted by it ascending, then descending, then unsorted.
    Q_INVOKABLE void toggleSort(int column);
    Q_INVOKABLE QString cell(int row, int column) const;
    // The shown rows `rows` (in the table's order, whatever the order given) as tab-separated
    // lines, tabs and line breaks in a cell turned to spaces, so that they paste into a
    // spreadsheet row for row.
    Q_INVOKABLE QString rowsAsTsv(const QList<int>& rows) const;
    Q_INVOKABLE void copyRows(const QList<int>& rows) const;
    // The shown rows, in their order, as the export's CSV: "url", the fields and "error".
    // Page texts that a spreadsheet would take for a formula start with ' here and in the
    // copied rows.
    QString csvText() const;

signals:
    void textChanged();
    void urlsChanged();
    void fieldsChanged();
    void failuresChanged();
    void filterTextChanged();
    void sortChanged();
    void columnNamesChanged();
    void recordCountChanged();

private:
    struct Record {
        QStringList cells; // the URL, then one per field
        bool failed = false;
    };

    void rebuild();
    void arrange();

    QString _text;
    QStringList _urls;
    QStringList _fields;
    QVariantList _failures;
    QString _filterText;
    int _sortColumn = -1;
    Qt::SortOrder _sortOrder = Qt::AscendingOrder;

    QStringList _columns;
    QList<Record> _records;
    QList<int> _shown; // indexes into _records, as shown
};

} // namespace veltrane
