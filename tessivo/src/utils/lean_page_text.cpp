#include "utils/lean_page_text.h"

#include "utils/html_sax.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessivo {

namespace {

using htmlsax::attribute;
using htmlsax::Attributes;
using htmlsax::equalsIgnoringCase;
using htmlsax::has;
using htmlsax::startsWithIgnoringCase;
using htmlsax::view;
using Json = nlohmann::ordered_json;

constexpr size_t none = std::string::npos;

constexpr std::string_view fence = "```\n"; // opens preformatted text

// Marks that stand in the text until the whole page is known: a JSON-LD block's place, and a
// link's "[", "](" and ")", so that a destination given before can be left out. The page's own
// names, values and text have these bytes replaced on their way in (MarkerFree), so a mark in
// the text is always one of ours.
constexpr char jsonLdMark = '\x1d';
constexpr char linkOpen = '\x1c';
constexpr char linkTarget = '\x1e';
constexpr char linkClose = '\x1f';

bool isMarkByte(char c) {
    return c >= linkOpen && c <= linkClose;
}

bool hasMarkByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), isMarkByte);
}

// The text with each mark byte as a space: control characters are white space to the writer.
std::string withoutMarkBytes(std::string_view text) {
    std::string out(text);
    std::replace_if(out.begin(), out.end(), isMarkByte, ' ');
    return out;
}

// An element's name and attributes as the page gave them, or copies without mark bytes when
// any holds one (rare, so the common case copies nothing).
class MarkerFree {
public:
    MarkerFree(std::string_view name, Attributes attributes)
        : _name(name)
        , _attributes(attributes) {
        bool marked = hasMarkByte(name);
        for (auto a = attributes; a && *a && !marked; a += 2)
            marked = hasMarkByte(view(a[0])) || hasMarkByte(view(a[1]));
        if (!marked)
            return;
        _storage.push_back(withoutMarkBytes(name));
        for (auto a = attributes; a && *a; a += 2) {
            _storage.push_back(withoutMarkBytes(view(a[0])));
            _storage.push_back(withoutMarkBytes(view(a[1])));
        }
        for (size_t i = 1; i < _storage.size(); ++i)
            _pointers.push_back(reinterpret_cast<const xmlChar*>(_storage[i].c_str()));
        _pointers.push_back(nullptr);
        _name = _storage.front();
        _attributes = _pointers.data();
    }
    std::string_view name() const { return _name; }
    Attributes attributes() const { return _attributes; }

private:
    std::vector<std::string> _storage; // name, then each attribute's name and value
    std::vector<const xmlChar*> _pointers;
    std::string_view _name;
    Attributes _attributes;
};

// A data-* value longer than this is configuration, not a fact.
constexpr size_t maxDataAttributeLength = 100;

// A repeated line with no link is dropped only from this length on: a short line ("In stock",
// "€49.00") repeats because two items share a value, and each item needs its own.
constexpr size_t minRepeatedPlainLine = 60;

// A drop-down with more options than this lists countries, states or years, not a product's
// variants: only its chosen option is written.
constexpr int maxListedOptions = 20;

enum class Tag : uint8_t {
    other,
    skipped, // its whole subtree can never be data
    block,
    heading,
    list,
    orderedList,
    listItem,
    term,
    definition,
    table,
    row,
    cell,
    pre,
    anchor,
    image,
    input,
    lineBreak,
    select,
    option,
    title,
    meta,
    link,
    script,
    time,
    valued, // data, meter, progress: the value attribute
    body,
    root, // html and head: never hidden
};

const std::unordered_map<std::string_view, Tag>& tags() {
    static const std::unordered_map<std::string_view, Tag> map = [] {
        std::unordered_map<std::string_view, Tag> m;
        for (const char* name :
             {"style", "svg", "noscript", "template", "canvas", "iframe", "frame", "object",
              "embed", "audio", "video", "datalist", "map", "base", "param", "source", "track"})
            m[name] = Tag::skipped;
        for (const char* name :
             {"address", "article", "aside",    "blockquote", "caption", "center", "details",
              "dialog",  "div",     "fieldset", "figcaption", "figure",  "footer", "form",
              "header",  "hgroup",  "hr",       "legend",     "main",    "nav",    "p",
              "section", "summary", "tbody",    "tfoot",      "thead",   "dl"})
            m[name] = Tag::block;
        for (const char* name : {"h1", "h2", "h3", "h4", "h5", "h6"})
            m[name] = Tag::heading;
        m["ul"] = m["menu"] = m["dir"] = Tag::list;
        m["ol"] = Tag::orderedList;
        m["li"] = Tag::listItem;
        m["dt"] = Tag::term;
        m["dd"] = Tag::definition;
        m["table"] = Tag::table;
        m["tr"] = Tag::row;
        m["td"] = m["th"] = Tag::cell;
        m["pre"] = m["listing"] = m["xmp"] = Tag::pre;
        m["a"] = Tag::anchor;
        m["img"] = Tag::image;
        m["input"] = Tag::input;
        m["br"] = Tag::lineBreak;
        m["select"] = Tag::select;
        m["option"] = Tag::option;
        m["title"] = Tag::title;
        m["meta"] = Tag::meta;
        m["link"] = Tag::link;
        m["script"] = Tag::script;
        m["time"] = Tag::time;
        m["data"] = m["meter"] = m["progress"] = Tag::valued;
        m["body"] = Tag::body;
        m["html"] = m["head"] = Tag::root;
        return m;
    }();
    return map;
}

