#include "presentation/widgets/result_rows_model.h"

#include <QClipboard>
#include <QGuiApplication>

namespace veltrane {

using tessivo::Json;

namespace {

// Builds the parsed value like the library's own parser, except for numbers with a fraction
// or exponent, whose text is kept as a binary value: JSON text never holds one, so the mark
// cannot be mistaken for anything the model sent. Nesting is bounded as everywhere else that
// reads outside text.
class NumberTextKeeper : public nlohmann::json_sax<Json> {
public:
    explicit NumberTextKeeper(Json& result)
        : _result(result) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t, const string_t& text) override {
        return add(Json::binary(std::vector<std::uint8_t>(text.begin(), text.end())));
    }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& value) override {
        _key = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        if (const auto* parseError = dynamic_cast<const Json::parse_error*>(&error))
            throw *parseError;
        throw Json::parse_error::create(101, position, error.what(), nullptr);
    }

private:
    // Places a value in the open list or map, or as the whole result; returns where it went.
    Json* place(Json&& value) {
        if (_open.empty()) {
            _result = std::move(value);
            return &_result;
        }
        Json& parent = *_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& slot = parent[_key];
        slot = std::move(value);
        return &slot;
    }
    bool add(Json&& value) {
        place(std::move(value));
        return true;
    }
    bool open(Json&& container) {
        if (int(_open.size()) >= tessivo::maxJsonDepth)
            throw Json::parse_error::create(
                101, 0, "nesting deeper than " + std::to_string(tessivo::maxJsonDepth) + " levels",
                nullptr);
        _open.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        _open.pop_back();
        return true;
    }

    Json& _result;
    std::vector<Json*> _open;
    std::string _key;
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

// Compact JSON of a parsed value, each kept number written as the model wrote it.
void appendJson(const Json& value, std::string& out) {
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            out += Json(key).dump();
            out += ':';
            appendJson(member, out);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += ',';
            appendJson(value[i], out);
        }
        out += ']';
        break;
    }
    case Json::value_t::binary: {
        const auto& bytes = value.get_binary();
        out.append(bytes.begin(), bytes.end());
        break;
    }
    default:
        out += value.dump();
    }
}

QString compactText(const Json& value) {
    std::string out;
    appendJson(value, out);
    return tessivo::fromUtf8(out);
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
    _text = text;
    rebuild();
    emit textChanged();
}

void ResultRowsModel::setUrls(const QStringList& urls) {
    if (urls == _urls)
        return;
    _urls = urls;
    rebuild();
    emit urlsChanged();
}

void ResultRowsModel::rebuild() {
    beginResetModel();
    _rows.clear();
    _values.clear();
    _spoken.clear();
    try {
        _parsed = parseKeepingNumbers(_text);
        _raw = false;
        // One element per URL: each item's heading names its page.
        if (_parsed.is_array() && _urls.size() > 1 && qsizetype(_parsed.size()) == _urls.size())
            addArray(_parsed, 0, {}, _urls);
        else
            addValue(_parsed, 0);
    } catch (const Json::exception&) {
        _parsed = Json();
        _rows.clear();
        _values.clear();
        _spoken.clear();
        addRow({QStringLiteral("raw"), tr("Raw: %1").arg(_text), 0}, nullptr);
        _raw = true;
    }
    endResetModel();
}

void ResultRowsModel::addRow(Row row, const Json* value, QString spoken) {
    if (spoken.isNull())
        spoken = row.text;
    _rows.append(std::move(row));
    _values.append(value);
    _spoken.append(std::move(spoken));
}

void ResultRowsModel::addValue(const Json& value, int depth, const QString& context) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            const QString label = tessivo::fromUtf8(key).toUpper();
            // A key over a single value is said with it, not on its own.
            const bool leaf = !member.is_object() && !member.is_array();
            addRow({QStringLiteral("label"), label, depth}, &member,
                   leaf ? QStringLiteral("") : QString());
            addValue(member, depth + 1, label);
        }
    } else if (value.is_array()) {
        addArray(value, depth, context);
    } else {
        const QString text = leafText(value);
        addRow({QStringLiteral("value"), text, depth}, &value,
               context.isEmpty() ? text : context + QStringLiteral(": ") + text);
    }
}

void ResultRowsModel::addArray(const Json& array, int depth, const QString& context,
                               const QStringList& itemUrls) {
    const bool numbered = array.size() > 1;
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (i > 0)
            addRow({QStringLiteral("divider"), QString(), depth}, nullptr, QStringLiteral(""));
        const QString heading = numbered ? tr("ITEM %1").arg(i + 1) : QString();
        const QString url = itemUrls.value(qsizetype(i));
        if (numbered)
            addRow({QStringLiteral("heading"), heading, depth, url}, &array[i],
                   url.isEmpty() ? heading : heading + QStringLiteral(", ") + url);
        addValue(array[i], numbered ? depth + 1 : depth, numbered ? heading : context);
    }
}

QString ResultRowsModel::displayText(const Json& value) {
    return value.is_structured() ? compactText(value) : leafText(value);
}

QString ResultRowsModel::valueText(int row) const {
    const Json* value = _values.value(row);
    if (!value)
        return row >= 0 && row < _rows.size() && _raw ? _text : QString();
    return value->is_structured() ? compactText(*value) : leafText(*value);
}

QString ResultRowsModel::jsonText(int row) const {
    const Json* value = _values.value(row);
    if (!value)
        return row >= 0 && row < _rows.size() && _raw ? _text : QString();
    return compactText(*value);
}

void ResultRowsModel::copy(int row, bool asJson) const {
    QGuiApplication::clipboard()->setText(asJson ? jsonText(row) : valueText(row));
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
    case DetailRole:
        return row.detail;
    case SpokenRole:
        return _spoken.value(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> ResultRowsModel::roleNames() const {
    return {{KindRole, "kind"},
            {TextRole, "text"},
            {DepthRole, "depth"},
            {DetailRole, "detail"},
            {SpokenRole, "spoken"}};
}

} // namespace veltrane
