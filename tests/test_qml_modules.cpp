// The start-up check of the QML modules: every module the window needs resolves on a machine
// set up by the scripts, and a missing one is named with the package that brings it.
#include "app/qml_modules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>

using namespace veltrane;

class TestQmlModules : public QObject {
    Q_OBJECT

private slots:
    void everyWindowModuleIsInstalled() {
        QQmlEngine engine;
        QCOMPARE(missingQmlModules(engine, windowQmlModules()), QStringList());
    }

    // Every module a window file imports is in the checked list, so the check cannot fall
    // behind the files.
    void theCheckCoversEveryImportOfTheWindow() {
        QStringList checked;
        for (const QmlModule& module : windowQmlModules())
            checked << module.uri;
        const QDir sources(QStringLiteral(VELTRANE_PRESENTATION_DIR));
        QDirIterator files(sources.path(), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        static const QRegularExpression importLine(QStringLiteral("^import ([A-Za-z.]+)"),
                                                   QRegularExpression::MultilineOption);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            auto matches = importLine.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                const QString uri = matches.next().captured(1);
                if (uri != QStringLiteral("Veltrane"))
                    QVERIFY2(checked.contains(uri), qPrintable(file.fileName() + ": " + uri));
            }
        }
    }

    void aMissingModuleIsNamedWithItsPackage() {
        QQmlEngine engine;
        const QList<QmlModule> modules = {
            {QStringLiteral("QtQuick"), QStringLiteral("qml6-module-qtquick")},
            {QStringLiteral("Qt.labs.nowhere"), QStringLiteral("qml6-module-qt-labs-nowhere")},
        };
        QCOMPARE(missingQmlModules(engine, modules),
                 QStringList{QStringLiteral("The QML module Qt.labs.nowhere is not installed: "
                                            "install the Debian package "
                                            "qml6-module-qt-labs-nowhere")});
    }
};

QTEST_MAIN(TestQmlModules)

#include "test_qml_modules.moc"
