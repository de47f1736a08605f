// A second process beside a test: runs the URLs on its command line through the window's
// scrape controller over the real stores, taking the key from GEMINI_API_KEY, and prints the
// count of finished pages each time it grows, so that a test can kill it midway.
#include "cli/environment_settings_repository.h"
#include "presentation/pages/scrape_controller.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    veltrane::AppServices services([](std::shared_ptr<veltrane::SettingsRepository> stored) {
        return std::make_shared<veltrane::cli::EnvironmentSettingsRepository>(std::move(stored));
    });
    veltrane::AppState state(services);
    veltrane::ScrapeController controller(state, nullptr);
    QObject::connect(&controller, &veltrane::ScrapeController::pagesChanged, [&controller] {
        std::printf("%d\n", controller.pagesDone());
        std::fflush(stdout);
    });
    veltrane::ScrapingLoadingNotifier* loading = state.scrapingLoading();
    QObject::connect(loading, &veltrane::ScrapingLoadingNotifier::loadingChanged, [loading] {
        if (!loading->loading())
            QCoreApplication::quit();
    });
    const tessivo::FieldSchema schema{{QStringLiteral("title"), QStringLiteral("string")}};
    auto running = controller.handleScrapeAsync(app.arguments().mid(1), schema, QString(), false,
                                                2, false);
    return app.exec();
}
