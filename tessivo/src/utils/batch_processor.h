#pragma once

#include "utils/semaphore.h"
#include <tessivo/exceptions.h>
#include <tessivo/options.h>

#include <QCoroTask>
#include <QList>
#include <functional>
#include <optional>
#include <vector>

namespace tessivo {

// Runs one asynchronous operation per item with bounded concurrency and returns the
// successful results in item order. Holds no state: one instance serves any number of batches.
class BatchProcessor {
public:
    template <typename T, typename Item>
    QCoro::Task<QList<T>> processBatch(QList<Item> items,
                                       std::function<QCoro::Task<T>(Item)> processor,
                                       int concurrency, ProgressCallback onProgress = {}) const {
        if (items.isEmpty())
            co_return QList<T>{};
        if (concurrency < 1)
            throw ArgumentError(QStringLiteral("Concurrency must be at least 1"));

        Semaphore semaphore(concurrency);
        std::vector<_ProcessingResult<T>> results(static_cast<size_t>(items.size()));
        int done = 0;
        const int total = static_cast<int>(items.size());

        // Tasks start eagerly, so creating them in item order queues them in item order.
        std::vector<QCoro::Task<void>> tasks;
        tasks.reserve(results.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            tasks.push_back(runItem<T, Item>(semaphore, processor, items[i],
                                             results[static_cast<size_t>(i)], [&] {
                                                 ++done;
                                                 if (onProgress)
                                                     onProgress(done, total);
                                             }));
        }
        // Join: every task has ended before the batch's own state goes away.
        for (auto& task : tasks)
            co_await task;

        QList<T> values;
        for (auto& result : results) {
            if (result.success)
                values.append(std::move(*result.value));
        }
        co_return values;
    }

    // Runs processor over the items that source yields, one after the other until it yields
    // none, with at most `concurrency` in progress, and hands each result to onResult as soon
    // as it is ready, with the item's place in the source's order (from 0). Only the items in
    // progress are held, so the source may be as long as it likes. A failing item is dropped
    // as in processBatch; a failure of the source or of onResult ends the stream: nothing new
    // starts, the items in progress finish, then the failure rises.
    template <typename T, typename Item>
    QCoro::Task<void> processStream(std::function<QCoro::Task<std::optional<Item>>()> source,
                                    std::function<QCoro::Task<T>(Item)> processor, int concurrency,
                                    std::function<void(qsizetype, T)> onResult) const {
        if (concurrency < 1)
            throw ArgumentError(QStringLiteral("Concurrency must be at least 1"));
        _Stream<T, Item> stream;
        stream.source = std::move(source);
        stream.processor = std::move(processor);
        stream.onResult = std::move(onResult);
        // A fixed set of workers, each taking the next item when it is free: the number in
        // progress is bounded without a task per item.
        std::vector<QCoro::Task<void>> workers;
        workers.reserve(static_cast<size_t>(concurrency));
        for (int i = 0; i < concurrency; ++i)
            workers.push_back(streamWorker(stream));
        for (auto& worker : workers)
            co_await worker;
        if (stream.failure)
            std::rethrow_exception(stream.failure);
    }

private:
    template <typename T, typename Item> struct _Stream {
        std::function<QCoro::Task<std::optional<Item>>()> source;
        std::function<QCoro::Task<T>(Item)> processor;
        std::function<void(qsizetype, T)> onResult;
        Semaphore pulling{1}; // one read of the source at a time, so places follow its order
        qsizetype next = 0;
        bool ended = false;
        std::exception_ptr failure;
    };

    template <typename T, typename Item>
    static QCoro::Task<void> streamWorker(_Stream<T, Item>& stream) {
        for (;;) {
            co_await stream.pulling.acquire();
            std::optional<Item> item;
            if (!stream.ended) {
                try {
                    item = co_await stream.source();
                } catch (...) {
                    if (!stream.failure)
                        stream.failure = std::current_exception();
                }
            }
            if (!item)
                stream.ended = true;
            const qsizetype place = stream.next++;
            stream.pulling.release();
            if (!item)
                co_return;

            std::optional<T> value;
            try {
                value.emplace(co_await stream.processor(std::move(*item)));
            } catch (...) {
                // Dropped, as in a batch; the stream goes on.
            }
            if (!value)
                continue;
            try {
                stream.onResult(place, std::move(*value));
            } catch (...) {
                if (!stream.failure)
                    stream.failure = std::current_exception();
                stream.ended = true;
            }
        }
    }

    template <typename T> struct _ProcessingResult {
        std::optional<T> value;
        bool success = false;
    };

    template <typename T, typename Item>
    static QCoro::Task<void>
    runItem(Semaphore& semaphore, const std::function<QCoro::Task<T>(Item)>& processor, Item item,
            _ProcessingResult<T>& result, std::function<void()> ended) {
        co_await semaphore.acquire();
        try {
            result.value = co_await processor(std::move(item));
            result.success = true;
        } catch (...) {
            // A failing item is dropped from the batch; the others go on.
            result.success = false;
        }
        semaphore.release();
        ended();
    }
};

} // namespace tessivo
