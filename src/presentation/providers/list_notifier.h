#pragma once

#include "domain/entities/stored_list.h"
#include "presentation/providers/async_notifier.h"
#include "presentation/providers/record_list_model.h"

namespace veltrane {

class AppState;

// An asynchronous notifier holding a list of records, shown to QML as a list model whose
// rows stay in place while a reload runs. The notifiers name their base with its namespace:
// the QML type registration reads the name as written and would not find it otherwise.
class ListNotifier : public veltrane::AsyncNotifier {
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel* model READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    QAbstractListModel* model() const { return _model; }
    int count() const { return _model->rowCount(); }

    Q_INVOKABLE QVariantMap get(int row) const { return _model->get(row); }

signals:
    void countChanged();
    // A short text for the window's message bar.
    void message(const QString& text);

protected:
    ListNotifier(AppState& state, QHash<int, QByteArray> roleNames, Delay delay);

    template <typename Record>
    void showRecords(const QList<Record>& records, RecordListModel::Row (*rowOf)(const Record&)) {
        QList<RecordListModel::Row> rows;
        rows.reserve(records.size());
        for (const Record& record : records)
            rows.append(rowOf(record));
        showRows(std::move(rows));
    }
    void showRows(QList<RecordListModel::Row> rows);
    template <typename Record>
    void appendRecords(const QList<Record>& records, RecordListModel::Row (*rowOf)(const Record&)) {
        QList<RecordListModel::Row> rows;
        rows.reserve(records.size());
        for (const Record& record : records)
            rows.append(rowOf(record));
        appendRows(std::move(rows));
    }
    void appendRows(QList<RecordListModel::Row> rows);
    RecordListModel& listModel() { return *_model; }

    // The readable records of a load; says once how many could not be read, if any.
    template <typename Record> QList<Record> report(StoredList<Record> list) {
        reportSkipped(list.skipped);
        return std::move(list.records);
    }
    void reportSkipped(int skipped);

    AppState& _state;

private:
    RecordListModel* _model;
};

} // namespace veltrane
