#include "utils/next_page.h"

#include "utils/html_sax.h"
#include "utils/uri.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tessivo {

namespace {

using htmlsax::attribute;
using htmlsax::Attributes;
using htmlsax::equalsIgnoringCase;
using htmlsax::has;
using htmlsax::startsWithIgnoringCase;

constexpr size_t none = std::string::npos;

// The rules in their order of preference.
enum Rule { linkRel, anchorRel, anchorName, pageNumber, ruleCount };

// Most servers refuse a longer request line (8190 bytes is a common limit), and the limit
// bounds what resolving one link costs.
constexpr size_t maxUrlLength = 8000;

// A real page gives a rule a few links to try; a crafted one cannot make the search slow.
constexpr size_t maxTriesPerRule = 256;

// A link's text or name longer than this is a sentence, not a way on.
constexpr size_t maxNameLength = 64;

// The longest host name DNS allows.
constexpr size_t maxHostLength = 253;

// What a link's text or name is, in lower case, once arrows and a count are taken off.
constexpr QStringView nextWords[] = {
    // English
    // Not "more" alone: menus and cards use it for anything ("More" → the rest of a site).
    u"next", u"next page", u"next results", u"go to next page", u"load more", u"older",
    u"older posts", u"older entries",
    // German, French, Spanish
    u"weiter", u"vor", u"nächste", u"nächste seite", u"suivant", u"suivante", u"page suivante",
    u"siguiente", u"página siguiente",
    // Italian, Portuguese, Dutch
    u"successivo", u"successiva", u"avanti", u"pagina successiva", u"próximo", u"próxima",
    u"próxima página", u"volgende", u"volgende pagina"};

// A forward arrow alone leads on; back arrows only decorate words ("« Older posts").
constexpr QStringView forwardArrows = u"›»→>❯▶►⟩";
constexpr QStringView backArrows = u"‹«←<❮◀◄⟨";

// Query parameters that number a listing's pages, compared ignoring case.
constexpr QStringView numberParameters[] = {u"page", u"p", u"pg", u"paged", u"pagenumber"};

bool isSpaceByte(char c) {
    return static_cast<unsigned char>(c) <= 0x20; // white space, and control characters
}

// Whether a space-separated token list (rel, class) holds a token that `matches`.
template <typename Match> bool anyToken(std::string_view list, Match&& matches) {
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && isSpaceByte(list[i]))
            ++i;
        size_t end = i;
        while (end < list.size() && !isSpaceByte(list[end]))
            ++end;
        if (end > i && matches(list.substr(i, end - i)))
            return true;
        i = end;
    }
    return false;
}

bool hasToken(std::string_view list, std::string_view lower) {
    return anyToken(list,
                    [lower](std::string_view token) { return equalsIgnoringCase(token, lower); });
}

bool leadsBack(std::string_view rel) {
    return hasToken(rel, "prev") || hasToken(rel, "previous");
}

bool endsWithIgnoringCase(std::string_view text, std::string_view lowerSuffix) {
    return text.size() >= lowerSuffix.size() &&
           equalsIgnoringCase(text.substr(text.size() - lowerSuffix.size()), lowerSuffix);
}

