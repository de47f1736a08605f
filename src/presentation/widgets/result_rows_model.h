#pragma once

#include <tessivo/json_text.h>

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// A result text as the flat list of rows the result viewer draws: an object's keys as
// upper-case labels over their values, an array's elements under "ITEM n" headings (when it
// has more than one) with dividers between them, leaves as their text. Text that is not JSON
// becomes one "Raw: " row.
class ResultRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool raw READ raw NOTIFY textChanged)

public:
    enum Role { KindRole = Qt::UserRole, TextRole, DepthRole, SpokenRole };
    Q_ENUM(Role)

    struct Row {
        QString kind; // "label", "heading", "value", "divider" or "raw"
        QString text;
        int depth;
        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    const QString& text() const { return _text; }
    void setText(const QString& text);
    bool raw() const { return _raw; }
    const QList<Row>& rows() const { return _rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Parses JSON keeping each number's text as written: a number with a fraction or an
    // exponent is held as the bytes of its text, so that 2.0 stays 2.0. Raises
    // tessivo::Json::exception for text that is not JSON.
    static tessivo::Json parseKeepingNumbers(const QString& text);

signals:
    void textChanged();

private:
    // `context` is the key or "ITEM n" heading a leaf is read with.
    void addValue(const tessivo::Json& value, int depth, const QString& context = {});
    void addArray(const tessivo::Json& array, int depth, const QString& context);
    // `spoken` null: the row is read as its text.
    void addRow(Row row, QString spoken);

    QString _text;
    bool _raw = false;
    QList<Row> _rows;
    // Per row, what a screen reader says for it.
    QList<QString> _spoken;
};

} // namespace veltrane
