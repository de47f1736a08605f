#pragma once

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

private:
    bool _onTerminal;
    bool _barShown = false;
};

} // namespace veltrane::cli
