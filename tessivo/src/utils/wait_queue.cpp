/*
 * Suspends coroutines until notifyAll or a time-out, whichever comes first. Both mark the shared
 * Waiter as done and post its resumption to the application's event loop, so a QCoreApplication
 * must exist.
 */
#include "utils/wait_queue.h"

#include <QCoreApplication>

namespace tessivo {

namespace {

void resumeLater(std::coroutine_handle<> handle) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace

void WaitQueue::Awaiter::await_suspend(std::coroutine_handle<> handle) {
    _waiter->handle = handle;
    _queue->_waiters.push_back(_waiter);
    if (!_timeout)
        return;
    _waiter->timer = std::make_unique<QTimer>();
    _waiter->timer->setSingleShot(true);
    // The timer belongs to the waiter, so a raw pointer cannot outlive it.
    Waiter* waiter = _waiter.get();
    QObject::connect(waiter->timer.get(), &QTimer::timeout, [waiter] {
        if (waiter->done)
            return;
        waiter->done = true;
        resumeLater(waiter->handle);
    });
    // A negative time-out counts as zero, and still resumes through the event loop.
    waiter->timer->start(std::max(*_timeout, std::chrono::milliseconds{0}));
}

void WaitQueue::notifyAll() {
    auto waiters = std::move(_waiters);
    _waiters.clear();
    for (const auto& waiter : waiters) {
        // A waiter that timed out stays listed until the next notifyAll; skipping it prevents a
        // second resume of the same handle.
        if (waiter->done)
            continue;
        waiter->done = true;
        waiter->notified = true;
        if (waiter->timer)
            waiter->timer->stop();
        resumeLater(waiter->handle);
    }
}

} // namespace tessivo
