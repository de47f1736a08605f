// A result text through the reader that keeps each number as the model wrote it, and back out
// as every view and file writes it.
#include "data/export/result_json.h"
#include "fuzz_input.h"

#include <tessivo/json_text.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const tessivo::Json value = veltrane::result_json::parse(fuzz::bytes(data, size));
        veltrane::result_json::write(value);
        veltrane::result_json::write(value, 2);
        veltrane::result_json::displayText(value);
    } catch (const tessivo::Json::exception&) {
    }
    return 0;
}
