#pragma once

#include <QString>
#include <optional>

namespace tessivo {

// Where a paged listing goes on: the link that one of its pages gives to the next.
//
// The first of these rules that gives a usable link wins, and within a rule the first such
// link of the page:
// 1. a <link> whose rel holds "next";
// 2. an <a> or <area> whose rel holds "next";
// 3. an <a> or <area> named as a way on: its text, aria-label, title or the alt of an image in
//    it is one of a fixed list of words ("Next", "Weiter", "Suivant", "Load more", ...) or a
//    forward arrow ("›", "»", "→"), alone or with arrows around it and a count after it
//    ("Next 25 »"), never a sentence that holds one;
// 4. an <a> or <area> to the same address with the page's number one higher, in a query
//    parameter (page, p, pg, paged, pageNumber) or a "/page/N" path ending; the page's own
//    number is the one in its address, 1 when it has none.
// A link whose rel holds "prev", that is aria-disabled, or that sits in (or is) an element of a
// "disabled" class leads nowhere; so does an href that is empty, a fragment or javascript:.
// Relative links are resolved against the page's first <base href>, or else the page's address.
class NextPage {
public:
    // The absolute http(s) URL of the next page of the listing `html`, which was read from
    // `pageUrl`; none when the page names none. The URL has no fragment, its host is in lower
    // case and its port is left out when it is the scheme's default; it is never `pageUrl`
    // itself. None too when `pageUrl` is not an http(s) URL.
    static std::optional<QString> find(const QString& html, const QString& pageUrl);
};

} // namespace tessivo
