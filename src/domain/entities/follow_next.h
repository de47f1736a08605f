#pragma once

namespace veltrane::follow_next {

// How many of a listing's next pages a run reads after each URL's page when asked to follow
// them without a number, and the most it reads.
inline constexpr int standard = 10;
inline constexpr int maximum = 1000;

} // namespace veltrane::follow_next