Tag tagOf(std::string_view name) {
    const auto& map = tags();
    const auto found = map.find(name);
    return found == map.end() ? Tag::other : found->second;
}

bool isSpaceByte(char c) {
    return static_cast<unsigned char>(c) <= 0x20; // white space, and control characters
}

bool isNoBreakSpace(std::string_view text, size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) == 0xA0;
}

// The text with its white space collapsed to single spaces and trimmed.
std::string collapsed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool space = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isSpaceByte(text[i]) || isNoBreakSpace(text, i)) {
            i += text[i] != ' ' && isNoBreakSpace(text, i);
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += text[i];
    }
    return out;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Metas that state facts about the page, by their name or property.
// A property may name several, separated by spaces.
bool isFactMeta(std::string_view key) {
    while (!key.empty()) {
        const size_t space = key.find(' ');
        const std::string_view name = key.substr(0, space);
        key = space == none ? std::string_view() : key.substr(space + 1);
        if (startsWithIgnoringCase(name, "twitter:app:"))
            continue; // the site's phone apps, not the page
        for (const std::string_view prefix :
             {"description", "author", "keywords",
              "og:", "article:", "book:", "profile:", "product:", "twitter:", "dc.",
              "dc:", "dcterms.", "dcterms:", "citation_", "parsely-"}) {
            if (startsWithIgnoringCase(name, prefix))
                return true;
        }
    }
    return false;
}

