/*
 * Pins down the text and JSON that the library hands to its users: scraping results, exception
 * messages, plain and escaped JSON, ISO date-times and log lines. Most checks compare whole
 * strings, so a change of wording, key order or number of digits fails here. The table-driven
 * tests pair a _data method, which fills the rows, with a method of the same name that runs once
 * per row. Two tests touch state of the whole process, the TZ variable and the output streams.
 */
#include <tessivo/date_time.h>
#include <tessivo/exceptions.h>
#include <tessivo/logger.h>
#include <tessivo/scraping_result.h>

#include <QTemporaryFile>
#include <QTest>
#include <ctime>

#include "captured_log.h"

using namespace tessivo;
using namespace std::chrono_literals;

class TestResultsAndLogging : public QObject {
    Q_OBJECT

private slots:
    void failedResultJson() {
        // The duration is cut to whole milliseconds, not rounded: 1999 us is reported as 1 ms.
        const ScrapingResult result(QStringLiteral("https://a.test/x"), false, 1999us, std::nullopt,
                                    QStringLiteral("ScrapingException: boom"));
        const Json json = result.toJson();
        std::vector<std::string> keys;
        for (const auto& [k, v] : json.items())
            keys.push_back(k);
        // Compared as a list, so the order of the keys is part of the contract and not just their
        // presence.
        QCOMPARE(keys, (std::vector<std::string>{"success", "data", "error", "metadata"}));
        QVERIFY(json["data"].is_null());
        QVERIFY(json["error"] == "ScrapingException: boom");
        const Json& meta = json["metadata"];
        std::vector<std::string> metaKeys;
        for (const auto& [k, v] : meta.items())
            metaKeys.push_back(k);
        QCOMPARE(metaKeys, (std::vector<std::string>{"scrapingTimeMs", "aiProvider", "providerCode",
                                                     "url", "timestamp", "fieldCount", "fieldNames",
                                                     "hasData", "hasError"}));
        QVERIFY(meta["scrapingTimeMs"] == 1);
        QVERIFY(meta["aiProvider"] == "Google Gemini");
        QVERIFY(meta["providerCode"] == "gemini");
        QVERIFY(meta["fieldCount"] == 0);
        // With no data the field names are still an empty array, not null, so a reader can loop
        // over them without a check.
        QVERIFY(meta["fieldNames"].is_array() && meta["fieldNames"].empty());
        QVERIFY(meta["hasData"] == false);
        QVERIFY(meta["hasError"] == true);
        QCOMPARE(
            result.toString(),
            QStringLiteral("ScrapingResult(success: false, url: https://a.test/x, "
                           "provider: Google Gemini, error: ScrapingException: boom, time: 1ms)"));
    }

    void successfulResult() {
        // Success alone does not mean data: an empty object counts as no data and has no fields.
        const ScrapingResult empty(QStringLiteral("u"), true, 5000us, Json::object());
        QCOMPARE(empty.hasData(), false);
        QCOMPARE(empty.fieldCount(), 0);

        Json data = Json::object();
        data["title"] = "T";
        data["price"] = 3.5;
        const ScrapingResult result(QStringLiteral("u"), true, 12345us, data);
        QVERIFY(result.hasData());
        // The names come in the order of insertion. Sorted keys would put price before title.
        QCOMPARE(result.fieldNames(), (QStringList{"title", "price"}));
        QVERIFY(result.toJson()["metadata"]["hasError"] == false);
        // A successful result prints its field count where a failed one prints its error. 12345 us
        // is cut to 12 ms.
        QCOMPARE(result.toString(),
                 QStringLiteral("ScrapingResult(success: true, url: u, provider: "
                                "Google Gemini, fields: 2, time: 12ms)"));
        QVERIFY(result == result);
        const ScrapingResult copy = result;
        QVERIFY(copy == result);
        // Equal results must have equal hashes, or a hash container could miss a copy of a stored
        // result.
        QCOMPARE(copy.hash(), result.hash());
    }

