#pragma once

#include <QString>
#include <QStringView>
#include <chrono>
#include <functional>
#include <optional>

namespace tessivo {

// An instant with the microsecond precision that records, results and the cache keep.
using Timestamp = std::chrono::sys_time<std::chrono::microseconds>;
using Clock = std::function<Timestamp()>;

Timestamp currentTime();

// Local time as 2025-03-04T15:06:07.123, with three more digits only when the
// microseconds are not zero, and no zone designator.
QString toIsoString(Timestamp instant);

// Reads the forms toIsoString writes and the other ISO-8601 forms of general parsers: basic
// or extended, a date alone (midnight), hours without minutes or seconds, any fraction (kept
// to the microsecond). Without a zone designator the text is local time, and a local time
// that a clock change skips is moved forward across the gap; with "Z" or an offset it is UTC.
std::optional<Timestamp> parseIsoString(QStringView text);

} // namespace tessivo