// data-* attributes that hold what a shop page states about its products.
bool isProductDataAttribute(std::string_view name) {
    for (const std::string_view word :
         {"sku", "price", "product", "variant", "gtin", "mpn", "ean", "isbn", "upc", "currency",
          "availability", "stock", "brand", "rating"}) {
        if (name.find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

bool isHidden(Attributes attributes) {
    if (has(attributes, "hidden") ||
        equalsIgnoringCase(attribute(attributes, "aria-hidden"), "true"))
        return true;
    const std::string_view style = attribute(attributes, "style");
    if (style.empty())
        return false;
    std::string compact;
    compact.reserve(style.size());
    for (const char c : style) {
        if (!isSpaceByte(c))
            compact += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return compact.find("display:none") != none || compact.find("visibility:hidden") != none;
}

// An image's alt that only names its file ("IMG_3886.jpg") describes nothing.
bool isFileName(std::string_view text) {
    const size_t dot = text.rfind('.');
    if (dot == none || text.find(' ') != none)
        return false;
    const std::string extension = lowered(text.substr(dot + 1));
    for (const std::string_view image :
         {"jpg", "jpeg", "png", "gif", "webp", "svg", "avif", "bmp", "tif", "tiff"}) {
        if (extension == image)
            return true;
    }
    return false;
}

bool isUsableHref(std::string_view href) {
    return !href.empty() && href[0] != '#' && !startsWithIgnoringCase(href, "javascript:");
}

size_t utf16Length(std::string_view text) {
    size_t length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        length += (byte & 0xC0) != 0x80;
        length += byte >= 0xF0; // a surrogate pair
    }
    return length;
}

// Distinct words of a text, lower-cased, for telling whether one text holds another's.
class WordSet {
public:
    explicit WordSet(std::string_view text) {
        forEachWord(text, [this](std::string&& word) { _words.insert(std::move(word)); });
    }

    // Whether nearly every word of the text is here: the same text, whatever its markup.
    bool holdsMostOf(std::string_view text) const {
        size_t total = 0, found = 0;
        std::unordered_set<std::string> seen;
        forEachWord(text, [&](std::string&& word) {
            if (seen.insert(word).second) {
                ++total;
                found += _words.count(word);
            }
        });
        return total > 0 && found * 10 >= total * 9;
    }

private:
    // Runs of letters and digits of three bytes or more; the punctuation of Latin-1 and of
    // U+2000 to U+206F (dashes, quotes, spaces) separates words like ASCII punctuation does.
    template <typename F> static void forEachWord(std::string_view text, F&& f) {
        std::string word;
        const auto flush = [&] {
            if (word.size() >= 3)
                f(std::move(word));
            word.clear();
        };
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                if (std::isalnum(c))
                    word += char(std::tolower(c));
                else
                    flush();
            } else if (c == 0xC2) {
                flush();
                ++i;
            } else if (c == 0xE2 && i + 1 < text.size() &&
                       static_cast<unsigned char>(text[i + 1]) == 0x80) {
                flush();
                i += 2;
            } else {
                word += char(c);
            }
        }
        flush();
    }

    std::unordered_set<std::string> _words;
};

// A script's JSON without the comment or CDATA markers that old pages wrap it in.
std::string_view unwrapped(std::string_view text) {
    const auto trim = [&text] {
        while (!text.empty() && isSpaceByte(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isSpaceByte(text.back()))
            text.remove_suffix(1);
    };
    trim();
    for (const std::string_view opening : {"//<![CDATA[", "<![CDATA[", "<!--"}) {
        if (text.substr(0, opening.size()) == opening)
            text.remove_prefix(opening.size());
    }
    trim();
    for (const std::string_view closing : {"//]]>", "]]>", "-->"}) {
        if (text.size() >= closing.size() && text.substr(text.size() - closing.size()) == closing)
            text.remove_suffix(closing.size());
    }
    trim();
    return text;
}

// Removes long article texts that the page's text already holds, at any depth. The page's
// words are gathered only when such a text turns up.
void dropDuplicatedTexts(Json& node, std::optional<WordSet>& body, std::string_view page) {
    if (node.is_array()) {
        for (Json& item : node)
            dropDuplicatedTexts(item, body, page);
        return;
    }
    if (!node.is_object())
        return;
    std::vector<std::string> duplicated;
    for (auto& [key, value] : node.items()) {
        if ((key == "articleBody" || key == "text") && value.is_string()) {
            const std::string& text = value.get_ref<const std::string&>();
            if (utf16Length(text) <= size_t(LeanPageText::maxKeptDuplicateLength))
                continue;
            if (!body)
                body.emplace(page);
            if (body->holdsMostOf(text))
                duplicated.push_back(key);
        } else {
            dropDuplicatedTexts(value, body, page);
        }
    }
    for (const std::string& key : duplicated)
        node.erase(key);
}

class Writer {
public:
    explicit Writer(size_t sizeHint) {
        _out.reserve(sizeHint); // only what is written is touched
        _frames.reserve(64);
    }

    // What the page gives passes through MarkerFree or withoutMarkBytes on its way in.
    void start(std::string_view name, Attributes attributes) {
        const MarkerFree page(name, attributes);
        startMarkerFree(page.name(), page.attributes());
    }
    void end(std::string_view name);
    void text(std::string_view text) {
        if (hasMarkByte(text))
            textMarkerFree(withoutMarkBytes(text));
        else
            textMarkerFree(text);
    }
    std::string finish(size_t fitWithin);

private:
    void startMarkerFree(std::string_view name, Attributes attributes);
    void textMarkerFree(std::string_view text);

    struct Cell {
        size_t start;        // its "| " separator
        size_t contentStart; // its text
        size_t end;
    };

    struct Frame {
        Tag tag = Tag::other;
        size_t start = 0;       // the text's length when it began
        size_t savedFloor = 0;  // cells: the line floor of an enclosing cell
        size_t openedAt = none; // links: where their "[" went, once written
        int number = 0;         // ordered lists: the next item's number; selects: options shown
        bool selected = false;  // options: marked as the chosen one
        bool hasOpener = false; // links: a "[" waits for their first text
        std::string href;       // links
        std::string label;      // aria-label: its text when it shows none
        std::string annotation; // "(value)" after its text, unless that text holds the value
        std::string annotationValue;
        std::vector<Cell> cells; // rows
        std::string chosen;      // selects: the option chosen, or the first
    };

    // In a table cell, the cell's first text counts as a line start too: a paragraph in a
    // cell does not break the row.
    bool atLineStart() const {
        return _out.empty() || _out.back() == '\n' || _out.size() == _lineFloor;
    }
    bool atTrueLineStart() const { return _out.empty() || _out.back() == '\n'; }

    void beginContent();
    void write(std::string_view text) {
        beginContent();
        _out += text;
    }
    // A value beside its element's text, set off by a space.
    void writeSpaced(std::string_view text) {
        _pendingSpace = true;
        write(text);
    }
    void breakLine() { _pendingBreak = true; }
    void factLine(std::string_view key, std::string_view value);
    void writePreformatted(std::string_view text);

    void startElement(Tag tag, std::string_view name, Attributes attributes, Frame& frame);
    void endElement(Frame& frame);
    void startMeta(Attributes attributes, Frame& frame);
    void startLinkElement(Attributes attributes, Frame& frame);
    void startInput(Attributes attributes);
    void writeImage(Attributes attributes);
    void startListItem();
    void startCell(Frame& frame);
    void endCell(Frame& frame);
    void endRow(Frame& frame);
    void endPre(const Frame& frame);
    void endLink(Frame& frame);
    Frame* nearest(std::initializer_list<Tag> wanted);

    std::string withJsonLd(const std::string& text) const;

    std::string _out;
    std::vector<Frame> _frames;
    std::vector<size_t> _openers; // links whose "[" waits for their first text
    bool _pendingBreak = false;
    bool _pendingSpace = false;
    std::string _prefix;      // a heading's or list item's marker, written before its first text
    std::string _separator;   // ": " after a term, " / " between options
    size_t _lineFloor = none; // in a table cell: where its text starts
    size_t _termEnd = none;   // where the last term ended, so that its definition follows it
    int _skipDepth = 0;       // > 0 inside a left-out subtree, counting its open elements
    int _preDepth = 0;
    bool _preOpened = false; // nothing written yet since a pre's opening fence
    int _listDepth = 0;
    int _bodyDepth = 0;
    enum class Capture { none, title, jsonLd } _capture = Capture::none;
    std::string _captured;
    std::vector<std::string> _jsonLd;
    std::unordered_set<std::string> _facts; // values of the fact lines written so far
    std::string _factKey;                   // the last fact line's name
    size_t _factEnd = none;                 // where the last fact line ended
};

void Writer::beginContent() {
    if (_pendingBreak) {
        if (!atLineStart())
            _out += '\n';
        _pendingBreak = false;
        _pendingSpace = false;
    }
    if (!_prefix.empty()) {
        if (atTrueLineStart()) {
            _out += _prefix;
            _pendingSpace = false;
        }
        _prefix.clear();
    }
    if (!_separator.empty()) {
        if (!atLineStart())
            _out += _separator;
        _separator.clear();
        _pendingSpace = false;
    }
    if (_pendingSpace) {
        if (!atLineStart() && _out.back() != ' ')
            _out += ' ';
        _pendingSpace = false;
    }
    for (const size_t index : _openers) {
        _frames[index].openedAt = _out.size();
        _frames[index].hasOpener = false;
        _out += linkOpen;
    }
    _openers.clear();
}

void Writer::factLine(std::string_view key, std::string_view value) {
    const std::string text = collapsed(value);
    if (text.empty() || !_facts.insert(text).second)
        return;
    if (_out.size() == _factEnd && key == _factKey) { // a list: article:tag, og:image, ...
        _out += ", ";
    } else {
        breakLine();
        beginContent();
        _out += key;
        _out += ": ";
        _factKey = key;
    }
    _out += text;
    _factEnd = _out.size();
    breakLine();
}

void Writer::writePreformatted(std::string_view text) {
    beginContent();
    for (const char c : text) {
        if (_preOpened) {
            _preOpened = false;
            if (c == '\n')
                continue; // the line break that opens a pre is not its text
        }
        if (c == '\n' || c == '\t' || !isSpaceByte(c) || c == ' ')
            _out += c;
    }
}

Writer::Frame* Writer::nearest(std::initializer_list<Tag> wanted) {
    for (auto it = _frames.rbegin(); it != _frames.rend(); ++it) {
        if (std::find(wanted.begin(), wanted.end(), it->tag) != wanted.end())
            return &*it;
        if (it->tag == Tag::table)
            return nullptr; // what lies outside a table does not hold its rows and items
    }
    return nullptr;
}

void Writer::startMarkerFree(std::string_view name, Attributes attributes) {
    if (_skipDepth > 0) {
        ++_skipDepth;
        return;
    }
    const Tag tag = tagOf(name);
    const bool dropped =
        tag == Tag::skipped ||
        (tag == Tag::script &&
         !startsWithIgnoringCase(attribute(attributes, "type"), "application/ld+json")) ||
        (tag == Tag::input && equalsIgnoringCase(attribute(attributes, "type"), "hidden")) ||
        (tag != Tag::root && tag != Tag::body && isHidden(attributes));
    if (dropped) {
        _skipDepth = 1;
        return;
    }
    Frame frame;
    frame.tag = tag;
    frame.label = collapsed(attribute(attributes, "aria-label"));
    const std::string_view itemprop = attribute(attributes, "itemprop");
    const std::string_view content = attribute(attributes, "content");
    if (!itemprop.empty() && !content.empty() && tag != Tag::meta) {
        frame.annotationValue = collapsed(content);
        frame.annotation = "(" + std::string(itemprop) + ": " + frame.annotationValue + ")";
    }
    startElement(tag, name, attributes, frame);
    // Product facts that a shop keeps in data-* attributes open the element's text.
    for (auto a = attributes; a && *a; a += 2) {
        const std::string_view key = view(a[0]);
        const std::string_view value = view(a[1]);
        if (key.size() > 5 && key.substr(0, 5) == "data-" && !value.empty() &&
            value.size() <= maxDataAttributeLength && isProductDataAttribute(key.substr(5))) {
            writeSpaced("(" + std::string(key.substr(5)) + ": " + collapsed(value) + ")");
            _pendingSpace = true;
        }
    }
    frame.start = _out.size();
    _frames.push_back(std::move(frame));
    if (_frames.back().hasOpener)
        _openers.push_back(_frames.size() - 1);
}

void Writer::startElement(Tag tag, std::string_view name, Attributes attributes, Frame& frame) {
    switch (tag) {
    case Tag::block:
    case Tag::table:
    case Tag::term:
        breakLine();
        break;
    case Tag::body:
        ++_bodyDepth;
        breakLine();
        break;
    case Tag::heading:
        breakLine();
        _prefix.assign(size_t(name[1] - '0'), '#');
        _prefix += ' ';
        break;
    case Tag::list:
    case Tag::orderedList: {
        breakLine();
        ++_listDepth;
        const std::string_view start = attribute(attributes, "start");
        frame.number = start.empty() ? 1 : std::atoi(std::string(start).c_str());
        break;
    }
    case Tag::listItem:
        startListItem();
        break;
    case Tag::definition:
        if (_termEnd == _out.size() && !_out.empty()) {
            _pendingBreak = false;
            _separator = ": ";
        } else {
            breakLine();
        }
        break;
    case Tag::row:
        breakLine();
        break;
    case Tag::cell:
        startCell(frame);
        break;
    case Tag::pre:
        breakLine();
        beginContent();
        if (!atTrueLineStart())
            _out += '\n';
        _out += fence;
        ++_preDepth;
        _preOpened = true;
        break;
    case Tag::anchor: {
        const std::string href = collapsed(attribute(attributes, "href"));
        if (isUsableHref(href)) {
            frame.href = href;
            frame.hasOpener = true;
        }
        break;
    }
    case Tag::image:
        writeImage(attributes);
        break;
    case Tag::input:
        startInput(attributes);
        break;
    case Tag::lineBreak:
        if (_preDepth > 0)
            _out += '\n';
        else
            breakLine();
        break;
    case Tag::select:
        _pendingSpace = true;
        break;
    case Tag::option:
        frame.selected = has(attributes, "selected");
        if (const Frame* select = nearest({Tag::select}); !select)
            breakLine();
        else if (select->number > 0)
            _separator = " / ";
        break;
    case Tag::title:
        _capture = Capture::title;
        _captured.clear();
        break;
    case Tag::script: // JSON-LD: the others are dropped
        _capture = Capture::jsonLd;
        _captured.clear();
        break;
    case Tag::meta:
        startMeta(attributes, frame);
        break;
    case Tag::link:
        startLinkElement(attributes, frame);
        break;
    case Tag::time:
    case Tag::valued:
        if (frame.annotation.empty()) {
            frame.annotationValue =
                collapsed(attribute(attributes, tag == Tag::time ? "datetime" : "value"));
            if (!frame.annotationValue.empty())
                frame.annotation = "(" + frame.annotationValue + ")";
        }
        break;
    default:
        break;
    }
}

void Writer::startListItem() {
    breakLine();
    Frame* list = nearest({Tag::list, Tag::orderedList});
    _prefix.assign(size_t(std::max(0, _listDepth - 1) * 2), ' ');
    if (list && list->tag == Tag::orderedList)
        _prefix += std::to_string(list->number++) + ". ";
    else
        _prefix += "- ";
}

void Writer::startMeta(Attributes attributes, Frame& frame) {
    const std::string value = collapsed(attribute(attributes, "content"));
    if (value.empty())
        return;
    const std::string_view itemprop = attribute(attributes, "itemprop");
    if (!itemprop.empty() && _bodyDepth > 0) { // microdata: beside the text it belongs to
        frame.annotationValue = value;
        frame.annotation = "(" + std::string(itemprop) + ": " + value + ")";
        return;
    }
    std::string_view key = attribute(attributes, "name");
    if (key.empty())
        key = attribute(attributes, "property");
    if (key.empty())
        key = itemprop;
    if (!itemprop.empty() || isFactMeta(key))
        factLine(key, value);
}

void Writer::startLinkElement(Attributes attributes, Frame& frame) {
    const std::string href = collapsed(attribute(attributes, "href"));
    if (href.empty())
        return;
    const std::string_view itemprop = attribute(attributes, "itemprop");
    if (!itemprop.empty() && _bodyDepth > 0) {
        frame.annotationValue = href;
        frame.annotation = "(" + std::string(itemprop) + ": " + href + ")";
    } else if (equalsIgnoringCase(attribute(attributes, "rel"), "canonical")) {
        factLine("canonical", href);
    }
}

void Writer::startInput(Attributes attributes) {
    const std::string type = lowered(attribute(attributes, "type"));
    if (type == "image") {
        writeImage(attributes);
        return;
    }
    // A box's value is not what it shows, and a password is never sent.
    if (type == "checkbox" || type == "radio" || type == "password" || type == "file")
        return;
    const std::string value = collapsed(attribute(attributes, "value"));
    if (!value.empty()) {
        writeSpaced(value);
        _pendingSpace = true;
    }
}

void Writer::writeImage(Attributes attributes) {
    const std::string alt = collapsed(attribute(attributes, "alt"));
    if (alt.empty() || isFileName(alt))
        return;
    std::string_view src = attribute(attributes, "src");
    if (src.empty() || startsWithIgnoringCase(src, "data:")) { // a placeholder: lazy loading
        src = attribute(attributes, "data-src");
        if (startsWithIgnoringCase(src, "data:"))
            src = {};
    }
    beginContent();
    _out += "![";
    _out += alt;
    _out += "](";
    _out += collapsed(src);
    _out += ')';
}

void Writer::startCell(Frame& frame) {
    Frame* row = nearest({Tag::row});
    if (!row) { // a cell outside any row stands on its own
        frame.tag = Tag::block;
        breakLine();
        return;
    }
    const bool first = row->cells.empty();
    if (first && _pendingBreak && !atLineStart())
        _out += '\n';
    _pendingBreak = _pendingSpace = false;
    _prefix.clear();
    _separator.clear();
    const size_t start = _out.size();
    _out += first ? "| " : _out.back() == ' ' ? "| " : " | ";
    row->cells.push_back({start, _out.size(), none});
    frame.savedFloor = _lineFloor;
    _lineFloor = _out.size();
}

void Writer::endCell(Frame& frame) {
    Frame* row = nearest({Tag::row});
    if (!row || row->cells.empty())
        return;
    Cell& cell = row->cells.back();
    while (_out.size() > cell.contentStart && _out.back() == ' ')
        _out.pop_back();
    cell.end = _out.size();
    _lineFloor = frame.savedFloor;
    _pendingBreak = _pendingSpace = false;
    _prefix.clear();
    _separator.clear();
}

// A cell's lines as one: its list and heading markers dropped, the lines joined by "; ".
std::string joinedCell(std::string_view content) {
    std::string joined;
    size_t pos = 0;
    while (pos <= content.size()) {
        size_t end = content.find('\n', pos);
        if (end == none)
            end = content.size();
        std::string_view line = content.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '#'))
            line.remove_prefix(1);
        if (line.size() >= 2 && line.substr(0, 2) == "- ")
            line.remove_prefix(2);
        if (line.empty())
            continue;
        if (!joined.empty())
            joined += "; ";
        joined += line;
    }
    return joined;
}

