// A streamed run of the veltrane command: N URLs on standard input (--input -), JSON lines
// out, against pages served by this process and the fake-gemini program answering after a set
// latency. Reports the wall time, pages per second against concurrency / latency, the
// command's peak resident memory and the time to its first JSON line. With --history N, the
// throw-away history first gets N entries, and the same run of new URLs is timed with and
// without --skip-done.
#include "history_fixture.h"
#include "http_test_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sys/resource.h>

namespace {

struct Figures {
    qint64 firstLineMs = -1;
    qint64 lines = 0;
    qint64 wallMs = 0;
    int status = -1;
};

QString startGemini(QProcess& process, int latencyMs) {
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(FAKE_GEMINI_PATH),
                  {QStringLiteral("--latency-ms"), QString::number(latencyMs)});
    if (!process.waitForStarted(10000) || !process.waitForReadyRead(10000))
        qFatal("cannot start fake-gemini");
    return QString::fromUtf8(process.readLine()).trimmed();
}

// The largest resident set of any child reaped so far: the command, which ends first.
long childrenPeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024;
}

// The processor time of the children reaped so far: the command alone.
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The machine's load, which the figures depend on: the run needs processor time of its own.
double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}

// One run of the command over `urls` URLs under /product/<run>/, JSON lines counted.
Figures runCommand(const QProcessEnvironment& environment, const testsupport::HttpTestServer& pages,
                   int urls, int concurrency, const QString& run, const QStringList& extra) {
    QByteArray input;
    for (int i = 0; i < urls; ++i)
        input += pages.url(QStringLiteral("/product/%1/%2").arg(run).arg(i)).toUtf8() + '\n';

    Figures figures;
    QProcess command;
    command.setProcessEnvironment(environment);
    command.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    QObject::connect(&command, &QProcess::readyReadStandardOutput, [&] {
        const QByteArray chunk = command.readAllStandardOutput();
        const qint64 lines = chunk.count('\n');
        if (lines > 0 && figures.firstLineMs < 0)
            figures.firstLineMs = clock.elapsed();
        figures.lines += lines;
    });
    QObject::connect(&command, &QProcess::readyReadStandardError,
                     [&] { command.readAllStandardError(); });
    QEventLoop loop;
    QObject::connect(&command, &QProcess::finished, [&](int status) {
        figures.wallMs = clock.elapsed();
        figures.status = status;
        loop.quit();
    });
    clock.start();
    command.start(QStringLiteral(VELTRANE_PATH),
                  QStringList{QStringLiteral("extract"), QStringLiteral("--input"),
                              QStringLiteral("-"), QStringLiteral("--format"),
                              QStringLiteral("jsonl"), QStringLiteral("--field"),
                              QStringLiteral("title:string"), QStringLiteral("--field"),
                              QStringLiteral("price:number"), QStringLiteral("--concurrency"),
                              QString::number(concurrency)} +
                      extra);
    command.write(input);
    command.closeWriteChannel();
    loop.exec();
    return figures;
}

// The extra cost of --skip-done over a history of `entries`: new URLs each time, so that
// every one is looked up and none skipped; the best of three runs each way.
int compareSkipDone(const QProcessEnvironment& environment,
                    const testsupport::HttpTestServer& pages, int entries, int urls,
                    int concurrency) {
    QElapsedTimer filling;
    filling.start();
    benchhistory::fill(entries);
    std::printf("history of %d entries written in %.1f s\n", entries,
                double(filling.elapsed()) / 1000.0);
    qint64 plain = std::numeric_limits<qint64>::max();
    qint64 skipping = plain;
    for (int round = 0; round < 3; ++round) {
        const Figures without = runCommand(environment, pages, urls, concurrency,
                                           QStringLiteral("plain%1").arg(round), {});
        const Figures with =
            runCommand(environment, pages, urls, concurrency, QStringLiteral("skip%1").arg(round),
                       {QStringLiteral("--skip-done")});
        if (without.status != 0 || with.status != 0 || with.lines != urls)
            qFatal("a run failed");
        plain = std::min(plain, without.wallMs);
        skipping = std::min(skipping, with.wallMs);
        std::printf("round %d: %.2f s without --skip-done, %.2f s with\n", round + 1,
                    double(without.wallMs) / 1000.0, double(with.wallMs) / 1000.0);
    }
    std::printf("%d new URLs over %d history entries: best %.2f s without --skip-done, %.2f s "
                "with (%+.1f %%, aim <= 10 %%), load average %.1f\n",
                urls, entries, double(plain) / 1000.0, double(skipping) / 1000.0,
                100.0 * double(skipping - plain) / double(plain), loadAverage());
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const auto number = [&parser](const char* name, const char* fallback) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("N"),
                                  QString::fromLatin1(fallback));
        parser.addOption(option);
        return option;
    };
    const auto urlsOption = number("urls", "10000");
    const auto concurrencyOption = number("concurrency", "10");
    const auto latencyOption = number("latency-ms", "20");
    const auto historyOption = number("history", "0");
    parser.process(app);
    const int urlCount = parser.value(urlsOption).toInt();
    const int concurrency = parser.value(concurrencyOption).toInt();
    const int latencyMs = parser.value(latencyOption).toInt();
    const int historyEntries = parser.value(historyOption).toInt();

    testsupport::HttpTestServer pages;
    pages.setFallback([](const testsupport::HttpRequest& request) {
        return testsupport::HttpResponse::html(
            "<html><head><title>Product " + request.path() + "</title></head><body><h1>Product " +
            request.path() +
            "</h1><p>Price: 12.50</p><p>In stock, ships in two days.</p>"
            "</body></html>");
    });
    QProcess gemini;
    const QString geminiBase = startGemini(gemini, latencyMs);

    // A home of its own: the run's history goes to a throw-away database, which this process
    // fills too when asked.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("TESSIVO_GEMINI_BASE_URL"), geminiBase);
    environment.insert(QStringLiteral("GEMINI_API_KEY"), QStringLiteral("bench-key"));

    if (historyEntries > 0) {
        const int status =
            compareSkipDone(environment, pages, historyEntries, urlCount, concurrency);
        gemini.kill();
        gemini.waitForFinished();
        return status;
    }

    const Figures figures =
        runCommand(environment, pages, urlCount, concurrency, QStringLiteral("0"), {});
    const long peakMb = childrenPeakRssMb();
    const double commandCpu = childrenCpuSeconds();
    gemini.kill();
    gemini.waitForFinished();

    const double wall = double(figures.wallMs) / 1000.0;
    const double rate = double(figures.lines) / wall;
    const double ideal = double(concurrency) * 1000.0 / latencyMs;
    std::printf("urls %d from --input -, concurrency %d, model latency %d ms, exit status %d\n",
                urlCount, concurrency, latencyMs, figures.status);
    std::printf("JSON lines %lld, wall %.2f s, %.1f pages/s (concurrency / latency %.0f pages/s, "
                "ratio %.2f, aim <= 1.2)\n",
                static_cast<long long>(figures.lines), wall, rate, ideal, ideal / rate);
    std::printf("peak RSS of the command %ld MB (aim <= 150 MB)\n", peakMb);
    std::printf("first JSON line after %lld ms (aim <= 1000 ms)\n",
                static_cast<long long>(figures.firstLineMs));
    std::printf("processor time of the command %.2f s (%.2f ms per page), load average %.1f\n",
                commandCpu, 1000.0 * commandCpu / std::max<qint64>(1, figures.lines),
                loadAverage());
    return figures.status == 0 ? 0 : 1;
}
