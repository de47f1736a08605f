// URL lists read from files: plain text lists and CSV tables with and without a url header.
#include "presentation/widgets/url_list_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace veltrane;

class TestUrlListFile : public QObject {
    Q_OBJECT

private slots:
    void text_lists() {
        QCOMPARE(
            urlsFromText(u"# shop\n https://a.test/1 \r\n\n#https://skipped\nhttps://a.test/1\n"
                         u"   \nhttps://a.test/2"),
            (QStringList{"https://a.test/1", "https://a.test/1", "https://a.test/2"}));
        QCOMPARE(urlsFromText(u""), QStringList{});
    }

    void csv_columns_data() {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QStringList>("urls");

        const QStringList ab{"https://a.test/1", "https://a.test/2"};
        QTest::newRow("url header first") << "url,name\nhttps://a.test/1,A\nhttps://a.test/2,B\n"
                                          << ab;
        QTest::newRow("url header later, any case, spaced, quoted")
            << "name,\" URL \",note\nA,https://a.test/1,x\nB,https://a.test/2,y" << ab;
        QTest::newRow("first url column of two")
            << "Url,url\nhttps://a.test/1,no\nhttps://a.test/2,no" << ab;
        QTest::newRow("other header: first column, header skipped")
            << "Link,Name\nhttps://a.test/1,A\nhttps://a.test/2,B" << ab;
        QTest::newRow("no header") << "https://a.test/1,A\r\nhttps://a.test/2,B\r\n" << ab;
        QTest::newRow("no header, addresses without scheme")
            << "a.test/1\nb.test/2" << QStringList{"a.test/1", "b.test/2"};
        QTest::newRow("one column with header") << "url\nhttps://a.test/1\nhttps://a.test/2" << ab;
        QTest::newRow("semicolons") << "name;url\nA;https://a.test/1\nB;https://a.test/2" << ab;
        QTest::newRow("tabs") << "name\turl\nA\thttps://a.test/1\nB\thttps://a.test/2" << ab;
        QTest::newRow("quoted cells hold separators, quotes and line breaks")
            << "name,url\n\"Lamp, \"\"brass\"\"\nand glass\",https://a.test/1\n"
               "B,\"https://a.test/2\"\n"
            << ab;
        QTest::newRow("empty and short rows skipped")
            << "name,url\nA,https://a.test/1\nB\n,\nC,  \nD,https://a.test/2\n\n"
            << ab;
        QTest::newRow("duplicates kept") << "url\nhttps://a.test/1\nhttps://a.test/1"
                                         << QStringList{"https://a.test/1", "https://a.test/1"};
        QTest::newRow("header only") << "url,name\n" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void csv_columns() {
        QFETCH(QString, csv);
        QFETCH(QStringList, urls);
        QCOMPARE(urlsFromCsv(csv), urls);
    }

    // A quote that is never closed loses its own cell, not the rest of the file, and is named
    // by its line.
    void csv_unterminated_quotes_data() {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("problems");

        QTest::newRow("in the url column")
            << "name,url\nA,https://a.test/1\nB,\"https://a.test/2\nC,https://a.test/3\r\n"
               "D,https://a.test/4"
            << QStringList{"https://a.test/1", "https://a.test/3", "https://a.test/4"}
            << QStringList{"unterminated quote at line 3"};
        QTest::newRow("in another column")
            << "url,name\nhttps://a.test/1,\"Lamp\nhttps://a.test/2,B\n"
            << QStringList{"https://a.test/1", "https://a.test/2"}
            << QStringList{"unterminated quote at line 2"};
        QTest::newRow("after a closed quote over two lines")
            << "url\n\"https://a.test/1\"\n\"multi\nline\"\nhttps://a.test/2\n\"https://a.test/3"
            << QStringList{"https://a.test/1", "multi\nline", "https://a.test/2"}
            << QStringList{"unterminated quote at line 6"};
        QTest::newRow("closed quotes only")
            << "url\n\"https://a.test/1\"\n\"\"\"x\"\"\"\n"
            << QStringList{"https://a.test/1", "\"x\""} << QStringList{};
    }

    void csv_unterminated_quotes() {
        QFETCH(QString, csv);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, problems);
        QStringList found;
        QCOMPARE(urlsFromCsv(csv, &found), urls);
        QCOMPARE(found, problems);
    }

    // The file's ending picks how it is read; a byte order mark is no part of the header.
    void files() {
        QTemporaryDir dir;
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write("list.CSV", "\xEF\xBB\xBFURL,name\nhttps://a.test/1,A\n");
        write("list.txt", "url,name\nhttps://a.test/1,A\n");
        write("blank.txt", "# nothing yet\n\n");
        write("quote.csv", "url\nhttps://a.test/1\n\"https://a.test/2\nhttps://a.test/3\n");

        auto csv = readUrlList(dir.filePath("list.CSV"));
        QCOMPARE(csv.urls, QStringList{"https://a.test/1"});
        QCOMPARE(csv.error, QString());
        auto text = readUrlList(dir.filePath("list.txt"));
        QCOMPARE(text.urls, (QStringList{"url,name", "https://a.test/1,A"}));
        auto blank = readUrlList(dir.filePath("blank.txt"));
        QCOMPARE(blank.urls, QStringList{});
        QCOMPARE(blank.error, QStringLiteral("No URLs in blank.txt"));
        auto quote = readUrlList(dir.filePath("quote.csv"));
        QCOMPARE(quote.urls, (QStringList{"https://a.test/1", "https://a.test/3"}));
        QCOMPARE(quote.error, QString());
        QCOMPARE(quote.warning,
                 QStringLiteral("quote.csv: unterminated quote at line 3, that cell skipped"));
        auto missing = readUrlList(dir.filePath("missing.csv"));
        QVERIFY(missing.error.startsWith("Cannot read missing.csv: "));
    }
};

QTEST_GUILESS_MAIN(TestUrlListFile)
#include "test_url_list_file.moc"
