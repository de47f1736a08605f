#pragma once

#include <QString>

namespace veltrane {

// A failure's reason as the user reads it: the first line of its text form without the
// engine's class names, and with the API key masked should a server have echoed it.
// "AIClientException: Invalid API key: API key not valid.\nProvider: Gemini (Status: 401)"
// reads "Invalid API key: API key not valid.".
QString failureReason(const QString& errorText, const QString& apiKey = {});

} // namespace veltrane
