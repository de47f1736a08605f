#pragma once

#include <tessivo/json_text.h>

#include <QString>
#include <string_view>

namespace veltrane::result_json {

// Parses a result's JSON keeping each number's text as the model wrote it: a number with a
// fraction or an exponent is held as the bytes of its text (a binary value, which JSON text
// never holds), so that 2.0 stays 2.0 and 1.10 stays 1.10 in every view and file. Nesting is
// bounded as everywhere else that reads outside text. Raises tessivo::Json::exception for
// text that is not JSON.
tessivo::Json parse(std::string_view text);
tessivo::Json parse(const QString& text);

// A value of such a parse as JSON text, each kept number as it was written: compact, or
// indented by `indent` spaces per level as files are written.
QString write(const tessivo::Json& value, int indent = -1);

// A leaf as one line of text: a text without its quotes, a number as written, true, false,
// null; compact JSON for an object or array.
QString displayText(const tessivo::Json& value);

} // namespace veltrane::result_json
