#include "presentation/providers/templates_notifier.h"

#include "presentation/providers/app_state.h"
#include "presentation/providers/record_values.h"

#include <algorithm>

namespace veltrane {

namespace {

RecordListModel::Row rowOf(const ScrapeTemplate& scrapeTemplate) {
    return {scrapeTemplate.id(),
            scrapeTemplate.name(),
            scrapeTemplate.schema().names(),
            record_values::typesOf(scrapeTemplate.schema()),
            int(scrapeTemplate.schema().size()),
            scrapeTemplate.customInstructions(),
            scrapeTemplate.isPredefined(),
            record_values::toDateTime(scrapeTemplate.createdAt()),
            scrapeTemplate.listMode()};
}

} // namespace

TemplatesNotifier::TemplatesNotifier(AppState& state, Delay delay)
    : ListNotifier(state,
                   {"entryId", "name", "fieldNames", "fieldTypes", "fieldCount",
                    "customInstructions", "isPredefined", "createdAt", "listMode"},
                   std::move(delay)) {}

QCoro::Task<> TemplatesNotifier::fetch() {
    hold(report(co_await _state.manageTemplatesUseCase().listTemplates()));
}

QCoro::Task<> TemplatesNotifier::saveTemplateAsync(ScrapeTemplate scrapeTemplate) {
    co_await _state.manageTemplatesUseCase().saveTemplate(std::move(scrapeTemplate));
    co_await reload();
}

QCoro::Task<> TemplatesNotifier::updateTemplateAsync(ScrapeTemplate scrapeTemplate) {
    co_await _state.manageTemplatesUseCase().updateTemplate(std::move(scrapeTemplate));
    co_await reload();
}

QCoro::Task<> TemplatesNotifier::deleteTemplateAsync(QString id) {
    co_await _state.manageTemplatesUseCase().deleteTemplate(std::move(id));
    co_await reload();
}

QCoro::QmlTask TemplatesNotifier::saveTemplate(const QString& name, const QVariantList& fields,
                                               const QString& customInstructions, bool listMode) {
    return saveTemplateAsync(ScrapeTemplate(name, record_values::schemaFromPairs(fields),
                                            customInstructions, std::nullopt, std::nullopt, false,
                                            listMode));
}

QCoro::QmlTask TemplatesNotifier::updateTemplate(const QString& id, const QString& name,
                                                 const QVariantList& fields,
                                                 const QString& customInstructions) {
    const auto schema = record_values::schemaFromPairs(fields);
    const auto held =
        std::find_if(_held.cbegin(), _held.cend(), [&](const ScrapeTemplate& scrapeTemplate) {
            return scrapeTemplate.id() == id;
        });
    if (held != _held.cend())
        return updateTemplateAsync(held->copyWith(name, schema, customInstructions));
    return updateTemplateAsync(ScrapeTemplate(name, schema, customInstructions, id));
}

void TemplatesNotifier::hold(QList<ScrapeTemplate> templates) {
    _held = std::move(templates);
    showRecords(_held, rowOf);
}

} // namespace veltrane
