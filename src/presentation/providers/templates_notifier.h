#pragma once

#include "domain/entities/scrape_template.h"
#include "presentation/providers/list_notifier.h"

#include <QCoroQmlTask>

namespace veltrane {

// The predefined and the user's templates, read again from the store after every change so
// that the list is always the store's merged order.
class TemplatesNotifier : public veltrane::ListNotifier {
    Q_OBJECT

public:
    // The roles of its list model, each beside its value in rowOf().
    enum Role {
        EntryIdRole = RecordListModel::IdRole,
        NameRole,
        FieldNamesRole,
        FieldTypesRole,
        FieldCountRole,
        CustomInstructionsRole,
        IsPredefinedRole,
        CreatedAtRole,
        ListModeRole,
    };
    Q_ENUM(Role)

    TemplatesNotifier(AppState& state, Delay delay);

    const QList<ScrapeTemplate>& held() const { return _held; }

    QCoro::Task<> saveTemplateAsync(ScrapeTemplate scrapeTemplate);
    QCoro::Task<> updateTemplateAsync(ScrapeTemplate scrapeTemplate);
    QCoro::Task<> deleteTemplateAsync(QString id);

    // fields: the ordered pairs [[name, type], ...].
    Q_INVOKABLE QCoro::QmlTask saveTemplate(const QString& name, const QVariantList& fields,
                                            const QString& customInstructions,
                                            bool listMode = false);
    // Keeps the template's id, creation time and predefined mark.
    Q_INVOKABLE QCoro::QmlTask updateTemplate(const QString& id, const QString& name,
                                              const QVariantList& fields,
                                              const QString& customInstructions);
    Q_INVOKABLE QCoro::QmlTask deleteTemplate(const QString& id) { return deleteTemplateAsync(id); }

protected:
    QCoro::Task<> fetch() override;

private:
    void hold(QList<ScrapeTemplate> templates);

    QList<ScrapeTemplate> _held;
};

} // namespace veltrane
