/*
 * Extracts structured data from a page's text with a Gemini model. extract() answers from the
 * cache or sends a prompt with a response schema, then parses, normalizes and stores the result;
 * in list mode a long page is asked in parts whose records are joined. Requests go through
 * generateWithRetries(), where the client's pacer hands out turns and a refusal may be tried
 * again. On the way out errors become AIClientExceptions, which carry the token usage if replies
 * had already arrived. _initializeModel() has to run before the first request, because
 * _modelHandle() reads the model it sets.
 */
#include "ai/gemini_client.h"

#include "ai/prompt_builder.h"
#include "ai/retry_policy.h"
#include "utils/page_parts.h"
#include <tessivo/ai_provider.h>

#include <stdexcept>

namespace tessivo {

namespace {

using namespace std::chrono;

const ScopedLogger& logger() {
    // Created at the first call, so it does not depend on the order in which static objects of
    // different source files are set up.
    static const ScopedLogger instance(QStringLiteral("GeminiClient"));
    return instance;
}

const QString& preamble() {
    // Some rules have a counterpart in the code: cleanValue() turns the text "null" into a real
    // null for rule 5 and drops nulls from arrays for rule 6, while _schemaFromType() declares
    // "object" fields as strings for rule 8.
    static const QString text = QStringLiteral(
        "You are a professional web scraping assistant. Extract structured data from the HTML "
        "and return ONLY valid JSON.\n"
        "\n"
        "Instructions:\n"
        "1. Only output the JSON object (no markdown, no prose).\n"
        "2. Use the response schema provided out-of-band (DO NOT restate it in text).\n"
        "3. Extract ALL fields defined in the schema - return the complete structure.\n"
        "4. Use real values from the HTML; never hallucinate.\n"
        "5. If a value is absent: output null (unquoted). Never use the string \"null\", \"N/A\" "
        "or placeholders.\n"
        "6. For arrays: list real items; if none, use []. Never include [\"null\"].\n"
        "7. Preserve data types (string/number/boolean/array) exactly.\n"
        "8. For object fields: extract structured content as a JSON string or formatted text.\n"
        "9. Dates: prefer ISO 8601 if present; partial dates allowed if that's all that's "
        "available.\n"
        "10. Do not invent URLs, emails or prices; use null if missing.\n"
        "11. Trim surrounding whitespace.\n"
        "12. Include ALL schema fields in the response, even if some are null.\n");
    return text;
}

QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& item : object.items())
        keys << fromUtf8(item.key());
    return keys;
}

// Options that are no object, a missing entry and a JSON null all mean no instructions. Any other
// value that is not a text raises, and extract() reports it as a failed extraction.
std::optional<QString> instructionsOf(const Json& options) {
    if (!options.is_object() || !options.contains("instructions") ||
        options["instructions"].is_null())
        return std::nullopt;
    const Json& value = options["instructions"];
    if (!value.is_string())
        throw std::invalid_argument("the \"instructions\" option must be a text");
    return fromUtf8(value.get<std::string>());
}

void logPreview(const QString& content) {
    logger().info(QStringLiteral("=== HTML PREVIEW (≤1000 chars) ==="));
    logger().info(content.size() <= GeminiClient::previewLength
                      ? content
                      : content.left(GeminiClient::previewLength) + QStringLiteral("..."));
    logger().info(QStringLiteral("=== END HTML PREVIEW ==="));
}

// The reply's text as it came, for the log; raises as reply.text() does.
QString loggedReplyText(const gemini::GenerateContentResponse& reply) {
    QString text = reply.text().value_or(QString());
    logger().info(QStringLiteral("Received response from Gemini API"));
    logger().info(QStringLiteral("=== RAW GEMINI RESPONSE START ==="));
    logger().info(text);
    logger().info(QStringLiteral("=== RAW GEMINI RESPONSE END ==="));
    return text;
}

// Gives nothing rather than zeros when the reply carries no usage, because callers decide by this
// whether a failure is raised as billed.
std::optional<TokenUsage> tokenUsageOf(const gemini::GenerateContentResponse& reply) {
    const auto& usage = reply.usageMetadata();
    if (!usage)
        return std::nullopt;
    return TokenUsage{usage->promptTokenCount, usage->candidatesTokenCount, usage->totalTokenCount};
}

