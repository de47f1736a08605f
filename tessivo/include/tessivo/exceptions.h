/*
 * Defines the failures that the program throws, all under one root that turns a failure into text.
 * The simple ones build that text from a fixed prefix and a message. The TessivoException family
 * shares a message and an optional context, and its subclasses supply a class name and extra lines
 * instead of overriding toString(). The bases are abstract, so handlers catch them by reference. A
 * handler for a base also takes everything derived from it, so narrower handlers must come first.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <optional>
#include <string>

namespace tessivo {

// Root of every failure the engine and the application raise on purpose: each has a fixed
// text form, which is what failed results and error messages show.
class Error : public std::exception {
public:
    // Pure, so each concrete failure has to settle its text, either itself or through
    // TessivoException.
    virtual QString toString() const = 0;
    const char* what() const noexcept override;

private:
    // what() returns a bare pointer, so its bytes must live as long as the exception, while
    // toString() gives only a temporary QString. It is mutable because what() is const.
    mutable std::string _what;
};

// An argument check at an entry point failed.
class ArgumentError : public Error {
public:
    explicit ArgumentError(QString message)
        : _message(std::move(message)) {}
    const QString& message() const { return _message; }
    // The message "no fields" reads "Invalid argument(s): no fields" here, while message() gives
    // it without the prefix.
    QString toString() const override { return QStringLiteral("Invalid argument(s): ") + _message; }

private:
    QString _message;
};

// A general failure with a message, such as the history store's.
class PlainException : public Error {
public:
    explicit PlainException(QString message)
        : _message(std::move(message)) {}
    const QString& message() const { return _message; }
    QString toString() const override { return QStringLiteral("Exception: ") + _message; }

private:
    QString _message;
};

// The run was stopped by its user: what was in progress did not finish and is not a result.
class RunStoppedError : public Error {
public:
    // Carries no message, so the text is the same for each stop. It sits outside TessivoException,
    // so a handler for that family does not take a user's stop for a failure.
    QString toString() const override { return QStringLiteral("Extraction stopped"); }
};

// The text form of any failure: ours by toString(), anything else by what().
QString errorText(const std::exception& error);
// An exception_ptr gives no direct access to what it holds, so this overload serves failures that
// were captured and carried elsewhere, for example out of a worker thread.
QString errorText(std::exception_ptr error);

// Base of the failures that carry details. The protected constructor and the pure className() mean
// that only a subclass can be thrown.
class TessivoException : public Error {
public:
    const QString& message() const { return _message; }
    // No context and an empty context are different values; test the optional before reading it.
    const std::optional<QString>& context() const { return _context; }
    QString toString() const override;

protected:
    TessivoException(QString message, std::optional<QString> context)
        : _message(std::move(message))
        , _context(std::move(context)) {}
    // Spelled out by each concrete subclass as a literal, so renaming a class does not change its
    // text unless the literal is changed too.
    virtual QString className() const = 0;
    // Empty by default, for subclasses with nothing to add to the message and context.
    virtual QStringList addedLines() const { return {}; }

private:
    QString _message;
    std::optional<QString> _context;
};

class URLValidationException : public TessivoException {
public:
    // The message and the URL are both QString, so swapping them still compiles; the message comes
    // first throughout this family.
    URLValidationException(QString message, QString invalidUrl, std::optional<QString> context = {})
        : TessivoException(std::move(message), std::move(context))
        , _invalidUrl(std::move(invalidUrl)) {}
    const QString& invalidUrl() const { return _invalidUrl; }

protected:
    QString className() const override { return QStringLiteral("URLValidationException"); }
    QStringList addedLines() const override;

private:
    QString _invalidUrl;
};

// Has no data of its own, so it keeps the empty addedLines().
class SchemaValidationException : public TessivoException {
public:
    explicit SchemaValidationException(QString message, std::optional<QString> context = {})
        : TessivoException(std::move(message), std::move(context)) {}

protected:
    QString className() const override { return QStringLiteral("SchemaValidationException"); }
};

class ScrapingException : public TessivoException {
public:
    // The status comes before the context, so a context without a status needs an explicit gap:
    // (message, url, {}, context).
    ScrapingException(QString message, QString failedUrl, std::optional<int> statusCode = {},
                      std::optional<QString> context = {})
        : TessivoException(std::move(message), std::move(context))
        , _failedUrl(std::move(failedUrl))
        , _statusCode(statusCode) {}
    const QString& failedUrl() const { return _failedUrl; }
    // Empty when the thrower gave no status, which is not the same as a status of 0.
    std::optional<int> statusCode() const { return _statusCode; }

protected:
    QString className() const override { return QStringLiteral("ScrapingException"); }
    QStringList addedLines() const override;

private:
    QString _failedUrl;
    std::optional<int> _statusCode;
};

// A sibling of ScrapingException, not a subclass: a handler for that one does not catch this, and
// there is no status code to ask for.
class JavaScriptScrapingException : public TessivoException {
public:
    JavaScriptScrapingException(QString message, QString failedUrl,
                                std::optional<QString> context = {})
        : TessivoException(std::move(message), std::move(context))
        , _failedUrl(std::move(failedUrl)) {}
    const QString& failedUrl() const { return _failedUrl; }

protected:
    QString className() const override { return QStringLiteral("JavaScriptScrapingException"); }
    QStringList addedLines() const override;

private:
    QString _failedUrl;
};

class TimeoutException : public TessivoException {
public:
    // Coarser durations convert by themselves and without loss, so std::chrono::seconds(30) is
    // stored as 30,000,000 microseconds. A bare number does not compile, which rules out a
    // mistaken unit.
    TimeoutException(QString message, std::chrono::microseconds timeout, QString operation,
                     std::optional<QString> context = {})
        : TessivoException(std::move(message), std::move(context))
        , _timeout(timeout)
        , _operation(std::move(operation)) {}
    std::chrono::microseconds timeout() const { return _timeout; }
    const QString& operation() const { return _operation; }

protected:
    QString className() const override { return QStringLiteral("TimeoutException"); }
    QStringList addedLines() const override;

private:
    std::chrono::microseconds _timeout;
    QString _operation;
};

// Abstract: only AIClientException is ever raised.
class AIProviderException : public TessivoException {
public:
    // Plain text, not the AIProvider enum, so the compiler does not check which name is passed.
    const QString& provider() const { return _provider; }
    std::optional<int> statusCode() const { return _statusCode; }

protected:
    AIProviderException(QString message, QString provider, std::optional<int> statusCode,
                        std::optional<QString> context)
        : TessivoException(std::move(message), std::move(context))
        , _provider(std::move(provider))
        , _statusCode(statusCode) {}
    // Written once here for the subclasses. className() stays pure, which is what keeps this class
    // abstract.
    QStringList addedLines() const override;

private:
    QString _provider;
    std::optional<int> _statusCode;
};

class AIClientException : public AIProviderException {
public:
    // Adds only the defaults for status and context; the base constructor has none, so both are
    // passed on explicitly.
    AIClientException(QString message, QString provider, std::optional<int> statusCode = {},
                      std::optional<QString> context = {})
        : AIProviderException(std::move(message), std::move(provider), statusCode,
                              std::move(context)) {}

protected:
    QString className() const override { return QStringLiteral("AIClientException"); }
};

class ParsingException : public TessivoException {
public:
    // Keeps the raw text at the length it was given; whoever shows rawData() has to allow for a
    // long one.
    ParsingException(QString message, QString rawData, std::optional<QString> context = {})
        : TessivoException(std::move(message), std::move(context))
        , _rawData(std::move(rawData)) {}
    const QString& rawData() const { return _rawData; }

protected:
    QString className() const override { return QStringLiteral("ParsingException"); }
    QStringList addedLines() const override;

private:
    QString _rawData;
};

class BatchProcessingException : public TessivoException {
public:
    // Two neighbouring ints, the processed count first: (message, 3, 10) stands for 3 of 10. They
    // are stored as given, with no check of one against the other.
    BatchProcessingException(QString message, int processed, int total,
                             std::optional<QString> context = {})
        : TessivoException(std::move(message), std::move(context))
        , _processed(processed)
        , _total(total) {}
    int processed() const { return _processed; }
    int total() const { return _total; }

protected:
    QString className() const override { return QStringLiteral("BatchProcessingException"); }
    QStringList addedLines() const override;

private:
    int _processed;
    int _total;
};

} // namespace tessivo
