#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace tessivo {

using Json = nlohmann::ordered_json;

// The engine's text is UTF-16 QString; JSON and the network speak UTF-8.
inline std::string toUtf8(const QString& text) {
    return text.toStdString();
}
inline QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// The deepest nesting of lists and maps decoded from text that comes from outside: the
// recursive walks over values (clean-up, dumps, comparisons) then stay far from the stack's end.
constexpr int maxJsonDepth = 512;

// Decodes JSON text as Json::parse does, and fails with a Json::parse_error for nesting deeper
// than maxJsonDepth.
Json parseJson(std::string_view text);

// As parseJson, but a text that is not JSON (or nests too deep) gives a discarded value instead
// of an exception, as Json::parse(text, nullptr, false) does.
Json parseJsonOrDiscarded(std::string_view text);

// Compact JSON text that keeps insertion order. Invalid UTF-8 inside strings is replaced
// rather than thrown on, so a stray byte from a page cannot abort a result.
QString compactJson(const Json& value);

// Appends a JSON string literal for valid UTF-8 text, escaped exactly as compact dumps escape it
// (quote, backslash and control characters; everything else as is). It is many times faster
// than building a JSON value around a large page and dumping it.
void appendJsonString(std::string& out, std::string_view utf8);

// The plain text form of a JSON value: texts without quotes, lists as [a, b], maps as {k: v}.
QString plainText(const Json& value);

// "[a, b, c]", the way the engine writes a list of names in log lines.
QString bracketList(const QStringList& items);

} // namespace tessivo
