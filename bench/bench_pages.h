/*
 * Builds synthetic HTML pages as UTF-8 bytes, from nothing but an index and a size. The index
 * picks one of three templates and is written into its texts, and a shared helper pads the
 * template with numbered rows up to the size. There is no state and no randomness, so the same
 * arguments give the same bytes in whichever process asks.
 */
#pragma once

// The engine benchmark's generated pages, shared with the page text benchmark.
#include <QByteArray>

namespace benchpages {

// Needs a non-empty unit, or the loop below would not end. Sizes count bytes. The page may pass
// the wanted size by less than one unit, since units are not cut.
inline QByteArray repeatToSize(const QByteArray& head, const QByteArray& unit,
                               const QByteArray& tail, int sizeKb) {
    // Room for the tail is set aside first: 20 KB with a 19-byte tail gives a target of 20480 - 19
    // = 20461.
    QByteArray page = head;
    const qsizetype target = qsizetype(sizeKb) * 1024 - tail.size();
    // QByteArray::replace edits in place, so each round works on a copy and the unit keeps its #
    // marks for the next number.
    for (int i = 0; page.size() < target; ++i)
        page += QByteArray(unit).replace("#", QByteArray::number(i));
    return page + tail;
}

// A realistic page of the given kind and size; the index makes every page's text unique, so
// the response cache never answers for another URL.
inline QByteArray generatePage(int index, int sizeKb) {
    const QByteArray id = QByteArray::number(index);
    // Index 7 gives 7 % 3 = 1, a conference page.
    switch (index % 3) {
    case 0:
        return repeatToSize(
            "<!DOCTYPE html><html><head><title>Product " + id +
                "</title>"
                "<script type=\"application/ld+json\">{\"@type\":\"Product\",\"name\":\"Lamp " +
                id +
                "\"}</script>"
                "</head><body><h1>Desk lamp " +
                id + "</h1><div class=\"price\">EUR 49.90</div><ul>",
            "<li class=\"spec\">Detail # of lamp " + id +
                ": brushed steel, 40 cm arm, "
                "warm white LED, 800 lumen, dimmable in five steps.</li>",
            "</ul></body></html>", sizeKb);
    case 1:
        return repeatToSize(
            "<!DOCTYPE html><html><head><title>Conference " + id +
                "</title></head><body>"
                "<h1>Data Days " +
                id + "</h1><div class=\"schedule\">",
            "<div class=\"session\"><span class=\"time\">09:#0</span><h3>Talk #</h3>"
            "<p class=\"speaker\">Speaker # of event " +
                id +
                "</p><p>An hour on pipelines, "
                "schemas and the cost of scraping at scale.</p></div>",
            "</div></body></html>", sizeKb);
    default:
        return repeatToSize(
            "<!DOCTYPE html><html><head><title>News " + id +
                "</title></head><body><article>"
                "<h1>Markets move on rates " +
                id + "</h1><p class=\"byline\">By A. Writer</p>",
            "<p>Paragraph # of story " + id +
                ". Analysts said the figures were in line with "
                "expectations, while traders looked ahead to next week's decision.</p>",
            "</article></body></html>", sizeKb);
    }
}

} // namespace benchpages
