#include "utils/json_text.h"

namespace tessivo {

QString compactJson(const Json& value)
{
    return fromUtf8(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString plainText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    case Json::value_t::string:
        return fromUtf8(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::array: {
        QStringList items;
        for (const auto& item : value)
            items << plainText(item);
        return bracketList(items);
    }
    case Json::value_t::object: {
        QStringList entries;
        for (const auto& [key, item] : value.items())
            entries << fromUtf8(key) + QStringLiteral(": ") + plainText(item);
        return u'{' + entries.join(QStringLiteral(", ")) + u'}';
    }
    default:
        return compactJson(value);
    }
}

QString bracketList(const QStringList& items)
{
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

} // namespace tessivo
