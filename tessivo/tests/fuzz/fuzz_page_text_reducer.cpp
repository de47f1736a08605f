// Any page through the clean-up that takes what can never be data out of a long page.
#include "fuzz_input.h"
#include "utils/page_text_reducer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tessivo::PageTextReducer::reduce(fuzz::utf8(fuzz::bytes(data, size)));
    return 0;
}
