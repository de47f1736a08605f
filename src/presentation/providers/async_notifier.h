#pragma once

#include "presentation/providers/async_status.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace veltrane {

// The state of a notifier whose value comes from a store: loading, data or error, with the
// last data kept (by the subclass) through a reload. The first load is retried after a
// failure, waiting 200 ms × 2^n (at most 6.4 s) before retry n, ten times at most.
class AsyncNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(veltrane::AsyncStatus::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)

public:
    // Waits the given time; tests pass one that records the wait and returns at once.
    using Delay = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    static constexpr int maxRetries = 10;
    static std::chrono::milliseconds retryDelay(int retry);
    static Delay timerDelay();

    AsyncStatus::Status status() const { return _status; }
    QString errorText() const;
    std::exception_ptr error() const { return _error; }

    // Runs the first load with its retries; called once, when the notifier is first used.
    void start();
    // Completes when the state is no longer loading; rethrows the failure of an error state.
    QCoro::Task<> settled();

signals:
    void statusChanged();

protected:
    AsyncNotifier(Delay delay, QObject* parent);

    // Reads the store and holds what it read; a failure propagates.
    virtual QCoro::Task<> fetch() = 0;

    void setLoading();
    void setData();
    void setError(std::exception_ptr error);
    // A reload after a change: loading, then data, or error when the read fails.
    QCoro::Task<> reload();
    // After a change to the store: `patch` edits the held list in place, then data. With a read
    // in flight, which may have read before the change and would then replace the patched list,
    // it reads again instead.
    QCoro::Task<> afterChange(std::function<void()> patch);

private:
    QCoro::Task<> build();
    // fetch() counted as a read in flight.
    QCoro::Task<> read();
    void setStatus(AsyncStatus::Status status);

    Delay _delay;
    AsyncStatus::Status _status = AsyncStatus::Status::Loading;
    std::exception_ptr _error;
    std::optional<QCoro::Task<>> _building;
    int _reads = 0;
};

} // namespace veltrane
