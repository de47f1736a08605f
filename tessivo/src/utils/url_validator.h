#pragma once

#include <QString>

namespace tessivo {

// Decides whether a URL may be fetched: an http or https URL with a host.
class URLValidator {
public:
    // Raises URLValidationException with the first problem found; never changes the URL.
    void validate(const QString& url) const;
};

} // namespace tessivo
