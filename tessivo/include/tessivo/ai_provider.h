/*
 * Names one AI provider and one model with their fixed texts; apart from toString(AIModel), which
 * passes its model on, the functions ignore their argument, so a second enumerator needs them to
 * branch.
 */
#pragma once

#include <QString>

namespace tessivo {

enum class AIProvider { gemini };

inline QString displayName(AIProvider) {
    return QStringLiteral("Google Gemini");
}
inline QString code(AIProvider) {
    return QStringLiteral("gemini");
}
inline QString toString(AIProvider) {
    return QStringLiteral("AIProvider.gemini");
}

enum class AIModel { gemini25FlashLite };

inline QString modelId(AIModel) {
    return QStringLiteral("gemini-2.5-flash-lite");
}
inline AIProvider provider(AIModel) {
    return AIProvider::gemini;
}
inline QString toString(AIModel model) {
    return modelId(model);
}

} // namespace tessivo
