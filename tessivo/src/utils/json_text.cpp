#include <tessivo/json_text.h>
#include <tessivo/schema_limits.h>

#include <vector>

namespace tessivo {

namespace {

// A number past a double's range ends the parse with out_of_range; to a caller it is text
// that is not JSON it can hold, so it fails as every other such text does.
template <typename Callback> Json parseRethrowingRange(std::string_view text, Callback callback) {
    try {
        return Json::parse(text, callback);
    } catch (const Json::out_of_range& error) {
        throw Json::parse_error::create(101, 0, error.what(), nullptr);
    }
}

} // namespace

Json parseJson(std::string_view text) {
    const auto boundDepth = [](int depth, Json::parse_event_t event, Json&) {
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= maxJsonDepth)
            throw Json::parse_error::create(
                101, 0, "nesting deeper than " + std::to_string(maxJsonDepth) + " levels", nullptr);
        return true;
    };
    return parseRethrowingRange(text, boundDepth);
}

Json parseJsonOrDiscarded(std::string_view text) {
    try {
        return parseJson(text);
    } catch (const Json::exception&) {
        return Json(Json::value_t::discarded);
    }
}

Json parseJsonWithinLimits(std::string_view text, size_t maxMembers) {
    // Members counted per open map; a list counts nothing.
    std::vector<size_t> members;
    const auto bound = [&members, maxMembers](int depth, Json::parse_event_t event, Json&) {
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            if (depth >= maxJsonDepth)
                throw Json::parse_error::create(
                    101, 0, "nesting deeper than " + std::to_string(maxJsonDepth) + " levels",
                    nullptr);
            members.push_back(0);
            break;
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            members.pop_back();
            break;
        case Json::parse_event_t::key:
            if (!members.empty() && ++members.back() > maxMembers)
                throw Json::parse_error::create(
                    101, 0, "a map with more than " + std::to_string(maxMembers) + " members",
                    nullptr);
            break;
        case Json::parse_event_t::value:
            break;
        }
        return true;
    };
    return parseRethrowingRange(text, bound);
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
