#pragma once

#include "domain/entities/saved_schema.h"
#include "presentation/providers/list_notifier.h"

#include <QCoroQmlTask>

namespace veltrane {

// The user's saved field schemas, patched in place after each change.
class SavedSchemasNotifier : public veltrane::ListNotifier {
    Q_OBJECT

public:
    // The roles of its list model, each beside its value in rowOf().
    enum Role {
        EntryIdRole = RecordListModel::IdRole,
        NameRole,
        FieldNamesRole,
        FieldTypesRole,
        FieldCountRole,
        CreatedAtRole,
        ListModeRole,
    };
    Q_ENUM(Role)

    SavedSchemasNotifier(AppState& state, Delay delay);

    const QList<SavedSchema>& held() const { return _held; }

    QCoro::Task<> saveSchemaAsync(QString name, tessivo::FieldSchema schema, bool listMode = false);
    QCoro::Task<> updateSchemaAsync(SavedSchema schema);
    QCoro::Task<> deleteSchemaAsync(QString id);

    // fields: the ordered pairs [[name, type], ...].
    Q_INVOKABLE QCoro::QmlTask saveSchema(const QString& name, const QVariantList& fields,
                                          bool listMode = false);
    // Keeps the schema's id and creation time; listMode, when given, sets the setting (else it
    // stays as it was).
    Q_INVOKABLE QCoro::QmlTask updateSchema(const QString& id, const QString& name,
                                            const QVariantList& fields,
                                            const QVariant& listMode = {});
    Q_INVOKABLE QCoro::QmlTask deleteSchema(const QString& id) { return deleteSchemaAsync(id); }

protected:
    QCoro::Task<> fetch() override;

private:
    void hold(QList<SavedSchema> schemas);

    QList<SavedSchema> _held;
};

} // namespace veltrane
