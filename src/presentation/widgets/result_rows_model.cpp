#include "presentation/widgets/result_rows_model.h"

namespace veltrane {

using tessivo::Json;

namespace {

// Builds the parsed value like the library's own parser, except for numbers with a fraction
// or exponent, whose text is kept as a binary value: JSON text never holds one, so the mark
// cannot be mistaken for anything the model sent.
class NumberTextKeeper {
public:
    explicit NumberTextKeeper(Json& result)
        : _dom(result) {}

    bool null() { return _dom.null(); }
    bool boolean(bool value) { return _dom.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return _dom.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return _dom.number_unsigned(value); }
    bool number_float(Json::number_float_t, const std::string& text) {
        Json::binary_t bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
        return _dom.binary(bytes);
    }
    bool string(std::string& value) { return _dom.string(value); }
    bool binary(Json::binary_t& value) { return _dom.binary(value); }
    bool start_object(std::size_t size) { return _dom.start_object(size); }
    bool key(std::string& value) { return _dom.key(value); }
    bool end_object() { return _dom.end_object(); }
    bool start_array(std::size_t size) { return _dom.start_array(size); }
    bool end_array() { return _dom.end_array(); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) {
        return _dom.parse_error(position, token, error);
    }

private:
    nlohmann::detail::json_sax_dom_parser<Json> _dom;
};

QString leafText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return tessivo::fromUtf8(value.get_ref<const std::string&>());
    case Json::value_t::binary: {
        const auto& bytes = value.get_binary();
        return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                                   qsizetype(bytes.size()));
    }
    default:
        return tessivo::fromUtf8(value.dump());
    }
}

} // namespace

Json ResultRowsModel::parseKeepingNumbers(const QString& text) {
    Json result;
    NumberTextKeeper keeper(result);
    Json::sax_parse(tessivo::toUtf8(text), &keeper);
    return result;
}

void ResultRowsModel::setText(const QString& text) {
    if (text == _text && !_rows.isEmpty())
        return;
    beginResetModel();
    _text = text;
    _rows.clear();
    _spoken.clear();
    try {
        addValue(parseKeepingNumbers(text), 0);
        _raw = false;
    } catch (const Json::exception&) {
        _rows.clear();
        _spoken.clear();
        addRow({QStringLiteral("raw"), tr("Raw: %1").arg(text), 0}, {});
        _raw = true;
    }
    endResetModel();
    emit textChanged();
}

void ResultRowsModel::addRow(Row row, QString spoken) {
    if (spoken.isNull())
        spoken = row.text;
    _rows.append(std::move(row));
    _spoken.append(std::move(spoken));
}

void ResultRowsModel::addValue(const Json& value, int depth, const QString& context) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            const QString label = tessivo::fromUtf8(key).toUpper();
            // A key over a single value is said with it, not on its own.
            const bool leaf = !member.is_object() && !member.is_array();
            addRow({QStringLiteral("label"), label, depth}, leaf ? QStringLiteral("") : QString());
            addValue(member, depth + 1, label);
        }
    } else if (value.is_array()) {
        addArray(value, depth, context);
    } else {
        const QString text = leafText(value);
        addRow({QStringLiteral("value"), text, depth},
               context.isEmpty() ? text : context + QStringLiteral(": ") + text);
    }
}

void ResultRowsModel::addArray(const Json& array, int depth, const QString& context) {
    const bool numbered = array.size() > 1;
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (i > 0)
            addRow({QStringLiteral("divider"), QString(), depth}, QStringLiteral(""));
        const QString heading = numbered ? tr("ITEM %1").arg(i + 1) : QString();
        if (numbered)
            addRow({QStringLiteral("heading"), heading, depth}, {});
        addValue(array[i], numbered ? depth + 1 : depth, numbered ? heading : context);
    }
}

int ResultRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ResultRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row& row = _rows[index.row()];
    switch (role) {
    case KindRole:
        return row.kind;
    case TextRole:
        return row.text;
    case DepthRole:
        return row.depth;
    case SpokenRole:
        return _spoken[index.row()];
    default:
        return {};
    }
}

QHash<int, QByteArray> ResultRowsModel::roleNames() const {
    return {{KindRole, "kind"}, {TextRole, "text"}, {DepthRole, "depth"}, {SpokenRole, "spoken"}};
}

} // namespace veltrane