// A row whose cells hold several lines stays one row when it is short (a data table's cell
// with a list or line breaks); a long one is a layout table's, and its cells' lines stand on
// their own.
constexpr size_t maxJoinedRow = 400;

void Writer::endRow(Frame& frame) {
    breakLine();
    // A nested table's row that came to nothing may have cut the text back past where this
    // row's cells began or ended: every place is read against the text as it is now.
    const size_t size = _out.size();
    std::vector<Cell>& cells = frame.cells;
    for (Cell& cell : cells) {
        cell.start = std::min(cell.start, size);
        cell.contentStart = std::clamp(cell.contentStart, cell.start, size);
        if (cell.end != none)
            cell.end = std::clamp(cell.end, cell.contentStart, size);
    }
    if (cells.empty() || cells.back().end == none)
        return;
    const size_t rowStart = cells.front().start;
    const bool empty = std::all_of(cells.begin(), cells.end(),
                                   [](const Cell& cell) { return cell.end == cell.contentStart; });
    if (empty) {
        _out.resize(rowStart);
        return;
    }
    if (cells.size() == 1) { // a one-column table is a list of lines
        const Cell& cell = cells.front();
        _out.erase(cell.start, cell.contentStart - cell.start);
        return;
    }
    if (_out.find('\n', rowStart) == none) {
        _out += _out.back() == ' ' ? "|" : " |";
        return;
    }
    // A table within a cell makes a layout table too.
    const bool nested = _out.find("\n|", rowStart) != none ||
                        std::any_of(cells.begin(), cells.end(), [this](const Cell& cell) {
                            return cell.end > cell.contentStart && _out[cell.contentStart] == '|';
                        });
    const bool asRow = _out.size() - rowStart <= maxJoinedRow && !nested;
    std::string rebuilt;
    for (const Cell& cell : cells) {
        if (cell.end == none)
            continue;
        const std::string_view content(_out.data() + cell.contentStart,
                                       cell.end - cell.contentStart);
        if (asRow) {
            rebuilt += rebuilt.empty() ? "| " : " | ";
            rebuilt += joinedCell(content);
        } else if (!content.empty()) {
            if (!rebuilt.empty())
                rebuilt += '\n';
            rebuilt += content;
        }
    }
    if (asRow)
        rebuilt += " |";
    _out.resize(rowStart);
    _out += rebuilt;
}

