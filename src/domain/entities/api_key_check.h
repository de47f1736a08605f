#pragma once

#include <QString>

namespace veltrane {

// A key goes into an HTTP header: a line break there would end the header and start new ones.
// The check names what it found and where, so that a key pasted with the white space around
// it is easy to mend; the key itself is never changed.

// Why the key cannot be used, in the user's words; empty when it can.
QString apiKeyProblem(const QString& key);

// Raises std::invalid_argument with apiKeyProblem's text when there is one.
void requireUsableApiKey(const QString& key);

} // namespace veltrane
