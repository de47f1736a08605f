#include "app/app_services.h"
#include "app/main_app.h"
#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/environment_settings_repository.h"

#include <QCoreApplication>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(VeltranePlugin)

// Without arguments veltrane opens its window; with any, it is the command line, which needs
// no display.
namespace {

// The process holds the API key in memory: no core dump may carry it to disk, and no other
// process of the user may read its memory.
void keepMemoryPrivate() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace

int main(int argc, char* argv[]) {
    keepMemoryPrivate();
    if (argc > 1) {
        veltrane::cli::console::prepareStandardStreams();
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("veltrane"));
        veltrane::AppServices services(veltrane::cli::withKeyFromEnvironment);
        return veltrane::cli::exec(app, services);
    }
    if (!veltrane::displayAvailable()) {
        std::fputs("No display found: run a command such as `veltrane extract --help`, or start "
                   "the window from a desktop session\n",
                   stderr);
        return 3;
    }
    return veltrane::runWindow(argc, argv);
}
