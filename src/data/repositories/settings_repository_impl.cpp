#include "data/repositories/settings_repository_impl.h"

#include <tessivo/exceptions.h>

#include <QCoro/QCoroSignal>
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

QCoro::Task<> run(QKeychain::Job* job) {
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

// The failure of a finished job in words a user can act on.
[[noreturn]] void raise(const QKeychain::Job& job, const QString& action) {
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        throw tessivo::PlainException(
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
        throw tessivo::PlainException(
            QStringLiteral("Could not %1 the API key: the credential store could not be "
                           "reached. %2")
                .arg(action, job.errorString()));
    }
}

} // namespace

QCoro::Task<std::optional<QString>> SettingsRepositoryImpl::readCredential() {
    const auto job = makeJob<QKeychain::ReadPasswordJob>();
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        raise(*job, QStringLiteral("read"));
    co_return job->textData();
}

QCoro::Task<> SettingsRepositoryImpl::writeCredential(QString key) {
    const auto job = makeJob<QKeychain::WritePasswordJob>();
    job->setTextData(key);
    co_await run(job.get());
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
    co_await writeCredential(std::move(key));
}

} // namespace veltrane
