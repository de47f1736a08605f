/*
 * Turns JSON text into a value tree and back without rounding or reformatting fractional numbers.
 * Reading feeds the library's parse events to a handler that hangs each value on the innermost
 * open container and keeps such numbers as bytes. Writing walks the tree recursively and copies
 * those bytes out unquoted. A tree from parse therefore belongs with write or displayText: the
 * library's own dump would print a kept number as an object of byte values.
 */
#include "data/export/result_json.h"

namespace veltrane::result_json {

using tessivo::Json;

namespace {

// Builds the parsed value like the library's own parser, except for numbers with a fraction
// or exponent, whose text is kept as a binary value.
class NumberTextKeeper : public nlohmann::json_sax<Json> {
public:
    explicit NumberTextKeeper(Json& result)
        : _result(result) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    // The converted double is dropped and the source text kept: 1.10 is stored as its four
    // characters. A whole number too large for 64 bits also arrives here, so its digits survive
    // too.
    bool number_float(number_float_t, const string_t& text) override {
        return add(Json::binary(std::vector<std::uint8_t>(text.begin(), text.end())));
    }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& value) override {
        _key = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // Rethrown under its own type; throwing the base reference would slice it.
        if (const auto* parseError = dynamic_cast<const Json::parse_error*>(&error))
            throw *parseError;
        // Other errors, such as the out-of-range one for 1e999, are turned into a parse_error as
        // well.
        throw Json::parse_error::create(101, position, error.what(), nullptr);
    }

private:
    // Places a value in the open list or map, or as the whole result; returns where it went.
    Json* place(Json&& value) {
        if (_open.empty()) {
            _result = std::move(value);
            return &_result;
        }
        Json& parent = *_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // A repeated key finds its slot again, so the last value wins: {"a":1,"a":2} keeps 2.
        Json& slot = parent[_key];
        slot = std::move(value);
        return &slot;
    }
    bool add(Json&& value) {
        place(std::move(value));
        return true;
    }
    bool open(Json&& container) {
        // Counts the containers already open, so exactly maxJsonDepth levels pass and one more
        // throws before it is placed.
        if (int(_open.size()) >= tessivo::maxJsonDepth)
            throw Json::parse_error::create(
                101, 0, "nesting deeper than " + std::to_string(tessivo::maxJsonDepth) + " levels",
                nullptr);
        _open.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        _open.pop_back();
        return true;
    }

    Json& _result;
    // Outermost first. The pointers stay valid because only the innermost container grows, and its
    // earlier children are closed by then.
    std::vector<Json*> _open;
    // Needed only until its value is placed: a nested object is put in its parent before its own
    // keys overwrite this.
    std::string _key;
};

void appendJson(const Json& value, std::string& out, int indent, int depth) {
    const auto newLine = [&](int level) {
        // An indent of 0 still breaks lines, just without spaces; 2 at level 3 gives six spaces.
        if (indent < 0)
            return;
        out += '\n';
        out.append(std::size_t(indent * level), ' ');
    };
    switch (value.type()) {
    case Json::value_t::object: {
        if (value.empty()) {
            out += "{}";
            break;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            newLine(depth + 1);
            out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += indent < 0 ? ":" : ": ";
            appendJson(member, out, indent, depth + 1);
        }
        newLine(depth);
        out += '}';
        break;
    }
    case Json::value_t::array: {
        if (value.empty()) {
            out += "[]";
            break;
        }
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += ',';
            newLine(depth + 1);
            appendJson(value[i], out, indent, depth + 1);
        }
        newLine(depth);
        out += ']';
        break;
    }
    case Json::value_t::binary: {
        const auto& bytes = value.get_binary();
        out.append(bytes.begin(), bytes.end());
        break;
    }
    default:
        // Replaced rather than refused: a model's text may hold broken UTF-8.
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

} // namespace

Json parse(std::string_view text) {
    Json result;
    NumberTextKeeper keeper(result);
    // The returned bool can be ignored: the handlers return true or throw.
    Json::sax_parse(text, &keeper);
    return result;
}

Json parse(const QString& text) {
    return parse(tessivo::toUtf8(text));
}

QString write(const Json& value, int indent) {
    std::string out;
    appendJson(value, out, indent, 0);
    return tessivo::fromUtf8(out);
}

QString displayText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return tessivo::fromUtf8(value.get_ref<const std::string&>());
    case Json::value_t::binary: {
        const auto& bytes = value.get_binary();
        // Number text is plain ASCII, so Latin-1 maps it byte for byte.
        return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                                   qsizetype(bytes.size()));
    }
    default:
        return write(value);
    }
}

} // namespace veltrane::result_json
