// A run that meets the key's rate limit: URLs at a set concurrency against the fake Gemini
// server limited to N requests per window, as the free tier is per minute. Reports the wall
// time against the paced ideal (URLs / N windows), the 429s the run received, and how many
// URLs gave data. Pages and the fake run in this process: the work is waiting, not CPU.
#include "fake_gemini_server.h"
#include "http_test_server.h"
#include <tessivo/logger.h>
#include <tessivo/tessivo.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace tessivo;
using namespace std::chrono;

namespace {

QCoro::Task<> run(int urlCount, int concurrency, int limit, int windowMs, int latencyMs) {
    testsupport::HttpTestServer pages;
    pages.setFallback([](const testsupport::HttpRequest& request) {
        return testsupport::HttpResponse::html("<html><body><h1>Product " + request.path() +
                                               "</h1><p>Price: 12.50</p></body></html>");
    });
    testsupport::FakeGeminiServer gemini;
    gemini.setRateLimit(limit, milliseconds(windowMs));
    gemini.setLatency(milliseconds(latencyMs));

    QStringList urls;
    for (int i = 0; i < urlCount; ++i)
        urls << pages.url(QStringLiteral("/page/%1").arg(i));

    TessivoOptions options;
    options.gemini.baseUrl = gemini.baseUrl();
    Tessivo engine(QStringLiteral("bench-key"), std::move(options));
    const FieldSchema schema{{QStringLiteral("title"), QStringLiteral("string")},
                             {QStringLiteral("price"), QStringLiteral("number")}};
    QElapsedTimer clock;
    clock.start();
    const auto results = co_await engine.extractFromUrls(
        urls, schema, {}, concurrency);
    const double wall = double(clock.elapsed()) / 1000.0;

    int withData = 0;
    for (const auto& result : results)
        withData += result.hasData();
    const double ideal = double(urlCount) / limit * windowMs / 1000.0;
    const int refused = gemini.rateLimitedCount();
    const int requests = static_cast<int>(gemini.requests().size());
    std::printf("urls %d, concurrency %d, limit %d per %d ms, latency %d ms\n", urlCount,
                concurrency, limit, windowMs, latencyMs);
    std::printf("wall %.2f s, paced ideal %.2f s, ratio %.3f (aim <= 1.15)\n", wall, ideal,
                wall / ideal);
    std::printf("requests %d, 429s %d, share %.1f %% (aim <= 15 %%)\n", requests, refused,
                100.0 * refused / std::max(1, requests));
    std::printf("with data %d of %d\n", withData, urlCount);
    QCoreApplication::quit();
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
    const auto urls = number("urls", "60");
    const auto concurrency = number("concurrency", "10");
    const auto limit = number("limit", "10");
    const auto window = number("window-ms", "2000");
    const auto latency = number("latency-ms", "0");
    parser.process(app);
    // The engine's log would swamp the figures.
    Logger::setMinimumLevel(LogLevel::critical);

    auto running = run(parser.value(urls).toInt(), parser.value(concurrency).toInt(),
                       parser.value(limit).toInt(), parser.value(window).toInt(),
                       parser.value(latency).toInt());
    return app.exec();
}