// "disabled", "is-disabled", "pager__next--disabled": a control shown as out of use.
bool saysDisabled(std::string_view classes) {
    return anyToken(classes, [](std::string_view token) {
        return equalsIgnoringCase(token, "disabled") || endsWithIgnoringCase(token, "-disabled") ||
               endsWithIgnoringCase(token, "_disabled");
    });
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Appends text with each run of white space as one space, up to just past maxNameLength: a
// longer text names no way on anyway.
void appendCollapsed(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (out.size() > maxNameLength)
            return;
        if (!isSpaceByte(c))
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
}

// Whether a link's text or name says it leads to the next page: one of the words, or forward
// arrows alone, once white space is collapsed and case ignored; arrows around the words and a
// count after them ("Next 25 »") may stand with them.
bool namesNextPage(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > 4 * maxNameLength)
        return false;
    QString name = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))
                       .normalized(QString::NormalizationForm_C)
                       .simplified()
                       .toLower();
    bool arrow = false;
    bool back = false;
    const auto takeOffArrows = [&] {
        for (;;) {
            name = name.trimmed();
            if (name.isEmpty())
                return;
            const bool first =
                forwardArrows.contains(name.front()) || backArrows.contains(name.front());
            const QChar c = first ? name.front() : name.back();
            if (!first && !forwardArrows.contains(c) && !backArrows.contains(c))
                return;
            arrow = true;
            back |= backArrows.contains(c);
            if (first)
                name.remove(0, 1);
            else
                name.chop(1);
        }
    };
    takeOffArrows();
    if (name.isEmpty())
        return arrow && !back;
    qsizetype count = name.size();
    while (count > 0 && name[count - 1] >= u'0' && name[count - 1] <= u'9')
        --count;
    if (count < name.size() && count > 0 && name[count - 1] == u' ') {
        name.truncate(count - 1);
        takeOffArrows();
    }
    return std::find(std::begin(nextWords), std::end(nextWords), name) != std::end(nextWords);
}

// Reads the page's links as the parser meets them, keeping per rule the hrefs that may lead on,
// in the page's order.
class LinkReader {
public:
    explicit LinkReader(std::vector<std::string> numberHints)
        : _numberHints(std::move(numberHints)) {}

    void start(std::string_view name, Attributes attributes);
    void end(std::string_view name);
    void text(std::string_view characters) {
        if (_anchor)
            appendCollapsed(_anchor->text, characters);
    }
    // A link still open where the page ends ends there.
    void finish() { endAnchor(); }

    const std::optional<std::string>& base() const { return _base; }
    const std::vector<std::string>& candidates(Rule rule) const { return _candidates[rule]; }

private:
    struct Link {
        std::string href;
        std::string text;
        std::vector<std::string> names; // aria-label, title, the alt of an image in it
    };

    void startLink(std::string_view name, Attributes attributes);
    void endAnchor();
    void add(Rule rule, std::string_view href);
    bool holdsNumberHint(std::string_view href) const;

    static bool isNamedNext(const Link& link) {
        return (link.text.size() <= maxNameLength && namesNextPage(link.text)) ||
               std::any_of(link.names.begin(), link.names.end(),
                           [](const std::string& name) { return namesNextPage(name); });
    }

    std::vector<std::string> _numberHints;
    std::optional<std::string> _base;
    std::array<std::vector<std::string>, ruleCount> _candidates;
    std::optional<Link> _anchor; // the <a> being read
    std::vector<bool> _disabled; // per open element: whether its class says disabled
    int _disabledOpen = 0;
};

void LinkReader::start(std::string_view name, Attributes attributes) {
    // The root's classes state what the browser lacks ("js-disabled"), not that a link is off.
    const bool disabled =
        name != "html" && name != "body" && saysDisabled(attribute(attributes, "class"));
    _disabled.push_back(disabled);
    _disabledOpen += disabled;
    if (name == "base") {
        if (!_base && has(attributes, "href")) // only the first counts
            _base = std::string(attribute(attributes, "href"));
    } else if (name == "link") {
        const std::string_view rel = attribute(attributes, "rel");
        if (hasToken(rel, "next") && !leadsBack(rel))
            add(linkRel, attribute(attributes, "href"));
    } else if (name == "a" || name == "area") {
        startLink(name, attributes);
    } else if (name == "img" && _anchor) {
        _anchor->names.emplace_back(attribute(attributes, "alt"));
    }
}

void LinkReader::end(std::string_view name) {
    if (!_disabled.empty()) {
        _disabledOpen -= _disabled.back();
        _disabled.pop_back();
    }
    if (name == "a")
        endAnchor();
}

