#pragma once

#include <tessivo/logger.h>
#include <tessivo/stop_token.h>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <utility>

namespace tessivo {

// Fetches one page with a plain HTTP GET and returns its body as text.
class WebScraper {
public:
    using HeaderList = QList<std::pair<QString, QString>>;

    // A page body beyond this is refused rather than read into memory, compressed or not.
    static constexpr qint64 maxPageBytes = 50 * 1024 * 1024;
    // Redirects handed back by a server are followed by hand, up to this many per call.
    static constexpr int maxRedirects = 10;

    explicit WebScraper(std::chrono::milliseconds timeout = std::chrono::seconds(30),
                        QString userAgent = WebScraper::defaultUserAgent(),
                        HeaderList extraHeaders = {}, bool followRedirects = true,
                        StopToken stop = {});

    static QString defaultUserAgent();

    // The decoded body of the page, or URLValidationException, ScrapingException or
    // TimeoutException.
    QCoro::Task<QString> scrapeUrl(QString url);

private:
    struct Response {
        int status = 0;
        QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case
        QByteArray body;                                  // after content decoding
        QUrl url;                                         // of the request that produced it

        QString header(const QByteArray& lowerCaseName) const;
        bool hasHeader(const QByteArray& lowerCaseName) const;
    };

    QCoro::Task<QString> _scrape(QString url, int redirectsFollowed);
    QCoro::Task<Response> _get(const QString& url);
    QCoro::Task<QString> _followRedirect(const QString& url, const Response& response,
                                         int redirectsFollowed);
    QNetworkRequest _buildRequest(const QUrl& url) const;
    QString _decodeResponse(const Response& response) const;
    static QString _clientDecodedBody(const Response& response);
    static bool _looksLikeHtml(const QString& text);
    bool _isValidUrl(const QString& url) const;
    [[noreturn]] void _throwMapped(std::exception_ptr failure, const QString& url) const;

    QNetworkAccessManager _client;
    std::chrono::milliseconds _timeout;
    QString _userAgent;
    HeaderList _extraHeaders;
    bool _followRedirects;
    StopToken _stop;
    ScopedLogger _logger{QStringLiteral("WebScraper")};
};

} // namespace tessivo
