#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tessivo {

// How a model request that the server could not serve now is tried again.
struct RetrySettings {
    int maxRetries = 5;
    // The most one URL's request waits in all.
    std::chrono::milliseconds maxWait = std::chrono::minutes(3);
    // Exponential backoff with full jitter when the server names no delay.
    std::chrono::milliseconds backoffBase = std::chrono::seconds(1);
    std::chrono::milliseconds backoffCap = std::chrono::seconds(30);
};

// What tests and tools may change; production always runs with the defaults.
struct GeminiSettings {
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
    // Unset: TESSIVO_GEMINI_BASE_URL when set, else the public API.
    std::optional<QString> baseUrl;
    RetrySettings retry;
};

// A wait before a model request is tried again.
struct RetryWait {
    std::chrono::milliseconds delay;
    int retry;      // the number of the retry that follows, from 1
    int maxRetries; // 5
    int httpStatus; // what the server answered: 429 is a rate limit
    // The run's pace at that moment, one request per this long; zero when there is none.
    std::chrono::milliseconds pace{0};
    // The line the engine logs: "Rate limited: waiting 12 s before retry 2/5"
    QString text() const;
};
using RetryWaitCallback = std::function<void(const RetryWait&)>;

// Called as each item of a batch ends, with the number of items ended so far and the total.
using ProgressCallback = std::function<void(int done, int total)>;

} // namespace tessivo
