// Many records per page: the response schema asked for, how each item is read, and the
// cache and facade around them.
#include "ai/ai_client_factory.h"
#include "await_task.h"
#include "captured_log.h"
#include "fake_gemini_server.h"
#include "http_test_server.h"
#include "listing_page.h"
#include <tessivo/tessivo.h>

#include <QRegularExpression>
#include <QTest>

using namespace tessivo;
using testsupport::awaitTask;
using testsupport::CapturedLog;
using testsupport::FakeGeminiServer;
using testsupport::GeminiReply;
using testsupport::HttpResponse;
using testsupport::HttpTestServer;

// Runs list-mode extraction against a fake model server and checks both what was asked and what
// came back. Some tests call the client directly, others go through the facade with pages from a
// local HTTP server, and one calls the joining of part results on its own. Tests that set up no
// reply rely on the fake building one from the cards and schema in the prompt. The fake's log of
// requests is the main evidence: its size shows whether a page was split, retried or served from
// cache. The data-driven tests carry FieldSchema values in their rows, which is why the type is
// registered with Qt's meta-type system here.
Q_DECLARE_METATYPE(tessivo::FieldSchema)

namespace {

const QString apiKey = QStringLiteral("AIzaSy-test-key-0123456789");
// The capital in "Number" must not matter: the request is expected to carry NUMBER. The order of
// the fields counts too, since "required", "propertyOrdering" and the nulls added to incomplete
// records all follow it.
const FieldSchema cardSchema{{"name", "string"}, {"price", "Number"}, {"link", "url"}};

// The "instructions" key is present even when null, so these options differ from the one-record
// options in cacheKeysOnTheMode by "listMode" alone.
Json listOptions(const Json& instructions = nullptr) {
    return Json{{"instructions", instructions}, {"listMode", true}};
}

// Results are compared as text, so key order is part of each expectation and a failing check
// prints both sides.
QString compact(const Json& value) {
    return compactJson(value);
}

// The "name" of each record, in order.
QStringList namesOf(const Json& records) {
    QStringList names;
    // A record without a "name" adds an empty string instead of being skipped, so a gap shows up
    // at its own place in the comparison.
    for (const Json& record : records)
        names << fromUtf8(record.value("name", std::string()));
    return names;
}

// The names of cards 1 to `last`.
QStringList cardNames(int last) {
    QStringList names;
    // Cards are numbered from 1, so a `last` of 0 gives an empty list.
    for (int number = 1; number <= last; ++number)
        names << testsupport::listingCardName(number);
    return names;
}

} // namespace

// Qt Test runs init and cleanup around every test function and every data row, so request counts
// start at zero and no cache entry carries over from one row to the next.
class TestListMode : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGeminiServer> _gemini;
    // Declared before the client, which is created with a reference to it. Members are destroyed
    // in reverse order, so the cache outlives the client even without cleanup.
    std::unique_ptr<ResponseCache> _cache;
    std::unique_ptr<GeminiClient> _client;

    // Waits for the task and returns the records alone; an exception from the task reaches the
    // caller, which unreadableReplyFailsAsForOneRecord depends on. Tests that need the request
    // count or the lost parts call _client->extract instead.
    Json extract(const QString& page, const Json& options, const FieldSchema& schema = cardSchema) {
        return awaitTask(_client->extractData(page, options, schema));
    }

