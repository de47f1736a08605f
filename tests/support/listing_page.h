#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// A listing page of `cards` product cards, each an <article> with a name ("Product 1" on),
// a price ("EUR 10.50" on, one euro more per card) and a link ("/products/1" on), after a
// heading and a navigation that are not cards. With `sizeKb`, every card carries the same
// amount of filler text (after "Lamp N.", so no two are alike) so that the page reaches about
// that size.
QByteArray listingPage(int cards, int sizeKb = 0);
// One page of a listing over several: cards `first` to first + cards - 1, `inHead` inside the
// head (a <link rel="next">), `afterCards` after the grid (the pagination).
QByteArray listingPage(int first, int cards, const QByteArray& inHead,
                       const QByteArray& afterCards);

// The expected values of card `number` (from 1).
QString listingCardName(int number);
double listingCardPrice(int number);
QString listingCardPath(int number);

} // namespace testsupport
