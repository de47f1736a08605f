// URL lists read from files: plain text lists and CSV tables with and without a url header;
// only regular files, within the bound of bytes read; the URL lines' model and the import that
// fills it off the window's thread.
#include "presentation/widgets/url_list_file.h"
#include "presentation/widgets/url_list_import.h"
#include "presentation/widgets/url_list_model.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace veltrane;

// Tests the readers of URL lists from the inside out: first the parsers on strings in memory, then
// the file readers on real files in temporary folders, and last the line model and the import that
// fills it. QTest runs a slot once per row of the slot that has the same name plus _data, and
// QFETCH picks up that row's columns by name. The slots share no state, so they can run alone or
// in another order. The import test needs a running event loop, which its signal spies provide
// while they wait.
class TestUrlListFile : public QObject {
    Q_OBJECT

private slots:
    void text_lists() {
        QCOMPARE(
            urlsFromText(u"# shop\n https://a.test/1 \r\n\n#https://skipped\nhttps://a.test/1\n"
                         u"   \nhttps://a.test/2"),
            (QStringList{"https://a.test/1", "https://a.test/1", "https://a.test/2"}));
        // Empty text gives an empty list, not a list holding one empty string.
        QCOMPARE(urlsFromText(u""), QStringList{});
    }

    void csv_columns_data() {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QStringList>("urls");

        const QStringList ab{"https://a.test/1", "https://a.test/2"};
        QTest::newRow("url header first") << "url,name\nhttps://a.test/1,A\nhttps://a.test/2,B\n"
                                          << ab;
        // The header cell is matched after its quotes and spaces are removed and its case ignored:
        // "\" URL \"" selects the second column.
        QTest::newRow("url header later, any case, spaced, quoted")
            << "name,\" URL \",note\nA,https://a.test/1,x\nB,https://a.test/2,y" << ab;
        // Both headers match, and the leftmost one wins, so the "no" cells must not turn up.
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
        // Splitting at line breaks or commas before looking at quotes would break this row. Its
        // first cell reads Lamp, "brass" and continues on a second line, and the address is still
        // the second cell.
        QTest::newRow("quoted cells hold separators, quotes and line breaks")
            << "name,url\n\"Lamp, \"\"brass\"\"\nand glass\",https://a.test/1\n"
               "B,\"https://a.test/2\"\n"
            << ab;
        // "B" has no second cell, "," has an empty one and "C,  " a blank one; none yields a URL,
        // and reading goes on to row D.
        QTest::newRow("empty and short rows skipped")
            << "name,url\nA,https://a.test/1\nB\n,\nC,  \nD,https://a.test/2\n\n"
            << ab;
        QTest::newRow("duplicates kept") << "url\nhttps://a.test/1\nhttps://a.test/1"
                                         << QStringList{"https://a.test/1", "https://a.test/1"};
        // A header with no rows below must not be returned as a URL itself.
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
        // The broken cell is the name, so the address before it in the same row is kept.
        QTest::newRow("in another column")
            << "url,name\nhttps://a.test/1,\"Lamp\nhttps://a.test/2,B\n"
            << QStringList{"https://a.test/1", "https://a.test/2"}
            << QStringList{"unterminated quote at line 2"};
        QTest::newRow("after a closed quote over two lines")
            << "url\n\"https://a.test/1\"\n\"multi\nline\"\nhttps://a.test/2\n\"https://a.test/3"
            << QStringList{"https://a.test/1", "multi\nline", "https://a.test/2"}
            << QStringList{"unterminated quote at line 6"};
        // In """x""" the outer quotes enclose the cell and each doubled pair inside stands for
        // one, leaving "x" with its quotes and no problem to report.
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
        // The file closes when the lambda returns, so its bytes are on disk before a reader opens
        // it.
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // The upper-case ending still selects the CSV reader. The escape \xBF stops before the U,
        // which is no hex digit, so the mark is exactly three bytes.
        write("list.CSV", "\xEF\xBB\xBFURL,name\nhttps://a.test/1,A\n");
        // The same table under a text ending is read line by line: the header and the names stay
        // in the result.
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
        // A readable file without a URL is an error, and the message gives the file's name without
        // its folder.
        QCOMPARE(blank.error, QStringLiteral("No URLs in blank.txt"));
        auto quote = readUrlList(dir.filePath("quote.csv"));
        QCOMPARE(quote.urls, (QStringList{"https://a.test/1", "https://a.test/3"}));
        // An open quote is a warning, not an error: the other URLs are returned along with it.
        QCOMPARE(quote.error, QString());
        QCOMPARE(quote.warning,
                 QStringLiteral("quote.csv: unterminated quote at line 3, that cell skipped"));
        auto missing = readUrlList(dir.filePath("missing.csv"));
        QVERIFY(missing.error.startsWith("Cannot read missing.csv: "));
    }

