#pragma once

#include "presentation/providers/app_state.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// The state graph lives in the core library, which knows no QML; these register its types
// in the Veltrane module.

struct AppStateForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::AppState)
    QML_NAMED_ELEMENT(AppState)
    QML_SINGLETON

public:
    // The instance main or a test made; C++ keeps it.
    static veltrane::AppState* create(QQmlEngine*, QJSEngine*) {
        veltrane::AppState* state = veltrane::AppState::instance();
        QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
        return state;
    }
};

namespace AsyncStatusForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(veltrane::AsyncStatus)
QML_NAMED_ELEMENT(AsyncStatus)
} // namespace AsyncStatusForeign

// The notifiers reach QML only as AppState's properties.

struct HistoryNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::HistoryNotifier)
    QML_ANONYMOUS
};

struct SavedSchemasNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::SavedSchemasNotifier)
    QML_ANONYMOUS
};

struct TemplatesNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::TemplatesNotifier)
    QML_ANONYMOUS
};

struct ApiKeyNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::ApiKeyNotifier)
    QML_ANONYMOUS
};

struct ScrapingLoadingNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::ScrapingLoadingNotifier)
    QML_ANONYMOUS
};
