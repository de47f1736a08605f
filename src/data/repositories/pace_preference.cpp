/*
 * Stores a whole-number pace as text, refusing a value out of range on writing and reading a
 * missing or bad one as 0.
 */
#include "data/repositories/pace_preference.h"

#include <stdexcept>

namespace veltrane {

namespace {
const QString key = QStringLiteral("requests_per_minute");
}

int PacePreference::requestsPerMinute() const {
    bool isNumber = false;
    const int value = _preferences.readText(key).value_or(QString()).toInt(&isNumber);
    // A stored "100001" gives 0, no limit, rather than being clamped to 100000.
    return isNumber && value >= 0 && value <= maximum ? value : 0;
}

void PacePreference::setRequestsPerMinute(int value) {
    if (value < 0 || value > maximum)
        throw std::invalid_argument("requests per minute must be from 0 to 100000");
    _preferences.writeText(key, QString::number(value));
}

} // namespace veltrane
