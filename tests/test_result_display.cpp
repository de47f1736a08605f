// The result viewer's rows for each kind of result text, and the result's export to files.
#include "presentation/widgets/result_exporter.h"
#include "presentation/widgets/result_rows_model.h"

#include <QFile>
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

    void jsonExportIsPrettyInTheResultsOrder() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.json"));
        const QString error = ResultExporter().exportTo(
            QUrl::fromLocalFile(path), QStringLiteral(R"({"zeta":1,"alpha":[true]})"), {"u"});
        QCOMPARE(error, QString());
        QCOMPARE(readAll(path),
                 QStringLiteral("{\n  \"zeta\": 1,\n  \"alpha\": [\n    true\n  ]\n}\n"));
    }

    void csvExportHasOneRowPerUrl() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.CSV"));
        const QString error = ResultExporter().exportTo(
            QUrl::fromLocalFile(path),
            QStringLiteral("[{\"title\":\"Lamp, \\\"Pro\\\"\",\"tags\":[\"a\",\"b\"]},null]"),
            {"https://a.test/", "https://b.test/"});
        QCOMPARE(error, QString());
        // The window's result text carries no reasons: the error column stays empty.
        QCOMPARE(readAll(path), QStringLiteral("url,title,tags,error\r\n"
                                               "https://a.test/,\"Lamp, \"\"Pro\"\"\",a; b,\r\n"
                                               "https://b.test/,,,\r\n"));
    }

    void aFailedExportLeavesNoFileAndSaysWhy() {
        QTemporaryDir dir;
        const QString missingFolder = dir.filePath(QStringLiteral("gone/result.json"));
        QVERIFY(
            !ResultExporter().exportTo(QUrl::fromLocalFile(missingFolder), "{}", {"u"}).isEmpty());
        QVERIFY(!QFile::exists(missingFolder));

        const QString notJson = dir.filePath(QStringLiteral("raw.json"));
        QCOMPARE(ResultExporter().exportTo(QUrl::fromLocalFile(notJson), "oops", {"u"}),
                 QStringLiteral("The result is not JSON"));
        QVERIFY(!QFile::exists(notJson));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestResultDisplay)
#include "test_result_display.moc"
