#pragma once

#include <tessivo/logger.h>

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace testsupport {

// Points the engine's two log streams at temporary files for the life of the object.
class CapturedLog {
public:
    CapturedLog()
        : _out(std::tmpfile())
        , _err(std::tmpfile()) {
        tessivo::Logger::setStreams(_out, _err);
    }
    ~CapturedLog() {
        tessivo::Logger::setStreams(nullptr, nullptr);
        std::fclose(_out);
        std::fclose(_err);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // What went to standard output (debug to warning) and to standard error (error, critical).
    QString out() const { return read(_out); }
    QString err() const { return read(_err); }

private:
    static QString read(FILE* file) {
        std::fflush(file);
        std::rewind(file);
        QByteArray bytes;
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, file))
            bytes.append(buffer, static_cast<qsizetype>(n));
        return QString::fromUtf8(bytes);
    }

    FILE* _out;
    FILE* _err;
};

} // namespace testsupport
