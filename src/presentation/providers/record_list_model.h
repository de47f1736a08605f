#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

namespace veltrane {

// A notifier's list as QML sees it: one row per record, one named role per value, the
// record's id first. A new list is merged in with row inserts, removals, moves and changes,
// so views keep their place through every update.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // A record's values in the order of the role names.
    using Row = QVariantList;

    RecordListModel(QList<QByteArray> roleNames, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void assign(QList<Row> rows);
    // The row's values by role name; empty for a row that does not exist.
    QVariantMap get(int row) const;

private:
    static QString idOf(const Row& row) { return row.first().toString(); }
    void removeRowsMissingFrom(const QList<Row>& rows);
    void placeRow(int position, Row row);
    qsizetype findId(const QString& id, qsizetype from) const;

    QList<QByteArray> _roleNames;
    QList<Row> _rows;
};

} // namespace veltrane
