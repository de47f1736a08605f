/*
 * Answers whether a failed request is worth repeating and how long to wait before it. A delay
 * named by the server wins, and a random backoff drawn from the retry settings fills in when there
 * is none. RetryWait::text words such a wait for display.
 */
#include "ai/retry_policy.h"

#include <QRandomGenerator>
#include <algorithm>

namespace tessivo {

namespace retry_policy {

using namespace std::chrono;

bool isRetryable(int httpStatus) {
    switch (httpStatus) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
        return true;
    default:
        return false;
    }
}

milliseconds backoff(const RetrySettings& settings, int retry) {
    const int doublings = std::clamp(retry - 1, 0, 30);
    const qint64 cap = settings.backoffCap.count();
    // With a base of 1000 ms and a cap of 30000 ms, retry 3 gives 1000 << 2 = 4000 ms.
    const qint64 ceiling =
        std::min<qint64>(cap, settings.backoffBase.count() << std::min(doublings, 20));
    if (ceiling <= 0)
        return milliseconds(0);
    // bounded() excludes its upper end, so the + 1 lets the ceiling itself be drawn.
    return milliseconds(QRandomGenerator::global()->bounded(ceiling + 1));
}

milliseconds delayFor(const gemini::RetryAdvice& advice, const RetrySettings& settings, int retry) {
    if (advice.retryDelay)
        return *advice.retryDelay;
    if (advice.retryAfter)
        return *advice.retryAfter;
    return backoff(settings, retry);
}

} // namespace retry_policy

QString RetryWait::text() const {
    // Rounded up: 1001 ms shows as 2 s.
    const qint64 seconds = (delay.count() + 999) / 1000;
    const QString lead = httpStatus == 429
                             ? QStringLiteral("Rate limited")
                             : QStringLiteral("Gemini unavailable (HTTP %1)").arg(httpStatus);
    return lead + QStringLiteral(": waiting %1 s before retry %2/%3")
                      .arg(seconds)
                      .arg(retry)
                      .arg(maxRetries);
}

} // namespace tessivo
