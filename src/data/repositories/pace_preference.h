#pragma once

#include "data/repositories/preferences_store.h"

namespace veltrane {

// The user's steady pace of model requests, "Requests per minute", kept in the preferences
// file under "requests_per_minute". 0, the default, means no limit.
class PacePreference {
public:
    static constexpr int maximum = 100000;

    // 0 when never set or not a whole number from 0 to the maximum.
    int requestsPerMinute() const;
    // Raises std::invalid_argument outside 0 to the maximum.
    void setRequestsPerMinute(int value);

private:
    PreferencesStore _preferences;
};

} // namespace veltrane
