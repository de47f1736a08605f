#include <tessivo/date_time.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace tessivo {

using namespace std::chrono;

Timestamp currentTime() {
    return time_point_cast<microseconds>(system_clock::now());
}

QString toIsoString(Timestamp instant) {
    const auto sinceEpoch = instant.time_since_epoch().count();
    // Floor division keeps instants before 1970 on the right millisecond.
    auto millis = sinceEpoch / 1000;
    auto micros = sinceEpoch % 1000;
    if (micros < 0) {
        micros += 1000;
        millis -= 1;
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

std::optional<Timestamp> parseIsoString(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)"
        R"((Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto match = pattern.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(match.capturedView(1).toInt(), match.capturedView(2).toInt(),
                     match.capturedView(3).toInt());
    const QTime time(match.capturedView(4).toInt(), match.capturedView(5).toInt(),
                     match.capturedView(6).isEmpty() ? 0 : match.capturedView(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    const QString fraction = match.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
    const qint64 fractionMicros = fraction.toLongLong();

    const QStringView zone = match.capturedView(8);
    QDateTime dateTime;
    if (zone.isEmpty()) {
        dateTime = QDateTime(date, time, Qt::LocalTime);
    } else {
        int offsetSeconds = 0;
        if (zone != u"Z" && zone != u"z") {
            const int sign = zone.front() == u'-' ? -1 : 1;
            const QString digits = zone.mid(1).toString().remove(u':');
            offsetSeconds = sign * (digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60);
        }
        dateTime = QDateTime(date, time, QTimeZone(offsetSeconds));
    }
    if (!dateTime.isValid())
        return std::nullopt;
    return Timestamp(microseconds(dateTime.toMSecsSinceEpoch() * 1000 + fractionMicros));
}

} // namespace tessivo
