/*
 * Starts the Qt Quick window. runWindow() sets the style, creates the application, names it and
 * loads the fonts, then builds AppServices, AppState and MainApp, each over the one before. It
 * checks the QML modules before loading the main file and enters the event loop only when both
 * steps succeed; otherwise it returns 3.
 */
#include "app/main_app.h"

#include "app/qml_modules.h"
#include "app/window_shutdown.h"
#include "presentation/providers/app_state.h"

#include <QCoroQml>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickStyle>
#include <QQuickWindow>
#include <cstdio>

namespace veltrane {

namespace {

// The weights the screens use; the rest of the family is not worth the start-up time.
constexpr const char* interFiles[] = {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf",
                                      "Inter-Bold.otf", "Inter-ExtraBold.otf"};
constexpr const char* interFolder = "/usr/share/fonts/opentype/inter/";
constexpr const char* iconFont =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// addApplicationFont() returns -1 on failure; that is logged and start-up goes on, with Qt
// substituting another font.
void addFont(const QString& path) {
    if (QFontDatabase::addApplicationFont(path) < 0)
        qWarning("Could not load the font %s", qPrintable(path));
}

} // namespace

void MainApp::prepareStyle() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

void MainApp::loadFonts() {
    for (const char* file : interFiles)
        addFont(QLatin1String(interFolder) + QLatin1String(file));
    addFont(QLatin1String(iconFont));
    QFont font(QStringLiteral("Inter"));
    QGuiApplication::setFont(font);
}

void MainApp::nameApplication() {
    QGuiApplication::setApplicationName(QStringLiteral("veltrane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Veltrane"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(VELTRANE_VERSION));
    // The desktop matches the window to its menu entry and icon by these.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.veltrane.Veltrane"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.veltrane.Veltrane.svg")));
}

MainApp::MainApp(AppState& state) {
    // Set before load(), so the instance is in place when the first QML file runs.
    AppState::setInstance(&state);
    QCoro::Qml::registerTypes();
    _engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

bool MainApp::load() {
    _engine.load(QUrl(QLatin1String(mainQml)));
    // The list of roots stays empty after a failed load, and a root that is not a QQuickWindow
    // casts to null, so both give false.
    return window() != nullptr;
}

QQuickWindow* MainApp::window() const {
    const auto roots = _engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

bool displayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // One non-empty variable is enough: QT_QPA_PLATFORM=offscreen with no DISPLAY gives true,
    // while a DISPLAY set to an empty string counts as unset.
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

int runWindow(int argc, char* argv[]) {
    MainApp::prepareStyle();
    QGuiApplication app(argc, argv);
    MainApp::nameApplication();
    MainApp::loadFonts();
    // Locals are destroyed in reverse order, so the engine goes before the state it shows, and the
    // state before the services it was given.
    AppServices services;
    AppState state(services);
    MainApp window(state);
    // A missing module must not end the program later, at the first control that needs it.
    const QStringList missing = missingQmlModules(window.engine(), windowQmlModules());
    for (const QString& line : missing)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    if (!missing.isEmpty())
        return 3;
    if (!window.load())
        return 3;
    WindowShutdown shutdown(*state.scrapingLoading(), [] { QGuiApplication::quit(); });
    return QGuiApplication::exec();
}

} // namespace veltrane
