#include "presentation/widgets/result_table_model.h"

#include "data/export/result_format.h"
#include "presentation/widgets/result_rows_model.h"

#include <QClipboard>
#include <QCollator>
#include <QGuiApplication>
#include <algorithm>
#include <optional>

namespace veltrane {

using tessivo::Json;

namespace {

// A list of plain values reads as "a; b"; anything deeper as compact JSON.
QString cellText(const Json& value) {
    if (value.is_null())
        return {};
    if (value.is_array() && std::none_of(value.begin(), value.end(),
                                         [](const Json& item) { return item.is_structured(); })) {
        QStringList items;
        for (const Json& item : value)
            items << ResultRowsModel::displayText(item);
        return items.join(QStringLiteral("; "));
    }
    return ResultRowsModel::displayText(value);
}

std::optional<double> numberIn(const QString& text) {
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// A page's text never reaches a spreadsheet as a formula; numbers stay numbers.
QString spreadsheetCell(const QString& text) {
    return numberIn(text) ? text : spreadsheetSafe(text);
}

} // namespace

void ResultTableModel::setText(const QString& text) {
    if (text == _text)
        return;
    _text = text;
    emit textChanged();
    rebuild();
}

void ResultTableModel::setUrls(const QStringList& urls) {
    if (urls == _urls)
        return;
    _urls = urls;
    emit urlsChanged();
    rebuild();
}

void ResultTableModel::setFields(const QStringList& fields) {
    if (fields == _fields)
        return;
    _fields = fields;
    emit fieldsChanged();
    rebuild();
}

void ResultTableModel::setFailures(const QVariantList& failures) {
    if (failures == _failures)
        return;
    _failures = failures;
    emit failuresChanged();
    rebuild();
}

void ResultTableModel::setFilterText(const QString& text) {
    if (text == _filterText)
        return;
    _filterText = text;
    emit filterTextChanged();
    // Rows come and go and move: a reset, which also drops a selection that would no longer
    // point at the same rows.
    beginResetModel();
    arrange();
    endResetModel();
}

void ResultTableModel::rebuild() {
    beginResetModel();
    const QStringList oldColumns = _columns;
    _records.clear();
    _columns = {tr("URL")};
    Json result;
    try {
        result = ResultRowsModel::parseKeepingNumbers(_text);
    } catch (const Json::exception&) {
        // Not JSON: nothing to put in columns.
        result = Json(Json::value_t::discarded);
    }
    // Each URL's data: the result itself for one URL, else the array's elements in URL order.
    QList<const Json*> perUrl;
    if (_urls.size() <= 1 || !result.is_array()) {
        perUrl << &result;
    } else {
        for (const Json& item : result)
            perUrl << &item;
    }
    QStringList fields = _fields;
    const auto addKeys = [&fields](const Json& object) {
        for (const auto& [key, value] : object.items()) {
            const QString name = tessivo::fromUtf8(key);
            if (!fields.contains(name))
                fields << name;
        }
    };
    for (const Json* data : std::as_const(perUrl)) {
        if (data->is_object())
            addKeys(*data);
        else if (data->is_array())
            for (const Json& record : *data)
                if (record.is_object())
                    addKeys(record);
    }
    _columns << fields;

    QHash<QString, QString> reasons;
    for (const QVariant& failure : std::as_const(_failures)) {
        const auto map = failure.toMap();
        reasons.insert(map.value(QStringLiteral("url")).toString(),
                       map.value(QStringLiteral("reason")).toString());
    }
    const auto recordOf = [&fields](const QString& url, const Json& object) {
        Record record;
        record.cells.reserve(fields.size() + 1);
        record.cells << url;
        for (const QString& field : fields) {
            const auto found = object.find(tessivo::toUtf8(field));
            record.cells << (found == object.end() ? QString() : cellText(*found));
        }
        return record;
    };
    for (qsizetype i = 0; i < perUrl.size(); ++i) {
        const QString url = _urls.value(i);
        const Json& data = *perUrl[i];
        if (data.is_object()) {
            _records << recordOf(url, data);
        } else if (data.is_array()) {
            for (const Json& item : data)
                _records << (item.is_object() ? recordOf(url, item)
                                              : Record{{url, cellText(item)}});
        } else if (data.is_null() && !url.isEmpty()) {
            Record failed{{url, reasons.value(url, tr("No data"))}, true};
            _records << failed;
        } else if (!data.is_discarded() && !data.is_null()) {
            _records << Record{{url, cellText(data)}};
        }
    }
    for (Record& record : _records) {
        while (record.cells.size() < _columns.size())
            record.cells << QString();
    }
    if (_sortColumn >= _columns.size()) {
        _sortColumn = -1;
        emit sortChanged();
    }
    arrange();
    endResetModel();
    if (oldColumns != _columns)
        emit columnNamesChanged();
    emit recordCountChanged();
}

// The filter, then the sort: numbers by value when both cells hold one, else texts in the
// reading order of the user's language; ties keep the result's order.
void ResultTableModel::arrange() {
    _shown.clear();
    for (int i = 0; i < _records.size(); ++i) {
        if (_filterText.isEmpty() || std::any_of(_records[i].cells.begin(), _records[i].cells.end(),
                                                 [this](const QString& c) {
                                                     return c.contains(_filterText,
                                                                       Qt::CaseInsensitive);
                                                 }))
            _shown << i;
    }
    if (_sortColumn < 0)
        return;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    const int column = _sortColumn;
    const bool descending = _sortOrder == Qt::DescendingOrder;
    std::stable_sort(_shown.begin(), _shown.end(), [&](int a, int b) {
        const QString& left = _records[a].cells[column];
        const QString& right = _records[b].cells[column];
        // Empty cells last either way.
        if (left.isEmpty() != right.isEmpty())
            return right.isEmpty();
        int order = 0;
        const auto x = numberIn(left);
        const auto y = numberIn(right);
        if (x && y)
            order = *x < *y ? -1 : (*y < *x ? 1 : 0);
        else
            order = collator.compare(left, right);
        return descending ? order > 0 : order < 0;
    });
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_shown.size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_columns.size());
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Record& record = _records[_shown[index.row()]];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return record.cells.value(index.column());
    case FailedRole:
        return record.failed;
    case ColumnNameRole:
        return _columns.value(index.column());
    default:
        return {};
    }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return _columns.value(section);
    return section + 1;
}

