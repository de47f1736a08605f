#pragma once

#include <QString>
#include <concepts>
#include <cstdio>
#include <optional>

namespace tessivo {

enum class LogLevel { debug, info, warning, error, critical };

// The engine's one process-wide console logger. The minimum level is info.
class Logger {
public:
    static bool isEnabled(LogLevel level);

    static void debug(const QString& message) { log(LogLevel::debug, message); }
    static void info(const QString& message) { log(LogLevel::info, message); }
    static void warning(const QString& message) { log(LogLevel::warning, message); }
    static void error(const QString& message, const std::optional<QString>& error = {},
                      const std::optional<QString>& stackTrace = {}) {
        log(LogLevel::error, message, error, stackTrace);
    }

    static void log(LogLevel level, const QString& message,
                    const std::optional<QString>& error = {},
                    const std::optional<QString>& stackTrace = {});

    static class ScopedLogger scoped(const QString& scope);

    // Where lines go: the command line sends everything to standard error, tests to files;
    // nullptr restores the console stream.
    static void setStreams(FILE* out, FILE* err);

    // Raising the level filter (never lowered below info in production) lets command-line
    // users ask for warnings only; debug stays off either way.
    static void setMinimumLevel(LogLevel level);
};

class ScopedLogger {
public:
    explicit ScopedLogger(QString scope)
        : _scope(std::move(scope)) {}

    const QString& scope() const { return _scope; }

    // Debug text is built only when debug records are kept, which they never are by default:
    // pass a callable so that large page texts cost nothing.
    template <std::invocable F> void debug(F&& makeMessage) const {
        if (Logger::isEnabled(LogLevel::debug))
            Logger::debug(scoped(makeMessage()));
    }
    void info(const QString& message) const { Logger::info(scoped(message)); }
    void warning(const QString& message) const { Logger::warning(scoped(message)); }
    void error(const QString& message, const std::optional<QString>& error = {},
               const std::optional<QString>& stackTrace = {}) const {
        Logger::error(scoped(message), error, stackTrace);
    }

private:
    QString scoped(const QString& message) const { return _scope + QStringLiteral(": ") + message; }

    QString _scope;
};

} // namespace tessivo
