/*
 * Bounds a network reply in time and in size, in both cases by aborting it. finishWithin()
 * suspends its caller on a WaitQueue.
 */
#include "utils/reply_wait.h"

#include "utils/wait_queue.h"

#include <QNetworkReply>

namespace tessivo {

QCoro::Task<bool> finishWithin(QNetworkReply& reply, std::chrono::milliseconds timeout) {
    // A finished reply does not emit finished again, so waiting for it would use up the whole
    // timeout.
    if (reply.isFinished())
        co_return true;
    WaitQueue finished;
    QObject connectionScope; // the connection ends with this call
    QObject::connect(&reply, &QNetworkReply::finished, &connectionScope,
                     [&finished] { finished.notifyAll(); });
    if (co_await finished.wait(timeout))
        co_return true;
    // Aborting emits finished at once; nobody waits any more, so nothing resumes inside it.
    reply.abort();
    co_return false;
}

std::shared_ptr<bool> abortWhenLargerThan(QNetworkReply& reply, qint64 maxBytes) {
    auto tooLarge = std::make_shared<bool>(false);
    auto check = [&reply, tooLarge, maxBytes] {
        const qint64 declared = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // The flag is set before abort(), which emits finished at once, so handlers of that signal
        // already see the reason. It also keeps a repeated signal from aborting twice.
        if (!*tooLarge && (declared > maxBytes || reply.bytesAvailable() > maxBytes)) {
            *tooLarge = true;
            reply.abort();
        }
    };
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply, check);
    QObject::connect(&reply, &QNetworkReply::readyRead, &reply, check);
    return tooLarge;
}

} // namespace tessivo
