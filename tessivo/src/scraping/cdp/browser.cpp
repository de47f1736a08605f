#include "scraping/cdp/browser.h"

#include "scraping/cdp/browser_error.h"

#include <QCoroProcess>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace tessivo::cdp {

namespace {

using namespace std::chrono;

constexpr qsizetype stderrTailSize = 4096;
constexpr milliseconds launchPollInterval{25};
// A clean shutdown takes a few seconds on a busy machine.
constexpr int closeWaitMs = 10'000;
constexpr int killWaitMs = 5000;

// Runs the browser ("$@") in a session of its own and waits for it; then ends whatever is left
// of that session (helpers of a browser that crashed or was killed linger for a second or two
// and would write into the profile again) and removes the profile ($1). This happens however
// the browser ends, also after we were stopped or killed: the browser ends when its pipe does,
// and the launcher lives through the signals that stop us. It gives up its copy of the pipe so
// that only the browser holds that end.
const auto launcherScript = QStringLiteral(R"sh(trap '' INT TERM HUP PIPE
profile=$1
shift
setsid "$@" >/dev/null &
browser=$!
exec 3>&- 4>&-
echo "$browser"
wait "$browser"
status=$?
kill -KILL "-$browser" 2>/dev/null
rm -rf -- "$profile"
exit "$status")sh");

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

milliseconds remaining(steady_clock::time_point deadline) {
    return std::max(duration_cast<milliseconds>(deadline - steady_clock::now()), milliseconds{1});
}

// Our end and the browser's end of the DevTools pipe; neither leaks into other children.
std::pair<int, int> pipeEnds() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw BrowserError(QStringLiteral("Could not create the DevTools pipe: ") +
                           QString::fromLocal8Bit(::strerror(errno)));
    return {ends[0], ends[1]};
}

// Closes a descriptor when it goes out of scope, unless it was handed on.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }
    int release() { return std::exchange(_fd, -1); }

private:
    int _fd;
};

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
    QObject::connect(&_launcher, &QProcess::readyReadStandardError, [this] {
        _stderrTail.append(_launcher.readAllStandardError());
        if (_stderrTail.size() > stderrTailSize)
            _stderrTail = _stderrTail.right(stderrTailSize);
    });
    _launcher.setStandardInputFile(QProcess::nullDevice());
}

Browser::~Browser() {
    if (_launcher.state() != QProcess::NotRunning)
        close();
}

// A stopped run: the browser's whole session ends at once, which closes the pipe and so fails
// every call and tab in flight; the launcher then removes the profile.
void Browser::terminate() {
    if (_processId > 0 && _launcher.state() != QProcess::NotRunning)
        ::kill(-static_cast<pid_t>(_processId), SIGKILL);
}

// As the browser's own tooling does: ask it to close, give it time to end its helpers and
// remove its files, and only then end what is left.
void Browser::close() {
    _connection->closeAfter(QStringLiteral("Browser.close"));
    if (_launcher.waitForFinished(closeWaitMs))
        return;
    if (_processId > 0)
        ::kill(-static_cast<pid_t>(_processId), SIGKILL);
    if (_launcher.waitForFinished(killWaitMs))
        return;
    _launcher.kill();
    _launcher.waitForFinished(killWaitMs);
}

QCoro::Task<void> Browser::closeAsync() {
    if (_launcher.state() == QProcess::NotRunning)
        co_return;
    _connection->closeAfter(QStringLiteral("Browser.close"));
    co_await qCoro(_launcher).waitForFinished(milliseconds(closeWaitMs));
    if (_launcher.state() == QProcess::NotRunning)
        co_return;
    if (_processId > 0)
        ::kill(-static_cast<pid_t>(_processId), SIGKILL);
    co_await qCoro(_launcher).waitForFinished(milliseconds(killWaitMs));
    if (_launcher.state() == QProcess::NotRunning)
        co_return;
    _launcher.kill();
    co_await qCoro(_launcher).waitForFinished(milliseconds(killWaitMs));
}

bool Browser::isConnected() const {
    return _connection->isOpen() && _launcher.state() == QProcess::Running;
}

