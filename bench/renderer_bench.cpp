// Browser renderer benchmark: the launch time, the wall time of reads of a small local page
// above the fixed settle wait, and the browser's peak memory (all its processes together);
// then a full read of a page of 3,000 nested items and this process's peak memory.
#include "http_test_server.h"
#include "scraping/javascript_scraper.h"
#include <tessivo/exceptions.h>
#include <tessivo/logger.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace tessivo;
using namespace std::chrono;

namespace {

// The script adds the last paragraph, so it is in the page only once a browser has run the script.
const QByteArray smallPage = "<!DOCTYPE html><html><head><title>Small page</title></head><body>"
                             "<h1>Opening hours</h1><div class=\"card\">Monday to Friday, nine to "
                             "five, closed on holidays.</div>"
                             "<script>document.body.insertAdjacentHTML('beforeend', '<p "
                             "id=late>Built by script</p>');</script>"
                             "</body></html>";

// Resident memory of every process in the browser's process group, in MiB.
double browserMemoryMb(qint64 groupId) {
    // Pages shared between processes count once for each of them, so the sum can exceed the memory
    // really in use.
    qint64 kib = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        // Only the flag matters: /proc also holds directories that are not processes, such as
        // "sys".
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        // A process can end between the listing and this open; it is then left out.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // Fields after the command's closing parenthesis: state ppid pgrp ...
        const QByteArray line = stat.readAll();
        // The command may itself hold spaces or parentheses, hence the last ')'. "42 (a b) S 1 40"
        // leaves "S 1 40", so index 2 is the group, 40.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.value(2).toLongLong() != groupId)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        // "VmRSS:   2048 kB" adds 2048; a process without that line adds nothing.
        for (const QByteArray& statusLine : status.readAll().split('\n')) {
            if (statusLine.startsWith("VmRSS:"))
                kib += statusLine.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return kib / 1024.0;
}

// 3,000 nested <div class="item">: every item's record repeats all the items inside it.
QByteArray nestedPage() {
    QByteArray items;
    // The divs are left open, so the parser puts each inside the one before. Item 0 holds all
    // 3,000 texts and the last item one: 4,501,500 texts over all the records.
    for (int i = 0; i < 3000; ++i)
        items += "<div class=\"item\">Item " + QByteArray::number(i) + " of the listing";
    return "<!DOCTYPE html><html><body>" + items + "</body></html>";
}

double ownPeakMemoryMb() {
    // Linux gives ru_maxrss in KiB. It is a high-water mark that does not fall, so it is read
    // after the nested page.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

struct Stats {
    double median;
    double worst;
};

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value; five give
// index 2 as the median, four give the upper of the middle two.
Stats summarize(QList<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.last()};
}

QCoro::Task<void> run(int reads, milliseconds settleWait) {
    testsupport::HttpTestServer pages;
    pages.route("/small", [](const testsupport::HttpRequest&) {
        return testsupport::HttpResponse::html(smallPage);
    });
    pages.route("/nested", [](const testsupport::HttpRequest&) {
        return testsupport::HttpResponse::html(nestedPage());
    });
    const QString url = pages.url(QStringLiteral("/small"));

    // Held by pointer so that closing can be timed by destroying it. It gets the same settle wait
    // that is later subtracted from each read.
    auto scraper = std::make_unique<JavaScriptScraper>(
        seconds(30), true, cdp::Viewport{}, JavaScriptScraper::defaultUserAgent(), settleWait);
    QElapsedTimer timer;
    timer.start();
    co_await scraper->initialize();
    const double launchMs = timer.nsecsElapsed() / 1e6;
    // The browser leads the process group that its helpers share.
    const qint64 group = scraper->browser()->processId();

    // The peak is the highest of samples taken after the launch and after each small-page read;
    // the nested page comes later and is not in it.
    double peakMb = browserMemoryMb(group);
    QList<double> basic;
    QList<double> comprehensive;
    const double waitMs = double(settleWait.count());
    for (int i = 0; i < reads; ++i) {
        timer.restart();
        co_await scraper->scrapeUrl(url);
        // With a wait of 2000 ms, a read of 2350 ms counts as 350.
        basic << timer.nsecsElapsed() / 1e6 - waitMs;
        peakMb = std::max(peakMb, browserMemoryMb(group));

        // Restarted here so that the walk through /proc is not charged to the full read.
        timer.restart();
        co_await scraper->scrapeUrlComprehensive(url);
        comprehensive << timer.nsecsElapsed() / 1e6 - waitMs;
        peakMb = std::max(peakMb, browserMemoryMb(group));
    }

    QString nestedOutcome = QStringLiteral("read");
    // A failure on this page is a result to report: the figures already gathered are still
    // printed.
    try {
        co_await scraper->scrapeUrlComprehensive(pages.url(QStringLiteral("/nested")));
    } catch (const std::exception& error) {
        // The first line alone keeps the outcome on one row of the report.
        nestedOutcome = errorText(error).section(u'\n', 0, 0);
    }

    // Closing waits until the browser has shut down and its profile is removed.
    timer.restart();
    scraper.reset();
    const double closeMs = timer.nsecsElapsed() / 1e6;

    const Stats b = summarize(basic);
    const Stats c = summarize(comprehensive);
    std::printf("settle wait %lld ms, %d reads of each kind, small local page\n\n",
                static_cast<long long>(settleWait.count()), reads);
    std::printf("%-28s %10s %10s\n", "measure", "median", "worst");
    std::printf("%-28s %10.0f %10s\n", "launch (ms)", launchMs, "-");
    std::printf("%-28s %10.0f %10.0f\n", "HTML read above wait (ms)", b.median, b.worst);
    std::printf("%-28s %10.0f %10.0f\n", "full read above wait (ms)", c.median, c.worst);
    std::printf("%-28s %10.0f %10s\n", "browser peak memory (MiB)", peakMb, "-");
    std::printf("%-28s %10.0f %10s\n", "close (ms)", closeMs, "-");
    std::printf("\nnested page (3,000 items), full read: %s\n", qPrintable(nestedOutcome));
    std::printf("%-28s %10.0f\n", "our peak memory (MiB)", ownPeakMemoryMb());
    // Ends the event loop that main is waiting in, so it comes after the browser is closed and the
    // report printed.
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption reads(QStringLiteral("reads"), QStringLiteral("Reads of each kind."),
                                   QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption wait(QStringLiteral("settle-ms"),
                                  QStringLiteral("The fixed wait after loading."),
                                  QStringLiteral("N"), QStringLiteral("2000"));
    parser.addOptions({reads, wait});
    parser.process(app);
    Logger::setMinimumLevel(LogLevel::warning);

    // The coroutine starts at this call and runs to its first suspension; the event loop below
    // carries it on from there.
    auto task = run(parser.value(reads).toInt(), milliseconds(parser.value(wait).toInt()));
    return app.exec();
}
