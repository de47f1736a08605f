// A result as a table: its columns and rows for a batch, for lists of records and with a
// failed page; records coming in one by one; sorting, the filter and rows copied as
// tab-separated text.
#include "presentation/widgets/result_table_model.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QSignalSpy>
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

// A record per "URL text" pair, as the history stores it; "null" failed with "HTTP 404".
void fill(RunResult& run, const QList<std::pair<QString, QString>>& records) {
    run.clear();
    for (const auto& [url, text] : records)
        run.addEntry(url, text, text == u"null" ? QStringLiteral("HTTP 404") : QString());
}

// The records of URLs a.test, b.test, ... in order.
QList<std::pair<QString, QString>> pages(const QStringList& texts) {
    QList<std::pair<QString, QString>> records;
    for (qsizetype i = 0; i < texts.size(); ++i)
        records.append(
            {QStringLiteral("https://%1.test").arg(QChar(char16_t(u'a' + i))), texts[i]});
    return records;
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
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("one page") << QStringList{R"({"title":"Lamp","price":2.0})"}
                                  << QStringList{"title", "price"}
                                  << QStringList{"URL", "title", "price"}
                                  << QStringList{"https://a.test | Lamp | 2.0"};
        QTest::newRow("batch with a failed page, fields in schema order")
            << QStringList{R"({"price":12,"title":"Lamp"})", "null",
                           R"({"title":"Desk","price":null})"}
            << QStringList{"title", "price"} << QStringList{"URL", "title", "price", "Error"}
            << QStringList{"https://a.test | Lamp | 12 | ", "! https://b.test |  |  | HTTP 404",
                           "https://c.test | Desk |  | "};
        QTest::newRow("keys beyond the fields follow in the order they appear")
            << QStringList{R"({"title":"A","tags":["x","y"]})", R"({"dims":{"w":1},"title":"B"})"}
            << QStringList{"title"} << QStringList{"URL", "title", "tags", "dims"}
            << QStringList{"https://a.test | A | x; y | ", "https://b.test | B |  | {\"w\":1}"};
        QTest::newRow("list mode, one page")
            << QStringList{R"([{"name":"Lamp"},{"name":"Desk"}])"} << QStringList{"name"}
            << QStringList{"URL", "name"}
            << QStringList{"https://a.test | Lamp", "https://a.test | Desk"};
        QTest::newRow("list mode, pages repeat their URL; an empty list has no row")
            << QStringList{R"([{"name":"Lamp"},{"name":"Desk"}])", "[]", R"([{"name":"Chair"}])",
                           "null"}
            << QStringList{"name"} << QStringList{"URL", "name", "Error"}
            << QStringList{"https://a.test | Lamp | ", "https://a.test | Desk | ",
                           "https://c.test | Chair | ", "! https://d.test |  | HTTP 404"};
        QTest::newRow("a page that failed alone")
            << QStringList{"null"} << QStringList{"title"} << QStringList{"URL", "title", "Error"}
            << QStringList{"! https://a.test |  | HTTP 404"};
        QTest::newRow("not JSON") << QStringList{"oops"} << QStringList{"title"}
                                  << QStringList{"URL", "title"} << QStringList{};
    }

    void rows_and_columns() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, rows);

        RunResult run;
        ResultTableModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setResult(&run);
        run.setFields(fields);
        fill(run, pages(texts));
        QCOMPARE(headersOf(model), headers);
        QCOMPARE(model.columnNames(), headers);
        QCOMPARE(rowsOf(model), rows);

        // The same records one by one, as a run hands them over: rows and columns are
        // inserted, never reset.
        run.clear();
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        for (qsizetype i = 0; i < texts.size(); ++i)
            run.add(ResultRecord::fromText(i, pages(texts)[i].first, texts[i],
                                           QStringLiteral("HTTP 404")));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(headersOf(model), headers);
        QCOMPARE(rowsOf(model), rows);
    }

    // A header click sorts ascending, then descending, then back to the result's order;
    // numbers by value, texts by letters in any case, empty cells last. The selection stays
    // with its rows, and rows that come in take their place in the sorted order.
    void sorting() {
        RunResult run;
        ResultTableModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setResult(&run);
        run.setFields({"name", "price"});
        fill(run, {{"https://a.test", R"([{"name":"lamp","price":12},{"name":"Desk","price":9.5},)"
                                      R"({"name":"chair"},{"name":"Bed","price":100}])"}});
        const auto column = [&](int c) {
            QStringList cells;
            for (int row = 0; row < model.rowCount(); ++row)
                cells << model.cell(row, c);
            return cells.join(',');
        };
        QItemSelectionModel selection(&model);
        selection.select(model.index(0, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        model.toggleSort(2);
        QCOMPARE(column(2), QStringLiteral("9.5,12,100,"));
        QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
        QCOMPARE(selection.selectedRows().size(), 1);
        QCOMPARE(model.cell(selection.selectedRows().first().row(), 1), QStringLiteral("lamp"));
        model.toggleSort(2);
        QCOMPARE(column(2), QStringLiteral("100,12,9.5,"));
        QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
        model.toggleSort(2);
        QCOMPARE(model.sortColumn(), -1);
        QCOMPARE(column(1), QStringLiteral("lamp,Desk,chair,Bed"));
        model.toggleSort(1);
        QCOMPARE(column(1), QStringLiteral("Bed,chair,Desk,lamp"));
        run.add(ResultRecord::fromText(1, "https://b.test", R"([{"name":"Cot"}])"));
        QCOMPARE(column(1), QStringLiteral("Bed,chair,Cot,Desk,lamp"));
        // A page run again takes its rows' place; the selection stays with the rows it held.
        selection.clearSelection();
        selection.select(model.index(2, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(model.cell(2, 1), QStringLiteral("Cot"));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        run.add(ResultRecord::fromText(1, "https://b.test", R"([{"name":"Armchair"}])"));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(column(1), QStringLiteral("Armchair,Bed,chair,Desk,lamp"));
        QCOMPARE(selection.selectedRows().size(), 0);
        selection.select(model.index(1, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        run.add(ResultRecord::fromText(1, "https://b.test", "null", QStringLiteral("HTTP 500")));
        // The error column came in after the row was selected: its cells stay selected.
        QCOMPARE(model.columnNames().last(), QStringLiteral("Error"));
        QVERIFY(!selection.selectedIndexes().isEmpty());
        QCOMPARE(model.cell(selection.selectedIndexes().first().row(), 1), QStringLiteral("Bed"));
        // A new result keeps the sort.
        fill(run, {{"https://a.test", R"([{"name":"b"},{"name":"A"}])"}});
        QCOMPARE(column(1), QStringLiteral("A,b"));
    }

    void filter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("urls");

        QTest::newRow("none") << ""
                              << QStringList{"https://a.test", "https://b.test", "https://c.test"};
        QTest::newRow("a value, any case") << "lAMP" << QStringList{"https://a.test"};
        QTest::newRow("the URL") << "c.test" << QStringList{"https://c.test"};
        QTest::newRow("a failure's reason") << "404" << QStringList{"https://b.test"};
        QTest::newRow("a number") << "12" << QStringList{"https://a.test"};
        QTest::newRow("nothing") << "sofa" << QStringList{};
    }

    void filter() {
        QFETCH(QString, filter);
        QFETCH(QStringList, urls);

        RunResult run;
        ResultTableModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setResult(&run);
        fill(run,
             pages({R"({"title":"Lamp","price":12})", "null", R"({"title":"Desk","price":7})"}));
        model.setFilterText(filter);
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.cell(row, 0);
        QCOMPARE(shown, urls);
        QCOMPARE(model.recordCount(), 3);
    }

    // Rows go out in the table's order, one line each, cells that hold tabs or line breaks
    // kept on their line.
    void copy_rows() {
        RunResult run;
        ResultTableModel model;
        model.setResult(&run);
        fill(run, pages({R"({"title":"Lamp\tbrass","note":"two\nlines"})",
                         R"({"title":"Desk","note":"oak"})", R"({"title":"Bed","note":""})"}));
        model.toggleSort(1);
        QCOMPARE(model.rowsAsTsv({2, 0, 2}),
                 QStringLiteral("https://c.test\tBed\t\n"
                                "https://a.test\tLamp brass\ttwo lines\n"));
        model.copyRows({1});
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://b.test\tDesk\toak\n"));
        // "Copy with Headers": the column names first, as a spreadsheet's header row.
        model.copyRows({1}, true);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 model.columnNames().join(u'\t') + QStringLiteral("\nhttps://b.test\tDesk\toak\n"));
    }

    // Texts sort as people read them: the numbers in them by value.
    void naturalOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("2 before 10") << "Product 2" << "Product 10" << -1;
        QTest::newRow("leading zeros") << "item 007" << "item 7" << 0;
        QTest::newRow("letters first") << "Product" << "Product 1" << -1;
        QTest::newRow("any case") << "apple 3" << "Apple 12" << -1;
        QTest::newRow("text after the number") << "v2 beta" << "v2 alpha" << 1;
        QTest::newRow("long numbers") << "id 99999999999999999999" << "id 100000000000000000000" << -1;
        QTest::newRow("plain words") << "desk" << "chair" << 1;
    }

    void naturalOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QCOMPARE(ResultTableModel::naturalCompare(a, b, collator), order);
        QCOMPARE(ResultTableModel::naturalCompare(b, a, collator), -order);
    }

    // The export writes the rows as shown, a failure's reason in its error column; neither it
    // nor a copy lets a page's text become a spreadsheet formula, while numbers stay numbers.
    void export_and_copy_as_shown() {
        RunResult run;
        ResultTableModel model;
        model.setResult(&run);
        run.setFields({"title", "price"});
        fill(run, pages({"{\"title\":\"=HYPERLINK(\\\"x\\\")\",\"price\":-3}", "null",
                         R"({"title":"Desk, oak","price":7})", R"({"title":"Bed","price":1})"}));
        model.toggleSort(2);
        model.setFilterText(QStringLiteral(".test"));
        QCOMPARE(model.csvText(), QStringLiteral("url,title,price,error\r\n"
                                                 "https://a.test,\"'=HYPERLINK(\"\"x\"\")\",-3,\r\n"
                                                 "https://d.test,Bed,1,\r\n"
                                                 "https://c.test,\"Desk, oak\",7,\r\n"
                                                 "https://b.test,,,HTTP 404\r\n"));
        model.setFilterText(QStringLiteral("hyperlink"));
        QCOMPARE(model.rowsAsTsv({0}),
                 QStringLiteral("https://a.test\t'=HYPERLINK(\"x\")\t-3\t\n"));
    }
};

QTEST_MAIN(TestResultTable)
#include "test_result_table.moc"
