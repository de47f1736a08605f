#include "presentation/widgets/result_table_model.h"

#include <QClipboard>
#include <QCollator>
#include <QGuiApplication>
#include <algorithm>
#include <optional>

namespace veltrane {

namespace {

std::optional<double> numberIn(const QString& text) {
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

ResultTableModel::ResultTableModel(QObject* parent)
    : QSortFilterProxyModel(parent) {
    setSourceModel(&_source);
    // Sorted by hand: a click sorts, a new row finds its place, nothing sorts on its own.
    setDynamicSortFilter(true);
    sort(-1);
    connect(&_source, &ResultTableSource::columnNamesChanged, this,
            &ResultTableModel::columnNamesChanged);
    const auto countChanged = [this] { emit recordCountChanged(); };
    connect(&_source, &QAbstractItemModel::rowsInserted, this, countChanged);
    connect(&_source, &QAbstractItemModel::rowsRemoved, this, countChanged);
    connect(&_source, &QAbstractItemModel::modelReset, this, countChanged);
    // A sort column the new columns no longer have goes.
    connect(&_source, &QAbstractItemModel::modelReset, this, [this] {
        if (sortColumn() >= _source.columnCount()) {
            sort(-1);
            emit sortChanged();
        }
    });
}

void ResultTableModel::setResult(RunResult* result) {
    if (result == _source.result())
        return;
    _source.setResult(result);
    emit resultChanged();
}

void ResultTableModel::setFilterText(const QString& text) {
    if (text == _filterText)
        return;
    _filterText = text;
    invalidateRowsFilter();
    emit filterTextChanged();
}

QHash<int, QByteArray> ResultTableModel::roleNames() const {
    return {{Qt::DisplayRole, "display"},
            {Qt::ToolTipRole, "toolTip"},
            {FailedRole, "failed"},
            {ColumnNameRole, "columnName"}};
}

bool ResultTableModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (_filterText.isEmpty())
        return true;
    for (int column = 0; column < _source.columnCount(); ++column) {
        if (_source.index(sourceRow, column)
                .data(Qt::DisplayRole)
                .toString()
                .contains(_filterText, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Numbers by value when both cells hold one, else texts in the reading order of the user's
// language; empty cells last either way; ties keep the result's order (the sort is stable).
bool ResultTableModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QString a = left.data(Qt::DisplayRole).toString();
    const QString b = right.data(Qt::DisplayRole).toString();
    const bool descending = sortOrder() == Qt::DescendingOrder;
    if (a.isEmpty() != b.isEmpty())
        return descending ? a.isEmpty() : b.isEmpty();
    const auto x = numberIn(a);
    const auto y = numberIn(b);
    if (x && y)
        return *x < *y;
    static thread_local QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return naturalCompare(a, b, collator) < 0;
}

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The end of the run of digits, or of other characters, that starts at `from`.
qsizetype runEnd(QStringView text, qsizetype from) {
    const bool digits = isAsciiDigit(text[from]);
    qsizetype end = from + 1;
    while (end < text.size() && isAsciiDigit(text[end]) == digits)
        ++end;
    return end;
}

} // namespace

// Runs of digits by their value, the text between them in the collator's order: "Product 2"
// before "Product 10" whether or not the collation library offers a numeric mode (without
// ICU, Qt's does not).
int ResultTableModel::naturalCompare(QStringView a, QStringView b, const QCollator& collator) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const qsizetype endA = runEnd(a, i);
        const qsizetype endB = runEnd(b, j);
        QStringView runA = a.sliced(i, endA - i);
        QStringView runB = b.sliced(j, endB - j);
        int order = 0;
        if (isAsciiDigit(runA[0]) && isAsciiDigit(runB[0])) {
            while (runA.size() > 1 && runA[0] == u'0')
                runA = runA.sliced(1);
            while (runB.size() > 1 && runB[0] == u'0')
                runB = runB.sliced(1);
            order = runA.size() != runB.size() ? (runA.size() < runB.size() ? -1 : 1)
                                               : runA.compare(runB);
        } else {
            order = collator.compare(runA, runB);
        }
        if (order != 0)
            return order < 0 ? -1 : 1;
        i = endA;
        j = endB;
    }
    return int(i < a.size()) - int(j < b.size());
}

void ResultTableModel::toggleSort(int column) {
    if (column >= _source.columnCount())
        column = -1;
    if (column != sortColumn())
        sort(column, Qt::AscendingOrder);
    else if (sortOrder() == Qt::AscendingOrder)
        sort(column, Qt::DescendingOrder);
    else
        sort(-1);
    emit sortChanged();
}

QString ResultTableModel::cell(int row, int column) const {
    return data(index(row, column), Qt::DisplayRole).toString();
}

QString ResultTableModel::rowsAsTsv(const QList<int>& rows, bool withHeaders) const {
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Each cell keeps to its line and its column, whatever it holds.
    const auto line = [](QStringList cells) {
        for (QString& cell : cells) {
            cell.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            cell.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        }
        return cells.join(u'\t') + u'\n';
    };
    QString out;
    if (withHeaders)
        out += line(columnNames());
    for (int row : std::as_const(sorted)) {
        if (row < 0 || row >= rowCount())
            continue;
        out += line(_source.spreadsheetCells(mapToSource(index(row, 0)).row()));
    }
    return out;
}

void ResultTableModel::copyRows(const QList<int>& rows, bool withHeaders) const {
    QGuiApplication::clipboard()->setText(rowsAsTsv(rows, withHeaders));
}

QString ResultTableModel::csvText() const {
    QString text = csvHeader(_source.fieldColumns());
    for (int row = 0; row < rowCount(); ++row)
        text += _source.csvLine(mapToSource(index(row, 0)).row());
    return text;
}

} // namespace veltrane
