#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace veltrane {

// The URLs of a plain text list: one per line, trimmed; blank lines and lines starting with #
// skipped.
QStringList urlsFromText(QStringView text);

// The URLs of a CSV table (quoted cells may hold commas, quotes and line breaks; a semicolon or
// tab separates the cells when the first line has no comma but one of them): the column
// headed "url" in any case, else the first column. Without a "url" header the first row is a
// header unless its first cell looks like an address. Cells are trimmed, empty ones skipped. A
// quote that is never closed loses its cell alone, and problems gets "unterminated quote at
// line N".
QStringList urlsFromCsv(QStringView text, QStringList* problems = nullptr);

struct UrlListFile {
    QStringList urls;
    QString error;   // empty when the file was read
    QString warning; // what was skipped in a file that was read, or empty
};

// Anything longer is not a list of URLs someone means to paste into the window.
inline constexpr qint64 maximumUrlListBytes = 64 * 1024 * 1024;

// The URLs of a file's bytes, `name` its file name: .csv as a table, any other as a plain text
// list (UTF-8, a byte order mark skipped). No URL gives the error "No URLs in <name>". Reads
// nothing but the bytes, so a fuzz target may call it.
UrlListFile urlListFromBytes(const QByteArray& bytes, const QString& name);

struct FileBytes {
    QByteArray bytes;
    QString error;          // empty when the file was read
    bool cancelled = false; // keepGoing said to stop
};

// The bytes of a regular file the user chose: a folder, a named pipe, a device or a socket is
// refused with a message naming it (none of them ends, or they would wait for a writer), and so
// is a file longer than maximumBytes, counted as read, not as the file says. Read in chunks;
// keepGoing(read so far, the file's size) after each says whether to go on.
FileBytes readRegularFile(const QString& path, qint64 maximumBytes,
                          const std::function<bool(qint64, qint64)>& keepGoing = {});

// readRegularFile, then urlListFromBytes.
UrlListFile readUrlList(const QString& path);

} // namespace veltrane
