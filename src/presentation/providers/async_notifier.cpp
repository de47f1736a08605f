/*
 * Moves a stored value through loading, data and error, sending statusChanged() on each step.
 * build() and reload() both get the value through read(), which counts the reads in flight around
 * the subclass's fetch(); afterChange() uses that count to choose between patching the held value
 * and reading again. While build() retries, the status stays loading, so settled() waits through
 * the retries too.
 */
#include "presentation/providers/async_notifier.h"

#include "domain/repositories/settings_repository.h"
#include <tessivo/exceptions.h>

#include <QCoroSignal>
#include <QCoroTimer>
#include <QPointer>
#include <algorithm>
#include <stdexcept>

namespace veltrane {

using namespace std::chrono_literals;

AsyncNotifier::AsyncNotifier(Delay delay, QObject* parent)
    : QObject(parent)
    , _delay(std::move(delay)) {}

// Doubles from 200 ms: retry 3 waits 200 × 8 = 1600 ms, retry 5 reaches 6400 ms and later ones
// stay there. Capping the exponent keeps the shift from overflowing.
std::chrono::milliseconds AsyncNotifier::retryDelay(int retry) {
    return std::min<std::chrono::milliseconds>(200ms * (1 << std::min(retry, 6)), 6400ms);
}

AsyncNotifier::Delay AsyncNotifier::timerDelay() {
    return [](std::chrono::milliseconds wait) { return QCoro::sleepFor(wait); };
}

QString AsyncNotifier::errorText() const {
    return _error ? tessivo::errorText(_error) : QString();
}

void AsyncNotifier::start() {
    // build() runs at once and reaches the virtual fetch(), so this cannot be called from the base
    // constructor, before the override is in place.
    _building.emplace(build());
}

QCoro::Task<> AsyncNotifier::build() {
    for (int retry = 0;; ++retry) {
        // A catch handler may not contain co_await, so the failure is carried out of it to the
        // wait below.
        std::exception_ptr failure;
        try {
            co_await read();
            setData();
            co_return;
        } catch (const std::invalid_argument&) {
            // Stored data of the wrong shape does not heal by itself: no retry.
            setError(std::current_exception());
            co_return;
        } catch (const CredentialStoreUnavailable&) {
            // Nor does a missing or locked keyring within the retries' half minute: say so now.
            setError(std::current_exception());
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (retry == maxRetries) {
            setError(failure);
            co_return;
        }
        // The notifier may go while it waits (a state graph torn down mid-retry).
        const QPointer<AsyncNotifier> alive(this);
        co_await _delay(retryDelay(retry));
        if (!alive)
            co_return;
    }
}

QCoro::Task<> AsyncNotifier::settled() {
    while (_status == AsyncStatus::Status::Loading)
        co_await qCoro(this, &AsyncNotifier::statusChanged);
    if (_status == AsyncStatus::Status::Error)
        std::rethrow_exception(_error);
}

QCoro::Task<> AsyncNotifier::reload() {
    setLoading();
    try {
        co_await read();
        setData();
    } catch (...) {
        setError(std::current_exception());
    }
}

QCoro::Task<> AsyncNotifier::afterChange(std::function<void()> patch) {
    if (_reads > 0) {
        co_await reload();
        co_return;
    }
    patch();
    setData();
}

QCoro::Task<> AsyncNotifier::read() {
    // The destructor lowers the count when fetch() throws as well, and before the awaiting caller
    // resumes.
    struct Counted {
        int& reads;
        explicit Counted(int& count)
            : reads(count) {
            ++reads;
        }
        ~Counted() { --reads; }
    } counted(_reads);
    co_await fetch();
}

void AsyncNotifier::setLoading() {
    setStatus(AsyncStatus::Status::Loading);
}

void AsyncNotifier::setData() {
    _error = nullptr;
    setStatus(AsyncStatus::Status::Data);
}

void AsyncNotifier::setError(std::exception_ptr error) {
    // Stored before the signal goes out, because its listeners read errorText().
    _error = std::move(error);
    setStatus(AsyncStatus::Status::Error);
}

void AsyncNotifier::setStatus(AsyncStatus::Status status) {
    if (status == AsyncStatus::Status::Loading)
        _error = nullptr;
    _status = status;
    emit statusChanged();
}

} // namespace veltrane
