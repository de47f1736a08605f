/*
 * Flattens a result's JSON into rows of a kind, a text and a depth, so that a plain list can show
 * nested data. Three lists run in step, one entry per row: _rows, _values with pointers to the
 * JSON behind the rows, and _spoken. After setResult(), rebuild() makes all rows anew, while
 * recordAdded() replaces only those from the new record's place on. For that, _starts holds the
 * first row of each record, and stays empty unless there are several. The copy methods go from a
 * row back to its JSON through _values.
 */
#include "presentation/widgets/result_rows_model.h"

#include "data/export/result_json.h"

#include <QClipboard>
#include <QGuiApplication>

namespace veltrane {

using tessivo::Json;

// A key as a heading: "salaryRange" reads "SALARY RANGE", "pageURL" "PAGE URL", "URLPath"
// "URL PATH"; a key with spaces or underscores keeps them.
QString ResultRowsModel::readableLabel(const QString& key) {
    QString label;
    label.reserve(key.size() + 4);
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        if (i > 0 && c.isUpper()) {
            const QChar before = key[i - 1];
            // A capital gets a space before it after a small letter or digit, so "item2Name" reads
            // "ITEM2 NAME", or when it follows a capital and precedes a small letter. In "URLPath"
            // that holds for P, with L before and a after, but not for R or L.
            const bool wordStarts = before.isLower() || before.isDigit();
            const bool acronymEnds =
                before.isUpper() && i + 1 < key.size() && key[i + 1].isLower();
            if (wordStarts || acronymEnds)
                label += u' ';
        }
        label += c;
    }
    return label.toUpper();
}

void ResultRowsModel::Rows::add(Row row, const Json* value, QString spokenText) {
    // Null and empty differ here: a null text means the row speaks what it shows, an empty one
    // that it stays silent. The value is kept as a bare pointer, so it must point into JSON that
    // outlives the row.
    if (spokenText.isNull())
        spokenText = row.text;
    rows.append(std::move(row));
    values.append(value);
    spoken.append(std::move(spokenText));
}

// Walks the JSON depth first. {"price": 5} at depth 0 gives a silent label "PRICE" at depth 0 and
// a value "5" at depth 1, spoken as "PRICE: 5". An empty object adds no rows.
void ResultRowsModel::Rows::addValue(const Json& value, int depth, const QString& context) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            const QString label = readableLabel(tessivo::fromUtf8(key));
            // A key over a single value is said with it, not on its own.
            const bool leaf = !member.is_object() && !member.is_array();
            add({QStringLiteral("label"), label, depth}, &member,
                leaf ? QStringLiteral("") : QString());
            addValue(member, depth + 1, label);
        }
    } else if (value.is_array()) {
        addArray(value, depth, context);
    } else {
        const QString text = result_json::displayText(value);
        add({QStringLiteral("value"), text, depth}, &value,
            context.isEmpty() ? text : context + QStringLiteral(": ") + text);
    }
}

void ResultRowsModel::Rows::addArray(const Json& array, int depth, const QString& context) {
    // A lone element is shown as if it stood there without its array, keeping depth and context.
    // Under "TAGS", [7] gives one value spoken "TAGS: 7", while [7, 8] gives the headings "ITEM 1"
    // and "ITEM 2" with a divider between, the values one level deeper and spoken "ITEM 1: 7" and
    // "ITEM 2: 8".
    const bool numbered = array.size() > 1;
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (i > 0)
            add({QStringLiteral("divider"), QString(), depth}, nullptr, QStringLiteral(""));
        const QString heading = numbered ? tr("ITEM %1").arg(i + 1) : QString();
        if (numbered)
            add({QStringLiteral("heading"), heading, depth}, &array[i]);
        addValue(array[i], numbered ? depth + 1 : depth, numbered ? heading : context);
    }
}

void ResultRowsModel::Rows::append(Rows&& more) {
    rows.append(std::move(more.rows));
    values.append(std::move(more.values));
    spoken.append(std::move(more.spoken));
}

void ResultRowsModel::setResult(RunResult* result) {
    if (result == _result)
        return;
    // Cuts the old result's connections to this model, so that its later signals cannot redraw
    // rows that now belong to another result.
    if (_result)
        disconnect(_result, nullptr, this, nullptr);
    _result = result;
    if (_result)
        _result->observe(this, &ResultRowsModel::rebuild, &ResultRowsModel::recordAdded);
    rebuild();
    emit resultChanged();
}

ResultRowsModel::Rows ResultRowsModel::numberedRows(qsizetype position) const {
    const ResultRecord& record = _shown.at(position);
    const QString heading = tr("ITEM %1").arg(position + 1);
    Rows rows;
    // The divider belongs to the record below it, so removing rows from a record's start takes its
    // divider along.
    if (position > 0)
        rows.add({QStringLiteral("divider"), QString(), 0}, nullptr, QStringLiteral(""));
    rows.add({QStringLiteral("heading"), heading, 0, record.url}, &record.data,
             heading + QStringLiteral(", ") + record.url);
    // A list page that gave no records says so under its heading rather than nothing.
    if (record.data.is_array() && record.data.empty())
        rows.add({QStringLiteral("value"), tr("No items"), 1}, nullptr,
                 heading + QStringLiteral(": ") + tr("No items"));
    else
        rows.addValue(record.data, 1, heading);
    return rows;
}

