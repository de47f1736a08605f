#include "presentation/providers/history_notifier.h"

#include "presentation/providers/app_state.h"
#include "presentation/providers/record_values.h"

#include <QLocale>

namespace veltrane {

namespace {

const QHash<int, QByteArray> roleNames = {
    {HistoryNotifier::EntryIdRole, "entryId"},
    {HistoryNotifier::UrlRole, "url"},
    {HistoryNotifier::TimestampRole, "timestamp"},
    {HistoryNotifier::DateTextRole, "dateText"},
    {HistoryNotifier::ResultDataRole, "resultData"},
    {HistoryNotifier::FieldNamesRole, "fieldNames"},
    {HistoryNotifier::FieldTypesRole, "fieldTypes"},
    {HistoryNotifier::FieldCountRole, "fieldCount"},
    {HistoryNotifier::CustomInstructionsRole, "customInstructions"},
};

RecordListModel::Row rowOf(const ScrapeHistory& entry) {
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime timestamp = record_values::toDateTime(entry.timestamp());
    return {
        {HistoryNotifier::EntryIdRole, entry.id()},
        {HistoryNotifier::UrlRole, entry.url()},
        {HistoryNotifier::TimestampRole, timestamp},
        {HistoryNotifier::DateTextRole,
         english.toString(timestamp, QStringLiteral("MMM d, HH:mm"))},
        {HistoryNotifier::ResultDataRole, entry.resultData()},
        {HistoryNotifier::FieldNamesRole, entry.schema().names()},
        {HistoryNotifier::FieldTypesRole, record_values::typesOf(entry.schema())},
        {HistoryNotifier::FieldCountRole, int(entry.schema().size())},
        {HistoryNotifier::CustomInstructionsRole, entry.customInstructions().value_or(QString())}};
}

} // namespace

HistoryNotifier::HistoryNotifier(AppState& state, Delay delay)
    : ListNotifier(state, roleNames, std::move(delay)) {}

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
