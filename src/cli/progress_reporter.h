#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace veltrane::cli {

// How far a run is, on standard error: "1,234 / 10,000 pages done, 3 failed, 12.3 pages/s,
// about 12 min left". On a terminal one line redrawn in place; otherwise (logs, pipes) a line
// every 5 s and a last one at the end, so a log of a long run stays short.
class ProgressReporter {
public:
    // total: how many URLs the run has, absent while the input is still being read.
    using TotalFunction = std::function<std::optional<qint64>()>;
    static constexpr std::chrono::seconds logInterval{5};

    ProgressReporter(bool onTerminal, TotalFunction total);
    ~ProgressReporter();
    ProgressReporter(const ProgressReporter&) = delete;
    ProgressReporter& operator=(const ProgressReporter&) = delete;

    // The run takes its first URL: the clock and the periodic line start here, so a wait
    // before it (for the credential store) counts in neither.
    void begin();
    // One URL ended, with data or without.
    void finished(bool failed);
    // One URL was skipped as done before: it counts as done, not in the speed.
    void skipped();
    // A line of its own, such as a failed URL and its reason, above the progress line.
    void note(const QString& text);
    // A wait before a model request is tried again, such as "Rate limited: waiting 12 s
    // before retry 2/5", shown until the next redraw.
    void waiting(const QString& text);
    // The run is over: the last state, on a line of its own.
    void end();
    // The run's pace of model requests, one per this long (zero: none): the time left is at
    // least the pages left times it, however fast the pages before went.
    void setPace(std::chrono::milliseconds pace) { _pace = pace; }

    // The progress line for these counts; elapsed is the run's time so far.
    static QString line(qint64 done, std::optional<qint64> total, qint64 failed, qint64 extracted,
                        std::chrono::milliseconds elapsed,
                        std::chrono::milliseconds pace = std::chrono::milliseconds(0));

private:
    QString currentLine() const;
    void draw(const QString& suffix = {});

    bool _onTerminal;
    TotalFunction _total;
    QElapsedTimer _clock;
    QTimer _timer;
    qint64 _extracted = 0;
    qint64 _failed = 0;
    qint64 _skipped = 0;
    qint64 _lastDraw = -1; // _clock's milliseconds
    std::chrono::milliseconds _pace{0};
    bool _lineShown = false;
    bool _ended = false;
};

} // namespace veltrane::cli
