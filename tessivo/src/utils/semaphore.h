#pragma once

#include <QCoroTask>
#include <coroutine>
#include <deque>

namespace tessivo {

// A counting semaphore for coroutines on one event loop. Waiters are served first come,
// first served, and a release hands its permit straight to the earliest waiter.
class Semaphore {
public:
    explicit Semaphore(int count)
        : _maxCount(count)
        , _available(count) {}
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    int maxCount() const { return _maxCount; }
    int available() const { return _available; }

    QCoro::Task<void> acquire() { co_await Permit{this}; }

    void release() {
        if (_waiters.empty()) {
            if (_available < _maxCount)
                ++_available;
            return;
        }
        const auto next = _waiters.front();
        _waiters.pop_front();
        next.resume();
    }

private:
    struct Permit {
        Semaphore* semaphore;
        bool await_ready() const {
            if (semaphore->_available <= 0)
                return false;
            --semaphore->_available;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) {
            semaphore->_waiters.push_back(waiter);
        }
        void await_resume() const {}
    };

    int _maxCount;
    int _available;
    std::deque<std::coroutine_handle<>> _waiters;
};

} // namespace tessivo
