/*
 * Checks how the settings and the window's key state behave when the credential store cannot be
 * reached. The program's own main() points the session bus at a socket that does not exist before
 * the application object is made, and the first step confirms it. From then on saving and reading
 * have to fail with a readable message, and the preferences file must neither gain a key nor lose
 * one.
 */
#include "await_task.h"
#include "data/repositories/settings_repository_impl.h"
#include "presentation/providers/api_key_notifier.h"
#include "presentation/providers/app_state.h"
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

    // Accepts only a PlainException that mentions the credential store. An exception of another
    // type is not caught here and fails the test that called it.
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
        // Guards the whole class: with a working bus the tests would reach the real credential
        // store of whoever runs them.
        QVERIFY(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(u"no-such-bus"));
    }

    void failsInPlainWordsWithoutFallingBackToTheFile() {
        verifyPlainWords([&] { awaitTask(_settings.saveApiKey(QStringLiteral("secret"))); });
        verifyPlainWords([&] { awaitTask(_settings.getApiKey()); });
        // A failed save must not leave the key in the plain file as a substitute.
        QVERIFY(!preferences().contains(QStringLiteral("api_key")));
    }

    // The window asks as the command line does, and answers as fast: no service does not
    // appear within the retries of a first load, so there are none.
    void theWindowsKeyStateFailsWithoutRetrying() {
        int waits = 0;
        AppServices services;
        // The delay given here ends at once and only counts, so a retry would show up in waits
        // without slowing the test.
        AppState state(services, [&waits](std::chrono::milliseconds) -> QCoro::Task<> {
            ++waits;
            co_return;
        });
        ApiKeyNotifier* key = state.apiKey();
        // The state is loaded asynchronously, so the event loop has to run until it has left
        // Loading, whichever way it ends.
        QTRY_VERIFY(key->status() != AsyncStatus::Status::Loading);
        QCOMPARE(key->status(), AsyncStatus::Status::Error);
        QVERIFY2(key->errorText().contains(QStringLiteral("credential store")),
                 qPrintable(key->errorText()));
        QCOMPARE(waits, 0);
    }

    void keyLeftInPreferencesStaysUntilItCanBeMoved() {
        preferences().setValue(QStringLiteral("api_key"), QStringLiteral("legacy-secret"));
        verifyPlainWords([&] { awaitTask(_settings.getApiKey()); });
        // The old key is removed only once it has been moved; after a failed move it is still the
        // only copy.
        QCOMPARE(preferences().value(QStringLiteral("api_key")).toString(),
                 QStringLiteral("legacy-secret"));
    }
};

int main(int argc, char* argv[]) {
    // Set before Qt or libsecret first look for the bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/no-such-bus");
    // D-Bus can also look for a session bus by way of the X display, so that way is closed as
    // well.
    qunsetenv("DISPLAY");
    QCoreApplication app(argc, argv);
    // Made after the application object, since its members may need it.
    TestSettingsStoreWithoutKeyring test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings_store_without_keyring.moc"
