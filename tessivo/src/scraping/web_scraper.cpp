/*
 * Fetches a page with a GET and turns it into text, following redirects itself. A URL is checked
 * first, then requested, and the status decides between decoding the body, going round again with
 * the redirect's target, and failing. The body is decompressed before anything looks at it, and
 * its text is chosen from the declared charset with fallbacks. Failures below the URL check are
 * caught in one place and rebuilt as the exceptions callers see, so the helpers may throw internal
 * types that carry no URL.
 */
#include "scraping/web_scraper.h"
#include "scraping/definitive_answer.h"
#include <tessivo/control_characters.h>

#include "utils/reply_wait.h"
#include "utils/uri.h"
#include <tessivo/exceptions.h>

#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <memory>
#include <stdexcept>
#include <zlib.h>

namespace tessivo {

namespace {

// A failure of the transfer itself, sorted the way the caller reports it.
class TransportFailure : public std::runtime_error {
public:
    enum class Kind { socket, protocol, format };

    // The text is held twice: as what() for generic handlers, and as a QString that _throwMapped
    // puts into its details without converting back.
    TransportFailure(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString())
        , kind(kind)
        , message(message) {}
    Kind kind;
    QString message;
};

// The page (or its decompressed form) passed maxPageBytes.
class PageTooLarge : public std::exception {};

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        // A reply dropped early, after a timeout for instance, is still transferring and has to be
        // aborted first.
        if (!reply->isFinished())
            reply->abort();
        // deleteLater rather than delete, because a QNetworkReply must not be destroyed while one
        // of its own signals is being handled.
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Qt's error codes below 200 are socket, TLS and proxy failures; 201-299 and 401-499 restate
// an HTTP status, which is judged by itself.
std::optional<TransportFailure::Kind> transportKind(QNetworkReply::NetworkError error) {
    using E = QNetworkReply;
    // The two redirect errors have codes below 200, so they need their own cases or the range test
    // below would call them socket failures.
    switch (error) {
    case E::TooManyRedirectsError:
    case E::InsecureRedirectError:
    case E::ProtocolFailure:
        return TransportFailure::Kind::protocol;
    case E::ProtocolUnknownError:
    case E::ProtocolInvalidOperationError:
        return TransportFailure::Kind::format;
    default:
        // HostNotFoundError (3) is a socket failure, while ContentNotFoundError (203) gives
        // nullopt, so a 404 goes on to be judged by its status.
        if (error > E::NoError && error < E::ContentAccessDenied)
            return TransportFailure::Kind::socket;
        return std::nullopt;
    }
}

[[noreturn]] void throwTransportFailure(const QNetworkReply& reply) {
    if (const auto kind = transportKind(reply.error()))
        throw TransportFailure(*kind, reply.errorString());
    // Reached when there is neither a status nor a transport kind; _throwMapped's catch-all
    // reports it as an unexpected error.
    throw std::runtime_error(reply.errorString().toStdString());
}

// Inflates a zlib, gzip or raw deflate stream (by windowBits); nullopt when it is corrupt.
std::optional<QByteArray> inflateStream(const QByteArray& input, int windowBits) {
    z_stream stream{};
    // With MAX_WBITS at 15, zlib takes 15 as a zlib wrapper, 31 (16 more) as a gzip wrapper and
    // -15 as raw deflate with no header.
    if (inflateInit2(&stream, windowBits) != Z_OK)
        throw std::bad_alloc();
    // Frees zlib's state on every way out, including the throw for an oversized page.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = static_cast<uInt>(input.size());
    QByteArray output;
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        // A stream cut short also ends here: once the input is used up inflate can make no
        // progress and returns Z_BUF_ERROR, which counts as corrupt.
        if (status != Z_OK && status != Z_STREAM_END)
            return std::nullopt;
        output.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
        // Tested after each chunk, so a small body that expands enormously is stopped at most 64
        // KiB past the limit instead of filling memory.
        if (output.size() > WebScraper::maxPageBytes)
            throw PageTooLarge();
    }
    return output;
}

// Undoes the content codings we asked for (gzip, deflate), last applied first. Qt leaves
// this to us once the request names its own Accept-Encoding.
QByteArray decodeContent(QByteArray body, const QByteArray& contentEncoding, const QString& url) {
    const auto codings = contentEncoding.split(',');
    // For "deflate, gzip" the gzip layer is removed first, then the deflate one. An empty body
    // skips the loop, since inflating nothing would be reported as corrupt.
    for (auto it = codings.rbegin(); it != codings.rend() && !body.isEmpty(); ++it) {
        const QByteArray coding = it->trimmed().toLower();
        // Starts as the body itself, so a coding not handled below, such as identity, passes
        // through unchanged.
        std::optional<QByteArray> decoded = body;
        if (coding == "gzip" || coding == "x-gzip")
            decoded = inflateStream(body, 16 + MAX_WBITS);
        else if (coding == "deflate") { // zlib-wrapped by the standard, raw from some servers
            decoded = inflateStream(body, MAX_WBITS);
            if (!decoded)
                decoded = inflateStream(body, -MAX_WBITS);
        }
        if (!decoded)
            throw ScrapingException(
                QStringLiteral("Failed to decompress the response body"), url, std::nullopt,
                QStringLiteral("Content-Encoding: ") + QString::fromLatin1(contentEncoding));
        body = std::move(*decoded);
    }
    return body;
}

// Keeps error details short: up to 200 UTF-16 units stay as they are, and a body of 201 becomes
// its first 200 followed by three dots.
QString cutBody(const QString& body) {
    constexpr qsizetype limit = 200;
    return body.size() > limit ? body.left(limit) + QStringLiteral("...") : body;
}

// The media type's parameters as a client reads them: names in any case, values unquoted.
std::optional<QString> charsetParameter(const QString& contentType) {
    const auto parts = QStringView(contentType).split(u';');
    // Part 0 is the media type itself, so the search starts at 1. The first charset parameter
    // wins: text/html; Charset="UTF-8" yields UTF-8.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf(u'=');
        if (equals < 0 || parts[i].left(equals).trimmed().compare(u"charset", Qt::CaseInsensitive))
            continue;
        QString value = parts[i].mid(equals + 1).trimmed().toString();
        // The length test keeps a lone quote, which both starts and ends the value, from being
        // taken for a quoted pair.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

} // namespace

WebScraper::WebScraper(std::chrono::milliseconds timeout, QString userAgent,
                       HeaderList extraHeaders, bool followRedirects, StopToken stop)
    : _timeout(timeout)
    , _userAgent(std::move(userAgent))
    , _extraHeaders(std::move(extraHeaders))
    , _followRedirects(followRedirects)
    , _stop(std::move(stop)) {}

QString WebScraper::defaultUserAgent() {
    return QStringLiteral("Tessivo/1.0 (+https://github.com/veltrane/tessivo)");
}

// Starts the redirect count at zero; _scrape takes the URL by value, so its coroutine owns the
// string across suspensions.
QCoro::Task<QString> WebScraper::scrapeUrl(QString url) {
    return _scrape(std::move(url), 0);
}

// Handles one hop. redirectsFollowed is the number of redirects already taken to reach this URL,
// and _followRedirect calls back here with one more.
QCoro::Task<QString> WebScraper::_scrape(QString url, int redirectsFollowed) {
    // Thrown outside the try block, so this exception leaves without passing through _throwMapped.
    if (!_isValidUrl(url))
        throw URLValidationException(QStringLiteral("Invalid URL format"), url,
                                     QStringLiteral("URL must be a valid HTTP or HTTPS URL"));
    std::exception_ptr failure;
    try {
        const Response response = co_await _get(url);
        if (response.status >= 200 && response.status <= 299)
            co_return _decodeResponse(response);
        if (response.status >= 300 && response.status <= 399)
            co_return co_await _followRedirect(url, response, redirectsFollowed);
        // Statuses outside 200-399 end here. A message from definitiveAnswer takes precedence over
        // the generic one with the number.
        throw ScrapingException(
            definitiveAnswer(response.status)
                .value_or(
                    QStringLiteral("HTTP request failed with status %1").arg(response.status)),
            url, response.status,
            QStringLiteral("Response body: ") + cutBody(_clientDecodedBody(response)));
    } catch (...) {
        failure = std::current_exception();
    }
    _throwMapped(failure, url);
}

// Performs one request and returns any answer that has an HTTP status, error statuses included;
// judging them is left to _scrape. The reference parameter is good across the suspension because
// _scrape awaits this call while holding its own url.
QCoro::Task<WebScraper::Response> WebScraper::_get(const QString& url) {
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid())
        throw TransportFailure(TransportFailure::Kind::format, target.errorString());
    ReplyPtr reply(_client.get(_buildRequest(target)));
    const auto tooLarge = abortWhenLargerThan(*reply, maxPageBytes);
    // Declared after reply and so destroyed before it, since the callback holds a bare pointer to
    // that reply. An abort made here surfaces as a socket failure, because Qt's cancel code lies
    // below 200.
    const auto stopping = _stop.onStop([raw = reply.get()] { raw->abort(); });
    if (!co_await finishWithin(*reply, _timeout))
        throw TimeoutException(QStringLiteral("HTTP request timed out"), _timeout, url);
    // Read before the reply's error, so an oversized page is reported as such whatever error the
    // reply also carries.
    if (*tooLarge)
        throw PageTooLarge();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A cut transfer is a failure even after the status line arrived.
    if (!status.isValid() || transportKind(reply->error()))
        throwTransportFailure(*reply);
    Response response{status.toInt(), {}, {}, reply->url()};
    // Lower-cased once here because header() and hasHeader() compare names exactly.
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.append({name.toLower(), value});
    response.body = decodeContent(reply->readAll(), reply->rawHeader("content-encoding"), url);
    co_return response;
}

