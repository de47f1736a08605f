/*
 * Checks how history entries, saved schemas and templates are written as JSON and read back, and
 * how an error text becomes the reason a user sees. Data functions build the written text or a
 * damaged record, and the test of the same name compares the outcome. Reading tests start from one
 * valid record of each kind, change a single key and expect either a record or
 * std::invalid_argument. The remaining tests cover round trips, defaults for absent values,
 * generated ids, and what an edited copy keeps.
 */
#include "data/models/scrape_history_model.h"
#include "domain/entities/failure_reason.h"
#include "domain/entities/saved_schema.h"
#include "domain/entities/scrape_template.h"

#include <QRegularExpression>
#include <QTest>

using namespace veltrane;
using tessivo::FieldSchema;
using tessivo::Json;
using tessivo::Timestamp;

namespace {

// The parse result is dereferenced unchecked, so the text must be a timestamp that parseIsoString
// accepts.
Timestamp at(const char* text) {
    return *tessivo::parseIsoString(QString::fromLatin1(text));
}

// "b" stands before "a" on purpose: code that sorted the fields by name would change the written
// JSON and fail the comparisons.
const FieldSchema orderedSchema{{QStringLiteral("b"), QStringLiteral("string")},
                                {QStringLiteral("a"), QStringLiteral("number")}};

// Gives a record that reads without error, as the base for tests that damage one key. Optional
// keys such as listMode are left out, so it also stands for an entry without them. A name other
// than the first two gets the template. resultData holds the text "null", not a JSON null.
Json validJson(const QString& record) {
    if (record == u"ScrapeHistory")
        return Json::parse(R"({"id":"h1","url":"https://a.test/","schema":{"b":"string"},)"
                           R"("customInstructions":"x","resultData":"null",)"
                           R"("timestamp":"2025-03-07T14:05:09.123"})");
    if (record == u"SavedSchema")
        return Json::parse(R"({"id":"s1","name":"N","schema":{"b":"string"},)"
                           R"("createdAt":"2025-03-07T14:05:09.123"})");
    return Json::parse(R"({"id":"t1","name":"N","schema":{"b":"string"},"customInstructions":"",)"
                       R"("createdAt":"2025-03-07T14:05:09.123","isPredefined":true})");
}

// The record read is dropped, since callers only need to know whether reading throws. The names
// are matched as in validJson, with the template as the last case.
void readBack(const QString& record, const Json& json) {
    if (record == u"ScrapeHistory")
        ScrapeHistoryModel::fromJson(json);
    else if (record == u"SavedSchema")
        SavedSchema::fromJson(json);
    else
        ScrapeTemplate::fromJson(json);
}

// Besides the grouping, the third group must start with 4 (the version) and the fourth with 8, 9,
// a or b (the variant). Upper-case digits do not match.
bool isVersion4Uuid(const QString& text) {
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return canonical.match(text).hasMatch();
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void jsonForms_data() {
        // The texts are compared whole, so key order, spacing and escaping are part of the stored
        // form and a change to any of them fails here.
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");

        // Instructions that are not set become a JSON null. The result is kept as text inside the
        // record, which is why its quotes come out escaped instead of as a nested object.
        const ScrapeHistory history(QStringLiteral("https://a.test/p?q=1"), orderedSchema,
                                    std::nullopt, QStringLiteral(R"({"title":"A","price":null})"),
                                    QStringLiteral("h1"), at("2025-03-07T14:05:09.123"));
        QTest::newRow("history, no instructions")
            << tessivo::compactJson(ScrapeHistoryModel::fromEntity(history).toJson())
            << QStringLiteral(
                   R"({"id":"h1","url":"https://a.test/p?q=1","schema":{"b":"string","a":"number"},)"
                   "\"customInstructions\":null,\"resultData\":\"{\\\"title\\\":\\\"A\\\","
                   "\\\"price\\\":null}\","
                   R"("timestamp":"2025-03-07T14:05:09.123"})");

        // An empty instruction text is written as "", distinct from the null of the row above. The
        // time keeps six decimals because its microseconds are not zero; times in whole
        // milliseconds are written with three.
        const ScrapeHistoryModel failed(QStringLiteral("u"), orderedSchema, QString(),
                                        QStringLiteral("null"), QStringLiteral("h2"),
                                        at("2025-03-07T14:05:09.123456"));
        QTest::newRow("history, failed URL, microseconds")
            << tessivo::compactJson(failed.toJson())
            << QStringLiteral(R"({"id":"h2","url":"u","schema":{"b":"string","a":"number"},)"
                              R"("customInstructions":"","resultData":"null",)"
                              R"("timestamp":"2025-03-07T14:05:09.123456"})");

        // The milliseconds are zero here, yet ".000" is still written.
        const SavedSchema schema(QStringLiteral("Products"), orderedSchema, QStringLiteral("s1"),
                                 at("2025-01-02T03:04:05.000"));
        QTest::newRow("saved schema")
            << tessivo::compactJson(schema.toJson())
            << QStringLiteral(
                   R"({"id":"s1","name":"Products","schema":{"b":"string","a":"number"},)"
                   R"("createdAt":"2025-01-02T03:04:05.000"})");

        // Line breaks and quotes in the instructions must be escaped. Unlike listMode,
        // isPredefined is written even when it is false.
        const ScrapeTemplate scrapeTemplate(QStringLiteral("T"), orderedSchema,
                                            QStringLiteral("Line one\n\"quoted\"\n"),
                                            QStringLiteral("t1"), at("2025-01-02T03:04:05.006"));
        QTest::newRow("template")
            << tessivo::compactJson(scrapeTemplate.toJson())
            << QStringLiteral(R"({"id":"t1","name":"T","schema":{"b":"string","a":"number"},)"
                              "\"customInstructions\":\"Line one\\n\\\"quoted\\\"\\n\","
                              R"("createdAt":"2025-01-02T03:04:05.006","isPredefined":false})");
    }

    // Absent when off, so entries written before the mode existed read as off.
    void listModeForms_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");

        // The last argument turns list mode on, which adds listMode as the final key after
        // createdAt.
        const SavedSchema schema(QStringLiteral("Cards"), orderedSchema, QStringLiteral("s1"),
                                 at("2025-01-02T03:04:05.000"), true);
        QTest::newRow("saved schema")
            << tessivo::compactJson(schema.toJson())
            << QStringLiteral(R"({"id":"s1","name":"Cards","schema":{"b":"string","a":"number"},)"
                              R"("createdAt":"2025-01-02T03:04:05.000","listMode":true})");
        // The two closing flags are isPredefined and then listMode. Both are plain bools, so
        // swapping them would compile and show only in the written text.
        const ScrapeTemplate scrapeTemplate(QStringLiteral("T"), orderedSchema, QString(),
                                            QStringLiteral("t1"), at("2025-01-02T03:04:05.006"),
                                            false, true);
        QTest::newRow("template")
            << tessivo::compactJson(scrapeTemplate.toJson())
            << QStringLiteral(R"({"id":"t1","name":"T","schema":{"b":"string","a":"number"},)"
                              R"("customInstructions":"","createdAt":"2025-01-02T03:04:05.006",)"
                              R"("isPredefined":false,"listMode":true})");
    }

