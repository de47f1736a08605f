/*
 * Checks where the API key lives by looking at it from both sides: through the settings use case,
 * and directly in the credential store and the preferences file. Each test starts with neither a
 * home left over nor an entry in the store. The tests then follow a key as it is saved, replaced,
 * or taken over from the preferences, where it may have been left behind.
 */
#include "await_task.h"
#include "data/repositories/settings_repository_impl.h"
#include "domain/usecases/manage_settings_use_case.h"
#include "temporary_config_home.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <qt6keychain/keychain.h>

using namespace veltrane;
using testsupport::awaitTask;

namespace {

const QString apiKey = QStringLiteral("api_key");

// Makes a new object on each call. When such a temporary is destroyed at the end of a statement
// its changes are written out, so the next reader finds them in the file.
QSettings preferences() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Veltrane"),
                     QStringLiteral("Veltrane"));
}

// The credential store's entry as another program would see it.
QCoro::Task<std::optional<QString>> readEntryDirectly() {
    QKeychain::ReadPasswordJob job(QStringLiteral("Veltrane"));
    // The job is a local of this coroutine and would be destroyed twice if it also deleted itself
    // after finishing.
    job.setAutoDelete(false);
    job.setKey(apiKey);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    // A missing entry is an ordinary answer and gives an empty optional. Other errors are thrown,
    // so a store that cannot be reached is not mistaken for one without a key.
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw std::runtime_error(job.errorString().toStdString());
    co_return job.textData();
}

QCoro::Task<> deleteEntry() {
    QKeychain::DeletePasswordJob job(QStringLiteral("Veltrane"));
    job.setAutoDelete(false);
    job.setKey(apiKey);
    job.start();
    // The job's error is not looked at, because before most tests there may be no entry to delete.
    co_await qCoro(&job, &QKeychain::Job::finished);
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

    TemporaryConfigHome _home;
    ManageSettingsUseCase _settings{std::make_shared<SettingsRepositoryImpl>()};

    // A file that cannot be opened, such as one not yet written, reads as empty.
    QByteArray preferencesFile() const {
        QFile file(_home.iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init() {
        _home.reset();
        awaitTask(deleteEntry());
    }

    void keyIsKeptExactlyAsSaved_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << QStringLiteral("AIzaSy-test-key-0123456789");
        QTest::newRow("spaces kept") << QStringLiteral("  padded key  ");
        // A saved key without characters must still come back as a value, unlike a key that was
        // never saved.
        QTest::newRow("empty") << QString();
    }

    void keyIsKeptExactlyAsSaved() {
        QFETCH(QString, key);
        QCOMPARE(awaitTask(_settings.getApiKey()), std::nullopt);

        awaitTask(_settings.saveApiKey(key));
        const auto read = awaitTask(_settings.getApiKey());
        QVERIFY(read.has_value());
        QCOMPARE(*read, key);
        QCOMPARE(awaitTask(readEntryDirectly()), std::optional(key));
        QVERIFY(!preferences().contains(apiKey));
    }

    void savingReplacesTheKeyAndNeverWritesTheFile() {
        awaitTask(_settings.saveApiKey(QStringLiteral("first-secret")));
        awaitTask(_settings.saveApiKey(QStringLiteral("second-secret")));
        QCOMPARE(awaitTask(_settings.getApiKey()), std::optional(QStringLiteral("second-secret")));
        // Both keys contain the word, so one search covers the first and the second.
        QVERIFY(!preferencesFile().contains("secret"));
    }

    void keyLeftInPreferencesIsTakenOver() {
        {
            // The inner scope ends the object's life, which writes both values to the file before
            // the use case reads it.
            auto settings = preferences();
            settings.setValue(apiKey, QStringLiteral("legacy-secret"));
            settings.setValue(QStringLiteral("saved_schemas"), QStringList{});
        }
        QCOMPARE(awaitTask(_settings.getApiKey()), std::optional(QStringLiteral("legacy-secret")));
        QCOMPARE(awaitTask(readEntryDirectly()), std::optional(QStringLiteral("legacy-secret")));
        QVERIFY(!preferences().contains(apiKey));
        // Only the key is taken out of the preferences; its neighbour has to survive the move.
        QVERIFY(preferences().contains(QStringLiteral("saved_schemas")));
        QVERIFY(!preferencesFile().contains("legacy-secret"));

        // By now the preferences no longer hold the key, so this second read can only be answered
        // from the credential store.
        QCOMPARE(awaitTask(_settings.getApiKey()), std::optional(QStringLiteral("legacy-secret")));
    }

    void storedKeyWinsOverOneLeftInPreferences() {
        awaitTask(_settings.saveApiKey(QStringLiteral("current")));
        preferences().setValue(apiKey, QStringLiteral("stale"));
        QCOMPARE(awaitTask(_settings.getApiKey()), std::optional(QStringLiteral("current")));
        // A key found in the store ends the search, so the older one in the preferences is neither
        // used nor removed.
        QCOMPARE(preferences().value(apiKey).toString(), QStringLiteral("stale"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
