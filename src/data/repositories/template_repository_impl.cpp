#include "data/repositories/template_repository_impl.h"

#include "data/repositories/stored_records.h"

namespace veltrane {

namespace {

const QString templatesKey = QStringLiteral("scrape_templates");

using Field = std::pair<const char*, const char*>;

tessivo::FieldSchema fields(std::initializer_list<Field> entries) {
    tessivo::FieldSchema schema;
    for (const auto& [name, type] : entries)
        schema.set(QString::fromLatin1(name), QString::fromLatin1(type));
    return schema;
}

ScrapeTemplate predefined(const char* id, const char* name, tessivo::FieldSchema schema,
                          const char* instructions) {
    return ScrapeTemplate(QString::fromLatin1(name), std::move(schema),
                          QString::fromLatin1(instructions), QString::fromLatin1(id), std::nullopt,
                          true);
}

} // namespace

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

QList<ScrapeTemplate> TemplateRepositoryImpl::readTemplates() const {
    const auto stored = stored_records::decode<ScrapeTemplate>(
        _preferences.readList(templatesKey), templatesKey, &ScrapeTemplate::fromJson);
    // Made after reading so that they carry the latest time and list before every stored one.
    QList<ScrapeTemplate> templates = getPredefinedTemplates() + stored;
    stored_records::sortNewestFirst(templates, &ScrapeTemplate::createdAt);
    return templates;
}

QList<ScrapeTemplate> TemplateRepositoryImpl::readUserTemplates() const {
    auto templates = readTemplates();
    templates.removeIf(std::mem_fn(&ScrapeTemplate::isPredefined));
    return templates;
}

void TemplateRepositoryImpl::writeTemplates(const QList<ScrapeTemplate>& templates) {
    _preferences.writeList(templatesKey,
                           stored_records::encode(templates, std::mem_fn(&ScrapeTemplate::toJson)));
}

QCoro::Task<QList<ScrapeTemplate>> TemplateRepositoryImpl::getTemplates() {
    co_return readTemplates();
}

QCoro::Task<> TemplateRepositoryImpl::saveTemplate(ScrapeTemplate scrapeTemplate) {
    auto templates = readUserTemplates();
    templates.prepend(std::move(scrapeTemplate));
    writeTemplates(templates);
    co_return;
}

QCoro::Task<> TemplateRepositoryImpl::updateTemplate(ScrapeTemplate scrapeTemplate) {
    if (scrapeTemplate.isPredefined())
        co_return;
    auto templates = readUserTemplates();
    const auto it = std::find_if(templates.begin(), templates.end(), [&](const auto& stored) {
        return stored.id() == scrapeTemplate.id();
    });
    if (it == templates.end())
        co_return;
    *it = std::move(scrapeTemplate);
    writeTemplates(templates);
}

QCoro::Task<> TemplateRepositoryImpl::deleteTemplate(QString id) {
    auto templates = readUserTemplates();
    templates.removeIf([&](const ScrapeTemplate& stored) { return stored.id() == id; });
    writeTemplates(templates);
    co_return;
}

} // namespace veltrane
