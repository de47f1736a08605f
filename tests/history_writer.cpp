// A second process beside a test. history_writer save PREFIX COUNT saves entries one at a time
// and prints each one's id once its save has returned; history_writer list lists the history
// (taking over the preferences file's lists first) and prints how many entries it holds.
#include "await_task.h"
#include "data/repositories/scraper_repository_impl.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    veltrane::ScraperRepositoryImpl history;
    if (args.size() == 2 && args[1] == u"list") {
        std::printf("%d\n", int(testsupport::awaitTask(history.getHistory()).size()));
        return 0;
    }
    if (args.size() != 4 || args[1] != u"save")
        return 2;
    for (int i = 0; i < args[3].toInt(); ++i) {
        const veltrane::ScrapeHistory entry(
            QStringLiteral("https://%1.test/%2").arg(args[2]).arg(i), {}, QString(),
            QStringLiteral("null"));
        testsupport::awaitTask(history.saveHistory(entry));
        std::printf("%s\n", qPrintable(entry.id()));
        std::fflush(stdout);
    }
    return 0;
}
