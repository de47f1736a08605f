/*
 * Serves the generateContent path of a local HTTP server in the Gemini API's wire format, with
 * scripted replies or ones derived from the request. A call goes through answer(), which checks
 * the quotas, then the per-prompt overload count, then takes a queued reply or asks the responder.
 * The default responder reads the response schema and page text out of the request: a list schema
 * gets one record per repeated block of the page, another schema gets values picked by a hash.
 * Counters in the server object carry quota and overload state from one call to the next.
 */
#include "fake_gemini_server.h"

#include <QHash>
#include <QRegularExpression>
#include <cstring>

using tessivo::Json;

namespace testsupport {

namespace {

// Gives null when the path is missing or the body is not a JSON object, which covers a body that
// failed to parse. Calling at() without these tests would throw inside a request handler.
Json member(const Json& body, const Json::json_pointer& pointer) {
    return body.is_object() && body.contains(pointer) ? body.at(pointer) : Json();
}

Json usage(qsizetype promptChars, qsizetype replyChars) {
    // Roughly four characters a token, as the real service counts English text.
    const qint64 prompt = std::max<qint64>(1, promptChars / 4);
    // Rounds down, so 10 reply characters count as 2 tokens and 3 count as none; only the prompt
    // has a minimum of 1.
    const qint64 reply = replyChars / 4;
    return {{"promptTokenCount", prompt},
            {"candidatesTokenCount", reply},
            {"totalTokenCount", prompt + reply}};
}

Json safetyRatings(const char* blockedCategory) {
    Json ratings = Json::array();
    for (const char* category : {"HARM_CATEGORY_SEXUALLY_EXPLICIT", "HARM_CATEGORY_HATE_SPEECH",
                                 "HARM_CATEGORY_HARASSMENT", "HARM_CATEGORY_DANGEROUS_CONTENT"}) {
        // With a null category no rating is marked; the pointer is tested first because strcmp
        // must not be given null.
        const bool blocked = blockedCategory && std::strcmp(category, blockedCategory) == 0;
        Json rating = {{"category", category}, {"probability", blocked ? "HIGH" : "NEGLIGIBLE"}};
        if (blocked)
            rating["blocked"] = true;
        ratings.push_back(std::move(rating));
    }
    return ratings;
}

GeminiReply okReply(Json body) {
    body["modelVersion"] = "gemini-2.5-flash-lite";
    body["responseId"] = "fake-response";
    return {HttpResponse::json(QByteArray::fromStdString(body.dump()))};
}

// The model's tokens are about four characters of English text each.
constexpr qsizetype charactersPerToken = 4;

// 32-bit FNV-1a over the UTF-8 bytes. The result depends on the text alone, so a seed made from it
// is the same in every run.
quint32 fnv1a(const QString& text) {
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which
        // would flip the upper 24 bits of the hash as well.
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    return hash;
}

QString pageText(const QString& prompt) {
    const QString start = QStringLiteral("HTML CONTENT START\n");
    const qsizetype from = prompt.indexOf(start);
    // The last end marker is taken, so a page that itself contains the marker text is not cut
    // short.
    const qsizetype to = prompt.lastIndexOf(QStringLiteral("\nHTML CONTENT END"));
    // Covers a missing start marker, a missing end marker (to is -1) and markers that share a
    // single newline: with the start at 0 the page would begin at 19 but the end marker sits at
    // 18. The whole prompt then serves as page text.
    if (from < 0 || to < from + start.size())
        return prompt;
    return prompt.mid(from + start.size(), to - from - start.size());
}

// Plausible values for a response schema, chosen by a hash of the page text and the
// property's path so that one request always gets one answer.
class ValueMaker {
public:
    explicit ValueMaker(const QString& text)
        : _text(text) {
        // Only runs of three or more ASCII letters or digits become words, so _words can be empty
        // for a short page or one in another script; text() has to handle that.
        static const QRegularExpression word(QStringLiteral("[A-Za-z0-9]{3,}"));
        for (auto it = word.globalMatch(text); it.hasNext();)
            _words << it.next().captured();
    }

