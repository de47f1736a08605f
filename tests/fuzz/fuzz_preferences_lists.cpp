// An old preferences file, as any version or a hand edit left it: its lists of history
// entries, schemas and templates as the take-over into the database reads them.
#include "data/repositories/preferences_store.h"
#include "fuzz_input.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace veltrane;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::quietLogs();
    static QCoreApplication app(*argc, *argv);
    // Removed again when the fuzzer exits.
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PreferencesStore store;
    {
        // A fresh folder each time: an unreadable file is set aside beside it.
        QDir folder(QFileInfo(store.filePath()).path());
        folder.removeRecursively();
        folder.mkpath(QStringLiteral("."));
        QFile file(store.filePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        for (const char* key : {"scrape_history", "saved_schemas", "scrape_templates"}) {
            const QString name = QString::fromLatin1(key);
            store.readList(name);
            store.listReadsWhole(name);
        }
    } catch (const std::exception&) { // a file that is not text is set aside, and says so
    }
    return 0;
}
