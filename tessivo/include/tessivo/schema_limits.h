#pragma once

#include <tessivo/field_schema.h>
#include <tessivo/json_text.h>

#include <QStringList>
#include <string_view>

namespace tessivo {

// More fields than Gemini's response schema could take by far; a schema this large is a
// mistake or a hostile file, and would only cost memory and time.
inline constexpr qsizetype maxSchemaFields = 1000;

// Raise std::invalid_argument, saying how many fields there are, past maxSchemaFields.
void requireFieldCountWithinLimit(qsizetype count);
void requireWithinLimit(const FieldSchema& schema);

// parseJson, also failing for a map of more than maxMembers members. The ordered map finds
// each key by a linear search, so a stored text with a huge map would take quadratic time.
Json parseJsonWithinLimits(std::string_view text, size_t maxMembers);

} // namespace tessivo
