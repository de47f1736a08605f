#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QVariantMap>
#include <functional>

namespace veltrane {

// A notifier's list as QML sees it: one row per record, one named role per value. Each kind
// of record numbers its roles in an enum, the record's id as IdRole, and gives every value
// beside its role. A new list is merged in with row inserts, removals, moves and changes, so
// views keep their place through every update.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // Every kind's first role: the record's id, by which rows are matched.
    static constexpr int IdRole = Qt::UserRole;
    // A record's values by role.
    using Row = QMap<int, QVariant>;

    // roleNames: every role the rows hold, IdRole among them.
    RecordListModel(QHash<int, QByteArray> roleNames, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // A view that reaches the last row asks for more; the owner says whether there is more and
    // appends it when it arrives.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void setMoreSource(std::function<bool()> canFetch, std::function<void()> fetch);

    void assign(QList<Row> rows);
    // Adds rows after the last one.
    void append(QList<Row> rows);
    // The row's values by role name; empty for a row that does not exist.
    QVariantMap get(int row) const;

private:
    static QString idOf(const Row& row) { return row.value(IdRole).toString(); }
    void removeRowsMissingFrom(const QList<Row>& rows);
    void placeRow(int position, Row row);
    qsizetype findId(const QString& id, qsizetype from) const;

    QHash<int, QByteArray> _roleNames;
    QList<Row> _rows;
    std::function<bool()> _canFetchMore;
    std::function<void()> _fetchMore;
};

} // namespace veltrane
