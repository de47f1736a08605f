/*
 * Removes one history entry by its id through the shared repository; the id is moved along and the
 * repository's task handed back.
 */
#pragma once

#include "domain/repositories/scraper_repository.h"

#include <memory>

namespace veltrane {

class DeleteHistoryItemUseCase {
public:
    explicit DeleteHistoryItemUseCase(std::shared_ptr<ScraperRepository> repository)
        : _repository(std::move(repository)) {}

    QCoro::Task<> call(QString id) { return _repository->deleteHistoryItem(std::move(id)); }

private:
    std::shared_ptr<ScraperRepository> _repository;
};

} // namespace veltrane