    // Qt Test finds the rows by the function's name plus "_data", so this set needs its own
    // function although the body matches jsonForms.
    void listModeForms() {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        QCOMPARE(written, expected);
    }

    void listModeReadsBackAndSurvivesEdits() {
        const FieldSchema other{{QStringLiteral("z"), QStringLiteral("array")}};
        // Both values are tried, because a reader or a copy that always gave one of them would
        // pass with the other left out.
        for (const bool listMode : {false, true}) {
            const SavedSchema schema(QStringLiteral("S"), orderedSchema, std::nullopt, std::nullopt,
                                     listMode);
            QCOMPARE(SavedSchema::fromJson(schema.toJson()).listMode(), listMode);
            // copyWith has no parameter for list mode, so an edit has to carry the old value over.
            QCOMPARE(schema.copyWith(QStringLiteral("n"), other).listMode(), listMode);

            const ScrapeTemplate scrapeTemplate(QStringLiteral("T"), orderedSchema, QString(),
                                                std::nullopt, std::nullopt, false, listMode);
            QCOMPARE(ScrapeTemplate::fromJson(scrapeTemplate.toJson()).listMode(), listMode);
            QCOMPARE(scrapeTemplate.copyWith(QStringLiteral("n"), other, QString()).listMode(),
                     listMode);
        }
        // These base records have no listMode key at all, and must read as off instead of failing.
        QVERIFY(!SavedSchema::fromJson(validJson(QStringLiteral("SavedSchema"))).listMode());
        QVERIFY(!ScrapeTemplate::fromJson(validJson(QStringLiteral("ScrapeTemplate"))).listMode());
    }

