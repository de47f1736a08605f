#pragma once

#include "domain/repositories/scraper_repository.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace veltrane {

// How a long run's history is written (see HistoryChunkWriter).
struct HistoryWriting {
    int chunkSize = 100;
    std::chrono::milliseconds delay{1000};
    // How long each write of the run waits for another process's change: short, so that a
    // stop is never held up by it. The last write of a run that was not stopped waits the
    // store's own time.
    std::chrono::milliseconds attemptBusyWait{400};
    // A store kept busy by another process is told of after this long.
    std::chrono::milliseconds reportBusyAfter{10000};
    // The run should take no further URL once writing has failed this long, or this many
    // entries wait.
    std::chrono::milliseconds giveUpAfter{30000};
    int mostWaiting = 1000;
};

// Records the entries of a long run as they come, a chunk at a time: one write when
// `chunkSize` entries wait or `delay` has passed since the first of them, whichever comes
// first. A run stopped or killed midway so keeps all but its last moments. A write that fails
// keeps its entries for the next one; the first failure is told at once (a busy store only
// once it has stayed busy as long as a change would wait), and a store that stays unwritable
// tells the run to take no further URL, so the entries held stay bounded.
class HistoryChunkWriter {
public:
    using Settings = HistoryWriting;
    // Told of the failure that started a run of failures, in the store's own words.
    using TroubleCallback = std::function<void(const QString& cause)>;

    explicit HistoryChunkWriter(ScraperRepository& scraper, Settings settings = {},
                                TroubleCallback onTrouble = {});
    HistoryChunkWriter(const HistoryChunkWriter&) = delete;
    HistoryChunkWriter& operator=(const HistoryChunkWriter&) = delete;

    void add(ScrapeHistory entry);
    // The store has stayed unwritable too long, or too many entries wait: take no new URL.
    bool givenUp() const;
    // Writes what waits, once more: after a stop only briefly, so that the stop is not held
    // up. Raises HistoryNotRecordedException with the entries that could not be written.
    QCoro::Task<> finish(bool stopped = false);

private:
    void startWrite();
    QCoro::Task<> writeWaiting(std::optional<std::chrono::milliseconds> busyWait);
    void failed(const std::exception& error);

    ScraperRepository& _scraper;
    Settings _settings;
    TroubleCallback _onTrouble;
    QTimer _timer;
    QList<ScrapeHistory> _waiting; // in the order they finished
    qsizetype _writingCount = 0;   // the entries of the write in progress
    bool _writing = false;
    std::optional<QCoro::Task<>> _write;
    std::optional<QString> _failure; // why the last write failed
    QElapsedTimer _failingSince;     // valid while writes fail
    bool _told = false;              // the failures so far were told
};

} // namespace veltrane
