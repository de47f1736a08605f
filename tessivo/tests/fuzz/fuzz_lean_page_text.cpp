// Any page, however crafted, through the lean page text writer.
#include "fuzz_input.h"
#include "utils/lean_page_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString html = fuzz::utf8(fuzz::bytes(data, size));
    // Every third input also takes the cut-down path of a page longer than the prompt.
    const qsizetype fitWithin = size % 3 == 0 ? qsizetype(size / 4) : 1'000'000;
    tessivo::LeanPageText::render(html, fitWithin);
    return 0;
}
