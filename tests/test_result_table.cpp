// A result as a table: its columns and rows for a batch, for lists of records and with a
// failed page; sorting, the filter and rows copied as tab-separated text.
#include "presentation/widgets/result_table_model.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace veltrane;

namespace {

// Every shown row, its cells joined by " | ", a failed row marked with "!".
QStringList rowsOf(const ResultTableModel& model) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.cell(row, column);
        const bool failed = model.index(row, 0).data(ResultTableModel::FailedRole).toBool();
        rows << (failed ? QStringLiteral("! ") : QString()) + cells.join(QStringLiteral(" | "));
    }
    return rows;
}

QStringList headersOf(const ResultTableModel& model) {
    QStringList names;
    for (int column = 0; column < model.columnCount(); ++column)
        names << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return names;
}

} // namespace

class TestResultTable : public QObject {
    Q_OBJECT

private slots:
    void rows_and_columns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("one page") << R"({"title":"Lamp","price":2.0})"
                                  << QStringList{"https://a.test"} << QStringList{"title", "price"}
                                  << QStringList{"URL", "title", "price"}
                                  << QStringList{"https://a.test | Lamp | 2.0"};
        QTest::newRow("batch with a failed page, fields in schema order")
            << R"([{"price":12,"title":"Lamp"},null,{"title":"Desk","price":null}])"
            << QStringList{"https://a.test", "https://b.test", "https://c.test"}
            << QStringList{"title", "price"} << QStringList{"URL", "title", "price"}
            << QStringList{"https://a.test | Lamp | 12", "! https://b.test | HTTP 404 | ",
                           "https://c.test | Desk | "};
        QTest::newRow("keys beyond the fields follow in the order they appear")
            << R"([{"title":"A","tags":["x","y"]},{"dims":{"w":1},"title":"B"}])"
            << QStringList{"https://a.test", "https://b.test"} << QStringList{"title"}
            << QStringList{"URL", "title", "tags", "dims"}
            << QStringList{"https://a.test | A | x; y | ", "https://b.test | B |  | {\"w\":1}"};
        QTest::newRow("list mode, one page")
            << R"([{"name":"Lamp"},{"name":"Desk"}])" << QStringList{"https://a.test"}
            << QStringList{"name"} << QStringList{"URL", "name"}
            << QStringList{"https://a.test | Lamp", "https://a.test | Desk"};
        QTest::newRow("list mode, pages repeat their URL; an empty list has no row")
            << R"([[{"name":"Lamp"},{"name":"Desk"}],[],[{"name":"Chair"}],null])"
            << QStringList{"https://a.test", "https://e.test", "https://c.test", "https://b.test"}
            << QStringList{"name"} << QStringList{"URL", "name"}
            << QStringList{"https://a.test | Lamp", "https://a.test | Desk",
                           "https://c.test | Chair", "! https://b.test | HTTP 404"};
        QTest::newRow("a page that failed alone")
            << "null" << QStringList{"https://b.test"} << QStringList{"title"}
            << QStringList{"URL", "title"} << QStringList{"! https://b.test | HTTP 404"};
        QTest::newRow("not JSON") << "oops" << QStringList{"https://a.test"} << QStringList{"title"}
                                  << QStringList{"URL", "title"} << QStringList{};
    }

    void rows_and_columns() {
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, rows);

        ResultTableModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setFailures({QVariantMap{{"url", "https://b.test"}, {"reason", "HTTP 404"}}});
        model.setFields(fields);
        model.setUrls(urls);
        model.setText(text);
        QCOMPARE(headersOf(model), headers);
        QCOMPARE(model.columnNames(), headers);
        QCOMPARE(rowsOf(model), rows);
    }

    // A header click sorts ascending, then descending, then back to the result's order;
    // numbers by value, texts by letters in any case, empty cells last.
    void sorting() {
        ResultTableModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setFields({"name", "price"});
        model.setUrls({"https://a.test"});
        model.setText(R"([{"name":"lamp","price":12},{"name":"Desk","price":9.5},)"
                      R"({"name":"chair"},{"name":"Bed","price":100}])");
        const auto column = [&](int c) {
            QStringList cells;
            for (int row = 0; row < model.rowCount(); ++row)
                cells << model.cell(row, c);
            return cells.join(',');
        };
        model.toggleSort(2);
        QCOMPARE(column(2), QStringLiteral("9.5,12,100,"));
        QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
        model.toggleSort(2);
        QCOMPARE(column(2), QStringLiteral("100,12,9.5,"));
        QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
        model.toggleSort(2);
        QCOMPARE(model.sortColumn(), -1);
        QCOMPARE(column(1), QStringLiteral("lamp,Desk,chair,Bed"));
        model.toggleSort(1);
        QCOMPARE(column(1), QStringLiteral("Bed,chair,Desk,lamp"));
        // A new result keeps the sort.
        model.setText(R"([{"name":"b"},{"name":"A"}])");
        QCOMPARE(column(1), QStringLiteral("A,b"));
    }

    void filter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("none") << "" << QStringList{"Lamp", "HTTP 404", "Desk"};
        QTest::newRow("a value, any case") << "lAMP" << QStringList{"Lamp"};
        QTest::newRow("the URL") << "c.test" << QStringList{"Desk"};
        QTest::newRow("a failure's reason") << "404" << QStringList{"HTTP 404"};
        QTest::newRow("a number") << "12" << QStringList{"Lamp"};
        QTest::newRow("nothing") << "sofa" << QStringList{};
    }

    void filter() {
        QFETCH(QString, filter);
        QFETCH(QStringList, names);

        ResultTableModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setFailures({QVariantMap{{"url", "https://b.test"}, {"reason", "HTTP 404"}}});
        model.setUrls({"https://a.test", "https://b.test", "https://c.test"});
        model.setText(R"([{"title":"Lamp","price":12},null,{"title":"Desk","price":7}])");
        model.setFilterText(filter);
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.cell(row, 1);
        QCOMPARE(shown, names);
        QCOMPARE(model.recordCount(), 3);
    }

    // Rows go out in the table's order, one line each, cells that hold tabs or line breaks
    // kept on their line.
    void copy_rows() {
        ResultTableModel model;
        model.setUrls({"https://a.test", "https://b.test", "https://c.test"});
        model.setText(R"([{"title":"Lamp\tbrass","note":"two\nlines"},)"
                      R"({"title":"Desk","note":"oak"},{"title":"Bed","note":""}])");
        model.toggleSort(1);
        QCOMPARE(model.rowsAsTsv({2, 0, 2}),
                 QStringLiteral("https://c.test\tBed\t\n"
                                "https://a.test\tLamp brass\ttwo lines\n"));
        model.copyRows({1});
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://b.test\tDesk\toak\n"));
    }

    // The export writes the rows as shown, a failure's reason in its error column; neither it
    // nor a copy lets a page's text become a spreadsheet formula, while numbers stay numbers.
    void export_and_copy_as_shown() {
        ResultTableModel model;
        model.setFailures({QVariantMap{{"url", "https://b.test"}, {"reason", "HTTP 404"}}});
        model.setFields({"title", "price"});
        model.setUrls({"https://a.test", "https://b.test", "https://c.test", "https://d.test"});
        model.setText("[{\"title\":\"=HYPERLINK(\\\"x\\\")\",\"price\":-3},null,"
                      R"({"title":"Desk, oak","price":7},{"title":"Bed","price":1}])");
        model.toggleSort(2);
        model.setFilterText(QStringLiteral(".test"));
        QCOMPARE(model.csvText(), QStringLiteral("url,title,price,error\r\n"
                                                 "https://a.test,\"'=HYPERLINK(\"\"x\"\")\",-3,\r\n"
                                                 "https://d.test,Bed,1,\r\n"
                                                 "https://c.test,\"Desk, oak\",7,\r\n"
                                                 "https://b.test,,,HTTP 404\r\n"));
        model.setFilterText(QStringLiteral("hyperlink"));
        QCOMPARE(model.rowsAsTsv({0}), QStringLiteral("https://a.test\t'=HYPERLINK(\"x\")\t-3\n"));
    }
};

QTEST_MAIN(TestResultTable)
#include "test_result_table.moc"
