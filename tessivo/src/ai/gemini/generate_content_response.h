#pragma once

#include <tessivo/json_text.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessivo::gemini {

struct UsageMetadata {
    qint64 promptTokenCount = 0;
    qint64 candidatesTokenCount = 0;
    qint64 totalTokenCount = 0;
};

// The reply of generateContent. Finish and block reasons stay texts: values the API adds
// later are not errors.
class GenerateContentResponse {
public:
    struct Candidate {
        std::optional<QString> finishReason;
        QStringList texts; // the text parts of its content, in order, without thoughts
        std::optional<QString> finishMessage;
    };

    // Raises GeminiTransportError when the reply is not a JSON object.
    static GenerateContentResponse fromJson(const Json& json);

    // The first candidate's text parts joined, or nothing when there is no candidate or it
    // holds no text. A blocked prompt or a candidate stopped for safety or recitation raises
    // GeminiException, as the official SDKs do.
    std::optional<QString> text() const;

    // What the reply says about why it carries no answer: the first candidate's finish reason
    // and finishMessage, or the prompt feedback's block reason and its message. Empty when
    // it says nothing.
    QString explanation() const;

    const QList<Candidate>& candidates() const { return _candidates; }
    const std::optional<UsageMetadata>& usageMetadata() const { return _usage; }

private:
    QList<Candidate> _candidates;
    std::optional<QString> _blockReason;
    std::optional<QString> _blockReasonMessage;
    std::optional<UsageMetadata> _usage;
};

} // namespace tessivo::gemini
