/*
 * Runs BatchProcessor and Semaphore on small timed jobs and checks the order of results, how much
 * runs at once and what a failure does. Trace supplies the job coroutine and logs each start and
 * end, so a test awaits the whole batch or stream and then reads the log. The durations are set so
 * that items end in a different order than they start, which separates the order of the input from
 * the order of completion. Trace, counters and callbacks are locals that the coroutines reach by
 * reference, so they must stay alive until the awaited task ends.
 */
#include "utils/batch_processor.h"

#include <QCoroTimer>
#include <QTest>

#include "await_task.h"

using namespace tessivo;
using namespace std::chrono_literals;

namespace {

// The timer is a local of the coroutine, so it lives in the suspended frame until its timeout
// resumes it. Other items can run meanwhile, as nothing blocks the thread.
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// Records the order in which operations start and end and how many run at once.
struct Trace {
    QStringList events;
    int running = 0;
    int peak = 0;

    // An item's value is also its index into durationsMs; an item without an entry takes 5 ms. The
    // default of -1 for failing matches no item here, since the tests number items from 0. The
    // captures live in the returned function object, so that object must outlive its suspended
    // calls.
    std::function<QCoro::Task<int>(int)> processor(QList<int> durationsMs, int failing = -1) {
        return [this, durationsMs, failing](int item) -> QCoro::Task<int> {
            events << QStringLiteral("start %1").arg(item);
            // Counted before the first suspension, so peak includes this item along with those
            // still asleep.
            peak = std::max(peak, ++running);
            co_await sleepFor(std::chrono::milliseconds(durationsMs.value(item, 5)));
            // Lowered before a possible throw, so a failing item also leaves the running count and
            // logs its end.
            --running;
            events << QStringLiteral("end %1").arg(item);
            if (item == failing)
                throw std::runtime_error("item failed");
            // The factor ties a result to its item: 30 can only come from item 3.
            co_return item * 10;
        };
    }
};

} // namespace

class TestBatchProcessor : public QObject {
    Q_OBJECT

private slots:
    void concurrencyOneAlternatesInItemOrder() {
        Trace trace;
        const auto results = testsupport::awaitTask(
            BatchProcessor().processBatch<int, int>({0, 1, 2}, trace.processor({5, 5, 5}), 1));
        QCOMPARE(results, (QList<int>{0, 10, 20}));
        QCOMPARE(trace.events,
                 (QStringList{"start 0", "end 0", "start 1", "end 1", "start 2", "end 2"}));
    }

    void boundsWorkInProgressAndKeepsItemOrder() {
        Trace trace;
        // Later items finish first; the third item starts only after one of the first two ends.
        const auto results = testsupport::awaitTask(BatchProcessor().processBatch<int, int>(
            {0, 1, 2, 3, 4}, trace.processor({60, 20, 5, 5, 5}), 2));
        QCOMPARE(results, (QList<int>{0, 10, 20, 30, 40}));
        QCOMPARE(trace.peak, 2);
        // Items 0 (60 ms) and 1 (20 ms) take both places. Item 1 ends first and lets item 2 start,
        // and the rest finish in about 35 ms, while item 0 still runs; its result is nevertheless
        // first in the list.
        QCOMPARE(trace.events.mid(0, 3), (QStringList{"start 0", "start 1", "end 1"}));
        QCOMPARE(trace.events[3], QStringLiteral("start 2"));
    }

    void concurrencyAboveItemCountStartsEverything() {
        Trace trace;
        testsupport::awaitTask(
            BatchProcessor().processBatch<int, int>({0, 1, 2}, trace.processor({}), 10));
        QCOMPARE(trace.events.mid(0, 3), (QStringList{"start 0", "start 1", "start 2"}));
        QCOMPARE(trace.peak, 3);
    }

    void failingItemIsDropped() {
        Trace trace;
        const auto results = testsupport::awaitTask(
            BatchProcessor().processBatch<int, int>({0, 1, 2}, trace.processor({}, 1), 2));
        // The list closes up with no gap for the failed item: 20, from item 2, sits at index 1. A
        // caller can't match results to items by index after a failure.
        QCOMPARE(results, (QList<int>{0, 20}));
    }

    void concurrencyChecks() {
        Trace trace;
        // With no items, a concurrency of 0 is accepted and gives an empty list; the same 0 with
        // one item throws.
        QVERIFY(testsupport::awaitTask(
                    BatchProcessor().processBatch<int, int>({}, trace.processor({}), 0))
                    .isEmpty());
        try {
            testsupport::awaitTask(
                BatchProcessor().processBatch<int, int>({1}, trace.processor({}), 0));
            QFAIL("expected an argument error");
        } catch (const ArgumentError& e) {
            QCOMPARE(e.toString(),
                     QStringLiteral("Invalid argument(s): Concurrency must be at least 1"));
        }
        QVERIFY(trace.events.isEmpty());
    }

