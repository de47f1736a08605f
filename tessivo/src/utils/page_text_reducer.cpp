/*
 * Rebuilds a page's HTML from parser events instead of cutting the source text.
 * PageTextReducer::reduce() converts the page to UTF-8, lets the parser call a Reducer for each
 * tag and text run, then takes the string it has built. Every event first passes the Reducer's
 * skip state, so an element left out takes its whole subtree with it. Tags and text are written
 * anew, so escaping and attribute quoting may differ from the input.
 */
#include "utils/page_text_reducer.h"

#include "utils/html_sax.h"

#include <string>
#include <string_view>

namespace tessivo {

namespace {

using htmlsax::Attributes;
using htmlsax::view;

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (const auto candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

// end() asks this because these elements have no closing tag in HTML.
bool isVoidElement(std::string_view name) {
    return isOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                          "meta", "param", "source", "track", "wbr"});
}

// Elements whose whole subtree can never be data.
bool isNonContentElement(std::string_view name) {
    return isOneOf(name, {"style", "svg", "noscript", "template", "canvas"});
}

// A prefix match, so a type with parameters such as "application/ld+json; charset=utf-8" also
// counts.
bool isJsonLdScript(Attributes attributes) {
    return htmlsax::startsWithIgnoringCase(htmlsax::attribute(attributes, "type"),
                                           "application/ld+json");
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
            // A double quote would end the attribute value that start() wraps in double quotes; in
            // text it is harmless and falls through to be copied.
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

// Re-writes the page from libxml2's parse events, leaving out what can never be data.
class Reducer {
public:
    explicit Reducer(size_t sizeHint) { _out.reserve(sizeHint); }

    std::string take() { return std::move(_out); }

    // While skipping, each start tag only raises the depth and end() lowers it, so a nested
    // element of the same name cannot end the skip early.
    void start(std::string_view name, Attributes attributes) {
        if (_skipDepth > 0) {
            ++_skipDepth;
            return;
        }
        if (isNonContentElement(name) || (name == "script" && !isJsonLdScript(attributes))) {
            _skipDepth = 1;
            return;
        }
        _out += '<';
        _out += name;
        for (auto a = attributes; a && *a; a += 2) {
            _out += ' ';
            _out += view(a[0]);
            // An attribute without a value has a null value pointer and is written as its bare
            // name.
            if (a[1]) {
                _out += "=\"";
                appendEscaped(_out, view(a[1]), true);
                _out += '"';
            }
        }
        _out += '>';
        _rawText = name == "script";
        // For an iframe holding one p, the depth goes 1, 2, 1, 0; at 0 end() sees _skipKeepsFrame,
        // clears it and writes the closing iframe tag.
        if (name == "iframe") { // keeps the frame's own tag and source, not its fallback
            _skipDepth = 1;
            _skipKeepsFrame = true;
        }
    }

    void end(std::string_view name) {
        if (_skipDepth > 0) {
            if (--_skipDepth > 0 || !_skipKeepsFrame)
                return; // inside, or at the end of, an element left out
            _skipKeepsFrame = false;
        }
        _rawText = false;
        if (!isVoidElement(name)) {
            _out += "</";
            _out += name;
            _out += '>';
        }
    }

    void text(std::string_view text) {
        if (_skipDepth > 0)
            return;
        // Escaping would turn an & inside the JSON into &amp;, which a script's reader does not
        // decode.
        if (_rawText)
            _out += text; // a JSON-LD script: its text is not HTML
        else
            appendEscaped(_out, text, false);
    }

    void doctype(std::string_view name) {
        if (!name.empty()) {
            _out += "<!DOCTYPE ";
            _out += name;
            _out += '>';
        }
    }

private:
    std::string _out;
    int _skipDepth = 0; // > 0 inside an element being left out, counting its open descendants
    bool _skipKeepsFrame = false; // what is left out is an iframe's content, not the iframe
    bool _rawText = false;
};

} // namespace

QString PageTextReducer::reduce(const QString& html) {
    // Built once and shared by all calls; what belongs to one page lives in the Reducer passed as
    // context.
    static htmlSAXHandler handler = [] {
        htmlSAXHandler h = htmlsax::handlerFor<Reducer>();
        h.internalSubset = [](void* context, const xmlChar* name, const xmlChar*, const xmlChar*) {
            static_cast<Reducer*>(context)->doctype(view(name));
        };
        return h;
    }();
    const QByteArray utf8 = html.toUtf8();
    Reducer reducer(size_t(utf8.size()));
    htmlsax::parse(utf8, handler, &reducer, htmlsax::Implied::none);
    const std::string reduced = reducer.take();
    return QString::fromUtf8(reduced.data(), qsizetype(reduced.size()));
}

} // namespace tessivo
