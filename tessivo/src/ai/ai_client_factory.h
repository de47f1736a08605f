#pragma once

#include "ai/gemini_client.h"

#include <memory>

namespace tessivo {

class AIClientFactory {
public:
    // A ready client with its model handle open. Raises ArgumentError for an empty key and
    // AIClientException when the handle cannot be opened. Stopping `stop` aborts the requests
    // in flight.
    static std::unique_ptr<GeminiClient> create(const QString& apiKey, ResponseCache& cache,
                                                const GeminiSettings& settings = {},
                                                StopToken stop = {}, int requestsPerMinute = 0,
                                                RetryWaitCallback onWait = {});
};

} // namespace tessivo
