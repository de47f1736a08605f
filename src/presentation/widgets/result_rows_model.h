#pragma once

#include <tessivo/json_text.h>

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// A result text as the flat list of rows the result viewer draws: an object's keys as
// upper-case labels over their values, an array's elements under "ITEM n" headings (when it
// has more than one) with dividers between them, leaves as their text. Text that is not JSON
// becomes one "Raw: " row. When the result holds one element per URL, each element's heading
// carries its URL.
class ResultRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool raw READ raw NOTIFY textChanged)
    // The URL of each page in the result, in its order.
    Q_PROPERTY(QStringList urls READ urls WRITE setUrls NOTIFY urlsChanged)

public:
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

    const QString& text() const { return _text; }
    void setText(const QString& text);
    bool raw() const { return _raw; }
    const QStringList& urls() const { return _urls; }
    void setUrls(const QStringList& urls);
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

    // Parses JSON keeping each number's text as written: a number with a fraction or an
    // exponent is held as the bytes of its text, so that 2.0 stays 2.0. Raises
    // tessivo::Json::exception for text that is not JSON.
    static tessivo::Json parseKeepingNumbers(const QString& text);
    // A value of such a parse as one line of text: a leaf's text, compact JSON for the rest.
    static QString displayText(const tessivo::Json& value);

signals:
    void textChanged();
    void urlsChanged();

private:
    void rebuild();
    // `spoken` is what a screen reader says for the row; null: its text.
    void addRow(Row row, const tessivo::Json* value, QString spoken = QString());
    // `context` is the key or "ITEM n" heading a leaf is read with.
    void addValue(const tessivo::Json& value, int depth, const QString& context = {});
    void addArray(const tessivo::Json& array, int depth, const QString& context,
                  const QStringList& itemUrls = {});

    QString _text;
    QStringList _urls;
    bool _raw = false;
    tessivo::Json _parsed;
    QList<Row> _rows;
    QList<const tessivo::Json*> _values; // per row: the value it stands for, in _parsed
    QList<QString> _spoken;              // per row: what a screen reader says for it
};

} // namespace veltrane
