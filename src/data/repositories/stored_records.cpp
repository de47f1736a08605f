#include "data/repositories/stored_records.h"

#include <stdexcept>

namespace veltrane::stored_records {

tessivo::Json parseEntry(const QString& text, const QString& key) {
    tessivo::Json json = tessivo::Json::parse(tessivo::toUtf8(text), nullptr, false);
    if (json.is_discarded())
        throw std::invalid_argument("an entry stored under \"" + tessivo::toUtf8(key) +
                                    "\" is not valid JSON");
    return json;
}

} // namespace veltrane::stored_records
