/*
 * Holds the editable rows of a schema form and derives a schema from them on demand. Edits of a
 * single cell all end in setData(), while append(), remove() and load() change the list between
 * the model's begin and end calls. The constructor connects the model to its own change signals,
 * which is how count and valid get announced. Rows stay as typed; only fieldSchema() cleans them,
 * and both isValid() and schema() rest on it.
 */
#include "presentation/widgets/field_schema_model.h"

#include "presentation/providers/record_values.h"

namespace veltrane {

FieldSchemaModel::FieldSchemaModel(QObject* parent)
    : QAbstractListModel(parent) {
    // count and valid follow every change of the rows, whoever makes it.
    const auto follow = [this] {
        emit countChanged();
        // _valid is the last announced answer, kept only for comparison. A new row with a blank
        // name leaves it false and silent; naming that row "price" turns it true and emits
        // validChanged once.
        const bool valid = isValid();
        if (valid != _valid) {
            _valid = valid;
            emit validChanged();
        }
    };
    connect(this, &QAbstractItemModel::rowsInserted, this, follow);
    connect(this, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(this, &QAbstractItemModel::modelReset, this, follow);
    // An edited cell can change validity but not the number of rows, so countChanged is left out
    // here.
    connect(this, &QAbstractItemModel::dataChanged, this, [this] {
        const bool valid = isValid();
        if (valid != _valid) {
            _valid = valid;
            emit validChanged();
        }
    });
}

QStringList FieldSchemaModel::typeNames() {
    return tessivo::formFieldTypeNames();
}

int FieldSchemaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant FieldSchemaModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = _rows.at(index.row());
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.name;
    case TypeRole:
        return row.type;
    default:
        return {};
    }
}

bool FieldSchemaModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    Row& row = _rows[index.row()];
    QString& target = role == TypeRole ? row.type : row.name;
    // Checked before anything is written: DisplayRole can be read but not set.
    if (role != TypeRole && role != NameRole && role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // An unchanged text counts as success but emits nothing, so a form that writes back what it
    // has just read starts no round of updates.
    if (target == text)
        return true;
    target = text;
    changed(index.row(), role == TypeRole ? TypeRole : NameRole);
    return true;
}

Qt::ItemFlags FieldSchemaModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return QAbstractListModel::flags(index);
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QHash<int, QByteArray> FieldSchemaModel::roleNames() const {
    return {{NameRole, "name"}, {TypeRole, "type"}};
}

void FieldSchemaModel::append(const QString& name, const QString& type) {
    // The new row's index is the count before the append, given as both first and last.
    beginInsertRows({}, count(), count());
    _rows.append({name, type});
    endInsertRows();
}

void FieldSchemaModel::remove(int row) {
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    _rows.removeAt(row);
    endRemoveRows();
}

void FieldSchemaModel::setName(int row, const QString& name) {
    if (row >= 0 && row < count())
        setData(index(row), name, NameRole);
}

void FieldSchemaModel::setType(int row, const QString& type) {
    if (row >= 0 && row < count())
        setData(index(row), type, TypeRole);
}

void FieldSchemaModel::load(const QStringList& names, const QStringList& types) {
    beginResetModel();
    _rows.clear();
    // The names decide the number of rows: names ["a", "b"] with types ["number"] give a as number
    // and b as string, and surplus types are ignored.
    for (qsizetype i = 0; i < names.size(); ++i)
        _rows.append({names.at(i), types.value(i, QStringLiteral("string"))});
    endResetModel();
}

tessivo::FieldSchema FieldSchemaModel::fieldSchema() const {
    tessivo::FieldSchema schema;
    for (const Row& row : _rows) {
        // Trimming comes before set(), so " price " as string followed by "price" as number make
        // one field, price, of type number.
        const QString name = row.name.trimmed();
        if (!name.isEmpty())
            schema.set(name, row.type);
    }
    return schema;
}

QVariantList FieldSchemaModel::schema() const {
    return record_values::pairsFromSchema(fieldSchema());
}

void FieldSchemaModel::changed(int row, int role) {
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {role});
}

} // namespace veltrane
