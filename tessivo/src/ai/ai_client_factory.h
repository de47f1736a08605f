#pragma once

#include "ai/gemini_client.h"

#include <memory>

namespace tessivo {

class AIClientFactory {
public:
    // A ready client with its model handle open. Raises ArgumentError for an empty key and
    // AIClientException when the handle cannot be opened.
    static std::unique_ptr<GeminiClient> create(const QString& apiKey, ResponseCache& cache,
                                                const GeminiSettings& settings = {});
};

} // namespace tessivo
