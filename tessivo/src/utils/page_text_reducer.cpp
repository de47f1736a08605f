#include "utils/page_text_reducer.h"

#include <libxml/HTMLparser.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tessivo {

namespace {

using Mode = PageTextReducer::Mode;

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (const auto candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
}

bool isVoidElement(std::string_view name) {
    return isOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                          "meta", "param", "source", "track", "wbr"});
}

// Elements whose whole subtree can never be data.
bool isNonContentElement(std::string_view name) {
    return isOneOf(name, {"style", "svg", "noscript", "template", "canvas"});
}

using Attributes = const xmlChar**;

std::string_view view(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

std::string_view attribute(Attributes attributes, std::string_view name) {
    for (auto a = attributes; a && *a; a += 2) {
        if (view(a[0]) == name)
            return view(a[1]);
    }
    return {};
}

bool isJsonLdScript(Attributes attributes) {
    return startsWithIgnoringCase(attribute(attributes, "type"), "application/ld+json");
}

// Metas that describe the page: its description, Open Graph properties, microdata values.
bool isDescriptiveMeta(Attributes attributes) {
    const auto name = attribute(attributes, "name");
    return startsWithIgnoringCase(name, "description") ||
           startsWithIgnoringCase(attribute(attributes, "property"), "og:") ||
           startsWithIgnoringCase(name, "og:") || !attribute(attributes, "itemprop").empty();
}

bool isCanonicalLink(Attributes attributes) {
    return startsWithIgnoringCase(attribute(attributes, "rel"), "canonical");
}

// In lean mode: does the attribute carry data the model may want?
bool carriesData(std::string_view element, std::string_view name, std::string_view value) {
    if (isOneOf(name, {"href", "alt", "title", "datetime", "content", "itemprop", "itemtype",
                       "aria-label"}))
        return true;
    if (name == "src")
        return !startsWithIgnoringCase(value, "data:");
    if (startsWith(name, "data-"))
        return !value.empty() && value.size() <= PageTextReducer::maxDataAttributeLength;
    if (element == "meta")
        return isOneOf(name, {"name", "property"});
    if (element == "link")
        return name == "rel";
    return element == "script" && name == "type";
}

void appendEscaped(std::string& out, std::string_view text, bool inAttribute) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            if (inAttribute) {
                out += "&quot;";
                break;
            }
            [[fallthrough]];
        default:
            out += c;
        }
    }
}

// Re-writes the page from libxml2's parse events, leaving out what the mode drops.
class Reducer {
public:
    Reducer(Mode mode, size_t sizeHint)
        : _lean(mode == Mode::lean) {
        _out.reserve(sizeHint);
    }

    std::string take() { return std::move(_out); }

    void startElement(std::string_view name, Attributes attributes) {
        if (_skipDepth > 0) {
            ++_skipDepth;
            return;
        }
        if (isDropped(name, attributes)) {
            _skipDepth = 1;
            return;
        }
        Frame frame{std::string(name), _out.size(), 0, false};
        _out += '<';
        _out += name;
        for (auto a = attributes; a && *a; a += 2)
            frame.keptAttribute |= writeAttribute(name, view(a[0]), a[1]);
        _out += '>';
        frame.contentStart = _out.size();
        if (name == "head")
            ++_headDepth;
        _open.push_back(std::move(frame));
        _rawText = name == "script";
        if (name == "iframe") { // keeps the frame's own tag and source, not its fallback
            _skipDepth = 1;
            _skipKeepsFrame = true;
        }
    }

    void endElement(std::string_view name) {
        if (_skipDepth > 0) {
            if (--_skipDepth > 0 || !_skipKeepsFrame)
                return; // inside, or at the end of, an element left out
            _skipKeepsFrame = false;
        }
        if (_open.empty())
            return;
        const Frame frame = std::move(_open.back());
        _open.pop_back();
        _rawText = false;
        if (name == "head")
            --_headDepth;
        if (_lean && isEmptyAndBare(frame)) {
            _out.resize(frame.start);
            return;
        }
        if (!isVoidElement(name)) {
            _out += "</";
            _out += name;
            _out += '>';
        }
    }

    void text(std::string_view text) {
        if (_skipDepth > 0 || (_lean && _headDepth > 0 && !inside("title") && !_rawText))
            return;
        if (_rawText)
            _out += text; // a JSON-LD script: its text is not HTML
        else if (_lean)
            appendCollapsed(text);
        else
            appendEscaped(_out, text, false);
    }

