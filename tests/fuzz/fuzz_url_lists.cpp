// URL lists a user imports: the bytes of a plain text list and of a CSV table, in any encoding
// and shape.
#include "fuzz_input.h"
#include "presentation/widgets/url_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    veltrane::urlListFromBytes(bytes, QStringLiteral("urls.txt"));
    veltrane::urlListFromBytes(bytes, QStringLiteral("urls.csv"));
    return 0;
}
