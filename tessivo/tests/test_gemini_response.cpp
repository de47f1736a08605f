/*
 * Checks how the Gemini client turns a server's answer into extracted data or into an
 * AIClientException. Some tests hand a reply text straight to the parsing and normalising steps.
 * The others run the whole path: a FakeGeminiServer gets its reply queued, a client made by the
 * factory sends one page, and the test compares the data or the error text, the number of requests
 * and the state of the cache. The helpers at the top build these pieces, with retries switched off
 * so that one queued reply matches one request. Most expected messages are complete texts and
 * include wording from the JSON library.
 */
#include "ai/ai_client_factory.h"
#include "await_task.h"
#include "fake_gemini_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTest>

using namespace tessivo;
using testsupport::awaitTask;
using testsupport::FakeGeminiServer;
using testsupport::GeminiReply;

namespace {

// Long and distinctive enough to search for: tests queue replies that repeat this key and check
// that the error text shows *** in its place.
const QString apiKey = QStringLiteral("AIzaSy-test-key-0123456789");
const FieldSchema titleSchema{{"title", "string"}};

// The options are part of what a cached answer is looked up by, so a test that stores an entry and
// one that reads it back must build them alike. This helper gives both the same null member.
Json noInstructions() {
    return Json{{"instructions", nullptr}};
}

// The reply the client reads when the server answers with this text.
gemini::GenerateContentResponse replyWithText(const QString& text) {
    // The text is wrapped in a complete reply body and read back by the client's own reader, so
    // the parsing tests get a realistic response object without a server or an event loop.
    return gemini::GenerateContentResponse::fromJson(
        Json::parse(GeminiReply::text(text).http.body.toStdString()));
}

// A port on which nothing listens.
quint16 closedPort() {
    // Listening without a port number lets the system pick a free one. The probe closes when it
    // goes out of scope, after the number has been read, so a later connection to that port is
    // refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The error mapping of one answer: no retry follows it.
GeminiSettings singleRequest(const QString& baseUrl, std::chrono::milliseconds timeout) {
    GeminiSettings settings;
    settings.timeout = timeout;
    settings.baseUrl = baseUrl;
    // With retries on, a second attempt would find the queue empty, and the fake server then makes
    // up an answer from the schema (see fakeServerFollowsTheSchema). The failure under test would
    // disappear behind a success.
    settings.retry.maxRetries = 0;
    return settings;
}

// The status code is empty when no HTTP status led to the failure, as with a time limit, which
// keeps that case apart from an error answer.
struct Failure {
    QString text;
    std::optional<int> statusCode;
};

// Only AIClientException is caught. Any other exception type leaves this function and fails the
// test, so using this helper also checks that callers have a single type to handle.
Failure extractionFailure(GeminiClient& client, const FieldSchema& schema = titleSchema) {
    try {
        awaitTask(client.extractData(QStringLiteral("<p>page</p>"), noInstructions(), schema));
    } catch (const AIClientException& error) {
        return {error.toString(), error.statusCode()};
    }
    return {QStringLiteral("(no failure)"), std::nullopt};
}

// Builds the text of AIClientException::toString(). The message "Invalid API key: Unauthenticated"
// with 401 gives "AIClientException: Invalid API key: Unauthenticated", then a line break and
// "Provider: Gemini (Status: 401)". Without a status the bracket is left out.
QString withProvider(const QString& message, std::optional<int> statusCode = {}) {
    QString text =
        QStringLiteral("AIClientException: ") + message + QStringLiteral("\nProvider: Gemini");
    if (statusCode)
        text += QStringLiteral(" (Status: %1)").arg(*statusCode);
    return text;
}

} // namespace

Q_DECLARE_METATYPE(tessivo::FieldSchema)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(testsupport::GeminiReply)

class TestGeminiResponse : public QObject {
    Q_OBJECT

private slots:
    // Replies recorded from the live service, each served with its own HTTP status: every
    // one is read without a crash, names what went wrong, and never shows the key.
    void recordedReplies_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        // Beside the clone, or wherever VELTRANE_GEMINI_RESPONSES points.
        const QDir folder(qEnvironmentVariable("VELTRANE_GEMINI_RESPONSES",
                                               QStringLiteral(GEMINI_RESPONSES_DIR)));
        QFile table(folder.filePath(QStringLiteral("STATUS.tsv")));
        // Skipping inside the data function skips the whole test, so a checkout without the
        // recorded replies still passes the rest.
        if (!table.open(QIODevice::ReadOnly))
            QSKIP("the recorded replies are not beside this checkout");
        table.readLine(); // header
        while (!table.atEnd()) {
            const QList<QByteArray> columns = table.readLine().trimmed().split('\t');
            // A blank line in the table splits into a single column and is passed over. Other
            // lines give the file name, which also names the row, and the HTTP status.
            if (columns.size() < 2)
                continue;
            QTest::newRow(columns[0].constData())
                << folder.filePath(QString::fromUtf8(columns[0])) << columns[1].toInt();
        }
    }
    void recordedReplies() {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFile source(file);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray body = source.readAll();
        FakeGeminiServer server;
        // The file extension chooses the content type, so a recorded HTML page arrives as HTML and
        // not as JSON that fails to parse.
        server.enqueue(GeminiReply{file.endsWith(".html")
                                       ? testsupport::HttpResponse::html(body, status)
                                       : testsupport::HttpResponse::json(body, status)});
        // The replies that echo a key were recorded with this one.
        const QString key = QStringLiteral("key1234");
        ResponseCache cache;
        const auto client = AIClientFactory::create(
            key, cache, singleRequest(server.baseUrl(), std::chrono::seconds(30)));

        // What each kind of reply must say; the rest only has to fail cleanly.
        const QString name = QFileInfo(file).fileName();
        // Stays empty for a file not listed below. Such a reply must still fail with the right
        // exception type and without showing the key, but its wording is left open.
        QString expected;
        if (name == "unary-failure-with-message-no-content.json")
            expected = "Empty response from Gemini API: finish reason OTHER, Model failed to "
                       "generate content due to internal error.";
        else if (name == "unary-failure-only-prompt-feedback.json")
            expected = "Empty response from Gemini API: Message";
        else if (name == "unary-success-thinking-reply-thought-summary.json")
            expected = "Raw data: Mountain View\n"; // the thought is no part of the answer
        else if (name == "unary-failure-api-key.json")
            expected = "Invalid API key: API key not valid. Please pass a valid API key.";
        else if (name == "error-503-model-overloaded.json")
            expected = "Gemini API error: The model is overloaded. Please try again later.";
        else if (name == "error-429-free-tier-retryinfo.json")
            expected = "Quota exceeded: You exceeded your current quota";

        try {
            const auto extraction = awaitTask(
                client->extract(QStringLiteral("<p>page</p>"), noInstructions(), titleSchema));
            // Reaching this line means the extraction succeeded, which is right for the control
            // file alone. For any other recording it fails the row, so an error reply read as data
            // is noticed.
            QVERIFY2(name == "control-json-object.json", "only the control reply holds an object");
            QVERIFY(extraction.data.is_object());
        } catch (const AIClientException& error) {
            const QString text = error.toString();
            QVERIFY2(!text.contains(key), qPrintable(text));
            QVERIFY2(expected.isEmpty() || text.contains(expected), qPrintable(text));
            QVERIFY2(!text.contains("Thinking About"), qPrintable(text));
            // A reply that arrived with a token count was billed, usable or not.
            const Json reply = Json::parse(body.toStdString(), nullptr, false);
            // The body was parsed with exceptions off, so an HTML page gives a discarded value and
            // is_object() skips the check. The error is caught by reference, which keeps its real
            // type for the cast.
            if (status == 200 && reply.is_object() && reply.contains("usageMetadata"))
                QVERIFY(dynamic_cast<const BilledAIClientException*>(&error));
        }
        // Holds for success and failure alike: one extraction makes one request, whatever the
        // recorded reply contains.
        QCOMPARE(server.requests().size(), 1);
    }
    void parsing_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected"); // compact JSON, or the failure's text
        QTest::newRow("plain object") << R"({"a":1,"b":"x"})"
                                      << R"({"a":1,"b":"x"})";
        QTest::newRow("white space around") << "\n  {\"a\":1}  \n"
                                            << R"({"a":1})";
        QTest::newRow("markdown fence") << "```json\n{\"a\": 1}\n```"
                                        << R"({"a":1})";
        QTest::newRow("prose around") << "Here it is: {\"a\": {\"b\": 2}} hope it helps"
                                      << R"({"a":{"b":2}})";
        // An array is unwrapped when it holds exactly one object. With two there is no telling
        // which is meant, and the later row shows the failure.
        QTest::newRow("array of one object") << R"([{"a":1}])"
                                             << R"({"a":1})";
        // The first object is not silently taken. It fills columns 1 to 7 and a space follows, so
        // the error points at column 9, the second opening brace. The bracketed text is the JSON
        // library's own, and a library update may change it.
        QTest::newRow("two objects") << R"({"a":1} {"b":2})"
                                     << "ParsingException: Failed to parse Gemini response as "
                                        "JSON: [json.exception.parse_error.101] "
                                        "parse error at line 1, column 9: syntax error while "
                                        "parsing value - unexpected '{'; "
                                        "expected end of input\nRaw data: {\"a\":1} {\"b\":2}";
        // This text is valid JSON, so the failure comes from the check on the kind of value after
        // decoding and carries no parser position.
        QTest::newRow("array of two objects")
            << R"([{"a":1},{"b":2}])"
            << "ParsingException: Failed to parse Gemini response as JSON: the decoded value is a "
               "JSON "
               "array, not an object\nRaw data: [{\"a\":1},{\"b\":2}]";
        // A reply of white space counts as empty and not as unreadable, so it gives an
        // AIClientException without raw data instead of a ParsingException.
        QTest::newRow("blank") << "  \n " << withProvider("Empty response from Gemini API");
    }
    void parsing() {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QString actual;
        // Success and failure end up in one string, which lets a single column hold either the
        // compact JSON or the error text.
        try {
            actual = compactJson(GeminiClient::_parseResponse(replyWithText(reply)));
        } catch (const std::exception& error) {
            actual = errorText(error);
        }
        QCOMPARE(actual, expected);
    }

    void normalization_data() {
        QTest::addColumn<QString>("parsed");
        QTest::addColumn<FieldSchema>("schema");
        QTest::addColumn<QString>("expected");
        // The text "null" is recognised after trimming and in any letter case, yet a value that
        // stays keeps its spaces, as " kept " does. "N/A" is ordinary text. The schema names just
        // "a", so members outside the schema are converted too.
        QTest::newRow("null texts in any case")
            << R"({"a":"null","b":"Null","c":" NULL ","d":"N/A","e":" kept "})"
            << FieldSchema{{"a", "string"}}
            << R"({"a":null,"b":null,"c":null,"d":"N/A","e":" kept "})";
        // The rule also works inside nested values: the inner list ["null","b"] becomes ["b"]. A
        // map keeps its key with a null value, so a reader still sees that the member was there.
        QTest::newRow("list drops nulls, map keeps them")
            << R"({"l":["a","null",null,["null","b"]],"m":{"x":"null","y":1}})"
            << FieldSchema{{"l", "array"}} << R"({"l":["a",["b"]],"m":{"x":null,"y":1}})";
        // Members of the reply keep their order, and "title" and "c" are added behind them as
        // null. A false value counts as present and is not replaced.
        QTest::newRow("missing fields appended in schema order after extra keys")
            << R"({"extra":1,"b":false})"
            << FieldSchema{{"title", "string"}, {"b", "boolean"}, {"c", "number"}}
            << R"({"extra":1,"b":false,"title":null,"c":null})";
    }
    void normalization() {
        QFETCH(QString, parsed);
        QFETCH(FieldSchema, schema);
        QFETCH(QString, expected);
        const Json result =
            GeminiClient::_normalizeParsedData(Json::parse(parsed.toStdString()), schema);
        QCOMPARE(compactJson(result), expected);
    }

    // Real error bodies through the real HTTP path, sorted by the HTTP status (and the body's
    // machine-readable status and reason), never by what the message happens to say.
    void errorMapping_data() {
        QTest::addColumn<GeminiReply>("reply");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<std::optional<int>>("statusCode");
        const QString keyMessage =
            QStringLiteral("API key not valid. Please pass a valid API key.");
        // The status 400 alone would give the general message. The reason in the body's details
        // makes this a key error, as the row "400 that names the key" shows by lacking it.
        QTest::newRow("unknown key: 400 with reason API_KEY_INVALID")
            << GeminiReply::invalidKey() << withProvider("Invalid API key: " + keyMessage, 400)
            << std::optional<int>(400);
        QTest::newRow("401") << GeminiReply::error(401, "UNAUTHENTICATED", "Unauthenticated")
                             << withProvider("Invalid API key: Unauthenticated", 401)
                             << std::optional<int>(401);
        const QString quota = QStringLiteral(
            "You exceeded your current quota, please check your plan and billing details.");
        QTest::newRow("quota") << GeminiReply::error(429, "RESOURCE_EXHAUSTED", quota)
                               << withProvider("Quota exceeded: " + quota, 429)
                               << std::optional<int>(429);
        // Mentioning the key does not turn this into a key error: 429 decides, and the message is
        // quoted behind the quota prefix, which is why "Quota exceeded" appears twice.
        QTest::newRow("429 that names the key")
            << GeminiReply::error(429, "RESOURCE_EXHAUSTED", "Quota exceeded for this API key")
            << withProvider("Quota exceeded: Quota exceeded for this API key", 429)
            << std::optional<int>(429);
        QTest::newRow("400 that names the key")
            << GeminiReply::error(400, "INVALID_ARGUMENT", "The API key field is not allowed here")
            << withProvider("Gemini API error: The API key field is not allowed here", 400)
            << std::optional<int>(400);
        QTest::newRow("400 that names safety")
            << GeminiReply::error(400, "INVALID_ARGUMENT", "Invalid safety setting threshold")
            << withProvider("Gemini API error: Invalid safety setting threshold", 400)
            << std::optional<int>(400);
        const QString location = QStringLiteral("User location is not supported for the API use.");
        // Reported as a location problem for a 400 with the status FAILED_PRECONDITION. The next
        // row has "locations" in its message too, but with 403 and PERMISSION_DENIED it gets the
        // general text.
        QTest::newRow("location") << GeminiReply::error(400, "FAILED_PRECONDITION", location)
                                  << withProvider("Unsupported user location: " + location, 400)
                                  << std::optional<int>(400);
        const QString denied =
            QStringLiteral("Permission denied on resource 'projects/p/locations/us-central1'");
        QTest::newRow("403 that names a location")
            << GeminiReply::error(403, "PERMISSION_DENIED", denied)
            << withProvider("Gemini API error: " + denied, 403) << std::optional<int>(403);
        const QString internal = QStringLiteral("An internal error has occurred.");
        QTest::newRow("other") << GeminiReply::error(500, "INTERNAL", internal)
                               << withProvider("Gemini API error: " + internal, 500)
                               << std::optional<int>(500);
        // The server's message is quoted to the user, so the client replaces its own key in it
        // before building the error.
        QTest::newRow("key echoed by a gateway")
            << GeminiReply::error(401, "UNAUTHENTICATED", "API key " + apiKey + " not valid")
            << withProvider("Invalid API key: API key *** not valid", 401)
            << std::optional<int>(401);
        // With no error object to read, the message falls back to the HTTP status and its reason
        // phrase, and the page's own text is not shown.
        GeminiReply gatewayPage{testsupport::HttpResponse::html("<h1>Bad gateway</h1>", 502)};
        QTest::newRow("not an error body")
            << gatewayPage
            << withProvider("Gemini API error: Server answered with HTTP status 502 (Bad Gateway)",
                            502)
            << std::optional<int>(502);
        // A body is a proxy's to shape: members of unexpected kinds are read as absent.
        const QByteArray oddMembers =
            R"({"error":{"code":400,"message":"Bad request","status":400,"details":[)"
            R"({"@type":"type.googleapis.com/google.rpc.ErrorInfo","reason":7},)"
            R"({"@type":"type.googleapis.com/google.rpc.QuotaFailure",)"
            R"("violations":[{"quotaId":7,"quotaValue":[1]}]}]}})";
        // The message is a string and is still used, while the numeric status and reason are
        // ignored. Reading them as strings without a check would throw and hide the real answer.
        QTest::newRow("members of unexpected kinds")
            << GeminiReply{testsupport::HttpResponse::json(oddMembers, 400)}
            << withProvider("Gemini API error: Bad request", 400) << std::optional<int>(400);
    }
    void errorMapping() {
        QFETCH(GeminiReply, reply);
        QFETCH(QString, expected);
        QFETCH(std::optional<int>, statusCode);
        FakeGeminiServer server;
        server.enqueue(reply);
        ResponseCache cache;
        const auto client = AIClientFactory::create(
            apiKey, cache, singleRequest(server.baseUrl(), std::chrono::seconds(30)));
        const Failure failure = extractionFailure(*client);
        QCOMPARE(failure.text, expected);
        QVERIFY(failure.statusCode == statusCode);
        QVERIFY(!failure.text.contains(apiKey));
        // A failed request must leave nothing behind, or the next call for the same page would be
        // answered from the cache.
        QCOMPARE(cache.size(), 0);
    }

    // Failures that are not error bodies, each with the message the facade receives.
    void otherFailures_data() {
        QTest::addColumn<GeminiReply>("reply");
        QTest::addColumn<FieldSchema>("schema");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("requests");
        // Put before errors raised while the reply is read or the schema is checked, followed by
        // the inner error's own type and text. Empty replies and HTTP errors reach the caller
        // without this prefix.
        const QString wrapped = QStringLiteral("Failed to extract data using Gemini: ");
        QTest::newRow("blocked prompt")
            << GeminiReply::blockedPrompt("SAFETY") << titleSchema
            << withProvider(wrapped + "GeminiException: Response was blocked due to SAFETY") << 1;
        QTest::newRow("blocked prompt with message")
            << GeminiReply::blockedPrompt("OTHER", QStringLiteral("Not allowed")) << titleSchema
            << withProvider(wrapped +
                            "GeminiException: Response was blocked due to OTHER: Not allowed")
            << 1;
        QTest::newRow("blocked prompt echoing the key")
            << GeminiReply::blockedPrompt("OTHER", "Not allowed for " + apiKey) << titleSchema
            << withProvider(
                   wrapped +
                   "GeminiException: Response was blocked due to OTHER: Not allowed for ***")
            << 1;
        // The finish reason SAFETY is raised as a block of its own. Compare the next row, where an
        // unfamiliar reason is carried into the message for an empty reply, so a new value from
        // the service does not break the reader.
        QTest::newRow("candidate stopped for safety")
            << GeminiReply::stopped("SAFETY") << titleSchema
            << withProvider(wrapped + "GeminiException: Candidate was blocked due to SAFETY") << 1;
        QTest::newRow("unknown finish reason is no error")
            << GeminiReply::stopped("SOME_NEW_REASON") << titleSchema
            << withProvider("Empty response from Gemini API: finish reason SOME_NEW_REASON") << 1;
        QTest::newRow("no candidates") << GeminiReply::noCandidates() << titleSchema
                                       << withProvider("Empty response from Gemini API") << 1;
        // The check runs before anything is sent, so the queued reply stays unused and the
        // expected number of requests is 0.
        QTest::newRow("schema check, no request")
            << GeminiReply::text("{}") << FieldSchema{{"n", "int"}}
            << withProvider(
                   wrapped +
                   "Invalid argument(s): Invalid schema type \"int\" for field \"n\". Valid "
                   "types: string, number, integer, boolean, array, object, date, url, "
                   "email, text")
            << 0;
        QTest::newRow("no JSON in the reply")
            << GeminiReply::text("sorry") << titleSchema
            << withProvider(
                   wrapped +
                   "ParsingException: Failed to parse Gemini response as JSON: "
                   "[json.exception.parse_error.101] parse error at line 1, column 1: syntax "
                   "error while parsing value - invalid literal; last read: 's'\nRaw data: sorry")
            << 1;
        // Hostile replies: a body past the size cap, and nesting past the depth bound.
        QTest::newRow("reply over 1 MiB")
            << GeminiReply::text(QString(1100 * 1024, u'a')) << titleSchema
            << withProvider("Unexpected error during Gemini generation: reply too large (over "
                            "1 MiB)")
            << 1;
        // About 40,000 characters, well below the size cap, so the depth bound is what stops it.
        // The nesting is inside a JSON string, so the reply body itself parses and the second
        // parse, of the text, fails. Raw data in the message is cut to 200 characters and three
        // dots.
        const QString deepText = "{\"a\":" + QString(20'000, u'[') + QString(20'000, u']') + "}";
        QTest::newRow("reply text nested too deep")
            << GeminiReply::text(deepText) << titleSchema
            << withProvider(wrapped +
                            "ParsingException: Failed to parse Gemini response as JSON: "
                            "[json.exception.parse_error.101] parse error: nesting deeper than "
                            "512 levels\nRaw data: " +
                            deepText.left(200) + "...")
            << 1;
        // A number past a double's range is no JSON we can hold: it fails as unreadable text
        // does, never as an unexpected error, and an error body holding one is read by its status.
        QTest::newRow("reply text with a number past a double's range")
            << GeminiReply::text(R"({"title":1e999})") << titleSchema
            << withProvider(wrapped +
                            "ParsingException: Failed to parse Gemini response as JSON: "
                            "[json.exception.parse_error.101] parse error: "
                            "[json.exception.out_of_range.406] number overflow parsing '1e999'"
                            "\nRaw data: {\"title\":1e999}")
            << 1;
        // The overflowing number makes the whole body unreadable, including its message, so "Bad
        // value" is lost and the text comes from the HTTP status. The status code is still
        // reported.
        QTest::newRow("error body with a number past a double's range")
            << GeminiReply{testsupport::HttpResponse::json(
                   R"({"error":{"code":400,"message":"Bad value 1e999","status":"INVALID_ARGUMENT",)"
                   R"("details":[{"@type":"x","n":1e999}]}})",
                   400)}
            << titleSchema
            << withProvider("Gemini API error: Server answered with HTTP status 400 (Bad Request)",
                            400)
            << 1;
        // Here the brackets belong to the HTTP body itself and not to a string in it, so the first
        // parse fails. The error is therefore the general one, without raw data. About 200,000
        // bytes stay below the size cap.
        const QByteArray deepBody =
            R"({"candidates":[],"x":)" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}";
        QTest::newRow("reply body nested too deep")
            << GeminiReply{testsupport::HttpResponse::json(deepBody)} << titleSchema
            << withProvider("Unexpected error during Gemini generation: the reply body is not JSON")
            << 1;
    }
    void otherFailures() {
        QFETCH(GeminiReply, reply);
        QFETCH(FieldSchema, schema);
        QFETCH(QString, expected);
        QFETCH(int, requests);
        FakeGeminiServer server;
        server.enqueue(reply);
        ResponseCache cache;
        const auto client = AIClientFactory::create(
            apiKey, cache, singleRequest(server.baseUrl(), std::chrono::seconds(30)));
        QCOMPARE(extractionFailure(*client, schema).text, expected);
        // Compared after the failure text, this shows whether an error arose before sending (0) or
        // from the one answer (1).
        QCOMPARE(server.requests().size(), requests);
        QCOMPARE(cache.size(), 0);
    }

    void unreachableServer() {
        ResponseCache cache;
        const QString url = QStringLiteral("http://127.0.0.1:%1/v1beta").arg(closedPort());
        const auto client =
            AIClientFactory::create(apiKey, cache, singleRequest(url, std::chrono::seconds(30)));
        QCOMPARE(extractionFailure(*client).text,
                 withProvider("Unexpected error during Gemini generation: Connection refused"));
    }

    void timeLimitAbortsTheRequest() {
        FakeGeminiServer server;
        server.enqueue(GeminiReply::silent());
        // Replies are served in the order they were queued: the silent one uses up the first
        // request, and this one waits for the request made after the time limit.
        server.enqueue(GeminiReply::text(R"({"title":"late"})"));
        ResponseCache cache;
        const auto client = AIClientFactory::create(
            apiKey, cache, singleRequest(server.baseUrl(), std::chrono::seconds(1)));
        const Failure failure = extractionFailure(*client);
        QCOMPARE(failure.text, withProvider("Request timed out after 1 seconds"));
        // No answer arrived, so there is no HTTP status to report.
        QVERIFY(!failure.statusCode);
        // The client stays usable for the next request.
        const Json result =
            awaitTask(client->extractData("<p>other</p>", noInstructions(), titleSchema));
        QCOMPARE(compactJson(result), R"({"title":"late"})");
    }

    void successIsNormalisedAndCached() {
        FakeGeminiServer server;
        // The reply combines what the parsing and normalising tests check one by one: a code
        // fence, a "null" in a list, a null text in another letter case and a member outside the
        // schema.
        server.enqueue(GeminiReply::text(R"(```json
{"tags": ["a", "null"], "title": "NULL", "extra": 2}
```)"));
        ResponseCache cache;
        const auto client = AIClientFactory::create(
            apiKey, cache, singleRequest(server.baseUrl(), std::chrono::seconds(30)));
        const FieldSchema schema{{"title", "string"}, {"tags", "array"}, {"price", "number"}};
        const Json options{{"instructions", "x"}};

        const Json first = awaitTask(client->extractData("<p>page</p>", options, schema));
        // The list loses its "null", "NULL" becomes a real null, "extra" stays in place, and
        // "price", which the reply lacks, is added last.
        QCOMPARE(compactJson(first), R"({"tags":["a"],"title":null,"extra":2,"price":null})");
        // The entry is found by page, options, provider name and schema together, so these
        // arguments must equal those of the extraction above.
        const auto entry = cache.get("<p>page</p>", options, "Gemini", schema);
        QVERIFY(entry);
        // The cache keeps the reply as it arrived, fence and null texts included, next to the
        // normalised data that a later call returns.
        QCOMPARE(entry->rawResponse(),
                 "```json\n{\"tags\": [\"a\", \"null\"], \"title\": \"NULL\", \"extra\": 2}\n```");

        const Json second = awaitTask(client->extractData("<p>page</p>", options, schema));
        QVERIFY(second == first);
        // One request for two extractions proves that the second came from the cache. Equal data
        // alone would not, since a server can give the same answer twice.
        QCOMPARE(server.requests().size(), 1);
    }

    // A cached answer is returned before the schema is even checked.
    void cacheHitSkipsSchemaCheck() {
        FakeGeminiServer server;
        ResponseCache cache;
        // The type "int" is not a valid one, so an extraction that reached the schema check would
        // fail. This is what makes the success below meaningful.
        const FieldSchema invalid{{"n", "int"}};
        // Waiting for the store to finish makes sure the entry exists before the client looks for
        // it. The provider name has to be the one the client uses for its lookup.
        awaitTask(cache.store("<p>page</p>", noInstructions(), Json{{"n", 1}}, "Gemini",
                              "{\"n\":1}", invalid));
        const auto client = AIClientFactory::create(
            apiKey, cache, singleRequest(server.baseUrl(), std::chrono::seconds(30)));
        const Json result =
            awaitTask(client->extractData("<p>page</p>", noInstructions(), invalid));
        QCOMPARE(compactJson(result), R"({"n":1})");
        QCOMPARE(server.requests().size(), 0);
    }

    // The stand-in used by benchmarks and manual runs answers with every schema property.
    void fakeServerFollowsTheSchema() {
        FakeGeminiServer server;
        ResponseCache cache;
        const auto client = AIClientFactory::create(
            apiKey, cache, singleRequest(server.baseUrl(), std::chrono::seconds(30)));
        const FieldSchema schema{{"title", "string"}, {"price", "number"}, {"tags", "array"},
                                 {"link", "url"},     {"ok", "boolean"},   {"n", "integer"}};
        const QString page = QStringLiteral("<h1>Garden chair</h1><p>Sturdy teak seating</p>");
        // No reply was queued, so the fake server builds its answer from the response schema in
        // the request.
        const Json first = awaitTask(client->extractData(page, noInstructions(), schema));
        // Compares names and order at once: the members must come back in the order the schema
        // lists them, which needs a JSON type that keeps insertion order.
        QCOMPARE(QStringList({"title", "price", "tags", "link", "ok", "n"}), [&] {
            QStringList keys;
            for (const auto& item : first.items())
                keys << QString::fromStdString(item.key());
            return keys;
        }());
        QVERIFY(first["title"].is_string() && first["price"].is_number() &&
                first["tags"].is_array() && first["ok"].is_boolean() &&
                first["n"].is_number_integer());
        QVERIFY(QString::fromStdString(first["link"].get<std::string>()).startsWith("https://"));
        // A second, empty cache forces another request. The equal result then shows that the fake
        // server answers the same page and schema in the same way, so runs can be compared.
        ResponseCache fresh;
        const auto again = AIClientFactory::create(
            apiKey, fresh, singleRequest(server.baseUrl(), std::chrono::seconds(30)));
        QVERIFY(awaitTask(again->extractData(page, noInstructions(), schema)) == first);
    }
};

// Runs without a display. The QCoreApplication it creates provides the event loop that the client
// and the fake server share in this process.
QTEST_GUILESS_MAIN(TestGeminiResponse)
#include "test_gemini_response.moc"