QCoro::Task<void> Browser::start(QString executable, const LaunchOptions& options) {
    if (!_profile.isValid())
        throw BrowserError(QStringLiteral("Could not create a browser profile directory: ") +
                           _profile.errorString());
    QStringList arguments;
    if (options.headless)
        arguments << QStringLiteral("--headless=new");
    arguments << QStringLiteral("--remote-debugging-pipe")
              << QStringLiteral("--user-data-dir=") + _profile.path()
              << QStringLiteral("--disable-background-networking")
              << QStringLiteral("--disable-component-update") << QStringLiteral("--disable-sync")
              << options.arguments << QStringLiteral("about:blank");

    const auto deadline = steady_clock::now() + options.startupTimeout;
    const auto [ours, browsers] = pipeEnds();
    Descriptor ourEnd(ours);
    {
        const Descriptor browserEnd(browsers);
        startLauncher(executable, arguments, browserEnd.get());
        const bool started = co_await qCoro(_launcher).waitForStarted();
        if (!started)
            throw BrowserError(
                QStringLiteral("Could not start %1: %2").arg(executable, _launcher.errorString()));
    }
    _connection->open(ourEnd.release());
    _processId = co_await readProcessId(deadline, options.startupTimeout);
    co_await waitForAnswer(deadline, options.startupTimeout);
}

void Browser::startLauncher(const QString& executable, const QStringList& arguments,
                            int browserEnd) {
    // The browser's temporary folders go with its profile.
    const QString temporary = QDir(_profile.path()).filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    // The browser runs pages nobody vetted, and its helpers may write crash reports: it gets
    // none of the keys the caller may hold in its environment.
    for (const char* secret : {"GEMINI_API_KEY", "GOOGLE_API_KEY"})
        environment.remove(QLatin1String(secret));
    _launcher.setProcessEnvironment(environment);
    // Chromium reads the pipe on descriptor 3 and writes it on 4.
    _launcher.setChildProcessModifier([browserEnd] {
        // A caller that ignores SIGPIPE must not pass that on to the browser.
        ::signal(SIGPIPE, SIG_DFL);
        const int spare = ::fcntl(browserEnd, F_DUPFD, 5);
        ::dup2(spare, 3);
        ::dup2(spare, 4);
        ::close(spare);
    });
    _launcher.start(QStringLiteral("/bin/sh"),
                    QStringList{QStringLiteral("-c"), launcherScript, QStringLiteral("sh"),
                                _profile.path(), executable} +
                        arguments);
}

QCoro::Task<qint64> Browser::readProcessId(steady_clock::time_point deadline,
                                           milliseconds startupTimeout) {
    while (!_launcher.canReadLine()) {
        if (_launcher.state() == QProcess::NotRunning)
            throw BrowserError(exitText());
        if (steady_clock::now() >= deadline)
            throw BrowserTimeoutError(QStringLiteral("The browser did not start within %1 ms")
                                          .arg(startupTimeout.count()));
        co_await QCoro::sleepFor(launchPollInterval);
    }
    co_return _launcher.readLine().trimmed().toLongLong();
}

QCoro::Task<void> Browser::waitForAnswer(steady_clock::time_point deadline,
                                         milliseconds startupTimeout) {
    std::exception_ptr failure;
    try {
        co_await _connection->call(QStringLiteral("Browser.getVersion"), Json::object(), {},
                                   remaining(deadline));
    } catch (const BrowserTimeoutError&) {
        throw BrowserTimeoutError(
            QStringLiteral("The browser did not answer over its DevTools pipe within %1 ms")
                .arg(startupTimeout.count()));
    } catch (const BrowserError&) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (_connection->isOpen())
        std::rethrow_exception(failure);
    // The pipe closed because the browser ended; its exit code and last words tell why.
    co_await qCoro(_launcher).waitForFinished(remaining(deadline));
    throw BrowserError(exitText());
}

QString Browser::exitText() const {
    QString text = QStringLiteral("The browser exited before it answered over its DevTools pipe "
                                  "(exit code %1)")
                       .arg(_launcher.exitCode());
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
