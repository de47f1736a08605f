#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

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

// A .csv file as a table, any other as a plain text list. A file that cannot be read, or
// holds no URL, gives its error.
UrlListFile readUrlList(const QString& path);

} // namespace veltrane
