#pragma once

#include <QString>
#include <QStringView>

namespace tessivo {

// Text from pages, the model or a stored file may hold terminal escape sequences (colours,
// window titles, OSC 52 clipboard writes) or line breaks that end an HTTP header. These
// helpers keep such text inert where it would act.

// C0 controls (tab and line breaks included), DEL and the C1 controls.
bool isControlCharacter(char16_t c);
bool hasControlCharacter(QStringView text);

// The text with every control character other than tab and line feed written as \xHH
// (\u00HH for the C1 range), so that it shows instead of acting on a terminal or a log.
QString escapeControlCharacters(QStringView text);

// The text cut to `limit` UTF-16 code units, with "…" when something was cut: a 100 KB URL
// or page body in a message helps nobody.
QString shortenedForMessage(const QString& text, qsizetype limit = 200);

} // namespace tessivo
