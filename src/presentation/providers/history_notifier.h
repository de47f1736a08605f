#pragma once

#include "domain/entities/scrape_history.h"
#include "presentation/providers/list_notifier.h"

#include <QCoroQmlTask>
#include <QTimer>
#include <chrono>
#include <optional>

namespace veltrane {

// The extraction history, newest first, a page at a time: the first page on load, the next
// one whenever a view scrolls to the end of what is held. A search text narrows it to the
// entries whose URL, instructions or a field name contain it, whatever the letter case.
class HistoryNotifier : public veltrane::ListNotifier {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    static constexpr int pageSize = 50;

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
        ErrorMessageRole,
        // The extraction gave no data.
        FailedRole,
        // The run's settings; undefined for an entry recorded before they were kept.
        ListModeRole,
        UseJavaScriptRole,
        LeanPageTextRole,
        // Next pages the run followed: a number; undefined when unknown.
        FollowNextRole,
        // How a list was read: "8 listing pages read, 9 model requests"; empty for one
        // request on one page.
        ListingTextRole,
        // What the list is missing, in one line; empty when nothing is.
        ListingWarningRole,
        // [{url, items}] of a listing read over its pages.
        ListingPagesRole,
    };
    Q_ENUM(Role)

    HistoryNotifier(AppState& state, Delay delay);

    // The entries read so far.
    const QList<ScrapeHistory>& held() const { return _held; }
    const QString& searchText() const { return _search; }
    void setSearchText(const QString& text);
    bool canLoadMore() const { return _next.has_value() && !_loadingMore; }

    // Loading, then the list read again, or the error state; never fails itself.
    QCoro::Task<> refreshAsync();
    QCoro::Task<> deleteItemAsync(QString id);
    QCoro::Task<> clearAsync();
    // The next page added after the held entries; a failure is told on the message bar.
    QCoro::Task<> loadMoreAsync();
    // Completes when the latest search has been shown.
    QCoro::Task<> searched();

    Q_INVOKABLE QCoro::QmlTask refresh() { return refreshAsync(); }
    Q_INVOKABLE QCoro::QmlTask deleteItem(const QString& id) { return deleteItemAsync(id); }
    Q_INVOKABLE QCoro::QmlTask clear() { return clearAsync(); }

signals:
    void searchTextChanged();
    void searchShown();

protected:
    // Reads as many entries as are held, a page at least, so that a refresh keeps the rows a
    // view has scrolled through.
    QCoro::Task<> fetch() override;

private:
    QCoro::Task<> search();
    void hold(QList<ScrapeHistory> history);

    QList<ScrapeHistory> _held;
    QString _search;
    std::optional<HistoryCursor> _next;
    // Bumped by every read that replaces the list, so that an older read ends unseen.
    int _generation = 0;
    bool _loadingMore = false;
    static constexpr std::chrono::milliseconds searchPause{150};
    QTimer _searchDelay;
    bool _searchRunning = false;
    bool _searchAgain = false; // the text changed while a search read ran
    std::optional<QCoro::Task<>> _searching;
    std::optional<QCoro::Task<>> _fetchingMore;
};

} // namespace veltrane
