#pragma once

#include "presentation/providers/async_notifier.h"

#include <QCoroQmlTask>

namespace veltrane {

class AppState;

// The saved Gemini API key: absent until one is saved (an empty text is a saved key).
class ApiKeyNotifier : public AsyncNotifier {
    Q_OBJECT
    Q_PROPERTY(QString key READ key NOTIFY statusChanged)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY statusChanged)

public:
    ApiKeyNotifier(AppState& state, Delay delay);

    const std::optional<QString>& held() const { return _held; }
    QString key() const { return _held.value_or(QString()); }
    bool hasKey() const { return _held.has_value(); }

    QCoro::Task<> saveAsync(QString key);
    Q_INVOKABLE QCoro::QmlTask save(const QString& key) { return saveAsync(key); }

protected:
    QCoro::Task<> fetch() override;

private:
    AppState& _state;
    std::optional<QString> _held;
};

} // namespace veltrane
