/*
 * Reduces an error text to one readable line.
 */
#include "domain/entities/failure_reason.h"

#include <QRegularExpression>

namespace veltrane {

QString failureReason(const QString& errorText, const QString& apiKey) {
    static const QRegularExpression className(
        QStringLiteral("\\b[A-Z][A-Za-z]*(Exception|Error): "));
    QString line = errorText.section(u'\n', 0, 0);
    line.remove(className);
    // An empty key would match between all the characters and fill the line with asterisks.
    if (!apiKey.isEmpty())
        line.replace(apiKey, QStringLiteral("***"));
    return line.trimmed();
}

} // namespace veltrane
