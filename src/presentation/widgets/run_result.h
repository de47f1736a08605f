#pragma once

#include "data/export/extraction_result.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// The result shown on a page: an ExtractionResult and the schema's field names, which the
// tree, the table, Copy and Export all read. Records come in one at a time (add) or all at
// once (setResult); views follow the signals and change only what changed.
class RunResult : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The schema's field names, in order: the table's first columns.
    Q_PROPERTY(QStringList fields READ fields WRITE setFields NOTIFY fieldsChanged)

public:
    using QObject::QObject;

    const ExtractionResult& result() const { return _result; }
    int count() const { return int(_result.size()); }
    const QStringList& fields() const { return _fields; }
    void setFields(const QStringList& fields);

    // Replaces every record.
    void setResult(ExtractionResult result);
    // Puts a record in input order, or in place of the record with its index.
    void add(ResultRecord record);

    Q_INVOKABLE void clear();
    // A record from a result text as the history stores it, after the others: a history
    // entry's details show it.
    // pages: a listing's pages read, [{url, items}], for the URL of each item.
    Q_INVOKABLE void addEntry(const QString& url, const QString& resultData,
                              const QString& errorMessage = {}, const QVariantList& pages = {});
    // The result as compact JSON, as Copy gives it.
    Q_INVOKABLE QString jsonText() const;

    // Has `view` follow the result: redraw when every record or the fields were replaced (or
    // the result has gone), added(position) when one record came in, replaced(position) when one
    // was run again (redraw when it has no such step).
    template <typename View>
    void observe(View* view, void (View::*redraw)(), void (View::*added)(qsizetype),
                 void (View::*replaced)(qsizetype) = nullptr) {
        connect(this, &RunResult::reset, view, redraw);
        if (replaced)
            connect(this, &RunResult::recordReplaced, view, replaced);
        else
            connect(this, &RunResult::recordReplaced, view, redraw);
        connect(this, &RunResult::fieldsChanged, view, redraw);
        connect(this, &QObject::destroyed, view, redraw);
        connect(this, &RunResult::recordAdded, view, added);
    }

signals:
    // Every record replaced.
    void reset();
    void recordAdded(qsizetype position);
    void recordReplaced(qsizetype position);
    void countChanged();
    void fieldsChanged();

private:
    ExtractionResult _result;
    QStringList _fields;
};

} // namespace veltrane