QCoro::Task<QString> WebScraper::_followRedirect(const QString& url, const Response& response,
                                                 int redirectsFollowed) {
    if (!_followRedirects || !response.hasHeader("location"))
        throw ScrapingException(
            QStringLiteral("Redirect not followed"), url, response.status,
            QStringLiteral("Received redirect status %1 but redirect following is disabled")
                .arg(response.status));
    // Redirects 1 to 10 are followed, with counts 0 to 9. An eleventh arrives with the count at 10
    // and is refused, so one call sends at most 11 requests.
    if (redirectsFollowed >= maxRedirects)
        throw ScrapingException(
            QStringLiteral("Redirect limit reached"), url, response.status,
            QStringLiteral("Stopped after following %1 redirects").arg(maxRedirects));
    // Location may be relative, so it is resolved against the URL just requested. _scrape then
    // checks the result like any other URL, and a redirect to a scheme other than http or https is
    // rejected. Each hop gets the full timeout anew.
    const QString target = resolveReference(url, response.header("location"));
    co_return co_await _scrape(target, redirectsFollowed + 1);
}

QNetworkRequest WebScraper::_buildRequest(const QUrl& url) const {
    HeaderList headers{
        {QStringLiteral("User-Agent"), _userAgent},
        {QStringLiteral("Accept"),
         QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")},
        {QStringLiteral("Accept-Language"), QStringLiteral("en-US,en;q=0.9")},
        {QStringLiteral("Accept-Encoding"), QStringLiteral("gzip, deflate")},
        {QStringLiteral("Connection"), QStringLiteral("keep-alive")},
        {QStringLiteral("Upgrade-Insecure-Requests"), QStringLiteral("1")},
    };
    // An extra header replaces the value of a default with the same name in any case, so "accept"
    // changes Accept instead of sending it twice. Among extras with the same name, the last one
    // wins.
    for (const auto& extra : _extraHeaders) {
        auto same = std::find_if(headers.begin(), headers.end(), [&](const auto& header) {
            return header.first.compare(extra.first, Qt::CaseInsensitive) == 0;
        });
        if (same != headers.end())
            same->second = extra.second;
        else
            headers.append(extra);
    }
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name.toLatin1(), value.toUtf8());
    // Qt must hand 3xx answers back unfollowed, otherwise the redirect limit, the followRedirects
    // switch and the URL check for each hop would be bypassed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The request carries the listed headers only: no cookies kept from earlier pages.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

QString WebScraper::_decodeResponse(const Response& response) const {
    const QString contentType = response.header("content-type");
    // A response without a Content-Type is accepted as it is. Otherwise the type must name HTML,
    // XML or plain text, or the body must look like HTML; that test comes last because it decodes
    // the whole body.
    if (!contentType.isEmpty()) {
        const QString lower = contentType.toLower();
        const bool accepted = lower.contains(u"html") || lower.contains(u"xml") ||
                              lower.contains(u"text/plain") ||
                              _looksLikeHtml(_clientDecodedBody(response));
        if (!accepted)
            throw ScrapingException(QStringLiteral("Content type is not HTML or XML"),
                                    response.url.toString(), response.status,
                                    QStringLiteral("Content-Type: ") + contentType);
    }
    static const QRegularExpression charsetPattern(QStringLiteral("charset=([^;]+)"));
    const auto match = charsetPattern.match(contentType);
    const QString charset =
        match.hasMatch() ? match.captured(1).toLower() : QStringLiteral("utf-8");
    if (charset == u"latin-1" || charset == u"iso-8859-1")
        return QString::fromLatin1(response.body);
    if (charset != u"utf-8" && charset != u"utf8")
        return QString::fromUtf8(response.body); // replaces malformed sequences
    // Stateless makes a sequence cut off at the end of the body count as an error too.
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // this line.
    QString text = strict.decode(response.body);
    if (!strict.hasError())
        return text;
    _logger.info(QStringLiteral("Failed to decode response from %1 (status %2, %3 bytes): "
                                "invalid UTF-8 byte sequence")
                     .arg(shortenedForMessage(response.url.toString()),
                          QString::number(response.status), QString::number(response.body.size())));
    // With no charset declared, a stray byte 0xE9 becomes "é" through Latin-1; with utf-8
    // declared, it becomes a replacement character.
    return _clientDecodedBody(response);
}

// The client's own rule: the declared charset when it knows it, UTF-8 for JSON, else Latin-1.
QString WebScraper::_clientDecodedBody(const Response& response) {
    const QString contentType = response.header("content-type");
    if (const auto charset = charsetParameter(contentType)) {
        // A charset name Qt has no converter for gives an invalid decoder, and the body is then
        // read as Latin-1, which accepts any byte.
        QStringDecoder decoder(charset->toLatin1().constData(), QStringConverter::Flag::Stateless);
        return decoder.isValid() ? decoder.decode(response.body)
                                 : QString::fromLatin1(response.body);
    }
    const QString mediaType = contentType.section(u';', 0, 0).trimmed().toLower();
    if (mediaType == u"application/json")
        return QString::fromUtf8(response.body);
    return QString::fromLatin1(response.body);
}

// The doctype and html tags must open the text, after leading whitespace; the body, head and title
// tags may stand anywhere, which lets fragments with a preamble pass.
bool WebScraper::_looksLikeHtml(const QString& text) {
    const QString s = text.trimmed().toLower();
    return s.startsWith(u"<!doctype html") || s.startsWith(u"<html") || s.contains(u"<body") ||
           s.contains(u"<head") || s.contains(u"<title");
}

bool WebScraper::_isValidUrl(const QString& url) const {
    if (url.trimmed().isEmpty())
        return false;
    UriReference uri;
    try {
        uri = parseUriReference(url);
    } catch (const UriFormatError& error) {
        _logger.info(QStringLiteral("Something went wrong with validating ") +
                     shortenedForMessage(url) + QStringLiteral(": ") + error.message());
        return false;
    }
    // An absolute http or https URL with a host is required, so a reference without a scheme is
    // refused here.
    return (uri.scheme == u"http" || uri.scheme == u"https") && uri.hasAuthority &&
           !uri.host.isEmpty();
}

// Rethrows the stored exception to sort it by type. A ScrapingException passes unchanged, keeping
// the status and details given where it was thrown; types not named here become a
// ScrapingException with the error's text.
void WebScraper::_throwMapped(std::exception_ptr failure, const QString& url) const {
    try {
        std::rethrow_exception(failure);
    } catch (const TimeoutException&) {
        throw TimeoutException(
            QStringLiteral("HTTP request timed out"), _timeout,
            QStringLiteral("HTTP GET request to ") + url,
            QStringLiteral("The server did not respond within %1 seconds")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(_timeout).count()));
    } catch (const TransportFailure& transport) {
        switch (transport.kind) {
        case TransportFailure::Kind::socket:
            throw ScrapingException(QStringLiteral("Network connection failed"), url, std::nullopt,
                                    QStringLiteral("Socket error: ") + transport.message);
        case TransportFailure::Kind::protocol:
            throw ScrapingException(QStringLiteral("HTTP protocol error"), url, std::nullopt,
                                    QStringLiteral("HTTP error: ") + transport.message);
        case TransportFailure::Kind::format:
            throw URLValidationException(QStringLiteral("Invalid URL format"), url,
                                         QStringLiteral("Format error: ") + transport.message);
        }
        throw;
    } catch (const UriFormatError& error) {
        throw URLValidationException(QStringLiteral("Invalid URL format"), url,
                                     QStringLiteral("Format error: ") + error.message());
    } catch (const PageTooLarge&) {
        throw ScrapingException(
            QStringLiteral("Page is too large"), url, std::nullopt,
            QStringLiteral("The response body exceeds %1 MiB").arg(maxPageBytes / (1024 * 1024)));
    } catch (const ScrapingException&) {
        throw;
    } catch (...) {
        throw ScrapingException(QStringLiteral("Unexpected error during HTTP request"), url,
                                std::nullopt,
                                QStringLiteral("Error: ") + errorText(std::current_exception()));
    }
}

// The name must be given in lower case, and the first match is returned. An absent header and one
// with an empty value look the same here; hasHeader() tells them apart.
QString WebScraper::Response::header(const QByteArray& lowerCaseName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerCaseName)
            return QString::fromLatin1(value);
    return {};
}

bool WebScraper::Response::hasHeader(const QByteArray& lowerCaseName) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return header.first == lowerCaseName; });
}

} // namespace tessivo