void Writer::endPre(const Frame& frame) {
    --_preDepth;
    _preOpened = false;
    while (_out.size() > frame.start &&
           (_out.back() == ' ' || _out.back() == '\n' || _out.back() == '\t'))
        _out.pop_back();
    if (_out.size() == frame.start)
        _out.resize(frame.start - fence.size()); // nothing in it
    else
        _out += "\n```";
    breakLine();
}

void Writer::endLink(Frame& frame) {
    if (frame.hasOpener) { // it showed no text: no link
        _openers.pop_back();
        return;
    }
    if (frame.openedAt == none)
        return;
    while (_out.size() > frame.openedAt + 1 && _out.back() == ' ') {
        _out.pop_back();
        _pendingSpace = true;
    }
    const std::string_view text(_out.data() + frame.openedAt + 1, _out.size() - frame.openedAt - 1);
    if (text == frame.href) {
        _out.erase(frame.openedAt, 1); // a bare address is written once
        return;
    }
    _out += linkTarget;
    _out += frame.href;
    _out += linkClose;
}

void Writer::end(std::string_view) {
    if (_skipDepth > 0) {
        --_skipDepth;
        return;
    }
    if (_frames.empty())
        return;
    endElement(_frames.back());
    _frames.pop_back();
}

void Writer::endElement(Frame& frame) {
    if (!frame.label.empty() && _out.size() == frame.start)
        write(frame.label); // an icon's or a link's label, when it shows no text
    if (!frame.annotation.empty() && _out.find(frame.annotationValue, frame.start) == none) {
        const bool showsText = _out.size() > frame.start;
        writeSpaced(frame.annotation);
        _pendingSpace |= !showsText; // a meta's value stands between texts
    }
    switch (frame.tag) {
    case Tag::block:
    case Tag::table:
    case Tag::body:
        _bodyDepth -= frame.tag == Tag::body;
        breakLine();
        break;
    case Tag::heading:
    case Tag::listItem:
        _prefix.clear();
        breakLine();
        break;
    case Tag::list:
    case Tag::orderedList:
        --_listDepth;
        breakLine();
        break;
    case Tag::term:
        _termEnd = _out.size();
        breakLine();
        break;
    case Tag::definition:
        _separator.clear();
        breakLine();
        break;
    case Tag::cell:
        endCell(frame);
        break;
    case Tag::row:
        endRow(frame);
        break;
    case Tag::pre:
        endPre(frame);
        break;
    case Tag::anchor:
        endLink(frame);
        break;
    case Tag::option:
        _separator.clear();
        if (Frame* select = nearest({Tag::select}); select && _out.size() > frame.start) {
            if (select->number++ == 0 || frame.selected) {
                std::string_view text(_out.data() + frame.start, _out.size() - frame.start);
                if (text.substr(0, 3) == " / ")
                    text.remove_prefix(3);
                select->chosen = text;
            }
        }
        break;
    case Tag::select:
        if (frame.number > maxListedOptions) { // a list of countries or years: what it shows
            _out.resize(frame.start);
            writeSpaced(frame.chosen);
        }
        _pendingSpace = true;
        break;
    case Tag::title:
        _capture = Capture::none;
        factLine("title", _captured);
        break;
    case Tag::script:
        _capture = Capture::none;
        if (collapsed(_captured).empty())
            break;
        _jsonLd.push_back(std::move(_captured));
        breakLine();
        write(std::string(1, jsonLdMark) + std::to_string(_jsonLd.size() - 1) + jsonLdMark);
        breakLine();
        break;
    default:
        break;
    }
}

