#pragma once

#include <tessivo/field_schema.h>

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// The rows of a field-schema form as the user edits them: a name and a type per row, in the
// user's order, blank and repeated names included. The form only draws it; what the rows
// mean as a schema is decided here, once, for the scrape page and both edit sheets.
class FieldSchemaModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList typeNames READ typeNames CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Whether schema() has at least one field.
    Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, TypeRole };
    Q_ENUM(Role)

    explicit FieldSchemaModel(QObject* parent = nullptr);

    // The five types a row can be given. A stored row may hold another type: it is shown
    // and kept as it is until the user picks one of these.
    static QStringList typeNames();

    int count() const { return int(_rows.size()); }
    bool isValid() const { return !fieldSchema().isEmpty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new row at the end, a plain "string" unless told.
    Q_INVOKABLE void append(const QString& name = {},
                            const QString& type = QStringLiteral("string"));
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void setName(int row, const QString& name);
    Q_INVOKABLE void setType(int row, const QString& type);
    // Replaces every row by names[i] with types[i], as a stored entry holds them.
    Q_INVOKABLE void load(const QStringList& names, const QStringList& types);

    // The rows as a schema: names trimmed, blank names dropped, a repeated name keeping the
    // place of its first row and the type of its last.
    tessivo::FieldSchema fieldSchema() const;
    // The same as ordered pairs [[name, type], ...], the form the stores' notifiers take.
    Q_INVOKABLE QVariantList schema() const;

signals:
    void countChanged();
    void validChanged();

private:
    struct Row {
        QString name;
        QString type;
    };
    void changed(int row, int role);

    QList<Row> _rows;
    bool _valid = false;
};

} // namespace veltrane
