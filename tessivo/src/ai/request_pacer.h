#pragma once

#include <tessivo/stop_token.h>

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <deque>
#include <optional>
#include <set>

class QTimer;

namespace tessivo {

// The pace of one run's model requests. Every request of a run goes out under the same API
// key, and a rate limit concerns the key, not the request: a 429 holds every request back
// until the server's delay has passed, halves the requests allowed in flight and lets them grow
// back by one per success (additive increase, multiplicative decrease). An optional steady
// pace spaces the starts of requests; a per-minute quota that a 429 names sets such a pace too.
// A used-up daily quota ends the run's requests for good. Stopping the run wakes every wait.
class RequestPacer {
public:
    using Clock = std::chrono::steady_clock;

    // requestsPerMinute 0: no steady pace.
    explicit RequestPacer(StopToken stop, int requestsPerMinute = 0);
    ~RequestPacer();
    RequestPacer(const RequestPacer&) = delete;
    RequestPacer& operator=(const RequestPacer&) = delete;

    // The most requests in flight the run allows (its concurrency); the limit starts there.
    void setCeiling(int ceiling);
    int ceiling() const { return _ceiling; }
    int limit() const { return _limit; }
    int inFlight() const { return _inFlight; }
    // The time between two request starts; zero when there is no pace.
    std::chrono::milliseconds interval() const;

    // One request's place in the run.
    struct Ticket {
        qint64 sequence = 0;
    };

    // Waits for a request's turn; requests waiting are served in the order they asked.
    // Nothing when the daily quota is used up (dailyQuotaText() says so) or the deadline
    // passed first; raises RunStoppedError when the run was stopped.
    QCoro::Task<std::optional<Ticket>>
    acquire(Clock::time_point deadline = Clock::time_point::max());
    // Each ticket ends with exactly one of these three.
    void succeeded(const Ticket& ticket);
    // The server's delay holds back every request; the limit is halved once for the requests
    // that were already out when the first 429 came. A per-minute quota value sets the pace.
    void rateLimited(const Ticket& ticket, std::chrono::milliseconds delay,
                     std::optional<double> perMinuteQuota = {});
    void finished(const Ticket& ticket);

    // No request of the run starts any more; waiting ones give up at once.
    void stopForDailyQuota(QString serverText);
    const std::optional<QString>& dailyQuotaText() const { return _dailyQuotaText; }

    // A wait of this run: ends early when the run is stopped (raising RunStoppedError) or the
    // daily quota is used up.
    QCoro::Task<void> sleep(std::chrono::milliseconds duration);

private:
    QCoro::Task<void> waitFor(std::chrono::milliseconds duration);
    QCoro::Task<void> waitUntil(Clock::time_point then, Clock::time_point deadline);
    void release();
    void wakeAll();

    StopToken _stop;
    std::chrono::milliseconds _userInterval{0};
    std::chrono::milliseconds _learnedInterval{0};
    int _ceiling = 1 << 20;
    int _limit = 1 << 20;
    int _inFlight = 0;
    qint64 _sequence = 0;
    qint64 _lastCutSequence = 0;
    Clock::time_point _pausedUntil{};
    Clock::time_point _nextStart{};
    std::optional<QString> _dailyQuotaText;
    std::set<QTimer*> _waits;
    // The requests waiting for a turn, first come first.
    std::deque<qint64> _queue;
    qint64 _lastWaiter = 0;
};

} // namespace tessivo