void Writer::textMarkerFree(std::string_view text) {
    if (_skipDepth > 0)
        return;
    if (_capture != Capture::none) {
        _captured += text;
        return;
    }
    if (_preDepth > 0) {
        writePreformatted(text);
        return;
    }
    size_t i = 0;
    while (i < text.size()) {
        if (isSpaceByte(text[i])) {
            _pendingSpace = true;
            ++i;
        } else if (isNoBreakSpace(text, i)) {
            _pendingSpace = true;
            i += 2;
        } else {
            size_t j = i + 1;
            while (j < text.size() && !isSpaceByte(text[j]) && !isNoBreakSpace(text, j))
                ++j;
            write(text.substr(i, j - i));
            i = j;
        }
    }
}

// Each JSON-LD block in place of its mark, as compact JSON.
std::string Writer::withJsonLd(const std::string& text) const {
    std::optional<WordSet> body;
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (size_t mark = text.find(jsonLdMark); mark != none; mark = text.find(jsonLdMark, pos)) {
        const size_t close = text.find(jsonLdMark, mark + 1);
        if (close == none)
            break;
        out.append(text, pos, mark - pos);
        pos = close + 1;
        size_t index = none;
        const char* first = text.data() + mark + 1;
        const char* last = text.data() + close;
        if (std::from_chars(first, last, index).ptr != last || index >= _jsonLd.size())
            continue; // never written by us: left out
        const std::string& source = _jsonLd[index];
        Json json = Json::parse(unwrapped(source), nullptr, false);
        if (json.is_discarded()) {
            out += collapsed(source); // not JSON after all: kept as it is
        } else {
            dropDuplicatedTexts(json, body, text);
            out += json.dump(-1, ' ', false, Json::error_handler_t::replace);
        }
    }
    out.append(text, pos);
    return out;
}

