#pragma once

// What the fuzz targets share: the input as the readers take it, and quiet logs.
#include <tessivo/logger.h>

#include <QString>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace fuzz {

inline std::string_view bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The readers' log lines would only slow the fuzzer down.
inline void quietLogs() {
    static FILE* nowhere = std::fopen("/dev/null", "w");
    tessivo::Logger::setStreams(nowhere, nowhere);
}

} // namespace fuzz
