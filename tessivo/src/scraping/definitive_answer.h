#pragma once

#include <QString>
#include <optional>

namespace tessivo {

// A page whose server says it is not there (404) or gone for good (410): asking again, or
// rendering the same URL in a browser, only hears the same answer. The failure's message for
// such a status ("HTTP 404 Not Found"), none for any other.
inline std::optional<QString> definitiveAnswer(int httpStatus) {
    switch (httpStatus) {
    case 404:
        return QStringLiteral("HTTP 404 Not Found");
    case 410:
        return QStringLiteral("HTTP 410 Gone");
    default:
        return std::nullopt;
    }
}

} // namespace tessivo
