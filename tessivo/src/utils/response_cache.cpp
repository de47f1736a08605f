/*
 * Keeps model replies in memory under a SHA-256 key of everything that shapes the request: page
 * text, schema, provider and options. get() and store() both go through keyFor(), which remembers
 * recent keys so that a lookup and its later store hash the page once. An entry leaves when a
 * lookup finds it expired, or in the cleanup that ends each store, which drops expired entries
 * first and then the oldest above the size limit.
 */
#include "utils/response_cache.h"

#include <algorithm>
#include <openssl/sha.h>
#include <vector>

namespace tessivo {

namespace {

const ScopedLogger& logger() {
    static const ScopedLogger instance(QStringLiteral("ResponseCache"));
    return instance;
}

QString shortKey(const QString& key) {
    return key.left(16) + QStringLiteral("...");
}

} // namespace

Json CacheEntry::toJson() const {
    return {{"data", _data},
            {"timestamp", toUtf8(toIsoString(_timestamp))},
            {"rawResponse", toUtf8(_rawResponse)},
            {"inputHash", toUtf8(_inputHash)}};
}

// Expiry and entry timestamps both read this clock, so a caller can supply its own time.
ResponseCache::ResponseCache(std::chrono::seconds ttl, int maxSize, Clock clock)
    : _ttl(ttl)
    , _maxSize(maxSize)
    , _clock(std::move(clock)) {}

QCoro::Task<> ResponseCache::initialize() {
    co_return;
}

QString ResponseCache::_generateKey(const QString& content, const Json& options,
                                    const QString& provider, const FieldSchema& schema) {
    // The compact JSON of {"htmlContent", "schema", "provider", "options"}, assembled by hand:
    // the page text dominates and a generic dump of it costs more than the digest.
    const std::string html = toUtf8(content);
    // Each part follows its own member name, so text cannot move from one part to another and
    // still give the same key.
    std::string text = "{\"htmlContent\":";
    appendJsonString(text, html);
    // With the replace handler, invalid UTF-8 becomes a replacement character; the default handler
    // would throw.
    text += ",\"schema\":" + schema.toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    text += ",\"provider\":" +
            Json(toUtf8(provider)).dump(-1, ' ', false, Json::error_handler_t::replace);
    text += ",\"options\":" + options.dump(-1, ' ', false, Json::error_handler_t::replace) + "}";
    // OpenSSL's digest is several times faster than Qt 6.4's on large pages.
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    // fromRawData() does not copy, which is fine because toHex() makes its own array while digest
    // is still in scope. The key is 64 hex digits.
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

QString ResponseCache::keyFor(const QString& content, const Json& options, const QString& provider,
                              const FieldSchema& schema) {
    // A lookup and the store after it hash the same request, and the page text dominates the
    // cost; requests of a batch interleave, so the keys of the last few requests are kept.
    constexpr qsizetype remembered = 16;
    // A remembered key is used only when all four inputs are equal, so this shortcut returns what
    // _generateKey() would.
    for (const RecentKey& recent : _recentKeys) {
        if (recent.content == content && recent.options == options && recent.provider == provider &&
            recent.schema == schema)
            return recent.key;
    }
    const QString key = _generateKey(content, options, provider, schema);
    // The oldest key is at the front and goes first; a hit does not move a key back, so this is
    // order of arrival, not of use.
    if (_recentKeys.size() == remembered)
        _recentKeys.removeFirst();
    _recentKeys.append(RecentKey{content, options, provider, schema, key});
    return key;
}

std::optional<CacheEntry> ResponseCache::get(const QString& content, const Json& options,
                                             const QString& provider, const FieldSchema& schema) {
    const QString key = keyFor(content, options, provider, schema);
    const auto it = _entries.constFind(key);
    if (it == _entries.constEnd()) {
        logger().debug([&] { return QStringLiteral("Cache miss for key: ") + shortKey(key); });
        return std::nullopt;
    }
    // Expiry is checked here too, since cleanup runs only after a store and an entry may have aged
    // since then.
    if (!it->entry.isValid(_ttl, _clock())) {
        logger().debug(
            [&] { return QStringLiteral("Cache entry expired for key: ") + shortKey(key); });
        _entries.erase(it);
        return std::nullopt;
    }
    logger().debug([&] { return QStringLiteral("Cache hit for key: ") + shortKey(key); });
    return it->entry;
}

// The parameters are taken by value so that the coroutine owns them, whatever the caller does with
// its own copies.
QCoro::Task<> ResponseCache::store(QString content, Json options, Json data, QString provider,
                                   QString rawResponse, FieldSchema schema) {
    const QString key = keyFor(content, options, provider, schema);
    // Storing the same request again replaces its entry and gives it a new timestamp and order
    // number, so it counts as the newest.
    _entries.insert(key, Slot{CacheEntry(std::move(data), _clock(), std::move(rawResponse), key),
                              _nextOrder++});
    logger().debug([&] { return QStringLiteral("Stored cache entry for key: ") + shortKey(key); });
    co_await _cleanup();
}

QCoro::Task<> ResponseCache::_cleanup() {
    // Expired entries go first, so that they do not count towards the limit and push out valid
    // ones.
    removeExpired(_clock());
    enforceSizeLimit();
    co_return;
}

void ResponseCache::removeExpired(Timestamp now) {
    const auto removed =
        _entries.removeIf([&](const auto& item) { return !item.value().entry.isValid(_ttl, now); });
    if (removed > 0)
        logger().debug(
            [&] { return QStringLiteral("Removed %1 expired cache entries").arg(removed); });
}

void ResponseCache::enforceSizeLimit() {
    // With 103 entries and a limit of 100 the excess is 3; at or below the limit it is zero or
    // negative and nothing is removed.
    const qsizetype excess = _entries.size() - _maxSize;
    if (excess <= 0)
        return;
    // Sorts by timestamp, then by order number, so entries stored at the same clock reading still
    // leave in the order they were stored.
    std::vector<std::pair<std::pair<Timestamp, quint64>, QString>> byAge;
    byAge.reserve(static_cast<size_t>(_entries.size()));
    for (auto it = _entries.cbegin(); it != _entries.cend(); ++it)
        byAge.push_back({{it->entry.timestamp(), it->order}, it.key()});
    // Only the first excess places need sorting; the rest stay in the cache, so their order does
    // not matter.
    std::partial_sort(byAge.begin(), byAge.begin() + excess, byAge.end());
    for (qsizetype i = 0; i < excess; ++i)
        _entries.remove(byAge[static_cast<size_t>(i)].second);
    logger().debug([&] {
        return QStringLiteral("Removed %1 old cache entries to enforce size limit").arg(excess);
    });
}

} // namespace tessivo
