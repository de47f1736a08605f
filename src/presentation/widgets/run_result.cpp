/*
 * Holds the records and field names and tells the views what changed. Each change is stored before
 * its signal goes out, because the slots read the result back.
 */
#include "presentation/widgets/run_result.h"

#include <QVariant>
#include <QVariantMap>

#include "data/export/result_format.h"

namespace veltrane {

void RunResult::setFields(const QStringList& fields) {
    if (fields == _fields)
        return;
    _fields = fields;
    emit fieldsChanged();
}

void RunResult::setResult(ExtractionResult result) {
    _result = std::move(result);
    emit reset();
    emit countChanged();
}

void RunResult::add(ResultRecord record) {
    const auto placed = _result.add(std::move(record));
    // A replacement leaves the number of records as it was, so countChanged is not emitted.
    if (placed.replaced) {
        emit recordReplaced(placed.position);
        return;
    }
    emit recordAdded(placed.position);
    emit countChanged();
}

void RunResult::clear() {
    setResult({});
}

void RunResult::addEntry(const QString& url, const QString& resultData, const QString& errorMessage,
                         const QVariantList& pages) {
    // One past the last record's index, not the count: after index 7 comes 8, so add() does not
    // replace an existing record.
    const qsizetype next = _result.isEmpty() ? 0 : _result.records().last()->index + 1;
    ResultRecord record = ResultRecord::fromText(
        next, url, resultData,
        errorMessage.isEmpty() ? std::nullopt : std::optional<QString>(errorMessage));
    for (const QVariant& page : pages) {
        const QVariantMap read = page.toMap();
        record.pages.append({read.value(QStringLiteral("url")).toString(),
                             read.value(QStringLiteral("items")).toLongLong()});
    }
    add(std::move(record));
}

QString RunResult::jsonText() const {
    // Empty as soon as the result holds a raw text.
    return _result.hasRaw() ? QString() : resultJson(_result);
}

} // namespace veltrane
