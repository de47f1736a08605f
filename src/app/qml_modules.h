#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QQmlEngine;

namespace veltrane {

// A QML module the window loads and the Debian package that installs it.
struct QmlModule {
    QString uri;
    QString package;
};

// Every module the window's files import, and those Qt's own Material controls load behind
// them. A module missing at run time would otherwise show only when a control first needs it,
// for example the save dialog.
QList<QmlModule> windowQmlModules();

// Of `modules`, the ones `engine` cannot import, each as the line that tells the user which
// package to install.
QStringList missingQmlModules(QQmlEngine& engine, const QList<QmlModule>& modules);

} // namespace veltrane
