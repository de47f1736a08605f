// A generateContent reply body, as the model or anything posing as it may send it, read for
// one record and for a list of records.
#include "ai/gemini/gemini_exceptions.h"
#include "ai/gemini/generate_content_response.h"
#include "ai/gemini_client.h"
#include "fuzz_input.h"

#include <tessivo/exceptions.h>
#include <tessivo/json_text.h>

using namespace tessivo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FieldSchema schema{{QStringLiteral("title"), QStringLiteral("string")},
                                    {QStringLiteral("price"), QStringLiteral("number")},
                                    {QStringLiteral("tags"), QStringLiteral("array")}};
    try {
        const auto reply =
            gemini::GenerateContentResponse::fromJson(parseJson(fuzz::bytes(data, size)));
        reply.explanation();
        try {
            compactJson(
                GeminiClient::_normalizeParsedData(GeminiClient::_parseResponse(reply), schema));
        } catch (const TessivoException&) {
        }
        try {
            compactJson(GeminiClient::_normalizeListItems(
                GeminiClient::_parseListResponse(reply, schema), schema));
        } catch (const TessivoException&) {
        }
    } catch (const Json::exception&) {
    } catch (const gemini::GeminiException&) {
    } catch (const gemini::GeminiTransportError&) { // not a JSON object
    }
    return 0;
}
