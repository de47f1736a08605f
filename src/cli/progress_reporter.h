#pragma once

#include <QString>

namespace veltrane::cli {

// How many URLs of a batch are done, on standard error: a bar redrawn in place on a
// terminal, one line per finished URL otherwise (logs, pipes).
class ProgressReporter {
public:
    explicit ProgressReporter(bool onTerminal)
        : _onTerminal(onTerminal) {}
    ~ProgressReporter();
    ProgressReporter(const ProgressReporter&) = delete;
    ProgressReporter& operator=(const ProgressReporter&) = delete;

    void update(int done, int total);
    // A wait before a model request is tried again, such as "Rate limited: waiting 12 s
    // before retry 2/5", shown until the next update.
    void waiting(const QString& text);

private:
    bool _onTerminal;
    bool _barShown = false;
    int _done = 0;
    int _total = 0;
};

} // namespace veltrane::cli
