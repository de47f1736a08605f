/*
 * Serves built-in and user templates as one list and edits the stored part of it. Both listing
 * methods go through readTemplates, which decodes the stored texts, puts freshly made built-in
 * templates in front and sorts the whole. Save, update and delete each build a ListChange, a
 * function from the stored texts to the new ones, and hand it to change, which runs it through the
 * same _reader as the listings. Reading, updating and deleting decode entries with the same
 * storedTemplateFromJson, so they agree on which entries count as readable.
 */
#include "data/repositories/template_repository_impl.h"

#include "data/repositories/stored_records.h"

#include <stdexcept>

namespace veltrane {

namespace {

// Both the reads and the changes use this key, so they must share it; with another text here,
// lists already stored under this one would no longer be found.
const QString templatesKey = QStringLiteral("scrape_templates");

using Field = std::pair<const char*, const char*>;

// Turns name and type pairs into a schema, set in the order written. Both go through fromLatin1,
// so the literals must stay within Latin-1.
tessivo::FieldSchema fields(std::initializer_list<Field> entries) {
    tessivo::FieldSchema schema;
    for (const auto& [name, type] : entries)
        schema.set(QString::fromLatin1(name), QString::fromLatin1(type));
    return schema;
}

// The nullopt leaves createdAt to the constructor, which takes the current time on each call; the
// closing true is isPredefined, and listMode keeps its default of false.
ScrapeTemplate predefined(const char* id, const char* name, tessivo::FieldSchema schema,
                          const char* instructions) {
    return ScrapeTemplate(QString::fromLatin1(name), std::move(schema),
                          QString::fromLatin1(instructions), QString::fromLatin1(id), std::nullopt,
                          true);
}

// A stored template read back; one that claims a built-in template's id is refused (and so
// skipped with the unreadable-entry warning): the built-in one keeps its id.
ScrapeTemplate storedTemplateFromJson(const tessivo::Json& json) {
    // Decoded first, so an entry that is malformed as well is reported with fromJson's message
    // rather than the one about the id.
    ScrapeTemplate read = ScrapeTemplate::fromJson(json);
    // These ids must match those in getPredefinedTemplates: a built-in template added there needs
    // its id here too, or a stored entry could share it.
    for (const char* builtIn : {"tmpl_events", "tmpl_jobs", "tmpl_news"}) {
        // An entry with the id tmpl_jobs, for example, raises: it has the id "tmpl_jobs" of a
        // built-in template.
        if (read.id() == QLatin1String(builtIn))
            throw std::invalid_argument(std::string("it has the id \"") + builtIn +
                                        "\" of a built-in template");
    }
    return read;
}

} // namespace

// The ids are fixed while createdAt is taken anew, so the same template from two calls has one id
// but can compare unequal.
QList<ScrapeTemplate> TemplateRepositoryImpl::getPredefinedTemplates() {
    QList<ScrapeTemplate> templates;
    templates << predefined("tmpl_events", "Events",
                            fields({{"title", "string"},
                                    {"description", "string"},
                                    {"date", "string"},
                                    {"time", "string"},
                                    {"venue", "string"},
                                    {"ticketPrice", "string"},
                                    {"registrationLink", "string"},
                                    {"organizer", "string"}}),
                            "Extract event details with focus on:\n"
                            "- Event title and description\n"
                            "- Date, time, and venue information\n"
                            "- Ticket prices and registration links\n"
                            "- Organizer or speaker information\n");
    // Benefits and skills are arrays because a posting can name several of each; the salary range
    // stays one string.
    templates << predefined("tmpl_jobs", "Job Listings",
                            fields({{"title", "string"},
                                    {"company", "string"},
                                    {"location", "string"},
                                    {"salaryRange", "string"},
                                    {"benefits", "array"},
                                    {"requiredSkills", "array"},
                                    {"deadline", "string"},
                                    {"applicationProcess", "string"}}),
                            "Focus on job posting information:\n"
                            "- Job title and company name\n"
                            "- Salary range and benefits\n"
                            "- Required skills and experience\n"
                            "- Application deadline and process\n");
    templates << predefined("tmpl_news", "News Articles",
                            fields({{"headline", "string"},
                                    {"summary", "string"},
                                    {"author", "string"},
                                    {"date", "string"},
                                    {"content", "string"},
                                    {"tags", "array"},
                                    {"category", "string"}}),
                            "Extract news article content:\n"
                            "- Headline and article summary\n"
                            "- Publication date and author\n"
                            "- Main content without ads or navigation\n"
                            "- Related tags or categories\n");
    return templates;
}

QCoro::Task<StoredList<ScrapeTemplate>> TemplateRepositoryImpl::readTemplates() {
    // The lambda holds its own copy of _database and does not capture this, so the job uses no
    // member of the repository while it runs.
    return _reader.run([database = _database] {
        auto templates = stored_records::decode<ScrapeTemplate>(
            database.readTexts(templatesKey), templatesKey, &storedTemplateFromJson);
        // Made after reading so that they carry the latest time and list before every stored
        // one.
        templates.records = getPredefinedTemplates() + templates.records;
        // Sorts the merged list rather than the stored part alone, so the final order depends on
        // createdAt and not on the order of the texts in the store.
        stored_records::sortNewestFirst(templates.records, &ScrapeTemplate::createdAt);
        return templates;
    });
}

// Keeps the records alone; callers who need the rest of the StoredList use listTemplates.
QCoro::Task<QList<ScrapeTemplate>> TemplateRepositoryImpl::getTemplates() {
    co_return (co_await readTemplates()).records;
}

// Not a coroutine itself: it passes on the task that readTemplates made.
QCoro::Task<StoredList<ScrapeTemplate>> TemplateRepositoryImpl::listTemplates() {
    return readTemplates();
}

QCoro::Task<> TemplateRepositoryImpl::saveTemplate(ScrapeTemplate scrapeTemplate) {
    // Encoded before the change is handed over, so the lambda carries finished text and does no
    // JSON work while the list is being edited.
    QString text = stored_records::encode(scrapeTemplate, std::mem_fn(&ScrapeTemplate::toJson));
    // Named, not a temporary inside the co_await: GCC 12 destroys such a temporary's
    // captures twice.
    ListDatabase::ListChange edit = [text = std::move(text)](const QStringList& stored) {
        // The new text goes in front, which keeps the stored list newest first.
        return std::optional<QStringList>(QStringList{text} + stored);
    };
    co_await change(std::move(edit));
}

QCoro::Task<> TemplateRepositoryImpl::updateTemplate(ScrapeTemplate scrapeTemplate) {
    // A built-in template has no stored entry to replace, so the task ends without touching the
    // store. The test must come before scrapeTemplate is moved into the lambda below.
    if (scrapeTemplate.isPredefined())
        co_return;
    // Named, not a temporary inside the co_await: GCC 12 destroys such a temporary's
    // captures twice.
    ListDatabase::ListChange edit = [scrapeTemplate = std::move(scrapeTemplate)](
                        QStringList stored) -> std::optional<QStringList> {
        // Finds the entry by its decoded id but works on the list of texts, so the other entries
        // go back exactly as they were, not re-encoded.
        const qsizetype index = stored_records::indexOfFirst<ScrapeTemplate>(
            stored, templatesKey, &storedTemplateFromJson, [&](const ScrapeTemplate& entry) {
                // An entry marked predefined is passed over even when its id matches.
                return !entry.isPredefined() && entry.id() == scrapeTemplate.id();
            });
        // With no matching entry there is no new list to give, so an update never adds a template.
        if (index < 0)
            return std::nullopt;
        // Replaced in its own position, so an edit does not move the template within the stored
        // list.
        stored[index] =
            stored_records::encode(scrapeTemplate, std::mem_fn(&ScrapeTemplate::toJson));
        return stored;
    };
    co_await change(std::move(edit));
}

QCoro::Task<> TemplateRepositoryImpl::deleteTemplate(QString id) {
    // Predefined templates are never stored: one marked so by hand goes with the deleted one.
    // Named, not a temporary inside the co_await: GCC 12 destroys such a temporary's
    // captures twice.
    ListDatabase::ListChange edit = [id = std::move(id)](const QStringList& stored) {
        // The same decoder as in updateTemplate, but the test also accepts entries marked
        // predefined, whatever their id.
        return stored_records::withoutMatching<ScrapeTemplate>(
            stored, templatesKey, &storedTemplateFromJson,
            [&](const ScrapeTemplate& entry) { return entry.isPredefined() || entry.id() == id; });
    };
    co_await change(std::move(edit));
}

QCoro::Task<> TemplateRepositoryImpl::change(ListDatabase::ListChange change) {
    // Named, not a temporary inside the co_await: GCC 12 destroys such a temporary's captures
    // twice.
    auto write = [database = _database, change = std::move(change)]() mutable {
        // The whole edit happens inside this one call; splitting it into a read and a later write
        // would let another change come in between.
        database.changeList(templatesKey, change);
        return true;
    };
    co_await _reader.run(std::move(write));
}

} // namespace veltrane
