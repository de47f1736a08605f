// URL lists a user imports: a plain text list and a CSV table, in any encoding and shape.
#include "fuzz_input.h"
#include "presentation/widgets/url_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::utf8(fuzz::bytes(data, size));
    veltrane::urlsFromText(text);
    veltrane::urlsFromCsv(text);
    return 0;
}
