/*
 * Splits a URI reference into components, writes components back to text, and resolves a reference
 * against a base. Parser works from left to right: each step starts where the previous one ended,
 * cuts its part at the next delimiter and checks it before storing it, so a bad part ends the
 * parse with UriFormatError. resolveReference parses both texts, takes each component from one or
 * the other, and composes the result.
 */
#include "utils/uri.h"

#include <QStringList>

namespace tessivo {

namespace {

bool isAlpha(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isHexDigit(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isUnreserved(QChar c) {
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}
bool isSubDelim(QChar c) {
    return QStringView(u"!$&'()*+,;=").contains(c);
}
bool isSchemeChar(QChar c) {
    return isAlpha(c) || isDigit(c) || c == u'+' || c == u'-' || c == u'.';
}

// Characters allowed besides percent-escapes, per component.
bool isRegNameChar(QChar c) {
    return isUnreserved(c) || isSubDelim(c);
}
bool isUserInfoChar(QChar c) {
    return isRegNameChar(c) || c == u':';
}
bool isPathChar(QChar c) {
    return isUserInfoChar(c) || c == u'@' || c == u'/';
}
bool isQueryChar(QChar c) {
    return isPathChar(c) || c == u'?';
}

bool isDecOctet(QStringView s) {
    // Leading zeros are refused, so "0" and "255" pass while "01" and "256" fail. The length cap
    // also keeps toInt from overflowing.
    if (s.isEmpty() || s.size() > 3 || (s.size() > 1 && s.front() == u'0'))
        return false;
    for (QChar c : s)
        if (!isDigit(c))
            return false;
    return s.toInt() <= 255;
}

bool isIpv4(QStringView s) {
    const auto parts = s.split(u'.');
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), isDecOctet);
}

bool isH16(QStringView s) {
    return !s.isEmpty() && s.size() <= 4 && std::all_of(s.begin(), s.end(), isHexDigit);
}

// Counts the 16-bit pieces of one side of an IPv6 address, or -1 when malformed; only the
// last piece of the whole address may be an IPv4 address (worth two pieces).
int ipv6Pieces(QStringView side, bool mayEndInIpv4) {
    // An empty side is legal next to "::", as in "::1". A stray single colon instead leaves an
    // empty group after the split, which is malformed.
    if (side.isEmpty())
        return 0;
    const auto groups = side.split(u':');
    int pieces = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (isH16(groups[i]))
            pieces += 1;
        else if (mayEndInIpv4 && i == groups.size() - 1 && isIpv4(groups[i]))
            pieces += 2;
        else
            return -1;
    }
    return pieces;
}

bool isIpv6(QStringView s) {
    const qsizetype gap = s.indexOf(u"::");
    // Without "::" all eight pieces must be written out.
    if (gap < 0)
        return ipv6Pieces(s, true) == 8;
    const QStringView left = s.left(gap);
    const QStringView right = s.mid(gap + 2);
    if (right.contains(u"::"))
        return false;
    const int leftPieces = ipv6Pieces(left, false);
    const int rightPieces = ipv6Pieces(right, true);
    return leftPieces >= 0 && rightPieces >= 0 && leftPieces + rightPieces <= 7;
}

bool isIpvFuture(QStringView s) {
    const qsizetype dot = s.indexOf(u'.');
    // A dot index of 2 or more leaves at least one hex digit after the "v", and the dot may not
    // come last, so "v1.a" is the shortest form that passes.
    if (s.size() < 4 || (s.front() != u'v' && s.front() != u'V') || dot < 2 || dot == s.size() - 1)
        return false;
    const QStringView version = s.mid(1, dot - 1);
    const QStringView rest = s.mid(dot + 1);
    return std::all_of(version.begin(), version.end(), isHexDigit) &&
           std::all_of(rest.begin(), rest.end(), isUserInfoChar);
}

class Parser {
public:
    explicit Parser(const QString& text)
        : _text(text) {}

    UriReference parse() {
        UriReference uri;
        qsizetype pos = parseScheme(uri);
        if (QStringView(_text).mid(pos).startsWith(u"//")) {
            const qsizetype end = firstOf(u"/?#", pos + 2);
            parseAuthority(uri, pos + 2, end);
            pos = end;
        }
        const qsizetype pathEnd = firstOf(u"?#", pos);
        parsePath(uri, pos, pathEnd);
        pos = pathEnd;
        if (pos < _text.size() && _text[pos] == u'?') {
            const qsizetype queryEnd = firstOf(u"#", pos + 1);
            check(pos + 1, queryEnd, isQueryChar);
            // Set even when nothing follows the "?", so that "a?" keeps an empty query, distinct
            // from "a" with none.
            uri.query = _text.mid(pos + 1, queryEnd - pos - 1);
            pos = queryEnd;
        }
        // Path and query both stop at "#", so any text left here begins with one.
        if (pos < _text.size()) {
            check(pos + 1, _text.size(), isQueryChar);
            uri.fragment = _text.mid(pos + 1);
        }
        return uri;
    }

private:
    [[noreturn]] static void fail(const QString& what, qsizetype position) {
        throw UriFormatError(
            QStringLiteral("%1 in URI at position %2").arg(what, QString::number(position)));
    }

