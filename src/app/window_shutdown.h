#pragma once

#include "cli/stop_signals.h"
#include "presentation/providers/scraping_loading_notifier.h"

#include <QObject>
#include <functional>

namespace veltrane {

// Ends the window without losing a run. SIGTERM or SIGINT (a logout, `kill`, Ctrl+C in the
// terminal that started it) stops a running extraction, waits until its finished pages are
// recorded, then quits; with nothing running it quits at once. A second Ctrl+C still ends
// the program at once.
class WindowShutdown : public QObject {
    Q_OBJECT

public:
    WindowShutdown(ScrapingLoadingNotifier& loading, std::function<void()> quit);

    // Stops the run, if one is running, and quits once it has ended.
    void request();

private:
    void quitWhenIdle();

    ScrapingLoadingNotifier& _loading;
    std::function<void()> _quit;
    tessivo::StopToken _signalled;
    cli::StopSignals _signals{_signalled};
    tessivo::StopToken::Registration _onSignal;
    bool _requested = false;
};

} // namespace veltrane
