#pragma once

#include "http_test_server.h"
#include <tessivo/json_text.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace testsupport {

// One request as the fake server received it.
struct GeminiRequest {
    HttpRequest http;
    tessivo::Json body; // discarded when the body was not JSON

    QByteArray apiKey() const { return http.header("x-goog-api-key"); }
    QString prompt() const;               // contents[0].parts[0].text
    tessivo::Json responseSchema() const; // generationConfig.responseSchema
};

// One scripted answer in the API's own wire format.
struct GeminiReply {
    HttpResponse http;

    // One candidate holding the text, finishReason "STOP", with usageMetadata.
    static GeminiReply text(const QString& text);
    // One candidate holding the text cut after `maxOutputTokens` tokens (about four
    // characters each), finishReason "MAX_TOKENS", as the API ends a reply at its output cap.
    static GeminiReply cut(const QString& text, int maxOutputTokens);
    // One candidate without content, stopped for the given reason (such as "SAFETY").
    static GeminiReply stopped(const QString& finishReason);
    // No candidates; promptFeedback.blockReason (and blockReasonMessage when given).
    static GeminiReply blockedPrompt(const QString& reason,
                                     const std::optional<QString>& message = {});
    // A 200 answer with usageMetadata but no candidates.
    static GeminiReply noCandidates();
    // A non-2xx answer with the API's {"error": {"code", "message", "status", "details"}} body.
    static GeminiReply error(int httpStatus, const QString& status, const QString& message);
    // The live API's 400 for a key it does not know: INVALID_ARGUMENT, with the ErrorInfo
    // reason API_KEY_INVALID.
    static GeminiReply invalidKey();
    // The live API's 429 for a used-up quota: Help, QuotaFailure naming the quota (per
    // minute or per day) and RetryInfo with the delay.
    static GeminiReply quotaExceeded(int limit, bool perDay, std::chrono::milliseconds retryDelay);
    // The live API's 503 "The model is overloaded. Please try again later."
    static GeminiReply overloaded();
    // Keeps the connection open and never answers.
    static GeminiReply silent();

    GeminiReply& after(std::chrono::milliseconds delay);
    // Replaces the usageMetadata counts of a 200 answer.
    GeminiReply& withUsage(qint64 promptTokens, qint64 responseTokens);
};

// A local stand-in for the Gemini REST API: POST /v1beta/models/gemini-2.5-flash-lite:
// generateContent on 127.0.0.1. Answers scripted replies first, in order, then asks the
// responder, which by default returns an object that follows the request's responseSchema.
class FakeGeminiServer : public QObject {
    Q_OBJECT

public:
    using Responder = std::function<GeminiReply(const GeminiRequest&)>;
    static constexpr const char* generatePath =
        "/v1beta/models/gemini-2.5-flash-lite:generateContent";

    explicit FakeGeminiServer(QObject* parent = nullptr);

    quint16 port() const { return _server.port(); }
    // What the client takes as its base URL: http://127.0.0.1:<port>/v1beta
    QString baseUrl() const;

    void enqueue(GeminiReply reply);
    void setResponder(Responder responder);
    // Added to every answer's own delay.
    void setLatency(std::chrono::milliseconds latency) { _latency = latency; }

    // At most `requests` answered generateContent calls in any `window`; the ones over it get
    // the real 429 body with the time until a slot frees. 0 turns the limit off.
    void setRateLimit(int requests, std::chrono::milliseconds window);
    // After `requests` answered calls, every call gets the real per-day 429 body.
    void setDailyLimit(int requests) { _dailyLimit = requests; }
    // The first n calls with a given prompt get a 503 "model is overloaded".
    void setOverloadedFirstTimes(int n) { _overloadedFirstTimes = n; }
    // Calls answered 429 so far.
    int rateLimitedCount() const { return _rateLimited; }

    // Every request received, in order, whatever its path.
    QList<GeminiRequest> requests() const;

    // An object holding every property of the request's responseSchema, in its
    // propertyOrdering, with plausible values of each type drawn from the prompt's page
    // text: the same request always gets the same answer. A list schema, OBJECT {items:
    // ARRAY of OBJECT}, gets one record per repeated block of the page (the elements sharing
    // one tag structure most often), each record's texts, number and link taken from its
    // block. A reply longer than the request's maxOutputTokens (at about four characters a
    // token) is cut there.
    static GeminiReply schemaFollowingReply(const GeminiRequest& request);

private:
    HttpResponse answer(const HttpRequest& request);
    std::optional<GeminiReply> quotaAnswer();

    HttpTestServer _server;
    QList<GeminiReply> _queue;
    Responder _responder;
    std::chrono::milliseconds _latency{0};
    int _rateLimit = 0;
    std::chrono::milliseconds _rateWindow{0};
    QList<std::chrono::steady_clock::time_point> _answered; // within the window, oldest first
    int _dailyLimit = 0;
    int _answeredToday = 0;
    int _overloadedFirstTimes = 0;
    QHash<QString, int> _overloadedPrompts;
    int _rateLimited = 0;
};

} // namespace testsupport
