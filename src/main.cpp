#include "app/main_app.h"
#include "cli/command_line.h"
#include "presentation/providers/app_state.h"

#include <QCoreApplication>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VeltranePlugin)

// Without arguments veltrane opens its window; with any, it is the command line, which needs
// no display.
int main(int argc, char* argv[]) {
    if (argc > 1) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("veltrane"));
        veltrane::AppState state;
        return veltrane::cli::exec(app, state);
    }
    if (!veltrane::displayAvailable()) {
        std::fputs("No display found: run a command such as `veltrane extract --help`, or start "
                   "the window from a desktop session\n",
                   stderr);
        return 3;
    }
    return veltrane::runWindow(argc, argv);
}
