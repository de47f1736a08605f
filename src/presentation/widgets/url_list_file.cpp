#include "url_list_file.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QStringDecoder>
#include <algorithm>

namespace veltrane {

namespace {

// Anything longer is not a list of URLs someone means to paste into the window.
constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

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

UrlListFile readUrlList(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QObject::tr("Cannot read %1: %2").arg(name, file.errorString())};
    if (file.size() > maximumFileSize)
        return {{}, QObject::tr("%1 is too large for a list of URLs").arg(name)};
    // A spreadsheet's UTF-8 export often starts with a byte order mark.
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(file.readAll());
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    const bool csv =
        QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    UrlListFile result{csv ? urlsFromCsv(text) : urlsFromText(text), {}};
    if (result.urls.isEmpty())
        result.error = QObject::tr("No URLs in %1").arg(name);
    return result;
}

} // namespace veltrane
