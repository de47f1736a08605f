#pragma once

#include "scraping/cdp/connection.h"
#include "scraping/cdp/page.h"

#include <QByteArray>
#include <QCoroTask>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

namespace tessivo::cdp {

struct LaunchOptions {
    // A path or a name on PATH; empty looks for the usual Chromium names on PATH.
    QString executable;
    bool headless = true;
    // Added after the driver's own flags.
    QStringList arguments;
    std::chrono::milliseconds startupTimeout{30'000};
    std::chrono::milliseconds callTimeout{180'000};
};

// A Chromium process driven over its DevTools WebSocket on loopback, with a fresh profile
// directory of its own. Destroying it ends the process and removes the profile.
class Browser {
public:
    // Throws BrowserError when no browser is found or it does not come up in time.
    static QCoro::Task<std::unique_ptr<Browser>> launch(LaunchOptions options);

    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Ends the process at once; every call and tab in flight fails.
    void terminate();

    // False once the process has ended or the DevTools connection is lost.
    bool isConnected() const;
    qint64 processId() const { return _process.processId(); }
    QString profilePath() const { return _profile.path(); }

    // Opens a tab in the default browser context.
    QCoro::Task<std::unique_ptr<Page>> newPage();
    QCoro::Task<QStringList> pageTargetIds();

    static QStringList executableNames();

private:
    explicit Browser(std::chrono::milliseconds callTimeout);
    QCoro::Task<void> start(QString executable, const LaunchOptions& options);
    QCoro::Task<QUrl> waitForEndpoint(std::chrono::steady_clock::time_point deadline,
                                      std::chrono::milliseconds startupTimeout);
    QCoro::Task<std::unique_ptr<Page>> attach(QString targetId);
    QString exitText() const;
    void endProcessGroup();

    // Declared first so that it is removed last, after the process has ended.
    QTemporaryDir _profile;
    QByteArray _stderrTail;
    QProcess _process;
    qint64 _processGroup = 0;
    std::shared_ptr<Connection> _connection;
};

} // namespace tessivo::cdp
