#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace veltrane::cli {

// The URL of one line of an input (the first line may open with a byte-order mark), or none
// for a blank or # line. Bytes that are not UTF-8 are kept visible as \xHH.
std::optional<QString> urlFromInputLine(QByteArrayView line, bool first);

// The URLs of a run: those given as arguments, then one per line of a file or of standard
// input ("-"). Blank lines and lines starting with # are skipped, and spaces around a URL
// trimmed. The lines are read on a thread of their own, at most readAhead URLs ahead of the
// run, so a list of any length takes little memory and a slow writer of standard input never
// holds up the URLs in progress.
class UrlInput : public QObject {
    Q_OBJECT

public:
    static constexpr int readAhead = 1000;

    // Raises UsageError when the file cannot be opened.
    UrlInput(QStringList arguments, const std::optional<QString>& path);
    ~UrlInput() override;

    // The next URL, none at the end; raises PlainException when the input cannot be read.
    QCoro::Task<std::optional<QString>> next();

    // No further URL: a stopped run must not wait for a line that may never come.
    void close();

    // How many URLs the input holds, once it has been read to its end.
    std::optional<qint64> total() const;

signals:
    void linesArrived();

private:
    struct Shared;

    void drainWakeUps();

    QStringList _arguments;
    qsizetype _nextArgument = 0;
    bool _closed = false;
    std::shared_ptr<Shared> _shared; // absent without a file
    std::unique_ptr<QSocketNotifier> _wakeUps;
};

} // namespace veltrane::cli
