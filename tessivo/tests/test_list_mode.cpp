// Many records per page: the response schema asked for, how each item is read, and the
// cache and facade around them.
#include "ai/ai_client_factory.h"
#include "await_task.h"
#include "captured_log.h"
#include "fake_gemini_server.h"
#include "http_test_server.h"
#include "listing_page.h"
#include <tessivo/tessivo.h>

#include <QTest>

using namespace tessivo;
using testsupport::awaitTask;
using testsupport::CapturedLog;
using testsupport::FakeGeminiServer;
using testsupport::GeminiReply;
using testsupport::HttpResponse;
using testsupport::HttpTestServer;

Q_DECLARE_METATYPE(tessivo::FieldSchema)

namespace {

const QString apiKey = QStringLiteral("AIzaSy-test-key-0123456789");
const FieldSchema cardSchema{{"name", "string"}, {"price", "Number"}, {"link", "url"}};

Json listOptions(const Json& instructions = nullptr) {
    return Json{{"instructions", instructions}, {"listMode", true}};
}

QString compact(const Json& value) {
    return compactJson(value);
}

} // namespace

class TestListMode : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGeminiServer> _gemini;
    std::unique_ptr<ResponseCache> _cache;
    std::unique_ptr<GeminiClient> _client;

    Json extract(const QString& page, const Json& options, const FieldSchema& schema = cardSchema) {
        return awaitTask(_client->extractData(page, options, schema));
    }

private slots:
    void init() {
        _gemini = std::make_unique<FakeGeminiServer>();
        _cache = std::make_unique<ResponseCache>();
        GeminiSettings settings;
        settings.baseUrl = _gemini->baseUrl();
        _client = AIClientFactory::create(apiKey, *_cache, settings);
    }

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
        QCOMPARE(compact(request.body["generationConfig"]),
                 compact(Json{{"maxOutputTokens", 8192},
                              {"temperature", 0.1},
                              {"responseMimeType", "application/json"},
                              {"responseSchema", expectedSchema}}));
        // The prompt is the one-record prompt: the schema alone says "many".
        QCOMPARE(request.prompt(), GeminiClient::_buildPromptForResponseSchema(
                                       page, QStringLiteral("Prices in EUR")));

        QCOMPARE(compact(result),
                 QStringLiteral(R"([{"name":"Product 1","price":10.5,"link":"/products/1"},)"
                                R"({"name":"Product 2","price":11.5,"link":"/products/2"},)"
                                R"({"name":"Product 3","price":12.5,"link":"/products/3"}])"));
    }

    void itemsAreReadAndNormalised_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<FieldSchema>("schema");
        QTest::addColumn<QString>("expected");

        QTest::newRow("items cleaned like a record, fields added, model order kept")
            << R"({"items":[{"price":2,"name":"B","extra":true},{"name":" null ","tags":["a","null"]}]})"
            << cardSchema
            << R"([{"price":2,"name":"B","extra":true,"link":null},)"
               R"({"name":null,"tags":["a"],"price":null,"link":null}])";
        QTest::newRow("empty list") << R"({"items":[]})" << cardSchema << "[]";
        QTest::newRow("items null") << R"({"items":null})" << cardSchema << "[]";
        QTest::newRow("one object instead of the wrapper")
            << R"({"name":"A","price":1,"link":"/a"})" << cardSchema
            << R"([{"name":"A","price":1,"link":"/a"}])";
        QTest::newRow("bare array of records")
            << R"([{"name":"A"},{"name":"B"}])" << cardSchema
            << R"([{"name":"A","price":null,"link":null},{"name":"B","price":null,"link":null}])";
        QTest::newRow("wrapper inside a code fence")
            << "```json\n{\"items\":[{\"name\":\"A\"}]}\n```" << cardSchema
            << R"([{"name":"A","price":null,"link":null}])";
        QTest::newRow("nulls and non-records in the list dropped")
            << R"({"items":[null,"x",3,{"name":"A"}]})" << cardSchema
            << R"([{"name":"A","price":null,"link":null}])";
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
            QFAIL("no failure");
        } catch (const AIClientException& error) {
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
        items.reserve(900000);
        for (int i = 0; i < 300000; ++i)
            items += i == 0 ? QStringLiteral("{}") : QStringLiteral(",{}");
        _gemini->enqueue(GeminiReply::text(QStringLiteral(R"({"items":[%1]})").arg(items)));
        CapturedLog log;
        const Json list = extract(QStringLiteral("<p>page</p>"), listOptions());
        QCOMPARE(list.size(), size_t(10000));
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

        const Json list = extract(page, listOptions());
        QVERIFY(list.is_array());
        QCOMPARE(_gemini->requests().size(), 1);
        QCOMPARE(compact(extract(page, listOptions())), compact(list));
        QCOMPARE(_gemini->requests().size(), 1);

        const Json record = extract(page, object);
        QVERIFY(record.is_object());
        QCOMPARE(_gemini->requests().size(), 2);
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
        for (int i = 0; i < cards; ++i) {
            const Json& item = (*result.data())[i];
            QCOMPARE(fromUtf8(item["name"].get<std::string>()),
                     testsupport::listingCardName(i + 1));
            QCOMPARE(item["price"].get<double>(), testsupport::listingCardPrice(i + 1));
        }
        QCOMPARE(_gemini->requests().first().body["generationConfig"]["maxOutputTokens"].get<int>(),
                 8192);
    }
};

QTEST_GUILESS_MAIN(TestListMode)
#include "test_list_mode.moc"
