// The lines of `--input FILE`: any bytes, valid UTF-8 or not, each read as a URL or skipped.
#include "cli/url_input.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype start = 0;
    bool first = true;
    while (start <= input.size()) {
        qsizetype end = input.indexOf('\n', start);
        if (end < 0)
            end = input.size();
        veltrane::cli::urlFromInputLine(input.sliced(start, end - start), first);
        first = false;
        start = end + 1;
    }
    return 0;
}
