#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Points the preferences file and the database at config and data folders of this test
// program's own, inside the throw-away home, so that test programs running side by side never
// share one file. Must be made before the first QSettings is opened: Qt reads XDG_CONFIG_HOME
// once.
class TemporaryConfigHome {
public:
    TemporaryConfigHome()
        : _dir(QDir::homePath() + QStringLiteral("/config-XXXXXX")) {
        qputenv("XDG_CONFIG_HOME", _dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", (_dir.path() + QStringLiteral("/data")).toUtf8());
    }

    QString iniPath() const { return _dir.path() + QStringLiteral("/Veltrane/Veltrane.ini"); }
    QString databasePath() const {
        return _dir.path() + QStringLiteral("/data/Veltrane/veltrane.db");
    }

    // Starts a test from no preferences and no database at all, whatever stands where their
    // folders should be. A connection still open on the removed database notices and opens
    // the new one.
    void reset() const {
        for (const QString& folder : {_dir.path() + QStringLiteral("/Veltrane"),
                                      _dir.path() + QStringLiteral("/data/Veltrane")}) {
            QFile::remove(folder);
            QDir(folder).removeRecursively();
        }
    }

private:
    QTemporaryDir _dir;
};