// Writes the kept lines with their links as [text](href), or as their text alone when the page
// gave their destination before (a teaser's picture, title and "Read more" lead to one place)
// or when the link's number is `plainFrom` or more. Gives what each link's destination costs.
std::string withLinks(const std::vector<std::string_view>& lines, size_t plainFrom,
                      std::vector<size_t>* costs) {
    std::string out;
    std::unordered_set<std::string_view> destinations;
    size_t open = none; // where the "[" of the link being written went
    size_t number = 0;
    size_t size = 0;
    for (const std::string_view line : lines)
        size += line.size() + 1;
    out.reserve(size);
    for (const std::string_view line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            size_t mark = i;
            while (mark < line.size() && line[mark] != linkOpen && line[mark] != linkTarget)
                ++mark;
            out.append(line.data() + i, mark - i);
            if (mark == line.size())
                break;
            i = mark;
            const char c = line[i];
            if (c == linkOpen) {
                open = out.size();
                out += '[';
            } else if (c == linkTarget) {
                size_t close = line.find(linkClose, i);
                if (close == none)
                    close = line.size();
                const std::string_view href = line.substr(i + 1, close - i - 1);
                const bool shown =
                    number++ < plainFrom && (open == none || destinations.insert(href).second);
                if (shown) {
                    out += "](";
                    out += href;
                    out += ')';
                } else if (open != none) {
                    out.erase(open, 1);
                }
                if (costs)
                    costs->push_back(shown ? utf16Length(href) + 3 : 0);
                open = none;
                i = close;
            }
        }
        out += '\n';
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

// The lines worth sending: trailing white space and empty lines go, and a line that the page
// repeats appears once when it holds a link or is long. Code and table rows stay whole.
std::vector<std::string_view> keptLines(std::string_view text) {
    std::vector<std::string_view> kept;
    std::unordered_set<std::string_view> seen;
    bool inCode = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == none)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (line == "```") {
            inCode = !inCode;
        } else if (!inCode && line.front() != '|') {
            // A menu repeats at other depths of a list, or in other lists.
            std::string_view key = line.substr(line.find_first_not_of(' '));
            const size_t marker = key.find_first_not_of("0123456789");
            if (key.substr(0, 2) == "- ")
                key.remove_prefix(2);
            else if (marker > 0 && marker != none && key.substr(marker, 2) == ". ")
                key.remove_prefix(marker + 2);
            if ((key.size() >= minRepeatedPlainLine || key.find(linkTarget) != none ||
                 key.find("](") != none) &&
                !seen.insert(key).second)
                continue;
        }
        kept.push_back(line);
    }
    return kept;
}

