/*
 * Flattens a RunResult's records into table rows and keeps them in step with it. A full redraw
 * runs rebuild under a model reset, while a single new or rerun record goes through recordAdded,
 * which inserts missing columns first and then the rows. _rowCounts has an entry for each record,
 * zeros included, and summing the entries before a position gives that record's first row, so it
 * must change together with _rows.
 */
#include "presentation/widgets/result_table_source.h"

#include <numeric>

namespace veltrane {

void ResultTableSource::setResult(RunResult* result) {
    if (result == _result)
        return;
    // Without this the previous result's signals would still reach the slots here and be applied
    // to the new one.
    if (_result)
        disconnect(_result, nullptr, this, nullptr);
    _result = result;
    if (_result)
        _result->observe(this, &ResultTableSource::rebuild, &ResultTableSource::recordAdded,
                         &ResultTableSource::recordReplaced);
    rebuild();
}

QList<ResultTableSource::Row> ResultTableSource::rowsOf(const ResultRecord& record) const {
    // A failure makes one row with no cells; data() and the CSV code fill in the missing ones.
    if (record.failed())
        return {Row{record.url, {}, record.errorText(), true}};
    QList<Row> rows;
    const QStringList urls = record.itemUrls();
    const QList<const tessivo::Json*> items = record.items();
    // An empty list makes no rows. itemUrls() must give at least as many entries as items(), as
    // both are read by the same index.
    for (qsizetype i = 0; i < items.size(); ++i)
        rows << Row{urls[i], rowCells(*items[i], _fields), {}, false};
    return rows;
}

void ResultTableSource::rebuild() {
    // Taken before the fields are cleared, so that the names are announced only if they really
    // differ.
    const QStringList oldNames = columnNames();
    beginResetModel();
    _rows.clear();
    _rowCounts.clear();
    _fields.clear();
    _errorColumn = false;
    // Also null once the result is destroyed, since QPointer clears before destroyed() is emitted;
    // the table then ends up empty.
    if (_result) {
        const ExtractionResult& result = _result->result();
        _fields = resultColumns(result, _result->fields());
        for (const auto& record : result.records()) {
            const QList<Row> rows = rowsOf(*record);
            _errorColumn = _errorColumn || record->failed();
            _rows << rows;
            _rowCounts << int(rows.size());
        }
    }
    endResetModel();
    if (columnNames() != oldNames)
        emit columnNamesChanged();
}

void ResultTableSource::addColumnsFor(const ResultRecord& record) {
    QStringList fields = _fields;
    addColumnsOf(record, fields);
    if (fields.size() > _fields.size()) {
        // New keys go after the field columns, before the error column.
        const int first = 1 + int(_fields.size());
        // With two fields and one new key, first is 3 and column 3 is inserted; an error column
        // there moves to 4. Existing rows keep their shorter cell lists.
        beginInsertColumns({}, first, first + int(fields.size() - _fields.size()) - 1);
        _fields = fields;
        endInsertColumns();
        emit columnNamesChanged();
    }
    if (record.failed() && !_errorColumn) {
        // Counted before the flag is set, so it is the index the new last column gets.
        const int last = columnCount();
        beginInsertColumns({}, last, last);
        _errorColumn = true;
        endInsertColumns();
        emit columnNamesChanged();
    }
}

void ResultTableSource::recordAdded(qsizetype position) {
    const ResultRecord& record = _result->result().at(position);
    // Columns come first because rowsOf lays the cells out by _fields.
    addColumnsFor(record);
    const QList<Row> rows = rowsOf(record);
    // With row counts 1, 3, 2 and position 2, the record's rows start at row 4.
    const int first = std::accumulate(_rowCounts.begin(), _rowCounts.begin() + position, 0);
    // Stored even when zero, or later positions would no longer match their counts.
    _rowCounts.insert(position, int(rows.size()));
    if (rows.isEmpty())
        return;
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (qsizetype i = 0; i < rows.size(); ++i)
        _rows.insert(first + i, rows[i]);
    endInsertRows();
}

// The record's old rows go and its new ones come in their place.
void ResultTableSource::recordReplaced(qsizetype position) {
    const int first = std::accumulate(_rowCounts.begin(), _rowCounts.begin() + position, 0);
    const int old = _rowCounts.at(position);
    // A record that made no rows has no valid range to remove.
    if (old > 0) {
        beginRemoveRows({}, first, first + old - 1);
        _rows.remove(first, old);
        endRemoveRows();
    }
    // recordAdded inserts a fresh count at this position, so the old one must go first.
    _rowCounts.removeAt(position);
    recordAdded(position);
}

QStringList ResultTableSource::columnNames() const {
    QStringList names{tr("URL")};
    names << _fields;
    if (_errorColumn)
        names << tr("Error");
    return names;
}

int ResultTableSource::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

int ResultTableSource::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1 + int(_fields.size()) + (_errorColumn ? 1 : 0);
}

QVariant ResultTableSource::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row& row = _rows[index.row()];
    const int column = index.column();
    const bool errorColumn = _errorColumn && column == columnCount() - 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (column == 0)
            return row.url;
        if (errorColumn)
            return row.error;
        // Column 0 is the URL, so field cells start one lower; value() gives an empty cell where
        // the row is shorter.
        return row.cells.value(column - 1).text;
    case NumberRole:
        return column > 0 && !errorColumn && row.cells.value(column - 1).number;
    case FailedRole:
        return row.failed;
    case ColumnNameRole:
        return columnNames().value(column);
    default:
        return {};
    }
}

QVariant ResultTableSource::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return columnNames().value(section);
    return section + 1;
}

QStringList ResultTableSource::spreadsheetCells(int row) const {
    const Row& shown = _rows.at(row);
    QStringList cells{spreadsheetSafe(shown.url)};
    for (qsizetype column = 0; column < _fields.size(); ++column)
        cells << spreadsheetCell(shown.cells.value(column));
    if (_errorColumn)
        cells << spreadsheetSafe(shown.error);
    return cells;
}

QString ResultTableSource::csvLine(int row) const {
    const Row& shown = _rows.at(row);
    QList<ResultCell> cells = shown.cells;
    // Pads a short or failed row to one cell per field.
    cells.resize(_fields.size());
    return veltrane::csvLine(shown.url, cells, shown.error);
}

} // namespace veltrane
