#pragma once

#include <QList>
#include <QString>

namespace tessivo {

// One part of a page's text for the model.
struct PagePart {
    qsizetype begin = 0; // [begin, end) of the page text this part is made of, overlap included
    qsizetype end = 0;
    QString text; // context header + page[begin, end)
};

// A page text too long for one request, as parts that each fit, so that a long listing keeps
// its last records. The text is HTML (the page, or the page reduced), or lines of text (lean
// page text, the page report); HTML is told by its tags.
//
// Parts end only between blocks: in HTML after the end of a block element or before the
// start of one, never inside a table row; in text at a line start, best after a blank line,
// then before a heading or a list item. In the last half of a part's room the cut at the
// smallest nesting depth wins (a listing's cards are siblings at one depth), the latest among
// equals. A part cuts a line, a row, a tag or a word only when its whole room holds no
// better place.
//
// Each part's text opens with a header that tells the model where it is:
//     [Page title: Desk lamps – Lumen]
//     [Section: Lamps › Desk lamps]
//     [Page text: characters 96001–191240 of 523114]
//     (blank line)
// The title is the page's (HTML title, a "title:" line) or else its first heading; the
// section is the h1..h3 or "#".."###" headings in force where the part begins, outermost
// first. Each is plain text on one line (tags, character references, line breaks and control
// characters undone), cut to about 200 characters. The whole page, when it fits whole, has no
// position line. A header stays within a quarter of the limit: its items are cut shorter, and
// under a small limit it gives up its title and section, then its position.
//
// Each part after the first begins with the last block(s) of the one before, at most
// maxOverlap characters and an eighth of the limit, so that a record cut at a boundary
// appears whole in the next part (the caller drops the records that the two parts repeat).
// After a cut between blocks only whole blocks as wide as those are repeated, or nothing; an
// overlap that would leave the next part no block boundary within reach gives way.
class PageParts {
public:
    // Splits page[from, to) (to < 0: the end) into parts whose text is at most `limit`
    // characters each, in page order, covering the whole range. An empty range gives one
    // part with no page text; a limit below 1 counts as 1.
    static QList<PagePart> split(const QString& page, qsizetype limit, qsizetype from = 0,
                                 qsizetype to = -1);

    // 3 % of the model's 100,000 characters: a few listing cards.
    static constexpr qsizetype maxOverlap = 3000;
};

} // namespace tessivo
