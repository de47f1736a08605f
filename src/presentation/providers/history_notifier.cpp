/*
 * Keeps the history entries read so far in step with the rows of the list model, and reads them by
 * page, by search or all over again. Every read that replaces the list takes a new generation
 * number before it suspends and compares it afterwards, so the newest one decides what is shown.
 * Loading a further page takes no new number; it only checks that the list it started from is
 * still there. The cursor in _next is dropped when a replacing read begins and set again when its
 * result is accepted, which keeps pages of two different lists apart. Deleting and clearing change
 * the store first and then the held list through afterChange().
 */
#include "presentation/providers/history_notifier.h"

#include "domain/usecases/scrape_use_case.h"
#include "presentation/providers/app_state.h"
#include "presentation/providers/record_values.h"
#include <tessivo/exceptions.h>

#include <QCoroSignal>
#include <QLocale>
#include <algorithm>

namespace veltrane {

namespace {

// A new role needs an entry here, in the enum and in rowOf(): the model asserts in debug builds
// that a row has exactly these roles.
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
    {HistoryNotifier::ErrorMessageRole, "errorMessage"},
    {HistoryNotifier::FailedRole, "failed"},
    {HistoryNotifier::ListModeRole, "listMode"},
    {HistoryNotifier::UseJavaScriptRole, "useJavaScript"},
    {HistoryNotifier::LeanPageTextRole, "leanPageText"},
    {HistoryNotifier::FollowNextRole, "followNext"},
    {HistoryNotifier::ListingTextRole, "listingText"},
    {HistoryNotifier::ListingWarningRole, "listingWarning"},
    {HistoryNotifier::ListingPagesRole, "listingPages"},
};

// What the entry's list took, as the run's usage line says it.
QString listingText(const ScrapeHistory& entry) {
    ListingTally tally;
    tally.add(entry.listing());
    return tally.text();
}

// An entry without a listing gives an empty list, so QML can go over it without a test.
QVariantList listingPages(const ScrapeHistory& entry) {
    QVariantList pages;
    if (const auto& listing = entry.listing()) {
        for (const auto& page : listing->pages)
            pages << QVariantMap{{QStringLiteral("url"), page.url},
                                 {QStringLiteral("items"), qint64(page.items)}};
    }
    return pages;
}

RecordListModel::Row rowOf(const ScrapeHistory& entry) {
    // A fixed locale keeps the month names English whatever the system language, as in "Mar 5,
    // 14:07".
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime timestamp = record_values::toDateTime(entry.timestamp());
    const auto& settings = entry.runSettings();
    // Picks one flag by member pointer. Without settings it gives an invalid QVariant, which QML
    // sees as undefined, so "not known" stays apart from "off".
    const auto setting = [&](bool ScrapeHistory::RunSettings::*which) {
        return settings ? QVariant((*settings).*which) : QVariant();
    };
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
        {HistoryNotifier::CustomInstructionsRole, entry.customInstructions().value_or(QString())},
        {HistoryNotifier::ErrorMessageRole, entry.errorMessage().value_or(QString())},
        {HistoryNotifier::FailedRole, !entry.hasData()},
        {HistoryNotifier::ListModeRole, setting(&ScrapeHistory::RunSettings::listMode)},
        {HistoryNotifier::UseJavaScriptRole, setting(&ScrapeHistory::RunSettings::useJavaScript)},
        {HistoryNotifier::LeanPageTextRole, setting(&ScrapeHistory::RunSettings::leanPageText)},
        {HistoryNotifier::FollowNextRole, settings ? QVariant(settings->followNext) : QVariant()},
        {HistoryNotifier::ListingTextRole, listingText(entry)},
        {HistoryNotifier::ListingWarningRole, entry.listingWarning().value_or(QString())},
        {HistoryNotifier::ListingPagesRole, listingPages(entry)}};
}

} // namespace

HistoryNotifier::HistoryNotifier(AppState& state, Delay delay)
    : ListNotifier(state, roleNames, std::move(delay)) {
    // Typing sends one search per pause, not one per key.
    _searchDelay.setSingleShot(true);
    _searchDelay.setInterval(searchPause);
    connect(&_searchDelay, &QTimer::timeout, this, [this] {
        if (_searchRunning)
            _searchAgain = true; // the read in flight ends unseen, then the latest text runs
        else
            _searching.emplace(search());
    });
    // The model asks the first function before it calls the second, so a view at the end of the
    // list starts no second page read while one is running.
    listModel().setMoreSource([this] { return canLoadMore(); },
                              [this] { _fetchingMore.emplace(loadMoreAsync()); });
}

