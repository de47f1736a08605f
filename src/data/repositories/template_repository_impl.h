#pragma once

#include "data/repositories/list_database.h"
#include "data/repositories/reader_thread.h"
#include "domain/repositories/template_repository.h"

namespace veltrane {

// User templates as compact JSON texts under "scrape_templates", newest first; the three
// predefined templates are made afresh on every listing and never stored.
class TemplateRepositoryImpl : public TemplateRepository {
public:
    QCoro::Task<QList<ScrapeTemplate>> getTemplates() override;
    QCoro::Task<StoredList<ScrapeTemplate>> listTemplates() override;
    QCoro::Task<> saveTemplate(ScrapeTemplate scrapeTemplate) override;
    QCoro::Task<> updateTemplate(ScrapeTemplate scrapeTemplate) override;
    QCoro::Task<> deleteTemplate(QString id) override;

    // Events, Job Listings and News Articles, made now in that order.
    static QList<ScrapeTemplate> getPredefinedTemplates();

private:
    // Each change reads, edits and writes the list with no await in between, so two changes
    // started together cannot lose one another. Listing reads on the reader thread.
    QCoro::Task<StoredList<ScrapeTemplate>> readTemplates();

    // Runs a change of the stored list on the store's thread, after every read and change
    // before it.
    QCoro::Task<> change(ListDatabase::ListChange change);

    ListDatabase _database;
    ReaderThread _reader;
};

} // namespace veltrane
