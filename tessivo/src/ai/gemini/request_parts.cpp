/*
 * Writes the parts of a generateContent request as JSON under the API's member names, with texts
 * converted to UTF-8.
 */
#include "ai/gemini/request_parts.h"

namespace tessivo::gemini {

Json Content::toJson() const {
    Json parts = Json::array();
    for (const auto& text : texts)
        parts.push_back({{"text", toUtf8(text)}});
    return {{"role", toUtf8(role)}, {"parts", std::move(parts)}};
}

Json SafetySetting::toJson() const {
    return {{"category", toUtf8(category)}, {"threshold", toUtf8(threshold)}};
}

Json GenerationConfig::toJson() const {
    Json json = Json::object();
    // The checks ask whether a member is set, not what it holds, so a temperature of 0 is still
    // sent.
    if (maxOutputTokens)
        json["maxOutputTokens"] = *maxOutputTokens;
    if (temperature)
        json["temperature"] = *temperature;
    if (responseMimeType)
        json["responseMimeType"] = toUtf8(*responseMimeType);
    if (responseSchema)
        json["responseSchema"] = responseSchema->toJson();
    return json;
}

} // namespace tessivo::gemini
