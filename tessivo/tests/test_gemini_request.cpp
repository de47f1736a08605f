/*
 * Checks what the Gemini client sends and what it refuses to send: the key and base URL the
 * factory accepts, the schema check, the prompt text, the cut of long pages and one complete
 * request. Most tests call the function under test directly. Two start a FakeGeminiServer, queue a
 * reply, point a client at the server's base URL and then look at the requests it recorded. The
 * tables of refused input compare whole messages through failureOf, so rewording a message breaks
 * rows here. One environment variable can also set the base URL, and it is process-wide state that
 * tests clear.
 */
#include "ai/ai_client_factory.h"
#include "ai/prompt_builder.h"
#include "await_task.h"
#include "fake_gemini_server.h"
#include <tessivo/tessivo.h>

#include <QFile>
#include <QTcpServer>
#include <QTest>

using namespace tessivo;
using testsupport::awaitTask;
using testsupport::FakeGeminiServer;
using testsupport::GeminiReply;

// Characters placed at positions of a filler text.
using Marks = QList<std::pair<qsizetype, char16_t>>;

// QtTest table columns carry their values through Qt's metatype system, so the schema type is
// declared to it. The macro specialises a Qt template and has to stand outside the namespaces.
Q_DECLARE_METATYPE(tessivo::FieldSchema)

namespace {

const QString apiKey = QStringLiteral("AIzaSy-test-key-0123456789");

// The data folder is a string literal supplied by the build and joined to the slash at compile
// time. A file that cannot be opened ends the whole run through qFatal, and malformed JSON throws
// from parse.
Json fixture(const char* name) {
    QFile file(QStringLiteral(TESSIVO_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return Json::parse(file.readAll().toStdString());
}

// Every type name once, with the letter case and white space a user may type.
FieldSchema allTypesSchema() {
    // The white space sits in a field name, not in a type, because a type with a space after it is
    // refused (row "trailing space in type"). A change here also changes the response schema
    // expected in gemini_request.json.
    return {{"title", "string"},    {" price ", "Number"}, {"count", "INTEGER"},
            {"inStock", "boolean"}, {"tags", "array"},     {"details", "object"},
            {"published", "date"},  {"link", "url"},       {"contact", "Email"},
            {"summary", "text"}};
}

QString failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return errorText(error);
    }
    return QStringLiteral("(no failure)");
}

// The marker is added on top of the kept text: 100001 characters without a cut point become 100000
// + 24, so a result can be longer than its input.
const QString marker = QStringLiteral("\n\n[Content truncated...]");

} // namespace