QCoro::Task<> HistoryNotifier::fetch() {
    // From here a page or search read already in flight is out of date and will drop its result.
    // If this read fails, the old rows stay but no further page can be loaded until a later read
    // succeeds.
    const int generation = ++_generation;
    // The cursor belongs to the list being replaced: a page read with it now would mix lists.
    _next.reset();
    ScraperRepository::HistoryQuery query;
    query.search = _search;
    // With 120 entries held it asks for 120, with 20 held for a full page of 50.
    query.limit = int(std::max<qsizetype>(pageSize, _held.size()));
    auto page = co_await _state.services().getHistoryUseCase().page(std::move(query));
    reportSkipped(page.skipped);
    if (generation != _generation)
        co_return; // a newer read shows its own list
    _next = page.next;
    hold(std::move(page.records));
}

void HistoryNotifier::setSearchText(const QString& text) {
    if (text == _search)
        return;
    _search = text;
    emit searchTextChanged();
    // Starting a running timer begins its interval again: texts set at 0, 100 and 200 ms lead to
    // one search, at 350 ms.
    _searchDelay.start();
}

// One read at a time: texts typed while it runs are not read; the latest one is, after it.
QCoro::Task<> HistoryNotifier::search() {
    _searchRunning = true;
    do {
        // Cleared before _search is copied into the query, so a text that arrives during the read
        // sets it again. With "a" being read while "ab" and then "abc" come due, the reads are "a"
        // and "abc".
        _searchAgain = false;
        const int generation = ++_generation;
        _next.reset();
        ScraperRepository::HistoryQuery query;
        query.search = _search;
        query.limit = pageSize;
        try {
            auto page = co_await _state.services().getHistoryUseCase().page(std::move(query));
            // In a do-while loop, continue goes to the condition: the loop runs again for a newer
            // text, and ends if another kind of read has taken over the list.
            if (generation != _generation || _searchAgain)
                continue;
            _next = page.next;
            hold(std::move(page.records));
            // Leaves an earlier error or loading state; when the state is data already, no
            // needless statusChanged() is sent.
            if (status() != AsyncStatus::Status::Data)
                setData();
        } catch (...) {
            if (generation == _generation && !_searchAgain)
                setError(std::current_exception());
        }
    } while (_searchAgain);
    // Lowered before the signal, because searched() wakes on it and tests this flag again.
    _searchRunning = false;
    emit searchShown();
}

QCoro::Task<> HistoryNotifier::searched() {
    // Tested again after each signal, since a new text may have started the timer in the meantime.
    while (_searchDelay.isActive() || _searchRunning)
        co_await qCoro(this, &HistoryNotifier::searchShown);
}

QCoro::Task<> HistoryNotifier::loadMoreAsync() {
    if (!canLoadMore())
        co_return;
    // Set before the first suspension, so canLoadMore() is false from the moment the read starts.
    _loadingMore = true;
    const int generation = _generation;
    ScraperRepository::HistoryQuery query;
    query.search = _search;
    query.limit = pageSize;
    query.after = _next;
    try {
        auto page = co_await _state.services().getHistoryUseCase().page(std::move(query));
        // Lowered even when the page turns out to be stale; otherwise the list that replaced this
        // one could never load more.
        _loadingMore = false;
        if (generation != _generation)
            co_return;
        _next = page.next;
        // The entries and their rows grow by the same records in the same order. On a failure
        // neither changes and _next stays, so reaching the end again asks for the same page.
        _held.append(page.records);
        appendRecords(page.records, rowOf);
    } catch (const std::exception& error) {
        _loadingMore = false;
        emit message(QStringLiteral("Error: ") + tessivo::errorText(error));
    }
}

QCoro::Task<> HistoryNotifier::refreshAsync() {
    co_await reload();
}

// The store goes first: if it fails, the exception reaches the caller and the list is untouched.
// The id is taken by value because it must outlive the suspensions, and the patch refers to it.
QCoro::Task<> HistoryNotifier::deleteItemAsync(QString id) {
    co_await _state.services().deleteHistoryItemUseCase().call(id);
    co_await afterChange([&] {
        QList<ScrapeHistory> kept = _held;
        kept.removeIf([&](const ScrapeHistory& entry) { return entry.id() == id; });
        hold(std::move(kept));
    });
}

QCoro::Task<> HistoryNotifier::clearAsync() {
    co_await _state.services().clearHistoryUseCase().call();
    co_await afterChange([&] {
        // Makes a page or search read still in flight stale, so it cannot put old entries back
        // into the emptied list.
        ++_generation;
        _next.reset();
        hold({});
    });
}

// Replaces entries and rows together; the model matches rows by id, so those that remain keep
// their place in the view.
void HistoryNotifier::hold(QList<ScrapeHistory> history) {
    _held = std::move(history);
    showRecords(_held, rowOf);
}

} // namespace veltrane
