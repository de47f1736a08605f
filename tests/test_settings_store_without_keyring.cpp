#include "await_task.h"
#include "data/repositories/settings_repository_impl.h"
#include "temporary_config_home.h"
#include <tessivo/exceptions.h>

#include <QSettings>
#include <QTest>

using namespace veltrane;
using testsupport::awaitTask;

// Runs with no session bus at all, as on a desktop without a Secret Service.
class TestSettingsStoreWithoutKeyring : public QObject {
    Q_OBJECT

    TemporaryConfigHome _home;
    SettingsRepositoryImpl _settings;

    static QSettings preferences() {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Veltrane"),
                         QStringLiteral("Veltrane"));
    }

    static void verifyPlainWords(const std::function<void()>& action) {
        try {
            action();
            QFAIL("the credential store was reported reachable");
        } catch (const tessivo::PlainException& error) {
            QVERIFY2(error.message().contains(QStringLiteral("credential store")),
                     qPrintable(error.message()));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(u"no-such-bus"));
    }

    void failsInPlainWordsWithoutFallingBackToTheFile() {
        verifyPlainWords([&] { awaitTask(_settings.saveApiKey(QStringLiteral("secret"))); });
        verifyPlainWords([&] { awaitTask(_settings.getApiKey()); });
        QVERIFY(!preferences().contains(QStringLiteral("api_key")));
    }

    void keyLeftInPreferencesStaysUntilItCanBeMoved() {
        preferences().setValue(QStringLiteral("api_key"), QStringLiteral("legacy-secret"));
        verifyPlainWords([&] { awaitTask(_settings.getApiKey()); });
        QCOMPARE(preferences().value(QStringLiteral("api_key")).toString(),
                 QStringLiteral("legacy-secret"));
    }
};

int main(int argc, char* argv[]) {
    // Set before Qt or libsecret first look for the bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/no-such-bus");
    qunsetenv("DISPLAY");
    QCoreApplication app(argc, argv);
    TestSettingsStoreWithoutKeyring test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings_store_without_keyring.moc"
