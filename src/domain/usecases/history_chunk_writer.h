#pragma once

#include "domain/repositories/scraper_repository.h"

#include <QList>
#include <QTimer>
#include <chrono>
#include <optional>

namespace veltrane {

// Records the entries of a long run as they come, a chunk at a time: one write when
// `chunkSize` entries wait or `delay` has passed since the first of them, whichever comes
// first. A run stopped or killed midway so keeps all but its last moments. A write that fails
// keeps its entries for the next one.
class HistoryChunkWriter {
public:
    static constexpr int defaultChunkSize = 100;
    static constexpr std::chrono::milliseconds defaultDelay{1000};

    explicit HistoryChunkWriter(ScraperRepository& scraper, int chunkSize = defaultChunkSize,
                                std::chrono::milliseconds delay = defaultDelay);
    HistoryChunkWriter(const HistoryChunkWriter&) = delete;
    HistoryChunkWriter& operator=(const HistoryChunkWriter&) = delete;

    void add(ScrapeHistory entry);
    // Writes what waits; raises HistoryNotRecordedException with the entries that could not
    // be written.
    QCoro::Task<> finish();

private:
    void startWrite();
    QCoro::Task<> writeWaiting();

    ScraperRepository& _scraper;
    int _chunkSize;
    QTimer _timer;
    QList<ScrapeHistory> _waiting; // in the order they finished
    bool _writing = false;
    std::optional<QCoro::Task<>> _write;
    std::optional<QString> _failure; // why the last write failed
};

} // namespace veltrane
