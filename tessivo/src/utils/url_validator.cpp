/*
 * Trims the URL, parses it with parseUriReference, then checks scheme and host. Each failure, a
 * parse error included, surfaces as a URLValidationException, which carries the trimmed URL unless
 * that is empty.
 */
#include "utils/url_validator.h"

#include "utils/uri.h"
#include <tessivo/exceptions.h>

#include <QStringList>

namespace tessivo {

namespace {

const QStringList supportedSchemes{QStringLiteral("http"), QStringLiteral("https")};

} // namespace

void URLValidator::validate(const QString& url) const {
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        throw URLValidationException(QStringLiteral("URL cannot be empty"), QString());
    UriReference uri;
    try {
        uri = parseUriReference(trimmed);
    } catch (const UriFormatError& error) {
        throw URLValidationException(QStringLiteral("Invalid URL format: ") + error.message(),
                                     trimmed);
    }
    // A text without a scheme, such as "host/path", parses as a relative reference and is refused
    // here with an empty scheme name.
    if (!supportedSchemes.contains(uri.scheme.toLower()))
        throw URLValidationException(
            QStringLiteral("Unsupported URL scheme \"%1\". Supported "
                           "schemes: %2")
                .arg(uri.scheme, supportedSchemes.join(QStringLiteral(", "))),
            trimmed);
    if (uri.host.isEmpty())
        throw URLValidationException(QStringLiteral("URL must have a valid host"), trimmed);
}

} // namespace tessivo
