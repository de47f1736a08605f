#include "cli/console.h"

#include <cstdio>
#include <unistd.h>

namespace veltrane::cli::console {

namespace {

void write(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void out(const QString& text) {
    write(stdout, text);
}

void err(const QString& text) {
    write(stderr, text);
}

bool stderrIsTerminal() {
    return isatty(fileno(stderr)) == 1;
}

} // namespace veltrane::cli::console
