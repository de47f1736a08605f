/*
 * Keeps the counts of a run and writes them as a progress line to standard error. begin starts the
 * clock and the timer, finished and skipped update the counts, and end writes the last state; draw
 * does nothing before begin or after end. On a terminal the line is redrawn in place by the timer
 * and by ended pages, while elsewhere the timer alone drives the periodic lines.
 */
#include "cli/progress_reporter.h"

#include "cli/console.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace veltrane::cli {

namespace {

using namespace std::chrono;

// Redraws on a terminal come at most this often, however fast pages end.
constexpr qint64 redrawMs = 100;

QString number(qint64 value) {
    return QLocale(QLocale::English).toString(value);
}

// "45 s", "12 min", "2 h 5 min": rounded up, so the last minute never reads 0.
QString timeLeft(double seconds) {
    const qint64 whole = qint64(std::ceil(seconds));
    if (whole < 60)
        return QStringLiteral("%1 s").arg(whole);
    // Rounds up to whole minutes: 61 s gives (61 + 59) / 60 = 2 min, and 3,541 s gives 60, which
    // is shown as 1 h 0 min.
    const qint64 minutes = (whole + 59) / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

} // namespace

ProgressReporter::ProgressReporter(bool onTerminal, TotalFunction total)
    : _onTerminal(onTerminal)
    , _total(std::move(total)) {
    // A terminal is redrawn every second even when no page ends, so the elapsed time keeps
    // counting in the speed and the time left.
    _timer.setInterval(_onTerminal ? milliseconds(seconds(1)) : milliseconds(logInterval));
    QObject::connect(&_timer, &QTimer::timeout, [this] { draw(); });
}

void ProgressReporter::begin() {
    // A valid clock means the run has started, so later calls do not reset it.
    if (_clock.isValid())
        return;
    _clock.start();
    _timer.start();
}

ProgressReporter::~ProgressReporter() {
    // Leave the cursor on a fresh line for whatever is written next.
    if (_lineShown && !_ended)
        console::err(QStringLiteral("\n"));
}

QString ProgressReporter::line(qint64 done, std::optional<qint64> total, qint64 failed,
                               qint64 extracted, milliseconds elapsed, milliseconds pace) {
    const double seconds = double(elapsed.count()) / 1000;
    const double rate = seconds > 0 ? double(extracted) / seconds : 0;
    QString text = total ? QStringLiteral("%1 / %2 pages done").arg(number(done), number(*total))
                         : QStringLiteral("%1 pages done").arg(number(done));
    text += QStringLiteral(", %1 failed, %2 pages/s")
                .arg(number(failed))
                .arg(QLocale(QLocale::English).toString(rate, 'f', 1));
    // Without a total, or with neither a speed nor a pace to go by, there is nothing to estimate
    // from.
    if (total && done < *total && (rate > 0 || pace.count() > 0)) {
        const double left = double(*total - done);
        const double byRate = rate > 0 ? left / rate : 0;
        // The slower estimate wins. With 100 pages left at 2 pages/s the speed gives 50 s, but a
        // pace of 1,000 ms gives 100 s, shown as 2 min.
        text += QStringLiteral(", about %1 left")
                    .arg(timeLeft(std::max(byRate, left * double(pace.count()) / 1000)));
    }
    return text;
}

QString ProgressReporter::currentLine() const {
    // Failed pages are already within _extracted, so adding _failed to the done count would count
    // them twice.
    return line(_extracted + _skipped, _total ? _total() : std::nullopt, _failed, _extracted,
                milliseconds(_clock.elapsed()), _pace);
}

void ProgressReporter::draw(const QString& suffix) {
    if (_ended || !_clock.isValid())
        return;
    _lastDraw = _clock.elapsed();
    if (!_onTerminal) {
        console::err(currentLine() + suffix + u'\n');
        return;
    }
    // \r and clearing to the end of the line redraw it in place.
    console::errRaw(u'\r' + currentLine() + QStringLiteral("\x1b[K"));
    if (!suffix.isEmpty())
        console::err(suffix);
    _lineShown = true;
}

void ProgressReporter::finished(bool failed) {
    ++_extracted;
    _failed += failed;
    // The counts are updated even when the redraw is held back; the next draw shows them.
    if (_onTerminal && _clock.elapsed() - _lastDraw >= redrawMs)
        draw();
}

void ProgressReporter::skipped() {
    ++_skipped;
    if (_onTerminal && _clock.elapsed() - _lastDraw >= redrawMs)
        draw();
}

void ProgressReporter::note(const QString& text) {
    if (!_onTerminal || !_lineShown) {
        console::err(text + u'\n');
        return;
    }
    // Over the progress line, which comes back under it.
    console::errRaw(QStringLiteral("\r\x1b[K"));
    console::err(text + u'\n');
    _lineShown = false;
    draw();
}

void ProgressReporter::waiting(const QString& text) {
    if (!_onTerminal || !_clock.isValid()) {
        console::err(text + u'\n');
        return;
    }
    draw(QStringLiteral(", ") + text);
}

void ProgressReporter::end() {
    if (_ended)
        return;
    _timer.stop();
    if (_onTerminal) {
        // Must come before _ended is set, because draw returns at once after that.
        draw();
        console::err(QStringLiteral("\n"));
    } else {
        draw();
    }
    _ended = true;
}

} // namespace veltrane::cli
