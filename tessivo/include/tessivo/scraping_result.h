#pragma once

#include <tessivo/ai_provider.h>
#include <tessivo/date_time.h>
#include <tessivo/json_text.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace tessivo {

// What one model request cost, as the model reported it.
struct TokenUsage {
    qint64 promptTokens = 0;
    qint64 responseTokens = 0;
    qint64 totalTokens = 0;
};

// The outcome of one URL's extraction.
class ScrapingResult {
public:
    ScrapingResult(QString url, bool success, std::chrono::microseconds scrapingTime,
                   std::optional<Json> data = {}, std::optional<QString> error = {},
                   std::optional<TokenUsage> tokenUsage = {});

    bool success() const { return _success; }
    const std::optional<Json>& data() const { return _data; }
    const std::optional<QString>& error() const { return _error; }
    std::chrono::microseconds scrapingTime() const { return _scrapingTime; }
    AIProvider aiProvider() const { return _aiProvider; }
    const QString& url() const { return _url; }
    Timestamp timestamp() const { return _timestamp; }
    // Absent when no reply was billed: a cache hit, or a failure before the model answered.
    const std::optional<TokenUsage>& tokenUsage() const { return _tokenUsage; }

    bool hasData() const;
    QStringList fieldNames() const;
    int fieldCount() const;

    Json toJson() const;
    QString toString() const;

    bool operator==(const ScrapingResult& other) const;
    size_t hash() const;

private:
    qint64 scrapingTimeMs() const;

    bool _success;
    std::optional<Json> _data;
    std::optional<QString> _error;
    std::chrono::microseconds _scrapingTime;
    AIProvider _aiProvider = AIProvider::gemini;
    QString _url;
    Timestamp _timestamp;
    std::optional<TokenUsage> _tokenUsage;
};

} // namespace tessivo

template <> struct std::hash<tessivo::ScrapingResult> {
    size_t operator()(const tessivo::ScrapingResult& result) const { return result.hash(); }
};
