// List mode: the field schema describes one record, the page holds many. The model is asked
// for {"items": [record, ...]} and the result is the array of normalised records.
#include "ai/gemini_client.h"

#include <QLocale>
#include <algorithm>

namespace tessivo {

namespace {

const ScopedLogger& logger() {
    static const ScopedLogger instance(QStringLiteral("GeminiClient"));
    return instance;
}

constexpr const char* itemsKey = "items";

bool schemaNames(const FieldSchema& schema, const QString& name) {
    for (const auto& [field, type] : schema) {
        if (field.trimmed() == name)
            return true;
    }
    return false;
}

// Whether a decoded object is the {"items": [...]} wrapper rather than one record. A record
// whose own field is called "items" is the wrapper only when nothing else is in it.
bool isWrapper(const Json& object, const FieldSchema& schema) {
    if (!object.contains(itemsKey))
        return false;
    const Json& items = object[itemsKey];
    if (object.size() == 1)
        return items.is_array() || items.is_null();
    return items.is_array() && !schemaNames(schema, QString::fromLatin1(itemsKey));
}

} // namespace

bool GeminiClient::isListMode(const Json& options) {
    return options.is_object() && options.contains(listModeOption) &&
           options[listModeOption].is_boolean() && options[listModeOption].get<bool>();
}

gemini::Schema GeminiClient::_buildListSchema(const FieldSchema& schema) {
    using gemini::Schema;
    return Schema::object(
        {{QString::fromLatin1(itemsKey), Schema::array(_buildGeminiSchema(schema))}},
        {QString::fromLatin1(itemsKey)});
}

Json GeminiClient::_parseListResponse(const gemini::GenerateContentResponse& reply,
                                      const FieldSchema& schema) {
    // A bare array of records is an answer too, though the schema asks for the wrapper.
    if (const auto text = reply.text()) {
        try {
            Json value = parseJson(toUtf8(text->trimmed()));
            if (value.is_array())
                return value;
        } catch (const Json::exception&) {
            // Not JSON as it stands: the object search below has its say.
        }
    }
    Json parsed = _parseResponse(reply);
    if (isWrapper(parsed, schema)) {
        Json items = std::move(parsed[itemsKey]);
        return items.is_array() ? items : Json::array();
    }
    logger().warning(QStringLiteral("Reply is one record, not a list: read as a list of one"));
    return Json::array({std::move(parsed)});
}

Json GeminiClient::_normalizeListItems(const Json& items, const FieldSchema& schema) {
    Json result = Json::array();
    // A page's records fit far within this; a reply of hundreds of thousands of empty ones
    // would only fill the history and the output.
    if (items.size() > size_t(maxListItems))
        logger().warning(QStringLiteral("The reply lists %1 items: only the first %2 are kept")
                             .arg(QLocale(QLocale::English).toString(qint64(items.size())),
                                  QLocale(QLocale::English).toString(maxListItems)));
    result.get_ref<Json::array_t&>().reserve(std::min(items.size(), size_t(maxListItems)));
    int dropped = 0;
    for (const Json& item : items) {
        if (result.size() == size_t(maxListItems))
            break;
        if (item.is_object())
            result.push_back(_normalizeParsedData(item, schema));
        else if (!item.is_null())
            ++dropped;
    }
    if (dropped > 0)
        logger().warning(QStringLiteral("Dropped %1 list items that are not records").arg(dropped));
    return result;
}

namespace {

// Whether `partial` is `whole` with some of its values missing: a record cut at a part's end
// that the next part gives whole.
bool isPartOf(const Json& partial, const Json& whole) {
    if (!partial.is_object() || !whole.is_object())
        return false;
    int given = 0;
    int wholeGiven = 0;
    for (const auto& [key, value] : whole.items())
        wholeGiven += value.is_null() ? 0 : 1;
    for (const auto& [key, value] : partial.items()) {
        if (value.is_null())
            continue;
        const auto found = whole.find(key);
        if (found == whole.end() || *found != value)
            return false;
        ++given;
    }
    return given > 0 && given < wholeGiven;
}

} // namespace

void GeminiClient::_joinPartItems(Json& joined, Json next) {
    auto& out = joined.get_ref<Json::array_t&>();
    auto& items = next.get_ref<Json::array_t&>();
    const size_t earlier = out.size();
    const size_t tail = earlier > size_t(boundaryWindow) ? earlier - size_t(boundaryWindow) : 0;
    QList<bool> matched(qsizetype(earlier - tail), false);
    size_t at = 0;
    // Only the first items of a part can repeat the last of the one before: the first that
    // is new ends the comparison, so records a page lists twice are kept.
    for (; at < items.size() && at < size_t(boundaryWindow); ++at) {
        bool repeat = false;
        for (size_t j = tail; j < earlier && !repeat; ++j) {
            if (matched[qsizetype(j - tail)])
                continue;
            if (out[j] == items[at]) {
                repeat = true;
            } else if (isPartOf(out[j], items[at])) {
                out[j] = std::move(items[at]);
                repeat = true;
            }
            if (repeat)
                matched[qsizetype(j - tail)] = true;
        }
        if (!repeat)
            break;
    }
    for (; at < items.size(); ++at) {
        if (out.size() == size_t(maxListItems))
            break;
        out.push_back(std::move(items[at]));
    }
}

bool GeminiClient::_replyCut(const gemini::GenerateContentResponse& reply) {
    return !reply.candidates().isEmpty() &&
           reply.candidates().first().finishReason == QStringLiteral("MAX_TOKENS");
}

} // namespace tessivo
