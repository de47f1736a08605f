#pragma once

#include <QTimer>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace tessivo {

// Coroutines suspend here until something they wait for has happened, or until a time-out.
// A waiter resumes from the event loop, never inside the signal handler that woke it,
// so the handler's sender may safely be destroyed by the code that runs on.
class WaitQueue {
    struct Waiter {
        std::coroutine_handle<> handle;
        bool done = false;
        bool notified = false;
        std::unique_ptr<QTimer> timer;
    };

public:
    class Awaiter {
    public:
        Awaiter(WaitQueue* queue, std::optional<std::chrono::milliseconds> timeout)
            : _queue(queue)
            , _timeout(timeout)
            , _waiter(std::make_shared<Waiter>()) {}
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        // True when notified, false when the time-out came first.
        bool await_resume() const { return _waiter->notified; }

    private:
        WaitQueue* _queue;
        std::optional<std::chrono::milliseconds> _timeout;
        std::shared_ptr<Waiter> _waiter;
    };

    WaitQueue() = default;
    WaitQueue(const WaitQueue&) = delete;
    WaitQueue& operator=(const WaitQueue&) = delete;

    Awaiter wait(std::optional<std::chrono::milliseconds> timeout = {}) { return {this, timeout}; }
    void notifyAll();

private:
    std::vector<std::shared_ptr<Waiter>> _waiters;
};

} // namespace tessivo
