#pragma once

#include <QLockFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace veltrane {

// The preferences file: QSettings in INI format under the user's config directory. Every
// call is synchronous, so a store's read-modify-write cannot interleave with another change
// on the event loop; every write is flushed and checked before the call returns. Changes hold
// a lock file beside the preferences file, so that another process (the window and a
// terminal run, or two terminal runs) cannot interleave either.
class PreferencesStore {
public:
    static constexpr std::chrono::milliseconds defaultLockWait{10000};

    // lockWait: how long a change waits for another process's change before it fails.
    explicit PreferencesStore(std::chrono::milliseconds lockWait = defaultLockWait)
        : _lockWait(lockWait) {}

    // Absent when the key was never written (or was removed).
    std::optional<QStringList> readList(const QString& key) const;
    // Whether readList(key) gives every stored value as it is: a value that is not a text
    // (an unknown "@Variant(...)", say) reads as an empty text.
    bool listReadsWhole(const QString& key) const;
    std::optional<QString> readText(const QString& key) const;

    // Replace the value under key; raise PlainException when the file cannot be written or
    // another process keeps it locked for longer than the wait.
    void writeList(const QString& key, const QStringList& texts);
    void writeText(const QString& key, const QString& text);
    void remove(const QString& key);

    // The new list for the stored one (absent counts as empty), or absent to leave it as it is.
    using ListChange = std::function<std::optional<QStringList>(const QStringList& stored)>;
    // Reads the list under key and writes back what change makes of it, holding the lock
    // from the read to the write.
    void changeList(const QString& key, const ListChange& change);

    QString filePath() const;

private:
    // A fresh QSettings per operation, so its status reports this operation alone.
    std::unique_ptr<QSettings> open() const;
    void commit(QSettings& settings) const;
    std::unique_ptr<QLockFile> lock() const;
    void write(const QString& key, const QStringList& texts);

    std::chrono::milliseconds _lockWait;
};

} // namespace veltrane