    Json make(const Json& node, const QString& path) const {
        // Only the first 4096 characters feed the seed, while _words comes from the whole text.
        // The path makes sibling properties differ, and the separator character keeps text and
        // path from running together.
        const quint32 seed = fnv1a(_text.left(4096) + u'\x1f' + path);
        const std::string type = node.value("type", std::string("STRING"));
        // Two decimals, from 0.00 to 999.99: a seed of 1234567 leaves 34567 and gives 345.67.
        if (type == "NUMBER")
            return (seed % 100000) / 100.0;
        if (type == "INTEGER")
            return seed % 1000;
        if (type == "BOOLEAN")
            return (seed & 1) == 1;
        // Arrays get exactly two elements. Their paths end in [0] and [1], so the elements get
        // separate seeds although they share one schema.
        if (type == "ARRAY")
            return Json::array(
                {make(node.value("items", Json::object()), path + QStringLiteral("[0]")),
                 make(node.value("items", Json::object()), path + QStringLiteral("[1]"))});
        if (type == "OBJECT")
            return object(node, path);
        // Reached for STRING, for a node without a type and for a type not handled above.
        return text(node.value("description", std::string()), seed, path);
    }

private:
    Json object(const Json& node, const QString& path) const {
        const Json properties = node.value("properties", Json::object());
        Json order = node.value("propertyOrdering", Json::array());
        // Without a propertyOrdering the properties' own iteration order is used. With one, only
        // the names it lists are filled in.
        if (order.empty()) {
            for (const auto& item : properties.items())
                order.push_back(item.key());
        }
        Json result = Json::object();
        for (const auto& name : order) {
            const std::string key = name.get<std::string>();
            // A name that is listed but not defined gets an empty schema, which make() treats as a
            // STRING.
            result[key] = make(properties.value(key, Json::object()),
                               path + u'.' + QString::fromStdString(key));
        }
        return result;
    }

    Json text(const std::string& description, quint32 seed, const QString& path) const {
        const QString word =
            _words.isEmpty() ? QStringLiteral("value") : _words[seed % _words.size()].toLower();
        // The descriptions are compared as whole strings, so any other wording falls through to
        // plain words from the page.
        if (description == "Valid URL")
            return tessivo::toUtf8(QStringLiteral("https://example.com/") + word);
        if (description == "Valid email address")
            return tessivo::toUtf8(word + QStringLiteral("@example.com"));
        // The day stops at 28 so that the date exists in every month. A seed of 100 gives month
        // 100 % 12 + 1 = 5 and day 100 / 12 % 28 + 1 = 9, hence 2024-05-09.
        if (description == "Date in ISO 8601 format")
            return tessivo::toUtf8(QStringLiteral("2024-%1-%2")
                                       .arg(seed % 12 + 1, 2, 10, QLatin1Char('0'))
                                       .arg(seed / 12 % 28 + 1, 2, 10, QLatin1Char('0')));
        // With no words to draw on, the property's path is the value; mid(1) drops its leading
        // dot.
        if (_words.isEmpty())
            return tessivo::toUtf8(path.mid(1));
        const qsizetype first = seed % _words.size();
        // Up to three neighbouring words; fewer when the start falls on one of the last two.
        return tessivo::toUtf8(_words.mid(first, 3).join(u' '));
    }

