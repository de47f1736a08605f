#include "ai/request_pacer.h"

#include <QCoroTimer>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tessivo {

namespace {

using namespace std::chrono;

// A wait with no end of its own ends when something changes; this only bounds the timer.
constexpr milliseconds longestWait = hours(1);

// A learned pace stays this much under the quota, so that timing noise at the server does not
// turn the last request of each window into a 429.
constexpr double quotaMargin = 1.05;

milliseconds untilThen(RequestPacer::Clock::time_point then) {
    return std::max(milliseconds(1), ceil<milliseconds>(then - RequestPacer::Clock::now()));
}

} // namespace

RequestPacer::RequestPacer(StopToken stop, int requestsPerMinute)
    : _stop(std::move(stop)) {
    if (requestsPerMinute > 0)
        _userInterval = milliseconds(
            static_cast<qint64>(std::ceil(60000.0 / static_cast<double>(requestsPerMinute))));
}

RequestPacer::~RequestPacer() = default;

void RequestPacer::setCeiling(int ceiling) {
    _ceiling = std::max(1, ceiling);
    _limit = _ceiling;
}

milliseconds RequestPacer::interval() const {
    return std::max(_userInterval, _learnedInterval);
}

QCoro::Task<std::optional<RequestPacer::Ticket>> RequestPacer::acquire(Clock::time_point deadline) {
    const qint64 waiter = ++_lastWaiter;
    _queue.push_back(waiter);
    // However this ends, the place is given up and the next in line looks again.
    const auto leave = qScopeGuard([this, waiter] {
        const auto place = std::find(_queue.begin(), _queue.end(), waiter);
        if (place != _queue.end()) {
            _queue.erase(place);
            wakeAll();
        }
    });
    for (;;) {
        _stop.throwIfStopped();
        if (_dailyQuotaText)
            co_return std::nullopt;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            co_return std::nullopt;
        if (_queue.front() != waiter) {
            // Woken when the one before it moves on.
            co_await waitUntil(Clock::time_point::max(), deadline);
        } else if (now < _pausedUntil) {
            co_await waitUntil(_pausedUntil, deadline);
        } else if (_inFlight >= _limit) {
            co_await waitUntil(Clock::time_point::max(), deadline);
        } else if (interval() > milliseconds(0) && now < _nextStart) {
            co_await waitUntil(_nextStart, deadline);
        } else {
            ++_inFlight;
            if (interval() > milliseconds(0))
                _nextStart = std::max(now, _nextStart) + interval();
            co_return Ticket{++_sequence};
        }
    }
}

void RequestPacer::succeeded(const Ticket&) {
    _limit = std::min(_limit + 1, _ceiling);
    release();
}

void RequestPacer::rateLimited(const Ticket& ticket, milliseconds delay,
                               std::optional<double> perMinuteQuota) {
    _pausedUntil = std::max(_pausedUntil, Clock::now() + delay);
    // Requests sent before the cut saw the same limit: one cut per burst of 429s.
    if (ticket.sequence > _lastCutSequence) {
        _limit = std::max(1, _limit / 2);
        _lastCutSequence = _sequence;
    }
    if (perMinuteQuota && std::isfinite(*perMinuteQuota) && *perMinuteQuota > 0) {
        const milliseconds learned(
            static_cast<qint64>(std::ceil(60000.0 / *perMinuteQuota * quotaMargin)));
        _learnedInterval = std::max(_learnedInterval, learned);
        // The pace starts when the pause ends.
        _nextStart = std::max(_nextStart, _pausedUntil);
    }
    release();
}

void RequestPacer::finished(const Ticket&) {
    release();
}

void RequestPacer::stopForDailyQuota(QString serverText) {
    if (!_dailyQuotaText)
        _dailyQuotaText = std::move(serverText);
    wakeAll();
}

QCoro::Task<void> RequestPacer::sleep(milliseconds duration) {
    _stop.throwIfStopped();
    if (!_dailyQuotaText)
        co_await waitFor(duration);
    _stop.throwIfStopped();
}

QCoro::Task<void> RequestPacer::waitUntil(Clock::time_point then, Clock::time_point deadline) {
    const Clock::time_point end = std::min(then, deadline);
    co_await waitFor(end == Clock::time_point::max() ? longestWait : untilThen(end));
}

QCoro::Task<void> RequestPacer::waitFor(milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::min(duration, longestWait));
    _waits.insert(&timer);
    {
        const auto stopping = _stop.onStop([&timer] { timer.start(0); });
        co_await timer;
    }
    _waits.erase(&timer);
}

void RequestPacer::release() {
    --_inFlight;
    wakeAll();
}

void RequestPacer::wakeAll() {
    for (QTimer* timer : _waits)
        timer->start(0);
}

} // namespace tessivo
