#pragma once

#include <functional>
#include <memory>

namespace tessivo {

struct StopState;

// Lets whoever started a run stop it. QCoro cannot cancel a task from outside, so the engine
// checks the token at its await points and, through onStop, aborts the requests and tabs in
// flight. Copies share one state; a default token is a fresh one that nobody has stopped.
class StopToken {
public:
    // Keeps a callback registered while it lives.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&&) noexcept = default;
        Registration& operator=(Registration&&) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();

    private:
        friend class StopToken;
        Registration(std::weak_ptr<StopState> state, int id)
            : _state(std::move(state))
            , _id(id) {}
        void release();

        std::weak_ptr<StopState> _state;
        int _id = 0;
    };

    StopToken();

    // Stops the run: every registered callback runs once. Later calls do nothing.
    void stop();
    bool isStopped() const;
    // Raises RunStoppedError when the run was stopped.
    void throwIfStopped() const;

    // Runs the callback when the run is stopped (at once if it already is), unless the
    // registration has been destroyed by then.
    [[nodiscard]] Registration onStop(std::function<void()> callback) const;

private:
    std::shared_ptr<StopState> _state;
};

} // namespace tessivo
