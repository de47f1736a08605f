#pragma once

#include <QQmlApplicationEngine>

class QQuickWindow;

namespace veltrane {

class AppState;

// The window: the Inter and Material Icons fonts, the dark Material style and the QML
// engine over the given state.
class MainApp {
public:
    static constexpr const char* mainQml = "qrc:/qt/qml/Veltrane/pages/Main.qml";

    // Before the application object: the style is read when the first control is made.
    static void prepareStyle();
    // After the application object, before any text is laid out.
    static void loadFonts();
    // The names and version the desktop and "About Veltrane" show.
    static void nameApplication();

    explicit MainApp(AppState& state);

    // False when the main file could not be loaded (its errors are on standard error).
    bool load();
    QQuickWindow* window() const;
    QQmlApplicationEngine& engine() { return _engine; }

private:
    QQmlApplicationEngine _engine;
};

// Whether a window can be shown: a display, or a platform chosen explicitly.
bool displayAvailable();

// Runs the window until it is closed; the exit status.
int runWindow(int argc, char* argv[]);

} // namespace veltrane
