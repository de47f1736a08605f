#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>

namespace testsupport {

// Runs a task to its end in a nested event loop and returns its value or rethrows its
// failure. QCoro::waitFor in 0.8 loses a failure and then waits forever.
template <typename T> T awaitTask(QCoro::Task<T> task) {
    std::optional<T> value;
    std::exception_ptr failure;
    auto keep = [](QCoro::Task<T> inner, std::optional<T>* out,
                   std::exception_ptr* error) -> QCoro::Task<> {
        try {
            out->emplace(co_await inner);
        } catch (...) {
            *error = std::current_exception();
        }
    };
    QCoro::waitFor(keep(std::move(task), &value, &failure));
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*value);
}

inline void awaitTask(QCoro::Task<> task) {
    std::exception_ptr failure;
    auto keep = [](QCoro::Task<> inner, std::exception_ptr* error) -> QCoro::Task<> {
        try {
            co_await inner;
        } catch (...) {
            *error = std::current_exception();
        }
    };
    QCoro::waitFor(keep(std::move(task), &failure));
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace testsupport
