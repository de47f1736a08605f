#pragma once

#include <QObject>

namespace veltrane {

// Whether an extraction is running; only the scrape controller sets it.
class ScrapingLoadingNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    using QObject::QObject;

    bool loading() const { return _loading; }
    void setLoading(bool loading) {
        if (_loading == loading)
            return;
        _loading = loading;
        emit loadingChanged();
    }

signals:
    void loadingChanged();

private:
    bool _loading = false;
};

} // namespace veltrane
