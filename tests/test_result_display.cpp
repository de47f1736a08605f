// The result viewer's rows for each kind of result text, and the result's export to files.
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
    for (const auto& row : model.rows())
        lines << QStringLiteral("%1 %2 %3").arg(row.kind).arg(row.depth).arg(row.text).trimmed();
    return lines;
}

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestResultDisplay : public QObject {
    Q_OBJECT

private slots:
    void rows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("raw");

        QTest::newRow("null") << "null" << QStringList{"value 0 null"} << false;
        QTest::newRow("empty object") << "{}" << QStringList{} << false;
        QTest::newRow("two tags") << R"({"tags":["a","b"]})"
                                  << QStringList{"label 0 TAGS", "heading 1 ITEM 1", "value 2 a",
                                                 "divider 1",    "heading 1 ITEM 2", "value 2 b"}
                                  << false;
        QTest::newRow("array of one object")
            << R"([{"name":"Lamp","inStock":true}])"
            << QStringList{"label 0 NAME", "value 1 Lamp", "label 0 INSTOCK", "value 1 true"}
            << false;
        QTest::newRow("three texts")
            << R"(["x","y","z"])"
            << QStringList{"heading 0 ITEM 1", "value 1 x", "divider 0",        "heading 0 ITEM 2",
                           "value 1 y",        "divider 0", "heading 0 ITEM 3", "value 1 z"}
            << false;
        QTest::newRow("nested arrays number their own items")
            << R"([[1,2],[3]])" << QStringList{"heading 0 ITEM 1", "heading 1 ITEM 1", "value 2 1",
                                               "divider 1",        "heading 1 ITEM 2", "value 2 2",
                                               "divider 0",        "heading 0 ITEM 2", "value 1 3"}
            << false;
        QTest::newRow("keys upper-cased in the model's order, values as they are")
            << R"({"zTicketPrice":"Free Entry","aDate":null})"
            << QStringList{"label 0 ZTICKETPRICE", "value 1 Free Entry", "label 0 ADATE",
                           "value 1 null"}
            << false;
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
        QTest::newRow("a repeated key keeps its first place and last value")
            << R"({"a":1,"b":2,"a":3})"
            << QStringList{"label 0 A", "value 1 3", "label 0 B", "value 1 2"} << false;
        const QString deep = QString(600, u'[') + QString(600, u']');
        QTest::newRow("nesting past the bound shows as text")
            << deep << QStringList{"raw 0 Raw: " + deep} << true;
    }

    void rows() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(bool, raw);
        ResultRowsModel model;
        model.setText(text);
        QCOMPARE(linesOf(model), expected);
        QCOMPARE(model.raw(), raw);
        QCOMPARE(model.rowCount(), expected.size());
    }

    void threeUrlsShowAsThreeItemsWithTheirFields() {
        ResultRowsModel model;
        model.setText(R"([{"title":"A"},null,{"title":"C"}])");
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
        QTest::newRow("keys with values") << R"({"title":"Product 3","price":12})"
                                          << QStringList{"", "TITLE: Product 3", "", "PRICE: 12"};
        QTest::newRow("a key over a list")
            << R"({"tags":["a","b"]})"
            << QStringList{"TAGS", "ITEM 1", "ITEM 1: a", "", "ITEM 2", "ITEM 2: b"};
        QTest::newRow("a list of one keeps its key")
            << R"({"tags":["a"]})" << QStringList{"TAGS", "TAGS: a"};
        QTest::newRow("one value alone") << "null" << QStringList{"null"};
        QTest::newRow("not JSON") << "oops" << QStringList{"Raw: oops"};
    }

    void spokenRows() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ResultRowsModel model;
        model.setText(text);
        QStringList spoken;
        for (int row = 0; row < model.rowCount(); ++row)
            spoken << model.data(model.index(row), ResultRowsModel::SpokenRole).toString();
        QCOMPARE(spoken, expected);
    }

    // With one element per URL each item heading names its page; anything else gives no URL.
    void itemHeadingsNameTheirUrls_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("details"); // of the headings, in order

        QTest::newRow("three URLs")
            << R"([{"title":"A"},null,{"title":"C"}])"
            << QStringList{"https://a.test/", "https://b.test/", "https://c.test/"}
            << QStringList{"https://a.test/", "https://b.test/", "https://c.test/"};
        QTest::newRow("nested items name none")
            << R"([{"tags":["x","y"]},{"tags":[]}])"
            << QStringList{"https://a.test/", "https://b.test/"}
            << QStringList{"https://a.test/", "", "", "https://b.test/"};
        QTest::newRow("one URL's list of records")
            << R"([{"name":"A"},{"name":"B"}])" << QStringList{"https://a.test/"}
            << QStringList{"", ""};
        QTest::newRow("fewer elements than URLs")
            << R"(["x","y"])" << QStringList{"https://a.test/", "https://b.test/", "https://c/"}
            << QStringList{"", ""};
    }

    void itemHeadingsNameTheirUrls() {
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, details);
        ResultRowsModel model;
        model.setText(text);
        model.setUrls(urls);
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
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("json");

        const QString product =
            QStringLiteral("{\"title\":\"Lamp "
                           "\\\"Pro\\\"\",\"price\":2.50,\"tags\":[\"a\",\"b\"],\"stock\":null}");
        QTest::newRow("text leaf") << product << 1 << "Lamp \"Pro\""
                                   << "\"Lamp \\\"Pro\\\"\"";
        QTest::newRow("number as written") << product << 3 << "2.50"
                                           << "2.50";
        QTest::newRow("key of a number") << product << 2 << "2.50"
                                         << "2.50";
        QTest::newRow("key of an array") << product << 4 << R"(["a","b"])"
                                         << R"(["a","b"])";
        QTest::newRow("item heading") << product << 5 << "a"
                                      << R"("a")";
        QTest::newRow("null leaf") << product << 11 << "null"
                                   << "null";
        QTest::newRow("divider") << product << 7 << ""
                                 << "";
        QTest::newRow("item of a run") << R"([{"x":1.0},{"x":2}])" << 0 << R"({"x":1.0})"
                                       << R"({"x":1.0})";
        QTest::newRow("raw text") << "no json" << 0 << "no json"
                                  << "no json";
    }

    void rowsCopyTheirValue() {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QString, json);
        ResultRowsModel model;
        model.setText(text);
        QCOMPARE(model.valueText(row), value);
        QCOMPARE(model.jsonText(row), json);
        model.copy(row, true);
        QCOMPARE(QGuiApplication::clipboard()->text(), json);
        model.copy(row, false);
        QCOMPARE(QGuiApplication::clipboard()->text(), value);
    }

    // Qt's model checker over the rows while one result text replaces another.
    void rowsKeepTheModelContract() {
        ResultRowsModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const char* text : {R"({"a":[1,2],"b":{"c":null}})", "[]", "not json", "",
                                 R"([{"x":1},{"x":2}])", "{}"}) {
            model.setText(QString::fromUtf8(text));
            QVERIFY(model.rowCount() == model.rows().size());
        }
    }

    void jsonExportIsPrettyInTheResultsOrder() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.json"));
        const QString error = ResultActions::exportTo(
            QUrl::fromLocalFile(path), QStringLiteral(R"({"zeta":1,"alpha":[true]})"), {"u"});
        QCOMPARE(error, QString());
        QCOMPARE(readAll(path),
                 QStringLiteral("{\n  \"zeta\": 1,\n  \"alpha\": [\n    true\n  ]\n}\n"));
    }

    void csvExportHasOneRowPerUrl() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.CSV"));
        const QString error = ResultActions::exportTo(
            QUrl::fromLocalFile(path),
            QStringLiteral("[{\"title\":\"Lamp, \\\"Pro\\\"\",\"tags\":[\"a\",\"b\"]},null]"),
            {"https://a.test/", "https://b.test/"});
        QCOMPARE(error, QString());
        // The window's result text carries no reasons: the error column stays empty.
        QCOMPARE(readAll(path), QStringLiteral("url,title,tags,error\r\n"
                                               "https://a.test/,\"Lamp, \"\"Pro\"\"\",a; b,\r\n"
                                               "https://b.test/,,,\r\n"));
    }

    // Lists of records: a row per record, the columns of every record, nothing for an empty
    // list.
    void csvExportHasOneRowPerRecord_data() {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("expected");

        QTest::newRow("one URL") << R"([{"name":"A","price":1},{"name":"B","price":null}])"
                                 << QStringList{"https://a.test/"}
                                 << "url,name,price,error\r\nhttps://a.test/,A,1,\r\n"
                                    "https://a.test/,B,,\r\n";
        QTest::newRow("two URLs, one list empty, a late column")
            << R"([[{"name":"A"}],[],[{"name":"C","link":"/c"}]])"
            << QStringList{"https://a.test/", "https://b.test/", "https://c.test/"}
            << "url,name,link,error\r\nhttps://a.test/,A,,\r\nhttps://c.test/,C,/c,\r\n";
    }

    void csvExportHasOneRowPerRecord() {
        QFETCH(QString, result);
        QFETCH(QStringList, urls);
        QFETCH(QString, expected);
        QCOMPARE(ResultActions::csvText(result, urls), expected);
    }

    void aFailedExportLeavesNoFileAndSaysWhy() {
        QTemporaryDir dir;
        const QString missingFolder = dir.filePath(QStringLiteral("gone/result.json"));
        const QString error =
            ResultActions::exportTo(QUrl::fromLocalFile(missingFolder), "{}", {"u"});
        QVERIFY2(error.startsWith(QStringLiteral("Could not write %1: ").arg(missingFolder)),
                 qPrintable(error));
        QVERIFY(!QFile::exists(missingFolder));

        const QString notJson = dir.filePath(QStringLiteral("raw.json"));
        QCOMPARE(ResultActions::exportTo(QUrl::fromLocalFile(notJson), "oops", {"u"}),
                 QStringLiteral("The result is not JSON"));
        QVERIFY(!QFile::exists(notJson));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // Replacing is asked for whatever stands at the name, a link to nothing included.
    void anExistingNameIsAskedAbout() {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("link.json"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere.json")), link));
        QVERIFY(ResultActions::fileExists(QUrl::fromLocalFile(link)));
        QVERIFY(!ResultActions::fileExists(QUrl::fromLocalFile(dir.filePath("new.json"))));
    }

    // As the result header drives it: the shown text and its URLs set, then copy or export,
    // each saying what happened.
    void actionsCopyCompactJsonAndSayWhatFailed() {
        ResultActions actions;
        QSignalSpy messages(&actions, &ResultActions::message);
        actions.setProperty("text", QStringLiteral("{ \"b\": 1,\n \"a\": [2.0, \"x\"] }"));
        actions.setProperty("urls", QStringList{"https://a.test/"});
        actions.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(R"({"b":1,"a":[2.0,"x"]})"));
        actions.setProperty("text", QStringLiteral("Raw: not json"));
        actions.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Raw: not json"));

        QTemporaryDir dir;
        actions.exportTo(QUrl::fromLocalFile(dir.filePath(QStringLiteral("result.json"))));
        QCOMPARE(messages.count(), 3);
        QCOMPARE(messages.at(0).first().toString(), QStringLiteral("Result copied"));
        QCOMPARE(messages.at(2).first().toString(),
                 QStringLiteral("Error: The result is not JSON"));
        actions.setProperty("text", QStringLiteral(R"({"a":1})"));
        actions.exportTo(QUrl::fromLocalFile(dir.filePath(QStringLiteral("result.json"))));
        QCOMPARE(messages.count(), 4);
        QCOMPARE(messages.at(3).first().toString(),
                 QStringLiteral("Result exported to %1")
                     .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("result.json")))));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("result.json"))),
                 QStringLiteral("{\n  \"a\": 1\n}\n"));
    }
};

QTEST_MAIN(TestResultDisplay)
#include "test_result_display.moc"
