// Whole listings in list mode: a long page read in parts, a page whose records pass one reply's
// output cap, and listings spread over pages with each kind of next link. Pages and the fake
// Gemini server run in this process. For each case: the records the run gave against the
// page's cards, the model requests, and the prompt characters per record, beside what one
// request per page gave before (the cards within the prompt's 100,000 characters).
#include "ai/gemini_client.h"
#include "fake_gemini_server.h"
#include "http_test_server.h"
#include "listing_page.h"
#include "utils/lean_page_text.h"
#include "utils/page_text_reducer.h"
#include <tessivo/logger.h>
#include <tessivo/tessivo.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdio>

using namespace tessivo;
using testsupport::HttpRequest;
using testsupport::HttpResponse;

namespace {

const FieldSchema cardSchema{{QStringLiteral("name"), QStringLiteral("string")},
                             {QStringLiteral("price"), QStringLiteral("number")},
                             {QStringLiteral("link"), QStringLiteral("url")}};

// About 60 tokens a record: the card's label, action and blurb too.
FieldSchema wideSchema() {
    FieldSchema schema = cardSchema;
    for (const char* name : {"label", "action", "blurb"})
        schema.set(QString::fromLatin1(name), QStringLiteral("string"));
    return schema;
}

struct Case {
    QString name;
    QString path;
    int cards = 0;
    bool lean = false;
    int followNext = 0;
    FieldSchema schema = cardSchema;
    QString before; // what one request per page gave
};

// The cards of a page whose names reach the text one request sent before: the first 100,000
// characters of the page text.
int cardsInOneRequest(const QByteArray& html, bool lean, int cards) {
    const QString page = QString::fromUtf8(html);
    QString text =
        lean ? LeanPageText::render(page, GeminiClient::maxContentLength)
             : (page.size() <= GeminiClient::maxContentLength ? page
                                                              : PageTextReducer::reduce(page));
    text = text.left(GeminiClient::maxContentLength);
    int found = 0;
    for (int number = 1; number <= cards; ++number)
        found += text.contains(testsupport::listingCardName(number) + u'<') ||
                 text.contains(testsupport::listingCardName(number) + u'\n');
    return found;
}

// /paged/<kind>/<pages>: a listing of 25 cards a page, each page linking to the next in the
// kind's way: "link" (<link rel="next">), "word" (a "Next ›" anchor), "query" (page numbers in
// the query), "path" (/page/N/ paths), "loop" (two pages that link to each other).
HttpResponse pagedListing(const HttpRequest& request) {
    static const QRegularExpression address(
        QStringLiteral("^/paged/(\\w+)/(\\d+)/(?:page/(\\d+)/|\\?page=(\\d+))?$"));
    const auto match = address.match(QString::fromUtf8(request.target));
    if (!match.hasMatch())
        return HttpResponse::html("<html><body>Not found</body></html>", 404);
    const QString kind = match.captured(1);
    const int pages = match.captured(2).toInt();
    const int page = std::max({1, match.captured(3).toInt(), match.captured(4).toInt()});
    const QByteArray base = "/paged/" + kind.toUtf8() + "/" + QByteArray::number(pages) + "/";
    const auto pathOf = [&](int n) -> QByteArray {
        if (n == 1)
            return base;
        return kind == u"path" ? base + "page/" + QByteArray::number(n) + "/"
                               : base + "?page=" + QByteArray::number(n);
    };
    QByteArray inHead, after;
    const int next = kind == u"loop" ? (page == 1 ? 2 : 1) : page + 1;
    if (kind == u"loop" || page < pages) {
        if (kind == u"link" || kind == u"loop")
            inHead = "<link rel=\"next\" href=\"" + pathOf(next) + "\">";
        else if (kind == u"word")
            after = "<nav><a href=\"" + pathOf(next) + "\">Next &rsaquo;</a></nav>";
    }
    if (kind == u"query" || kind == u"path") {
        after = "<nav class=\"pagination\">";
        for (int n = 1; n <= pages; ++n)
            after += "<a href=\"" + pathOf(n) + "\">" + QByteArray::number(n) + "</a> ";
        after += "</nav>";
    }
    return HttpResponse::html(testsupport::listingPage((page - 1) * 25 + 1, 25, inHead, after));
}

QCoro::Task<> run() {
    testsupport::HttpTestServer pages;
    pages.route("/wordy",
                [](const auto&) { return HttpResponse::html(testsupport::listingPage(50, 200)); });
    pages.route("/short",
                [](const auto&) { return HttpResponse::html(testsupport::listingPage(200, 70)); });
    pages.setFallback(pagedListing);
    testsupport::FakeGeminiServer gemini;

    const QByteArray wordy = testsupport::listingPage(50, 200);
    QList<Case> cases{
        {QStringLiteral("wordy listing, 50 cards, 200 KB"), QStringLiteral("/wordy"), 50, false, 0,
         cardSchema, QStringLiteral("%1/50").arg(cardsInOneRequest(wordy, false, 50))},
        {QStringLiteral("the same, lean page text"), QStringLiteral("/wordy"), 50, true, 0,
         cardSchema, QStringLiteral("%1/50").arg(cardsInOneRequest(wordy, true, 50))},
        {QStringLiteral("200 cards of ~60 tokens, one page"), QStringLiteral("/short"), 200, false,
         0, wideSchema(), QStringLiteral("0/200 (reply cut)")},
    };
    for (const char* kind : {"link", "word", "query", "path"})
        cases.append({QStringLiteral("8 pages of 25, %1").arg(QLatin1String(kind)),
                      QStringLiteral("/paged/%1/8/").arg(QLatin1String(kind)), 200, false, 100,
                      cardSchema, QStringLiteral("25/200 (first page)")});
    cases.append({QStringLiteral("loop of two pages"), QStringLiteral("/paged/loop/2/"), 50, false,
                  100, cardSchema, QStringLiteral("25/50")});

    std::printf("%-36s %9s %-20s %6s %8s %9s %10s %12s\n", "case", "records", "before", "pages",
                "requests", "req/rec", "prompt ch", "ch/record");
    for (const Case& each : cases) {
        TessivoOptions options;
        options.listMode = true;
        options.leanPageText = each.lean;
        options.followNext = each.followNext;
        options.gemini.baseUrl = gemini.baseUrl();
        Tessivo engine(QStringLiteral("bench-key"), std::move(options));
        const qsizetype asked = gemini.requests().size();
        QElapsedTimer clock;
        clock.start();
        const ScrapingResult result =
            co_await engine.extractFromUrl(pages.url(each.path), each.schema);
        const auto requests = gemini.requests().mid(asked);
        qint64 promptCharacters = 0;
        for (const auto& request : requests)
            promptCharacters += request.prompt().size();
        // The records in page order, none twice.
        QStringList names;
        if (result.data())
            for (const Json& item : *result.data())
                names << fromUtf8(item.value("name", std::string()));
        int inOrder = 0;
        for (qsizetype i = 0; i < names.size(); ++i)
            inOrder += names[i] == testsupport::listingCardName(int(i) + 1);
        const qsizetype records = result.data() ? qsizetype(result.data()->size()) : 0;
        const qsizetype pagesRead = result.listing() ? result.listing()->pages.size() : 0;
        std::printf("%-36s %5lld/%-3d %-20s %6lld %8lld %9.3f %10lld %12.0f%s\n",
                    qPrintable(each.name), qlonglong(records), each.cards, qPrintable(each.before),
                    qlonglong(std::max<qsizetype>(pagesRead, 1)), qlonglong(requests.size()),
                    double(requests.size()) / std::max<qsizetype>(1, records),
                    qlonglong(promptCharacters),
                    double(promptCharacters) / double(std::max<qsizetype>(1, records)),
                    inOrder == records ? "" : "  (not in page order)");
        if (!result.success())
            std::printf("  failed: %s\n", qPrintable(result.error().value_or(QString())));
        co_await engine.close();
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The engine's log would swamp the figures.
    Logger::setMinimumLevel(LogLevel::critical);
    auto running = run();
    return app.exec();
}
