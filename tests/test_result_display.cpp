// The result viewer's rows for each kind of result, and the result's export to files.
#include "data/export/result_format.h"
#include "presentation/widgets/result_actions.h"
#include "presentation/widgets/result_rows_model.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veltrane;

namespace {

// One row per line: kind, depth and text, e.g. "label 0 TAGS".
QStringList linesOf(const ResultRowsModel& model) {
    QStringList lines;
    // The text goes in last, so a percent sign inside a value is not taken for a placeholder.
    // Trimming drops the space a divider's empty text would leave, giving "divider 1"; it also
    // means spaces at the end of a value are not compared.
    for (const auto& row : model.rows())
        lines << QStringLiteral("%1 %2 %3").arg(row.kind).arg(row.depth).arg(row.text).trimmed();
    return lines;
}

// A result of one record per text, as the history stores them ("null" for a failure), with
// the URLs https://a.test/, https://b.test/, ... in order.
void fill(RunResult& run, const QStringList& texts) {
    // Clearing first lets a test fill the same run again while a model or the actions still point
    // at it.
    run.clear();
    // Adding to a char16_t gives a wider integer, hence the cast back: i = 0 gives "a", i = 2
    // gives "c". The letters run out after 26 texts.
    for (qsizetype i = 0; i < texts.size(); ++i)
        run.addEntry(QStringLiteral("https://%1.test/").arg(QChar(char16_t(u'a' + i))), texts[i]);
}

// Returned by value, since the run it is taken from ends with this function.
ExtractionResult resultOf(const QStringList& texts) {
    RunResult run;
    fill(run, texts);
    return run.result();
}

// Opened without the text flag, so the CSV's "\r\n" line ends reach the comparison unchanged. A
// file that cannot be opened reads as an empty string, which fails against any non-empty expected
// content.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per row with that row's values fetched by column name.
class TestResultDisplay : public QObject {
    Q_OBJECT

private slots:
    void rows_data() {
        // Each row below must stream its values in this column order and with exactly these types,
        // or the fetch in rows() fails.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("raw");

        QTest::newRow("null") << "null" << QStringList{"value 0 null"} << false;
        QTest::newRow("empty object") << "{}" << QStringList{} << false;
        // Depth grows by one per level: the key is at 0, its items' headings at 1, their values at
        // 2. The divider stands between items, so none follows the last one.
        QTest::newRow("two tags") << R"({"tags":["a","b"]})"
                                  << QStringList{"label 0 TAGS", "heading 1 ITEM 1", "value 2 a",
                                                 "divider 1",    "heading 1 ITEM 2", "value 2 b"}
                                  << false;
        // A list of one gets no item heading, and its fields stay at depth 0 as if the object
        // stood alone.
        QTest::newRow("array of one object")
            << R"([{"name":"Lamp","inStock":true}])"
            << QStringList{"label 0 NAME", "value 1 Lamp", "label 0 IN STOCK", "value 1 true"}
            << false;
        // A run of capitals stays one word: "pageURL" splits before "URL", and "URLPath" before
        // the capital that starts "Path". A digit stays with the word before it (ITEM2), and an
        // underscore is kept rather than read as a space.
        QTest::newRow("keys in camel case read as words")
            << R"({"salaryRange":1,"pageURL":2,"URLPath":3,"item2Price":4,"snake_case":5})"
            << QStringList{"label 0 SALARY RANGE", "value 1 1", "label 0 PAGE URL", "value 1 2",
                           "label 0 URL PATH",     "value 1 3", "label 0 ITEM2 PRICE", "value 1 4",
                           "label 0 SNAKE_CASE",   "value 1 5"}
            << false;
        QTest::newRow("three texts")
            << R"(["x","y","z"])"
            << QStringList{"heading 0 ITEM 1", "value 1 x", "divider 0",        "heading 0 ITEM 2",
                           "value 1 y",        "divider 0", "heading 0 ITEM 3", "value 1 z"}
            << false;
        // Numbering starts again inside each inner list. The list [3] has one entry, so its value
        // sits directly under the outer heading, at depth 1 instead of 2.
        QTest::newRow("nested arrays number their own items")
            << R"([[1,2],[3]])" << QStringList{"heading 0 ITEM 1", "heading 1 ITEM 1", "value 2 1",
                                               "divider 1",        "heading 1 ITEM 2", "value 2 2",
                                               "divider 0",        "heading 0 ITEM 2", "value 1 3"}
            << false;
        QTest::newRow("keys upper-cased in the model's order, values as they are")
            << R"({"zTicketPrice":"Free Entry","aDate":null})"
            << QStringList{"label 0 Z TICKET PRICE", "value 1 Free Entry", "label 0 A DATE",
                           "value 1 null"}
            << false;
        // These would change if they passed through a double: "2.0" would lose its fraction, "1e3"
        // its exponent form, and the 23-digit number its last digits.
        QTest::newRow("numbers as the model wrote them")
            << R"([2,2.0,-0.5,1e3,12345678901234567890123])"
            << QStringList{"heading 0 ITEM 1", "value 1 2",
                           "divider 0",        "heading 0 ITEM 2",
                           "value 1 2.0",      "divider 0",
                           "heading 0 ITEM 3", "value 1 -0.5",
                           "divider 0",        "heading 0 ITEM 4",
                           "value 1 1e3",      "divider 0",
                           "heading 0 ITEM 5", "value 1 12345678901234567890123"}
            << false;
        QTest::newRow("not JSON") << "Sorry, no data" << QStringList{"raw 0 Raw: Sorry, no data"}
                                  << true;
        QTest::newRow("cut short") << "{\"a\":" << QStringList{"raw 0 Raw: {\"a\":"} << true;
        // "a" is seen first with 1 and last with 3, so it shows 3 and still stands before "b".
        QTest::newRow("a repeated key keeps its first place and last value")
            << R"({"a":1,"b":2,"a":3})"
            << QStringList{"label 0 A", "value 1 3", "label 0 B", "value 1 2"} << false;
        // Brackets that match, 600 deep: valid JSON, yet expected to fall back to the raw row like
        // text that does not parse.
        const QString deep = QString(600, u'[') + QString(600, u']');
        QTest::newRow("nesting past the bound shows as text")
            << deep << QStringList{"raw 0 Raw: " + deep} << true;
    }

