// History store benchmark: saves into and lists a history of 100, 1,000 and 10,000 entries of
// realistic size (a 2 KB result each) in the real preferences file of a throw-away config
// folder, and prints the time per save and per listing.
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

// Waits for the task in a local event loop: listing reads on the store's reader thread.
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

void measure(int entries, int rounds) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    benchhistory::fill(entries);

    ScraperRepositoryImpl store;
    QList<double> saves;
    QList<double> listings;
    QList<double> writes;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        const ScrapeHistory entry =
            benchhistory::historyEntry(entries + round, tessivo::currentTime());
        timer.start();
        awaitNow(store.saveHistory(entry));
        saves << timer.nsecsElapsed() / 1e6;

        timer.start();
        const auto listed = awaitNow(store.getHistory());
        listings << timer.nsecsElapsed() / 1e6;
        if (listed.size() != entries + round + 1)
            qFatal("the history lost entries");

        // The preferences file's share of a save: rewriting the same list through QSettings.
        PreferencesStore preferences;
        const QStringList texts = *preferences.readList(QStringLiteral("scrape_history"));
        timer.start();
        preferences.writeList(QStringLiteral("scrape_history"), texts);
        writes << timer.nsecsElapsed() / 1e6;
    }
    const Figures save = summarise(saves);
    const Figures list = summarise(listings);
    const Figures write = summarise(writes);
    const double fileMb = QFileInfo(PreferencesStore().filePath()).size() / 1e6;
    std::printf("%7d entries %6.1f MB   save %8.2f ms (worst %8.2f)   list %8.2f ms (worst %8.2f)"
                "   file write alone %8.2f ms\n",
                entries, fileMb, save.median, save.worst, list.median, list.worst, write.median);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // QSettings reads XDG_CONFIG_HOME once per process, so each size runs in a process of
    // its own: the harness calls itself with one size.
    const QStringList args = app.arguments();
    if (args.size() == 3) {
        measure(args[1].toInt(), args[2].toInt());
        return 0;
    }
    std::printf(
        "History store, median of several saves into a history of n entries (~2 KB each)\n");
    std::fflush(stdout);
    const QList<std::pair<int, int>> runs{{100, 50}, {1000, 20}, {10000, 10}};
    for (const auto& [entries, rounds] : runs) {
        const int status =
            QProcess::execute(args[0], {QString::number(entries), QString::number(rounds)});
        if (status != 0)
            return status;
    }
    return 0;
}
