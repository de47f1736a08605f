#include "cli/progress_reporter.h"

#include "cli/console.h"

#include <QString>

namespace veltrane::cli {

namespace {

constexpr int barWidth = 30;

QString bar(int done, int total) {
    const int filled = total > 0 ? done * barWidth / total : barWidth;
    return QString(filled, u'#') + QString(barWidth - filled, u'-');
}

} // namespace

ProgressReporter::~ProgressReporter() {
    // Leave the cursor on a fresh line for whatever is written next.
    if (_barShown)
        console::err(QStringLiteral("\n"));
}

void ProgressReporter::waiting(const QString& text) {
    if (!_onTerminal) {
        console::err(text + u'\n');
        return;
    }
    console::err(QStringLiteral("\r[%1] %2/%3 URLs done, %4\x1b[K")
                     .arg(bar(_done, _total))
                     .arg(_done)
                     .arg(_total)
                     .arg(text));
    _barShown = true;
}

void ProgressReporter::update(int done, int total) {
    _done = done;
    _total = total;
    if (!_onTerminal) {
        console::err(QStringLiteral("%1/%2 URLs done\n").arg(done).arg(total));
        return;
    }
    // \r and clearing to the end of the line redraw the bar in place.
    console::errRaw(
        QStringLiteral("\r[%1] %2/%3 URLs done\x1b[K").arg(bar(done, total)).arg(done).arg(total));
    _barShown = true;
}

} // namespace veltrane::cli
