// Serves the fake Gemini API on 127.0.0.1 until killed, answering every generateContent
// request with an object that follows its responseSchema. Prints the base URL to use as
// TESSIVO_GEMINI_BASE_URL on the first line of standard output. It can also play the live
// API's quotas: a rate limit, a daily limit, and an overloaded model.
#include "fake_gemini_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Works in two stages. Every option is parsed and checked before a server exists, so bad input
// ends with exit code 2, a message on stderr and nothing on stdout. Only then is the server built
// and given its latency and quotas, its URL printed and the event loop entered, so whoever reads
// the URL meets a server that is already configured.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-gemini"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local stand-in for the Gemini REST API."));
    parser.addHelpOption();
    // Defaults are strings and take the same path as typed values, so an omitted option passes
    // through the same number checks below.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0 picks one)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption latency(QStringLiteral("latency-ms"),
                                     QStringLiteral("Delay before each answer, in milliseconds."),
                                     QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption rateLimit(
        QStringLiteral("rate-limit"),
        QStringLiteral("At most N requests per window (see --rate-window-ms); more get the "
                       "live API's 429 with RetryInfo. 0: no limit."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption rateWindow(QStringLiteral("rate-window-ms"),
                                        QStringLiteral("The rate limit's window (default 60000)."),
                                        QStringLiteral("MS"), QStringLiteral("60000"));
    const QCommandLineOption dailyLimit(
        QStringLiteral("daily-limit"),
        QStringLiteral("After N answered requests, every request gets the per-day 429. 0: none."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption overloaded(
        QStringLiteral("overloaded-first"),
        QStringLiteral("Answer 503 \"The model is overloaded\" the first N times for each prompt."),
        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({port, latency, rateLimit, rateWindow, dailyLimit, overloaded});
    // Ends the process itself on --help or an unknown option, so the code below runs only with
    // options the parser accepted.
    parser.process(app);

    // `ok` can only go from true to false, so one flag serves several calls and a later good value
    // cannot hide an earlier bad one. With "--rate-limit x --daily-limit 5", the first call clears
    // the flag and the second returns 5 but leaves it false. "-1" parses as a number and is
    // refused by the sign test.
    const auto count = [&parser](const QCommandLineOption& option, bool& ok) {
        bool isNumber = false;
        const int value = parser.value(option).toInt(&isNumber);
        ok = ok && isNumber && value >= 0;
        return value;
    };
    bool portOk = false;
    bool countsOk = true;
    // An unsigned parse already fails on "-5" or text, which leaves only the upper bound to test.
    const uint portNumber = parser.value(port).toUInt(&portOk);
    const int latencyMs = count(latency, countsOk);
    const int rateRequests = count(rateLimit, countsOk);
    const int rateWindowMs = count(rateWindow, countsOk);
    const int dailyRequests = count(dailyLimit, countsOk);
    const int overloadedTimes = count(overloaded, countsOk);
    // A zero window passes `count`, so it needs its own test here; it is refused even when no rate
    // limit is set.
    if (!portOk || portNumber > 65535 || !countsOk || rateWindowMs == 0) {
        std::fprintf(stderr, "fake-gemini: --port takes 0 to 65535, the other options a count of "
                             "0 or more (--rate-window-ms at least 1)\n");
        return 2;
    }

    // The shared test server always binds a free port of its own choosing.
    if (portNumber != 0) {
        std::fprintf(stderr, "fake-gemini: only --port 0 is supported; read the URL it prints\n");
        return 2;
    }

    testsupport::FakeGeminiServer server;
    server.setLatency(std::chrono::milliseconds(latencyMs));
    server.setRateLimit(rateRequests, std::chrono::milliseconds(rateWindowMs));
    server.setDailyLimit(dailyRequests);
    server.setOverloadedFirstTimes(overloadedTimes);
    std::printf("%s\n", qPrintable(server.baseUrl()));
    // Stdout to a pipe is usually block-buffered, and the event loop keeps the process alive, so
    // without the flush a parent waiting for the URL could wait forever.
    std::fflush(stdout);
    return app.exec();
}
