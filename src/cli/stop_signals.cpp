/*
 * Turns the first SIGINT or SIGTERM into a stop of the run's token: the handler writes the signal
 * number into a socket pair, and a notifier on the reading end brings it to the event loop, where
 * the token is stopped. The pair and the first signal are shared by the whole process, so only one
 * StopSignals may live at a time.
 */
#include "cli/stop_signals.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace veltrane::cli {

namespace {

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t firstSignal = 0;

void onSignal(int number) {
    // After a first signal, SIGINT exits at once with 130 (128 + 2), while another SIGTERM changes
    // nothing.
    if (firstSignal != 0) {
        if (number == SIGINT)
            _exit(128 + SIGINT);
        return;
    }
    firstSignal = number;
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void handle(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

} // namespace

StopSignals::StopSignals(tessivo::StopToken token)
    : _token(std::move(token)) {
    firstSignal = 0;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    _notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(_notifier.get(), &QSocketNotifier::activated, this, &StopSignals::onSignal);
    handle(SIGINT, cli::onSignal);
    handle(SIGTERM, cli::onSignal);
}

StopSignals::~StopSignals() {
    // Default handling returns before the descriptors close, since the handler writes to one of
    // them.
    handle(SIGINT, SIG_DFL);
    handle(SIGTERM, SIG_DFL);
    _notifier.reset();
    for (int& end : signalPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

int StopSignals::received() const {
    return _received != 0 ? _received : int(firstSignal);
}

void StopSignals::onSignal() {
    char byte = 0;
    if (::read(signalPipe[0], &byte, 1) != 1 || _received != 0)
        return;
    _received = byte;
    _token.stop();
}

} // namespace veltrane::cli