void LinkReader::startLink(std::string_view name, Attributes attributes) {
    const bool anchor = name == "a";
    if (anchor)
        endAnchor(); // a link inside a link ends the first, as in a browser
    if (!has(attributes, "href"))
        return;
    const std::string_view href = attribute(attributes, "href");
    const std::string_view rel = attribute(attributes, "rel");
    if (leadsBack(rel) || _disabledOpen > 0 ||
        equalsIgnoringCase(attribute(attributes, "aria-disabled"), "true"))
        return;
    if (hasToken(rel, "next")) {
        add(anchorRel, href);
        return;
    }
    if (holdsNumberHint(href))
        add(pageNumber, href);
    Link link{std::string(href), {}, {}};
    for (const std::string_view label : {"aria-label", "title", "alt"}) {
        if (has(attributes, label))
            link.names.emplace_back(attribute(attributes, label));
    }
    if (anchor)
        _anchor = std::move(link);
    else if (isNamedNext(link)) // an area has no content: its names are all there is
        add(anchorName, link.href);
}

void LinkReader::endAnchor() {
    if (!_anchor)
        return;
    if (isNamedNext(*_anchor))
        add(anchorName, _anchor->href);
    _anchor.reset();
}

void LinkReader::add(Rule rule, std::string_view href) {
    std::vector<std::string>& list = _candidates[rule];
    while (!href.empty() && isSpaceByte(href.front()))
        href.remove_prefix(1);
    if (list.size() < maxTriesPerRule && !href.empty() && href.front() != '#' &&
        href.size() <= maxUrlLength && !startsWithIgnoringCase(href, "javascript:"))
        list.emplace_back(href);
}

bool LinkReader::holdsNumberHint(std::string_view href) const {
    if (href.size() > maxUrlLength)
        return false;
    const std::string lower = lowered(href);
    return std::any_of(_numberHints.begin(), _numberHints.end(),
                       [&lower](const std::string& hint) { return lower.find(hint) != none; });
}