class TestGeminiRequest : public QObject {
    Q_OBJECT

private slots:
    void factoryChecksKeyAndBaseUrl_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("failure");
        const QString ok = QStringLiteral("(no failure)");
        QTest::newRow("empty key") << QString() << "https://gateway.test/v1beta"
                                   << "Invalid argument(s): API key cannot be empty";
        QTest::newRow("blank key is not trimmed here") << "  "
                                                       << "https://gateway.test/v1beta" << ok;
        QTest::newRow("loopback over http") << apiKey << "http://127.0.0.1:9/v1beta" << ok;
        QTest::newRow("remote over http would send the key in clear")
            << apiKey << "http://gateway.test/v1beta"
            << "AIClientException: Failed to initialize Gemini model: the Gemini base URL must be "
               "an "
               "https URL (plain http only for loopback): http://gateway.test/v1beta\n"
               "Provider: Gemini";
        QTest::newRow("not a URL")
            << apiKey << "gateway"
            << "AIClientException: Failed to initialize Gemini model: the Gemini "
               "base URL must be an https URL (plain http only for loopback): "
               "gateway\nProvider: Gemini";
    }
    void factoryChecksKeyAndBaseUrl() {
        QFETCH(QString, key);
        QFETCH(QString, baseUrl);
        QFETCH(QString, failure);
        ResponseCache cache;
        QCOMPARE(failureOf([&] {
                     AIClientFactory::create(key, cache, {std::chrono::seconds(30), baseUrl});
                 }),
                 failure);
    }

    void clientSettings() {
        ResponseCache cache;
        // Without explicit settings, create takes the base URL from this variable, so a value from
        // the surrounding shell is removed first.
        qunsetenv("TESSIVO_GEMINI_BASE_URL");
        const auto client = AIClientFactory::create(apiKey, cache);
        QCOMPARE(client->modelName(), "gemini-2.5-flash-lite");
        QVERIFY(client->timeout() == std::chrono::seconds(30));
        QCOMPARE(client->apiKey(), apiKey);
        // Comparing addresses shows that the client works on the caller's cache and not on a copy.
        // The cache therefore has to outlive the client, which is why it is declared first.
        QCOMPARE(&client->cache(), &cache);
        // The factory has already initialised the model, so a second initialisation is a logic
        // error. A client constructed directly has skipped that step, and asking it for its model
        // handle fails as well.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, client->_initializeModel());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, GeminiClient(apiKey, cache)._modelHandle());
    }

    void schemaCheck_data() {
        QTest::addColumn<FieldSchema>("schema");
        QTest::addColumn<QString>("failure");
        const QString ok = QStringLiteral("(no failure)");
        const QString valid = QStringLiteral(". Valid types: string, number, integer, boolean, "
                                             "array, object, date, url, email, text");
        QTest::newRow("all ten types, any case") << allTypesSchema() << ok;
        QTest::newRow("blank name passes") << FieldSchema{{"  ", "string"}} << ok;
        QTest::newRow("empty") << FieldSchema{} << "Invalid argument(s): Schema cannot be empty";
        QTest::newRow("empty name") << FieldSchema{{"a", "string"}, {"", "string"}}
                                    << "Invalid argument(s): Schema field names cannot be empty";
        QTest::newRow("trailing space in type")
            << FieldSchema{{"price", "number "}}
            << "Invalid argument(s): Invalid schema type \"number \" for field \"price\"" + valid;
        // Fields are checked in schema order, name and type together: the bad type of "n" is
        // reported although a later field has an empty name. The message quotes "Int" as typed,
        // not in lower case.
        QTest::newRow("unknown type quoted unchanged")
            << FieldSchema{{"a", "string"}, {"n", "Int"}, {"", "bad"}}
            << "Invalid argument(s): Invalid schema type \"Int\" for field \"n\"" + valid;
    }
    void schemaCheck() {
        QFETCH(FieldSchema, schema);
        QFETCH(QString, failure);
        QCOMPARE(failureOf([&] { PromptBuilder::validateSchema(schema); }), failure);
    }

    // The whole request, pinned by one fixture: URL, headers, prompt, safety settings in their
    // order, generation settings and the response schema with upper-case types.
    void requestMatchesFixture() {
        FakeGeminiServer server;
        server.enqueue(GeminiReply::text(QStringLiteral(R"({"title":"Widget Pro"})")));
        // The variable is read while the client is created, so it is set just before and removed
        // right after. The request still reaches the fake server because the client keeps the
        // address.
        qputenv("TESSIVO_GEMINI_BASE_URL", server.baseUrl().toUtf8());
        ResponseCache cache;
        const auto client = AIClientFactory::create(apiKey, cache);
        qunsetenv("TESSIVO_GEMINI_BASE_URL");

        const QString page =
            QStringLiteral("<html><body><h1>Widget Pro</h1><p>Price: 9.99 USD</p>"
                           "<a href=\"https://shop.test/w\">Buy</a></body></html>");
        awaitTask(client->extractData(
            page, Json{{"instructions", "Prices in USD; keep the product name as written."}},
            allTypesSchema()));

        QCOMPARE(server.requests().size(), 1);
        const auto request = server.requests().first();
        QCOMPARE(request.http.method, QByteArrayLiteral("POST"));
        QCOMPARE(request.http.target,
                 QByteArrayLiteral("/v1beta/models/gemini-2.5-flash-lite:generateContent"));
        QCOMPARE(request.apiKey(), apiKey.toUtf8());
        QCOMPARE(request.http.header("Content-Type"), QByteArrayLiteral("application/json"));
        // Both sides are dumped with the same indent and compared as text, so the order of members
        // counts too. Changing the page, the instructions or the prompt's wording means updating
        // the fixture.
        const Json expected = fixture("gemini_request.json");
        QCOMPARE(QString::fromStdString(request.body.dump(2)),
                 QString::fromStdString(expected.dump(2)));
    }

    // A line break in the key would end its header and start headers of the sender's choice:
    // the request is refused before anything is sent, wherever the key came from.
    void aKeyWithALineBreakNeverReachesAHeader() {
        FakeGeminiServer server;
        server.enqueue(GeminiReply::text(QStringLiteral(R"({"title":"Widget Pro"})")));
        ResponseCache cache;
        // The factory accepts this key; the refusal comes when the extraction builds its request,
        // which is why create stands outside failureOf.
        const auto client = AIClientFactory::create(QStringLiteral("k\r\nX-Injected: yes"), cache,
                                                    {std::chrono::seconds(30), server.baseUrl()});
        const QString failure = failureOf([&] {
            awaitTask(client->extractData(QStringLiteral("<p>Widget</p>"), Json::object(),
                                          {{"title", "string"}}));
        });
        QVERIFY2(failure.contains(
                     QStringLiteral("The API key contains a line break or a control character")),
                 qPrintable(failure));
        QVERIFY(server.requests().isEmpty());
        // The facade checks the key in its constructor, so here no client or page is needed to see
        // the failure.
        QCOMPARE(failureOf([] { Tessivo(QStringLiteral("k\nX: y")); }),
                 QStringLiteral("Invalid argument(s): The API key contains a line break or a "
                                "control character"));
    }

    void promptInstructionsBlock() {
        const QString block =
            QStringLiteral("\nAdditional Instructions (follow but do NOT restate schema):\n");
        const QString tail =
            QStringLiteral("\nHTML CONTENT START\n<p>x</p>\nHTML CONTENT END\n\n"
                           "Return ONLY the complete JSON object with all schema fields now.\n");

        const QString without =
            GeminiClient::_buildPromptForResponseSchema("<p>x</p>", std::nullopt);
        // The fixed rules before the page take 970 characters. Any edit to their wording that
        // changes the length has to change this number, which is used again below.
        QCOMPARE(without.size(), 970 + tail.size());
        QVERIFY(without.startsWith("You are a professional web scraping assistant."));
        QVERIFY(without.endsWith(
            "12. Include ALL schema fields in the response, even if some are null.\n" + tail));

        // Instructions that are present but empty still produce the heading, followed by one blank
        // line; only nullopt leaves the block out.
        const QString empty = GeminiClient::_buildPromptForResponseSchema("<p>x</p>", QString());
        QCOMPARE(empty, without.left(970) + block + u'\n' + tail);
    }

    void truncation_data() {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<Marks>("marks");
        QTest::addColumn<qsizetype>("kept"); // -1: returned unchanged
        // Text up to 100000 characters passes unchanged. Longer text is cut to its first 100000,
        // then shortened to just after the last '>' or '.', provided that keeps more than 80000. A
        // mark at index 90000 keeps 90001 characters, because the mark itself stays.
        QTest::newRow("exactly the limit") << qsizetype(100000) << Marks{} << qsizetype(-1);
        QTest::newRow("one over, no cut point")
            << qsizetype(100001) << Marks{} << qsizetype(100000);
        QTest::newRow("cut after the last period")
            << qsizetype(120000) << Marks{{85000, u'>'}, {90000, u'.'}} << qsizetype(90001);
        QTest::newRow("the later of tag end and period")
            << qsizetype(120000) << Marks{{95000, u'>'}, {90000, u'.'}} << qsizetype(95001);
        QTest::newRow("cut point exactly 80000 keeps everything")
            << qsizetype(100001) << Marks{{79999, u'.'}} << qsizetype(100000);
        QTest::newRow("cut point 80001 cuts")
            << qsizetype(100001) << Marks{{80000, u'>'}} << qsizetype(80001);
        // Index 100000 is the first one outside the kept part, and the mark at 70000 would keep
        // too little, so neither is used.
        QTest::newRow("marks beyond the first 100000 do not count")
            << qsizetype(100002) << Marks{{70000, u'.'}, {100000, u'.'}} << qsizetype(100000);
    }
    void truncation() {
        QFETCH(qsizetype, length);
        QFETCH(Marks, marks);
        QFETCH(qsizetype, kept);
        QString content(length, u'a');
        // The filler letter is no cut point, so the marks are the only places where the text can
        // be cut early.
        for (const auto& [position, character] : marks)
            content[position] = QChar(character);
        const QString result = GeminiClient::_truncateContent(content);
        QCOMPARE(result, kept < 0 ? content : content.left(kept) + marker);
    }
};

// The guiless main creates a QCoreApplication, enough for the event loop that the network tests
// need. The moc include follows because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGeminiRequest)
#include "test_gemini_request.moc"