    QString _text;
    QStringList _words;
};

// The item node of a list request's schema, OBJECT {items: ARRAY of OBJECT}, or null.
const Json* listItemNode(const Json& schema) {
    // The caller must pass an object, since value() throws on other JSON types.
    if (schema.value("type", std::string()) != "OBJECT")
        return nullptr;
    const Json properties = schema.value("properties", Json::object());
    // The schema must have "items" as its sole property. This test also makes the lookup below
    // valid, because operator[] on a const object requires the key to exist.
    if (properties.size() != 1 || !properties.contains("items"))
        return nullptr;
    // Goes through schema and not through the properties copy above: the function returns a
    // pointer into this node, and one into the local copy would dangle on return. The result is
    // valid only as long as the caller's schema.
    const Json& items = schema["properties"]["items"];
    if (items.value("type", std::string()) != "ARRAY" || !items.contains("items") ||
        items["items"].value("type", std::string()) != "OBJECT")
        return nullptr;
    return &items["items"];
}

// The page's repeated blocks: the elements that share one nested tag structure (attributes
// and text aside) most often, among those holding at least two tags, in page order. Ties go
// to the larger structure, so a card wins over a part of itself.
QStringList repeatedBlocks(const QString& html) {
    // The attribute part matches lazily so that a closing slash lands in the third group; a greedy
    // match would swallow it and self-closing tags would look like start tags. Comments and the
    // doctype do not match, as a letter must follow the bracket.
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9-]*)[^>]*?(/?)>"));
    static const QStringList voidTags{"area",  "base", "br",   "col",    "embed", "hr", "img",
                                      "input", "link", "meta", "source", "track", "wbr"};
    // An element whose end tag has not been seen. Its structure and tag count grow as its children
    // close, so both are complete once its own end tag arrives.
    struct Open {
        QString name;
        qsizetype start;
        QString structure;
        int tags = 0;
    };
    struct Element {
        qsizetype start, end;
        int tags;
    };
    QHash<QString, QList<Element>> byStructure;
    QList<Open> stack;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        const QString name = match.captured(2).toLower();
        // Void and self-closing tags have no end tag to wait for. They enter neither the structure
        // nor the count, so two cards that differ only by an img still match.
        if (voidTags.contains(name) || !match.captured(3).isEmpty())
            continue;
        if (match.captured(1).isEmpty()) {
            stack.append({name, match.capturedStart(), QString(), 0});
            continue;
        }
        // Finds the nearest open element of this name. An end tag that matches none is ignored and
        // leaves the stack as it was.
        qsizetype at = stack.size() - 1;
        while (at >= 0 && stack[at].name != name)
            --at;
        if (at < 0)
            continue;
        // The dropped children add nothing to the parent's structure or count: an li holding only
        // an unclosed b is recorded as li() with 0 tags.
        while (stack.size() > at + 1) // unclosed children end with their parent
            stack.removeLast();
        Open done = stack.takeLast();
        // An li holding an a and then a p becomes li(a()p()) with 2 tags. The brackets record
        // nesting, so an a inside the p gives a different key.
        const QString structure = name + u'(' + done.structure + u')';
        // Elements are added as they close. Where every tag is closed, elements of one structure
        // cannot nest, so this is also page order.
        byStructure[structure].append({done.start, match.capturedEnd(), done.tags});
        if (!stack.isEmpty()) {
            stack.last().structure += structure;
            // The closed element itself plus everything counted inside it.
            stack.last().tags += done.tags + 1;
        }
    }
    const QList<Element>* best = nullptr;
    for (const auto& elements : std::as_const(byStructure)) {
        // Equal structures have equal tag counts, so the first element speaks for its group.
        // Needing two inner tags keeps plain repeated links or paragraphs from being taken for
        // cards.
        if (elements.size() < 2 || elements.first().tags < 2)
            continue;
        // Three articles that each wrap one div with two tags give two groups of 3; the article
        // has 3 inner tags against the div's 2 and wins.
        if (!best || elements.size() > best->size() ||
            (elements.size() == best->size() && elements.first().tags > best->first().tags))
            best = &elements;
    }
    QStringList blocks;
    if (best) {
        for (const Element& element : *best)
            blocks << html.mid(element.start, element.end - element.start);
    }
    return blocks;
}

