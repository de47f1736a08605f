/*
 * Builds a client that is ready for requests, in an order that matters: the key is checked first,
 * then the object is constructed, then its model is opened.
 */
#include "ai/ai_client_factory.h"

namespace tessivo {

std::unique_ptr<GeminiClient> AIClientFactory::create(const QString& apiKey, ResponseCache& cache,
                                                      const GeminiSettings& settings,
                                                      StopToken stop, int requestsPerMinute,
                                                      RetryWaitCallback onWait) {
    if (apiKey.isEmpty())
        throw ArgumentError(QStringLiteral("API key cannot be empty"));
    auto client = std::make_unique<GeminiClient>(apiKey, cache, settings, std::move(stop),
                                                 requestsPerMinute, std::move(onWait));
    // A failure here leaves as an exception, and the unique_ptr frees the half-ready client, so a
    // caller holds an opened one or none.
    client->_initializeModel();
    return client;
}

} // namespace tessivo
