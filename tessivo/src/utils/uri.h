#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace tessivo {

// The components of an RFC 3986 URI reference, as written (percent-escapes kept), except the
// scheme, which is case-insensitive and kept in its canonical lower case. A reference without
// a scheme has the empty scheme.
struct UriReference {
    QString scheme;
    bool hasAuthority = false;
    QString userInfo;
    QString host;
    std::optional<int> port;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;

    bool operator==(const UriReference&) const = default;
};

// A text that is not a URI reference; the message names what is wrong and where (positions
// count UTF-16 code units from 0).
class UriFormatError : public std::runtime_error {
public:
    explicit UriFormatError(const QString& message)
        : std::runtime_error(message.toStdString())
        , _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

// Parses by the generic syntax of RFC 3986 (ASCII only); raises UriFormatError otherwise.
UriReference parseUriReference(const QString& text);

// The text form of a reference (RFC 3986 section 5.3).
QString composeUri(const UriReference& uri);

// Resolves a reference against a base URI (RFC 3986 section 5.2) and returns the target's
// text. Raises UriFormatError when either text does not parse.
QString resolveReference(const QString& base, const QString& reference);

} // namespace tessivo
