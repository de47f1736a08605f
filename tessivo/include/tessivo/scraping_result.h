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

    TokenUsage& operator+=(const TokenUsage& other) {
        promptTokens += other.promptTokens;
        responseTokens += other.responseTokens;
        totalTokens += other.totalTokens;
        return *this;
    }
};

// Adds a request's usage, if it reported one, to a total that exists once one has.
inline void addUsage(std::optional<TokenUsage>& total, const std::optional<TokenUsage>& usage) {
    if (usage)
        total = total.value_or(TokenUsage{}) += *usage;
}

// One page of a listing that was followed over its pages, and how many records it gave.
struct ListingPage {
    QString url;
    qsizetype items = 0;
    bool operator==(const ListingPage&) const = default;
};

// How a list of records was read from a page, or from a listing over its pages.
struct ListingReport {
    // Model requests made for it: 0 when the answer came from the cache.
    int requests = 0;
    // Parts of a page whose records are missing: the model's reply could not hold them.
    int lostParts = 0;
    // Every page read, in order, when the listing's next pages were followed.
    QList<ListingPage> pages;
    // Why the walk over the pages ended before the listing did: a page that failed.
    std::optional<QString> walkEnd;
    bool operator==(const ListingReport&) const = default;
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
    // Present for a list of records.
    const std::optional<ListingReport>& listing() const { return _listing; }
    void setListing(ListingReport listing) { _listing = std::move(listing); }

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
    std::optional<ListingReport> _listing;
};

} // namespace tessivo

template <> struct std::hash<tessivo::ScrapingResult> {
    size_t operator()(const tessivo::ScrapingResult& result) const { return result.hash(); }
};
