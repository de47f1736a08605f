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

// A Chromium process driven over its DevTools pipe, with a fresh profile directory of its own
// that also holds the browser's temporary files. The browser ends when the pipe does, so it
// cannot outlive us; a small launcher waits for it and then removes the profile, even after we
// were killed. Destroying it closes the browser and removes the profile.
class Browser {
public:
    // Throws BrowserError when no browser is found or it does not come up in time.
    static QCoro::Task<std::unique_ptr<Browser>> launch(LaunchOptions options);

    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Ends the process at once; every call and tab in flight fails.
    void terminate();
    // Closes the browser as destruction does, but waits without holding up the event loop, so
    // a window stays responsive while the browser ends and its profile is removed.
    QCoro::Task<void> closeAsync();

    // False once the process has ended or the DevTools connection is lost.
    bool isConnected() const;
    // The browser's own process (its launcher's child); it leads a session of its own, which
    // its helpers share.
    qint64 processId() const { return _processId; }
    QString profilePath() const { return _profile.path(); }

    // Opens a tab in the default browser context.
    QCoro::Task<std::unique_ptr<Page>> newPage();
    QCoro::Task<QStringList> pageTargetIds();

    static QStringList executableNames();

private:
    explicit Browser(std::chrono::milliseconds callTimeout);
    QCoro::Task<void> start(QString executable, const LaunchOptions& options);
    void startLauncher(const QString& executable, const QStringList& arguments, int browserEnd);
    QCoro::Task<qint64> readProcessId(std::chrono::steady_clock::time_point deadline,
                                      std::chrono::milliseconds startupTimeout);
    QCoro::Task<void> waitForAnswer(std::chrono::steady_clock::time_point deadline,
                                    std::chrono::milliseconds startupTimeout);
    QCoro::Task<std::unique_ptr<Page>> attach(QString targetId);
    QString exitText() const;
    void close();

    // Declared first so that it is removed last, after the process has ended.
    QTemporaryDir _profile;
    QByteArray _stderrTail;
    QProcess _launcher;
    qint64 _processId = 0;
    std::shared_ptr<Connection> _connection;
};

} // namespace tessivo::cdp
