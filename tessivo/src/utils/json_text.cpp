#include <tessivo/json_text.h>
#include <tessivo/schema_limits.h>

#include <optional>
#include <vector>

namespace tessivo {

namespace {

[[noreturn]] void tooDeep() {
    throw Json::parse_error::create(
        101, 0, "nesting deeper than " + std::to_string(maxJsonDepth) + " levels", nullptr);
}

// The nesting depth, and with maxMembers the members of each map, counted in one pass over the
// text before it is parsed. nlohmann's parser could count them through its callback, but its
// callback parser looks through the whole enclosing list for a discarded value each time a map
// inside it closes: a list of n records then costs n² steps.
void checkLimits(std::string_view text, std::optional<size_t> maxMembers) {
    struct Open {
        bool map;
        size_t members;
    };
    std::vector<Open> open;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            if (open.size() >= size_t(maxJsonDepth))
                tooDeep();
            open.push_back({c == '{', 0});
            break;
        case '}':
        case ']':
            if (!open.empty())
                open.pop_back();
            break;
        case ':':
            // One colon per member of a map, outside texts.
            if (maxMembers && !open.empty() && open.back().map &&
                ++open.back().members > *maxMembers)
                throw Json::parse_error::create(
                    101, 0, "a map with more than " + std::to_string(*maxMembers) + " members",
                    nullptr);
            break;
        default:
            break;
        }
    }
}

// A number past a double's range ends the parse with out_of_range; to a caller it is text
// that is not JSON it can hold, so it fails as every other such text does.
Json parseWithinRange(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (const Json::out_of_range& error) {
        throw Json::parse_error::create(101, 0, error.what(), nullptr);
    }
}

} // namespace

Json parseJson(std::string_view text) {
    checkLimits(text, std::nullopt);
    return parseWithinRange(text);
}

Json parseJsonOrDiscarded(std::string_view text) {
    try {
        return parseJson(text);
    } catch (const Json::exception&) {
        return Json(Json::value_t::discarded);
    }
}

Json parseJsonWithinLimits(std::string_view text, size_t maxMembers) {
    checkLimits(text, maxMembers);
    return parseWithinRange(text);
}

QString compactJson(const Json& value) {
    return fromUtf8(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void appendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char hex[] = "0123456789abcdef";
    out.reserve(out.size() + utf8.size() + 2);
    out.push_back('"');
    size_t runStart = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(utf8.substr(runStart, i - runStart));
        runStart = i + 1;
        switch (byte) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            out.append("\\u00");
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        }
    }
    out.append(utf8.substr(runStart));
    out.push_back('"');
}

QString plainText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    case Json::value_t::string:
        return fromUtf8(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::array: {
        QStringList items;
        for (const auto& item : value)
            items << plainText(item);
        return bracketList(items);
    }
    case Json::value_t::object: {
        QStringList entries;
        for (const auto& [key, item] : value.items())
            entries << fromUtf8(key) + QStringLiteral(": ") + plainText(item);
        return u'{' + entries.join(QStringLiteral(", ")) + u'}';
    }
    default:
        return compactJson(value);
    }
}

QString bracketList(const QStringList& items) {
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

} // namespace tessivo
