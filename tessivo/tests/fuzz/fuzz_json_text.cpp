// JSON text from outside through the depth-bounded reader, and back out as the engine writes it.
#include "fuzz_input.h"

#include <tessivo/json_text.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tessivo::Json value = tessivo::parseJsonOrDiscarded(fuzz::bytes(data, size));
    if (value.is_discarded())
        return 0;
    tessivo::compactJson(value);
    tessivo::plainText(value);
    std::string literal;
    tessivo::appendJsonString(literal, fuzz::bytes(data, size));
    return 0;
}