    // The texts are built while the table is filled, because each row needs another exception
    // type. The test method then only compares two strings.
    void exceptionTextForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("scraping with status and context")
            << ScrapingException("HTTP request failed with status 404", "u", 404,
                                 "Response body: Not found")
                   .toString()
            << "ScrapingException: HTTP request failed with status 404\nContext: Response body: "
               "Not found\nFailed URL: u (Status: 404)";
        QTest::newRow("scraping bare")
            << ScrapingException("Network connection failed", "u").toString()
            << "ScrapingException: Network connection failed\nFailed URL: u";
        // The label is printed even when the URL is empty, so the expected text ends with a space.
        QTest::newRow("url validation")
            << URLValidationException("URL cannot be empty", "").toString()
            << "URLValidationException: URL cannot be empty\nInvalid URL: ";
        QTest::newRow("schema") << SchemaValidationException("Schema cannot be empty").toString()
                                << "SchemaValidationException: Schema cannot be empty";
        QTest::newRow("javascript") << JavaScriptScrapingException("m", "u", "c").toString()
                                    << "JavaScriptScrapingException: m\nContext: c\nFailed URL: u";
        QTest::newRow("timeout")
            << TimeoutException("HTTP request timed out", 30s, "HTTP GET request to u").toString()
            << "TimeoutException: HTTP request timed out\nOperation: HTTP GET request to "
               "u\nTimeout: 30s";
        QTest::newRow("ai client") << AIClientException("m", "Gemini", 429).toString()
                                   << "AIClientException: m\nProvider: Gemini (Status: 429)";
        // 200 characters is the longest raw data printed whole. The next row has 201 and gets the
        // first 200 followed by "...".
        QTest::newRow("parsing 200") << ParsingException("m", QString(200, u'x')).toString()
                                     << "ParsingException: m\nRaw data: " + QString(200, u'x');
        QTest::newRow("parsing 201")
            << ParsingException("m", QString(201, u'x')).toString()
            << "ParsingException: m\nRaw data: " + QString(200, u'x') + "...";
        QTest::newRow("batch") << BatchProcessingException("m", 0, 2).toString()
                               << "BatchProcessingException: m\nProcessed: 0/2";
        QTest::newRow("argument") << ArgumentError("URLs list cannot be empty").toString()
                                  << "Invalid argument(s): URLs list cannot be empty";
        QTest::newRow("plain") << PlainException("x").toString() << "Exception: x";
    }
    void exceptionTextForms() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // Plain text leaves out the quotes around keys and strings, so it is for people to read and
    // cannot be parsed back as JSON.
    void plainTextOfJson() {
        const Json value = Json::parse(
            R"([{"type":"Event","name":"Conference","n":3,"x":1.5,"b":true,"z":null}])");
        QCOMPARE(
            plainText(value),
            QStringLiteral("[{type: Event, name: Conference, n: 3, x: 1.5, b: true, z: null}]"));
    }

    void jsonStringEscapingMatchesCompactDumps() {
        // The sample with a NUL is built with an explicit length, because a plain C string would
        // end at that character and lose what follows.
        const std::string samples[] = {"",
                                       "plain",
                                       "quote \" and \\ backslash",
                                       "\b\f\n\r\t",
                                       std::string("nul \0 and \x01\x1f\x7f", 12),
                                       "caf\u00e9 \u65e5\u672c \U0001F600",
                                       "</script>"};
        for (const std::string& sample : samples) {
            std::string escaped;
            appendJsonString(escaped, sample);
            // The library's own dump is the reference, so appendJsonString must give the same
            // bytes, quotes included, for control characters, non-ASCII text and the slash in
            // "</script>".
            QCOMPARE(escaped, Json(sample).dump());
        }
    }

    // The written form has three fraction digits, or six when the microseconds need them. Shorter
    // input is filled up with zeros, so an hour alone becomes a full time.
    void isoDateTimeRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("millis") << "2025-03-04T15:06:07.123"
                                << "2025-03-04T15:06:07.123";
        QTest::newRow("micros") << "2025-03-04T15:06:07.123456"
                                << "2025-03-04T15:06:07.123456";
        QTest::newRow("zero micros dropped") << "2025-03-04T15:06:07.123000"
                                             << "2025-03-04T15:06:07.123";
        QTest::newRow("no fraction") << "2025-03-04T15:06:07"
                                     << "2025-03-04T15:06:07.000";
        QTest::newRow("date alone") << "2025-03-04"
                                    << "2025-03-04T00:00:00.000";
        QTest::newRow("hours alone") << "2025-03-04T15"
                                     << "2025-03-04T15:00:00.000";
        QTest::newRow("basic form") << "20250304T150607"
                                    << "2025-03-04T15:06:07.000";
        QTest::newRow("space, comma") << "2025-03-04 15:06:07,5"
                                      << "2025-03-04T15:06:07.500";
        // Digits past the sixth are dropped. Rounding .123456789 would give .123457 instead.
        QTest::newRow("nanoseconds cut") << "2025-03-04T15:06:07.123456789"
                                         << "2025-03-04T15:06:07.123456";
        // 24:00 is midnight at the end of the day. 2025 is not a leap year, so the day after 28
        // February is 1 March.
        QTest::newRow("end of day") << "2025-02-28T24:00"
                                    << "2025-03-01T00:00:00.000";
    }
    void isoDateTimeRoundTrip() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const auto parsed = parseIsoString(text);
        QVERIFY(parsed);
        QCOMPARE(toIsoString(*parsed), written);
    }

    // Texts with a zone name one instant, so these compare microseconds since the epoch. 1 s and 1
    // us make 1000001, and 02:00 at +02:00 is midnight UTC, so 0.
    void isoDateTimeZonesAndGarbage() {
        const auto utc = parseIsoString(u"1970-01-01T00:00:01.000001Z");
        QVERIFY(utc);
        QCOMPARE(utc->time_since_epoch().count(), 1000001);
        const auto offset = parseIsoString(u"1970-01-01T02:00:00+02:00");
        QVERIFY(offset);
        QCOMPARE(offset->time_since_epoch().count(), 0);
        const auto basicOffset = parseIsoString(u"19700101T0530+0530");
        QVERIFY(basicOffset);
        QCOMPARE(basicOffset->time_since_epoch().count(), 0);
        // Each text breaks one rule, such as a month 13, a 29 February outside a leap year, a
        // minute 60 or a "T" with no time after it. Hour 24 is accepted only as 24:00, so 24:01
        // fails.
        for (const char16_t* bad :
             {u"yesterday", u"2025-13-40T10:00:00", u"2025-02-29", u"2025-03-04T24:01",
              u"2025-03-04T12:60", u"2025-03-04T", u"2025-03-04T10:00+24:00"})
            QVERIFY2(!parseIsoString(bad), qPrintable(QString::fromUtf16(bad)));
    }

    // Local times that a clock change skips read as the wall clock shows them after the change.
    void isoLocalTimesAcrossClockChanges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        // In Berlin the clocks go from 02:00 to 03:00 on this day, so 02:30 does not exist. It is
        // read as 03:30 summer time, two hours ahead of UTC, which gives 01:30.
        QTest::newRow("in the spring gap") << "2025-03-30T02:30:00.000"
                                           << "2025-03-30T01:30:00.000";
        // Midnight lies before the change, so the winter offset of one hour still applies and the
        // instant falls on the day before in UTC.
        QTest::newRow("gap, date alone") << "2025-03-30"
                                         << "2025-03-29T23:00:00.000";
        QTest::newRow("summer") << "2025-07-01T12:00"
                                << "2025-07-01T10:00:00.000";
    }
    void isoLocalTimesAcrossClockChanges() {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        // A null array means that TZ was not set. This is kept apart from an empty value, so that
        // the variable can be put back exactly as it was.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // The C library keeps its own copy of the zone, so a changed TZ counts only after tzset.
        // The same holds for the restore below.
        tzset();
        const auto parsed = parseIsoString(text);
        // The "Z" makes this instant independent of the zone under test.
        const auto expected = parseIsoString(QString(utc + u'Z'));
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
        // The checks come after TZ is restored, because a failing check returns at once and would
        // leave Berlin time to the tests that follow.
        QVERIFY(parsed);
        QCOMPARE(parsed->time_since_epoch().count(), expected->time_since_epoch().count());
    }

    void logLinesGoToTheirStreams() {
        testsupport::CapturedLog streams;
        bool built = false;
        // The message is passed as a function, and it must not be called while debug lines are
        // hidden. This spares callers the cost of building text that nobody sees.
        Logger::scoped("Tessivo").debug([&] {
            built = true;
            return QStringLiteral("hidden");
        });
        Logger::debug("also hidden");
        Logger::scoped("Tessivo").info("Starting extraction for URL: u");
        Logger::warning("careful");
        Logger::scoped("WebScraper").error("failed", QStringLiteral("ScrapingException: x"));
        Logger::error("with trace", std::nullopt, QStringLiteral("#0 main"));

        QVERIFY(!built);
        const QStringList out = streams.out().split(u'\n', Qt::SkipEmptyParts);
        const QStringList err = streams.err().split(u'\n', Qt::SkipEmptyParts);
        // Of the six calls above, the two debug ones print nothing, and info and warning go to
        // standard output.
        QCOMPARE(out.size(), 2);
        // Allows three or six fraction digits, since the time of the call may or may not have
        // microseconds to show.
        const QRegularExpression line(QStringLiteral(
            R"(^\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?\] \[INFO\] Tessivo: Starting extraction for URL: u$)"));
        QVERIFY2(line.match(out[0]).hasMatch(), qPrintable(out[0]));
        QVERIFY(out[1].endsWith("] [WARN] careful"));
        // Two errors give three lines, because a stack trace goes on a line of its own without
        // time or level.
        QCOMPARE(err.size(), 3);
        QVERIFY(err[0].endsWith("] [ERROR] WebScraper: failed | Error: ScrapingException: x"));
        QVERIFY(err[1].endsWith("] [ERROR] with trace"));
        QCOMPARE(err[2], QStringLiteral("Stack trace: #0 main"));
    }
};

QTEST_GUILESS_MAIN(TestResultsAndLogging)
#include "test_results_and_logging.moc"
