#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <utility>

namespace veltrane {

// Runs a store's reads and changes on a thread of its own: reading a long history takes a
// while, and a write may wait seconds for another process's change, time that the window must
// keep drawing through and a run keep extracting through. One thread per instance, so what
// runs on it runs in the order it was asked; SQLite's lock orders it against other threads
// and processes.
class ReaderThread {
public:
    ReaderThread() { _pool.setMaxThreadCount(1); }
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;

    // Runs `read` (which must capture nothing that may go first) and gives its value or
    // rethrows its failure. Reads end in the order they began.
    template <typename Read> auto run(Read read) -> QCoro::Task<decltype(read())> {
        using Value = decltype(read());
        struct Outcome {
            std::optional<Value> value;
            std::exception_ptr failure;
        };
        auto* watcher = new QFutureWatcher<Outcome>(&_watchers);
        watcher->setFuture(QtConcurrent::run(&_pool, [read = std::move(read)]() mutable {
            Outcome outcome;
            try {
                outcome.value.emplace(read());
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            return outcome;
        }));
        co_await qCoro(watcher, &QFutureWatcherBase::finished);
        Outcome outcome = watcher->result();
        watcher->deleteLater(); // it is still emitting the signal that resumed us
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        co_return std::move(*outcome.value);
    }

private:
    // Parent of the watchers: once the store is gone, a read that ended resumes nobody.
    QObject _watchers;
    // Destroyed first: it waits for a read in flight, so none outlives the store.
    QThreadPool _pool;
};

} // namespace veltrane