// Lean page text writes a card as a heading and the lines under it: the blocks are the runs
// that start at the heading level the text repeats most (twice at least), each given back as
// simple markup ("[text](href)" as a link) for blockRecord.
QStringList headingBlocks(const QString& text) {
    static const QRegularExpression heading(QStringLiteral("^(#{1,6}) "));
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]*)\\]\\(([^)\\s]*)\\)"));
    const QStringList lines = text.split(u'\n');
    QHash<int, int> levels;
    for (const QString& line : lines) {
        const auto match = heading.match(line);
        if (match.hasMatch())
            ++levels[int(match.capturedLength(1))];
    }
    int level = 0;
    for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
        // The highest count wins and a tie goes to the deeper level, whatever order the hash is
        // walked in. With one level-1, three level-2 and three level-3 headings the result is 3.
        if (it.value() >= 2 && (level == 0 || it.value() > levels.value(level) ||
                                (it.value() == levels.value(level) && it.key() > level)))
            level = it.key();
    }
    QStringList blocks;
    if (level == 0)
        return blocks;
    bool open = false;
    for (const QString& line : lines) {
        const auto match = heading.match(line);
        const int depth = match.hasMatch() ? int(match.capturedLength(1)) : 0;
        // A heading of the chosen level starts a new block and a shallower one ends the current
        // block. Deeper headings fall through and stay inside it as ordinary lines.
        if (depth == level) {
            blocks << QString();
            open = true;
        } else if (depth > 0 && depth < level) {
            open = false;
        }
        // Skips text before the first block, and everything from a shallower heading up to the
        // next one of the chosen level. It also guards blocks.last(), which needs a non-empty
        // list.
        if (!open || line.trimmed().isEmpty())
            continue;
        // Escaping must come before the link replacement, or the inserted anchors would be escaped
        // too. It leaves brackets and parentheses alone, so the link pattern still matches, and it
        // turns quotes into entities that cannot end the href early.
        QString body = QString(line).remove(heading).toHtmlEscaped();
        body.replace(link, QStringLiteral("<a href=\"\\2\">\\1</a>"));
        blocks.last() += QStringLiteral("<p>") + body + QStringLiteral("</p>");
    }
    return blocks;
}

// A record from one block: texts in the block's order, its first decimal number, its first
// link; other values as ValueMaker makes them.
Json blockRecord(const Json& node, const QString& block) {
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    static const QRegularExpression decimal(QStringLiteral("\\d+(?:\\.\\d+)?"));
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    QStringList texts;
    // Each tag becomes a line break, so texts of neighbouring elements stay separate: a heading
    // and the price after it give two entries, not one joined word.
    for (const QString& part : QString(block).replace(markup, QStringLiteral("\n")).split(u'\n')) {
        if (!part.trimmed().isEmpty())
            texts << part.trimmed();
    }
    const QString plain = texts.join(u' ');
    QString number;
    for (auto it = decimal.globalMatch(plain); it.hasNext();) {
        const QString found = it.next().captured();
        // Takes the first number with a decimal point, or the first whole number if there is none.
        // "Pack of 2 for 19.99, was 24.50" first yields 2, then replaces it by 19.99 and stops.
        if (number.isEmpty() || (found.contains(u'.') && !number.contains(u'.')))
            number = found;
        if (number.contains(u'.'))
            break;
    }
    // Searches the block itself, because the plain text has lost its attributes.
    const auto link = href.match(block);
    // Seeded with this block's text alone, so made-up values normally differ from record to
    // record.
    const ValueMaker maker(plain);
    Json record = Json::object();
    // Index of the next unused text. It moves on only when a STRING property without a description
    // takes one.
    qsizetype nextText = 0;
    const Json properties = node.value("properties", Json::object());
    for (const auto& name : node.value("propertyOrdering", Json::array())) {
        const std::string key = name.get<std::string>();
        const Json property = properties.value(key, Json::object());
        const std::string type = property.value("type", std::string("STRING"));
        const std::string description = property.value("description", std::string());
        // Every numeric property gets the same number, and INTEGER drops the fraction: 19.99
        // becomes 19. The number also stays in texts, so a later plain STRING can receive it as
        // text.
        if ((type == "NUMBER" || type == "INTEGER") && !number.isEmpty())
            record[key] =
                type == "NUMBER" ? Json(number.toDouble()) : Json(qint64(number.toDouble()));
        else if (type == "STRING" && description == "Valid URL" && link.hasMatch())
            record[key] = tessivo::toUtf8(link.captured(1));
        else if (type == "STRING" && description.empty() && nextText < texts.size())
            record[key] = tessivo::toUtf8(texts[nextText++]);
        else
            record[key] = maker.make(property, u'.' + QString::fromStdString(key));
    }
    return record;
}

} // namespace

// A missing or non-string prompt gives an empty string, so such requests share one entry in the
// overload count.
QString GeminiRequest::prompt() const {
    const Json text = member(body, Json::json_pointer("/contents/0/parts/0/text"));
    return text.is_string() ? QString::fromStdString(text.get<std::string>()) : QString();
}

Json GeminiRequest::responseSchema() const {
    return member(body, Json::json_pointer("/generationConfig/responseSchema"));
}

