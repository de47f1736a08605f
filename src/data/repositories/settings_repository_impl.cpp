#include "data/repositories/settings_repository_impl.h"

#include "domain/entities/api_key_check.h"
#include <tessivo/exceptions.h>

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <memory>
#include <qt6keychain/keychain.h>

namespace veltrane {

namespace {

const QString service = QStringLiteral("Veltrane");
const QString apiKeyEntry = QStringLiteral("api_key");

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename Job> std::unique_ptr<Job, DeleteLater> makeJob() {
    std::unique_ptr<Job, DeleteLater> job(new Job(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(apiKeyEntry);
    return job;
}

QString secondsText(std::chrono::milliseconds limit) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

// Whether the Secret Service's default collection is locked, asked without raising the
// unlock prompt; absent when the bus or the service cannot tell (QtKeychain then reports it).
QCoro::Task<std::optional<bool>> defaultCollectionLocked(std::chrono::milliseconds limit) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // Named, not temporaries inside the co_await: g++ 12 may destroy such a temporary twice.
    const QDBusPendingCall call = bus.asyncCall(message, int(limit.count()));
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (reply.errorName() == u"org.freedesktop.DBus.Error.NoReply")
            throw CredentialStoreUnavailable(
                QStringLiteral("The system keyring could not be reached: it did not answer "
                               "within %1")
                    .arg(secondsText(limit)));
        co_return std::nullopt;
    }
    co_return reply.arguments().first().value<QDBusVariant>().variant().toBool();
#else
    Q_UNUSED(limit);
    co_return std::nullopt;
#endif
}

QCoro::Task<> requireUnlocked(std::chrono::milliseconds limit) {
    auto asking = defaultCollectionLocked(limit);
    const std::optional<bool> locked = co_await asking;
    if (locked == std::optional(true))
        throw CredentialStoreUnavailable(
            QStringLiteral("The system keyring is locked: unlock it (it opens with your login, "
                           "or in your desktop's passwords app) and try again"));
}

// Runs the job, giving up at the time limit. A job given up on is left to finish and delete
// itself; its answer is no longer wanted.
template <typename Job>
QCoro::Task<> run(std::unique_ptr<Job, DeleteLater>& job, std::chrono::milliseconds limit) {
    job->start();
    auto finishing = qCoro(job.get(), &QKeychain::Job::finished, limit);
    const auto finished = co_await finishing;
    if (finished)
        co_return;
    Job* abandoned = job.release();
    QObject::connect(abandoned, &QKeychain::Job::finished, abandoned, &QObject::deleteLater);
    throw CredentialStoreUnavailable(
        QStringLiteral("The system keyring could not be reached: it did not answer within %1")
            .arg(secondsText(limit)));
}

// The failure of a finished job in words a user can act on.
[[noreturn]] void raise(const QKeychain::Job& job, const QString& action) {
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        throw CredentialStoreUnavailable(
            QStringLiteral("Could not %1 the API key: no credential store is available (on "
                           "Linux a Secret Service such as GNOME Keyring must be running). %2")
                .arg(action, job.errorString()));
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        throw tessivo::PlainException(
            QStringLiteral("Could not %1 the API key: access to the credential store was "
                           "denied. %2")
                .arg(action, job.errorString()));
    default:
        throw CredentialStoreUnavailable(
            QStringLiteral("Could not %1 the API key: the credential store could not be "
                           "reached. %2")
                .arg(action, job.errorString()));
    }
}

} // namespace

SettingsRepositoryImpl::SettingsRepositoryImpl(std::chrono::milliseconds timeLimit)
    : _timeLimit(timeLimit) {}

QCoro::Task<std::optional<QString>> SettingsRepositoryImpl::readCredential() {
    co_await requireUnlocked(_timeLimit);
    auto job = makeJob<QKeychain::ReadPasswordJob>();
    co_await run(job, _timeLimit);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        raise(*job, QStringLiteral("read"));
    co_return job->textData();
}

QCoro::Task<> SettingsRepositoryImpl::writeCredential(QString key) {
    co_await requireUnlocked(_timeLimit);
    auto job = makeJob<QKeychain::WritePasswordJob>();
    job->setTextData(key);
    co_await run(job, _timeLimit);
    if (job->error() != QKeychain::NoError)
        raise(*job, QStringLiteral("save"));
}

QCoro::Task<std::optional<QString>> SettingsRepositoryImpl::getApiKey() {
    if (auto key = co_await readCredential())
        co_return key;
    // Older versions kept the key in the preferences file: move it into the credential store,
    // removing the clear copy only once the store holds it.
    // Read aside: the file holds the whole history, and this runs as the window starts.
    const auto leftOver = co_await _reader.run(
        [preferences = _preferences] { return preferences.readText(apiKeyEntry); });
    if (!leftOver)
        co_return std::nullopt;
    co_await writeCredential(*leftOver);
    _preferences.remove(apiKeyEntry);
    co_return leftOver;
}

QCoro::Task<> SettingsRepositoryImpl::saveApiKey(QString key) {
    requireUsableApiKey(key);
    co_await writeCredential(std::move(key));
}

} // namespace veltrane
