#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Points the preferences file at a config directory of this test program's own, inside the
// throw-away home, so that test programs running side by side never share one file. Must be
// made before the first QSettings is opened: Qt reads XDG_CONFIG_HOME once.
class TemporaryConfigHome {
public:
    TemporaryConfigHome()
        : _dir(QDir::homePath() + QStringLiteral("/config-XXXXXX")) {
        qputenv("XDG_CONFIG_HOME", _dir.path().toUtf8());
    }

    QString iniPath() const { return _dir.path() + QStringLiteral("/Veltrane/Veltrane.ini"); }

    // Starts a test from no preferences at all, whatever stands where the folder should be.
    void reset() const {
        const QString folder = _dir.path() + QStringLiteral("/Veltrane");
        QFile::remove(folder);
        QDir(folder).removeRecursively();
    }

private:
    QTemporaryDir _dir;
};
