// Any page text, limit and range through the splitter: whatever the page holds, the parts
// must keep every promise the caller relies on.
#include "fuzz_input.h"
#include "utils/page_parts.h"

#include <tessivo/control_characters.h>

namespace {

void require(bool promise) {
    if (!promise)
        __builtin_trap();
}

qsizetype number(const uint8_t* data) {
    return qsizetype(data[0]) | qsizetype(data[1]) << 8;
}

// The header is bracketed lines and a blank line, whatever the title or headings held.
void requireWellFormedHeader(QStringView header) {
    if (header.isEmpty())
        return;
    require(header.endsWith(u"]\n\n"));
    for (const QStringView line : header.chopped(2).split(u'\n')) {
        require(line.startsWith(u'[') && line.endsWith(u']'));
        require(!tessivo::hasControlCharacter(line));
    }
}

} // namespace

// The first six bytes are the limit (1..5000) and the range's two ends; the rest is the page.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t head = 6;
    if (size < head)
        return 0;
    const QString page = fuzz::utf8(fuzz::bytes(data + head, size - head));
    const qsizetype limit = 1 + number(data) % 5000;
    const qsizetype from = number(data + 2) % (page.size() + 1);
    const qsizetype end = number(data + 4) % (page.size() + 2); // past the end: to < 0
    const qsizetype to = end > page.size() || end < from ? -1 : end;

    const QList<tessivo::PagePart> parts = tessivo::PageParts::split(page, limit, from, to);

    require(!parts.isEmpty());
    require(parts.first().begin == from && parts.last().end == (to < 0 ? page.size() : to));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const tessivo::PagePart& part = parts[i];
        require(part.begin <= part.end && part.text.size() <= limit);
        const QStringView text = QStringView(part.text);
        const QStringView piece = QStringView(page).mid(part.begin, part.end - part.begin);
        require(text.endsWith(piece));
        requireWellFormedHeader(text.chopped(piece.size()));
        if (i == 0)
            continue;
        const tessivo::PagePart& before = parts[i - 1];
        require(part.begin > before.begin && part.begin <= before.end);
        require(part.end > before.end);
        require(before.end - part.begin <= tessivo::PageParts::maxOverlap);
    }
    return 0;
}
