#pragma once

#include <QCoro/QCoroSignal>
#include <QCoroTask>
#include <qt6keychain/keychain.h>

// Removes the stored API key from the real credential store, so that a test ends as it began.
inline QCoro::Task<> forgetApiKey() {
    QKeychain::DeletePasswordJob job(QStringLiteral("Veltrane"));
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("api_key"));
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}
