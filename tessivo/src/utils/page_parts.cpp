#include "utils/page_parts.h"

#include <tessivo/control_characters.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessivo {

namespace {

// A title or heading in the header is cut to this length.
constexpr qsizetype maxItemLength = 200;
// What is read of a title or heading to clean it: its start is enough.
constexpr qsizetype maxItemSource = 2000;
// An item shorter than this says too little to be worth its room.
constexpr qsizetype minItemLength = 16;
// What a header's title and section lines take besides their four items.
constexpr qsizetype headerFrame = 40;
// How far into the page HTML is looked for.
constexpr qsizetype htmlSniffLength = 65536;

// A place where a part may end and the next begin: just before page[at].
struct Cut {
    qsizetype at;
    int rank; // lower is better: the nesting depth in HTML, a LineRank in text
};

// Where a line of text begins, from the best place to cut to the worst.
enum LineRank : int {
    afterBlankLine = 0, // 1..6: before a heading of that level
    beforeListItem = 7, // or before a table
    betweenLines = 8,
};

struct Heading {
    qsizetype at; // its start: a part that begins after it is under it
    int level;    // 1..6
    qsizetype textBegin;
    qsizetype textEnd;
};

// Where a page's text may be cut, found in one pass. Every list is in page order and holds
// only places strictly inside the range being split.
struct PageMap {
    bool html = false;
    std::vector<Cut> blocks;           // between blocks
    std::vector<Cut> rowBlocks;        // between blocks inside a table row
    std::vector<qsizetype> lineBreaks; // after a line break that is no block boundary
    std::vector<qsizetype> wordBreaks; // after white space, and before and after tags
    std::vector<Heading> headings;     // from the page's start, not only the range's
    qsizetype titleBegin = -1;
    qsizetype titleEnd = -1;
};

bool isAsciiLetter(char16_t c) {
    return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
}

bool isAsciiAlphanumeric(char16_t c) {
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

bool isHtmlSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isBlank(QStringView line) {
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

// Lean page text and the page report are lines of text; HTML shows itself by its tags: at
// its start, or in a few closing tags (text holds one only where a page quotes markup).
bool looksLikeHtml(QStringView page) {
    const QStringView head = page.left(htmlSniffLength);
    qsizetype i = 0;
    while (i < head.size() && (head[i].isSpace() || head[i] == QChar(0xFEFF)))
        ++i;
    if (i + 1 < head.size() && head[i] == u'<') {
        const char16_t next = head[i + 1].unicode();
        if (isAsciiLetter(next) || next == u'!' || next == u'/' || next == u'?')
            return true;
    }
    int closingTags = 0;
    for (qsizetype at = head.indexOf(u"</"); at >= 0; at = head.indexOf(u"</", at + 2)) {
        qsizetype end = at + 2;
        while (end < head.size() && end - at < 12 && isAsciiAlphanumeric(head[end].unicode()))
            ++end;
        if (end > at + 2 && end < head.size() && head[end] == u'>' && ++closingTags == 3)
            return true;
    }
    return false;
}

// Element names are told apart by a hash of their lower-case form: a collision could only
// move a cut, never break one.
using NameKey = std::uint64_t;

constexpr NameKey nameKeySeed = 14695981039346656037ull;

constexpr NameKey nextNameKey(NameKey key, char16_t c) {
    if (c >= u'A' && c <= u'Z')
        c |= 0x20;
    return (key ^ c) * 1099511628211ull;
}

NameKey keyOf(QStringView name) {
    NameKey key = nameKeySeed;
    for (const QChar c : name)
        key = nextNameKey(key, c.unicode());
    return key;
}

constexpr NameKey keyOf(std::string_view name) {
    NameKey key = nameKeySeed;
    for (const char c : name)
        key = nextNameKey(key, char16_t(c));
    return key;
}

struct ElementKind {
    bool block = false;
    bool empty = false;   // a void element: no end tag, no content
    bool rawText = false; // its content is not markup
    bool breaks = false;  // br, hr: a boundary after it
    int heading = 0;
};

const std::unordered_map<NameKey, ElementKind>& elementKinds() {
    static const std::unordered_map<NameKey, ElementKind> kinds = [] {
        std::unordered_map<NameKey, ElementKind> map;
        for (const char* name :
             {"address",  "article",    "aside",   "blockquote", "body",  "caption", "center",
              "dd",       "details",    "dialog",  "dir",        "div",   "dl",      "dt",
              "fieldset", "figcaption", "figure",  "footer",     "form",  "header",  "hgroup",
              "html",     "li",         "main",    "menu",       "nav",   "ol",      "p",
              "pre",      "section",    "summary", "table",      "tbody", "tfoot",   "thead",
              "tr",       "ul"})
            map[keyOf(name)].block = true;
        for (int level = 1; level <= 6; ++level) {
            const char name[] = {'h', char('0' + level), 0};
            ElementKind& kind = map[keyOf(name)];
            kind.block = true;
            kind.heading = level;
        }
        for (const char* name : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                 "meta", "param", "source", "track", "wbr"})
            map[keyOf(name)].empty = true;
        map[keyOf("br")].breaks = map[keyOf("hr")].breaks = map[keyOf("hr")].block = true;
        for (const char* name : {"script", "style", "textarea", "title", "xmp", "iframe", "noembed",
                                 "noframes", "noscript", "plaintext"})
            map[keyOf(name)].rawText = true;
        return map;
    }();
    return kinds;
}

ElementKind kindOf(NameKey key) {
    const auto& kinds = elementKinds();
    const auto found = kinds.find(key);
    return found == kinds.end() ? ElementKind{} : found->second;
}

// Finds the places to cut in HTML with a tolerant tokenizer that knows quoted attribute
// values, raw text (scripts, styles, titles) and comments. A page this long comes reduced,
// its end tags all written, so the nesting depth is the count of open elements.
class HtmlMapper {
public:
    HtmlMapper(QStringView page, qsizetype from, qsizetype to, PageMap& map)
        : _page(page.left(to))
        , _from(from)
        , _map(map) {}

    void run() {
        qsizetype i = 0;
        while (i < _page.size()) {
            const char16_t c = _page[i].unicode();
            if (c == u'<') {
                i = markup(i);
                continue;
            }
            text(i);
            ++i;
        }
    }

private:
    struct Open {
        NameKey key;
        bool block;
        bool holdsBlock = false; // an inline element around blocks (a card as a link) acts as one
    };

    bool inRange(qsizetype at) const { return at > _from && at < _page.size(); }

    void text(qsizetype i) {
        const char16_t c = _page[i].unicode();
        if (c == u'\n')
            addTo(_map.lineBreaks, i + 1);
        else if (isHtmlSpace(c) && (i + 1 == _page.size() || !isHtmlSpace(_page[i + 1].unicode())))
            addTo(_map.wordBreaks, i + 1);
    }

    void addTo(std::vector<qsizetype>& places, qsizetype at) {
        if (inRange(at))
            places.push_back(at);
    }

    void blockBoundary(qsizetype at) {
        if (inRange(at))
            (_openRows > 0 ? _map.rowBlocks : _map.blocks).push_back({at, int(_open.size())});
    }

    // Reads the markup at page[lt] == '<' and returns where the text after it begins.
    qsizetype markup(qsizetype lt) {
        const QStringView rest = _page.mid(lt);
        if (rest.startsWith(u"<!--"))
            return skipped(lt, _page.indexOf(u"-->", lt + 2), 3);
        if (rest.size() < 2)
            return lt + 1;
        const char16_t next = rest[1].unicode();
        if (isAsciiLetter(next))
            return startTag(lt);
        if (next == u'/' && rest.size() > 2 && isAsciiLetter(rest[2].unicode()))
            return endTag(lt);
        if (next == u'!' || next == u'?' || next == u'/') // a doctype, or a bogus comment
            return skipped(lt, _page.indexOf(u'>', lt + 1), 1);
        return lt + 1; // a "<" of the text
    }

    qsizetype skipped(qsizetype lt, qsizetype close, qsizetype closeLength) {
        const qsizetype after = close < 0 ? _page.size() : close + closeLength;
        addTo(_map.wordBreaks, lt);
        addTo(_map.wordBreaks, after);
        return after;
    }

    qsizetype nameEnd(qsizetype begin) const {
        qsizetype end = begin;
        while (end < _page.size()) {
            const char16_t c = _page[end].unicode();
            if (isHtmlSpace(c) || c == u'>' || c == u'/')
                break;
            ++end;
        }
        return end;
    }

    // The '>' that ends a tag (the page's end when none does); a '>' in a quoted attribute
    // value ends nothing.
    qsizetype tagEnd(qsizetype i) const {
        while (i < _page.size()) {
            const char16_t c = _page[i].unicode();
            if (c == u'>')
                return i;
            ++i;
            if (c != u'=')
                continue;
            while (i < _page.size() && isHtmlSpace(_page[i].unicode()))
                ++i;
            if (i < _page.size() && (_page[i] == u'"' || _page[i] == u'\'')) {
                const qsizetype close = _page.indexOf(_page[i], i + 1);
                if (close < 0)
                    return _page.size();
                i = close + 1;
            }
        }
        return _page.size();
    }

    qsizetype startTag(qsizetype lt) {
        const qsizetype end = nameEnd(lt + 1);
        const QStringView name = _page.mid(lt + 1, end - lt - 1);
        const NameKey key = keyOf(name);
        const ElementKind kind = kindOf(key);
        const qsizetype gt = tagEnd(end);
        const qsizetype after = std::min(gt + 1, _page.size());
        const bool selfClosing = gt < _page.size() && gt > end && _page[gt - 1] == u'/';

        if (kind.block)
            blockBoundary(lt);
        addTo(_map.wordBreaks, lt);
        addTo(_map.wordBreaks, after);
        if (kind.heading) {
            _openHeading = _map.headings.size();
            _map.headings.push_back({lt, kind.heading, after, _page.size()});
        }
        if (kind.empty || (selfClosing && !kind.rawText)) {
            if (kind.breaks)
                blockBoundary(after);
            return after;
        }
        push(key, kind.block);
        return kind.rawText ? rawText(after, name, key) : after;
    }

    qsizetype endTag(qsizetype lt) {
        const qsizetype end = nameEnd(lt + 2);
        const NameKey key = keyOf(_page.mid(lt + 2, end - lt - 2));
        const ElementKind kind = kindOf(key);
        const qsizetype after = std::min(tagEnd(end) + 1, _page.size());

        bool actedAsBlock = kind.block;
        if (const auto open = _openCounts.find(key); open != _openCounts.end() && open->second) {
            for (;;) {
                const Open closed = pop();
                if (closed.key == key) {
                    actedAsBlock = actedAsBlock || closed.holdsBlock;
                    break;
                }
            }
        }
        if (kind.heading && _openHeading && _map.headings[*_openHeading].level == kind.heading) {
            _map.headings[*_openHeading].textEnd = lt;
            _openHeading.reset();
        }
        addTo(_map.wordBreaks, lt);
        if (actedAsBlock)
            blockBoundary(after);
        else
            addTo(_map.wordBreaks, after);
        return after;
    }

    // Script, style, title and the like: their text runs to their own end tag.
    qsizetype rawText(qsizetype begin, QStringView name, NameKey key) {
        const QString endTag = QStringLiteral("</") + name.toString();
        qsizetype end = begin;
        for (;; ++end) {
            end = _page.indexOf(endTag, end, Qt::CaseInsensitive);
            if (end < 0) {
                end = _page.size();
                break;
            }
            const qsizetype next = end + endTag.size();
            if (next == _page.size() || isHtmlSpace(_page[next].unicode()) || _page[next] == u'>' ||
                _page[next] == u'/')
                break;
        }
        if (key == _title && _map.titleBegin < 0) {
            _map.titleBegin = begin;
            _map.titleEnd = end;
        }
        for (qsizetype i = begin; i < end; ++i)
            text(i);
        return end;
    }

    void push(NameKey key, bool block) {
        if (block && !_open.empty())
            _open.back().holdsBlock = true;
        _open.push_back({key, block});
        ++_openCounts[key];
        _openRows += key == _tr;
    }

    Open pop() {
        const Open closed = _open.back();
        _open.pop_back();
        --_openCounts[closed.key];
        _openRows -= closed.key == _tr;
        if ((closed.block || closed.holdsBlock) && !_open.empty())
            _open.back().holdsBlock = true;
        return closed;
    }

    static constexpr NameKey _tr = keyOf("tr"), _title = keyOf("title");
    QStringView _page; // up to the range's end: what lies beyond is not read
    qsizetype _from;
    PageMap& _map;
    std::vector<Open> _open;
    std::unordered_map<NameKey, int> _openCounts;
    int _openRows = 0;
    std::optional<size_t> _openHeading;
};

// A heading line: "#".."######", or a "=== SECTION ===" of the page report (level 1).
struct LineHeading {
    int level = 0; // 0: no heading
    qsizetype textBegin = 0;
    qsizetype textEnd = 0;
};

LineHeading lineHeading(QStringView line) {
    if (line.startsWith(u"=== ") && line.endsWith(u" ===") && line.size() > 8)
        return {1, 4, line.size() - 4};
    int level = 0;
    while (level < line.size() && level < 7 && line[level] == u'#')
        ++level;
    if (level == 0 || level > 6 || (level < line.size() && line[level] != u' '))
        return {};
    return {level, level, line.size()};
}

bool isListItem(QStringView line) {
    if (line.startsWith(u"- ") || line.startsWith(u"* ") || line.startsWith(u"+ "))
        return true;
    qsizetype digits = 0;
    while (digits < line.size() && digits < 10 && line[digits].isDigit())
        ++digits;
    return digits > 0 && line.mid(digits).startsWith(u". ");
}

// Finds the places to cut in lines of text: every line start, ranked; and the title line
// ("title: ..." of lean page text, "Title: ..." of the page report) among the first lines.
void mapText(QStringView page, qsizetype from, qsizetype to, PageMap& map) {
    constexpr int titleLines = 64; // lean text puts the page's metas first, then its title
    bool afterBreak = false;       // the line before was blank, or a "---" rule
    bool inFence = false;
    bool previousWasRow = false;
    int lineNumber = 0;
    bool bodySeen = false; // a "#" heading: the metas and the title come before it
    for (qsizetype begin = 0; begin < to; ++lineNumber) {
        qsizetype end = page.indexOf(u'\n', begin);
        if (end < 0 || end > to)
            end = to;
        const QStringView line = page.mid(begin, end - begin);
        const bool fence = line.startsWith(u"```");
        const LineHeading heading = inFence ? LineHeading() : lineHeading(line);
        const int level = heading.level;
        const bool row = line.startsWith(u'|');
        int rank = betweenLines;
        if (afterBreak)
            rank = afterBlankLine;
        else if (level)
            rank = level;
        else if (!inFence && (isListItem(line) || (row && !previousWasRow)))
            rank = beforeListItem;
        if (begin > from)
            map.blocks.push_back({begin, rank});

        if (level) {
            map.headings.push_back(
                {begin, level, begin + heading.textBegin, begin + heading.textEnd});
            bodySeen = bodySeen || line.startsWith(u'#');
        } else if (!bodySeen && lineNumber < titleLines && map.titleBegin < 0 &&
                   line.startsWith(u"title:", Qt::CaseInsensitive)) {
            const QStringView title = line.mid(6).trimmed();
            if (!title.isEmpty() && title != u"N/A") {
                map.titleBegin = begin + 6;
                map.titleEnd = end;
            }
        }
        for (qsizetype i = begin; i < end; ++i) {
            const qsizetype after = i + 1;
            if (page[i].isSpace() && (after == end || !page[after].isSpace()) && after > from &&
                after < to)
                map.wordBreaks.push_back(after);
        }
        afterBreak = isBlank(line) || line.trimmed() == QStringView(u"---");
        inFence = inFence != fence;
        previousWasRow = row;
        begin = end + 1;
    }
}

PageMap mapPage(QStringView page, qsizetype from, qsizetype to) {
    PageMap map;
    map.html = looksLikeHtml(page);
    // A page of several megabytes has a cut every few characters: growing the lists as they
    // fill would copy them over and over.
    const QStringView range = page.mid(from, to - from);
    if (map.html) {
        const qsizetype tags = range.count(u'<');
        map.blocks.reserve(size_t(tags));
        map.wordBreaks.reserve(size_t(2 * tags));
        HtmlMapper(page, from, to, map).run();
    } else {
        map.blocks.reserve(size_t(range.count(u'\n')));
        mapText(page, from, to, map);
    }
    return map;
}

// The best block boundary in (after, last]: in the last half of the room (from `half` on),
// the one at the smallest rank, the latest among equals; else the latest one.
std::optional<Cut> bestBlockCut(const std::vector<Cut>& cuts, qsizetype after, qsizetype half,
                                qsizetype last) {
    const auto byPlace = [](const Cut& cut, qsizetype at) { return cut.at < at; };
    const auto first = std::lower_bound(cuts.begin(), cuts.end(), after + 1, byPlace);
    const auto end = std::lower_bound(first, cuts.end(), last + 1, byPlace);
    if (first == end)
        return std::nullopt;
    const auto lastHalf = std::lower_bound(first, end, half, byPlace);
    auto best = std::prev(end);
    for (auto cut = best; cut > lastHalf;) {
        --cut;
        if (cut->rank < best->rank)
            best = cut;
    }
    return *best;
}

bool hasCutIn(const std::vector<Cut>& cuts, qsizetype after, qsizetype last) {
    const auto cut = std::lower_bound(cuts.begin(), cuts.end(), after + 1,
                                      [](const Cut& cut, qsizetype at) { return cut.at < at; });
    return cut != cuts.end() && cut->at <= last;
}

// The last place in (after, last] of a list, if any.
std::optional<qsizetype> lastIn(const std::vector<qsizetype>& places, qsizetype after,
                                qsizetype last) {
    const auto end = std::upper_bound(places.begin(), places.end(), last);
    if (end == places.begin() || *std::prev(end) <= after)
        return std::nullopt;
    return *std::prev(end);
}

// One long word or tag fills the whole room: it is cut at the room's end, though not inside a
// surrogate pair or a character reference where an earlier cut can still take something.
qsizetype forcedCut(QStringView page, qsizetype after, qsizetype last) {
    qsizetype cut = last;
    if (page[cut - 1].isHighSurrogate() && page[cut].isLowSurrogate() && cut - 1 > after)
        --cut;
    constexpr qsizetype maxReferenceLength = 32;
    for (qsizetype i = cut - 1; i > after && cut - i < maxReferenceLength; --i) {
        const QChar c = page[i];
        if (c == u'&') {
            cut = i;
            break;
        }
        if (!isAsciiAlphanumeric(c.unicode()) && c != u'#')
            break;
    }
    return cut;
}

// A cut that is no block boundary: any block may begin the overlap after it.
constexpr int anyRank = std::numeric_limits<int>::max();

// Where a part that may hold page[after..last] ends (after < last < the range's end).
Cut partEnd(const PageMap& map, QStringView page, qsizetype after, qsizetype half, qsizetype last) {
    if (const auto cut = bestBlockCut(map.blocks, after, half, last))
        return *cut;
    if (const auto cut = bestBlockCut(map.rowBlocks, after, half, last))
        return *cut;
    if (const auto cut = lastIn(map.lineBreaks, after, last); cut && *cut >= half)
        return {*cut, anyRank};
    const auto line = lastIn(map.lineBreaks, after, last);
    const auto word = lastIn(map.wordBreaks, after, last);
    if (line || word)
        return {std::max(line.value_or(0), word.value_or(0)), anyRank};
    return {forcedCut(page, after, last), anyRank};
}

// The first place of [first, end) at the smallest rank, if any is at most maxRank.
std::optional<qsizetype> widestBlockStart(const std::vector<Cut>& cuts, qsizetype first,
                                          qsizetype end, int maxRank) {
    const auto byPlace = [](const Cut& cut, qsizetype at) { return cut.at < at; };
    auto cut = std::lower_bound(cuts.begin(), cuts.end(), first, byPlace);
    std::optional<Cut> best;
    for (; cut != cuts.end() && cut->at < end; ++cut) {
        if (cut->rank <= maxRank && (!best || cut->rank < best->rank))
            best = *cut;
    }
    return best ? std::optional(best->at) : std::nullopt;
}

std::optional<qsizetype> firstIn(const std::vector<qsizetype>& places, qsizetype first,
                                 qsizetype end) {
    const auto place = std::lower_bound(places.begin(), places.end(), first);
    return place != places.end() && *place < end ? std::optional(*place) : std::nullopt;
}

// After a cut between blocks, only blocks as wide as the cut's may begin the overlap: a
// piece of the card before a clean cut would only repeat a fragment. After a cut inside a
// block, any place may.
std::optional<qsizetype> overlapBegin(const PageMap& map, qsizetype earliest, Cut cut) {
    if (const auto begin = widestBlockStart(map.blocks, earliest, cut.at, cut.rank))
        return begin;
    if (const auto begin = widestBlockStart(map.rowBlocks, earliest, cut.at, cut.rank))
        return begin;
    if (cut.rank != anyRank)
        return std::nullopt;
    if (const auto begin = firstIn(map.lineBreaks, earliest, cut.at))
        return begin;
    return firstIn(map.wordBreaks, earliest, cut.at);
}

// Where the part after a cut begins: at the start of the widest whole blocks before the cut
// that fit in [earliest, cut), so that the overlap repeats whole records; at the cut when
// nothing fits, or when all that fits is the white space between two blocks.
qsizetype nextPartBegin(const PageMap& map, QStringView page, qsizetype earliest, Cut cut) {
    const qsizetype begin = overlapBegin(map, earliest, cut).value_or(cut.at);
    return isBlank(page.mid(begin, cut.at - begin)) ? cut.at : begin;
}

int digitValue(char16_t c, int base) {
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if ((c | 0x20) >= u'a' && (c | 0x20) <= u'f')
        value = (c | 0x20) - u'a' + 10;
    return value < base ? value : -1;
}

// A character reference at text[0] ('&'): the code point it stands for and its length, or a
// length of 0 for none. The header needs only the references that titles and headings use.
std::pair<char32_t, qsizetype> characterReference(QStringView text) {
    if (text.size() > 2 && text[1] == u'#') {
        const bool hex = text[2] == u'x' || text[2] == u'X';
        const int base = hex ? 16 : 10;
        qsizetype i = hex ? 3 : 2;
        const qsizetype digitsBegin = i;
        char32_t value = 0;
        for (; i < text.size() && i - digitsBegin < 8; ++i) {
            const int digit = digitValue(text[i].unicode(), base);
            if (digit < 0)
                break;
            value = value * char32_t(base) + char32_t(digit);
        }
        if (i == digitsBegin)
            return {0, 0};
        if (i < text.size() && text[i] == u';')
            ++i;
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            value = 0xFFFD;
        return {value, i};
    }
    static const std::pair<const char16_t*, char32_t> names[] = {
        {u"amp", u'&'},      {u"lt", u'<'},      {u"gt", u'>'},      {u"quot", u'"'},
        {u"apos", u'\''},    {u"nbsp", 0xA0},    {u"ndash", 0x2013}, {u"mdash", 0x2014},
        {u"hellip", 0x2026}, {u"lsquo", 0x2018}, {u"rsquo", 0x2019}, {u"ldquo", 0x201C},
        {u"rdquo", 0x201D},  {u"laquo", 0xAB},   {u"raquo", 0xBB},   {u"middot", 0xB7},
        {u"bull", 0x2022},   {u"copy", 0xA9},    {u"reg", 0xAE},     {u"trade", 0x2122},
        {u"euro", 0x20AC},   {u"pound", 0xA3},   {u"yen", 0xA5},     {u"cent", 0xA2},
        {u"sect", 0xA7},     {u"deg", 0xB0},     {u"times", 0xD7},   {u"divide", 0xF7}};
    for (const auto& [name, value] : names) {
        const QStringView candidate(name);
        if (text.mid(1).startsWith(candidate) && text.size() > candidate.size() + 1 &&
            text[candidate.size() + 1] == u';')
            return {value, candidate.size() + 2};
    }
    return {0, 0};
}

// Lean page text's "[text](destination)" and "![alt](source)" as their text alone: a
// heading's link target would only lengthen the header.
QString withoutLinkTargets(QStringView text) {
    QString out;
    out.reserve(text.size());
    std::vector<qsizetype> opened; // where each "[" not yet closed stands in out
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'[') {
            opened.push_back(out.size());
        } else if (c == u']' && !opened.empty() && text.mid(i + 1).startsWith(u'(')) {
            if (const qsizetype close = text.indexOf(u')', i + 2); close >= 0) {
                qsizetype open = opened.back();
                opened.pop_back();
                if (open > 0 && out[open - 1] == u'!')
                    --open;
                out.remove(open, out[open] == u'!' ? 2 : 1); // the "[" or "!["
                i = close;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// A title or heading as one line of plain text, cut to about maxLength: for HTML without its
// tags and with its character references decoded; line breaks and control characters become
// spaces, so that page text cannot break the header's lines.
QString headerItem(QStringView source, bool html, qsizetype maxLength) {
    source = source.left(maxItemSource);
    QString plain;
    if (!html) {
        plain = withoutLinkTargets(source);
        source = plain;
    }
    QString out;
    bool space = false;
    const auto add = [&](char32_t code) {
        if ((code <= 0xFFFF && isControlCharacter(char16_t(code))) || QChar::isSpace(code)) {
            space = true;
            return;
        }
        if (space && !out.isEmpty())
            out += u' ';
        space = false;
        if (QChar::requiresSurrogates(code)) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
    };
    for (qsizetype i = 0; i < source.size() && out.size() <= maxLength;) {
        const char16_t c = source[i].unicode();
        if (html && c == u'<' && i + 1 < source.size() &&
            (isAsciiLetter(source[i + 1].unicode()) || source[i + 1] == u'/' ||
             source[i + 1] == u'!')) {
            const qsizetype close = source.indexOf(u'>', i);
            if (close < 0)
                break;
            space = true;
            i = close + 1;
            continue;
        }
        if (html && c == u'&') {
            if (const auto [code, length] = characterReference(source.mid(i)); length) {
                add(code);
                i += length;
                continue;
            }
        }
        add(c);
        ++i;
    }
    return shortenedForMessage(out, maxLength);
}

// The header of each part: what page it is and where in it the part begins.
class Headers {
public:
    Headers(QStringView page, const PageMap& map, qsizetype limit)
        : _page(page)
        , _map(map)
        , _items(map.headings.size()) {
        const qsizetype room = limit / 4;
        _placeReserve = placeLine(page.size() + 1, page.size() + 1).size();
        _placed = _placeReserve + 1 <= room;
        _itemLength =
            std::min(maxItemLength, (room - (_placed ? _placeReserve : 0) - headerFrame) / 4 - 1);
        if (_itemLength < minItemLength)
            return;
        if (map.titleBegin >= 0)
            _title = item(map.titleBegin, map.titleEnd);
        else if (!map.headings.empty())
            _title = heading(0);
    }

    // The title and section lines for a part that begins at `begin`; `begin` never goes back.
    QString contextAt(qsizetype begin) {
        for (; _next < _map.headings.size() && _map.headings[_next].at < begin; ++_next) {
            const int level = _map.headings[_next].level;
            if (level > int(_inForce.size()))
                continue;
            _inForce[size_t(level - 1)] = _next;
            std::fill(_inForce.begin() + level, _inForce.end(), std::nullopt);
        }
        if (_itemLength < minItemLength)
            return {};
        QString context;
        if (!_title.isEmpty())
            context += QStringLiteral("[Page title: ") + _title + QStringLiteral("]\n");
        QStringList section;
        for (const auto& index : _inForce) {
            if (index && !heading(*index).isEmpty())
                section += heading(*index);
        }
        if (!section.isEmpty())
            context += QStringLiteral("[Section: ") + section.join(QStringLiteral(" › ")) +
                       QStringLiteral("]\n");
        return context;
    }

    // The longest header that a part with this context can have.
    qsizetype longestWith(const QString& context) const {
        const qsizetype lines = context.size() + (_placed ? _placeReserve : 0);
        return lines ? lines + 1 : 0;
    }

    QString header(const QString& context, qsizetype begin, qsizetype end, bool placed) const {
        QString header = context;
        if (placed && _placed)
            header += placeLine(begin + 1, end);
        if (!header.isEmpty())
            header += u'\n';
        return header;
    }

private:
    QString placeLine(qsizetype first, qsizetype last) const {
        return QStringLiteral("[Page text: characters %1–%2 of %3]\n")
            .arg(first)
            .arg(last)
            .arg(_page.size());
    }

    QString item(qsizetype begin, qsizetype end) const {
        return headerItem(_page.mid(begin, end - begin), _map.html, _itemLength);
    }

    const QString& heading(size_t index) {
        if (!_items[index]) {
            const Heading& h = _map.headings[index];
            _items[index] = item(h.textBegin, h.textEnd);
        }
        return *_items[index];
    }

    QStringView _page;
    const PageMap& _map;
    std::vector<std::optional<QString>> _items; // each heading's text, cleaned once needed
    qsizetype _placeReserve = 0;
    bool _placed = false;
    qsizetype _itemLength = 0;
    QString _title;
    size_t _next = 0; // the first heading that no part has begun after yet
    std::array<std::optional<size_t>, 3> _inForce; // the h1, h2, h3 over the part's start
};

} // namespace

QList<PagePart> PageParts::split(const QString& page, qsizetype limit, qsizetype from,
                                 qsizetype to) {
    limit = std::max<qsizetype>(limit, 1);
    if (to < 0 || to > page.size())
        to = page.size();
    from = std::clamp<qsizetype>(from, 0, to);
    const PageMap map = mapPage(page, from, to);
    Headers headers(page, map, limit);

    const bool wholePage = from == 0 && to == page.size();
    QString context = headers.contextAt(from);
    const QString whole = headers.header(context, from, to, !wholePage);
    if (whole.size() + (to - from) <= limit)
        return {PagePart{from, to, whole + page.mid(from, to - from)}};

    struct Span {
        qsizetype begin;
        qsizetype end;
        QString context;
    };
    std::vector<Span> spans;
    const qsizetype overlap = std::min(maxOverlap, limit / 8);
    for (qsizetype begin = from, fresh = from;;) {
        const qsizetype room = limit - headers.longestWith(context);
        if (to - begin <= room) {
            spans.push_back({begin, to, std::move(context)});
            break;
        }
        const Cut end = partEnd(map, page, fresh, begin + room / 2, begin + room);
        spans.push_back({begin, end.at, std::move(context)});
        fresh = end.at;
        begin = nextPartBegin(map, page, std::max(begin + 1, fresh - overlap), end);
        context = headers.contextAt(begin);
        // An overlap that keeps the next part from reaching the end of a block would make it
        // cut one (a row that fits on its own): it gives way.
        const qsizetype last = begin + limit - headers.longestWith(context);
        if (begin < fresh && last < to && !hasCutIn(map.blocks, fresh, last)) {
            begin = fresh;
            context = headers.contextAt(begin);
        }
    }

    QList<PagePart> parts;
    parts.reserve(qsizetype(spans.size()));
    for (const Span& span : spans)
        parts.append({span.begin, span.end,
                      headers.header(span.context, span.begin, span.end, true) +
                          page.mid(span.begin, span.end - span.begin)});
    return parts;
}

} // namespace tessivo
