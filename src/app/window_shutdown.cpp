/*
 * Quits at once when idle, or else on the loadingChanged that marks the end of the stopped run.
 */
#include "app/window_shutdown.h"

namespace veltrane {

WindowShutdown::WindowShutdown(ScrapingLoadingNotifier& loading, std::function<void()> quit)
    : _loading(loading)
    , _quit(std::move(quit)) {
    _onSignal = _signalled.onStop([this] { request(); });
    connect(&_loading, &ScrapingLoadingNotifier::loadingChanged, this,
            &WindowShutdown::quitWhenIdle);
}

void WindowShutdown::request() {
    if (_requested)
        return;
    _requested = true;
    _loading.stopRun();
    quitWhenIdle();
}

void WindowShutdown::quitWhenIdle() {
    // The flag keeps a run that ends by itself from closing the window.
    if (_requested && !_loading.loading())
        _quit();
}

} // namespace veltrane
