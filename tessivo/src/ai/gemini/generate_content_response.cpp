/*
 * Turns the JSON reply of a generateContent call into an object that can be asked for its answer
 * or for the reason why there is none. Members the reply lacks become empty optionals, empty lists
 * or zeros, so a blocked or empty reply still parses. The caller learns of such a reply from
 * text(), which raises or returns nothing, and from explanation(), which puts the reply's own
 * reasons into words. Both look at the first candidate and turn to the block reason when the
 * candidate list is empty.
 */
#include "ai/gemini/generate_content_response.h"

#include "ai/gemini/gemini_exceptions.h"

namespace tessivo::gemini {

namespace {

// A non-object, an absent key and a value of another type all give nothing, so callers can pass
// any JSON value without checking it.
std::optional<QString> textMember(const Json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return fromUtf8(it->get<std::string>());
}

// Expects an object, which fromJson() has checked. An absent count reads as 0, and so does one
// that is not an integer, such as 12.0.
qint64 countMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

// The finish reason and message are read before the content, so a candidate stopped before it
// wrote anything still says why.
GenerateContentResponse::Candidate readCandidate(const Json& json) {
    GenerateContentResponse::Candidate candidate{
        textMember(json, "finishReason"), {}, textMember(json, "finishMessage")};
    if (!json.is_object() || !json.contains("content"))
        return candidate;
    const Json& content = json["content"];
    if (!content.is_object() || !content.contains("parts") || !content["parts"].is_array())
        return candidate;
    for (const auto& part : content["parts"]) {
        // A thinking model's thoughts are its notes, not its answer.
        if (part.is_object() && part.value("thought", false) == true)
            continue;
        // Parts without a "text" member add nothing, so an empty list means that no usable text
        // part came.
        if (auto text = textMember(part, "text"))
            candidate.texts << *text;
    }
    return candidate;
}

} // namespace

GenerateContentResponse GenerateContentResponse::fromJson(const Json& json) {
    if (!json.is_object())
        throw GeminiTransportError("Unhandled GenerateContentResponse format: not a JSON object");
    GenerateContentResponse response;
    if (json.contains("candidates") && json["candidates"].is_array()) {
        for (const auto& candidate : json["candidates"])
            response._candidates << readCandidate(candidate);
    }
    if (json.contains("promptFeedback")) {
        response._blockReason = textMember(json["promptFeedback"], "blockReason");
        response._blockReasonMessage = textMember(json["promptFeedback"], "blockReasonMessage");
    }
    if (json.contains("usageMetadata") && json["usageMetadata"].is_object()) {
        const Json& usage = json["usageMetadata"];
        response._usage = UsageMetadata{countMember(usage, "promptTokenCount"),
                                        countMember(usage, "candidatesTokenCount"),
                                        countMember(usage, "totalTokenCount")};
    }
    return response;
}

QString GenerateContentResponse::explanation() const {
    QStringList said;
    if (!_candidates.isEmpty()) {
        const Candidate& first = _candidates.first();
        // STOP is the normal end and explains nothing. A first candidate with MAX_TOKENS and no
        // message gives "finish reason MAX_TOKENS".
        if (first.finishReason && *first.finishReason != QStringLiteral("STOP"))
            said << QStringLiteral("finish reason ") + *first.finishReason;
        if (first.finishMessage && !first.finishMessage->isEmpty())
            said << *first.finishMessage;
    } else {
        if (_blockReason)
            said << QStringLiteral("blocked: ") + *_blockReason;
        if (_blockReasonMessage && !_blockReasonMessage->isEmpty())
            said << *_blockReasonMessage;
    }
    return said.join(QStringLiteral(", "));
}

std::optional<QString> GenerateContentResponse::text() const {
    if (_candidates.isEmpty()) {
        if (!_blockReason)
            return std::nullopt;
        QString message = QStringLiteral("Response was blocked due to ") + *_blockReason;
        if (_blockReasonMessage)
            message += QStringLiteral(": ") + *_blockReasonMessage;
        throw GeminiException(message);
    }
    const Candidate& first = _candidates.first();
    // An absent finish reason compares unequal to both texts, so it needs no check of its own.
    if (first.finishReason == QStringLiteral("SAFETY") ||
        first.finishReason == QStringLiteral("RECITATION"))
        throw GeminiException(QStringLiteral("Candidate was blocked due to ") +
                              *first.finishReason);
    if (first.texts.isEmpty())
        return std::nullopt;
    // Joined without a separator because one answer may be spread over parts: {"a": and 1} must
    // give {"a":1}.
    return first.texts.join(QString());
}

} // namespace tessivo::gemini
