/*
 * Builds HTML listing pages for tests from a fixed head, numbered product cards and a fixed tail.
 * The values in a card come from three small functions of its number, which tests also call for
 * their expectations, so page and expectation agree. One overload pads the cards to reach a page
 * size; the other gives a slice of a longer listing with extra markup in the head and after the
 * grid.
 */
#include "listing_page.h"

namespace testsupport {

namespace {

const QByteArray head = "<!DOCTYPE html><html><head><title>Lamps - Lumen Store</title></head>"
                        "<body><nav><a href=\"/\">Home</a> <a href=\"/lamps\">Lamps</a></nav>"
                        "<h1>Desk lamps</h1><main class=\"grid\">";
const QByteArray tail = "</main><footer><p>Lumen Store</p></footer></body></html>";

QByteArray card(int number, const QByteArray& filler) {
    return "<article class=\"card\"><h3 class=\"name\">" + listingCardName(number).toUtf8() +
           "</h3><span class=\"price\">EUR " +
           QByteArray::number(listingCardPrice(number), 'f', 2) +
           "</span><a class=\"link\" href=\"" + listingCardPath(number).toUtf8() +
           "\">View</a><p class=\"blurb\">Lamp " + QByteArray::number(number) + ". " + filler +
           "</p></article>";
}

} // namespace

QString listingCardName(int number) {
    return QStringLiteral("Product %1").arg(number);
}

double listingCardPrice(int number) {
    return 9.5 + number;
}

QString listingCardPath(int number) {
    return QStringLiteral("/products/%1").arg(number);
}

QByteArray listingPage(int cards, int sizeKb) {
    QByteArray filler = "A sturdy lamp with a weighted base.";
    // Sized with the last card, whose number has the most digits, so the estimate is never below
    // the real unpadded size.
    const qsizetype bare = head.size() + tail.size() + cards * (card(cards, filler).size());
    const qsizetype wanted = qsizetype(sizeKb) * 1024;
    if (cards > 0 && wanted > bare) {
        const QByteArray sentence = " Brushed steel arm, warm white light, five dimming steps.";
        const qsizetype perCard = (wanted - bare) / cards;
        // One repetition more than the division gives, so that left() has enough text to cut at
        // exactly perCard bytes.
        filler += sentence.repeated(perCard / sentence.size() + 1).left(perCard);
    }
    QByteArray page = head;
    for (int number = 1; number <= cards; ++number)
        page += card(number, filler);
    return page + tail;
}

QByteArray listingPage(int first, int cards, const QByteArray& inHead,
                       const QByteArray& afterCards) {
    QByteArray page = head;
    page.replace("</head>", inHead + "</head>");
    for (int number = first; number < first + cards; ++number)
        page += card(number, "A sturdy lamp with a weighted base.");
    page += "</main>" + afterCards;
    return page + tail.mid(tail.indexOf("<footer>"));
}

} // namespace testsupport
