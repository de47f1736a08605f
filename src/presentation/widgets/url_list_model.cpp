/*
 * Holds the URL lines in a string list and keeps two things in step with it: the number of
 * non-blank lines and the failure reasons, keyed by row. An edit works out how many filled lines
 * it adds or takes away and passes the new total to setFilled(), which signals only a real change.
 * Whatever moves rows drops the reasons first. Inserting, removing and resetting go through the
 * base class's begin and end calls, which attached views rely on, and countChanged follows from
 * their signals. The list is never left empty.
 */
#include "presentation/widgets/url_list_model.h"

#include <QRegularExpression>
#include <algorithm>

namespace veltrane {

namespace {

bool holdsUrl(const QString& line) {
    return !line.trimmed().isEmpty();
}

int filledIn(const QStringList& lines) {
    return int(std::count_if(lines.begin(), lines.end(), holdsUrl));
}

} // namespace

// Starts with one blank line, which agrees with _filled being 0. Hanging countChanged on the base
// class's signals means that code adding or removing rows need not emit it.
UrlListModel::UrlListModel(QObject* parent)
    : QAbstractListModel(parent)
    , _lines{QString()} {
    connect(this, &QAbstractItemModel::rowsInserted, this, &UrlListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &UrlListModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &UrlListModel::countChanged);
}

int UrlListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant UrlListModel::data(const QModelIndex& index, int role) const {
    // Turns away an index of another model or a row out of range, so at() below stays within the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == TextRole || role == Qt::DisplayRole || role == Qt::EditRole)
        return _lines.at(index.row());
    if (role == ProblemRole)
        return _problems.value(index.row());
    return {};
}

bool UrlListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        (role != TextRole && role != Qt::EditRole))
        return false;
    setText(index.row(), value.toString());
    return true;
}

QHash<int, QByteArray> UrlListModel::roleNames() const {
    return {{TextRole, "text"}, {ProblemRole, "problem"}};
}

void UrlListModel::setFilled(int filled) {
    if (filled == _filled)
        return;
    _filled = filled;
    emit filledCountChanged();
}

void UrlListModel::setText(int row, const QString& text) {
    if (row < 0 || row >= count() || _lines[row] == text)
        return;
    // Worked out before the old text is overwritten: blank to "a.com" gives +1, "a.com" to blank
    // gives -1, one URL to another gives 0.
    const int change = int(holdsUrl(text)) - int(holdsUrl(_lines[row]));
    _lines[row] = text;
    const QModelIndex changed = index(row);
    // An edited line is a new page: the old reason no longer applies.
    if (_problems.remove(row))
        emit dataChanged(changed, changed, {TextRole, ProblemRole});
    else
        emit dataChanged(changed, changed, {TextRole});
    setFilled(_filled + change);
}

void UrlListModel::insertLines(int row, QStringList lines) {
    if (lines.isEmpty())
        return;
    // The marks name rows; once rows move they would name the wrong ones.
    clearProblems();
    // Counted now, because the lines are moved away below.
    const int filled = filledIn(lines);
    // Both ends are inclusive: two lines at row 3 announce rows 3 to 4.
    beginInsertRows({}, row, row + int(lines.size()) - 1);
    // At the end the whole list is appended at once; elsewhere each line goes in at row + i, which
    // keeps their order.
    if (row == count())
        _lines.append(std::move(lines));
    else
        for (qsizetype i = 0; i < lines.size(); ++i)
            _lines.insert(row + i, std::move(lines[i]));
    endInsertRows();
    setFilled(_filled + filled);
}

void UrlListModel::append(const QString& text) {
    insertLines(count(), {text});
}

void UrlListModel::remove(int row) {
    if (row < 0 || row >= count())
        return;
    // The last line is blanked, not removed, so that one line remains; setText() also corrects the
    // filled count and drops the mark.
    if (count() == 1) {
        setText(0, QString());
        return;
    }
    clearProblems();
    const bool filled = holdsUrl(_lines[row]);
    beginRemoveRows({}, row, row);
    _lines.removeAt(row);
    endRemoveRows();
    setFilled(_filled - int(filled));
}

void UrlListModel::reset(const QString& text) {
    setLines({text});
}

void UrlListModel::setLines(QStringList lines) {
    if (lines.isEmpty())
        lines << QString();
    const int filled = filledIn(lines);
    _problems.clear();
    beginResetModel();
    _lines = std::move(lines);
    endResetModel();
    setFilled(filled);
}

int UrlListModel::splitLines(int row, const QString& text) {
    if (row < 0 || row >= count())
        return row;
    // The two-character break comes first, or a Windows line end would count as two breaks.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // Splitting gives at least one part, even for empty text, so takeFirst() has something to
    // take. Pasting "a", a blank line and "b" into row 2 leaves "a" there, puts "b" in row 3 and
    // returns 3.
    QStringList parts = text.split(lineBreak);
    setText(row, parts.takeFirst().trimmed());
    // Said even when the first line is what the row held: the field still shows the paste.
    emit dataChanged(index(row), index(row), {TextRole});
    QStringList further;
    for (const QString& part : std::as_const(parts)) {
        if (holdsUrl(part))
            further << part.trimmed();
    }
    const int added = int(further.size());
    insertLines(row + 1, std::move(further));
    return row + added;
}

void UrlListModel::addUrls(QStringList urls) {
    if (_filled == 0) {
        // Only blank lines: replaced in one go.
        setLines(std::move(urls));
        return;
    }
    clearProblems();
    // Goes from the bottom up, so a removal does not shift the rows still to be looked at. Only
    // blank lines go, so _filled stays right, and it is above 0 here, so a line remains.
    for (int row = count() - 1; row >= 0; --row) {
        if (!holdsUrl(_lines[row])) {
            beginRemoveRows({}, row, row);
            _lines.removeAt(row);
            endRemoveRows();
        }
    }
    insertLines(count(), std::move(urls));
}

void UrlListModel::setProblem(int row, const QString& problem) {
    // An unmarked row reads as empty text, so clearing it again emits nothing.
    if (row < 0 || row >= count() || _problems.value(row) == problem)
        return;
    if (problem.isEmpty())
        _problems.remove(row);
    else
        _problems.insert(row, problem);
    emit dataChanged(index(row), index(row), {ProblemRole});
}

void UrlListModel::clearProblems() {
    // The rows are copied and the marks cleared before any signal, so a view that reads back on
    // dataChanged finds no reason left.
    const QList<int> rows = _problems.keys();
    _problems.clear();
    for (const int row : rows)
        emit dataChanged(index(row), index(row), {ProblemRole});
}

} // namespace veltrane
