/*
 * Ties a model name, a key and safety settings to the REST pipeline. generateContent() builds the
 * method path and the body, awaits the post and parses the reply. It catches nothing, so the
 * exceptions of post() and fromJson() reach its caller as they are.
 */
#include "ai/gemini/generative_model.h"

namespace tessivo::gemini {

QString GenerativeModel::defaultBaseUrl() {
    const QString fromEnvironment = qEnvironmentVariable("TESSIVO_GEMINI_BASE_URL");
    // A variable that is set but empty counts as unset.
    return fromEnvironment.isEmpty() ? publicBaseUrl() : fromEnvironment;
}

GenerativeModel::GenerativeModel(QString modelName, QString apiKey,
                                 QList<SafetySetting> safetySettings, const QString& baseUrl)
    : _modelName(std::move(modelName))
    , _safetySettings(std::move(safetySettings))
    , _rest(baseUrl, std::move(apiKey)) {}

Json GenerativeModel::requestBody(const QList<Content>& contents,
                                  const GenerationConfig& config) const {
    Json contentList = Json::array();
    for (const auto& content : contents)
        contentList.push_back(content.toJson());
    Json safety = Json::array();
    for (const auto& setting : _safetySettings)
        safety.push_back(setting.toJson());
    return {{"contents", std::move(contentList)},
            {"safetySettings", std::move(safety)},
            {"generationConfig", config.toJson()}};
}

QCoro::Task<GenerateContentResponse>
GenerativeModel::generateContent(QList<Content> contents, GenerationConfig config,
                                 std::chrono::milliseconds timeout, StopToken stop) {
    // A model named "m" gives models/m:generateContent, which post() puts after the base URL.
    const QString method =
        QStringLiteral("models/") + _modelName + QStringLiteral(":generateContent");
    // The body is built from the parameters before the request starts.
    const Json reply =
        co_await _rest.post(method, requestBody(contents, config), timeout, std::move(stop));
    co_return GenerateContentResponse::fromJson(reply);
}

} // namespace tessivo::gemini