    // Anything but a regular file is refused by name before a byte is read: a named pipe (which
    // would wait for a writer), a device behind a link (endless, and of size 0), a folder.
    void onlyRegularFilesAreRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("named pipe") << "fifo" << "urls.txt is a named pipe, not a file of URLs";
        QTest::newRow("link to a device") << "device" << "urls.txt is a device, not a file of URLs";
        QTest::newRow("folder") << "folder" << "urls.txt is a folder, not a file of URLs";
    }

    void onlyRegularFilesAreRead() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("urls.txt"));
        // The test macros expand to single statements, so these branches work without braces. The
        // name is the same in the three cases, so the .txt ending cannot decide the outcome.
        if (kind == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == u"device")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else
            QVERIFY(QDir().mkdir(path));
        QCOMPARE(readUrlList(path).error, message);
    }

    // The bound counts the bytes read; a read can be stopped between chunks.
    void readsWithinTheBound() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
        // Closing flushes the buffered bytes; without it the reads below could find fewer than
        // 100.
        file.close();
        // The bound is inclusive: 100 bytes pass a bound of 100 and fail one of 99.
        QCOMPARE(readRegularFile(path, 100).bytes.size(), 100);
        QCOMPARE(readRegularFile(path, 99).error,
                 QStringLiteral("list.txt is too large for a list of URLs"));
        // A regular file that says it is empty and is not: the bytes read count.
        QCOMPARE(QFileInfo(QStringLiteral("/proc/self/status")).size(), 0);
        // Comparing the reported size with the bound would let this through, as 0 is below 50;
        // counting while reading catches it.
        QCOMPARE(readRegularFile(QStringLiteral("/proc/self/status"), 50).error,
                 QStringLiteral("status is too large for a list of URLs"));
        int asked = 0;
        // The callback returns true to go on and false to stop. It is asked once bytes have been
        // read: with done and total both 100, 100 < 50 is false and the first call ends the read.
        const FileBytes stopped = readRegularFile(path, 100, [&asked](qint64 done, qint64 total) {
            ++asked;
            return done < total / 2;
        });
        QVERIFY(stopped.cancelled);
        // Stopping is not an error, and the bytes read so far are dropped.
        QVERIFY(stopped.bytes.isEmpty() && stopped.error.isEmpty());
        QCOMPARE(asked, 1);
    }

    // The running count follows every change; many URLs go in with one insertion, after the
    // lines that hold one; the list never runs out of lines.
    void lineModel() {
        UrlListModel lines;
        // The tester listens to the model's signals from here on and turns an inconsistent
        // insertion or removal into a test failure.
        QAbstractItemModelTester tester(&lines,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(lines.texts(), QStringList{""});
        QCOMPARE(lines.filledCount(), 0);
        lines.setText(0, QStringLiteral("https://a.test/1"));
        lines.append();
        // A line of spaces exists but does not count as filled, hence three lines and one filled.
        lines.append(QStringLiteral("  "));
        QCOMPARE(lines.count(), 3);
        QCOMPARE(lines.filledCount(), 1);
        QCOMPARE(lines.splitLines(1, QStringLiteral(" https://a.test/2 \r\n\n https://a.test/3\n")),
                 2);
        QCOMPARE(lines.texts(),
                 (QStringList{"https://a.test/1", "https://a.test/2", "https://a.test/3", "  "}));
        QCOMPARE(lines.filledCount(), 3);

        QStringList many;
        for (int i = 0; i < 10000; ++i)
            many << QStringLiteral("https://b.test/%1").arg(i);
        // Created after the edits above, so their insertions are not counted.
        QSignalSpy inserted(&lines, &QAbstractItemModel::rowsInserted);
        lines.addUrls(many);
        QCOMPARE(inserted.size(), 1);
        // The blank line gives way to the new URLs: 3 filled lines plus 10000 make 10003, where
        // keeping it would give 10004. The first new URL therefore sits at index 3.
        QCOMPARE(lines.count(), 10003);
        QCOMPARE(lines.filledCount(), 10003);
        QCOMPARE(lines.text(3), QStringLiteral("https://b.test/0"));

        lines.remove(0);
        QCOMPARE(lines.filledCount(), 10002);
        lines.reset();
        QCOMPARE(lines.texts(), QStringList{""});
        // Removing the sole line leaves one line in place, so a view always has a row to type in.
        lines.remove(0);
        QCOMPARE(lines.count(), 1);
        // The single empty line is replaced, not left above the new URL.
        lines.addUrls({QStringLiteral("https://c.test/")});
        QCOMPARE(lines.texts(), QStringList{"https://c.test/"});
        QCOMPARE(lines.filledCount(), 1);
    }

    // A file's URLs reach the lines from a worker thread; a refused file says why and adds
    // nothing; a cancelled read adds nothing either.
    void importFillsTheLines() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 10000; ++i)
            file.write(QStringLiteral("https://a.test/%1\n").arg(i).toUtf8());
        file.close();

        // Declared before the import, so it is destroyed after it and the pointer handed over as a
        // property stays valid.
        UrlListModel lines;
        UrlListImport import;
        import.setProperty("lines", QVariant::fromValue(&lines));
        // The spies must be connected before start, or an early signal could be missed.
        QSignalSpy imported(&import, &UrlListImport::imported);
        QSignalSpy failed(&import, &UrlListImport::failed);
        import.start(QUrl::fromLocalFile(path));
        QVERIFY(import.busy());
        QCOMPARE(import.fileName(), QStringLiteral("list.txt"));
        // Waiting runs the event loop, through which the worker's result gets back to this thread;
        // it gives up after ten seconds.
        QVERIFY(imported.wait(10000));
        QCOMPARE(imported.first().first().toInt(), 10000);
        QVERIFY(!import.busy());
        QCOMPARE(import.progress(), 1.0);
        QCOMPARE(lines.filledCount(), 10000);
        // The folder of the chosen file is remembered as a URL.
        QCOMPARE(import.folder(), QUrl::fromLocalFile(dir.path()));

        import.start(QUrl::fromLocalFile(dir.path()));
        // The refusal arrives by signal too, and the message names the folder itself.
        QVERIFY(failed.wait(10000));
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("%1 is a folder, not a file of URLs")
                     .arg(QFileInfo(dir.path()).fileName()));

        QSignalSpy cancelled(&import, &UrlListImport::cancelled);
        import.start(QUrl::fromLocalFile(path));
        import.cancel();
        // No event loop runs between start and this check, so cancel itself must emit the signal
        // and clear the busy state before it returns.
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!import.busy());
        // Half a second gives a late result from the worker time to arrive; it must be ignored,
        // leaving the 10000 lines of the first import.
        QVERIFY(!imported.wait(500));
        QCOMPARE(lines.count(), 10000);
    }
};

// Provides an application object with an event loop but no display. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestUrlListFile)
#include "test_url_list_file.moc"
