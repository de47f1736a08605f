#pragma once

#include "domain/entities/scrape_history.h"
#include "presentation/providers/list_notifier.h"

#include <QCoroQmlTask>

namespace veltrane {

// The extraction history, newest first.
class HistoryNotifier : public ListNotifier {
    Q_OBJECT

public:
    // The roles of its list model, each beside its value in rowOf().
    enum Role {
        EntryIdRole = RecordListModel::IdRole,
        UrlRole,
        TimestampRole,
        DateTextRole,
        ResultDataRole,
        FieldNamesRole,
        FieldTypesRole,
        FieldCountRole,
        CustomInstructionsRole,
    };
    Q_ENUM(Role)

    HistoryNotifier(AppState& state, Delay delay);

    const QList<ScrapeHistory>& held() const { return _held; }

    // Loading, then the list read again, or the error state; never fails itself.
    QCoro::Task<> refreshAsync();
    QCoro::Task<> deleteItemAsync(QString id);
    QCoro::Task<> clearAsync();

    Q_INVOKABLE QCoro::QmlTask refresh() { return refreshAsync(); }
    Q_INVOKABLE QCoro::QmlTask deleteItem(const QString& id) { return deleteItemAsync(id); }
    Q_INVOKABLE QCoro::QmlTask clear() { return clearAsync(); }

protected:
    QCoro::Task<> fetch() override;

private:
    void hold(QList<ScrapeHistory> history);

    QList<ScrapeHistory> _held;
};

} // namespace veltrane
