#include "scraping/cdp/browser.h"

#include "scraping/cdp/browser_error.h"

#include <QCoroProcess>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace tessivo::cdp {

namespace {

using namespace std::chrono;

constexpr qsizetype stderrTailSize = 4096;
constexpr milliseconds endpointPollInterval{25};
constexpr int shutdownWaitMs = 5000;

QString findExecutable(const QString& requested) {
    if (!requested.isEmpty()) {
        const QString path = QFileInfo(requested).isAbsolute()
                                 ? requested
                                 : QStandardPaths::findExecutable(requested);
        if (!path.isEmpty() && QFileInfo(path).isExecutable())
            return path;
        throw BrowserError(QStringLiteral("No browser executable found at \"%1\"").arg(requested));
    }
    for (const QString& name : Browser::executableNames()) {
        if (const QString path = QStandardPaths::findExecutable(name); !path.isEmpty())
            return path;
    }
    throw BrowserError(QStringLiteral("No Chromium browser found (looked for %1 on PATH)")
                           .arg(Browser::executableNames().join(QStringLiteral(", "))));
}

// Chromium writes the port it chose and the browser's WebSocket path into this file.
std::optional<QUrl> readEndpoint(const QString& portFile) {
    QFile file(portFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    bool isNumber = false;
    const int port = lines[0].trimmed().toInt(&isNumber);
    const QByteArray path = lines[1].trimmed();
    if (!isNumber || port <= 0 || port > 65535 || !path.startsWith("/devtools/browser/"))
        return std::nullopt;
    return QUrl(QStringLiteral("ws://127.0.0.1:%1%2")
                    .arg(QString::number(port), QString::fromLatin1(path)));
}

milliseconds remaining(steady_clock::time_point deadline) {
    return std::max(duration_cast<milliseconds>(deadline - steady_clock::now()), milliseconds{1});
}

} // namespace

QStringList Browser::executableNames() {
    return {QStringLiteral("chromium"), QStringLiteral("chromium-browser"),
            QStringLiteral("google-chrome")};
}

QCoro::Task<std::unique_ptr<Browser>> Browser::launch(LaunchOptions options) {
    const QString executable = findExecutable(options.executable);
    std::unique_ptr<Browser> browser(new Browser(options.callTimeout));
    co_await browser->start(executable, options);
    co_return browser;
}

Browser::Browser(std::chrono::milliseconds callTimeout)
    : _profile(QDir::temp().filePath(QStringLiteral("tessivo-chromium-XXXXXX")))
    , _connection(std::make_shared<Connection>(callTimeout)) {
    // Only the end of the browser's console output is kept, to explain a failed start.
    QObject::connect(&_process, &QProcess::readyReadStandardError, [this] {
        _stderrTail.append(_process.readAllStandardError());
        if (_stderrTail.size() > stderrTailSize)
            _stderrTail = _stderrTail.right(stderrTailSize);
    });
    _process.setStandardOutputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // A process group of its own, so that the browser and all its helpers can be ended at once.
    _process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    // Helpers that outlive a crashed or killed browser would write into the profile after it
    // is removed.
    QObject::connect(&_process, &QProcess::finished, [this] { endProcessGroup(); });
}

Browser::~Browser() {
    if (_process.state() == QProcess::NotRunning)
        return;
    // The profile is thrown away, so nothing needs a graceful shutdown.
    terminate();
    _process.waitForFinished(shutdownWaitMs);
}

void Browser::terminate() {
    if (_process.state() == QProcess::NotRunning)
        return;
    endProcessGroup();
    _process.kill();
}

void Browser::endProcessGroup() {
#ifdef Q_OS_UNIX
    // While any member lives, the group's id cannot be reused; it is forgotten once ended.
    if (_processGroup > 0)
        ::kill(-static_cast<pid_t>(_processGroup), SIGKILL);
    if (_process.state() == QProcess::NotRunning)
        _processGroup = 0;
#endif
}

bool Browser::isConnected() const {
    return _connection->isOpen() && _process.state() == QProcess::Running;
}

QCoro::Task<void> Browser::start(QString executable, const LaunchOptions& options) {
    if (!_profile.isValid())
        throw BrowserError(QStringLiteral("Could not create a browser profile directory: ") +
                           _profile.errorString());
    QStringList arguments;
    if (options.headless)
        arguments << QStringLiteral("--headless=new");
    arguments << QStringLiteral("--remote-debugging-port=0")
              << QStringLiteral("--user-data-dir=") + _profile.path()
              << QStringLiteral("--disable-background-networking")
              << QStringLiteral("--disable-component-update") << QStringLiteral("--disable-sync")
              << options.arguments << QStringLiteral("about:blank");

    const auto deadline = steady_clock::now() + options.startupTimeout;
    const bool started = co_await qCoro(_process).start(executable, arguments);
    if (!started)
        throw BrowserError(
            QStringLiteral("Could not start %1: %2").arg(executable, _process.errorString()));
    _processGroup = _process.processId();
    const QUrl endpoint = co_await waitForEndpoint(deadline, options.startupTimeout);
    co_await _connection->open(endpoint, remaining(deadline));
}

QCoro::Task<QUrl> Browser::waitForEndpoint(steady_clock::time_point deadline,
                                           milliseconds startupTimeout) {
    const QString portFile = QDir(_profile.path()).filePath(QStringLiteral("DevToolsActivePort"));
    while (true) {
        if (const auto endpoint = readEndpoint(portFile))
            co_return *endpoint;
        if (_process.state() == QProcess::NotRunning)
            throw BrowserError(exitText());
        if (steady_clock::now() >= deadline)
            throw BrowserTimeoutError(
                QStringLiteral("The browser's DevTools endpoint was not ready within %1 ms")
                    .arg(startupTimeout.count()));
        co_await QCoro::sleepFor(endpointPollInterval);
    }
}

QString Browser::exitText() const {
    QString text = QStringLiteral("The browser exited before its DevTools endpoint was ready "
                                  "(exit code %1)")
                       .arg(_process.exitCode());
    const QList<QByteArray> lines = _stderrTail.trimmed().split('\n');
    if (!lines.last().isEmpty())
        text += QStringLiteral(": ") + QString::fromUtf8(lines.last().trimmed());
    return text;
}

QCoro::Task<std::unique_ptr<Page>> Browser::newPage() {
    // g++ 12 mishandles braced temporaries inside co_await, hence the named parameters.
    const Json blank = {{"url", "about:blank"}};
    const Json created = co_await _connection->call(QStringLiteral("Target.createTarget"), blank);
    const QString targetId = fromUtf8(created.value("targetId", std::string()));
    std::unique_ptr<Page> page;
    std::exception_ptr failure;
    try {
        page = co_await attach(targetId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Do not leave a tab behind that nobody will close.
        const Json target = {{"targetId", toUtf8(targetId)}};
        try {
            co_await _connection->call(QStringLiteral("Target.closeTarget"), target);
        } catch (const BrowserError&) {
            // The browser is gone or closed the tab itself: the original failure tells more.
        }
        std::rethrow_exception(failure);
    }
    co_return page;
}

QCoro::Task<std::unique_ptr<Page>> Browser::attach(QString targetId) {
    const Json params = {{"targetId", toUtf8(targetId)}, {"flatten", true}};
    const Json attached =
        co_await _connection->call(QStringLiteral("Target.attachToTarget"), params);
    auto page = std::make_unique<Page>(_connection, targetId,
                                       fromUtf8(attached.value("sessionId", std::string())));
    co_await page->enableDomains();
    co_return page;
}

QCoro::Task<QStringList> Browser::pageTargetIds() {
    const Json answer = co_await _connection->call(QStringLiteral("Target.getTargets"));
    QStringList ids;
    for (const Json& info : answer.value("targetInfos", Json::array())) {
        if (info.value("type", std::string()) == "page")
            ids << fromUtf8(info.value("targetId", std::string()));
    }
    co_return ids;
}

} // namespace tessivo::cdp
