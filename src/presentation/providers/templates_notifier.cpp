/*
 * Feeds a list model with scrape templates and passes edits of them on to the manage-templates use
 * case. The calls made from QML turn name and type pairs into a ScrapeTemplate and hand it to the
 * matching coroutine, which awaits the use case and then reload(). A fetched list goes to hold(),
 * which keeps it both as entities in _held and as the model's rows. updateTemplate() looks the old
 * entry up in _held, so what it can carry over depends on the list last held.
 */
#include "presentation/providers/templates_notifier.h"

#include "presentation/providers/app_state.h"
#include "presentation/providers/record_values.h"

#include <algorithm>

namespace veltrane {

namespace {

// A new role needs an entry here, for the name QML reads it by, and one in rowOf(), for its value.
const QHash<int, QByteArray> roleNames = {
    {TemplatesNotifier::EntryIdRole, "entryId"},
    {TemplatesNotifier::NameRole, "name"},
    {TemplatesNotifier::FieldNamesRole, "fieldNames"},
    {TemplatesNotifier::FieldTypesRole, "fieldTypes"},
    {TemplatesNotifier::FieldCountRole, "fieldCount"},
    {TemplatesNotifier::CustomInstructionsRole, "customInstructions"},
    {TemplatesNotifier::IsPredefinedRole, "isPredefined"},
    {TemplatesNotifier::CreatedAtRole, "createdAt"},
    {TemplatesNotifier::ListModeRole, "listMode"},
};

RecordListModel::Row rowOf(const ScrapeTemplate& scrapeTemplate) {
    return {
        {TemplatesNotifier::EntryIdRole, scrapeTemplate.id()},
        {TemplatesNotifier::NameRole, scrapeTemplate.name()},
        {TemplatesNotifier::FieldNamesRole, scrapeTemplate.schema().names()},
        {TemplatesNotifier::FieldTypesRole, record_values::typesOf(scrapeTemplate.schema())},
        {TemplatesNotifier::FieldCountRole, int(scrapeTemplate.schema().size())},
        {TemplatesNotifier::CustomInstructionsRole, scrapeTemplate.customInstructions()},
        {TemplatesNotifier::IsPredefinedRole, scrapeTemplate.isPredefined()},
        {TemplatesNotifier::CreatedAtRole, record_values::toDateTime(scrapeTemplate.createdAt())},
        {TemplatesNotifier::ListModeRole, scrapeTemplate.listMode()}};
}

} // namespace

TemplatesNotifier::TemplatesNotifier(AppState& state, Delay delay)
    : ListNotifier(state, roleNames, std::move(delay)) {}

QCoro::Task<> TemplatesNotifier::fetch() {
    hold(report(co_await _state.services().manageTemplatesUseCase().listTemplates()));
}

// The template is taken by value: the coroutine may still be suspended after the caller's own
// object is gone.
QCoro::Task<> TemplatesNotifier::saveTemplateAsync(ScrapeTemplate scrapeTemplate) {
    co_await _state.services().manageTemplatesUseCase().saveTemplate(std::move(scrapeTemplate));
    // Reached only when the use case's task ends without an exception; one thrown there passes to
    // the awaiter and skips the reload.
    co_await reload();
}

QCoro::Task<> TemplatesNotifier::updateTemplateAsync(ScrapeTemplate scrapeTemplate) {
    co_await _state.services().manageTemplatesUseCase().updateTemplate(std::move(scrapeTemplate));
    co_await reload();
}

QCoro::Task<> TemplatesNotifier::deleteTemplateAsync(QString id) {
    co_await _state.services().manageTemplatesUseCase().deleteTemplate(std::move(id));
    co_await reload();
}

QCoro::QmlTask TemplatesNotifier::saveTemplate(const QString& name, const QVariantList& fields,
                                               const QString& customInstructions, bool listMode) {
    // The fourth argument is the id, so a new template goes out without one.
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
    // The copy takes on the three edited values and carries the rest over from the held entry.
    if (held != _held.cend())
        return updateTemplateAsync(held->copyWith(name, schema, customInstructions));
    // With no held entry under this id there is nothing to copy from, so everything but the four
    // values given takes the constructor's defaults.
    return updateTemplateAsync(ScrapeTemplate(name, schema, customInstructions, id));
}

void TemplatesNotifier::hold(QList<ScrapeTemplate> templates) {
    // The rows are built from _held, so it has to be filled first; templates is moved from by
    // then.
    _held = std::move(templates);
    showRecords(_held, rowOf);
}

} // namespace veltrane
