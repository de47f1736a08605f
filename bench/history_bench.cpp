// History store benchmark: in a history of 10,000 and 100,000 entries of realistic size (a 2 KB
// result each) in the real database of a throw-away data folder, times a save, the first page
// the window shows, a search and a whole listing; then times taking over a preferences file of
// 20,000 entries from earlier versions.
#include "data/repositories/list_database.h"
#include "data/repositories/preferences_store.h"
#include "data/repositories/scraper_repository_impl.h"
#include "history_fixture.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace veltrane;

namespace {

template <typename T> T awaitNow(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

void awaitNow(QCoro::Task<> task) {
    QCoro::waitFor(std::move(task));
}

struct Figures {
    double median;
    double worst;
};

Figures summarise(QList<double> millis) {
    std::sort(millis.begin(), millis.end());
    return {millis[millis.size() / 2], millis.last()};
}

// Runs work rounds times and gives the median and worst time in ms.
template <typename Work> Figures timed(int rounds, Work work) {
    QList<double> millis;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        work(round);
        millis << timer.nsecsElapsed() / 1e6;
    }
    return summarise(millis);
}

ScraperRepository::HistoryQuery query(const QString& search, int limit = 50) {
    ScraperRepository::HistoryQuery query;
    query.search = search;
    query.limit = limit;
    return query;
}

void measure(int entries, int rounds) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QElapsedTimer fillTimer;
    fillTimer.start();
    benchhistory::fill(entries);
    const double fillSeconds = fillTimer.elapsed() / 1000.0;

    ScraperRepositoryImpl store;
    const Figures save = timed(rounds, [&](int round) {
        awaitNow(
            store.saveHistory(benchhistory::historyEntry(entries + round, tessivo::currentTime())));
    });
    const Figures firstPage = timed(rounds, [&](int) {
        if (awaitNow(store.listHistoryPage(query({}))).records.size() != 50)
            qFatal("the first page is not full");
    });
    const Figures nextPage = timed(rounds, [&](int) {
        auto page = awaitNow(store.listHistoryPage(query({})));
        auto deeper = query({});
        deeper.after = page.next;
        awaitNow(store.listHistoryPage(deeper));
    });
    // A few entries match ("products/4321" in their URLs), or none: the whole history is scanned.
    const Figures searchOne = timed(rounds, [&](int) {
        if (awaitNow(store.listHistoryPage(query(QStringLiteral("PRODUCTS/4321"))))
                .records.isEmpty())
            qFatal("the search found nothing");
    });
    const Figures searchNone = timed(rounds, [&](int) {
        if (!awaitNow(store.listHistoryPage(query(QStringLiteral("no such words"))))
                 .records.isEmpty())
            qFatal("the search found something");
    });
    QElapsedTimer timer;
    timer.start();
    const auto all = awaitNow(store.getHistory());
    const double listAll = timer.nsecsElapsed() / 1e6;
    if (all.size() != entries + rounds)
        qFatal("the history lost entries");

    const double fileMb = QFileInfo(ListDatabase::filePath()).size() / 1e6;
    std::printf("%7d entries %6.1f MB (filled in %.1f s)\n"
                "    save              %8.2f ms (worst %8.2f)\n"
                "    first page (50)   %8.2f ms (worst %8.2f)\n"
                "    second page       %8.2f ms (worst %8.2f, both pages)\n"
                "    search, few match %8.2f ms (worst %8.2f)\n"
                "    search, no match  %8.2f ms (worst %8.2f)\n"
                "    whole listing     %8.2f ms\n",
                entries, fileMb, fillSeconds, save.median, save.worst, firstPage.median,
                firstPage.worst, nextPage.median, nextPage.worst, searchOne.median, searchOne.worst,
                searchNone.median, searchNone.worst, listAll);
    std::fflush(stdout);
}

// A preferences file holding the history of earlier versions, taken over at the first use.
void measureTakeOver(int entries) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    benchhistory::fillPreferences(entries);
    const double iniMb = QFileInfo(PreferencesStore().filePath()).size() / 1e6;

    ScraperRepositoryImpl store;
    QElapsedTimer timer;
    timer.start();
    const auto page = awaitNow(store.listHistoryPage(query({})));
    const double takeOver = timer.nsecsElapsed() / 1e6;
    if (page.records.size() != 50 ||
        ListDatabase().readTexts(QStringLiteral("scrape_history"))->size() != entries)
        qFatal("the take-over lost entries");
    timer.start();
    awaitNow(store.saveHistory(benchhistory::historyEntry(entries, tessivo::currentTime())));
    const double saveAfter = timer.nsecsElapsed() / 1e6;
    std::printf("take-over of a %d-entry preferences file (%.1f MB): %.0f ms, then a save "
                "%.2f ms\n",
                entries, iniMb, takeOver, saveAfter);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // QSettings reads XDG_CONFIG_HOME once per process, so each case runs in a process of its
    // own: the harness calls itself with one case.
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"take-over") {
        measureTakeOver(args[2].toInt());
        return 0;
    }
    if (args.size() == 3) {
        measure(args[1].toInt(), args[2].toInt());
        return 0;
    }
    std::printf("History store, median of several runs in a history of n entries (~2 KB each)\n");
    std::fflush(stdout);
    const QList<QStringList> runs{{"10000", "20"}, {"100000", "20"}, {"take-over", "20000"}};
    for (const QStringList& run : runs) {
        const int status = QProcess::execute(args[0], run);
        if (status != 0)
            return status;
    }
    return 0;
}
