#include "cli/url_input.h"

#include "cli/usage_error.h"
#include <tessivo/exceptions.h>

#include <QCoroSignal>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace veltrane::cli {

namespace {

// The line as UTF-8, each byte that is not part of valid UTF-8 written as \xHH: the URL
// reported then shows what the input held, where U+FFFD would show a different one.
QString decodedLine(QByteArrayView bytes) {
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = strict(bytes);
    if (!strict.hasError())
        return text;
    text.clear();
    qsizetype start = 0;
    while (start < bytes.size()) {
        // The longest valid run from here, then one escaped byte.
        qsizetype end = start;
        while (end < bytes.size()) {
            const auto lead = static_cast<unsigned char>(bytes[end]);
            const qsizetype length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
            if (end + length > bytes.size())
                break;
            QStringDecoder one(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString decoded = one(bytes.sliced(end, length));
            if (one.hasError() || (lead >= 0x80 && lead < 0xc2))
                break;
            end += length;
            text += decoded;
        }
        if (end < bytes.size()) {
            text += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(bytes[end]), 2, 16,
                                                QLatin1Char('0'));
            ++end;
        }
        start = end;
    }
    return text;
}

} // namespace

std::optional<QString> urlFromInputLine(QByteArrayView line, bool first) {
    QString text = decodedLine(line).trimmed();
    if (first && text.startsWith(QChar(0xfeff)))
        text = text.mid(1).trimmed();
    if (text.isEmpty() || text.startsWith(u'#'))
        return std::nullopt;
    return text;
}

// What the reading thread and the run share. The thread holds it too, so that a run which
// ends while the thread still waits for a line of standard input leaves it nothing freed.
struct UrlInput::Shared {
    std::mutex mutex;
    std::condition_variable roomFreed;
    std::deque<QString> urls;
    bool ended = false;
    bool closing = false;
    std::optional<QString> readError;
    std::atomic<qint64> read{0};
    int file = -1; // read with read(2): stdio's lock on stdin could hold up the exit
    // The thread writes a byte to wake the run's loop; both ends close with the last owner.
    int wakeRead = -1;
    int wakeWrite = -1;

    ~Shared() {
        if (file > STDIN_FILENO)
            ::close(file);
        for (const int end : {wakeRead, wakeWrite}) {
            if (end >= 0)
                ::close(end);
        }
    }

    void wake() const {
        const char byte = 0;
        // A full pipe already holds a wake-up.
        [[maybe_unused]] const auto written = ::write(wakeWrite, &byte, 1);
    }

    // Hands a URL to the run, waiting while readAhead of them wait; false when closing.
    bool hand(QString url) {
        std::unique_lock lock(mutex);
        roomFreed.wait(lock, [&] { return closing || urls.size() < size_t(readAhead); });
        if (closing)
            return false;
        // The run waits only on an empty queue: a URL added behind others needs no wake-up.
        const bool wasEmpty = urls.empty();
        urls.push_back(std::move(url));
        ++read;
        lock.unlock();
        if (wasEmpty)
            wake();
        return true;
    }

    static void readLines(std::shared_ptr<Shared> shared) {
        QByteArray pending;
        char buffer[65536];
        bool first = true;
        bool open = true;
        for (;;) {
            const ssize_t count = ::read(shared->file, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                std::lock_guard lock(shared->mutex);
                shared->readError = QString::fromLocal8Bit(std::strerror(errno));
            }
            if (count > 0)
                pending.append(buffer, count);
            // A last line without its line break is a line all the same.
            const bool atEnd = count <= 0;
            qsizetype start = 0;
            for (;;) {
                qsizetype end = pending.indexOf('\n', start);
                if (end < 0) {
                    if (!atEnd || start >= pending.size())
                        break;
                    end = pending.size();
                }
                const auto url = urlFromInputLine(
                    QByteArrayView(pending.constData() + start, end - start), first);
                first = false;
                start = end + 1;
                if (url && !(open = shared->hand(*url)))
                    break;
            }
            pending.remove(0, std::min(start, pending.size()));
            if (atEnd || !open)
                break;
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->ended = true;
        }
        shared->wake();
    }
};

UrlInput::UrlInput(QStringList arguments, const std::optional<QString>& path)
    : _arguments(std::move(arguments)) {
    if (!path)
        return;
    _shared = std::make_shared<Shared>();
    if (*path == u"-") {
        _shared->file = STDIN_FILENO;
    } else {
        _shared->file = ::open(QFile::encodeName(*path).constData(), O_RDONLY | O_CLOEXEC);
        int failure = _shared->file < 0 ? errno : 0;
        struct stat status {};
        // A folder opens but cannot be read: the same usage error as a missing file.
        if (failure == 0 && ::fstat(_shared->file, &status) == 0 && S_ISDIR(status.st_mode))
            failure = EISDIR;
        if (failure != 0)
            throw UsageError(QStringLiteral("--input: cannot read '%1': %2")
                                 .arg(*path, QString::fromLocal8Bit(std::strerror(failure))));
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw tessivo::PlainException(QStringLiteral("Could not read the input: ") +
                                      QString::fromLocal8Bit(std::strerror(errno)));
    _shared->wakeRead = ends[0];
    _shared->wakeWrite = ends[1];
    _wakeUps = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    connect(_wakeUps.get(), &QSocketNotifier::activated, this, &UrlInput::drainWakeUps);
    std::thread(Shared::readLines, _shared).detach();
}

UrlInput::~UrlInput() {
    if (!_shared)
        return;
    _wakeUps.reset();
    {
        std::lock_guard lock(_shared->mutex);
        _shared->closing = true;
    }
    _shared->roomFreed.notify_all();
}

void UrlInput::drainWakeUps() {
    char bytes[256];
    while (::read(_shared->wakeRead, bytes, sizeof bytes) > 0) {
    }
    emit linesArrived();
}

void UrlInput::close() {
    _closed = true;
    // From the loop, not from inside whoever stopped the run.
    QMetaObject::invokeMethod(this, &UrlInput::linesArrived, Qt::QueuedConnection);
}

QCoro::Task<std::optional<QString>> UrlInput::next() {
    if (_closed)
        co_return std::nullopt;
    if (_nextArgument < _arguments.size())
        co_return _arguments[_nextArgument++];
    if (!_shared)
        co_return std::nullopt;
    for (;;) {
        {
            std::unique_lock lock(_shared->mutex);
            if (!_shared->urls.empty()) {
                QString url = std::move(_shared->urls.front());
                _shared->urls.pop_front();
                lock.unlock();
                _shared->roomFreed.notify_one();
                co_return url;
            }
            if (_shared->ended) {
                if (_shared->readError)
                    throw tessivo::PlainException(QStringLiteral("Could not read the input: ") +
                                                  *_shared->readError);
                co_return std::nullopt;
            }
        }
        // The wake-up comes through the event loop, so it cannot slip in before this waits.
        co_await qCoro(this, &UrlInput::linesArrived);
        if (_closed)
            co_return std::nullopt;
    }
}

std::optional<qint64> UrlInput::total() const {
    const qint64 arguments = _arguments.size();
    if (!_shared)
        return arguments;
    std::lock_guard lock(_shared->mutex);
    if (!_shared->ended)
        return std::nullopt;
    return arguments + _shared->read;
}

} // namespace veltrane::cli
