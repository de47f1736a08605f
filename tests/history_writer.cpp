// Saves entries into the history one at a time, as a second process beside a test does:
// history_writer PREFIX COUNT.
#include "await_task.h"
#include "data/repositories/scraper_repository_impl.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    veltrane::ScraperRepositoryImpl history;
    for (int i = 0; i < args[2].toInt(); ++i)
        testsupport::awaitTask(history.saveHistory(
            veltrane::ScrapeHistory(QStringLiteral("https://%1.test/%2").arg(args[1]).arg(i), {},
                                    QString(), QStringLiteral("null"))));
    return 0;
}
