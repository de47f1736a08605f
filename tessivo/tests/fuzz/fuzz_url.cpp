// URLs as users and pages write them: parsing, composing, resolving a reference against a base,
// the fetchable-URL check, and the rule for the model's base URL. The first line is the base,
// the second the reference.
#include "ai/gemini/gemini_rest_client.h"
#include "fuzz_input.h"
#include "utils/uri.h"
#include "utils/url_validator.h"

#include <tessivo/exceptions.h>

#include <stdexcept>

using namespace tessivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = fuzz::utf8(fuzz::bytes(data, size));
    const qsizetype lineEnd = input.indexOf(u'\n');
    const QString base = lineEnd < 0 ? input : input.left(lineEnd);
    const QString reference = lineEnd < 0 ? QString() : input.mid(lineEnd + 1);
    try {
        composeUri(parseUriReference(base));
    } catch (const UriFormatError&) {
    }
    try {
        resolveReference(base, reference);
    } catch (const UriFormatError&) {
    }
    try {
        URLValidator().validate(base);
    } catch (const TessivoException&) {
    }
    try {
        gemini::checkedBaseUrl(base);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
