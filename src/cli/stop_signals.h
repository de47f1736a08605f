#pragma once

#include <tessivo/stop_token.h>

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace veltrane::cli {

// While it lives, the first SIGINT or SIGTERM stops the run through its token; a second
// Ctrl+C ends the program at once. Signals reach the event loop through a socket pair, since
// a handler may do almost nothing itself.
class StopSignals : public QObject {
    Q_OBJECT

public:
    explicit StopSignals(tessivo::StopToken token);
    ~StopSignals() override;

    // The signal that stopped the run, or 0; also one caught whose stop has not yet come
    // through the event loop, which a busy loop may not have served before the run ended.
    int received() const;
    // 128 + the signal, the shell's way of saying what ended a program.
    int exitStatus() const { return 128 + received(); }

private:
    void onSignal();

    tessivo::StopToken _token;
    std::unique_ptr<QSocketNotifier> _notifier;
    int _received = 0;
};

} // namespace veltrane::cli
