#pragma once

#include "ai/gemini/gemini_rest_client.h"
#include "ai/gemini/generate_content_response.h"
#include "ai/gemini/request_parts.h"

#include <tessivo/stop_token.h>

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>

namespace tessivo::gemini {

// A handle on one Gemini model: its name, the API key and the safety settings that every
// request carries. Generation settings come with each request.
class GenerativeModel {
public:
    static QString publicBaseUrl() {
        return QStringLiteral("https://generativelanguage.googleapis.com/v1beta");
    }
    // TESSIVO_GEMINI_BASE_URL when set (gateways, local test servers), else the public API.
    static QString defaultBaseUrl();

    GenerativeModel(QString modelName, QString apiKey, QList<SafetySetting> safetySettings,
                    const QString& baseUrl = defaultBaseUrl());

    const QString& modelName() const { return _modelName; }
    const QList<SafetySetting>& safetySettings() const { return _safetySettings; }

    // The request body: "contents", "safetySettings", "generationConfig", in that order.
    Json requestBody(const QList<Content>& contents, const GenerationConfig& config) const;

    QCoro::Task<GenerateContentResponse> generateContent(QList<Content> contents,
                                                         GenerationConfig config,
                                                         std::chrono::milliseconds timeout,
                                                         StopToken stop = {});

private:
    QString _modelName;
    QList<SafetySetting> _safetySettings;
    GeminiRestClient _rest;
};

} // namespace tessivo::gemini
