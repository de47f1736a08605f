// Serves the fake Gemini API on 127.0.0.1 until killed, answering every generateContent
// request with an object that follows its responseSchema. Prints the base URL to use as
// TESSIVO_GEMINI_BASE_URL on the first line of standard output.
#include "fake_gemini_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-gemini"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local stand-in for the Gemini REST API."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0 picks one)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption latency(QStringLiteral("latency-ms"),
                                     QStringLiteral("Delay before each answer, in milliseconds."),
                                     QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({port, latency});
    parser.process(app);

    bool portOk = false;
    bool latencyOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    const int latencyMs = parser.value(latency).toInt(&latencyOk);
    if (!portOk || portNumber > 65535 || !latencyOk || latencyMs < 0) {
        std::fprintf(stderr,
                     "fake-gemini: --port takes 0 to 65535, --latency-ms a count of 0 or more\n");
        return 2;
    }

    // The shared test server always binds a free port of its own choosing.
    if (portNumber != 0) {
        std::fprintf(stderr, "fake-gemini: only --port 0 is supported; read the URL it prints\n");
        return 2;
    }

    testsupport::FakeGeminiServer server;
    server.setLatency(std::chrono::milliseconds(latencyMs));
    std::printf("%s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
