// What the page-extraction script reports of a page (its JSON, written from the page's own
// metas, JSON-LD, headings and links) through the report the model is given.
#include "core/page_report.h"
#include "fuzz_input.h"

#include <tessivo/json_text.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tessivo::Json map = tessivo::parseJsonOrDiscarded(fuzz::bytes(data, size));
    if (!map.is_discarded())
        tessivo::PageReport::formatComprehensiveData(map);
    return 0;
}
