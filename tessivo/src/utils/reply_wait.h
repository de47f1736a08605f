#pragma once

#include <QCoroTask>
#include <chrono>
#include <memory>

class QNetworkReply;

namespace tessivo {

// Waits until the reply has finished, or aborts it once the time is up; true when it finished
// in time. The waiting coroutine always resumes from the event loop, never inside the reply's
// or the timer's signal, so whatever it goes on to destroy is not delivering a signal.
QCoro::Task<bool> finishWithin(QNetworkReply& reply, std::chrono::milliseconds timeout);

// Aborts the reply as soon as its declared or received size passes maxBytes; the flag tells
// whether that happened.
std::shared_ptr<bool> abortWhenLargerThan(QNetworkReply& reply, qint64 maxBytes);

} // namespace tessivo
