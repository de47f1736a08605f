/*
 * Carries a one-time stop request to code that polls for it or registers callbacks. The flag and
 * the callbacks live in a shared state; a Registration refers to it weakly and removes its
 * callback when destroyed, even if the state has already gone.
 */
#include <tessivo/stop_token.h>

#include <tessivo/exceptions.h>

#include <map>

namespace tessivo {

struct StopState {
    bool stopped = false;
    int lastId = 0;
    std::map<int, std::function<void()>> callbacks;
};

StopToken::StopToken()
    : _state(std::make_shared<StopState>()) {}

void StopToken::stop() {
    if (_state->stopped)
        return;
    _state->stopped = true;
    // A callback may end work that drops other registrations, so each is taken out first.
    while (!_state->callbacks.empty()) {
        auto first = _state->callbacks.begin();
        // Moved out before the erase, which destroys the map's copy.
        const auto callback = std::move(first->second);
        _state->callbacks.erase(first);
        callback();
    }
}

bool StopToken::isStopped() const {
    return _state->stopped;
}

void StopToken::throwIfStopped() const {
    if (_state->stopped)
        throw RunStoppedError();
}

StopToken::Registration StopToken::onStop(std::function<void()> callback) const {
    if (_state->stopped) {
        // After a stop the callback runs at once, inside this call, and the empty registration has
        // nothing to release.
        callback();
        return {};
    }
    const int id = ++_state->lastId;
    _state->callbacks.emplace(id, std::move(callback));
    return Registration(_state, id);
}

StopToken::Registration& StopToken::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        // The callback held so far must leave the map before _state is overwritten, or nothing
        // could remove it.
        release();
        _state = std::move(other._state);
        _id = other._id;
    }
    return *this;
}

StopToken::Registration::~Registration() {
    release();
}

void StopToken::Registration::release() {
    if (const auto state = _state.lock())
        state->callbacks.erase(_id);
    _state.reset();
}

} // namespace tessivo
