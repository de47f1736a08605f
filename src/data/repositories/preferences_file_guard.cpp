#include "data/repositories/preferences_file_guard.h"

#include <tessivo/exceptions.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QStringDecoder>
#include <algorithm>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane::preferences_file_guard {

namespace {

constexpr QFile::Permissions ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner |
                                               QFile::ExeOwner | QFile::ReadUser |
                                               QFile::WriteUser | QFile::ExeUser;

// A value QSettings keeps as "@Variant(...)" (or "@DateTime(...)") is a QDataStream that Qt
// decodes as soon as any key of its section is read, trusting every count it claims: a
// list that claims four billion items has Qt reserve room for them all, and lists nested
// deep enough exhaust the stack. This program never writes such values, so before QSettings
// sees a file, each one is walked here and must hold every byte it claims, in types whose
// layout is known.
class StreamedValue {
public:
    explicit StreamedValue(QByteArrayView bytes) : _bytes(bytes) {}

    // version4: the Qt 4.0 stream "@Variant(" uses; else the Qt 5.6 one of "@DateTime(".
    bool holdsWhatItClaims(bool version4) { return variant(version4, 0); }

private:
    static constexpr int deepest = 32;

    bool take(qsizetype count) {
        if (count < 0 || count > _bytes.size() - _at)
            return false;
        _at += count;
        return true;
    }

    bool count(quint32& value) {
        if (_bytes.size() - _at < 4)
            return false;
        const auto* p = reinterpret_cast<const uchar*>(_bytes.data() + _at);
        value = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
        _at += 4;
        return true;
    }

    // A QString or QByteArray: its length in bytes, all of them present (or the null mark).
    bool text() {
        quint32 length = 0;
        if (!count(length))
            return false;
        return length == 0xFFFFFFFF || take(qsizetype(length));
    }

    // Every item needs at least minimum bytes, so a count above what is left is a lie.
    bool items(quint32& n, qsizetype minimum) {
        return count(n) && qsizetype(n) <= (_bytes.size() - _at) / minimum;
    }

    bool variant(bool version4, int depth) {
        quint32 type = 0;
        if (depth > deepest || !count(type))
            return false;
        if (!version4 && !take(1)) // the null flag
            return false;
        quint32 n = 0;
        switch (type) {
        case 0: // invalid; the Qt 4 stream still carries an empty text
            return !version4 || text();
        case 1: // bool
            return take(1);
        case 2: // int
        case 3: // uint
            return take(4);
        case 4: // long long
        case 5: // unsigned long long
        case 6: // double
            return take(8);
        case 7: // QChar
            return take(2);
        case 8:  // QVariantMap
        case 28: // QVariantHash
            if (!items(n, 8))
                return false;
            for (quint32 i = 0; i < n; ++i)
                if (!text() || !variant(version4, depth + 1))
                    return false;
            return true;
        case 9: // QVariantList
            if (!items(n, 4))
                return false;
            for (quint32 i = 0; i < n; ++i)
                if (!variant(version4, depth + 1))
                    return false;
            return true;
        case 10: // QString
        case 12: // QByteArray
            return text();
        case 11: // QStringList
            if (!items(n, 4))
                return false;
            for (quint32 i = 0; i < n; ++i)
                if (!text())
                    return false;
            return true;
        case 127:  // a type by name, Qt 4
        case 1024: // a type by name, Qt 5
        {
            const qsizetype start = _at + 4;
            if (!text())
                return false;
            // A name Qt does not know stops the decoding; a known one would be read by
            // code whose layout is not checked here.
            const QByteArray name = _bytes.sliced(start, _at - start).toByteArray();
            return !QMetaType::fromName(name).isValid();
        }
        default:
            return false;
        }
    }