    void progressReportsEachEndedItem() {
        Trace trace;
        QList<std::pair<int, int>> progress;
        testsupport::awaitTask(BatchProcessor().processBatch<int, int>(
            {0, 1, 2}, trace.processor({}, 1), 3, [&](int done, int total) {
                progress.append({done, total});
            }));
        // Item 1 fails yet counts as done, so the last report still reaches 3 of 3.
        QCOMPARE(progress, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    }

    // A stream takes items only as workers free up, hands each result on as it ends with its
    // place in the source's order, and drops a failing item without ending the stream.
    void streamHoldsOnlyItemsInProgress() {
        Trace trace;
        // Serves as both the count of items taken and the next item's value, so here an item's
        // value equals its place in the source.
        int taken = 0;
        int mostRunningWhenTaking = 0;
        QList<std::pair<qsizetype, int>> results;
        std::function<QCoro::Task<std::optional<int>>()> source =
            [&]() -> QCoro::Task<std::optional<int>> {
            co_await sleepFor(1ms); // a source that waits, as a pipe does
            if (taken == 6)
                co_return std::nullopt;
            // Sampled after the source's wait and before the new item starts, so it counts only
            // the other items at work.
            mostRunningWhenTaking = std::max(mostRunningWhenTaking, trace.running);
            co_return taken++;
        };
        testsupport::awaitTask(BatchProcessor().processStream<int, int>(
            source, trace.processor({40, 5, 5, 5, 5, 5}, 3), 2, [&](qsizetype place, int value) {
                results.append({place, value});
            }));
        QCOMPARE(trace.peak, 2);
        // An item is taken only by a free worker: never more than one other in progress.
        QCOMPARE(mostRunningWhenTaking, 1);
        // Item 0 is slow: later ones end first and are handed on at once.
        QCOMPARE(results.first(), (std::pair<qsizetype, int>{1, 10}));
        // Results arrive in order of completion, so they are sorted by place before comparing.
        // Place 3 stays missing because the failed item keeps its number and later items don't
        // move up.
        std::sort(results.begin(), results.end());
        QCOMPARE(results,
                 (QList<std::pair<qsizetype, int>>{{0, 0}, {1, 10}, {2, 20}, {4, 40}, {5, 50}}));
    }

    // A failing source or result handler ends the stream: nothing new starts, the items in
    // progress end, and then the failure rises.
    void streamEndsOnAFailureOfItsSourceOrHandler_data() {
        QTest::addColumn<bool>("sourceFails");
        QTest::newRow("source") << true;
        QTest::newRow("handler") << false;
    }

    void streamEndsOnAFailureOfItsSourceOrHandler() {
        QFETCH(bool, sourceFails);
        Trace trace;
        int taken = 0;
        std::function<QCoro::Task<std::optional<int>>()> source =
            [&]() -> QCoro::Task<std::optional<int>> {
            // Items 0, 1 and 2 are handed out first, and the call after them throws.
            if (sourceFails && taken == 3)
                throw std::runtime_error("input unreadable");
            co_return taken++;
        };
        int handled = 0;
        try {
            testsupport::awaitTask(BatchProcessor().processStream<int, int>(
                source, trace.processor({}), 2, [&](qsizetype, int) {
                    // The handler counts in both rows but throws only in the handler row, on the
                    // second result.
                    if (++handled == 2 && !sourceFails)
                        throw std::runtime_error("output closed");
                }));
            QFAIL("expected the failure to rise");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromLatin1(error.what()), sourceFails
                                                            ? QStringLiteral("input unreadable")
                                                            : QStringLiteral("output closed"));
        }
        // Every item started has ended, and none started after the failure.
        QCOMPARE(trace.running, 0);
        // In the source row the count stops at 3. In the handler row items 0 and 1 start, the
        // first result frees a worker for another item and the second result throws, so the bound
        // of 4 leaves a little room for timing.
        QVERIFY2(taken <= 4, qPrintable(QString::number(taken)));
    }

    void semaphoreServesWaitersFirstInFirstOut() {
        Semaphore semaphore(1);
        // A release while nothing is held must not raise the count above the initial 1, or two
        // holders could later enter together.
        semaphore.release();
        QCOMPARE(semaphore.available(), 1);

        QStringList order;
        auto waiter = [&](QString name) -> QCoro::Task<void> {
            co_await semaphore.acquire();
            order << name;
        };
        // A QCoro task starts running when called, so "a" takes the only permit at once, while "b"
        // and "c" suspend in that order.
        auto first = waiter("a");
        auto second = waiter("b");
        auto third = waiter("c");
        QCOMPARE(order, QStringList{"a"});
        QCOMPARE(semaphore.available(), 0);
        // Each release passes the permit straight to the longest waiter and resumes it within the
        // call, as no event loop runs before the check. The count stays 0 because "c" still holds
        // the permit.
        semaphore.release();
        semaphore.release();
        QCOMPARE(order, (QStringList{"a", "b", "c"}));
        QCOMPARE(semaphore.available(), 0);
        semaphore.release();
        QCOMPARE(semaphore.available(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBatchProcessor)
#include "test_batch_processor.moc"