GeminiReply GeminiReply::text(const QString& text) {
    const Json candidate = {
        {"content", {{"parts", {{{"text", text.toStdString()}}}}, {"role", "model"}}},
        {"finishReason", "STOP"},
        {"index", 0}};
    // The 400 is a nominal prompt length that reports 100 prompt tokens whatever was asked;
    // withUsage() replaces the counts when a test needs others.
    return okReply({{"candidates", {candidate}}, {"usageMetadata", usage(400, text.size())}});
}

GeminiReply GeminiReply::cut(const QString& text, int maxOutputTokens) {
    // Widened before multiplying so that a large cap cannot overflow int. A cap of 10 keeps 40
    // characters, wherever that falls, so JSON text usually ends in the middle of a value.
    const QString kept = text.left(qsizetype(maxOutputTokens) * charactersPerToken);
    const Json candidate = {
        {"content", {{"parts", {{{"text", kept.toStdString()}}}}, {"role", "model"}}},
        {"finishReason", "MAX_TOKENS"},
        {"index", 0}};
    return okReply({{"candidates", {candidate}}, {"usageMetadata", usage(400, maxOutputTokens)}});
}

GeminiReply GeminiReply::stopped(const QString& finishReason) {
    // The candidate has no "content" key at all, so a client must look at finishReason before
    // reading parts. The flagged rating is the same for every reason passed in.
    const Json candidate = {{"finishReason", finishReason.toStdString()},
                            {"index", 0},
                            {"safetyRatings", safetyRatings("HARM_CATEGORY_HARASSMENT")}};
    return okReply({{"candidates", {candidate}}, {"usageMetadata", usage(400, 0)}});
}

GeminiReply GeminiReply::blockedPrompt(const QString& reason,
                                       const std::optional<QString>& message) {
    Json feedback = {{"blockReason", reason.toStdString()}};
    // Without a message the key is left out altogether, not sent as null.
    if (message)
        feedback["blockReasonMessage"] = message->toStdString();
    feedback["safetyRatings"] = safetyRatings("HARM_CATEGORY_HATE_SPEECH");
    return okReply({{"promptFeedback", feedback}, {"usageMetadata", usage(400, 0)}});
}

GeminiReply GeminiReply::noCandidates() {
    return okReply({{"usageMetadata", usage(400, 0)}});
}

GeminiReply GeminiReply::error(int httpStatus, const QString& status, const QString& message) {
    const Json body = {{"error",
                        {{"code", httpStatus},
                         {"message", message.toStdString()},
                         {"status", status.toStdString()},
                         {"details", Json::array()}}}};
    // The same number goes into the HTTP status line and the body's "code", so the two agree.
    return {HttpResponse::json(QByteArray::fromStdString(body.dump(2)), httpStatus)};
}

GeminiReply GeminiReply::invalidKey() {
    const std::string message = "API key not valid. Please pass a valid API key.";
    // Shares its 400 and INVALID_ARGUMENT with ordinary bad requests; the ErrorInfo reason in the
    // details is what tells a rejected key apart.
    const Json body = {{"error",
                        {{"code", 400},
                         {"message", message},
                         {"status", "INVALID_ARGUMENT"},
                         {"details",
                          {{{"@type", "type.googleapis.com/google.rpc.ErrorInfo"},
                            {"reason", "API_KEY_INVALID"},
                            {"domain", "googleapis.com"},
                            {"metadata", {{"service", "generativelanguage.googleapis.com"}}}},
                           {{"@type", "type.googleapis.com/google.rpc.LocalizedMessage"},
                            {"locale", "en-US"},
                            {"message", message}}}}}}};
    return {HttpResponse::json(QByteArray::fromStdString(body.dump(2)), 400)};
}

