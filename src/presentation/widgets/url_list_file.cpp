#include "url_list_file.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane {

namespace {

QChar separatorOf(QStringView text) {
    const auto firstLine = text.left(text.indexOf(u'\n'));
    if (firstLine.contains(u','))
        return u',';
    if (firstLine.contains(u';'))
        return u';';
    if (firstLine.contains(u'\t'))
        return u'\t';
    return u',';
}

QList<QStringList> csvRows(QStringView text, QChar separator) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool rowStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            rowStarted = true;
        } else if (c == separator) {
            row << cell;
            cell.clear();
            rowStarted = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (rowStarted || !cell.isEmpty()) {
                row << cell;
                rows << row;
            }
            row.clear();
            cell.clear();
            rowStarted = false;
        } else {
            cell += c;
            rowStarted = true;
        }
    }
    if (rowStarted || !cell.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

bool looksLikeAddress(const QString& cell) {
    const QString text = cell.trimmed();
    if (text.isEmpty() || text.contains(u' '))
        return false;
    return text.contains(QStringLiteral("://")) || text.contains(u'.');
}

} // namespace

QStringList urlsFromText(QStringView text) {
    QStringList urls;
    for (const auto line : text.tokenize(u'\n')) {
        const auto url = line.trimmed();
        if (!url.isEmpty() && !url.startsWith(u'#'))
            urls << url.toString();
    }
    return urls;
}

QStringList urlsFromCsv(QStringView text) {
    const auto rows = csvRows(text, separatorOf(text));
    if (rows.isEmpty())
        return {};
    qsizetype column = 0;
    qsizetype first = 0;
    const auto& header = rows.front();
    const auto urlHeader = std::find_if(header.begin(), header.end(), [](const QString& cell) {
        return cell.trimmed().compare(QLatin1String("url"), Qt::CaseInsensitive) == 0;
    });
    if (urlHeader != header.end()) {
        column = urlHeader - header.begin();
        first = 1;
    } else if (!looksLikeAddress(header.front())) {
        first = 1;
    }
    QStringList urls;
    for (qsizetype i = first; i < rows.size(); ++i) {
        if (column < rows[i].size()) {
            const QString url = rows[i][column].trimmed();
            if (!url.isEmpty())
                urls << url;
        }
    }
    return urls;
}

UrlListFile urlListFromBytes(const QByteArray& bytes, const QString& name) {
    // A spreadsheet's UTF-8 export often starts with a byte order mark.
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(bytes);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    const bool csv =
        QFileInfo(name).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    UrlListFile result{csv ? urlsFromCsv(text) : urlsFromText(text), {}};
    if (result.urls.isEmpty())
        result.error = QObject::tr("No URLs in %1").arg(name);
    return result;
}

namespace {

// What a file that is not a regular one is, for the message that refuses it.
QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QObject::tr("a folder");
    if (S_ISFIFO(mode))
        return QObject::tr("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QObject::tr("a device");
    if (S_ISSOCK(mode))
        return QObject::tr("a socket");
    return QObject::tr("not a regular file");
}

// Closes the descriptor however the read ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

FileBytes readRegularFile(const QString& path, qint64 maximumBytes,
                          const std::function<bool(qint64, qint64)>& keepGoing) {
    const QString name = QFileInfo(path).fileName();
    const auto failed = [&name](const QString& reason) {
        return FileBytes{{}, QObject::tr("Cannot read %1: %2").arg(name, reason)};
    };
    // Non-blocking, so that opening a named pipe does not wait for a writer; the kind is then
    // checked on what was opened, not on the name, which could change in between.
    Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(status.st_mode))
        return FileBytes{
            {}, QObject::tr("%1 is %2, not a file of URLs").arg(name, kindOf(status.st_mode))};
    const qint64 size = status.st_size;
    if (size > maximumBytes)
        return FileBytes{{}, QObject::tr("%1 is too large for a list of URLs").arg(name)};
    constexpr qint64 chunk = 1024 * 1024;
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(size, maximumBytes) + 1));
    for (;;) {
        const qint64 at = bytes.size();
        // One byte past the bound tells a file that grew past it from one that ends there.
        const qint64 wanted = std::min(chunk, maximumBytes + 1 - at);
        bytes.resize(qsizetype(at + wanted));
        const ssize_t got = ::read(file.fd, bytes.data() + at, size_t(wanted));
        if (got < 0) {
            if (errno == EINTR) {
                bytes.resize(qsizetype(at));
                continue;
            }
            return failed(QString::fromLocal8Bit(std::strerror(errno)));
        }
        bytes.resize(qsizetype(at + got));
        if (bytes.size() > maximumBytes)
            return FileBytes{{}, QObject::tr("%1 is too large for a list of URLs").arg(name)};
        if (got == 0)
            break;
        if (keepGoing && !keepGoing(bytes.size(), std::max<qint64>(size, bytes.size())))
            return FileBytes{{}, {}, true};
    }
    return FileBytes{std::move(bytes), {}};
}

UrlListFile readUrlList(const QString& path) {
    FileBytes file = readRegularFile(path, maximumUrlListBytes);
    if (!file.error.isEmpty())
        return {{}, file.error};
    return urlListFromBytes(file.bytes, QFileInfo(path).fileName());
}

} // namespace veltrane
