#pragma once

namespace veltrane::concurrency {

// How many URL extractions a run keeps in progress at once: the scrape page's slider and
// `veltrane extract --concurrency` both take a whole number in these bounds.
inline constexpr int minimum = 1;
inline constexpr int maximum = 10;
inline constexpr int standard = 2;

} // namespace veltrane::concurrency