void logUsage(const gemini::GenerateContentResponse& reply) {
    if (const auto usage = tokenUsageOf(reply))
        logger().info(QStringLiteral("Token usage: prompt %1, response %2, total %3")
                          .arg(usage->promptTokens)
                          .arg(usage->responseTokens)
                          .arg(usage->totalTokens));
}

// A JSON value decoded from text, or the decoder's complaint.
std::optional<Json> decodeObject(const QString& text, QString& failure) {
    // An array or a bare number is valid JSON but still counts as a failure here. The caller's
    // failure text is written only when nothing is returned.
    try {
        Json value = parseJson(toUtf8(text));
        if (value.is_object())
            return value;
        failure = QStringLiteral("the decoded value is a JSON %1, not an object")
                      .arg(QString::fromLatin1(value.type_name()));
    } catch (const Json::parse_error& error) {
        failure = QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

// Works through nested values and treats a text that reads "null", in any case and with spaces
// around it, as a real null. Arrays lose their nulls while objects keep the key: ["a", " NULL ",
// null] becomes ["a"], and {"x": "null"} becomes {"x": null}. Other placeholders such as "N/A"
// stay as they are.
Json cleanValue(const Json& value) {
    if (value.is_string()) {
        const QString text = fromUtf8(value.get<std::string>());
        return text.trimmed().toLower() == QStringLiteral("null") ? Json() : value;
    }
    if (value.is_array()) {
        Json list = Json::array();
        for (const auto& item : value) {
            Json cleaned = cleanValue(item);
            if (!cleaned.is_null())
                list.push_back(std::move(cleaned));
        }
        return list;
    }
    if (value.is_object()) {
        Json map = Json::object();
        for (const auto& [key, item] : value.items())
            map[key] = cleanValue(item);
        return map;
    }
    return value;
}

} // namespace

// The stop token goes to the pacer as well as to the requests, so it reaches a wait for a turn and
// a request in flight. The model is not made here but in _initializeModel().
GeminiClient::GeminiClient(QString apiKey, ResponseCache& cache, GeminiSettings settings,
                           StopToken stop, int requestsPerMinute, RetryWaitCallback onWait)
    : AIClientBase(std::move(apiKey), settings.timeout)
    , _modelName(modelId(AIModel::gemini25FlashLite))
    , _cache(cache)
    , _baseUrl(settings.baseUrl.value_or(gemini::GenerativeModel::defaultBaseUrl()))
    , _stop(stop)
    , _retry(settings.retry)
    , _onWait(std::move(onWait))
    , _pacer(stop, requestsPerMinute) {}

// Carries status 429 even when the call was refused without being sent, so callers see the same
// error as for the answer that used up the quota.
AIClientException GeminiClient::quotaUsedUp() const {
    return AIClientException(dailyQuotaMessage() + QStringLiteral(": ") +
                                 _pacer.dailyQuotaText().value_or(QString()),
                             providerName(), 429);
}

void GeminiClient::throwIfQuotaUsedUp() const {
    if (_pacer.dailyQuotaText())
        throw quotaUsedUp();
}

void GeminiClient::_initializeModel() {
    std::unique_ptr<gemini::GenerativeModel> model;
    try {
        // The base URL is checked in this constructor, so one that is neither https nor a loopback
        // address fails here and not at the first request.
        model = std::make_unique<gemini::GenerativeModel>(_modelName, apiKey(), safetySettings(),
                                                          _baseUrl);
    } catch (const std::exception& error) {
        throw AIClientException(QStringLiteral("Failed to initialize Gemini model: ") +
                                    errorText(error),
                                providerName());
    }
    // Outside the guard: a second call is a programming error, not a failed model.
    _model.set(std::move(model));
}

gemini::GenerativeModel& GeminiClient::_modelHandle() const {
    return _model.get();
}

// BLOCK_NONE keeps the API from withholding an answer over these four categories. Other blocks,
// such as RECITATION, can still occur, and reply.text() raises for them.
QList<gemini::SafetySetting> GeminiClient::safetySettings() {
    const QString blockNone = QStringLiteral("BLOCK_NONE");
    return {{QStringLiteral("HARM_CATEGORY_HARASSMENT"), blockNone},
            {QStringLiteral("HARM_CATEGORY_HATE_SPEECH"), blockNone},
            {QStringLiteral("HARM_CATEGORY_SEXUALLY_EXPLICIT"), blockNone},
            {QStringLiteral("HARM_CATEGORY_DANGEROUS_CONTENT"), blockNone}};
}

// Each field becomes a required property, so the model has to name it even when it has no value. A
// field " Price " of type " Number " becomes the property "Price" of type NUMBER.
gemini::Schema GeminiClient::_buildGeminiSchema(const FieldSchema& schema) {
    QList<gemini::Schema::Property> properties;
    QStringList required;
    for (const auto& [field, type] : schema) {
        const QString name = field.trimmed();
        required << name;
        properties.append({name, _schemaFromType(type.trimmed().toLower())});
    }
    logger().debug([&] {
        QStringList names;
        for (const auto& property : properties)
            names << property.first;
        return QStringLiteral("Schema properties: ") + bracketList(names);
    });
    logger().debug([&] { return QStringLiteral("Required fields: ") + bracketList(required); });
    return gemini::Schema::object(std::move(properties), std::move(required));
}

// Expects a trimmed, lower-case name. An array is always a list of strings. An "object" field is
// asked for as a string, since its type name says nothing about inner properties. A name that
// matches no case ends as a plain string.
gemini::Schema GeminiClient::_schemaFromType(const QString& typeName) {
    using gemini::Schema;
    if (typeName == u"number")
        return Schema::number();
    if (typeName == u"integer")
        return Schema::integer();
    if (typeName == u"boolean")
        return Schema::boolean();
    if (typeName == u"array")
        return Schema::array(Schema::string());
    if (typeName == u"object")
        return Schema::string(
            QStringLiteral("Complex object data as JSON string or structured text"));
    if (typeName == u"date")
        return Schema::string(QStringLiteral("Date in ISO 8601 format"));
    if (typeName == u"url")
        return Schema::string(QStringLiteral("Valid URL"));
    if (typeName == u"email")
        return Schema::string(QStringLiteral("Valid email address"));
    return Schema::string(); // "string" and "text"
}

// The initializers follow the member order of GenerationConfig: output cap, temperature, MIME
// type, schema. The API takes a response schema only along with a suitable MIME type, so the last
// two belong together. The low temperature keeps answers to the same page close to each other.
gemini::GenerationConfig GeminiClient::generationConfig(const FieldSchema& schema, bool listMode) {
    if (listMode)
        return {listMaxOutputTokens, 0.1, QStringLiteral("application/json"),
                _buildListSchema(schema)};
    return {1000, 0.1, QStringLiteral("application/json"), _buildGeminiSchema(schema)};
}

// The instructions come before the page's text, which stands between two marker lines, and the
// demand for JSON comes last. The page's text is cut to length here, so callers pass it whole.
QString GeminiClient::_buildPromptForResponseSchema(const QString& content,
                                                    const std::optional<QString>& instructions) {
    QString prompt = preamble();
    if (instructions)
        prompt +=
            QStringLiteral("\nAdditional Instructions (follow but do NOT restate schema):\n") +
            *instructions + u'\n';
    prompt += QStringLiteral("\nHTML CONTENT START\n") + _truncateContent(content) +
              QStringLiteral("\nHTML CONTENT END\n\n"
                             "Return ONLY the complete JSON object with all schema fields now.\n");
    return prompt;
}

// The limit applies to the page's own text; the note at the end comes on top of it.
QString GeminiClient::_truncateContent(const QString& content) {
    if (content.size() <= maxContentLength)
        return content;
    QString kept = content.left(maxContentLength);
    // One past the last tag end or sentence end; -1 + 1 gives 0 when neither occurs.
    const qsizetype cut = std::max(kept.lastIndexOf(u'>'), kept.lastIndexOf(u'.')) + 1;
    // With the last ">" at index 900 and the last "." at 950, cut is 951 and the full stop is
    // kept. If the last such character lies too near the start, cutting there would throw away
    // most of the page, so the hard cut at the limit stays.
    if (cut > minTruncatedLength)
        kept.truncate(cut);
    return kept + QStringLiteral("\n\n[Content truncated...]");
}

// The parameters are taken by value because a coroutine may resume after its caller's objects are
// gone.
QCoro::Task<AIClientBase::Extraction> GeminiClient::extract(QString content, Json options,
                                                            FieldSchema schema) {
    logger().info(QStringLiteral("Starting data extraction with Gemini"));
    logger().debug([&] { return QStringLiteral("Schema: ") + plainText(schema.toJson()); });
    logger().debug([&] { return QStringLiteral("HTML length: %1").arg(content.size()); });

    // The lookup uses the same content, options, provider and schema as the store() calls in
    // extractUncached(); if the two sides differed, stored results would not be found again. A hit
    // returns before the schema is validated and reports no token usage, since nothing was sent.
    if (auto cached = _cache.get(content, options, providerName(), schema)) {
        logger().info(QStringLiteral("Cache hit – returning cached data"));
        co_return Extraction{cached->data(), std::nullopt};
    }
    try {
        // Awaited inside the try block, so failures raised after a suspension also reach these
        // handlers.
        co_return co_await extractUncached(std::move(content), std::move(options),
                                           std::move(schema));
    } catch (const AIClientException&) {
        // These errors already have their final wording and may carry token usage, which wrapping
        // them again would lose.
        throw;
    } catch (const std::exception& error) {
        throw extractionFailure(error);
    }
}

AIClientException GeminiClient::extractionFailure(const std::exception& error) const {
    // The key is masked before the text goes to the log or into the exception.
    const QString text = withoutKey(errorText(error));
    logger().error(QStringLiteral("Gemini extraction failed"), text);
    return AIClientException(QStringLiteral("Failed to extract data using Gemini: ") + text,
                             providerName());
}

QString GeminiClient::withoutKey(const QString& text) const {
    // Replacing an empty text would insert the mask around every character: "ab" would become
    // "***a***b***".
    if (apiKey().isEmpty())
        return text;
    return QString(text).replace(apiKey(), QStringLiteral("***"));
}

QCoro::Task<AIClientBase::Extraction> GeminiClient::extractUncached(QString content, Json options,
                                                                    FieldSchema schema) {
    // The schema and the instructions are checked first, so bad input fails before a request is
    // paid for.
    PromptBuilder::validateSchema(schema);
    const std::optional<QString> instructions = instructionsOf(options);
    logPreview(content);
    // A list may come from several replies, so the joined records, written as compact JSON, are
    // stored where the other mode stores the raw reply.
    if (isListMode(options)) {
        Extraction extraction = co_await extractList(content, instructions, schema);
        // A page that lost parts may come out whole when it is asked again.
        if (extraction.lostParts == 0)
            co_await _cache.store(content, options, extraction.data, providerName(),
                                  compactJson(extraction.data), schema);
        co_return extraction;
    }
    const QString prompt = _buildPromptForResponseSchema(content, instructions);
    logger().info(QStringLiteral("Prompt length: %1").arg(prompt.size()));

    // Stays outside the try block below: when this call fails there is no reply whose usage could
    // be reported.
    const gemini::GenerateContentResponse reply = co_await _generateContent(prompt, schema);

    QString rawResponse;
    Json result;
    try {
        // Reads the text before parsing, so the log holds the reply even if parsing fails. A
        // blocked reply raises here already and is billed by the handler below.
        rawResponse = loggedReplyText(reply);

        result = _normalizeParsedData(_parseResponse(reply), schema);
        logger().info(QStringLiteral("Parsed & normalized Gemini response"));
        logger().debug(
            [&] { return QStringLiteral("Final keys: ") + bracketList(keysOf(result)); });
    } catch (const std::exception& error) {
        // The reply arrived: it is billed even though it cannot be used.
        const auto usage = tokenUsageOf(reply);
        // Without usage figures there is nothing to attach, and extract() deals with the error as
        // it stands.
        if (!usage)
            throw;
        // An AIClientException keeps its own message. Any other error is first put into the usual
        // failure text, because the billed exception is built from an AIClientException.
        if (const auto* clientError = dynamic_cast<const AIClientException*>(&error))
            throw BilledAIClientException(*clientError, *usage);
        const QString text = withoutKey(errorText(error));
        logger().error(QStringLiteral("Gemini extraction failed"), text);
        throw BilledAIClientException(
            AIClientException(QStringLiteral("Failed to extract data using Gemini: ") + text,
                              providerName()),
            *usage);
    }

    co_await _cache.store(content, options, result, providerName(), rawResponse, schema);
    co_return Extraction{std::move(result), tokenUsageOf(reply), 1};
}

// Works through a queue of page parts from the front, one request at a time, and joins their
// records. A part whose reply hits the output cap is split and asked again, or counted as lost
// when it cannot be split further. The result may therefore be incomplete without raising;
// lostParts tells the caller.
QCoro::Task<AIClientBase::Extraction> GeminiClient::extractList(QString content,
                                                                std::optional<QString> instructions,
                                                                FieldSchema schema) {
    Extraction extraction{Json::array(), std::nullopt, 0, 0};
    const qsizetype readable = std::min(content.size(), maxListContentLength);
    if (readable < content.size()) {
        // Rounds up to whole parts: with parts of 30 characters, 40 unread characters count as (40
        // + 29) / 30 = 2 lost parts.
        extraction.lostParts +=
            int((content.size() - readable + maxContentLength - 1) / maxContentLength);
        logger().warning(QStringLiteral("The page's text of %1 characters is read up to %2")
                             .arg(content.size())
                             .arg(readable));
    }
    // A page that fits is asked as it always was; a longer one in parts that each carry where
    // on the page they are.
    QList<PagePart> queue = content.size() <= maxContentLength
                                ? QList<PagePart>{PagePart{0, content.size(), content}}
                                : PageParts::split(content, maxContentLength, 0, readable);
    if (queue.size() > 1)
        logger().info(QStringLiteral("The page's text of %1 characters is asked in %2 parts")
                          .arg(readable)
                          .arg(queue.size()));
    // Keeps whatever ended the loop, so that the usage gathered up to then can be added to it
    // below.
    std::exception_ptr failure;
    try {
        while (!queue.isEmpty()) {
            const PagePart part = queue.takeFirst();
            const QString prompt = _buildPromptForResponseSchema(part.text, instructions);
            logger().info(QStringLiteral("Prompt length: %1").arg(prompt.size()));
            const gemini::GenerateContentResponse reply =
                co_await _generateContent(prompt, schema, true);
            ++extraction.requests;
            // Added before the reply is examined, because a reply that is cut or cannot be parsed
            // has used tokens too.
            addUsage(extraction.tokenUsage, tokenUsageOf(reply));
            if (_replyCut(reply)) {
                // Fewer records fit a reply: the same text in smaller parts.
                QList<PagePart> halves;
                const qsizetype length = part.end - part.begin;
                // Room for the header, half the text, and the overlap the second half
                // opens with (at most an eighth of a part).
                const qsizetype header = part.text.size() - length + 200;
                // The lower limit ends the splitting, so a reply that stays too long cannot repeat
                // forever. For a part covering 8000 characters with a text of 8100, header is 300
                // and each new part may take 300 + 4000 + 1000 = 5300.
                if (length > minListPartLength)
                    halves = PageParts::split(content, header + length / 2 + length / 8, part.begin,
                                              part.end);
                // A split that yields a single part would only repeat the same question, so the
                // part is given up instead.
                if (halves.size() > 1) {
                    logger().info(QStringLiteral("The reply for characters %1 to %2 of the page "
                                                 "reached its output cap: asked again in %3 parts")
                                      .arg(part.begin)
                                      .arg(part.end)
                                      .arg(halves.size()));
                    // The new parts go to the front of the queue, ahead of the later parts, so the
                    // records are joined in page order.
                    queue = halves + queue;
                    continue;
                }
                // None of the records in a reply that was cut are used. The count also keeps
                // extractUncached() from caching the incomplete list.
                ++extraction.lostParts;
                logger().warning(QStringLiteral("The reply for characters %1 to %2 of the page "
                                                "reached its output cap: its records are lost")
                                     .arg(part.begin)
                                     .arg(part.end));
                continue;
            }
            // Reached only by replies that were not cut.
            _joinPartItems(extraction.data, listItemsOf(reply, schema));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The replies that arrived are billed even though the page fails.
        try {
            // Raised again to sort it by type. An error that already carries its usage passes as
            // it is, an AIClientException gets the sum of the replies so far, and one that matches
            // neither handler, such as a stopped run, leaves unchanged.
            std::rethrow_exception(failure);
        } catch (const BilledAIClientException&) {
            throw;
        } catch (const AIClientException& error) {
            if (!extraction.tokenUsage)
                throw;
            throw BilledAIClientException(error, *extraction.tokenUsage);
        }
    }
    logger().info(QStringLiteral("Parsed & normalized Gemini response"));
    logger().debug([&] { return QStringLiteral("Items: %1").arg(extraction.data.size()); });
    co_return extraction;
}

// Turns other failures into AIClientExceptions here because extractList() adds the usage to that
// type.
Json GeminiClient::listItemsOf(const gemini::GenerateContentResponse& reply,
                               const FieldSchema& schema) const {
    try {
        // Called for its log lines and because it raises for a blocked reply; the returned text is
        // not needed, as the parser gets the reply itself.
        loggedReplyText(reply);
        return _normalizeListItems(_parseListResponse(reply, schema), schema);
    } catch (const AIClientException&) {
        throw;
    } catch (const std::exception& error) {
        throw extractionFailure(error);
    }
}

// Sends one prompt and translates what goes wrong into AIClientExceptions. The handlers run from
// the special to the general: a GeminiServerException is also a GeminiException, so in the other
// order its status and reason would not be used.
QCoro::Task<gemini::GenerateContentResponse>
GeminiClient::_generateContent(QString prompt, FieldSchema schema, bool listMode) {
    const gemini::GenerationConfig config = generationConfig(schema, listMode);
    logger().info(QStringLiteral("Schema fields: ") + bracketList(schema.names()));
    logger().debug([&] {
        return QStringLiteral("Using response schema: ") +
               compactJson(config.responseSchema->toJson());
    });
    QList<gemini::Content> contents{gemini::Content::user(std::move(prompt))};
    try {
        auto reply = co_await generateWithRetries(std::move(contents), config);
        logUsage(reply);
        co_return reply;
    } catch (const AIClientException&) {
        // Covers the used-up daily quota, which generateWithRetries() reports in its final form.
        throw;
    } catch (const RunStoppedError&) {
        // A stopped run is not a failure of the model, so it keeps its own type.
        throw;
    } catch (const gemini::GeminiTimeoutError&) {
        // Whole seconds, rounded down: a limit of 2500 ms is reported as 2 seconds.
        throw AIClientException(QStringLiteral("Request timed out after %1 seconds")
                                    .arg(duration_cast<seconds>(timeout()).count()),
                                providerName());
    } catch (const gemini::GeminiServerException& error) {
        // Rebuilt to mask the key in the message. The status, advice and reason are carried over
        // because _handleGeminiException() sorts by them.
        throw _handleGeminiException(
            gemini::GeminiServerException(withoutKey(error.message()), error.httpStatus(),
                                          error.status(), error.advice(), error.reason()));
    } catch (const gemini::GeminiException& error) {
        throw _handleGeminiException(gemini::GeminiException(withoutKey(error.message())));
    } catch (const std::exception& error) {
        throw AIClientException(QStringLiteral("Unexpected error during Gemini generation: ") +
                                    withoutKey(errorText(error)),
                                providerName());
    }
}

// Repeats a request until it succeeds, fails for good or uses up the waiting budget. Each round
// takes a ticket from the pacer, sends, and gives the ticket back exactly once, through
// succeeded(), rateLimited() or finished(). A new way out of the loop has to keep to that.
QCoro::Task<gemini::GenerateContentResponse>
GeminiClient::generateWithRetries(QList<gemini::Content> contents,
                                  gemini::GenerationConfig config) {
    using Clock = RequestPacer::Clock;
    // What this URL has waited since the server first asked it to, for a turn of the run's
    // pace as much as for its own retry delay. Its first turn is not counted: the run serves
    // the URLs waiting for one in order.
    milliseconds waited(0);
    // Empty until the server first refuses, so it also tells whether the waiting budget has begun
    // to run.
    std::exception_ptr lastRefusal;
    // Rounds up, so a wait of 0.2 ms counts as 1 ms and short waits still use up the budget.
    const auto measured = [](Clock::time_point since) {
        return ceil<milliseconds>(Clock::now() - since);
    };
    // The counter is the number of the retry that would come next. With maxRetries at 3, rounds 1
    // to 3 may be followed by another, which makes at most four requests.
    for (int retry = 1;; ++retry) {
        const Clock::time_point asked = Clock::now();
        // The first turn has no deadline. Later ones must come within what is left of the budget:
        // with maxWait at 60 s and 45 s already waited, within 15 s.
        const auto ticket = co_await _pacer.acquire(lastRefusal ? asked + (_retry.maxWait - waited)
                                                                : Clock::time_point::max());
        if (lastRefusal)
            waited += measured(asked);
        // Checked before the deadline case, because another request may have used up the daily
        // quota while this one waited, and that is the more telling error.
        if (!ticket && _pacer.dailyQuotaText())
            throw quotaUsedUp();
        if (!ticket) // the budget ran out waiting for a turn
            std::rethrow_exception(lastRefusal);
        // Errors are noted here and handled after the try block, since C++ does not allow co_await
        // inside a handler and a retry may have to sleep.
        std::exception_ptr failure;
        std::optional<gemini::GeminiServerException> serverError;
        try {
            // The contents and the settings are passed as copies, so a retry sends the same
            // request again.
            auto reply =
                co_await _modelHandle().generateContent(contents, config, timeout(), _stop);
            _pacer.succeeded(*ticket);
            co_return reply;
        } catch (const gemini::GeminiServerException& error) {
            serverError = error;
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        // Timeouts, transport errors and stops are not retried; only an answer from the server can
        // lead to another round.
        if (!serverError) {
            _pacer.finished(*ticket);
            std::rethrow_exception(failure);
        }
        const int status = serverError->httpStatus();
        const gemini::RetryAdvice& advice = serverError->advice();
        if (status == 429 && advice.dailyQuota) {
            _pacer.finished(*ticket);
            // Recorded before quotaUsedUp() is called, which takes its text from the pacer. From
            // then on throwIfQuotaUsedUp() raises as well.
            _pacer.stopForDailyQuota(withoutKey(serverError->message()));
            logger().warning(quotaUsedUp().message());
            throw quotaUsedUp();
        }
        const auto delay = retry_policy::delayFor(advice, _retry, retry);
        // A delay that no longer fits the budget ends the retries at once instead of after a
        // useless sleep: with 40 s waited and a budget of 60 s, a delay of 25 s is refused.
        const bool retryable = retry_policy::isRetryable(status) && retry <= _retry.maxRetries &&
                               waited + delay <= _retry.maxWait;
        // When this request gives up, the pacer is told a delay of 0, so a delay too long for the
        // budget is not passed on to it. The quota value is handed over only if it is a per-minute
        // quota, as another kind would not describe a pace.
        if (status == 429)
            _pacer.rateLimited(*ticket, retryable ? delay : milliseconds(0),
                               advice.perMinuteQuota ? advice.quotaValue : std::nullopt);
        else
            _pacer.finished(*ticket);
        // The server's own exception goes up, so _generateContent() can still read its status and
        // reason.
        if (!retryable)
            std::rethrow_exception(failure);
        lastRefusal = failure;

        // Built after the pacer has heard of the refusal, so the interval shown is the one in
        // force afterwards.
        const RetryWait wait{delay, retry, _retry.maxRetries, status, _pacer.interval()};
        logger().info(wait.text());
        if (_onWait)
            _onWait(wait);
        // A 429 holds back the whole run through the pacer; other answers wait on their own.
        if (status != 429) {
            // The time really slept is counted, not the delay asked for. After a 429 the wait
            // happens in the next acquire() and is counted there.
            const Clock::time_point sleeping = Clock::now();
            co_await _pacer.sleep(delay);
            waited += measured(sleeping);
        }
    }
}

// Tries the whole trimmed text as JSON first and then the span between the outermost braces, which
// helps when the model wraps its object in prose or a code fence. Both attempts accept objects
// only.
Json GeminiClient::_parseResponse(const gemini::GenerateContentResponse& reply) {
    try {
        const std::optional<QString> replyText = reply.text();
        if (!replyText || replyText->trimmed().isEmpty()) {
            logger().error(QStringLiteral("Empty response from Gemini API"));
            // The reply's own words say why it is empty, which the bare message hides.
            const QString explanation = reply.explanation();
            throw AIClientException(
                QStringLiteral("Empty response from Gemini API") +
                    (explanation.isEmpty() ? QString() : QStringLiteral(": ") + explanation),
                providerName());
        }
        const QString text = replyText->trimmed();
        logger().debug(
            [&] { return QStringLiteral("Response text length: %1 characters").arg(text.size()); });

        QString firstFailure;
        // The first failure is kept because the final error reports it, along with the full text,
        // even if the second attempt fails in another way.
        if (auto object = decodeObject(text, firstFailure)) {
            logger().debug([] { return QStringLiteral("Successfully parsed response as JSON"); });
            return std::move(*object);
        }
        logger().warning(
            QStringLiteral(
                "Direct JSON parsing failed, attempting to extract JSON from response: ") +
            firstFailure);
        logger().info(QStringLiteral("=== PROBLEMATIC RESPONSE TEXT START ==="));
        logger().info(text);
        logger().info(QStringLiteral("=== PROBLEMATIC RESPONSE TEXT END ==="));

        // The same span as the greedy \{.*\} across line breaks: first "{" to the last "}".
        const qsizetype open = text.indexOf(u'{');
        const qsizetype close = text.lastIndexOf(u'}');
        // A missing brace gives -1, and a "}" that comes before the first "{" leaves no span; both
        // cases go straight to the final error.
        if (open >= 0 && close > open) {
            // In the text Here: {"a":1} done, open is 6 and close is 12, so 7 characters are
            // taken: {"a":1}.
            const QString extracted = text.mid(open, close - open + 1);
            logger().info(QStringLiteral("=== EXTRACTED JSON START ==="));
            logger().info(extracted);
            logger().info(QStringLiteral("=== EXTRACTED JSON END ==="));
            QString failure;
            if (auto object = decodeObject(extracted, failure)) {
                logger().debug(
                    [] { return QStringLiteral("Successfully extracted JSON from response"); });
                return std::move(*object);
            }
            logger().error(QStringLiteral("Failed to parse extracted JSON: ") + failure);
            logger().error(QStringLiteral("Extracted JSON that failed to parse: ") + extracted);
        }
        logger().error(QStringLiteral("No valid JSON found in response"));
        throw ParsingException(
            QStringLiteral("Failed to parse Gemini response as JSON: ") + firstFailure, text);
    } catch (const AIClientException&) {
        throw;
    } catch (const ParsingException&) {
        // Passed on unchanged, so the error keeps the reply text it carries and is not reworded by
        // the general handler below.
        throw;
    } catch (const std::exception& error) {
        const QString text = errorText(error);
        logger().error(QStringLiteral("Unexpected response structure from Gemini"), text);
        throw AIClientException(
            QStringLiteral("Unexpected response structure from Gemini: ") + text, providerName());
    }
}

// Gives an object that has each schema field, with null for those the reply left out, and also
// keeps keys the schema does not name. For the fields title and price, {"title": "null", "extra":
// 1} becomes {"title": null, "extra": 1, "price": null}.
Json GeminiClient::_normalizeParsedData(const Json& parsed, const FieldSchema& schema) {
    Json result = Json::object();
    for (const auto& [key, value] : parsed.items())
        result[key] = cleanValue(value);
    for (const auto& name : schema.names()) {
        if (!result.contains(toUtf8(name)))
            result[toUtf8(name)] = nullptr;
    }
    // The list of null fields serves the debug log alone, so it is not gathered at other log
    // levels.
    if (Logger::isEnabled(LogLevel::debug)) {
        QStringList nullKeys;
        for (const auto& [key, value] : result.items()) {
            if (value.is_null())
                nullKeys << fromUtf8(key);
        }
        if (!nullKeys.isEmpty())
            logger().debug([&] {
                return QStringLiteral("Fields resolved to null: ") + bracketList(nullKeys);
            });
    }
    return result;
}

// Sorted by what the server answered, never by the words of its message: the message is
// prose that may name anything ("API key", a location) whatever the cause.
AIClientException GeminiClient::_handleGeminiException(const gemini::GeminiException& error) {
    // Null for an error that did not come from a server answer; such an error has no status and
    // gets the general prefix.
    const auto* server = dynamic_cast<const gemini::GeminiServerException*>(&error);
    const std::optional<int> status =
        server ? std::optional<int>(server->httpStatus()) : std::nullopt;
    // The status goes into the exception whatever the prefix, so callers can tell cases apart
    // without reading the message.
    const auto make = [&](const char* prefix) {
        return AIClientException(QLatin1String(prefix) + error.message(), providerName(), status);
    };
    if (!server)
        return make("Gemini API error: ");
    // The API answers a key it does not know with 400 and says so in the reason of the body's
    // ErrorInfo; 400 FAILED_PRECONDITION is its answer to a country it does not serve.
    if (status == 401 || (status == 400 && server->reason() == u"API_KEY_INVALID"))
        return make("Invalid API key: ");
    if (status == 429)
        return make("Quota exceeded: ");
    if (status == 400 && server->status() == u"FAILED_PRECONDITION")
        return make("Unsupported user location: ");
    // Takes the remaining statuses, such as 403 or 500, and any 400 that neither check above
    // recognizes.
    return make("Gemini API error: ");
}

} // namespace tessivo
