#pragma once

#include "domain/repositories/scraper_repository.h"

#include <memory>

namespace veltrane {

class GetHistoryUseCase {
public:
    explicit GetHistoryUseCase(std::shared_ptr<ScraperRepository> repository)
        : _repository(std::move(repository)) {}

    // Newest first.
    QCoro::Task<QList<ScrapeHistory>> call() { return _repository->getHistory(); }
    // The same, with the number of stored entries that could not be read.
    QCoro::Task<StoredList<ScrapeHistory>> list() { return _repository->listHistory(); }
    // One page, newest first, narrowed by the query's search text.
    QCoro::Task<ScraperRepository::HistoryPage> page(ScraperRepository::HistoryQuery query) {
        return _repository->listHistoryPage(std::move(query));
    }
    QCoro::Task<std::optional<ScrapeHistory>> find(QString id) {
        return _repository->findHistoryItem(std::move(id));
    }

private:
    std::shared_ptr<ScraperRepository> _repository;
};

} // namespace veltrane
