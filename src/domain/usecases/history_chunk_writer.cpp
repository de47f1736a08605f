#include "domain/usecases/history_chunk_writer.h"

#include "domain/usecases/history_not_recorded_exception.h"
#include <tessivo/exceptions.h>

namespace veltrane {

HistoryChunkWriter::HistoryChunkWriter(ScraperRepository& scraper, int chunkSize,
                                       std::chrono::milliseconds delay)
    : _scraper(scraper)
    , _chunkSize(chunkSize) {
    _timer.setSingleShot(true);
    _timer.setInterval(delay);
    QObject::connect(&_timer, &QTimer::timeout, [this] { startWrite(); });
}

void HistoryChunkWriter::add(ScrapeHistory entry) {
    _waiting.append(std::move(entry));
    if (_waiting.size() >= _chunkSize)
        startWrite();
    else if (!_timer.isActive() && !_writing)
        _timer.start();
}

void HistoryChunkWriter::startWrite() {
    // The write in progress looks again when it ends.
    if (_writing || _waiting.isEmpty())
        return;
    _timer.stop();
    // Replacing an ended write's task frees it; the write catches its own failures.
    _write.emplace(writeWaiting());
}

QCoro::Task<> HistoryChunkWriter::writeWaiting() {
    _writing = true;
    QList<ScrapeHistory> chunk;
    chunk.swap(_waiting);
    // The last to finish is the newest: it goes in front.
    QList<ScrapeHistory> newestFirst(chunk.crbegin(), chunk.crend());
    try {
        co_await _scraper.saveHistoryEntries(std::move(newestFirst));
        _failure.reset();
    } catch (const std::exception& error) {
        _failure = causeText(error);
        chunk.append(std::move(_waiting));
        _waiting = std::move(chunk);
    }
    _writing = false;
    if (_waiting.isEmpty())
        co_return;
    // After a failure, wait before trying again rather than at every new entry.
    if (!_failure && _waiting.size() >= _chunkSize)
        QTimer::singleShot(0, &_timer, [this] { startWrite(); });
    else
        _timer.start();
}

QCoro::Task<> HistoryChunkWriter::finish() {
    _timer.stop();
    if (_write)
        co_await *_write;
    if (_waiting.isEmpty())
        co_return;
    co_await writeWaiting();
    _timer.stop();
    if (!_failure)
        co_return;
    QList<std::optional<tessivo::TokenUsage>> usages(_waiting.size());
    throw HistoryNotRecordedException(std::move(_waiting), std::move(usages), *_failure);
}

} // namespace veltrane
