/*
 * Finds out which QML modules are absent before the window loads, by compiling a tiny document for
 * each one in the window's own engine. windowQmlModules() pairs import names with packages, and
 * missingQmlModules() turns each failed import into a line for the user.
 */
#include "app/qml_modules.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace veltrane {

QList<QmlModule> windowQmlModules() {
    // Several imports can come from one package: without qml6-module-qtquick-controls, its four
    // entries give four lines naming the same package.
    return {
        {QStringLiteral("QtQml"), QStringLiteral("qml6-module-qtqml")},
        {QStringLiteral("QtQml.Models"), QStringLiteral("qml6-module-qtqml-models")},
        {QStringLiteral("QtQml.WorkerScript"), QStringLiteral("qml6-module-qtqml-workerscript")},
        {QStringLiteral("QtQuick"), QStringLiteral("qml6-module-qtquick")},
        {QStringLiteral("QtQuick.Window"), QStringLiteral("qml6-module-qtquick-window")},
        {QStringLiteral("QtQuick.Layouts"), QStringLiteral("qml6-module-qtquick-layouts")},
        {QStringLiteral("QtQuick.Templates"), QStringLiteral("qml6-module-qtquick-templates")},
        {QStringLiteral("QtQuick.Controls"), QStringLiteral("qml6-module-qtquick-controls")},
        {QStringLiteral("QtQuick.Controls.impl"), QStringLiteral("qml6-module-qtquick-controls")},
        {QStringLiteral("QtQuick.Controls.Material"),
         QStringLiteral("qml6-module-qtquick-controls")},
        {QStringLiteral("QtQuick.Controls.Material.impl"),
         QStringLiteral("qml6-module-qtquick-controls")},
        {QStringLiteral("Qt.labs.folderlistmodel"),
         QStringLiteral("qml6-module-qt-labs-folderlistmodel")},
    };
}

QStringList missingQmlModules(QQmlEngine& engine, const QList<QmlModule>& modules) {
    QStringList missing;
    for (const QmlModule& module : modules) {
        // The module beside QtQml alone, which gives the probe its object: only the import
        // under test can fail (or QtQml itself).
        QQmlComponent probe(&engine);
        // For QtQuick.Layouts the text imports QtQml, then QtQuick.Layouts, and declares an empty
        // QtObject. The URL only names this in-memory text; no file is read from it.
        probe.setData(
            QStringLiteral("import QtQml\nimport %1\nQtObject {}\n").arg(module.uri).toUtf8(),
            QUrl(QStringLiteral("qrc:/veltrane/module-check.qml")));
        // Compiling is enough to resolve the import, so the probe object is never created.
        if (probe.isError())
            missing << QStringLiteral("The QML module %1 is not installed: install the Debian "
                                      "package %2")
                           .arg(module.uri, module.package);
    }
    return missing;
}

} // namespace veltrane