GeminiReply GeminiReply::quotaExceeded(int limit, bool perDay,
                                       std::chrono::milliseconds retryDelay) {
    const std::string metric =
        "generativelanguage.googleapis.com/generate_content_free_tier_requests";
    // Besides the limit and the delay, this id is the only part of the body that tells a daily
    // quota from a per-minute one.
    const std::string quotaId = perDay ? "GenerateRequestsPerDayPerProjectPerModel-FreeTier"
                                       : "GenerateRequestsPerMinutePerProjectPerModel-FreeTier";
    const double seconds = static_cast<double>(retryDelay.count()) / 1000.0;
    // Seconds with three decimals, so 1500 ms reads "1.500s". The message and the RetryInfo entry
    // carry the same string.
    const std::string delay = QString::number(seconds, 'f', 3).toStdString() + "s";
    const std::string message =
        "You exceeded your current quota, please check your plan and billing details. For more "
        "information on this error, head to: https://ai.google.dev/gemini-api/docs/rate-limits. "
        "To monitor your current usage, head to: https://ai.dev/rate-limit. \n* Quota exceeded "
        "for metric: " +
        metric + ", limit: " + std::to_string(limit) +
        ", model: gemini-2.5-flash-lite\nPlease retry in " + delay + ".";
    const Json body = {
        {"error",
         {{"code", 429},
          {"message", message},
          {"status", "RESOURCE_EXHAUSTED"},
          {"details",
           {{{"@type", "type.googleapis.com/google.rpc.Help"},
             {"links",
              {{{"description", "Learn more about Gemini API quotas"},
                {"url", "https://ai.google.dev/gemini-api/docs/rate-limits"}}}}},
            {{"@type", "type.googleapis.com/google.rpc.QuotaFailure"},
             {"violations",
              {{{"quotaMetric", metric},
                {"quotaId", quotaId},
                {"quotaDimensions", {{"model", "gemini-2.5-flash-lite"}, {"location", "global"}}},
                {"quotaValue", std::to_string(limit)}}}}},
            {{"@type", "type.googleapis.com/google.rpc.RetryInfo"}, {"retryDelay", delay}}}}}}};
    return {HttpResponse::json(QByteArray::fromStdString(body.dump(2)), 429)};
}

GeminiReply GeminiReply::overloaded() {
    // Has no "details" array, unlike the other error bodies built here.
    const Json body = {{"error",
                        {{"code", 503},
                         {"message", "The model is overloaded. Please try again later."},
                         {"status", "UNAVAILABLE"}}}};
    return {HttpResponse::json(QByteArray::fromStdString(body.dump(2)), 503)};
}

GeminiReply GeminiReply::silent() {
    GeminiReply reply;
    reply.http.neverAnswer = true;
    return reply;
}

// Sets the reply's own delay, replacing an earlier one. Returns the object itself for chaining, so
// a result taken from a temporary must be copied within the same expression.
GeminiReply& GeminiReply::after(std::chrono::milliseconds delay) {
    http.delay = delay;
    return *this;
}

GeminiReply& GeminiReply::withUsage(qint64 promptTokens, qint64 responseTokens) {
    // Throws if the body is not JSON, as with the empty body of silent(). The new length needs no
    // care here, since Content-Length is worked out when the response is written.
    Json body = Json::parse(http.body.toStdString());
    body["usageMetadata"] = {{"promptTokenCount", promptTokens},
                             {"candidatesTokenCount", responseTokens},
                             {"totalTokenCount", promptTokens + responseTokens}};
    http.body = QByteArray::fromStdString(body.dump());
    return *this;
}

FakeGeminiServer::FakeGeminiServer(QObject* parent)
    : QObject(parent)
    , _responder(&FakeGeminiServer::schemaFollowingReply) {
    // The path must match exactly; a request for another model reaches the fallback below, which
    // takes no queued reply and uses no quota.
    _server.route(generatePath, [this](const HttpRequest& request) { return answer(request); });
    _server.setFallback([](const HttpRequest&) {
        return GeminiReply::error(404, QStringLiteral("NOT_FOUND"),
                                  QStringLiteral("Requested entity was not found."))
            .http;
    });
}

QString FakeGeminiServer::baseUrl() const {
    return _server.url(QStringLiteral("/v1beta"));
}

void FakeGeminiServer::enqueue(GeminiReply reply) {
    _queue.append(std::move(reply));
}

void FakeGeminiServer::setResponder(Responder responder) {
    _responder = std::move(responder);
}

QList<GeminiRequest> FakeGeminiServer::requests() const {
    QList<GeminiRequest> result;
    // Parsed anew on each call, with exceptions turned off: a body that is not JSON gives a
    // discarded value. Refused calls are in the list too.
    for (const auto& request : _server.requests())
        result.append({request, Json::parse(request.body.toStdString(), nullptr, false)});
    return result;
}

