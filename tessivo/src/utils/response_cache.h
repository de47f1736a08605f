#pragma once

#include <tessivo/date_time.h>
#include <tessivo/field_schema.h>
#include <tessivo/json_text.h>
#include <tessivo/logger.h>

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <chrono>
#include <optional>

namespace tessivo {

// One cached answer of the AI client.
class CacheEntry {
public:
    CacheEntry(Json data, Timestamp timestamp, QString rawResponse, QString inputHash)
        : _data(std::move(data))
        , _timestamp(timestamp)
        , _rawResponse(std::move(rawResponse))
        , _inputHash(std::move(inputHash)) {}

    const Json& data() const { return _data; }
    Timestamp timestamp() const { return _timestamp; }
    const QString& rawResponse() const { return _rawResponse; }
    const QString& inputHash() const { return _inputHash; }

    // Valid while younger than the time to live; an entry exactly that old has expired.
    bool isValid(std::chrono::microseconds ttl, Timestamp now) const {
        return now - _timestamp < ttl;
    }

    // {"data", "timestamp", "rawResponse", "inputHash"} in that order.
    Json toJson() const;

private:
    Json _data;
    Timestamp _timestamp;
    QString _rawResponse;
    QString _inputHash;
};

// The AI client's answers in memory, keyed by a SHA-256 digest of the request, so that a
// repeated request within the time to live costs no model call.
class ResponseCache {
public:
    explicit ResponseCache(std::chrono::seconds ttl = std::chrono::seconds(3600),
                           int maxSize = 1000, Clock clock = currentTime);

    std::chrono::seconds ttl() const { return _ttl; }
    int maxSize() const { return _maxSize; }
    qsizetype size() const { return _entries.size(); }

    // Nothing to prepare; kept so that callers await it like other components.
    QCoro::Task<> initialize();

    std::optional<CacheEntry> get(const QString& content, const Json& options,
                                  const QString& provider, const FieldSchema& schema);
    QCoro::Task<> store(QString content, Json options, Json data, QString provider,
                        QString rawResponse, FieldSchema schema);

    // SHA-256 over the compact JSON {"htmlContent", "schema", "provider", "options"}, as 64
    // lower-case hexadecimal digits.
    static QString _generateKey(const QString& content, const Json& options,
                                const QString& provider, const FieldSchema& schema);
    QCoro::Task<> _cleanup();

private:
    struct Slot {
        CacheEntry entry;
        quint64 order; // insertion order, so that equal timestamps evict oldest-stored first
    };

    struct RecentKey {
        QString content;
        Json options;
        QString provider;
        FieldSchema schema;
        QString key;
    };

    QString keyFor(const QString& content, const Json& options, const QString& provider,
                   const FieldSchema& schema);
    void removeExpired(Timestamp now);
    void enforceSizeLimit();

    std::chrono::seconds _ttl;
    int _maxSize;
    Clock _clock;
    QHash<QString, Slot> _entries;
    quint64 _nextOrder = 0;
    QList<RecentKey> _recentKeys;
};

} // namespace tessivo
