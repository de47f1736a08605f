/*
 * Empties the extraction history by forwarding to the shared repository, whose task it hands back
 * for the caller to await.
 */
#pragma once

#include "domain/repositories/scraper_repository.h"

#include <memory>

namespace veltrane {

class ClearHistoryUseCase {
public:
    explicit ClearHistoryUseCase(std::shared_ptr<ScraperRepository> repository)
        : _repository(std::move(repository)) {}

    QCoro::Task<> call() { return _repository->clearHistory(); }

private:
    std::shared_ptr<ScraperRepository> _repository;
};

} // namespace veltrane
