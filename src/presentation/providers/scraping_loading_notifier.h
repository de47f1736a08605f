#pragma once

#include <tessivo/stop_token.h>

#include <QObject>
#include <optional>

namespace veltrane {

// Whether an extraction is running; only the scrape controller sets it. It also holds the
// running extraction's stop token, so that closing the window can stop the run and still
// keep what had finished.
class ScrapingLoadingNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    using QObject::QObject;

    bool loading() const { return _loading; }
    void setLoading(bool loading, std::optional<tessivo::StopToken> stop = std::nullopt) {
        _stop = loading ? std::move(stop) : std::nullopt;
        if (_loading == loading)
            return;
        _loading = loading;
        emit loadingChanged();
    }

    // Stops the running extraction, if any: its finished pages are still recorded, and
    // loading turns false once they are.
    Q_INVOKABLE void stopRun() {
        if (_stop)
            _stop->stop();
    }

signals:
    void loadingChanged();

private:
    bool _loading = false;
    std::optional<tessivo::StopToken> _stop;
};

} // namespace veltrane
