#pragma once

#include "ai/gemini/schema.h"
#include <tessivo/json_text.h>

#include <QString>
#include <QStringList>
#include <optional>

namespace tessivo::gemini {

// A message of the conversation; the engine only ever sends one user text.
struct Content {
    QString role;
    QStringList texts;

    static Content user(QString text) { return {QStringLiteral("user"), {std::move(text)}}; }
    Json toJson() const;
};

// Category and threshold use the API's own names, such as "HARM_CATEGORY_HARASSMENT" and
// "BLOCK_NONE".
struct SafetySetting {
    QString category;
    QString threshold;

    Json toJson() const;
};

// Per-request generation settings; unset members are left out of the request.
struct GenerationConfig {
    std::optional<int> maxOutputTokens;
    std::optional<double> temperature;
    std::optional<QString> responseMimeType;
    std::optional<Schema> responseSchema;

    Json toJson() const;
};

} // namespace tessivo::gemini
