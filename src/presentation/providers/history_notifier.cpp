#include "presentation/providers/history_notifier.h"

#include "presentation/providers/app_state.h"
#include "presentation/providers/record_values.h"

#include <QLocale>

namespace veltrane {

namespace {

RecordListModel::Row rowOf(const ScrapeHistory& entry) {
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime timestamp = record_values::toDateTime(entry.timestamp());
    return {entry.id(),
            entry.url(),
            timestamp,
            english.toString(timestamp, QStringLiteral("MMM d, HH:mm")),
            entry.resultData(),
            entry.schema().names(),
            record_values::typesOf(entry.schema()),
            int(entry.schema().size()),
            entry.customInstructions().value_or(QString()),
            entry.errorMessage().value_or(QString())};
}

} // namespace

HistoryNotifier::HistoryNotifier(AppState& state, Delay delay)
    : ListNotifier(state,
                   {"entryId", "url", "timestamp", "dateText", "resultData", "fieldNames",
                    "fieldTypes", "fieldCount", "customInstructions", "errorMessage"},
                   std::move(delay)) {}

QCoro::Task<> HistoryNotifier::fetch() {
    hold(report(co_await _state.getHistoryUseCase().list()));
}

QCoro::Task<> HistoryNotifier::refreshAsync() {
    co_await reload();
}

QCoro::Task<> HistoryNotifier::deleteItemAsync(QString id) {
    co_await _state.deleteHistoryItemUseCase().call(id);
    co_await afterChange([&] {
        QList<ScrapeHistory> kept = _held;
        kept.removeIf([&](const ScrapeHistory& entry) { return entry.id() == id; });
        hold(std::move(kept));
    });
}

QCoro::Task<> HistoryNotifier::clearAsync() {
    co_await _state.clearHistoryUseCase().call();
    co_await afterChange([&] { hold({}); });
}

void HistoryNotifier::hold(QList<ScrapeHistory> history) {
    _held = std::move(history);
    showRecords(_held, rowOf);
}

} // namespace veltrane