private slots:
    // The order matters: the server must exist before its address can go into the settings, and
    // the cache before the client that is given it.
    void init() {
        _gemini = std::make_unique<FakeGeminiServer>();
        _cache = std::make_unique<ResponseCache>();
        GeminiSettings settings;
        settings.baseUrl = _gemini->baseUrl();
        _client = AIClientFactory::create(apiKey, *_cache, settings);
    }

    // Takes things down in the reverse order of init, so the client goes before the cache and the
    // server it was set up with.
    void cleanup() {
        _client.reset();
        _cache.reset();
        _gemini.reset();
    }

    // The item node is exactly the one-record schema; only the wrapper and the room differ.
    void requestAsksForAListOfRecords() {
        const QString page = QString::fromUtf8(testsupport::listingPage(3));
        const Json result = extract(page, listOptions("Prices in EUR"));

        QCOMPARE(_gemini->requests().size(), 1);
        const auto request = _gemini->requests().first();
        // The nested "items" object is what a one-record request would send as its whole schema. A
        // "url" field has no type of its own there: it becomes a STRING with a description.
        const Json expectedSchema = Json::parse(R"({
            "type": "OBJECT",
            "properties": {
                "items": {
                    "type": "ARRAY",
                    "items": {
                        "type": "OBJECT",
                        "properties": {
                            "name": {"type": "STRING"},
                            "price": {"type": "NUMBER"},
                            "link": {"type": "STRING", "description": "Valid URL"}
                        },
                        "required": ["name", "price", "link"],
                        "propertyOrdering": ["name", "price", "link"]
                    }
                }
            },
            "required": ["items"],
            "propertyOrdering": ["items"]
        })");
        QCOMPARE(compact(request.responseSchema()), compact(expectedSchema));
        // The whole generationConfig is compared, so an extra or missing setting fails here as
        // well as a wrong value.
        QCOMPARE(compact(request.body["generationConfig"]),
                 compact(Json{{"maxOutputTokens", 8192},
                              {"temperature", 0.1},
                              {"responseMimeType", "application/json"},
                              {"responseSchema", expectedSchema}}));
        // The prompt is the one-record prompt: the schema alone says "many".
        QCOMPARE(request.prompt(), GeminiClient::_buildPromptForResponseSchema(
                                       page, QStringLiteral("Prices in EUR")));

        // The links stay relative, as the page has them: the "Valid URL" description does not make
        // the client resolve them against anything.
        QCOMPARE(compact(result),
                 QStringLiteral(R"([{"name":"Product 1","price":10.5,"link":"/products/1"},)"
                                R"({"name":"Product 2","price":11.5,"link":"/products/2"},)"
                                R"({"name":"Product 3","price":12.5,"link":"/products/3"}])"));
    }

    void itemsAreReadAndNormalised_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<FieldSchema>("schema");
        QTest::addColumn<QString>("expected");

        // In the first item the model's keys keep their order, the unknown "extra" stays, and the
        // missing "link" is appended as null. In the second, " null " is trimmed and read as null,
        // the "null" inside "tags" is removed, and "price" and "link" are appended in schema
        // order.
        QTest::newRow("items cleaned like a record, fields added, model order kept")
            << R"({"items":[{"price":2,"name":"B","extra":true},{"name":" null ","tags":["a","null"]}]})"
            << cardSchema
            << R"([{"price":2,"name":"B","extra":true,"link":null},)"
               R"({"name":null,"tags":["a"],"price":null,"link":null}])";
        // An empty list is a valid answer and gives an empty array, not a failure; a null list in
        // the next row is read the same way.
        QTest::newRow("empty list") << R"({"items":[]})" << cardSchema << "[]";
        QTest::newRow("items null") << R"({"items":null})" << cardSchema << "[]";
        // An object without "items" is taken as a single record and put into an array, so callers
        // get an array in list mode whichever shape the model chose.
        QTest::newRow("one object instead of the wrapper")
            << R"({"name":"A","price":1,"link":"/a"})" << cardSchema
            << R"([{"name":"A","price":1,"link":"/a"}])";
        QTest::newRow("bare array of records")
            << R"([{"name":"A"},{"name":"B"}])" << cardSchema
            << R"([{"name":"A","price":null,"link":null},{"name":"B","price":null,"link":null}])";
        QTest::newRow("wrapper inside a code fence")
            << "```json\n{\"items\":[{\"name\":\"A\"}]}\n```" << cardSchema
            << R"([{"name":"A","price":null,"link":null}])";
        // Of the four entries only the object survives; null, "x" and 3 do not become records full
        // of nulls.
        QTest::newRow("nulls and non-records in the list dropped")
            << R"({"items":[null,"x",3,{"name":"A"}]})" << cardSchema
            << R"([{"name":"A","price":null,"link":null}])";
        // With "items" as a field of the schema, the key alone cannot tell a wrapper from a
        // record. The next two rows fix both readings: beside a title and holding strings it
        // belongs to the record, and holding objects it is the wrapper.
        const FieldSchema withItemsField{{"title", "string"}, {"items", "array"}};
        QTest::newRow("a record whose own field is items")
            << R"({"title":"T","items":["a","b"]})" << withItemsField
            << R"([{"title":"T","items":["a","b"]}])";
        QTest::newRow("the wrapper around records with an items field")
            << R"({"items":[{"title":"T","items":["a"]}]})" << withItemsField
            << R"([{"title":"T","items":["a"]}])";
    }

    void itemsAreReadAndNormalised() {
        QFETCH(QString, reply);
        QFETCH(FieldSchema, schema);
        QFETCH(QString, expected);
        _gemini->enqueue(GeminiReply::text(reply));
        QCOMPARE(compact(extract(QStringLiteral("<p>page</p>"), listOptions(), schema)), expected);
    }

    void unreadableReplyFailsAsForOneRecord() {
        _gemini->enqueue(GeminiReply::text(QStringLiteral("no records here")));
        try {
            extract(QStringLiteral("<p>page</p>"), listOptions());
            // Reached only if the extraction returned normally, so a reply without JSON cannot
            // pass as an empty list.
            QFAIL("no failure");
        } catch (const AIClientException& error) {
            // Only the start of the message is compared, because what follows is the detail of the
            // parse failure. The prefix shows the parsing error wrapped in the client's own
            // exception type.
            QVERIFY2(error.toString().startsWith(
                         QStringLiteral("AIClientException: Failed to extract data using Gemini: "
                                        "ParsingException: Failed to parse Gemini response as "
                                        "JSON: ")),
                     qPrintable(error.toString()));
        }
    }

    // A reply of hundreds of thousands of records (all within the reply size limit) keeps
    // the first 10,000 and says how many it had.
    void aHugeListKeepsItsFirstTenThousandRecords() {
        QString items;
        // The first item takes 2 characters and the other 299,999 take 3 each, 899,999 in all, so
        // the string is built without growing again.
        items.reserve(900000);
        for (int i = 0; i < 300000; ++i)
            items += i == 0 ? QStringLiteral("{}") : QStringLiteral(",{}");
        _gemini->enqueue(GeminiReply::text(QStringLiteral(R"({"items":[%1]})").arg(items)));
        // Must be in place before the extraction, since the warning is logged while the reply is
        // being read.
        CapturedLog log;
        const Json list = extract(QStringLiteral("<p>page</p>"), listOptions());
        QCOMPARE(list.size(), size_t(10000));
        // The last record kept is checked to show that empty objects count as records and are
        // filled with nulls like any other, rather than dropped.
        QCOMPARE(compact(list.back()), QStringLiteral(R"({"name":null,"price":null,"link":null})"));
        QVERIFY(log.out().contains(
            QStringLiteral("The reply lists 300,000 items: only the first 10,000 are kept")));
    }

    // The same page and schema in both modes are two cache entries; each repeats from cache.
    void cacheKeysOnTheMode() {
        const QString page = QString::fromUtf8(testsupport::listingPage(2));
        const Json object = Json{{"instructions", nullptr}};
        QVERIFY(ResponseCache::_generateKey(page, object, "Gemini", cardSchema) !=
                ResponseCache::_generateKey(page, listOptions(), "Gemini", cardSchema));

        // The first call misses the cache and asks the model; the repeat must give the same text
        // while the request count stays at 1.
        const Json list = extract(page, listOptions());
        QVERIFY(list.is_array());
        QCOMPARE(_gemini->requests().size(), 1);
        QCOMPARE(compact(extract(page, listOptions())), compact(list));
        QCOMPARE(_gemini->requests().size(), 1);

        // The same page without list mode must miss the cache and bring the count to 2. Were the
        // mode left out of the key, this call would get the array stored above.
        const Json record = extract(page, object);
        QVERIFY(record.is_object());
        QCOMPARE(_gemini->requests().size(), 2);
        // Three properties are the card's own fields; a list request would have one, the "items"
        // wrapper.
        QCOMPARE(_gemini->requests().last().responseSchema()["properties"].size(), 3u);
        QCOMPARE(compact(extract(page, object)), compact(record));
        QCOMPARE(_gemini->requests().size(), 2);
    }

    // Through the facade: the option reaches the model, and a page without repeated blocks
    // is a successful result with an empty list.
    void facadeReturnsTheArray_data() {
        QTest::addColumn<int>("cards");
        QTest::newRow("25 cards") << 25;
        QTest::newRow("no cards") << 0;
    }

    void facadeReturnsTheArray() {
        QFETCH(int, cards);
        HttpTestServer pages;
        pages.route("/listing", [cards](const auto&) {
            return HttpResponse::html(testsupport::listingPage(cards));
        });
        TessivoOptions options;
        options.listMode = true;
        options.gemini.baseUrl = _gemini->baseUrl();
        Tessivo facade(apiKey, options);
        const FieldSchema schema{{"name", "string"}, {"price", "number"}, {"link", "url"}};
        const ScrapingResult result =
            awaitTask(facade.extractFromUrl(pages.url(QStringLiteral("/listing")), schema));

        QVERIFY2(result.success(), qPrintable(result.error().value_or(QString())));
        QVERIFY(result.data()->is_array());
        QCOMPARE(int(result.data()->size()), cards);
        // Array index i holds card i + 1. With no cards the loop does not run, and the size check
        // above is what counts.
        for (int i = 0; i < cards; ++i) {
            const Json& item = (*result.data())[i];
            QCOMPARE(fromUtf8(item["name"].get<std::string>()),
                     testsupport::listingCardName(i + 1));
            QCOMPARE(item["price"].get<double>(), testsupport::listingCardPrice(i + 1));
        }
        // Reading the first request also requires that there was one, so the page without cards
        // must have been put to the model too.
        QCOMPARE(_gemini->requests().first().body["generationConfig"]["maxOutputTokens"].get<int>(),
                 8192);
    }

    // A page over the prompt's limit is asked in parts, a reply cut at its output cap is
    // asked again in halves, and the items come back once each, in page order.
    void longListingIsReadWhole_data() {
        // The last number of each row is a lower bound on the requests, not an exact count, so the
        // tests do not depend on where the page is split.
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("sizeKb");
        QTest::addColumn<bool>("lean");
        QTest::addColumn<int>("fewestRequests");
        QTest::addColumn<FieldSchema>("schema");
        QTest::newRow("50 wordy cards over the text limit")
            << 50 << 400 << false << 4 << cardSchema;
        QTest::newRow("the same as lean page text") << 50 << 400 << true << 3 << cardSchema;
        // About 300 characters a record: 200 of them pass the reply's 8,192 tokens.
        FieldSchema wide = cardSchema;
        // These three fields go into a copy, so cardSchema stays as the other rows need it. At
        // about 300 characters a record, 200 cards make some 60,000 characters; to fit in 8,192
        // tokens, each token would have to cover more than seven.
        wide.set(QStringLiteral("label"), QStringLiteral("string"));
        wide.set(QStringLiteral("action"), QStringLiteral("string"));
        wide.set(QStringLiteral("blurb"), QStringLiteral("string"));
        QTest::newRow("200 cards, more than one reply holds") << 200 << 80 << false << 2 << wide;
    }

    void longListingIsReadWhole() {
        QFETCH(int, cards);
        QFETCH(int, sizeKb);
        QFETCH(bool, lean);
        QFETCH(int, fewestRequests);
        QFETCH(FieldSchema, schema);
        HttpTestServer pages;
        pages.route("/listing", [&](const auto&) {
            return HttpResponse::html(testsupport::listingPage(cards, sizeKb));
        });
        TessivoOptions options;
        options.listMode = true;
        options.leanPageText = lean;
        options.gemini.baseUrl = _gemini->baseUrl();
        Tessivo facade(apiKey, options);
        const ScrapingResult result =
            awaitTask(facade.extractFromUrl(pages.url(QStringLiteral("/listing")), schema));

        QVERIFY2(result.success(), qPrintable(result.error().value_or(QString())));
        // Equality with the full list of names shows at once that no card is missing, repeated at
        // a part boundary or out of order.
        QCOMPARE(namesOf(*result.data()), cardNames(cards));
        QVERIFY(result.listing());
        QCOMPARE(result.listing()->requests, int(_gemini->requests().size()));
        // Makes sure the page really was split or asked again; had one request been enough, the
        // other checks would say nothing about joining.
        QVERIFY2(result.listing()->requests >= fewestRequests,
                 qPrintable(QString::number(result.listing()->requests)));
        QCOMPARE(result.listing()->lostParts, 0);
        // The page text in each prompt is held to maxContentLength; the extra 2,000 characters
        // leave room for the wording around it.
        for (const auto& request : _gemini->requests())
            QVERIFY(request.prompt().size() <= GeminiClient::maxContentLength + 2000);
        // The usage of every request is counted (the fake bills 100 prompt tokens a request).
        QCOMPARE(result.tokenUsage()->promptTokens, 100 * result.listing()->requests);
    }

    // A reply that stays cut however small its part is: the parts are reported lost, and
    // what the other parts gave is kept.
    void partsBeyondTheFloorAreReportedLost() {
        const QString page = QString::fromUtf8(testsupport::listingPage(120, 300));
        // Any part holding card 7 gets a reply cut in the middle of a name, however often it is
        // halved. The "<" after the number keeps cards 70 to 79 from matching, so the trouble
        // stays with one card.
        _gemini->setResponder([](const testsupport::GeminiRequest& request) {
            if (request.prompt().contains(QStringLiteral("Product 7<")))
                return GeminiReply::cut(QStringLiteral("{\"items\":[{\"name\":\"Prod"), 10);
            return FakeGeminiServer::schemaFollowingReply(request);
        });
        const auto extraction = awaitTask(_client->extract(page, listOptions(), cardSchema));
        // Only the smallest part around card 7 is given up; halves without that card are answered
        // as usual and do not count as lost.
        QCOMPARE(extraction.lostParts, 1);
        QVERIFY(extraction.requests > 3);
        const QStringList names = namesOf(extraction.data);
        QVERIFY(!names.contains(QStringLiteral("Product 7")));
        QVERIFY(names.contains(QStringLiteral("Product 1")));
        QVERIFY(names.contains(QStringLiteral("Product 120")));
        // Card 7 is known to be missing, so 120 or more names would mean that some other card came
        // twice.
        QVERIFY(names.size() < 120);
        // Nothing lost is cached: asking again asks the model again.
        const qsizetype asked = _gemini->requests().size();
        awaitTask(_client->extract(page, listOptions(), cardSchema));
        QVERIFY(_gemini->requests().size() > asked);
    }

    void itemsJoinAtPartBoundaries_data() {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("joined");
        // B ends the earlier part and starts the next, so it is kept once.
        QTest::newRow("a card in the overlap given twice") << R"([{"n":"A"},{"n":"B"}])"
                                                           << R"([{"n":"B"},{"n":"C"}])"
                                                           << R"([{"n":"A"},{"n":"B"},{"n":"C"}])";
        // B matches although its price differs, because null stands for a value that was cut off;
        // the fuller record from the next part takes its place.
        QTest::newRow("a card cut at the end, whole in the next part")
            << R"([{"n":"A","p":1},{"n":"B","p":null}])"
            << R"([{"n":"B","p":2},{"n":"C","p":3}])"
            << R"([{"n":"A","p":1},{"n":"B","p":2},{"n":"C","p":3}])";
        // C matches nothing and ends the search for repeats, so the A behind it is kept as a card
        // of its own even though it equals an earlier one.
        QTest::newRow("repeats only lead the next part")
            << R"([{"n":"A"},{"n":"B"}])"
            << R"([{"n":"C"},{"n":"A"}])"
            << R"([{"n":"A"},{"n":"B"},{"n":"C"},{"n":"A"}])";
        // The single earlier A is used up by the first A of the next part, so the second A is new
        // and the result has two.
        QTest::newRow("one earlier record matches once") << R"([{"n":"A"}])"
                                                         << R"([{"n":"A"},{"n":"A"}])"
                                                         << R"([{"n":"A"},{"n":"A"}])";
        QTest::newRow("nothing before") << "[]"
                                        << R"([{"n":"A"}])"
                                        << R"([{"n":"A"}])";
        QTest::newRow("nothing new") << R"([{"n":"A"}])"
                                     << "[]"
                                     << R"([{"n":"A"}])";
    }

    void itemsJoinAtPartBoundaries() {
        QFETCH(QString, earlier);
        QFETCH(QString, next);
        QFETCH(QString, joined);
        Json items = Json::parse(earlier.toStdString());
        // The join changes its first argument in place; the next part is only read.
        GeminiClient::_joinPartItems(items, Json::parse(next.toStdString()));
        QCOMPARE(compact(items), joined);
    }

    // Each kind of next link leads the walk through the whole listing, in order.
    void followsTheListingOverItsPages_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("rendered");
        QTest::newRow("link rel=next") << "link" << false;
        QTest::newRow("a rel=next") << "rel" << false;
        QTest::newRow("Next anchor") << "word" << false;
        QTest::newRow("page number in the query") << "query" << false;
        QTest::newRow("/page/N/ path") << "path" << false;
        QTest::newRow("Next anchor, pages rendered in Chromium") << "word" << true;
    }

    void followsTheListingOverItsPages() {
        QFETCH(QString, kind);
        QFETCH(bool, rendered);
        // Four pages of three cards make 12. The limit of 10 followed pages set below is well
        // above the three steps needed, so the walk has to end because there is no further page.
        constexpr int pageCount = 4;
        constexpr int perPage = 3;
        HttpTestServer pages;
        const bool byPath = kind == u"path";
        // The first page has no number in its address, as on many sites. Page 3 is
        // "/list?sort=new&page=3" or "/blog/page/3/", so the sort parameter must also survive each
        // step.
        const auto pathOf = [byPath](int n) -> QByteArray {
            if (byPath)
                return n == 1 ? "/blog/" : "/blog/page/" + QByteArray::number(n) + "/";
            return n == 1 ? "/list?sort=new" : "/list?sort=new&page=" + QByteArray::number(n);
        };
        pages.setFallback([&](const testsupport::HttpRequest& request) {
            // An address without a page number counts as page 1.
            static const QRegularExpression number(QStringLiteral("(?:page=|/page/)(\\d+)"));
            const auto match = number.match(QString::fromUtf8(request.target));
            const int n = match.hasMatch() ? match.captured(1).toInt() : 1;
            QByteArray inHead, after;
            // The last page gets no next link, which is how the "link", "rel" and "word" walks
            // end. On page 1 the "Previous" link points back to page 1, so following the first
            // link in the navigation would go nowhere.
            if (n < pageCount) {
                const QByteArray next = pathOf(n + 1);
                if (kind == u"link")
                    inHead = "<link rel=\"next\" href=\"" + next + "\">";
                else if (kind == u"rel")
                    after = "<a rel=\"next\" href=\"" + next + "\">2</a>";
                else if (kind == u"word")
                    after = "<nav><a href=\"" + pathOf(std::max(n - 1, 1)) +
                            "\">Previous</a> <a href=\"" + next + "\">Next &rsaquo;</a></nav>";
            }
            // Every page lists all four numbers with no mark on the current or next one, so the
            // next page has to be worked out from the page's own address. On page 4 there is no
            // link to a fifth.
            if (kind == u"query" || kind == u"path") {
                after = "<nav class=\"pages\">";
                for (int page = 1; page <= pageCount; ++page)
                    after +=
                        "<a href=\"" + pathOf(page) + "\">" + QByteArray::number(page) + "</a> ";
                after += "</nav>";
            }
            // Page n starts at card (n - 1) * 3 + 1, so page 2 holds cards 4 to 6 and page 4 cards
            // 10 to 12; read in order, they give cards 1 to 12.
            return HttpResponse::html(
                testsupport::listingPage((n - 1) * perPage + 1, perPage, inHead, after));
        });
        TessivoOptions options;
        options.listMode = true;
        options.followNext = 10;
        options.gemini.baseUrl = _gemini->baseUrl();
        Tessivo facade(apiKey, options);
        const QString start = pages.url(QString::fromUtf8(pathOf(1)));
        const ScrapingResult result =
            awaitTask(facade.extractFromUrl(start, cardSchema, std::nullopt, rendered));
        // Closed before the checks, because a failing check returns from the function at once and
        // would skip it.
        awaitTask(facade.close());

        QVERIFY2(result.success(), qPrintable(result.error().value_or(QString())));
        QStringList visited;
        for (const auto& page : result.listing()->pages)
            visited << page.url;
        QStringList expectedPages;
        for (int n = 1; n <= pageCount; ++n)
            expectedPages << pages.url(QString::fromUtf8(pathOf(n)));
        QCOMPARE(visited, expectedPages);
        // The fake model reads cards from markup; a rendered page reaches it as a report.
        if (!rendered) {
            QCOMPARE(namesOf(*result.data()), cardNames(pageCount * perPage));
            for (const auto& page : result.listing()->pages)
                QCOMPARE(page.items, perPage);
        }
        QCOMPARE(result.listing()->requests, pageCount);
        // Running out of pages is a normal end, so no reason is reported.
        QVERIFY(!result.listing()->walkEnd);
        // No page twice (a browser may also ask for the site's icon).
        int pageRequests = 0;
        for (const auto& request : pages.requests())
            pageRequests += request.path() != "/favicon.ico";
        QCOMPARE(pageRequests, pageCount);
    }

    // The walk ends at a page read before, a next page on another host, the run's limit, or
    // a page that fails (named, with what was read before it kept).
    void walkEndsWhereItMust_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("followNext");
        QTest::addColumn<int>("pagesRead");
        QTest::newRow("a loop of two pages") << "loop" << 10 << 2;
        QTest::newRow("next page on another host") << "host" << 10 << 1;
        // The limit counts pages followed, not pages read: the start page plus two gives three.
        QTest::newRow("the limit") << "none" << 2 << 3;
        QTest::newRow("a page that fails") << "fail" << 10 << 2;
    }

    void walkEndsWhereItMust() {
        QFETCH(QString, ending);
        QFETCH(int, followNext);
        QFETCH(int, pagesRead);
        HttpTestServer pages;
        pages.route("/list", [&](const testsupport::HttpRequest& request) {
            const int n = request.target.contains("page=")
                              ? request.target.mid(request.target.indexOf("page=") + 5).toInt()
                              : 1;
            if (ending == u"fail" && n == 3)
                return HttpResponse::html("<html><body>Gone</body></html>", 404);
            // Each page names a next one without end, so only the ending under test can stop the
            // walk.
            QByteArray next = "/list?page=" + QByteArray::number(n + 1);
            if (ending == u"loop" && n == 2)
                next = "/list";
            // The link leads to the same server and port under another host name. It would answer
            // if followed, so a walk that ignored the host would show up as more than one page
            // read.
            if (ending == u"host")
                next = "http://localhost:" + QByteArray::number(pages.port()) + next;
            // Page 1 holds cards 10 and 11, page 2 cards 20 and 21. No card appears on two pages,
            // so the total must be twice the number of pages read.
            return HttpResponse::html(testsupport::listingPage(
                n * 10, 2, "<link rel=\"next\" href=\"" + next + "\">", {}));
        });
        TessivoOptions options;
        options.listMode = true;
        options.followNext = followNext;
        options.gemini.baseUrl = _gemini->baseUrl();
        Tessivo facade(apiKey, options);
        const ScrapingResult result =
            awaitTask(facade.extractFromUrl(pages.url(QStringLiteral("/list")), cardSchema));

        // The result is a success in every row: a page failing later in the walk does not discard
        // the pages read before it.
        QVERIFY2(result.success(), qPrintable(result.error().value_or(QString())));
        QCOMPARE(result.listing()->pages.size(), pagesRead);
        QCOMPARE(int(result.data()->size()), 2 * pagesRead);
        if (ending == u"fail") {
            QVERIFY(result.listing()->walkEnd);
            QVERIFY2(result.listing()->walkEnd->startsWith(
                         QStringLiteral("Page 3 of the listing could not be read (") +
                         pages.url(QStringLiteral("/list?page=3"))),
                     qPrintable(*result.listing()->walkEnd));
            QVERIFY(result.listing()->walkEnd->contains(u"404"));
        } else {
            // A loop, another host and the limit end the walk without a reason; only a page that
            // could not be read sets one.
            QVERIFY(!result.listing()->walkEnd);
        }
    }
};

// Runs the tests on a QCoreApplication, without a display. The include below is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestListMode)
#include "test_list_mode.moc"
