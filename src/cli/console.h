#pragma once

#include <QString>

namespace veltrane::cli {

// Standard output carries data only; everything meant for the person at the terminal
// (progress, confirmations, errors) goes to standard error.
namespace console {

void out(const QString& text);
void err(const QString& text);
bool stderrIsTerminal();

} // namespace console

} // namespace veltrane::cli