    QByteArrayView _bytes;
    qsizetype _at = 0;
};

// The items of one stored value with its escapes undone, as QSettings reads them: split at
// commas outside quotes, blanks before an item skipped.
QStringList storedItems(QByteArrayView value) {
    const auto digitOf = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    static constexpr std::pair<char, char16_t> named[] = {
        {'a', u'\a'}, {'b', u'\b'}, {'f', u'\f'},  {'n', u'\n'},  {'r', u'\r'},  {'t', u'\t'},
        {'v', u'\v'}, {'"', u'"'},  {'?', u'?'}, {'\'', u'\''}, {'\\', u'\\'}};
    QStringList items;
    QString item;
    bool quoted = false;
    bool skipBlanks = true;
    qsizetype i = 0;
    const qsizetype size = value.size();
    while (i < size) {
        const char c = value[i];
        if (skipBlanks && (c == ' ' || c == '\t')) {
            ++i;
            continue;
        }
        skipBlanks = false;
        if (c == '\\') {
            if (++i >= size)
                break;
            const char escaped = value[i++];
            const auto* match = std::find_if(std::begin(named), std::end(named),
                                             [&](const auto& pair) { return pair.first == escaped; });
            if (match != std::end(named)) {
                item += QChar(match->second);
            } else if (escaped == 'x' || (escaped >= '0' && escaped <= '7')) {
                const int base = escaped == 'x' ? 16 : 8;
                char16_t code = escaped == 'x' ? 0 : char16_t(escaped - '0');
                bool any = escaped != 'x';
                for (; i < size; ++i) {
                    const int digit = digitOf(value[i]);
                    if (digit < 0 || digit >= base)
                        break;
                    code = char16_t(code * base + digit);
                    any = true;
                }
                if (any)
                    item += QChar(code);
            }
            continue; // any other escaped character is dropped
        }
        if (c == '"') {
            ++i;
            quoted = !quoted;
            skipBlanks = !quoted;
            continue;
        }
        if (c == ',' && !quoted) {
            items << std::exchange(item, {});
            ++i;
            skipBlanks = true;
            continue;
        }
        qsizetype end = i + 1;
        while (end < size && value[end] != '\\' && value[end] != '"' && value[end] != ',')
            ++end;
        item += QString::fromUtf8(value.sliced(i, end - i));
        i = end;
    }
    items << item;
    return items;
}

// Whether every value in the file that QSettings would decode as a data stream holds what
// it claims.
bool streamedValuesHoldWhatTheyClaim(const QByteArray& bytes) {
    // An item can start with "@" only through a literal one or a numeric escape.
    const bool numericEscape =
        std::adjacent_find(bytes.cbegin(), bytes.cend(), [](char a, char b) {
            return a == '\\' && (b == 'x' || (b >= '0' && b <= '7'));
        }) != bytes.cend();
    if (!numericEscape && !bytes.contains('@'))
        return true;
    // A backslash before the line break carries a value on to the next line.
    QByteArray joined = bytes;
    joined.replace("\\\r\n", "").replace("\\\n", "").replace("\\\r", "");
    for (const QByteArray& line : joined.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        for (const QString& item : storedItems(line.sliced(equals + 1))) {
            // Checked whatever follows it: QSettings drops trailing blanks before it looks
            // for the closing parenthesis.
            const bool version4 = item.startsWith(QLatin1String("@Variant("));
            if (!version4 && !item.startsWith(QLatin1String("@DateTime(")))
                continue;
            const QByteArray stream = QStringView(item).sliced(version4 ? 9 : 10).toLatin1();
            if (!StreamedValue(stream).holdsWhatItClaims(version4))
                return false;
        }
    }
    return true;
}

// Why the bytes cannot be a preferences file, or an empty text.
QString unreadableReason(const QByteArray& bytes) {
    if (bytes.contains('\0'))
        return QStringLiteral("it holds binary data");
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder(bytes);
    if (decoder.hasError())
        return QStringLiteral("it is not UTF-8 text");
    if (!streamedValuesHoldWhatTheyClaim(bytes))
        return QStringLiteral("it holds a stored value that claims more than it holds");
    return {};
}

} // namespace

void preparePrivateFile(const QString& file) {
    const QString folder = QFileInfo(file).path();
    QDir().mkpath(folder);
    QFile(folder).setPermissions(ownerOnlyFolder);
    // Made by hand: QSettings creates a new file with the process's umask (0644 as a rule).
    const int created = ::open(QFile::encodeName(file).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (created >= 0)
        ::close(created);
}

void setAsideIfUnreadable(const QString& file, bool formatError) {
    QFile stored(file);
    if (!stored.exists() || !stored.open(QIODevice::ReadOnly))
        return;
    QString reason = unreadableReason(stored.readAll());
    stored.close();
    if (reason.isEmpty() && formatError)
        reason = QStringLiteral("it is not a valid INI file");
    if (reason.isEmpty())
        return;
    const QString aside =
        file + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!QFile::rename(file, aside))
        throw tessivo::PlainException(
            QStringLiteral("Could not read the preferences file %1: %2; it is left untouched")
                .arg(file, reason));
    throw tessivo::PlainException(
        QStringLiteral("Could not read the preferences file %1: %2. It was kept as %3, and a "
                       "new preferences file is started")
            .arg(file, reason, aside));
}

void requireLockablePath(const QString& lockPath, const QString& file) {
    if (QFileInfo(lockPath).isDir())
        throw tessivo::PlainException(
            QStringLiteral("Could not change the preferences file %1: %2 should be a lock file "
                           "but is a folder; remove it and try again")
                .arg(file, lockPath));
}

} // namespace veltrane::preferences_file_guard
