/*
 * Reads one URL file at a time on a worker thread and hands its lines to the model in the
 * importer's own thread. start() drops a running read, connects the watcher and only then gives it
 * the new future, so no early signal is missed. Progress comes back as steps from 0 to
 * progressSteps, and finish() collects the one result. Each path that drops a read disconnects the
 * watcher first, so finish() does not run for it.
 */
#include "presentation/widgets/url_list_import.h"

#include "presentation/widgets/result_actions.h"

#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace veltrane {

namespace {

constexpr int progressSteps = 1000;

// Runs on a worker thread: reads the file in chunks, saying how far it got and stopping when
// cancelled, then finds its URLs.
void readOnWorker(QPromise<UrlListFile>& promise, const QString& path) {
    promise.setProgressRange(0, progressSteps);
    FileBytes file =
        readRegularFile(path, maximumUrlListBytes, [&promise](qint64 done, qint64 total) {
            // 16 MiB of a 64 MiB file gives step 250. The lower bound of 1 keeps an empty file
            // from dividing by zero.
            promise.setProgressValue(
                int(double(done) / double(std::max<qint64>(total, 1)) * progressSteps));
            return !promise.isCanceled();
        });
    // Returning without a result leaves resultCount() at 0, which finish() tests before it asks
    // for one.
    if (file.cancelled || promise.isCanceled())
        return;
    if (!file.error.isEmpty()) {
        promise.addResult(UrlListFile{{}, file.error, {}});
        return;
    }
    promise.addResult(urlListFromBytes(file.bytes, QFileInfo(path).fileName()));
}

} // namespace

UrlListImport::~UrlListImport() {
    // The worker holds nothing of ours, but must not outlive the application's objects.
    _watcher.disconnect(this);
    _watcher.cancel();
    _watcher.waitForFinished();
}

QUrl UrlListImport::folder() const {
    return _folder.isEmpty() ? ResultActions::exportFolder() : QUrl::fromLocalFile(_folder);
}

void UrlListImport::start(const QUrl& file) {
    cancel();
    const QString path = file.toLocalFile();
    _fileName = QFileInfo(path).fileName();
    _folder = QFileInfo(path).absolutePath();
    emit folderChanged();
    setProgress(0);
    _watcher.disconnect(this);
    connect(&_watcher, &QFutureWatcherBase::progressValueChanged, this,
            [this](int value) { setProgress(double(value) / progressSteps); });
    connect(&_watcher, &QFutureWatcherBase::finished, this, &UrlListImport::finish);
    _watcher.setFuture(QtConcurrent::run(readOnWorker, path));
    emit busyChanged();
}

void UrlListImport::cancel() {
    if (!_watcher.isRunning())
        return;
    // The worker stops at its next chunk; nothing it read is added.
    _watcher.disconnect(this);
    _watcher.cancel();
    // A cancelled future still counts as running until its worker returns; the empty one makes
    // busy() false before busyChanged goes out.
    _watcher.setFuture({});
    emit busyChanged();
    emit cancelled();
}

void UrlListImport::finish() {
    // This copy keeps pointing at the finished read even if a busyChanged handler starts another.
    const QFuture<UrlListFile> future = _watcher.future();
    _watcher.disconnect(this);
    emit busyChanged();
    if (future.isCanceled() || future.resultCount() == 0)
        return;
    UrlListFile list = future.result();
    if (!list.error.isEmpty()) {
        emit failed(list.error);
        return;
    }
    // Taken before the list is moved away.
    const int count = int(list.urls.size());
    if (_lines)
        _lines->addUrls(std::move(list.urls));
    setProgress(1);
    emit imported(count, list.warning);
}

void UrlListImport::setProgress(double progress) {
    // qFuzzyCompare compares relative to the values and is of no use near 0; adding 1 to both
    // avoids that, and a step of 0.001 still counts as a change.
    if (qFuzzyCompare(progress + 1, _progress + 1))
        return;
    _progress = progress;
    emit progressChanged();
}

} // namespace veltrane