    qsizetype firstOf(QStringView delimiters, qsizetype from) const {
        for (qsizetype i = from; i < _text.size(); ++i)
            if (delimiters.contains(_text[i]))
                return i;
        return _text.size();
    }

    // Every character in [begin, end) must be allowed or part of a well-formed percent-escape.
    void check(qsizetype begin, qsizetype end, bool (*allowed)(QChar)) const {
        for (qsizetype i = begin; i < end; ++i) {
            if (_text[i] == u'%') {
                // Bounded by the component's end rather than the text's, so an escape cannot
                // borrow characters from the next component.
                if (i + 2 >= end || !isHexDigit(_text[i + 1]) || !isHexDigit(_text[i + 2]))
                    fail(QStringLiteral("Invalid percent-escape"), i);
                i += 2;
            } else if (!allowed(_text[i])) {
                fail(QStringLiteral("Invalid character"), i);
            }
        }
    }

    // A scheme is present when a valid scheme name ends at the first delimiter, a colon.
    qsizetype parseScheme(UriReference& uri) const {
        const qsizetype colon = firstOf(u":/?#", 0);
        // Returning 0 is no error: the scheme stays empty and the text is read again from the
        // start as a relative reference. parsePath then refuses a colon in its first segment, so
        // "1a:b" still fails.
        if (colon == _text.size() || _text[colon] != u':' || colon == 0 || !isAlpha(_text[0]))
            return 0;
        for (qsizetype i = 1; i < colon; ++i)
            if (!isSchemeChar(_text[i]))
                return 0;
        uri.scheme = _text.left(colon).toLower();
        return colon + 1;
    }

    void parseAuthority(UriReference& uri, qsizetype begin, qsizetype end) const {
        uri.hasAuthority = true;
        const qsizetype at = _text.indexOf(u'@', begin);
        qsizetype hostBegin = begin;
        // The search runs to the end of the text, so an "@" found beyond the authority, in a path
        // for instance, is ignored. A second "@" inside the authority falls into the host or port
        // and is refused there.
        if (at >= 0 && at < end) {
            check(begin, at, isUserInfoChar);
            uri.userInfo = _text.mid(begin, at - begin);
            hostBegin = at + 1;
        }
        const qsizetype hostEnd = parseHost(uri, hostBegin, end);
        if (hostEnd < end)
            parsePort(uri, hostEnd + 1, end);
    }

    // Returns where the host ends: at the port's colon or at the end of the authority.
    qsizetype parseHost(UriReference& uri, qsizetype begin, qsizetype end) const {
        // Brackets must be handled first, because the colons inside an IPv6 literal would
        // otherwise be taken for the port's.
        if (begin < end && _text[begin] == u'[') {
            const qsizetype close = _text.indexOf(u']', begin);
            if (close < 0 || close >= end)
                fail(QStringLiteral("Missing \"]\""), begin);
            const QStringView literal = QStringView(_text).mid(begin + 1, close - begin - 1);
            if (!isIpv6(literal) && !isIpvFuture(literal))
                fail(QStringLiteral("Invalid IP literal"), begin);
            if (close + 1 < end && _text[close + 1] != u':')
                fail(QStringLiteral("Invalid character"), close + 1);
            // The brackets stay part of the host, so composeUri can write it back unchanged.
            uri.host = _text.mid(begin, close + 1 - begin);
            return close + 1;
        }
        const qsizetype colon = _text.indexOf(u':', begin);
        const qsizetype hostEnd = colon >= 0 && colon < end ? colon : end;
        check(begin, hostEnd, isRegNameChar);
        uri.host = _text.mid(begin, hostEnd - begin);
        return hostEnd;
    }

    void parsePort(UriReference& uri, qsizetype begin, qsizetype end) const {
        int port = 0;
        for (qsizetype i = begin; i < end; ++i) {
            if (!isDigit(_text[i]))
                fail(QStringLiteral("Invalid character"), i);
            port = port * 10 + (_text[i].unicode() - u'0');
            // Tested after every digit, so the value never grows past 655359 and cannot overflow,
            // however many digits follow.
            if (port > 65535)
                fail(QStringLiteral("Invalid port"), begin);
        }
        // A colon with no digits after it is accepted and leaves the port unset, so "//h:" is
        // composed as "//h".
        if (end > begin)
            uri.port = port;
    }