void FakeGeminiServer::setRateLimit(int requests, std::chrono::milliseconds window) {
    _rateLimit = requests;
    _rateWindow = window;
    // Calls answered under the old limit no longer count. The daily count and the number of
    // refusals are kept.
    _answered.clear();
}

// The quotas the live API enforces per key, checked before anything else as it does.
std::optional<GeminiReply> FakeGeminiServer::quotaAnswer() {
    using namespace std::chrono;
    // Refused calls do not raise _answeredToday, and a daily refusal returns before the window is
    // touched.
    if (_dailyLimit > 0 && _answeredToday >= _dailyLimit) {
        ++_rateLimited;
        return GeminiReply::quotaExceeded(_dailyLimit, true, hours(6));
    }
    if (_rateLimit > 0) {
        const auto now = steady_clock::now();
        while (!_answered.isEmpty() && now - _answered.first() >= _rateWindow)
            _answered.removeFirst();
        if (_answered.size() >= _rateLimit) {
            ++_rateLimited;
            // Rounded up, so a client that waits exactly this long finds the slot free. With 2
            // calls per 1000 ms, answered at 0 and 300, a call at 400 is told to wait 600 ms.
            const auto wait = ceil<milliseconds>(_answered.first() + _rateWindow - now);
            // The live API names a per-minute quota: the limit scaled to a minute.
            const int perMinute = static_cast<int>(_rateLimit * 60000 / _rateWindow.count());
            return GeminiReply::quotaExceeded(perMinute, false, wait);
        }
        // The slot is used before the answer is chosen, so calls that go on to get a 503 or a
        // scripted error count against both quotas.
        _answered.append(now);
    }
    ++_answeredToday;
    return std::nullopt;
}

HttpResponse FakeGeminiServer::answer(const HttpRequest& request) {
    const GeminiRequest parsed{request, Json::parse(request.body.toStdString(), nullptr, false)};
    if (auto refused = quotaAnswer())
        return refused->http;
    // The count is compared before it is raised: with a setting of 2 the first two calls see 0 and
    // 1 and fail, the third sees 2 and passes. A 503 leaves the queue untouched, so scripted
    // replies wait for the retry.
    if (_overloadedFirstTimes > 0 && _overloadedPrompts[parsed.prompt()]++ < _overloadedFirstTimes)
        return GeminiReply::overloaded().http;
    GeminiReply reply = !_queue.isEmpty() ? _queue.takeFirst() : _responder(parsed);
    reply.http.delay += _latency;
    return reply.http;
}

GeminiReply FakeGeminiServer::schemaFollowingReply(const GeminiRequest& request) {
    const Json schema = request.responseSchema();
    if (!schema.is_object())
        return GeminiReply::error(400, QStringLiteral("INVALID_ARGUMENT"),
                                  QStringLiteral("Invalid JSON payload received."));
    const QString page = pageText(request.prompt());
    // The item pointer refers into the local schema, which lives until the function returns.
    if (const Json* item = listItemNode(schema)) {
        Json items = Json::array();
        QStringList blocks = repeatedBlocks(page);
        // Text without repeated markup is tried as headings. If that finds nothing either, the
        // reply is a valid, empty items list.
        if (blocks.isEmpty())
            blocks = headingBlocks(page);
        for (const QString& block : blocks)
            items.push_back(blockRecord(*item, block));
        const QString text = QString::fromStdString(Json{{"items", items}}.dump());
        const Json cap =
            member(request.body, Json::json_pointer("/generationConfig/maxOutputTokens"));
        // The text must be strictly longer than the cap allows: with a cap of 10, 40 characters
        // pass whole and 41 are cut to 40. A missing, non-integer or non-positive cap means no
        // limit.
        if (cap.is_number_integer() && cap.get<qint64>() > 0 &&
            text.size() > cap.get<qint64>() * charactersPerToken)
            return GeminiReply::cut(text, int(cap.get<qint64>()));
        return GeminiReply::text(text);
    }
    // The empty root path makes top-level properties start with a dot, which ValueMaker relies on
    // when it falls back to the path.
    const Json value = ValueMaker(page).make(schema, QString());
    return GeminiReply::text(QString::fromStdString(value.dump()));
}

} // namespace testsupport
