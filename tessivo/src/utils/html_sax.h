#pragma once

// What the page text writers share of libxml2's streaming HTML parser.
#include <QByteArray>

#include <libxml/HTMLparser.h>

#include <cctype>
#include <cstring>
#include <string_view>

namespace tessivo::htmlsax {

using Attributes = const xmlChar**;

inline std::string_view view(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// libxml2 gives element and attribute names in lower case.
inline const xmlChar* find(Attributes attributes, std::string_view name) {
    for (auto a = attributes; a && *a; a += 2) {
        if (view(a[0]) == name)
            return a[1] ? a[1] : reinterpret_cast<const xmlChar*>("");
    }
    return nullptr;
}

inline std::string_view attribute(Attributes attributes, std::string_view name) {
    return view(find(attributes, name));
}

inline bool has(Attributes attributes, std::string_view name) {
    return find(attributes, name) != nullptr;
}

inline bool startsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size())
        return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i])
            return false;
    }
    return true;
}

inline bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && startsWithIgnoringCase(text, lower);
}

// Parses a page that is already text (UTF-8): a charset that the page declares must not
// decode it again. Comments and processing instructions reach no handler. Without implied
// elements, the parse ends with the first top-level element; with them, a fragment's elements
// all land in an implied body.
enum class Implied { none, htmlAndBody };

inline void parse(const QByteArray& utf8, htmlSAXHandler& handler, void* context,
                  Implied implied) {
    static const bool initialized = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialized;
    htmlParserCtxtPtr parser =
        htmlCreatePushParserCtxt(&handler, context, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (!parser)
        return;
    htmlCtxtUseOptions(parser, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                   HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC |
                                   (implied == Implied::none ? HTML_PARSE_NOIMPLIED : 0));
    htmlParseChunk(parser, utf8.constData(), int(utf8.size()), 1);
    htmlFreeParserCtxt(parser);
}

// A handler whose events call the writer's start(name, attributes), end(name) and
// text(characters); script and style contents arrive as text too.
template <typename Writer> htmlSAXHandler handlerFor() {
    htmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = [](void* context, const xmlChar* name, const xmlChar** attributes) {
        static_cast<Writer*>(context)->start(view(name), attributes);
    };
    handler.endElement = [](void* context, const xmlChar* name) {
        static_cast<Writer*>(context)->end(view(name));
    };
    const auto text = [](void* context, const xmlChar* characters, int length) {
        static_cast<Writer*>(context)->text(
            std::string_view(reinterpret_cast<const char*>(characters), size_t(length)));
    };
    handler.characters = text;
    handler.ignorableWhitespace = text;
    handler.cdataBlock = text;
    return handler;
}

} // namespace tessivo::htmlsax
