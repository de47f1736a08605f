#pragma once

#include "ai/gemini/gemini_exceptions.h"
#include <tessivo/options.h>

#include <chrono>
#include <optional>

namespace tessivo::retry_policy {

// The answers Google's own SDKs try again: request time-out, rate limit, and the server's
// passing troubles. A bad request, key, permission or model never gets better by waiting.
bool isRetryable(int httpStatus);

// Exponential backoff with full jitter: a random wait between zero and
// min(cap, base * 2^(retry - 1)), retry counted from 1.
std::chrono::milliseconds backoff(const RetrySettings& settings, int retry);

// How long to wait before the given retry: the server's RetryInfo, else its Retry-After,
// else the backoff.
std::chrono::milliseconds delayFor(const gemini::RetryAdvice& advice, const RetrySettings& settings,
                                   int retry);

} // namespace tessivo::retry_policy
