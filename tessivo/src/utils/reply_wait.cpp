#include "utils/reply_wait.h"

#include "utils/wait_queue.h"

#include <QNetworkReply>

namespace tessivo {

QCoro::Task<bool> finishWithin(QNetworkReply& reply, std::chrono::milliseconds timeout) {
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

} // namespace tessivo