    void rows() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(bool, raw);
        RunResult run;
        fill(run, {text});
        ResultRowsModel model;
        // The run is already filled here, so the rows come from the data present when the result
        // is set. Other tests set the result first and fill it afterwards.
        model.setResult(&run);
        QCOMPARE(linesOf(model), expected);
        QCOMPARE(model.raw(), raw);
        QCOMPARE(model.rowCount(), expected.size());
    }

    void threeUrlsShowAsThreeItemsWithTheirFields() {
        RunResult run;
        fill(run, {R"({"title":"A"})", "null", R"({"title":"C"})"});
        ResultRowsModel model;
        model.setResult(&run);
        // With several records each one gets a heading at depth 0, which moves its keys to depth 1
        // and their values to 2. The failed page has no key, so its null sits at depth 1.
        QCOMPARE(linesOf(model),
                 (QStringList{"heading 0 ITEM 1", "label 1 TITLE", "value 2 A", "divider 0",
                              "heading 0 ITEM 2", "value 1 null", "divider 0", "heading 0 ITEM 3",
                              "label 1 TITLE", "value 2 C"}));
    }

    // What a screen reader says for each row: a value with its key or item heading, a key
    // over a single value not again on its own (empty), dividers nothing.
    void spokenRows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The rows are label, value, label, value. The labels speak nothing because the value
        // after them already carries the key.
        QTest::newRow("keys with values") << R"({"title":"Product 3","price":12})"
                                          << QStringList{"", "TITLE: Product 3", "", "PRICE: 12"};
        // Here the key is spoken on its own, since the values below name their item heading and
        // not the key. The empty entry is the divider.
        QTest::newRow("a key over a list")
            << R"({"tags":["a","b"]})"
            << QStringList{"TAGS", "ITEM 1", "ITEM 1: a", "", "ITEM 2", "ITEM 2: b"};
        // A list of one has no item heading to name, so its value is spoken with the key. The key
        // itself is still spoken, unlike a key over a plain value.
        QTest::newRow("a list of one keeps its key")
            << R"({"tags":["a"]})" << QStringList{"TAGS", "TAGS: a"};
        QTest::newRow("one value alone") << "null" << QStringList{"null"};
        QTest::newRow("not JSON") << "oops" << QStringList{"Raw: oops"};
    }

    void spokenRows() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        RunResult run;
        fill(run, {text});
        ResultRowsModel model;
        model.setResult(&run);
        QStringList spoken;
        // Rows that speak nothing are collected too, so that the position of each empty string is
        // checked along with the words.
        for (int row = 0; row < model.rowCount(); ++row)
            spoken << model.data(model.index(row), ResultRowsModel::SpokenRole).toString();
        QCOMPARE(spoken, expected);
    }

    // With several URLs each item heading names its page; the items within a page name none.
    void itemHeadingsNameTheirUrls_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("details"); // of the headings, in order

        QTest::newRow("three URLs")
            << QStringList{R"({"title":"A"})", "null", R"({"title":"C"})"}
            << QStringList{"https://a.test/", "https://b.test/", "https://c.test/"};
        // Four headings: the first page, its two tags, then the second page. The empty list adds
        // no heading of its own.
        QTest::newRow("nested items name none")
            << QStringList{R"({"tags":["x","y"]})", R"({"tags":[]})"}
            << QStringList{"https://a.test/", "", "", "https://b.test/"};
        // The two headings are records of a single page, so neither has a URL to show.
        QTest::newRow("one URL's list of records")
            << QStringList{R"([{"name":"A"},{"name":"B"}])"} << QStringList{"", ""};
    }

    void itemHeadingsNameTheirUrls() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, details);
        RunResult run;
        fill(run, texts);
        ResultRowsModel model;
        model.setResult(&run);
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            if (model.data(index, ResultRowsModel::KindRole).toString() == u"heading")
                shown << model.data(index, ResultRowsModel::DetailRole).toString();
        }
        QCOMPARE(shown, details);
    }

    // A row's context menu copies what the row stands for: a leaf's text or its JSON; a key's
    // or item's whole value.
    void rowsCopyTheirValue_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("json");

        // This gives twelve rows: 0 and 1 title, 2 and 3 price, 4 the tags key, 5 and 6 the first
        // tag, 7 the divider, 8 and 9 the second tag, 10 and 11 stock. The row numbers below are
        // these positions, so a change to the fields or their order moves them.
        const QString product =
            QStringLiteral("{\"title\":\"Lamp "
                           "\\\"Pro\\\"\",\"price\":2.50,\"tags\":[\"a\",\"b\"],\"stock\":null}");
        // The two forms differ for text: the value is the plain string, the JSON has the outer
        // quotes and escapes.
        QTest::newRow("text leaf") << QStringList{product} << 1 << "Lamp \"Pro\""
                                   << "\"Lamp \\\"Pro\\\"\"";
        QTest::newRow("number as written") << QStringList{product} << 3 << "2.50"
                                           << "2.50";
        QTest::newRow("key of a number") << QStringList{product} << 2 << "2.50"
                                         << "2.50";
        QTest::newRow("key of an array") << QStringList{product} << 4 << R"(["a","b"])"
                                         << R"(["a","b"])";
        // Row 5 is the heading "ITEM 1", whose whole value is the string "a", so it copies the
        // same as the leaf below it.
        QTest::newRow("item heading") << QStringList{product} << 5 << "a"
                                      << R"("a")";
        QTest::newRow("null leaf") << QStringList{product} << 11 << "null"
                                   << "null";
        QTest::newRow("divider") << QStringList{product} << 7 << ""
                                 << "";
        // A page's heading copies the record's data alone, without the URL and index that the JSON
        // of several URLs puts around it.
        QTest::newRow("item of a run")
            << QStringList{R"({"x":1.0})", R"({"x":2})"} << 0 << R"({"x":1.0})"
            << R"({"x":1.0})";
        // Text that is not JSON has no JSON form, so both ways give it as it came, without quotes.
        QTest::newRow("raw text") << QStringList{"no json"} << 0 << "no json"
                                  << "no json";
    }

    void rowsCopyTheirValue() {
        QFETCH(QStringList, texts);
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QString, json);
        RunResult run;
        fill(run, texts);
        ResultRowsModel model;
        model.setResult(&run);
        QCOMPARE(model.valueText(row), value);
        QCOMPARE(model.jsonText(row), json);
        // The flag picks the JSON form. Each copy is checked before the next one, which replaces
        // the clipboard's text.
        model.copy(row, true);
        QCOMPARE(QGuiApplication::clipboard()->text(), json);
        model.copy(row, false);
        QCOMPARE(QGuiApplication::clipboard()->text(), value);
    }

    // Qt's model checker over the rows while one result replaces another, and while a run's
    // records come in one by one, at the end (rows inserted below the others) or before others.
    void rowsKeepTheModelContract() {
        RunResult run;
        ResultRowsModel model;
        model.setResult(&run);
        // The tester listens to the model's signals and turns a broken rule into a test failure.
        // It is declared after the model, so it is destroyed before it.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Each fill clears the run and then adds a record, so the checker sees the rows go and
        // come back in another shape.
        for (const char* text : {R"({"a":[1,2],"b":{"c":null}})", "[]", "not json", "",
                                 R"([{"x":1},{"x":2}])", "{}"}) {
            fill(run, {QString::fromUtf8(text)});
            QVERIFY(model.rowCount() == model.rows().size());
        }
        // Cleared before the spy exists, so that this change cannot count among the resets
        // expected below.
        run.clear();
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // The records arrive out of order: index 3 comes after 4 and has to be placed before it.
        for (int index : {0, 1, 2, 4, 3}) {
            run.add(ResultRecord::fromText(index, QStringLiteral("https://%1.test/").arg(index),
                                           QStringLiteral(R"({"n":%1})").arg(index)));
        }
        // Only the first two reset the rows (one record, then the shape of several): 2 and 4
        // came after the others and were added below, 3 came before 4 and redrew from its place.
        QCOMPARE(resets.size(), 2);
        // Each value equals its record's index, so the values 0 to 4 in order show that the late
        // record landed in its place.
        QCOMPARE(linesOf(model),
                 (QStringList{"heading 0 ITEM 1", "label 1 N", "value 2 0", "divider 0",
                              "heading 0 ITEM 2", "label 1 N", "value 2 1", "divider 0",
                              "heading 0 ITEM 3", "label 1 N", "value 2 2", "divider 0",
                              "heading 0 ITEM 4", "label 1 N", "value 2 3", "divider 0",
                              "heading 0 ITEM 5", "label 1 N", "value 2 4"}));

        // A result that goes leaves the viewer empty.
        auto gone = std::make_unique<RunResult>();
        fill(*gone, {QStringLiteral(R"({"a":1})")});
        model.setResult(gone.get());
        QCOMPARE(model.rowCount(), 2);
        // The result is destroyed while the model still shows it. The model has to drop its rows
        // by itself, with no call to setResult.
        gone.reset();
        QCOMPARE(model.rowCount(), 0);
    }

    // A list page that gave no records says so under its heading.
    void aListPageWithNoRecordsSaysSo() {
        RunResult run;
        ResultRowsModel model;
        // Set while the run is still empty, so the rows must follow the records as they are added.
        model.setResult(&run);
        fill(run, {QStringLiteral(R"([{"n":1}])"), QStringLiteral("[]")});
        QCOMPARE(linesOf(model),
                 (QStringList{"heading 0 ITEM 1", "label 1 N", "value 2 1", "divider 0",
                              "heading 0 ITEM 2", "value 1 No items"}));
    }

    // One URL's data as it is; several URLs as the command line's JSON: each record with its
    // URL, index and data, or its error. Numbers keep the text the model wrote.
    void jsonExport_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("expected");
        // Two spaces per level, keys in their own order and not the alphabet's, 1.50 with its
        // zero, an empty object on one line, and a line end after the last bracket.
        QTest::newRow("one URL, indented in the result's order")
            << QStringList{R"({"zeta":1.50,"alpha":[true],"none":{}})"}
            << "{\n  \"zeta\": 1.50,\n  \"alpha\": [\n    true\n  ],\n  \"none\": {}\n}\n";
        QTest::newRow("several URLs, one failed")
            << QStringList{R"({"title":"Lamp"})", "null"}
            << "[\n  {\n    \"url\": \"https://a.test/\",\n    \"index\": 0,\n    \"data\": {\n"
               "      \"title\": \"Lamp\"\n    }\n  },\n  {\n    \"url\": \"https://b.test/\",\n"
               "    \"index\": 1,\n    \"data\": null,\n    \"error\": \"HTTP 404\"\n  }\n]\n";
    }

    void jsonExport() {
        QFETCH(QStringList, texts);
        QFETCH(QString, expected);
        RunResult run;
        fill(run, texts);
        // A plain fill gives no reason for a failure, so the several-URL case is built again with
        // one. It uses texts[0] and texts[1], so such a case must have exactly two texts.
        if (texts.size() > 1) {
            run.clear();
            run.addEntry("https://a.test/", texts[0]);
            run.addEntry("https://b.test/", texts[1], "HTTP 404");
        }
        // The folder is removed with its contents when this object goes, so it has to live until
        // the file has been read back.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.json"));
        // An empty string means the export succeeded; otherwise the returned text is the reason.
        QCOMPARE(ResultActions::exportTo(QUrl::fromLocalFile(path), run.result(), {}), QString());
        QCOMPARE(readAll(path), expected);
    }

    // A row per URL, or per record of a page's list (nothing for an empty list), the columns of
    // every record after the schema's fields; a failed page's reason in the error column.
    void csvExport_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("expected");

        // "title" comes first because the schema names it, and "tags" follows as found in the
        // record. The comma and quotes in the title force quoting, with inner quotes doubled; the
        // list is joined as "a; b". The comma at the end of the first record is its empty error
        // cell.
        QTest::newRow("a row per URL")
            << QStringList{"{\"title\":\"Lamp, \\\"Pro\\\"\",\"tags\":[\"a\",\"b\"]}", "null"}
            << QStringList{"title"}
            << "url,title,tags,error\r\nhttps://a.test/,\"Lamp, \"\"Pro\"\"\",a; b,\r\n"
               "https://b.test/,,,HTTP 404\r\n";
        // The URL is repeated for each record of the list, and the null price becomes an empty
        // cell, not the word null.
        QTest::newRow("one URL's list")
            << QStringList{R"([{"name":"A","price":1},{"name":"B","price":null}])"} << QStringList{}
            << "url,name,price,error\r\nhttps://a.test/,A,1,\r\n"
               "https://a.test/,B,,\r\n";
        // The second page leaves no row at all. "link" first appears in the last record, yet the
        // header has it and the first row gets an empty cell there.
        QTest::newRow("two lists, one empty, a late column")
            << QStringList{R"([{"name":"A"}])", "[]", R"([{"name":"C","link":"/c"}])"}
            << QStringList{"name"}
            << "url,name,link,error\r\nhttps://a.test/,A,,\r\nhttps://c.test/,C,/c,\r\n";
    }

    void csvExport() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, fields);
        QFETCH(QString, expected);
        RunResult run;
        for (qsizetype i = 0; i < texts.size(); ++i)
            run.addEntry(QStringLiteral("https://%1.test/").arg(QChar(char16_t(u'a' + i))),
                         texts[i], texts[i] == u"null" ? QStringLiteral("HTTP 404") : QString());
        QTemporaryDir dir;
        // The ending is in capitals on purpose: the format has to be recognised whatever its case.
        const QString path = dir.filePath(QStringLiteral("result.CSV"));
        QCOMPARE(ResultActions::exportTo(QUrl::fromLocalFile(path), run.result(), fields),
                 QString());
        QCOMPARE(readAll(path), expected);
    }

    void aFailedExportLeavesNoFileAndSaysWhy() {
        QTemporaryDir dir;
        // The folder "gone" is never created, so the file cannot be opened for writing.
        const QString missingFolder = dir.filePath(QStringLiteral("gone/result.json"));
        const QString error =
            ResultActions::exportTo(QUrl::fromLocalFile(missingFolder), resultOf({"{}"}), {});
        // Just the start is compared, as the reason after the colon comes from the system and its
        // wording differs between platforms.
        QVERIFY2(error.startsWith(QStringLiteral("Could not write %1: ").arg(missingFolder)),
                 qPrintable(error));
        QVERIFY(!QFile::exists(missingFolder));

        const QString notJson = dir.filePath(QStringLiteral("raw.json"));
        QCOMPARE(ResultActions::exportTo(QUrl::fromLocalFile(notJson), resultOf({"oops"}), {}),
                 QStringLiteral("The result is not JSON"));
        QVERIFY(!QFile::exists(notJson));
        // Looks at the whole folder, so a partial file left behind under another name would be
        // noticed too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // Replacing is asked for whatever stands at the name, a link to nothing included.
    void anExistingNameIsAskedAbout() {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("link.json"));
        // The target is never created, so the link points to nothing. QFile::exists follows links
        // and would report false here, so fileExists has to look at the link itself.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere.json")), link));
        QVERIFY(ResultActions::fileExists(QUrl::fromLocalFile(link)));
        QVERIFY(!ResultActions::fileExists(QUrl::fromLocalFile(dir.filePath("new.json"))));
    }

    // As the result header drives it: the shown result set, then copy or export, each saying
    // what happened.
    void actionsCopyCompactJsonAndSayWhatFailed() {
        RunResult run;
        ResultActions actions;
        // The property holds a pointer, so the run must outlive its use by the actions; it is
        // declared first and so destroyed last.
        actions.setProperty("result", QVariant::fromValue(&run));
        QSignalSpy messages(&actions, &ResultActions::message);
        // Spaces and the line break must go, while "b" stays before "a" and 2.0 keeps its
        // fraction.
        fill(run, {QStringLiteral("{ \"b\": 1,\n \"a\": [2.0, \"x\"] }")});
        actions.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(R"({"b":1,"a":[2.0,"x"]})"));
        // Two records switch the copy to the form with URL and index. The second has no "error"
        // key, because fill gives no reason with its null.
        fill(run, {QStringLiteral("{\"b\":1}"), QStringLiteral("null")});
        actions.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("[{\"url\":\"https://a.test/\",\"index\":0,\"data\":{\"b\":1}},"
                                "{\"url\":\"https://b.test/\",\"index\":1,\"data\":null}]"));
        // Copying falls back to the text as it is, while exporting the same result to a .json file
        // below is refused.
        fill(run, {QStringLiteral("not json")});
        actions.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("not json"));

        QTemporaryDir dir;
        actions.exportTo(QUrl::fromLocalFile(dir.filePath(QStringLiteral("result.json"))));
        // Three copies and the refused export give one message each, so the export's is at index
        // 3.
        QCOMPARE(messages.count(), 4);
        QCOMPARE(messages.at(0).first().toString(), QStringLiteral("Result copied"));
        QCOMPARE(messages.at(3).first().toString(),
                 QStringLiteral("Error: The result is not JSON"));
        fill(run, {QStringLiteral(R"({"a":1})")});
        // The same path as the refused export, now with valid JSON, so this time the file is
        // written.
        actions.exportTo(QUrl::fromLocalFile(dir.filePath(QStringLiteral("result.json"))));
        QCOMPARE(messages.count(), 5);
        // The message shows the path with the platform's own separators, so the expected text is
        // converted the same way.
        QCOMPARE(messages.at(4).first().toString(),
                 QStringLiteral("Result exported to %1")
                     .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("result.json")))));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("result.json"))),
                 QStringLiteral("{\n  \"a\": 1\n}\n"));
    }
};

// The clipboard needs a GUI application object, which this macro creates before running the slots.
// The include after it brings in moc's output, needed here because the Q_OBJECT class is defined
// in a source file and not a header.
QTEST_MAIN(TestResultDisplay)
#include "test_result_display.moc"