    void jsonForms() {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        QCOMPARE(written, expected);
    }

    void roundTripsKeepEveryField() {
        // The address has a letter outside ASCII and the instructions hold quotes, so both
        // encoding and escaping are exercised. The id is left to the constructor.
        const ScrapeHistoryModel history(QStringLiteral("https://ü.test/"), orderedSchema,
                                         QStringLiteral("Only \"prices\", please"),
                                         QStringLiteral("null"), std::nullopt,
                                         at("2025-03-07T14:05:09.123456"));
        // Goes through UTF-8 text, as a stored entry does, and not just from one JSON object to
        // another.
        const auto historyBack = ScrapeHistoryModel::fromJson(
            Json::parse(tessivo::toUtf8(tessivo::compactJson(history.toJson()))));
        // The cast selects the comparison of the ScrapeHistory base for the record read back.
        QCOMPARE(static_cast<const ScrapeHistory&>(historyBack), history);
        // The text "null" must stay a text of four letters and not turn into a missing value.
        QCOMPARE(historyBack.resultData(), QStringLiteral("null"));
        // Comparing the names as a list makes their order count.
        QCOMPARE(historyBack.schema().names(),
                 (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

        const SavedSchema schema(QStringLiteral("S"), orderedSchema);
        QCOMPARE(SavedSchema::fromJson(schema.toJson()), schema);

        // isPredefined is true here, so a reader that fell back to false would fail.
        const ScrapeTemplate scrapeTemplate(QStringLiteral("T"), orderedSchema, QString(),
                                            QStringLiteral("tmpl_x"), std::nullopt, true);
        QCOMPARE(ScrapeTemplate::fromJson(scrapeTemplate.toJson()), scrapeTemplate);
    }

    // Each key of each record removed, set to null, or given a value of the wrong kind.
    void fromJsonTolerances_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reads");

        // For each record, the keys of the base that may be missing or null. A key not listed here
        // is required, so a newly tolerated key of the base has to be added.
        const QList<std::pair<QString, QStringList>> tolerant{
            {QStringLiteral("ScrapeHistory"),
             {QStringLiteral("id"), QStringLiteral("customInstructions")}},
            {QStringLiteral("SavedSchema"), {}},
            {QStringLiteral("ScrapeTemplate"), {QStringLiteral("isPredefined")}},
        };
        for (const auto& [record, absentAllowed] : tolerant) {
            const Json valid = validJson(record);
            for (const auto& [key, value] : valid.items()) {
                const QString name = tessivo::fromUtf8(key);
                const bool allowed = absentAllowed.contains(name);
                // Three rows for each key: 6 keys for history, 4 for the schema and 6 for the
                // template make 48. ScrapeHistory.id reads when missing or null but fails as a
                // number, while url fails in all three cases. No key of these records accepts a
                // number. qstrcmp compares the characters, where == would compare pointers.
                for (const char* change : {"missing", "null", "number"}) {
                    QTest::addRow("%s.%s %s", qPrintable(record), key.c_str(), change)
                        << record << name << QString::fromLatin1(change)
                        << (allowed && qstrcmp(change, "number") != 0);
                }
            }
        }
        // From here on the change column holds JSON text to parse, not one of the three words used
        // above.
        QTest::newRow("schema value not a text")
            << QStringLiteral("SavedSchema") << QStringLiteral("schema")
            << QStringLiteral(R"({"a":1})") << false;
        QTest::newRow("schema not an object")
            << QStringLiteral("ScrapeTemplate") << QStringLiteral("schema")
            << QStringLiteral(R"(["a"])") << false;
        QTest::newRow("timestamp not a date")
            << QStringLiteral("ScrapeHistory") << QStringLiteral("timestamp")
            << QStringLiteral(R"("yesterday")") << false;
        // Reading accepts more than writing produces: a time marked as UTC, and in the next row a
        // date without a time.
        QTest::newRow("createdAt in UTC")
            << QStringLiteral("SavedSchema") << QStringLiteral("createdAt")
            << QStringLiteral(R"("2025-03-07T14:05:09Z")") << true;
        QTest::newRow("createdAt as a date alone")
            << QStringLiteral("ScrapeTemplate") << QStringLiteral("createdAt")
            << QStringLiteral(R"("2025-03-07")") << true;
        // The text "true" is not converted to a bool.
        QTest::newRow("isPredefined as text")
            << QStringLiteral("ScrapeTemplate") << QStringLiteral("isPredefined")
            << QStringLiteral(R"("true")") << false;
        // listMode is not in the base records, so the loop over their keys never reaches it. These
        // rows add it: null counts as off, and a text is refused.
        for (const QString& record :
             {QStringLiteral("SavedSchema"), QStringLiteral("ScrapeTemplate")}) {
            QTest::addRow("%s listMode null", qPrintable(record))
                << record << QStringLiteral("listMode") << QStringLiteral("null") << true;
            QTest::addRow("%s listMode as text", qPrintable(record))
                << record << QStringLiteral("listMode") << QStringLiteral(R"("true")") << false;
        }
        // The same rule for the three run settings of a history entry.
        for (const QString& key : {QStringLiteral("listMode"), QStringLiteral("useJavaScript"),
                                   QStringLiteral("leanPageText")}) {
            QTest::addRow("ScrapeHistory %s null", qPrintable(key))
                << QStringLiteral("ScrapeHistory") << key << QStringLiteral("null") << true;
            QTest::addRow("ScrapeHistory %s as text", qPrintable(key))
                << QStringLiteral("ScrapeHistory") << key << QStringLiteral(R"("true")") << false;
        }
        // Counts must be whole numbers that are not negative, so "3" in quotes, 2.5 and -1 all
        // fail. followNext has an upper limit as well: 20 reads and 1001 does not. pages must be
        // an array whose items each have a url; items may be left out but not be negative.
        const QList<std::tuple<const char*, const char*, bool>> listing{
            {"requests", "3", true},
            {"requests", "-1", false},
            {"requests", "\"3\"", false},
            {"requests", "2.5", false},
            {"lostParts", "-2", false},
            {"followNext", "1001", false},
            {"followNext", "20", true},
            {"pages", "{\"url\":\"x\"}", false},
            {"pages", "[{\"items\":2}]", false},
            {"pages", "[{\"url\":\"https://a.test/\",\"items\":-1}]", false},
            {"pages", "[{\"url\":\"https://a.test/\"}]", true},
            {"walkEnd", "[1]", false},
        };
        // The value is part of the row name, which keeps rows for the same key apart in the test
        // output.
        for (const auto& [key, value, reads] : listing)
            QTest::addRow("ScrapeHistory %s %s", key, value)
                << QStringLiteral("ScrapeHistory") << QString::fromLatin1(key)
                << QString::fromLatin1(value) << reads;
        // A key the reader does not know must not make the entry unreadable, whatever its value
        // holds.
        QTest::newRow("unknown key ignored")
            << QStringLiteral("ScrapeHistory") << QStringLiteral("extra")
            << QStringLiteral(R"({"x":[1]})") << true;
    }

    void fromJsonTolerances() {
        QFETCH(QString, record);
        QFETCH(QString, key);
        QFETCH(QString, change);
        QFETCH(bool, reads);

        Json json = validJson(record);
        const std::string name = tessivo::toUtf8(key);
        // The three words are handled first; anything else is parsed as JSON. A key missing from
        // the base is added by the assignment, as happens with listMode.
        if (change == u"missing")
            json.erase(name);
        else if (change == u"null")
            json[name] = nullptr;
        else if (change == u"number")
            json[name] = 7;
        else
            json[name] = Json::parse(tessivo::toUtf8(change));

        // Only std::invalid_argument counts as a refusal. An exception of another type leaves the
        // function and fails the test, so readers have to report bad input with this one.
        bool threw = false;
        try {
            readBack(record, json);
        } catch (const std::invalid_argument&) {
            threw = true;
        }
        QCOMPARE(threw, !reads);
    }

    void notAnObjectFails() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ScrapeHistoryModel::fromJson(Json::array()));
        // Json("{}") is a JSON text that holds two braces, not an empty object, so it must be
        // refused. The line below passes a JSON null.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SavedSchema::fromJson(Json("{}")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ScrapeTemplate::fromJson(Json()));
    }

    void absentValuesReadAsSpecified() {
        Json history = validJson(QStringLiteral("ScrapeHistory"));
        history.erase("id");
        history["customInstructions"] = nullptr;
        // The same JSON is read twice: an entry without an id gets a new random one at each
        // reading, not one derived from its content.
        const auto first = ScrapeHistoryModel::fromJson(history);
        const auto second = ScrapeHistoryModel::fromJson(history);
        QVERIFY(isVersion4Uuid(first.id()));
        QVERIFY(first.id() != second.id());
        QVERIFY(!first.customInstructions());

        // Missing instructions must read like the null tested just before: not set, as opposed to
        // empty.
        history.erase("customInstructions");
        QVERIFY(!ScrapeHistoryModel::fromJson(history).customInstructions());
        // Entries written before failures kept their reason have none; a failure's reason
        // comes back as written and is written only when there is one.
        QVERIFY(!ScrapeHistoryModel::fromJson(history).errorMessage());
        QVERIFY(!ScrapeHistoryModel::fromJson(history).toJson().contains("errorMessage"));
        // The key stays in this object for the readings below, which therefore all carry a failure
        // reason.
        history["errorMessage"] = "Invalid API key: API key not valid.";
        const auto failed = ScrapeHistoryModel::fromJson(history);
        QCOMPARE(failed.errorMessage(), QStringLiteral("Invalid API key: API key not valid."));
        QVERIFY(ScrapeHistoryModel::fromJson(failed.toJson()) == failed);

        // The run's settings: none in entries recorded before they were kept (and none
        // written for them); all three written when known, and a missing one reads as off.
        QVERIFY(!failed.runSettings());
        QVERIFY(!failed.toJson().contains("listMode"));
        // withRunSettings returns a changed record and fromEntity makes it writable again. The
        // expected ending is 58 characters long, closing brace included, so the check also fixes
        // the three settings as the last keys, in this order.
        const auto kept = ScrapeHistoryModel::fromEntity(
            failed.withRunSettings(ScrapeHistory::RunSettings{true, false, true}));
        QCOMPARE(tessivo::compactJson(kept.toJson()).right(58),
                 QStringLiteral(R"("listMode":true,"useJavaScript":false,"leanPageText":true})"));
        QVERIFY(ScrapeHistoryModel::fromJson(kept.toJson()) == kept);
        // A single known setting is enough for the entry to have run settings; the two that are
        // absent become false.
        history["useJavaScript"] = true;
        QCOMPARE(ScrapeHistoryModel::fromJson(history).runSettings(),
                 (ScrapeHistory::RunSettings{false, true, false}));

        // How a list was read: written for lists only, and read back as written.
        QVERIFY(!kept.toJson().contains("requests"));
        // The report has to be filled before withListing is called. It describes a list that was
        // read incompletely: one part lost, two pages read and the walk ended at the third.
        tessivo::ListingReport listing;
        listing.requests = 9;
        listing.lostParts = 1;
        listing.pages = {{QStringLiteral("https://a.test/list"), 25},
                         {QStringLiteral("https://a.test/list?page=2"), 20}};
        listing.walkEnd = QStringLiteral("Page 3 of the listing could not be read (x): gone");
        // Starts from the entry that already has settings and replaces them, this time with a
        // fourth value, which must survive the round trip too.
        const auto read = ScrapeHistoryModel::fromEntity(
            kept.withRunSettings(ScrapeHistory::RunSettings{true, false, false, 10})
                .withListing(listing));
        QVERIFY(ScrapeHistoryModel::fromJson(read.toJson()) == read);
        // The warning joins two causes with "; ": the lost part, in the singular for a count of 1,
        // and then walkEnd word for word. The number of requests and the items per page do not
        // appear in it.
        QCOMPARE(read.listingWarning(),
                 QStringLiteral("The page was cut: 1 part of it gave no records, as the model's "
                                "reply could not hold them; Page 3 of the listing could not be "
                                "read (x): gone"));

        Json scrapeTemplate = validJson(QStringLiteral("ScrapeTemplate"));
        // The base says true, so reading false shows that the default applies once the key is
        // gone.
        scrapeTemplate.erase("isPredefined");
        QVERIFY(!ScrapeTemplate::fromJson(scrapeTemplate).isPredefined());
    }

    // What the user reads of a failure: its first line, no class names, never the key.
    void failureReasons_data() {
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("reason");
        // The leading class name and its colon go, and the text ends at the first line break,
        // which drops the provider and status.
        QTest::newRow("model refusal") << "AIClientException: Invalid API key: API key not "
                                          "valid.\nProvider: Gemini (Status: 401)"
                                       << "Invalid API key: API key not valid.";
        // A class name in the middle of the line is removed as well: "Gemini: ParsingException:
        // Failed" becomes "Gemini: Failed", while the messages on both sides stay.
        QTest::newRow("nested class names")
            << "AIClientException: Failed to extract data using Gemini: ParsingException: Failed "
               "to parse Gemini response as JSON: bad\nRaw data: x\nProvider: Gemini"
            << "Failed to extract data using Gemini: Failed to parse Gemini response as JSON: bad";
        QTest::newRow("page fetch")
            << "ScrapingException: HTTP request failed with status 404\nContext: Response body: "
               "Not found\nFailed URL: https://a.test/ (Status: 404)"
            << "HTTP request failed with status 404";
        // The key stands in the first line, so cutting the later lines would not remove it. It is
        // replaced by three asterisks.
        QTest::newRow("echoed key") << "AIClientException: Gemini API error: bad key "
                                       "AIzaSy-secret\nProvider: Gemini"
                                    << "Gemini API error: bad key ***";
    }

    void failureReasons() {
        QFETCH(QString, errorText);
        QFETCH(QString, reason);
        // The same key is passed for every row; where the text does not contain it, the reason
        // must come out unaffected.
        QCOMPARE(failureReason(errorText, QStringLiteral("AIzaSy-secret")), reason);
    }

    void newRecordsGetDistinctVersion4Ids() {
        // Both entries get identical arguments, so an id computed from the content would be the
        // same twice.
        const ScrapeHistory a(QStringLiteral("u"), {}, std::nullopt, QStringLiteral("null"));
        const ScrapeHistory b(QStringLiteral("u"), {}, std::nullopt, QStringLiteral("null"));
        const SavedSchema schema(QStringLiteral("n"), {});
        const ScrapeTemplate scrapeTemplate(QStringLiteral("n"), {}, QString());
        const QStringList ids{a.id(), b.id(), schema.id(), scrapeTemplate.id()};
        for (const QString& id : ids)
            QVERIFY2(isVersion4Uuid(id), qPrintable(id));
        // A set drops duplicates, so a size of 4 means that no two ids are equal, across record
        // kinds too.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 4);
        QVERIFY(!scrapeTemplate.isPredefined());
    }

    void copiesKeepIdentity() {
        const FieldSchema other{{QStringLiteral("z"), QStringLiteral("array")}};

        const SavedSchema schema(QStringLiteral("old"), orderedSchema);
        // copyWith takes only what the user can edit; the id and creation time must come from the
        // original, so the copy can stand for the same entry.
        const SavedSchema editedSchema = schema.copyWith(QStringLiteral("new"), other);
        QCOMPARE(editedSchema.id(), schema.id());
        QCOMPARE(editedSchema.createdAt(), schema.createdAt());
        QCOMPARE(editedSchema.name(), QStringLiteral("new"));
        QCOMPARE(editedSchema.schema(), other);

        // Run for both values, so that a copy which reset the flag to its default would be caught.
        for (const bool predefined : {false, true}) {
            // The creation time is set well in the past: a copy stamped with the time of the edit
            // could not match it by chance.
            const ScrapeTemplate scrapeTemplate(QStringLiteral("old"), orderedSchema,
                                                QStringLiteral("old"), std::nullopt,
                                                at("2020-01-01T00:00:00.000"), predefined);
            const ScrapeTemplate edited =
                scrapeTemplate.copyWith(QStringLiteral("new"), other, QStringLiteral("new"));
            QCOMPARE(edited.id(), scrapeTemplate.id());
            QCOMPARE(edited.createdAt(), scrapeTemplate.createdAt());
            QCOMPARE(edited.isPredefined(), predefined);
            QCOMPARE(edited.name(), QStringLiteral("new"));
            QCOMPARE(edited.schema(), other);
            QCOMPARE(edited.customInstructions(), QStringLiteral("new"));
        }
    }
};

// These tests need no window, so the main function creates only a core application and they run
// without a display.
QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
