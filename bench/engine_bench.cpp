// End-to-end engine benchmark with no network: generated product, event and news pages from
// 20 KB to 500 KB served by a child process on 127.0.0.1, the fake-gemini program with a set
// latency, and extractFromUrls over many URLs at several concurrencies. Both servers run in
// processes of their own so that this process's CPU time is the engine's alone.
#include "bench_pages.h"
#include "http_test_server.h"
#include <tessivo/logger.h>
#include <tessivo/tessivo.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <sys/resource.h>

#include <cstdio>

using namespace tessivo;
using namespace std::chrono;

namespace {

// Sizes repeat with index % 5 and page kinds with index % 3, so the mix of both repeats after 15
// pages. Over whole rounds of five the mean page is 184 KB.
constexpr int pageSizesKb[] = {20, 50, 100, 250, 500};

// The child's side of startServer: it prints the base URL, then serves until the parent kills it.
int servePages() {
    testsupport::HttpTestServer server;
    server.setFallback([](const testsupport::HttpRequest& request) {
        // Six characters are "/page/", so "/page/7" gives index 7: size 7 % 5 = 2, or 100 KB. Text
        // that is no number gives 0.
        const int index = request.path().mid(6).toInt(); // "/page/<index>"
        const int sizeKb = pageSizesKb[index % std::size(pageSizesKb)];
        return testsupport::HttpResponse::html(benchpages::generatePage(index, sizeKb));
    });
    // Stdout is a pipe here and so fully buffered: without the flush the parent would wait for
    // this line until its timeout.
    std::printf("%s\n", qPrintable(server.url(QStringLiteral("/page/"))));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// Starts a child server and returns the URL it prints on its first line.
QString startServer(QProcess& process, const QString& program, const QStringList& arguments) {
    // The child's errors go straight to the terminal while its stdout stays readable for the URL.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // Blocking waits, as the event loop is not running yet. Each allows 10 seconds, and qFatal
    // ends the benchmark, since no row can run without both servers.
    if (!process.waitForStarted(10000) || !process.waitForReadyRead(10000))
        qFatal("cannot start %s", qPrintable(program));
    return QString::fromUtf8(process.readLine()).trimmed();
}

// User plus system time of the whole process, all threads included. RUSAGE_SELF leaves the child
// servers out.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so a row shows the
// peak of the run so far, not its own.
long peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

struct Row {
    double wallSeconds;
    double cpuMsPerUrl;
    int succeeded;
};

// The reference parameters must outlive the task. Both callers await it at once with locals of
// their own frame.
QCoro::Task<Row> runRow(const QString& pagesBase, const QString& geminiBase,
                        const QList<int>& pages, int concurrency) {
    QStringList urls;
    for (int index : pages)
        urls << pagesBase + QString::number(index);
    TessivoOptions options;
    options.gemini.baseUrl = geminiBase;
    Tessivo facade(QStringLiteral("bench-key"), options);
    const FieldSchema schema{{"title", "string"}, {"price", "number"}, {"items", "array"}};

    // Schema, options and engine are built before the clocks start, so only the extraction is
    // measured.
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const auto results = co_await facade.extractFromUrls(urls, schema, std::nullopt, concurrency);
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    int succeeded = 0;
    for (const auto& result : results)
        succeeded += result.success() ? 1 : 0;
    // CPU is spread over the URLs: 1.5 s for 100 URLs gives 15 ms each.
    co_return Row{wallSeconds, cpu * 1000.0 / urls.size(), succeeded};
}

// Takes its arguments by value, so the coroutine's frame owns them across suspensions. Rows run
// one after another, as they share the process's CPU clock.
QCoro::Task<void> runAll(QString pagesBase, QString geminiBase, int urlCount, int latencyMs,
                         QList<int> concurrencies) {
    QList<int> pages;
    for (int i = 0; i < urlCount; ++i)
        pages << i;

    std::printf("%d URLs, pages of 20-500 KB, model latency %d ms\n\n", urlCount, latencyMs);
    std::printf("%11s %9s %9s %7s %12s %9s %4s\n", "concurrency", "wall s", "ideal s", "ratio",
                "cpu ms/URL", "peak MB", "ok");
    for (int concurrency : concurrencies) {
        const Row row = co_await runRow(pagesBase, geminiBase, pages, concurrency);
        // One model latency per URL, shared among the parallel slots: 100 URLs at concurrency 5
        // and 200 ms give 100 / 5 * 0.2 = 4 s. The ratio shows what the engine adds.
        const double ideal = double(urlCount) / concurrency * latencyMs / 1000.0;
        std::printf("%11d %9.2f %9.2f %7.3f %12.2f %9ld %4d\n", concurrency, row.wallSeconds, ideal,
                    row.wallSeconds / ideal, row.cpuMsPerUrl, peakRssMb(), row.succeeded);
        std::fflush(stdout);
    }

    // The engine's own cost on the largest pages alone.
    QList<int> largest;
    for (int i = 0; largest.size() < 20; ++i) {
        // Matches i = 4, 9, ... 99. Adding 5000, a multiple of five, keeps the size: 5004 % 5 = 4
        // is 500 KB again. The rows above reach such indexes only with more than 5000 URLs.
        if (pageSizesKb[i % std::size(pageSizesKb)] == 500)
            largest << i + 1000 * int(std::size(pageSizesKb));
    }
    const Row row = co_await runRow(pagesBase, geminiBase, largest, 10);
    std::printf("\n500 KB pages only: %.2f ms CPU per page (%d/%d ok)\n", row.cpuMsPerUrl,
                row.succeeded, int(largest.size()));
    // Ends app.exec() in main, which then stops the servers.
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption serve(QStringLiteral("serve-pages"),
                                   QStringLiteral("Serve the pages."));
    const QCommandLineOption urls(QStringLiteral("urls"), QStringLiteral("URLs per row."),
                                  QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption latency(QStringLiteral("latency-ms"), QStringLiteral("Model latency."),
                                     QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption concurrency(QStringLiteral("concurrency"),
                                         QStringLiteral("Comma-separated concurrencies."),
                                         QStringLiteral("LIST"), QStringLiteral("1,2,5,10"));
    parser.addOptions({serve, urls, latency, concurrency});
    parser.process(app);

    // Must come before the servers are started: the child is this same program and would otherwise
    // start children of its own.
    if (parser.isSet(serve))
        return servePages();

    QList<int> concurrencies;
    // Entries must be positive numbers, as the ideal time divides by them.
    for (const QString& value : parser.value(concurrency).split(u','))
        concurrencies << value.toInt();

    QProcess pageServer;
    QProcess geminiServer;
    const QString pagesBase = startServer(pageServer, QCoreApplication::applicationFilePath(),
                                          {QStringLiteral("--serve-pages")});
    // The fake model gets the same latency text that runAll uses for its ideal, so the two cannot
    // drift apart.
    const QString geminiBase = startServer(geminiServer, QStringLiteral(FAKE_GEMINI_PATH),
                                           {QStringLiteral("--latency-ms"), parser.value(latency)});
    // Keep the engine's info lines out of the table.
    Logger::setMinimumLevel(LogLevel::warning);

    // A QCoro task starts at once: it runs to its first suspension here and goes on inside
    // app.exec().
    auto run = runAll(pagesBase, geminiBase, parser.value(urls).toInt(),
                      parser.value(latency).toInt(), concurrencies);
    const int status = app.exec();
    // The servers do not end by themselves. Waiting after the kill lets both QProcess objects be
    // destroyed with no process running.
    pageServer.kill();
    geminiServer.kill();
    pageServer.waitForFinished();
    geminiServer.waitForFinished();
    return status;
}
