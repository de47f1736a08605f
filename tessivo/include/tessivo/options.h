#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tessivo {

// What tests and tools may change; production always runs with the defaults.
struct GeminiSettings {
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
    // Unset: TESSIVO_GEMINI_BASE_URL when set, else the public API.
    std::optional<QString> baseUrl;
};

// Called as each item of a batch ends, with the number of items ended so far and the total.
using ProgressCallback = std::function<void(int done, int total)>;

} // namespace tessivo