    void parsePath(UriReference& uri, qsizetype begin, qsizetype end) const {
        check(begin, end, isPathChar);
        // Without a scheme, a colon in the first segment would read as one.
        if (uri.scheme.isEmpty() && !uri.hasAuthority) {
            const qsizetype colon = _text.indexOf(u':', begin);
            // "1:2" is refused, while "./1:2" passes because its colon comes after the first
            // slash.
            if (colon >= 0 && colon < firstOf(u"/", begin) && colon < end)
                fail(QStringLiteral("Invalid character"), colon);
        }
        uri.path = _text.mid(begin, end - begin);
    }

    // Held by reference, so the text must outlive the parser; parseUriReference uses the parser
    // within a single expression.
    const QString& _text;
};

// RFC 3986 section 5.2.4.
QString removeDotSegments(QString input) {
    // Segments move from the front of input to output, and ".." takes the last one back. For
    // "/a/b/../c" output grows to "/a/b", shrinks to "/a", and ends as "/a/c".
    QString output;
    while (!input.isEmpty()) {
        if (input.startsWith(u"../"))
            input.remove(0, 3);
        else if (input.startsWith(u"./"))
            input.remove(0, 2);
        else if (input.startsWith(u"/./"))
            input.remove(0, 2);
        else if (input == u"/.")
            input = QStringLiteral("/");
        else if (input.startsWith(u"/../") || input == u"/..") {
            // Cut like the other steps: a QString drops its front without moving the rest,
            // where a new string per ".." made a long path of them quadratic.
            if (input.size() == 3)
                input = QStringLiteral("/");
            else
                input.remove(0, 3);
            // With no slash in output, lastIndexOf gives -1 and the maximum makes that 0, so
            // surplus ".." segments stop at the root: "/../a" becomes "/a".
            output.truncate(std::max<qsizetype>(output.lastIndexOf(u'/'), 0));
        } else if (input == u"." || input == u"..")
            input.clear();
        else {
            // Searching from 1 skips the segment's own leading slash; from 0 the length would be 0
            // for "/a" and the loop would not end.
            const qsizetype next = input.indexOf(u'/', 1);
            const qsizetype length = next < 0 ? input.size() : next;
            output += input.left(length);
            input.remove(0, length);
        }
    }
    return output;
}

// RFC 3986 section 5.2.3.
QString mergePaths(const UriReference& base, const QString& path) {
    if (base.hasAuthority && base.path.isEmpty())
        return QStringLiteral("/") + path;
    // Replaces what follows the base's last slash: "/a/b" with "c" gives "/a/c". Without a slash
    // the index is -1, so nothing of the base path is kept.
    return base.path.left(base.path.lastIndexOf(u'/') + 1) + path;
}

// The four fields go together, so one reference's port or user info is never paired with the
// other's host.
void copyAuthority(UriReference& target, const UriReference& source) {
    target.hasAuthority = source.hasAuthority;
    target.userInfo = source.userInfo;
    target.host = source.host;
    target.port = source.port;
}

} // namespace

UriReference parseUriReference(const QString& text) {
    return Parser(text).parse();
}

// Components are written as they stand, with no escaping or checking. Query and fragment are
// tested for presence, not content, so an empty one still gets its "?" or "#".
QString composeUri(const UriReference& uri) {
    QString text;
    if (!uri.scheme.isEmpty())
        text += uri.scheme + u':';
    if (uri.hasAuthority) {
        text += QStringLiteral("//");
        if (!uri.userInfo.isEmpty())
            text += uri.userInfo + u'@';
        text += uri.host;
        if (uri.port)
            text += u':' + QString::number(*uri.port);
    }
    text += uri.path;
    if (uri.query)
        text += u'?' + *uri.query;
    if (uri.fragment)
        text += u'#' + *uri.fragment;
    return text;
}

// RFC 3986 section 5.2.2, strict: a reference with a scheme is never relative.
QString resolveReference(const QString& base, const QString& reference) {
    const UriReference b = parseUriReference(base);
    const UriReference r = parseUriReference(reference);
    UriReference t;
    if (!r.scheme.isEmpty()) {
        t = r;
        t.path = removeDotSegments(r.path);
        return composeUri(t);
    }
    if (r.hasAuthority) {
        copyAuthority(t, r);
        t.path = removeDotSegments(r.path);
        t.query = r.query;
    } else {
        copyAuthority(t, b);
        if (r.path.isEmpty()) {
            t.path = b.path;
            t.query = r.query ? r.query : b.query;
        } else {
            t.path = removeDotSegments(r.path.startsWith(u'/') ? r.path : mergePaths(b, r.path));
            t.query = r.query;
        }
    }
    t.scheme = b.scheme;
    // The base's own fragment is dropped, even for an empty reference.
    t.fragment = r.fragment;
    return composeUri(t);
}

} // namespace tessivo
