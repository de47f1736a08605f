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

struct CsvTable {
    QList<QStringList> rows;
    // The lines (from 1) of quotes that were never closed.
    QList<qsizetype> unterminatedQuotes;
};

// One past the line break at or after `from` (\r\n, \n or \r), or the text's end.
qsizetype afterLineBreak(QStringView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return i + 1;
        if (text[i] == u'\r')
            return i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
    }
    return text.size();
}

CsvTable csvRows(QStringView text, QChar separator) {
    CsvTable table;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool rowStarted = false;
    qsizetype line = 1;
    qsizetype quoteStart = 0;
    qsizetype quoteLine = 0;
    const auto endRow = [&] {
        if (rowStarted || !cell.isEmpty()) {
            row << cell;
            table.rows << row;
        }
        row.clear();
        cell.clear();
        rowStarted = false;
    };
    for (qsizetype i = 0;;) {
        if (i >= text.size()) {
            if (!quoted)
                break;
            // A quote never closed would make the rest of the file one cell: that cell goes,
            // the cells before it stay, and reading goes on at the next line. The rest of the
            // file holds no lone quote (it would have closed this one), so this happens at most
            // once per stretch of text.
            table.unterminatedQuotes << quoteLine;
            quoted = false;
            cell.clear();
            if (!row.isEmpty())
                table.rows << row;
            row.clear();
            rowStarted = false;
            i = afterLineBreak(text, quoteStart);
            line = quoteLine + 1;
            continue;
        }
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
                line += c == u'\n';
                cell += c;
            }
            ++i;
            continue;
        }
        if (c == u'"') {
            quoted = true;
            rowStarted = true;
            quoteStart = i;
            quoteLine = line;
        } else if (c == separator) {
            row << cell;
            cell.clear();
            rowStarted = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            ++line;
            endRow();
        } else {
            cell += c;
            rowStarted = true;
        }
        ++i;
    }
    endRow();
    return table;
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

QStringList urlsFromCsv(QStringView text, QStringList* problems) {
    const CsvTable table = csvRows(text, separatorOf(text));
    if (problems) {
        for (const qsizetype line : table.unterminatedQuotes)
            *problems << QObject::tr("unterminated quote at line %1").arg(line);
    }
    const auto& rows = table.rows;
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
    QStringList problems;
    UrlListFile result{csv ? urlsFromCsv(text, &problems) : urlsFromText(text), {}, {}};
    const QString skipped = problems.join(QStringLiteral(", "));
    if (!problems.isEmpty())
        result.warning = QObject::tr("%1: %2, that cell skipped").arg(name, skipped);
    if (result.urls.isEmpty())
        result.error = problems.isEmpty() ? QObject::tr("No URLs in %1").arg(name)
                                          : QObject::tr("No URLs in %1: %2").arg(name, skipped);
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
        return {{}, file.error, {}};
    return urlListFromBytes(file.bytes, QFileInfo(path).fileName());
}

} // namespace veltrane