void ResultRowsModel::rebuild() {
    beginResetModel();
    _shown = _result ? _result->result() : ExtractionResult();
    Rows all;
    bool raw = false;
    // A raw row gets no JSON pointer; _raw tells valueText() and jsonText() to read its text from
    // _shown instead.
    if (_shown.size() == 1 && _shown.at(0).raw) {
        raw = true;
        all.add({QStringLiteral("raw"),
                 tr("Raw: %1").arg(result_json::displayText(_shown.at(0).data)), 0},
                nullptr);
    } else if (_shown.size() == 1) {
        all.addValue(_shown.at(0).data, 0);
    }
    _starts.clear();
    if (_shown.size() > 1) {
        for (qsizetype position = 0; position < _shown.size(); ++position) {
            // Noted before the record's rows are appended, so it is the index of the first of
            // them.
            _starts.append(int(all.rows.size()));
            all.append(numberedRows(position));
        }
    }
    _rows = std::move(all.rows);
    _values = std::move(all.values);
    _spoken = std::move(all.spoken);
    _raw = raw;
    endResetModel();
    emit rawChanged();
}

// A run's records come nearly in order (the pages in progress finish in any order), so a new
// record redraws only the records from its place on: those after it move down and are
// numbered anew. One that changes the shape (from one record to several) redraws the whole.
void ResultRowsModel::recordAdded(qsizetype position) {
    const qsizetype count = _result ? _result->result().size() : 0;
    // With two records, the one before was shown without a number, so its rows cannot be kept.
    // _starts must also describe exactly one record fewer than there are now; otherwise the shown
    // rows do not match the result just before this addition.
    if (count <= 2 || _starts.size() != count - 1 || position < 0 || position >= count) {
        rebuild();
        return;
    }
    _shown = _result->result();
    // Say three records start at rows 0, 4 and 9 of 14, and a new one arrives at position 1. first
    // is 4, rows 4 to 13 go, _starts shrinks to [0], and records 1 to 3 are built again. A record
    // added at the end has no start yet, so first is the row count and nothing is removed.
    const int first = position < _starts.size() ? _starts[position] : int(_rows.size());
    if (first < _rows.size()) {
        beginRemoveRows({}, first, int(_rows.size()) - 1);
        _rows.resize(first);
        _values.resize(first);
        _spoken.resize(first);
        endRemoveRows();
    }
    _starts.resize(position);
    Rows tail;
    for (qsizetype later = position; later < count; ++later) {
        // tail starts at row first of the model, so its own size so far is added to that.
        _starts.append(first + int(tail.rows.size()));
        tail.append(numberedRows(later));
    }
    // Each record gives at least its heading, so tail is not empty and the last index is not below
    // first.
    beginInsertRows({}, first, first + int(tail.rows.size()) - 1);
    _rows.append(std::move(tail.rows));
    _values.append(std::move(tail.values));
    _spoken.append(std::move(tail.spoken));
    endInsertRows();
}

QString ResultRowsModel::valueText(int row) const {
    // value() gives null for a row out of range as well as for one without JSON, such as a
    // divider. Both yield an empty text, except the raw row.
    const Json* value = _values.value(row);
    if (!value)
        return row >= 0 && row < _rows.size() && _raw ? result_json::displayText(_shown.at(0).data)
                                                      : QString();
    return result_json::displayText(*value);
}

QString ResultRowsModel::jsonText(int row) const {
    const Json* value = _values.value(row);
    if (!value)
        return row >= 0 && row < _rows.size() && _raw ? result_json::displayText(_shown.at(0).data)
                                                      : QString();
    // For a label or heading this is the whole member or item below it, written as JSON.
    return result_json::write(*value);
}

void ResultRowsModel::copy(int row, bool asJson) const {
    QGuiApplication::clipboard()->setText(asJson ? jsonText(row) : valueText(row));
}

int ResultRowsModel::rowCount(const QModelIndex& parent) const {
    // The rows form a flat list: nesting shows only in DepthRole, and no row has children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ResultRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row& row = _rows[index.row()];
    switch (role) {
    case KindRole:
        return row.kind;
    case TextRole:
        return row.text;
    case DepthRole:
        return row.depth;
    case DetailRole:
        return row.detail;
    case SpokenRole:
        return _spoken.value(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> ResultRowsModel::roleNames() const {
    return {{KindRole, "kind"},
            {TextRole, "text"},
            {DepthRole, "depth"},
            {DetailRole, "detail"},
            {SpokenRole, "spoken"}};
}

} // namespace veltrane
