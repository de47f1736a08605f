/*
 * Puts reading and changing templates behind one object that shares ownership of the repository.
 * Each call hands back the repository's own task, and the rules on predefined templates are left
 * to the repository.
 */
#pragma once

#include "domain/repositories/template_repository.h"

#include <memory>

namespace veltrane {

// Forwards to the template store.
class ManageTemplatesUseCase {
public:
    explicit ManageTemplatesUseCase(std::shared_ptr<TemplateRepository> repository)
        : _repository(std::move(repository)) {}

    QCoro::Task<QList<ScrapeTemplate>> getTemplates() { return _repository->getTemplates(); }
    QCoro::Task<StoredList<ScrapeTemplate>> listTemplates() { return _repository->listTemplates(); }
    QCoro::Task<> saveTemplate(ScrapeTemplate scrapeTemplate) {
        return _repository->saveTemplate(std::move(scrapeTemplate));
    }
    // A predefined template or an unknown id changes nothing, and the task reports no difference.
    QCoro::Task<> updateTemplate(ScrapeTemplate scrapeTemplate) {
        return _repository->updateTemplate(std::move(scrapeTemplate));
    }
    QCoro::Task<> deleteTemplate(QString id) { return _repository->deleteTemplate(std::move(id)); }

private:
    std::shared_ptr<TemplateRepository> _repository;
};

} // namespace veltrane
