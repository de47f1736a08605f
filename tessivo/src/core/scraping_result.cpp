/*
 * Holds the outcome of one extraction, either data or an error, together with its time and token
 * usage, and presents it as JSON, as a line of text and for comparison. Both presentations use the
 * same derived values, such as fieldCount() and scrapingTimeMs(). The moment of construction is
 * stored and compared too, so two results built from the same values at different times are not
 * equal.
 */
#include <tessivo/scraping_result.h>

#include <QHash>

namespace tessivo {

ScrapingResult::ScrapingResult(QString url, bool success, std::chrono::microseconds scrapingTime,
                               std::optional<Json> data, std::optional<QString> error,
                               std::optional<TokenUsage> tokenUsage)
    : _success(success)
    , _data(std::move(data))
    , _error(std::move(error))
    , _scrapingTime(scrapingTime)
    , _url(std::move(url))
    , _timestamp(currentTime())
    , _tokenUsage(tokenUsage) {}

bool ScrapingResult::hasData() const {
    // A success that found nothing has no data: empty() holds for null, [] and {}.
    return _success && _data && !_data->empty();
}

QStringList ScrapingResult::fieldNames() const {
    QStringList names;
    // A list has no field names, although fieldCount() counts its items.
    if (_data && _data->is_object()) {
        for (const auto& [key, value] : _data->items())
            names << fromUtf8(key);
    }
    return names;
}

int ScrapingResult::fieldCount() const {
    // For an object this is its members, for an array its items; JSON null counts 0 and a single
    // text or number 1.
    return _data ? static_cast<int>(_data->size()) : 0;
}

qint64 ScrapingResult::scrapingTimeMs() const {
    // Integer division drops the rest: 1999 microseconds are 1 ms.
    return _scrapingTime.count() / 1000;
}

Json ScrapingResult::toJson() const {
    Json names = Json::array();
    for (const auto& name : fieldNames())
        names.push_back(toUtf8(name));

    Json metadata = Json::object();
    metadata["scrapingTimeMs"] = scrapingTimeMs();
    metadata["aiProvider"] = toUtf8(displayName(_aiProvider));
    metadata["providerCode"] = toUtf8(code(_aiProvider));
    metadata["url"] = toUtf8(_url);
    metadata["timestamp"] = toUtf8(toIsoString(_timestamp));
    metadata["fieldCount"] = fieldCount();
    metadata["fieldNames"] = std::move(names);
    metadata["hasData"] = hasData();
    // An error text that comes with a success still appears under "error" but does not set this
    // flag.
    metadata["hasError"] = !_success && _error.has_value();

    Json json = Json::object();
    json["success"] = _success;
    // Absent values are written as null, so the key is there in either case.
    json["data"] = _data ? *_data : Json(nullptr);
    json["error"] = _error ? Json(toUtf8(*_error)) : Json(nullptr);
    json["metadata"] = std::move(metadata);
    return json;
}

QString ScrapingResult::toString() const {
    // One arg() call fills all three places in a single pass, so a "%3A" inside the URL is not
    // taken for a placeholder.
    const QString head = QStringLiteral("ScrapingResult(success: %1, url: %2, provider: %3, ")
                             .arg(_success ? u"true" : u"false", _url, displayName(_aiProvider));
    const QString middle =
        _success ? QStringLiteral("fields: %1").arg(fieldCount())
                 : QStringLiteral("error: ") + _error.value_or(QStringLiteral("null"));
    return head + middle + QStringLiteral(", time: %1ms)").arg(scrapingTimeMs());
}

bool ScrapingResult::operator==(const ScrapingResult& other) const {
    if (this == &other)
        return true;
    const auto dataText = [](const std::optional<Json>& data) {
        return data ? plainText(*data) : QStringLiteral("null");
    };
    return _success == other._success && dataText(_data) == dataText(other._data) &&
           _error == other._error && _scrapingTime == other._scrapingTime && _url == other._url &&
           _timestamp == other._timestamp;
}

size_t ScrapingResult::hash() const {
    size_t seed = qHashMulti(
        0, _success, _error.value_or(QString()), _url, static_cast<qint64>(_scrapingTime.count()),
        static_cast<qint64>(_timestamp.time_since_epoch().count()), static_cast<int>(_aiProvider));
    if (_data)
        seed = qHashMulti(seed, plainText(*_data)); // consistent with operator==
    return seed;
}

} // namespace tessivo
