/*
 * Reads and changes single keys of the user's INI preferences file. Every operation opens its own
 * QSettings, and the file is checked for readability before a value is taken from it. The methods
 * that change a key first take a lock file shared between processes and hold it until the new
 * content is on disk; plain reads take no lock. Failures to read, lock or save are raised as
 * PlainException.
 */
#include "data/repositories/preferences_store.h"

#include "data/repositories/preferences_file_guard.h"
#include <tessivo/exceptions.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace veltrane {

namespace {

const QString organisation = QStringLiteral("Veltrane");
const QString application = QStringLiteral("Veltrane");

QString statusText(QSettings::Status status) {
    return status == QSettings::FormatError ? QStringLiteral("the file is not a valid INI file")
                                            : QStringLiteral("the file cannot be accessed");
}

} // namespace

std::unique_ptr<QSettings> PreferencesStore::open() const {
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                organisation, application);
    // Goes before the status check below: a malformed file is to be moved aside and reported with
    // its new name, not merely reported as invalid.
    preferences_file_guard::setAsideIfUnreadable(settings->fileName(),
                                                 settings->status() == QSettings::FormatError);
    if (settings->status() != QSettings::NoError)
        throw tessivo::PlainException(
            QStringLiteral("Could not read the preferences file %1: %2")
                .arg(settings->fileName(), statusText(settings->status())));
    return settings;
}

void PreferencesStore::commit(QSettings& settings) const {
    // setValue() and remove() only change memory. Syncing here brings a failed save to light while
    // it can still be raised; left to the destructor, it would pass unnoticed.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw tessivo::PlainException(QStringLiteral("Could not write the preferences file %1: %2")
                                          .arg(settings.fileName(), statusText(settings.status())));
}

// The caller must keep the returned lock alive for its whole change, since destroying it releases
// the lock.
std::unique_ptr<QLockFile> PreferencesStore::lock() const {
    const QString file = filePath();
    // Comes first because the lock file lies in the same folder, which must exist before it can be
    // created.
    preferences_file_guard::preparePrivateFile(file);
    // Not QSettings' own "<file>.lock": it takes that one inside every sync, and a lock file
    // is not recursive.
    const QString lockPath = file + QStringLiteral(".changes.lock");
    preferences_file_guard::requireLockablePath(lockPath, file);
    auto held = std::make_unique<QLockFile>(lockPath);
    // A holder that died leaves a lock that is taken over at once; a live one, however slow,
    // keeps it.
    held->setStaleLockTime(0);
    if (held->tryLock(int(_lockWait.count())))
        return held;
    // Only this error means that another holder outlasted the wait (2500 ms is reported as 2.5 s);
    // others, such as a missing permission, are raised below as a failed write.
    if (held->error() == QLockFile::LockFailedError)
        throw tessivo::PlainException(
            QStringLiteral("Timed out after %1 s waiting for another process to finish changing "
                           "the preferences file %2")
                .arg(double(_lockWait.count()) / 1000)
                .arg(file));
    throw tessivo::PlainException(QStringLiteral("Could not write the preferences file %1: %2")
                                      .arg(file, statusText(QSettings::AccessError)));
}

std::optional<QStringList> PreferencesStore::readList(const QString& key) const {
    const auto settings = open();
    if (!settings->contains(key))
        return std::nullopt;
    // QSettings keeps a one-item list as a plain text and an empty list as an invalid value;
    // toStringList() reads both back as lists.
    return settings->value(key).toStringList();
}

// Tells whether readList() would give the stored list without loss. A key that is not stored gives
// false, as no line of the file matches it.
bool PreferencesStore::listReadsWhole(const QString& key) const {
    const auto settings = open();
    const QVariant value = settings->value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QStringList:
        return true;
    case QMetaType::QVariantList: {
        const QVariantList items = value.toList();
        // toStringList() would turn an item of another type into some text, or an empty one, so a
        // single such item makes the answer false.
        return std::all_of(items.cbegin(), items.cend(), [](const QVariant& item) {
            return item.typeId() == QMetaType::QString;
        });
    }
    case QMetaType::UnknownType: {
        // An empty list is stored as "@Invalid()"; anything else that reads as nothing is a
        // value QSettings could not decode.
        QFile file(settings->fileName());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        // The raw line is compared, so the key must stand in the file exactly as given; the first
        // match decides.
        const QByteArray line = key.toUtf8() + '=';
        while (!file.atEnd()) {
            const QByteArray stored = file.readLine().trimmed();
            if (stored.startsWith(line))
                return stored.mid(line.size()).trimmed() == "@Invalid()";
        }
        return false;
    }
    default:
        return false;
    }
}

std::optional<QString> PreferencesStore::readText(const QString& key) const {
    const auto settings = open();
    if (!settings->contains(key))
        return std::nullopt;
    return settings->value(key).toString();
}

void PreferencesStore::writeList(const QString& key, const QStringList& texts) {
    const auto held = lock();
    // write() takes no lock itself: its callers hold it already, and a second attempt would wait
    // for the first until it timed out.
    write(key, texts);
}

void PreferencesStore::writeText(const QString& key, const QString& text) {
    const auto held = lock();
    const auto settings = open();
    settings->setValue(key, text);
    commit(*settings);
}

// The callback runs with the lock held, so it must not call a changing method of this store. A
// missing key reaches it as an empty list. Returning nothing leaves the file alone, while
// returning an empty list stores one.
void PreferencesStore::changeList(const QString& key, const ListChange& change) {
    const auto held = lock();
    // Read under the lock, so that a change another process made meanwhile is kept.
    const auto changed = change(readList(key).value_or(QStringList{}));
    if (changed)
        write(key, *changed);
}

void PreferencesStore::remove(const QString& key) {
    const auto held = lock();
    const auto settings = open();
    settings->remove(key);
    commit(*settings);
}

void PreferencesStore::write(const QString& key, const QStringList& texts) {
    const auto settings = open();
    settings->setValue(key, texts);
    commit(*settings);
}

// Opens the file to learn its path, so it raises whatever open() raises; lock() therefore meets an
// unreadable file before it creates or locks anything.
QString PreferencesStore::filePath() const {
    return open()->fileName();
}

} // namespace veltrane