std::string Writer::finish(size_t fitWithin) {
    const std::string text = _jsonLd.empty() ? std::move(_out) : withJsonLd(_out);
    const std::vector<std::string_view> lines = keptLines(text);
    std::vector<size_t> costs;
    std::string result = withLinks(lines, none, &costs);
    if (result.size() <= fitWithin) // never fewer bytes than UTF-16 units
        return result;
    const size_t length = utf16Length(result);
    if (length <= fitWithin || costs.empty())
        return result;
    // Too long for the prompt: links lose their destinations from the page's end back, so that
    // its text still fits.
    size_t excess = length - fitWithin;
    size_t plainFrom = costs.size();
    while (plainFrom > 0 && excess > 0) {
        --plainFrom;
        excess -= std::min(excess, costs[plainFrom]);
    }
    return withLinks(lines, plainFrom, nullptr);
}

} // namespace

QString LeanPageText::render(const QString& html, qsizetype fitWithin) {
    static htmlSAXHandler handler = htmlsax::handlerFor<Writer>();
    const QByteArray utf8 = html.toUtf8();
    Writer writer(size_t(utf8.size()));
    htmlsax::parse(utf8, handler, &writer, htmlsax::Implied::htmlAndBody);
    const std::string text = writer.finish(size_t(std::max<qsizetype>(0, fitWithin)));
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace tessivo
