#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// The scrape page's URL lines, one text each, as typed; never empty (one blank line at least).
// Keeps a running count of the lines that hold a URL, so that adding 10,000 lines costs no
// recount, and takes many lines at once in one insertion. A line whose page failed in the
// last run carries the reason until it is edited or the lines change.
class UrlListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The lines holding a URL (blank ones left out).
    Q_PROPERTY(int filledCount READ filledCount NOTIFY filledCountChanged)

public:
    enum Role { TextRole = Qt::UserRole, ProblemRole };
    Q_ENUM(Role)

    explicit UrlListModel(QObject* parent = nullptr);

    int count() const { return int(_lines.size()); }
    int filledCount() const { return _filled; }
    const QStringList& lines() const { return _lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    // Every line's text, in order, as typed.
    Q_INVOKABLE QStringList texts() const { return _lines; }
    Q_INVOKABLE QString text(int row) const { return _lines.value(row); }
    Q_INVOKABLE void setText(int row, const QString& text);
    Q_INVOKABLE void append(const QString& text = {});
    Q_INVOKABLE void remove(int row);
    // Back to one line holding `text`.
    Q_INVOKABLE void reset(const QString& text = {});
    // Every line replaced by `lines` (one blank line when there are none), in one go.
    Q_INVOKABLE void setLines(QStringList lines);
    // Text with several lines pasted into line `row`: its first line stays there, trimmed,
    // every further non-blank line becomes a line of its own below it, trimmed, duplicates
    // kept. Gives the row of the last line it made.
    Q_INVOKABLE int splitLines(int row, const QString& text);
    // `urls` after the lines that hold one; blank lines go. One insertion, however many.
    void addUrls(QStringList urls);
    // Marks line `row` with why its page failed; an empty text clears the mark.
    Q_INVOKABLE void setProblem(int row, const QString& problem);
    Q_INVOKABLE void clearProblems();
    Q_INVOKABLE QString problem(int row) const { return _problems.value(row); }

signals:
    void countChanged();
    void filledCountChanged();

private:
    void insertLines(int row, QStringList lines);
    void setFilled(int filled);

    QStringList _lines;
    int _filled = 0;
    QHash<int, QString> _problems; // by row
};

} // namespace veltrane
