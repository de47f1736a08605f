// The settings page's key field as assistive technology reads it: the stored key is not in
// the window until the page is shown, and not in the field's accessible text while masked.
#include "await_task.h"
#include "forget_api_key.h"
#include "presentation/providers/app_state.h"
#include "temporary_config_home.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QCoroQml>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(VeltranePlugin)

using namespace veltrane;
using testsupport::awaitTask;

namespace {

const QString secret = QStringLiteral("KEYRING-SECRET-4242");

// The settings page between another page, as the window stacks them.
const char* windowQml = R"(
import QtQuick
import Veltrane

Window {
    width: 900
    height: 600
    visible: true

    property alias page: settings

    SettingsPage {
        id: settings
        anchors.fill: parent
        visible: false
    }
}
)";

QQuickItem* keyField(QQuickItem* root) {
    for (QQuickItem* child : root->childItems()) {
        if (child->property("placeholderText").toString() ==
            QStringLiteral("Enter your API key..."))
            return child;
        if (QQuickItem* found = keyField(child))
            return found;
    }
    return nullptr;
}

// Everything a screen reader can read of the window: every node of its accessible tree, as
// the platform bridge walks it.
void collectTexts(QAccessibleInterface* iface, QStringList& texts, int depth = 0) {
    if (!iface || depth > 64)
        return;
    texts << iface->text(QAccessible::Name) << iface->text(QAccessible::Value)
          << iface->text(QAccessible::Description);
    if (QAccessibleTextInterface* text = iface->textInterface())
        texts << text->text(0, text->characterCount());
    for (int i = 0; i < iface->childCount(); ++i)
        collectTexts(iface->child(i), texts, depth + 1);
}

QStringList accessibleTexts(QQuickWindow* window) {
    QStringList texts;
    collectTexts(QAccessible::queryAccessibleInterface(window), texts);
    return texts;
}

} // namespace

class TestKeyFieldPrivacy : public QObject {
    Q_OBJECT

    TemporaryConfigHome _home;
    std::unique_ptr<AppServices> _services;
    std::unique_ptr<AppState> _state;

private slots:
    void initTestCase() {
        QAccessible::setActive(true);
        QCoro::Qml::registerTypes();
        _services = std::make_unique<AppServices>();
        _state = std::make_unique<AppState>(*_services);
        AppState::setInstance(_state.get());
        awaitTask(_services->manageSettingsUseCase().saveApiKey(secret));
    }

    void cleanupTestCase() { awaitTask(forgetApiKey()); }

    void maskedKeyIsNeitherLoadedEarlyNorReadable() {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.loadData(windowQml);
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* page = window->property("page").value<QQuickItem*>();
        QQuickItem* field = keyField(page);
        QVERIFY(field);

        // Read from the keyring, but the page is not shown: the field stays empty.
        QTRY_VERIFY(_state->apiKey()->property("hasKey").toBool());
        QTest::qWait(200);
        QCOMPARE(field->property("text").toString(), QString());

        page->setVisible(true);
        QTRY_COMPARE(field->property("text").toString(), secret);
        const QStringList masked = accessibleTexts(window);
        for (const QString& text : masked)
            QVERIFY2(!text.contains(QStringLiteral("SECRET")), qPrintable(text));
        // The stand-in reads as bullets, one per character.
        QVERIFY(masked.contains(QString(secret.size(), QChar(0x2022))));

        // Shown on request, it reads as shown.
        page->setProperty("keyHidden", false);
        QTRY_VERIFY(accessibleTexts(window).contains(secret));
    }
};

QTEST_MAIN(TestKeyFieldPrivacy)
#include "test_key_field_privacy.moc"
