#pragma once

#include "domain/entities/concurrency.h"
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

// The bounds and default of a run's concurrency, as the command line has them:
// Concurrency.Minimum, Concurrency.Maximum, Concurrency.Default.
namespace ConcurrencyBounds {
Q_NAMESPACE
QML_NAMED_ELEMENT(Concurrency)
enum Bound {
    Minimum = veltrane::concurrency::minimum,
    Maximum = veltrane::concurrency::maximum,
    Default = veltrane::concurrency::standard,
};
Q_ENUM_NS(Bound)
} // namespace ConcurrencyBounds

// The notifiers reach QML only as AppState's properties; QML names their types, to declare
// what a component takes, but never makes one.

struct AsyncNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::AsyncNotifier)
    QML_NAMED_ELEMENT(AsyncNotifier)
    QML_UNCREATABLE("A notifier comes from AppState")
};

struct ListNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::ListNotifier)
    QML_NAMED_ELEMENT(ListNotifier)
    QML_UNCREATABLE("A notifier comes from AppState")
};

struct HistoryNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::HistoryNotifier)
    QML_NAMED_ELEMENT(HistoryNotifier)
    QML_UNCREATABLE("A notifier comes from AppState")
};

struct SavedSchemasNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::SavedSchemasNotifier)
    QML_NAMED_ELEMENT(SavedSchemasNotifier)
    QML_UNCREATABLE("A notifier comes from AppState")
};

struct TemplatesNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::TemplatesNotifier)
    QML_NAMED_ELEMENT(TemplatesNotifier)
    QML_UNCREATABLE("A notifier comes from AppState")
};

struct ApiKeyNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::ApiKeyNotifier)
    QML_NAMED_ELEMENT(ApiKeyNotifier)
    QML_UNCREATABLE("A notifier comes from AppState")
};

struct ScrapingLoadingNotifierForeign {
    Q_GADGET
    QML_FOREIGN(veltrane::ScrapingLoadingNotifier)
    QML_NAMED_ELEMENT(ScrapingLoadingNotifier)
    QML_UNCREATABLE("A notifier comes from AppState")
};
