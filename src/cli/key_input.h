#pragma once

#include <QString>

namespace veltrane::cli {

// The API key from standard input, never from an argument (which would land in the shell
// history and the process list). On a terminal it asks on standard error and reads one line
// without echo; from a pipe or file it reads everything. Surrounding white space is dropped.
QString readApiKeyFromStandardInput();

} // namespace veltrane::cli
