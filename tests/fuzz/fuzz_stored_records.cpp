// Stored texts as any other program, an old version or a damaged file may have left them:
// history entries, saved schemas and templates, each read and written back.
#include "data/models/scrape_history_model.h"
#include "data/repositories/stored_records.h"
#include "domain/entities/saved_schema.h"
#include "domain/entities/scrape_template.h"
#include "fuzz_input.h"

#include <tessivo/json_text.h>

using namespace veltrane;

namespace {

template <typename Record> void readAndWriteBack(const QString& text) {
    if (const auto record =
            stored_records::readEntry<Record>(text, QStringLiteral("fuzz"), &Record::fromJson))
        stored_records::encode(*record, [](const Record& r) { return r.toJson(); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::utf8(fuzz::bytes(data, size));
    readAndWriteBack<ScrapeHistoryModel>(text);
    readAndWriteBack<SavedSchema>(text);
    readAndWriteBack<ScrapeTemplate>(text);
    return 0;
}
