#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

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
    static QString idOf(const Row& row) { return row.first().toString(); }
    void removeRowsMissingFrom(const QList<Row>& rows);
    void placeRow(int position, Row row);
    qsizetype findId(const QString& id, qsizetype from) const;

    QList<QByteArray> _roleNames;
    QList<Row> _rows;
    std::function<bool()> _canFetchMore;
    std::function<void()> _fetchMore;
};

} // namespace veltrane