    void doctype(std::string_view name) {
        if (!_lean && !name.empty()) {
            _out += "<!DOCTYPE ";
            _out += name;
            _out += '>';
        }
    }

private:
    struct Frame {
        std::string name;
        size_t start;        // where its start tag begins in the output
        size_t contentStart; // just after its start tag
        bool keptAttribute;
    };

    bool isDropped(std::string_view name, Attributes attributes) const {
        if (isNonContentElement(name))
            return true;
        if (name == "script")
            return !isJsonLdScript(attributes);
        if (!_lean)
            return false;
        if (name == "meta")
            return !isDescriptiveMeta(attributes);
        if (name == "link")
            return !isCanonicalLink(attributes);
        // The head keeps its title, metas, canonical link and JSON-LD alone.
        return _headDepth > 0 && name != "title";
    }

    bool writeAttribute(std::string_view element, std::string_view name, const xmlChar* value) {
        if (_lean && !carriesData(element, name, view(value)))
            return false;
        _out += ' ';
        _out += name;
        if (value) {
            _out += "=\"";
            appendEscaped(_out, view(value), true);
            _out += '"';
        }
        return true;
    }

    // Nothing but white space written since its start tag, and no attribute worth keeping.
    bool isEmptyAndBare(const Frame& frame) const {
        if (frame.keptAttribute || isOneOf(frame.name, {"br", "td", "th"}))
            return false;
        for (size_t i = frame.contentStart; i < _out.size(); ++i) {
            if (!isSpace(_out[i]))
                return false;
        }
        return true;
    }

    bool inside(std::string_view name) const { return !_open.empty() && _open.back().name == name; }

    void appendCollapsed(std::string_view text) {
        for (const char c : text) {
            if (!isSpace(c)) {
                appendEscaped(_out, std::string_view(&c, 1), false);
            } else if (!_out.empty() && !isSpace(_out.back())) {
                _out += ' ';
            }
        }
    }

    bool _lean;
    std::string _out;
    std::vector<Frame> _open;
    int _skipDepth = 0; // > 0 inside an element being left out, counting its open descendants
    bool _skipKeepsFrame = false; // what is left out is an iframe's content, not the iframe
    int _headDepth = 0;
    bool _rawText = false;
};

Reducer& reducerOf(void* context) {
    return *static_cast<Reducer*>(context);
}

htmlSAXHandler saxHandler() {
    htmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = [](void* context, const xmlChar* name, const xmlChar** attributes) {
        reducerOf(context).startElement(view(name), attributes);
    };
    handler.endElement = [](void* context, const xmlChar* name) {
        reducerOf(context).endElement(view(name));
    };
    const auto text = [](void* context, const xmlChar* characters, int length) {
        reducerOf(context).text(
            std::string_view(reinterpret_cast<const char*>(characters), size_t(length)));
    };
    handler.characters = text;
    handler.ignorableWhitespace = text;
    handler.cdataBlock = text; // script and style contents
    handler.internalSubset = [](void* context, const xmlChar* name, const xmlChar*,
                                const xmlChar*) { reducerOf(context).doctype(view(name)); };
    // Comments and processing instructions have no handler, so they are dropped.
    return handler;
}

} // namespace

QString PageTextReducer::reduce(const QString& html, Mode mode) {
    static const htmlSAXHandler handler = [] {
        xmlInitParser();
        return saxHandler();
    }();
    const QByteArray utf8 = html.toUtf8();
    Reducer reducer(mode, size_t(utf8.size()));
    // The page is already text: a charset it declares must not re-decode it.
    htmlParserCtxtPtr context =
        htmlCreatePushParserCtxt(const_cast<htmlSAXHandler*>(&handler), &reducer, nullptr, 0,
                                 nullptr, XML_CHAR_ENCODING_UTF8);
    if (!context)
        return html;
    htmlCtxtUseOptions(context, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                    HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED |
                                    HTML_PARSE_IGNORE_ENC);
    htmlParseChunk(context, utf8.constData(), int(utf8.size()), 1);
    htmlFreeParserCtxt(context);
    const std::string reduced = reducer.take();
    return QString::fromUtf8(reduced.data(), qsizetype(reduced.size()));
}

} // namespace tessivo
