#include "data/repositories/preferences_file_guard.h"

#include <tessivo/exceptions.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane::preferences_file_guard {

namespace {

constexpr QFile::Permissions ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner |
                                               QFile::ExeOwner | QFile::ReadUser |
                                               QFile::WriteUser | QFile::ExeUser;

// Why the bytes cannot be a preferences file, or an empty text.
QString unreadableReason(const QByteArray& bytes) {
    if (bytes.contains('\0'))
        return QStringLiteral("it holds binary data");
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder(bytes);
    if (decoder.hasError())
        return QStringLiteral("it is not UTF-8 text");
    return {};
}

} // namespace

void preparePrivateFile(const QString& file) {
    const QString folder = QFileInfo(file).path();
    QDir().mkpath(folder);
    QFile(folder).setPermissions(ownerOnlyFolder);
    // Made by hand: QSettings creates a new file with the process's umask (0644 as a rule).
    const int created = ::open(QFile::encodeName(file).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (created >= 0)
        ::close(created);
}

void setAsideIfUnreadable(const QString& file, bool formatError) {
    QFile stored(file);
    if (!stored.exists() || !stored.open(QIODevice::ReadOnly))
        return;
    QString reason = unreadableReason(stored.readAll());
    stored.close();
    if (reason.isEmpty() && formatError)
        reason = QStringLiteral("it is not a valid INI file");
    if (reason.isEmpty())
        return;
    const QString aside =
        file + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!QFile::rename(file, aside))
        throw tessivo::PlainException(
            QStringLiteral("Could not read the preferences file %1: %2; it is left untouched")
                .arg(file, reason));
    throw tessivo::PlainException(
        QStringLiteral("Could not read the preferences file %1: %2. It was kept as %3, and a "
                       "new preferences file is started")
            .arg(file, reason, aside));
}

void requireLockablePath(const QString& lockPath, const QString& file) {
    if (QFileInfo(lockPath).isDir())
        throw tessivo::PlainException(
            QStringLiteral("Could not change the preferences file %1: %2 should be a lock file "
                           "but is a folder; remove it and try again")
                .arg(file, lockPath));
}

} // namespace veltrane::preferences_file_guard
