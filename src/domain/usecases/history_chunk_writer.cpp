/*
 * Gathers finished entries in memory and saves them in chunks, when enough wait or when a
 * single-shot timer fires. One write runs at a time: entries added meanwhile gather in a fresh
 * list, and a failed chunk goes back in front of them. The owner adds entries, asks givenUp before
 * taking more work, and awaits finish last.
 */
#include "domain/usecases/history_chunk_writer.h"

#include "domain/repositories/store_busy_exception.h"
#include "domain/usecases/history_not_recorded_exception.h"
#include <tessivo/exceptions.h>

namespace veltrane {

HistoryChunkWriter::HistoryChunkWriter(ScraperRepository& scraper, Settings settings,
                                       TroubleCallback onTrouble)
    : _scraper(scraper)
    , _settings(settings)
    , _onTrouble(std::move(onTrouble)) {
    _timer.setSingleShot(true);
    _timer.setInterval(_settings.delay);
    QObject::connect(&_timer, &QTimer::timeout, [this] { startWrite(); });
}

void HistoryChunkWriter::add(ScrapeHistory entry) {
    _waiting.append(std::move(entry));
    if (_waiting.size() >= _settings.chunkSize)
        startWrite();
    else if (!_timer.isActive() && !_writing)
        _timer.start();
}

// Entries inside the running write count too, since they have left _waiting: with the defaults,
// 900 waiting and 100 being written reach the limit of 1000.
bool HistoryChunkWriter::givenUp() const {
    if (!_failingSince.isValid())
        return false;
    return _failingSince.elapsed() >= _settings.giveUpAfter.count() ||
           _waiting.size() + _writingCount >= _settings.mostWaiting;
}

void HistoryChunkWriter::startWrite() {
    // The write in progress looks again when it ends.
    if (_writing || _waiting.isEmpty())
        return;
    _timer.stop();
    // Replacing an ended write's task frees it; the write catches its own failures.
    _write.emplace(writeWaiting(_settings.attemptBusyWait));
}

QCoro::Task<> HistoryChunkWriter::writeWaiting(std::optional<std::chrono::milliseconds> busyWait) {
    _writing = true;
    QList<ScrapeHistory> chunk;
    // Emptying _waiting before the first suspension lets add keep appending while the store works.
    chunk.swap(_waiting);
    _writingCount = chunk.size();
    // The last to finish is the newest: it goes in front.
    QList<ScrapeHistory> newestFirst(chunk.crbegin(), chunk.crend());
    try {
        co_await _scraper.saveHistoryEntries(std::move(newestFirst), busyWait);
        _failure.reset();
        _failingSince.invalidate();
        _told = false;
    } catch (const std::exception& error) {
        failed(error);
        // Entries added during the write finished later, so they go behind the failed chunk and
        // finishing order holds.
        chunk.append(std::move(_waiting));
        _waiting = std::move(chunk);
    }
    _writing = false;
    _writingCount = 0;
    if (_waiting.isEmpty())
        co_return;
    // After a failure, wait before trying again rather than at every new entry.
    if (!_failure && _waiting.size() >= _settings.chunkSize)
        QTimer::singleShot(0, &_timer, [this] { startWrite(); });
    else
        _timer.start();
}

void HistoryChunkWriter::failed(const std::exception& error) {
    _failure = causeText(error);
    if (!_failingSince.isValid())
        _failingSince.start();
    // With the default 10 seconds, a busy store's first failure stays silent, and the first one at
    // or past 10 seconds is told; other failures are told at once.
    const bool busy = dynamic_cast<const StoreBusyException*>(&error) != nullptr;
    if (_told || (busy && _failingSince.elapsed() < _settings.reportBusyAfter.count()))
        return;
    _told = true;
    if (_onTrouble)
        _onTrouble(*_failure);
}

// Waits for the running write first, so that two never overlap and its failed entries join the
// last attempt.
QCoro::Task<> HistoryChunkWriter::finish(bool stopped) {
    _timer.stop();
    if (_write)
        co_await *_write;
    if (_waiting.isEmpty())
        co_return;
    co_await writeWaiting(stopped ? std::optional(_settings.attemptBusyWait) : std::nullopt);
    // A failed last write has started the timer again.
    _timer.stop();
    if (!_failure)
        co_return;
    // The writer never sees token usage, so each record gets an absent one to keep the lists
    // equally long.
    QList<std::optional<tessivo::TokenUsage>> usages(_waiting.size());
    throw HistoryNotRecordedException(std::move(_waiting), std::move(usages), *_failure);
}

} // namespace veltrane