QHash<int, QByteArray> ResultTableModel::roleNames() const {
    return {{Qt::DisplayRole, "display"},
            {Qt::ToolTipRole, "toolTip"},
            {FailedRole, "failed"},
            {ColumnNameRole, "columnName"}};
}

void ResultTableModel::sort(int column, Qt::SortOrder order) {
    if (column >= _columns.size())
        column = -1;
    if (column == _sortColumn && order == _sortOrder)
        return;
    _sortColumn = column;
    _sortOrder = order;
    // Rows come and go and move: a reset, which also drops a selection that would no longer
    // point at the same rows.
    beginResetModel();
    arrange();
    endResetModel();
    emit sortChanged();
}

void ResultTableModel::toggleSort(int column) {
    if (column != _sortColumn)
        sort(column, Qt::AscendingOrder);
    else if (_sortOrder == Qt::AscendingOrder)
        sort(column, Qt::DescendingOrder);
    else
        sort(-1);
}

QString ResultTableModel::cell(int row, int column) const {
    return data(index(row, column), Qt::DisplayRole).toString();
}

QString ResultTableModel::rowsAsTsv(const QList<int>& rows) const {
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QString out;
    for (int row : std::as_const(sorted)) {
        if (row < 0 || row >= _shown.size())
            continue;
        QStringList cells = _records[_shown[row]].cells;
        for (QString& cell : cells) {
            cell = spreadsheetCell(cell);
            cell.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            cell.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        }
        out += cells.join(u'\t') + u'\n';
    }
    return out;
}

QString ResultTableModel::csvText() const {
    QStringList header{QStringLiteral("url")};
    for (qsizetype column = 1; column < _columns.size(); ++column)
        header << spreadsheetSafe(_columns[column]);
    header << QStringLiteral("error");
    QString text = csvRow(header);
    for (int index : _shown) {
        const Record& record = _records[index];
        QStringList cells;
        for (const QString& cell : record.cells)
            cells << spreadsheetCell(cell);
        QString error;
        if (record.failed) {
            error = cells.value(1);
            for (qsizetype column = 1; column < cells.size(); ++column)
                cells[column].clear();
        }
        cells << error;
        text += csvRow(cells);
    }
    return text;
}

void ResultTableModel::copyRows(const QList<int>& rows) const {
    QGuiApplication::clipboard()->setText(rowsAsTsv(rows));
}

} // namespace veltrane
