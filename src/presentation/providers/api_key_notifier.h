#pragma once

#include "presentation/providers/async_notifier.h"

#include <QCoroQmlTask>

namespace veltrane {

class AppState;

// The saved Gemini API key: absent until one is saved (an empty text is a saved key).
class ApiKeyNotifier : public veltrane::AsyncNotifier {
    Q_OBJECT
    Q_PROPERTY(QString key READ key NOTIFY statusChanged)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY statusChanged)

public:
    ApiKeyNotifier(AppState& state, Delay delay);

    const std::optional<QString>& held() const { return _held; }
    QString key() const { return _held.value_or(QString()); }
    bool hasKey() const { return _held.has_value(); }

    // Why the key cannot be saved, or an empty text; checked before a save, so the field
    // keeps its text and the stored key stays.
    Q_INVOKABLE QString problemWith(const QString& key) const;

    QCoro::Task<> saveAsync(QString key);
    Q_INVOKABLE QCoro::QmlTask save(const QString& key) { return saveAsync(key); }
    // The same save for the page, completing with the failure's text (empty on success), since
    // a QML caller cannot catch: a keyring that refuses the key must not look like success.
    QCoro::Task<QString> saveOrExplain(QString key);
    Q_INVOKABLE QCoro::QmlTask trySave(const QString& key) { return saveOrExplain(key); }

    // Reads the key again without showing a load, once one has been read: a key set from a
    // terminal meanwhile takes "No API key yet" down when the window comes back.
    QCoro::Task<> recheckAsync();
    Q_INVOKABLE QCoro::QmlTask recheck() { return recheckAsync(); }

protected:
    QCoro::Task<> fetch() override;

private:
    AppState& _state;
    std::optional<QString> _held;
};

} // namespace veltrane
