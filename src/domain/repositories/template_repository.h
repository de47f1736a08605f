#pragma once

#include "domain/entities/scrape_template.h"
#include "domain/entities/stored_list.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace veltrane {

// The predefined templates and the user's own.
class TemplateRepository {
public:
    virtual ~TemplateRepository() = default;

    // Predefined and user templates together, newest createdAt first; user templates that
    // cannot be read are left out, and every change keeps them stored as they are.
    virtual QCoro::Task<QList<ScrapeTemplate>> getTemplates() = 0;
    // The same, with the number of user templates left out.
    virtual QCoro::Task<StoredList<ScrapeTemplate>> listTemplates() = 0;
    virtual QCoro::Task<> saveTemplate(ScrapeTemplate scrapeTemplate) = 0;
    // Predefined templates and unknown ids change nothing.
    virtual QCoro::Task<> updateTemplate(ScrapeTemplate scrapeTemplate) = 0;
    // Predefined templates cannot be deleted.
    virtual QCoro::Task<> deleteTemplate(QString id) = 0;
};

} // namespace veltrane
