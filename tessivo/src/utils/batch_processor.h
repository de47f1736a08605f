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

private:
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
