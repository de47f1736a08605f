/*
 * Holds the rows and turns each new list into the smallest steps a view can follow, so that
 * scrolling and selection survive an update. assign() first removes the rows whose id is gone,
 * then walks the new list from the top and lets placeRow() keep, move or insert each row. Each
 * change to the rows sits between its begin and end call, as Qt's model contract requires.
 */
#include "presentation/providers/record_list_model.h"

#include <QHash>

namespace veltrane {

RecordListModel::RecordListModel(QHash<int, QByteArray> roleNames, QObject* parent)
    : QAbstractListModel(parent)
    , _roleNames(std::move(roleNames)) {
    Q_ASSERT(_roleNames.contains(IdRole));
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // A role the row does not hold gives an invalid QVariant.
    return _rows[index.row()].value(role);
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
    return _roleNames;
}

bool RecordListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && _canFetchMore && _canFetchMore();
}

void RecordListModel::fetchMore(const QModelIndex& parent) {
    // Asked again here because a view may call this unprompted, and because _fetchMore is empty
    // until setMoreSource() has run.
    if (canFetchMore(parent))
        _fetchMore();
}

void RecordListModel::setMoreSource(std::function<bool()> canFetch, std::function<void()> fetch) {
    _canFetchMore = std::move(canFetch);
    _fetchMore = std::move(fetch);
}

void RecordListModel::append(QList<Row> rows) {
    if (rows.isEmpty())
        return;
    // Both ends are inclusive: 20 rows added to 50 take positions 50 to 69.
    beginInsertRows({}, int(_rows.size()), int(_rows.size() + rows.size() - 1));
    _rows.append(std::move(rows));
    endInsertRows();
}

QVariantMap RecordListModel::get(int row) const {
    QVariantMap values;
    if (row < 0 || row >= _rows.size())
        return values;
    for (auto name = _roleNames.cbegin(); name != _roleNames.cend(); ++name)
        values.insert(QString::fromLatin1(name.value()), _rows[row].value(name.key()));
    return values;
}

void RecordListModel::assign(QList<Row> rows) {
#ifndef QT_NO_DEBUG
    for (const Row& row : rows) {
        Q_ASSERT_X(row.size() == _roleNames.size(), "RecordListModel::assign",
                   "a row gives a value for every role, and only those");
        for (auto value = row.cbegin(); value != row.cend(); ++value)
            Q_ASSERT(_roleNames.contains(value.key()));
    }
#endif
    // Going from A, B, C to C, A, D: B is removed, C moves from 1 to 0, A is already in place and
    // D is inserted at 2.
    removeRowsMissingFrom(rows);
    for (qsizetype i = 0; i < rows.size(); ++i)
        placeRow(int(i), std::move(rows[i]));
    if (_rows.size() > rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(_rows.size() - 1));
        _rows.resize(rows.size());
        endRemoveRows();
    }
}

void RecordListModel::removeRowsMissingFrom(const QList<Row>& rows) {
    QHash<QString, int> wanted;
    for (const Row& row : rows)
        ++wanted[idOf(row)];
    // From the end, so that the positions still to visit do not shift.
    for (qsizetype i = _rows.size() - 1; i >= 0; --i) {
        // An id that is not wanted gets a count of zero here and its row goes. Counting also
        // settles duplicates: of two rows with one id, when one is wanted, the lower one stays.
        int& left = wanted[idOf(_rows[i])];
        if (left > 0) {
            --left;
            continue;
        }
        beginRemoveRows({}, int(i), int(i));
        _rows.removeAt(i);
        endRemoveRows();
    }
}

// Makes the row at position the given one: already there, moved up from further down, or new.
void RecordListModel::placeRow(int position, Row row) {
    // The search starts at position, so rows already placed are not taken again and a move always
    // goes upwards.
    const qsizetype found = findId(idOf(row), position);
    if (found < 0) {
        beginInsertRows({}, position, position);
        _rows.insert(position, std::move(row));
        endInsertRows();
        return;
    }
    if (found != position) {
        beginMoveRows({}, int(found), int(found), {}, position);
        _rows.move(found, position);
        endMoveRows();
    }
    // An unchanged row sends no signal, which spares its delegate an update.
    if (_rows[position] != row) {
        _rows[position] = std::move(row);
        emit dataChanged(index(position), index(position));
    }
}

qsizetype RecordListModel::findId(const QString& id, qsizetype from) const {
    for (qsizetype i = from; i < _rows.size(); ++i) {
        if (idOf(_rows[i]) == id)
            return i;
    }
    return -1;
}

} // namespace veltrane
