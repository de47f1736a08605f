/*
 * Looks for control characters in an API key and explains the first one found in words for the
 * user. apiKeyProblem builds the message from the character's name and position, adding a hint
 * when trimming the key would be enough; requireUsableApiKey turns a message into an exception.
 */
#include "domain/entities/api_key_check.h"

#include <tessivo/control_characters.h>

#include <stdexcept>

namespace veltrane {

namespace {

QString characterName(char16_t c) {
    switch (c) {
    case u'\n':
        return QStringLiteral("a line feed");
    case u'\r':
        return QStringLiteral("a carriage return");
    case u'\t':
        return QStringLiteral("a tab");
    case 0:
        return QStringLiteral("a NUL character");
    default:
        // Pads the hexadecimal code to four digits: 0x1b becomes "1b", "001b", then "001B". Only
        // the digits are put in upper case.
        return QStringLiteral("the control character U+") +
               QString::number(int(c), 16).rightJustified(4, u'0').toUpper();
    }
}

bool isSurroundingSpace(QChar c) {
    return c.isSpace() || tessivo::isControlCharacter(c.unicode());
}

} // namespace

QString apiKeyProblem(const QString& key) {
    qsizetype first = -1;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (tessivo::isControlCharacter(key.at(i).unicode())) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return {};

    QString where;
    // The end is tested first, so a lone control character is reported "at the end". Other
    // positions count from 1: index 3 reads "at character 4".
    if (first == key.size() - 1)
        where = QStringLiteral("at the end");
    else if (first == 0)
        where = QStringLiteral("at the start");
    else
        where = QStringLiteral("at character %1").arg(first + 1);
    QString text = QStringLiteral("The API key contains a line break or a control character "
                                  "(%1 %2)")
                       .arg(characterName(key.at(first).unicode()), where);

    // Only white space around the key: most likely copied along with it.
    qsizetype start = 0;
    qsizetype end = key.size();
    while (start < end && isSurroundingSpace(key.at(start)))
        ++start;
    while (end > start && isSurroundingSpace(key.at(end - 1)))
        --end;
    // For "\tabc\n" the range is 1 to 4, leaving "abc", so the hint is added. A key of nothing but
    // white space leaves an empty range and gets no hint.
    if (start < end && !tessivo::hasControlCharacter(QStringView(key).mid(start, end - start)))
        text += QStringLiteral(": it seems white space around the key was copied with it; "
                               "remove it and try again");
    return text;
}

void requireUsableApiKey(const QString& key) {
    const QString problem = apiKeyProblem(key);
    if (!problem.isEmpty())
        throw std::invalid_argument(problem.toStdString());
}

} // namespace veltrane
