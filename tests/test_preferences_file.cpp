// The preferences file as a file: who may read it, what happens to one that cannot be read,
// and a lock path that can never be taken.
#include "data/repositories/preferences_store.h"
#include "temporary_config_home.h"
#include <tessivo/exceptions.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

using namespace veltrane;

namespace {

const QString key = QStringLiteral("saved_schemas");

int modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                     : -1;
}

QString failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const tessivo::PlainException& error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestPreferencesFile : public QObject {
    Q_OBJECT

    TemporaryConfigHome _home;

    QString folder() const { return QFileInfo(_home.iniPath()).path(); }

private slots:
    void init() { _home.reset(); }

    void folderAndFileAreTheUsersAlone_data() {
        QTest::addColumn<bool>("folderExists"); // as an older version left it, 0755
        QTest::newRow("new") << false;
        QTest::newRow("left open by an older version") << true;
    }

    void folderAndFileAreTheUsersAlone() {
        QFETCH(bool, folderExists);
        const mode_t previous = ::umask(022);
        if (folderExists)
            QVERIFY(QDir().mkpath(folder()));
        PreferencesStore store;
        store.writeList(key, {QStringLiteral("{}")});
        store.writeList(key, {QStringLiteral("{}"), QStringLiteral("{}")});
        ::umask(previous);
        QCOMPARE(modeOf(folder()), 0700);
        QCOMPARE(modeOf(_home.iniPath()), 0600);
        QCOMPARE(store.readList(key)->size(), 2);
    }

    // A file that could not be read is never written over: it is kept aside, the user is
    // told where, and a new file starts.
    void anUnreadableFileIsKeptAsideNeverRewritten_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("binary") << QByteArray("[General]\nsaved_schemas=\0\x01\x02\xff", 28)
                                << QStringLiteral("it holds binary data");
        QTest::newRow("broken UTF-8") << QByteArray("[General]\nsaved_schemas=\xc3\x28\n")
                                      << QStringLiteral("it is not UTF-8 text");
        // Qt would reserve room for every item such a value claims, or recurse as deep as it
        // nests, before finding the bytes are not there.
        const QString claimsMore = QStringLiteral("it holds a stored value that claims more than it holds");
        QTest::newRow("a list claiming four billion items")
            << QByteArray("[General]\nsaved_schemas=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)\n")
            << claimsMore;
        QTest::newRow("a quoted item spelled in escapes")
            << QByteArray("[General]\nscrape_templates=\"a\", \"\\x40Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\"\n")
            << claimsMore;
        QTest::newRow("blanks after the closing parenthesis")
            << QByteArray("[General]\nsaved_schemas=@Variant(\\0\\0\\0\\\t\t\t\t\t)\t\n")
            << claimsMore;
        QByteArray nested = "[General]\nsaved_schemas=@Variant(";
        for (int depth = 0; depth < 40; ++depth)
            nested += "\\0\\0\\0\\t\\0\\0\\0\\x1";
        QTest::newRow("lists nested forty deep") << nested + "\\0\\0\\0\\x1\\x1)\n" << claimsMore;
    }

    void anUnreadableFileIsKeptAsideNeverRewritten() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkpath(folder()));
        QFile file(_home.iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        PreferencesStore store;
        const QString failure = failureOf([&] { store.writeList(key, {QStringLiteral("{}")}); });
        QVERIFY2(failure.startsWith(QStringLiteral("Could not read the preferences file %1: %2. "
                                                   "It was kept as %1.unreadable-")
                                        .arg(_home.iniPath(), reason)),
                 qPrintable(failure));
        const QStringList aside =
            QDir(folder()).entryList({QStringLiteral("Veltrane.ini.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(QDir(folder()).filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);

        // The next change starts a new file.
        store.writeList(key, {QStringLiteral("{}")});
        QCOMPARE(*store.readList(key), QStringList{QStringLiteral("{}")});
    }

    // A value stored in Qt's own stream form that holds what it claims is read as before.
    void aStreamedValueThatHoldsWhatItClaimsStillReads() {
        QVERIFY(QDir().mkpath(folder()));
        QFile file(_home.iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A QVariantList of the texts "a" and "b".
        file.write("[General]\nsaved_schemas=@Variant(\\0\\0\\0\\t\\0\\0\\0\\x2"
                   "\\0\\0\\0\\n\\0\\0\\0\\x2\\0\\x61\\0\\0\\0\\n\\0\\0\\0\\x2\\0\\x62)\n");
        file.close();
        QCOMPARE(*PreferencesStore().readList(key), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void aLockPathThatIsAFolderIsNamedAtOnce() {
        QVERIFY(QDir().mkpath(_home.iniPath() + QStringLiteral(".changes.lock")));
        PreferencesStore store;
        const QString failure = failureOf([&] { store.writeList(key, {QStringLiteral("{}")}); });
        QCOMPARE(failure,
                 QStringLiteral("Could not change the preferences file %1: %1.changes.lock should "
                                "be a lock file but is a folder; remove it and try again")
                     .arg(_home.iniPath()));
    }
};

QTEST_GUILESS_MAIN(TestPreferencesFile)
#include "test_preferences_file.moc"
