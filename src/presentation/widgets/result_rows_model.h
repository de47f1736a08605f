#pragma once

#include "presentation/widgets/run_result.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// A result as the flat list of rows the result viewer draws: an object's keys as upper-case
// labels over their values, an array's elements under "ITEM n" headings (when it has more
// than one) with dividers between them, leaves as their text. A result of several URLs is
// numbered the same way, each heading carrying its URL. A stored text that is not JSON
// becomes one "Raw: " row. Records added at the end add their rows without redrawing the
// others.
class ResultRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(veltrane::RunResult* result READ result WRITE setResult NOTIFY resultChanged)
    Q_PROPERTY(bool raw READ raw NOTIFY rawChanged)
    // "Raw: " and the text, for a stored text that is not JSON.
    Q_PROPERTY(QString rawText READ rawText NOTIFY rawChanged)

public:
    // A record's key as its label in the tree: words apart, upper case.
    static QString readableLabel(const QString& key);

    enum Role { KindRole = Qt::UserRole, TextRole, DepthRole, DetailRole, SpokenRole };
    Q_ENUM(Role)

    struct Row {
        QString kind; // "label", "heading", "value", "divider" or "raw"
        QString text;
        int depth;
        QString detail = {}; // an item heading's URL
        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    RunResult* result() const { return _result; }
    void setResult(RunResult* result);
    bool raw() const { return _raw; }
    QString rawText() const { return _raw ? _rows.value(0).text : QString(); }
    const QList<Row>& rows() const { return _rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What a row stands for, to copy: a leaf's text (a text without its quotes), or compact
    // JSON for an object or array; a key's or item heading's value. Empty for a divider.
    Q_INVOKABLE QString valueText(int row) const;
    // The same value as compact JSON, numbers as the model wrote them.
    Q_INVOKABLE QString jsonText(int row) const;
    Q_INVOKABLE void copy(int row, bool asJson) const;
    // What a screen reader says for the row; empty for a divider and for a key said with its
    // value, which the keyboard passes over.
    Q_INVOKABLE QString spokenText(int row) const { return _spoken.value(row); }

signals:
    void resultChanged();
    void rawChanged();

private:
    // The rows of some records, with what each stands for and what a screen reader says.
    struct Rows {
        QList<Row> rows;
        QList<const tessivo::Json*> values;
        QList<QString> spoken;

        // `spoken` null: the row's text.
        void add(Row row, const tessivo::Json* value, QString spoken = QString());
        // `context` is the key or "ITEM n" heading a leaf is read with.
        void addValue(const tessivo::Json& value, int depth, const QString& context = {});
        void addArray(const tessivo::Json& array, int depth, const QString& context);
        void append(Rows&& more);
    };

    void rebuild();
    void recordAdded(qsizetype position);
    // The rows of the record at `position` in a result of several.
    Rows numberedRows(qsizetype position) const;

    QPointer<RunResult> _result;
    // The records shown, so that the values the rows point into stay alive.
    ExtractionResult _shown;
    bool _raw = false;
    QList<Row> _rows;
    QList<const tessivo::Json*> _values;
    // The first row of each record, when there are several.
    QList<int> _starts;
    QList<QString> _spoken;
};

} // namespace veltrane
