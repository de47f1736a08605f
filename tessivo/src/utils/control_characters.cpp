/*
 * Finds control characters and makes them visible, and shortens long text, so that strings from
 * elsewhere can be put into messages.
 */
#include <tessivo/control_characters.h>

namespace tessivo {

bool isControlCharacter(char16_t c) {
    // Covers the C0 range, DEL (0x7f) and the C1 range up to 0x9f.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool hasControlCharacter(QStringView text) {
    for (const QChar c : text) {
        if (isControlCharacter(c.unicode()))
            return true;
    }
    return false;
}

QString escapeControlCharacters(QStringView text) {
    if (!hasControlCharacter(text))
        return text.toString();
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!isControlCharacter(code) || code == u'\t' || code == u'\n')
            escaped += c;
        else if (code < 0x80)
            escaped += QStringLiteral("\\x%1").arg(int(code), 2, 16, QLatin1Char('0'));
        else
            escaped += QStringLiteral("\\u%1").arg(int(code), 4, 16, QLatin1Char('0'));
    }
    return escaped;
}

QString shortenedForMessage(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    // The limit counts UTF-16 units without the ellipsis, so the result can be limit + 1 long.
    qsizetype cut = limit;
    // Never split a surrogate pair.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace tessivo
