#include <tessivo/date_time.h>

#include <QDateTime>
#include <QRegularExpression>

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

namespace {

struct Clock24 {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    qint64 micros = 0;
};

std::optional<sys_days> dateOf(const QRegularExpressionMatch& match) {
    const year_month_day date{year(match.capturedView(1).toInt()),
                              month(match.capturedView(2).toUInt()),
                              day(match.capturedView(3).toUInt())};
    if (!date.ok())
        return std::nullopt;
    return sys_days(date);
}

// 24:00 (with nothing after it but zeros) is the midnight that ends the day.
std::optional<Clock24> timeOf(const QRegularExpressionMatch& match) {
    Clock24 time{match.capturedView(4).toInt(), match.capturedView(5).toInt(),
                 match.capturedView(6).toInt(),
                 match.captured(7).left(6).leftJustified(6, QLatin1Char('0')).toLongLong()};
    const bool endOfDay =
        time.hours == 24 && time.minutes == 0 && time.seconds == 0 && time.micros == 0;
    if ((time.hours > 23 && !endOfDay) || time.minutes > 59 || time.seconds > 59)
        return std::nullopt;
    return time;
}

// "Z", "+02", "-0530" or "+05:30" as seconds east of UTC.
std::optional<int> offsetOf(QStringView zone) {
    zone = zone.trimmed();
    if (zone.compare(u"Z", Qt::CaseInsensitive) == 0)
        return 0;
    const int hours = zone.mid(1, 2).toInt();
    const int minutes = zone.size() > 3 ? zone.right(2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return (zone.front() == u'-' ? -1 : 1) * (hours * 3600 + minutes * 60);
}

// Seconds east of UTC of the local wall time given as seconds since the epoch. A wall time
// that a clock change skips takes the offset in force before the change, which moves it
// forward across the gap, as a wall clock does.
int localOffset(qint64 wallSeconds) {
    const qint64 days = wallSeconds / 86400 - (wallSeconds % 86400 < 0 ? 1 : 0);
    const QDate date = QDate::fromJulianDay(days + 2440588);
    const QTime time = QTime(0, 0).addSecs(int(wallSeconds - days * 86400));
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local.offsetFromUtc();
    return QDateTime::fromSecsSinceEpoch(wallSeconds - 86400, Qt::UTC)
        .toLocalTime()
        .offsetFromUtc();
}

} // namespace

std::optional<Timestamp> parseIsoString(QStringView text) {
    // The forms general ISO-8601 parsers read: basic or extended, a date alone, hours with
    // or without minutes and seconds, any fraction, and a zone of Z or an offset.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[Zz]| ?[+-]\d\d(?::?\d\d)?)?)?$)"));
    const auto match = pattern.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const auto date = dateOf(match);
    const auto time = timeOf(match);
    const auto offset = match.hasCaptured(8) ? offsetOf(match.capturedView(8)) : std::nullopt;
    if (!date || !time || (match.hasCaptured(8) && !offset))
        return std::nullopt;

    const seconds wall = date->time_since_epoch() + hours(time->hours) + minutes(time->minutes) +
                         seconds(time->seconds);
    const int east = offset ? *offset : localOffset(wall.count());
    return Timestamp(wall - seconds(east) + microseconds(time->micros));
}

} // namespace tessivo