bool isSchemeStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeChar(char c) {
    return isSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Characters that RFC 3986 allows as they are in a path, query or fragment.
bool isUriChar(char c) {
    return isSchemeStart(c) || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=:@/?").find(c) != none;
}

// Where the authority of an href ("//host:port") lies; empty when it has none.
std::pair<size_t, size_t> authorityOf(std::string_view href) {
    size_t start = none;
    if (href.substr(0, 2) == "//") {
        start = 2;
    } else if (const size_t colon = href.find(':');
               colon != none && colon > 0 && isSchemeStart(href[0]) &&
               href.substr(colon, 3) == "://" &&
               std::all_of(href.begin() + 1, href.begin() + long(colon), isSchemeChar)) {
        start = colon + 3;
    }
    if (start == none)
        return {0, 0};
    const size_t end = href.find_first_of("/?#", start);
    return {start, end == none ? href.size() : end};
}

// An authority whose host is written in Unicode, with the host in its ASCII (punycode) form.
std::optional<std::string> asciiAuthority(std::string_view authority) {
    if (std::all_of(authority.begin(), authority.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(authority);
    const size_t at = authority.rfind('@');
    const size_t hostStart = at == none ? 0 : at + 1;
    const size_t colon = authority.find(':', hostStart);
    const size_t hostEnd = colon == none ? authority.size() : colon;
    if (hostEnd - hostStart > maxHostLength)
        return {};
    const std::string_view host = authority.substr(hostStart, hostEnd - hostStart);
    const QByteArray ace = QUrl::toAce(QString::fromUtf8(host.data(), qsizetype(host.size())));
    if (ace.isEmpty())
        return {};
    return std::string(authority.substr(0, hostStart)) + ace.toStdString() +
           std::string(authority.substr(hostEnd));
}

// Appends a path, query and fragment with what RFC 3986 does not allow in them
// percent-encoded (UTF-8), as a browser sends it; a "%" that starts no escape is one itself.
void appendEncoded(std::string& out, std::string_view text) {
    constexpr char hex[] = "0123456789ABCDEF";
    bool fragment = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool escape =
            c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
        if (escape || (c == '#' && !fragment) || isUriChar(c)) {
            fragment |= c == '#';
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
}

// An href as a browser reads it, written as the RFC 3986 reference that uri.h takes: without
// the white space around it and the tabs and line breaks in it, with backslashes before the
// query as slashes, a Unicode host in punycode, and the rest percent-encoded where needed.
// None for an href that leads nowhere or that is too long.
std::optional<QString> asUriReference(std::string_view href) {
    while (!href.empty() && isSpaceByte(href.front()))
        href.remove_prefix(1);
    while (!href.empty() && isSpaceByte(href.back()))
        href.remove_suffix(1);
    std::string text;
    text.reserve(href.size());
    for (const char c : href) {
        if (c != '\t' && c != '\n' && c != '\r')
            text += c;
    }
    if (text.empty() || text.front() == '#' || startsWithIgnoringCase(text, "javascript:"))
        return {};
    const size_t query = std::min(text.find('?'), text.size());
    std::replace(text.begin(), text.begin() + long(std::min(query, text.find('#'))), '\\', '/');
    const auto [authorityStart, authorityEnd] = authorityOf(text);
    std::string out;
    out.reserve(text.size());
    out.append(text, 0, authorityStart);
    const std::optional<std::string> authority = asciiAuthority(
        std::string_view(text).substr(authorityStart, authorityEnd - authorityStart));
    if (!authority)
        return {};
    out += *authority;
    appendEncoded(out, std::string_view(text).substr(authorityEnd));
    if (out.size() > maxUrlLength)
        return {};
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// An http(s) address in the form find() gives: host in lower case, no default port, "/" for an
// empty path, no fragment, so that two spellings of one address compare equal.
std::optional<UriReference> normalHttpUrl(UriReference uri) {
    if ((uri.scheme != u"http" && uri.scheme != u"https") || uri.host.isEmpty())
        return {};
    uri.host = uri.host.toLower();
    if (uri.port == (uri.scheme == u"https" ? 443 : 80))
        uri.port.reset();
    if (uri.path.isEmpty())
        uri.path = QStringLiteral("/");
    uri.fragment.reset();
    return uri;
}

// Where an href leads from `base`, when that is an http(s) address.
std::optional<UriReference> target(const QString& base, std::string_view href) {
    const std::optional<QString> reference = asUriReference(href);
    if (!reference)
        return {};
    try {
        return normalHttpUrl(parseUriReference(resolveReference(base, *reference)));
    } catch (const UriFormatError&) {
        return {};
    }
}

// A page number as an address writes it: plain digits, few enough for an int.
int pageNumberIn(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 9)
        return -1;
    int number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

bool isNumberParameter(QStringView name) {
    return std::any_of(std::begin(numberParameters), std::end(numberParameters),
                       [name](QStringView n) { return name.compare(n, Qt::CaseInsensitive) == 0; });
}

QStringList parametersOf(const std::optional<QString>& query) {
    return query ? query->split(u'&', Qt::SkipEmptyParts) : QStringList();
}

QStringView nameOf(QStringView parameter) {
    return parameter.left(parameter.indexOf(u'='));
}

// A parameter's number when it has a value that is one, else -1.
int numberOf(QStringView parameter) {
    const qsizetype equals = parameter.indexOf(u'=');
    return equals < 0 ? -1 : pageNumberIn(parameter.mid(equals + 1));
}

// The page's own number in its address, and how the next page's address shows it. In the
// query: the same parameter one higher (2 in one of the numbering parameters when the page
// has none), with every other parameter as the page has it, in any order. In the path: a
// "/page/N" ending one higher (or "/page/2" added to a path without one), with or without a
// closing slash, after the same path and with the same query. Scheme, host and port are the
// page's; anything else, such as a link that drops a tracking parameter, is not the next page
// by number.
class PageNumbering {
public:
    explicit PageNumbering(const UriReference& page);

    // Lower-case texts one of which the next page's href holds: a cheap look at every link
    // before the few worth resolving are resolved.
    std::vector<std::string> hints() const;

    bool isNext(const UriReference& link) const;

private:
    bool nextInQuery(QStringList parameters) const;

    UriReference _page;
    QStringList _parameters;      // the page's query, sorted
    QString _parameter;           // the one that numbers the page, if any
    QStringList _otherParameters; // sorted
    int _nextInQuery = 2;
    QString _pathBeforeNumber;
    int _nextInPath = 2;
};

PageNumbering::PageNumbering(const UriReference& page)
    : _page(page) {
    _otherParameters = parametersOf(page.query);
    for (qsizetype i = 0; i < _otherParameters.size(); ++i) {
        const int number = numberOf(_otherParameters[i]);
        if (number >= 0 && isNumberParameter(nameOf(_otherParameters[i]))) {
            _parameter = nameOf(_otherParameters[i]).toString();
            _nextInQuery = number + 1;
            _parameters = _otherParameters;
            _otherParameters.removeAt(i);
            break;
        }
    }
    if (_parameter.isEmpty())
        _parameters = _otherParameters;
    _parameters.sort();
    _otherParameters.sort();

    QStringView path = page.path;
    if (path.endsWith(u'/'))
        path.chop(1);
    _pathBeforeNumber = path.toString();
    const qsizetype numbered = path.lastIndexOf(u"/page/");
    if (numbered >= 0) {
        const int number = pageNumberIn(path.mid(numbered + 6));
        if (number >= 0) {
            _pathBeforeNumber = path.left(numbered).toString();
            _nextInPath = number + 1;
        }
    }
}

std::vector<std::string> PageNumbering::hints() const {
    std::vector<std::string> hints;
    if (!_parameter.isEmpty()) {
        hints.push_back(lowered(_parameter.toStdString()) + '=' + std::to_string(_nextInQuery));
    } else {
        for (const QStringView name : numberParameters)
            hints.push_back(name.toString().toStdString() + "=2");
    }
    hints.push_back("/page/" + std::to_string(_nextInPath));
    return hints;
}

bool PageNumbering::isNext(const UriReference& link) const {
    if (link.scheme != _page.scheme || link.userInfo != _page.userInfo || link.host != _page.host ||
        link.port != _page.port)
        return false;
    QStringList parameters = parametersOf(link.query);
    parameters.sort();
    if (link.path == _page.path && nextInQuery(parameters))
        return true;
    const QString numbered =
        _pathBeforeNumber + QStringLiteral("/page/") + QString::number(_nextInPath);
    return parameters == _parameters && (link.path == numbered || link.path == numbered + u'/');
}

bool PageNumbering::nextInQuery(QStringList parameters) const {
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QStringView name = nameOf(parameters[i]);
        const bool numbering = _parameter.isEmpty() ? isNumberParameter(name) : name == _parameter;
        if (numbering && numberOf(parameters[i]) == _nextInQuery) {
            parameters.removeAt(i);
            return parameters == _otherParameters;
        }
    }
    return false;
}

} // namespace

std::optional<QString> NextPage::find(const QString& html, const QString& pageUrl) {
    const QByteArray pageBytes = pageUrl.toUtf8();
    const std::optional<QString> pageReference =
        asUriReference(std::string_view(pageBytes.constData(), size_t(pageBytes.size())));
    if (!pageReference)
        return {};
    std::optional<UriReference> page;
    try {
        page = normalHttpUrl(parseUriReference(*pageReference));
    } catch (const UriFormatError&) {
    }
    if (!page)
        return {};
    const QString pageText = composeUri(*page);
    const PageNumbering numbering(*page);

    static htmlSAXHandler handler = htmlsax::handlerFor<LinkReader>();
    LinkReader reader(numbering.hints());
    htmlsax::parse(html.toUtf8(), handler, &reader, htmlsax::Implied::htmlAndBody);
    reader.finish();

    QString base = pageText;
    if (reader.base()) {
        if (const std::optional<UriReference> given = target(pageText, *reader.base()))
            base = composeUri(*given);
    }
    for (const Rule rule : {linkRel, anchorRel, anchorName, pageNumber}) {
        for (const std::string& href : reader.candidates(rule)) {
            const std::optional<UriReference> next = target(base, href);
            if (!next || (rule == pageNumber && !numbering.isNext(*next)))
                continue;
            // The fetcher reads addresses with QUrl's strict parser: one it refuses leads nowhere.
            const QString text = composeUri(*next);
            if (text != pageText && QUrl(text, QUrl::StrictMode).isValid())
                return text;
        }
    }
    return {};
}

} // namespace tessivo
