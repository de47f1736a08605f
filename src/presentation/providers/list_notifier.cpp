/*
 * Owns the list model that its subclasses fill with rows, and adds the signals QML needs beside
 * the model's own: the row count and short messages.
 */
#include "presentation/providers/list_notifier.h"

#include "presentation/providers/app_state.h"

namespace veltrane {

ListNotifier::ListNotifier(AppState& state, QHash<int, QByteArray> roleNames, Delay delay)
    : AsyncNotifier(std::move(delay), &state)
    , _state(state)
    , _model(new RecordListModel(std::move(roleNames), this)) {}

void ListNotifier::showRows(QList<RecordListModel::Row> rows) {
    const int before = count();
    _model->assign(std::move(rows));
    // Three rows replaced by three others leave the count as it was; the model's own signals then
    // tell views all they need.
    if (count() != before)
        emit countChanged();
}

void ListNotifier::appendRows(QList<RecordListModel::Row> rows) {
    if (rows.isEmpty())
        return;
    _model->append(std::move(rows));
    emit countChanged();
}

void ListNotifier::reportSkipped(int skipped) {
    if (skipped == 0)
        return;
    // Queued: the first load runs while the notifier is being made, before anyone listens.
    QMetaObject::invokeMethod(
        this, [this, skipped] { emit message(skippedEntriesMessage(skipped)); },
        Qt::QueuedConnection);
}

} // namespace veltrane
