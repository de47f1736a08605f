// The window offscreen: time from process start to its first frame, peak memory once idle,
// the time to show a result of 1,000 items, and the same batch of 1,000 pages as a table of
// 10 columns (the URL and 9 fields); then the same start straight onto a history
// page of 100,000 entries; then the import of 10,000 URLs from a .txt file, from the choice of
// the file to the frame that shows the lines and their count. Each run is a fresh child process
// over a throw-away home; the parent prints the figures of every run.
#include "app/main_app.h"
#include "cli/environment_settings_repository.h"
#include "http_test_server.h"
#include "presentation/pages/scrape_controller.h"
#include "data/repositories/list_database.h"
#include "history_fixture.h"
#include "presentation/providers/app_state.h"
#include "presentation/widgets/run_result.h"
#include "presentation/widgets/url_list_import.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <functional>

Q_IMPORT_QML_PLUGIN(VeltranePlugin)

namespace {

constexpr int windowRuns = 5;
constexpr int historyRuns = 3;
constexpr int resultItems = 1000;
constexpr int tableFields = 9;
constexpr int historyEntries = 100000;
constexpr int importRuns = 5;
constexpr int importedUrls = 10000;
constexpr int runRuns = 3;
constexpr int runUrls = 1000;
constexpr int runConcurrency = 10;
constexpr int runLatencyMs = 100;
constexpr int killAt = 500;

qint64 nowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The process's peak resident memory so far, in MB.
double peakRssMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// One page whose result is a list of count items.
QStringList resultOfItems(int count) {
    tessivo::Json items = tessivo::Json::array();
    for (int i = 1; i <= count; ++i)
        items.push_back({{"title", "Desk lamp model " + std::to_string(i)},
                         {"price", 12.5 + i},
                         {"inStock", i % 3 != 0},
                         {"tags", {"lighting", "office"}}});
    return {tessivo::compactJson(items)};
}

// A batch of count pages, one object of tableFields fields each: their result texts.
QStringList batchOfPages(int count) {
    QStringList pages;
    for (int i = 1; i <= count; ++i) {
        tessivo::Json page = tessivo::Json::object();
        for (int field = 1; field <= tableFields; ++field)
            page["field" + std::to_string(field)] =
                field % 2 ? tessivo::Json("Value " + std::to_string(i * field))
                          : tessivo::Json(i * 0.5 + field);
        pages << tessivo::compactJson(page);
    }
    return pages;
}

// Shows a result in the given view (a QML type of the window's own) and gives the time until
// that frame is out.
void timeResult(QQuickWindow& window, QQmlEngine& engine, const QByteArray& view,
                const QStringList& pages, std::function<void(double)> done) {
    auto* component = new QQmlComponent(&engine, &window);
    component->setData(
        "import QtQuick\nimport Veltrane\n" + view + " { width: 800; maxHeight: 700 }", QUrl());
    auto* viewer = qobject_cast<QQuickItem*>(component->create());
    if (!viewer) {
        std::fprintf(stderr, "%s\n", qPrintable(component->errorString()));
        done(-1);
        return;
    }
    viewer->setParentItem(window.contentItem());
    viewer->setZ(1000);
    auto* timer = new QElapsedTimer;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [=] {
        QObject::disconnect(*connection);
        done(double(timer->nsecsElapsed()) / 1e6);
        delete timer;
    });
    timer->start();
    auto* result = new veltrane::RunResult(viewer);
    for (qsizetype i = 0; i < pages.size(); ++i)
        result->addEntry(QStringLiteral("https://shop.example/products/%1").arg(i + 1), pages[i]);
    viewer->setProperty("result", QVariant::fromValue(result));
    window.update();
}

// Calls done with the time from startedAt to the window's first frame, once a second of
// idling has passed after it.
void afterFirstFrame(QQuickWindow* window, qint64 startedAt, std::function<void(double)> done) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        QObject::disconnect(*connection);
        const double firstFrame = double(nowMicroseconds() - startedAt) / 1000.0;
        QTimer::singleShot(1000, window, [=] { done(firstFrame); });
    });
}

int windowChild(veltrane::MainApp& main, qint64 startedAt) {
    if (!main.load())
        return 1;
    QQuickWindow* window = main.window();
    QQmlEngine* engine = &main.engine();
    afterFirstFrame(window, startedAt, [=](double firstFrame) {
        const double idlePeak = peakRssMegabytes();
        timeResult(*window, *engine, "ResultViewer", resultOfItems(resultItems),
                   [=](double resultMs) {
                       timeResult(*window, *engine, "ResultTable", batchOfPages(resultItems),
                                  [=](double tableMs) {
                                      std::printf("%.0f %.1f %.0f %.0f\n", firstFrame, idlePeak,
                                                  resultMs, tableMs);
                                      std::fflush(stdout);
                                      QGuiApplication::quit();
                                  });
                   });
    });
    return QGuiApplication::exec();
}

// Calls done with the time from startedAt to the first frame drawn once the history holds its
// first page. The page is read on a worker thread while the page shows its spinner.
void afterEntriesShown(QQuickWindow* window, const veltrane::HistoryNotifier* history,
                       qint64 startedAt, std::function<void(double)> done) {
    auto whenDrawn = [=] {
        if (history->count() != veltrane::HistoryNotifier::pageSize) {
            std::fprintf(stderr, "the history holds %d entries\n", history->count());
            QCoreApplication::exit(1);
            return;
        }
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
            QObject::disconnect(*connection);
            done(double(nowMicroseconds() - startedAt) / 1000.0);
        });
        window->update();
    };
    if (history->status() == veltrane::AsyncStatus::Status::Data) {
        whenDrawn();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(history, &veltrane::AsyncNotifier::statusChanged, window, [=] {
        if (history->status() == veltrane::AsyncStatus::Status::Loading)
            return;
        QObject::disconnect(*connection);
        whenDrawn();
    });
}

// Opens the window on the history page: its first frame, then the first frame with the list.
int historyChild(veltrane::AppState& state, veltrane::MainApp& main, qint64 startedAt) {
    if (!main.load())
        return 1;
    QQuickWindow* window = main.window();
    window->property("scaffold").value<QObject*>()->setProperty("currentIndex", 1);
    const veltrane::HistoryNotifier* history = state.history();
    auto firstFrame = std::make_shared<double>(-1);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        QObject::disconnect(*connection);
        *firstFrame = double(nowMicroseconds() - startedAt) / 1000.0;
    });
    afterEntriesShown(window, history, startedAt, [=](double shownMs) {
        const double pageMs = *firstFrame < 0 ? shownMs : *firstFrame;
        QTimer::singleShot(1000, window, [=] {
            std::printf("%.0f %.0f %.1f\n", pageMs, shownMs, peakRssMegabytes());
            std::fflush(stdout);
            QGuiApplication::quit();
        });
    });
    return QGuiApplication::exec();
}

// A text item of the window that shows `text`, if one does.
bool shows(QQuickWindow* window, const QString& text) {
    QList<QQuickItem*> items;
    // The items as drawn: QML's object tree does not hold them all.
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        items << item;
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(window->contentItem());
    return std::any_of(items.begin(), items.end(), [&text](const QQuickItem* item) {
        return item->isVisible() && item->property("text").toString() == text;
    });
}

// Imports a .txt of importedUrls URLs as "Import URLs…" does once the file is chosen, and
// gives the time to the first frame that shows its first line and the count "10,000 URLs".
int importChild(veltrane::MainApp& main, qint64 startedAt) {
    if (!main.load())
        return 1;
    QQuickWindow* window = main.window();
    const QString path = QDir::home().filePath(QStringLiteral("urls.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 1; i <= importedUrls; ++i)
        file.write(QStringLiteral("https://shop.example/products/%1\n").arg(i).toUtf8());
    file.close();
    afterFirstFrame(window, startedAt, [=](double) {
        auto* import = window->findChild<veltrane::UrlListImport*>();
        if (!import) {
            std::fprintf(stderr, "no URL import in the window\n");
            QCoreApplication::exit(1);
            return;
        }
        auto* timer = new QElapsedTimer;
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
            if (!shows(window, QStringLiteral("10,000 URLs")) ||
                !shows(window, QStringLiteral("https://shop.example/products/1")))
                return;
            QObject::disconnect(*connection);
            const double shownMs = double(timer->nsecsElapsed()) / 1e6;
            delete timer;
            std::printf("%.0f %.1f\n", shownMs, peakRssMegabytes());
            std::fflush(stdout);
            QGuiApplication::quit();
        });
        timer->start();
        import->start(QUrl::fromLocalFile(path));
        // Frames go on while the file is read, as they do with the import's progress shown.
        auto* ticker = new QTimer(window);
        QObject::connect(ticker, &QTimer::timeout, window, &QQuickWindow::update);
        ticker->start(16);
    });
    return QGuiApplication::exec();
}

// Runs runUrls pages in the window as START does, the result shown as a table, and prints
// the wall time, the longest gap between frames (frames are asked for every 16 ms, so a gap
// is the time the window could not draw), the peak resident memory and the rows shown. With
// reportPages, prints the count of finished pages as it grows instead, until it is killed.
int runChild(veltrane::AppState& state, veltrane::MainApp& main, bool reportPages) {
    if (!main.load())
        return 1;
    QQuickWindow* window = main.window();
    const QString pages = qEnvironmentVariable("BENCH_PAGES");
    afterFirstFrame(window, nowMicroseconds(), [=, &state](double) {
        auto* controller = window->findChild<veltrane::ScrapeController*>();
        if (!controller) {
            std::fprintf(stderr, "no scrape controller in the window\n");
            QCoreApplication::exit(1);
            return;
        }
        for (QObject* object : window->findChildren<QObject*>()) {
            if (object->property("resultView").isValid())
                object->setProperty("resultView", QStringLiteral("table"));
        }
        QStringList urls;
        for (int i = 1; i <= runUrls; ++i)
            urls << pages + QStringLiteral("/product/%1").arg(i);
        auto lastFrame = std::make_shared<qint64>(0);
        auto longestGap = std::make_shared<qint64>(0);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
            const qint64 now = nowMicroseconds();
            if (*lastFrame != 0)
                *longestGap = std::max(*longestGap, now - *lastFrame);
            *lastFrame = now;
        });
        auto* ticker = new QTimer(window);
        QObject::connect(ticker, &QTimer::timeout, window, &QQuickWindow::update);
        ticker->start(16);
        if (reportPages)
            QObject::connect(controller, &veltrane::ScrapeController::pagesChanged, window, [=] {
                std::printf("%d\n", controller->pagesDone());
                std::fflush(stdout);
            });
        auto* timer = new QElapsedTimer;
        timer->start();
        veltrane::ScrapingLoadingNotifier* loading = state.scrapingLoading();
        QObject::connect(loading, &veltrane::ScrapingLoadingNotifier::loadingChanged, window, [=] {
            if (loading->loading() || reportPages)
                return;
            std::printf("%.2f %.0f %.1f %d\n", double(timer->nsecsElapsed()) / 1e9,
                        double(*longestGap) / 1000.0, peakRssMegabytes(),
                        controller->result()->count());
            std::fflush(stdout);
            QGuiApplication::quit();
        });
        const tessivo::FieldSchema schema{{QStringLiteral("title"), QStringLiteral("string")},
                                          {QStringLiteral("price"), QStringLiteral("number")}};
        // Lives until the process ends.
        new QCoro::Task<>(
            controller->handleScrapeAsync(urls, schema, {}, false, runConcurrency, false));
    });
    return QGuiApplication::exec();
}

int child(int argc, char* argv[], const QByteArray& mode, qint64 startedAt) {
    veltrane::MainApp::prepareStyle();
    QGuiApplication app(argc, argv);
    veltrane::MainApp::loadFonts();
    // The key comes from GEMINI_API_KEY, as on the command line: no credential store needed.
    veltrane::AppServices services([](std::shared_ptr<veltrane::SettingsRepository> stored) {
        return std::make_shared<veltrane::cli::EnvironmentSettingsRepository>(std::move(stored));
    });
    veltrane::AppState state(services);
    veltrane::MainApp main(state);
    if (mode == "history")
        return historyChild(state, main, startedAt);
    if (mode == "import")
        return importChild(main, startedAt);
    if (mode == "run" || mode == "kill")
        return runChild(state, main, mode == "kill");
    return windowChild(main, startedAt);
}

// The database of the from data folder, at the same place in the to one.
void copyDatabase(const QString& from, const QString& to) {
    const QString file = veltrane::ListDatabase::filePath();
    const QString copy = QDir(to).filePath(QDir(from).relativeFilePath(file));
    QDir().mkpath(QFileInfo(copy).path());
    if (!QFile::copy(file, copy))
        qFatal("could not copy the history database");
}

// Runs the child in the given mode over fresh homes, each with a copy of the given data folder
// (if any), and prints the figures of every run under the headings.
bool runChildren(const QString& program, const QString& mode, int runs, const QStringList& headings,
                 const QString& dataFolder = {}) {
    std::printf("%-5s", "run");
    for (const QString& heading : headings)
        std::printf(" %22s", qPrintable(heading));
    std::printf("\n");
    for (int run = 1; run <= runs; ++run) {
        QTemporaryDir home;
        if (!dataFolder.isEmpty())
            copyDatabase(dataFolder, home.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 startedAt = nowMicroseconds();
        process.start(program, {QStringLiteral("--child"), mode, QString::number(startedAt)});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", run);
            return false;
        }
        const QStringList figures =
            QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(u' ');
        std::printf("%-5d", run);
        for (qsizetype i = 0; i < headings.size(); ++i)
            std::printf(" %22s", qPrintable(figures.value(i)));
        std::printf("\n");
        std::fflush(stdout);
    }
    return true;
}

QProcessEnvironment childEnvironment(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// The window's runs of runUrls pages against pages served here and the fake-gemini program
// answering after runLatencyMs; then the same run killed (SIGKILL) once killAt pages have
// finished, and the history entries the kill left.
bool runInWindow(const QString& program) {
    testsupport::HttpTestServer pages;
    pages.setFallback([](const testsupport::HttpRequest& request) {
        return testsupport::HttpResponse::html(
            "<html><head><title>Product " + request.path() + "</title></head><body><h1>Product " +
            request.path() + "</h1><p>Price: 12.50</p><p>In stock, ships in two days.</p>"
                             "</body></html>");
    });
    QProcess gemini;
    gemini.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gemini.start(QStringLiteral(FAKE_GEMINI_PATH),
                 {QStringLiteral("--latency-ms"), QString::number(runLatencyMs)});
    if (!gemini.waitForStarted(10000) || !gemini.waitForReadyRead(10000))
        qFatal("cannot start fake-gemini");
    const QString geminiBase = QString::fromUtf8(gemini.readLine()).trimmed();
    const auto environmentFor = [&](const QString& home) {
        QProcessEnvironment environment = childEnvironment(home);
        environment.insert(QStringLiteral("BENCH_PAGES"), pages.url(QString()));
        environment.insert(QStringLiteral("TESSIVO_GEMINI_BASE_URL"), geminiBase);
        environment.insert(QStringLiteral("GEMINI_API_KEY"), QStringLiteral("bench-key"));
        return environment;
    };
    const double ideal = double(runUrls) / runConcurrency * runLatencyMs / 1000.0;
    std::printf("\nA run of %d URLs in the window, concurrency %d, model latency %d ms "
                "(ideal %.1f s):\n%-5s %22s %22s %22s %22s\n",
                runUrls, runConcurrency, runLatencyMs, ideal, "run", "wall (s)",
                "longest frame gap (ms)", "peak RSS (MB)", "rows shown");
    bool ok = true;
    for (int run = 1; run <= runRuns && ok; ++run) {
        QTemporaryDir home;
        QProcess child;
        child.setProcessEnvironment(environmentFor(home.path()));
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QEventLoop loop;
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        child.start(program, {QStringLiteral("--child"), QStringLiteral("run"), QStringLiteral("0")});
        loop.exec();
        // The engine logs to the same output: the figures are its last line.
        const QStringList figures = QString::fromUtf8(child.readAllStandardOutput())
                                        .trimmed()
                                        .split(u'\n')
                                        .last()
                                        .split(u' ');
        ok = child.exitCode() == 0 && figures.size() == 4;
        std::printf("%-5d %22s %22s %22s %22s\n", run, qPrintable(figures.value(0)),
                    qPrintable(figures.value(1)), qPrintable(figures.value(2)),
                    qPrintable(figures.value(3)));
        std::fflush(stdout);
    }

    QTemporaryDir home;
    QProcess child;
    child.setProcessEnvironment(environmentFor(home.path()));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    int done = 0;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        while (child.canReadLine())
            done = std::max(done, QString::fromUtf8(child.readLine()).trimmed().toInt());
        if (done >= killAt && child.state() == QProcess::Running)
            ::kill(pid_t(child.processId()), SIGKILL);
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    child.start(program, {QStringLiteral("--child"), QStringLiteral("kill"), QStringLiteral("0")});
    loop.exec();
    gemini.kill();
    gemini.waitForFinished();
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QSqlQuery count = veltrane::sql::run(
        veltrane::ListDatabase().connection(),
        QStringLiteral("SELECT COUNT(*) FROM entries WHERE list = 'scrape_history'"));
    const int kept = count.next() ? count.value(0).toInt() : -1;
    std::printf("\nKilled (SIGKILL) once %d of %d pages had finished: %d entries in the history "
                "(aim >= %d)\n",
                done, runUrls, kept, killAt - 10);
    return ok && kept >= 0;
}

int parent(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString program = app.applicationFilePath();
    const auto runImports = [&program] {
        std::printf("\nImport of %d URLs from a .txt:\n", importedUrls);
        return runChildren(program, QStringLiteral("import"), importRuns,
                           {"lines and count (ms)", "peak RSS (MB)"});
    };
    if (app.arguments().contains(QStringLiteral("--import")))
        return runImports() ? 0 : 1;
    if (app.arguments().contains(QStringLiteral("--run")))
        return runInWindow(program) ? 0 : 1;
    if (!runChildren(program, QStringLiteral("window"), windowRuns,
                     {"first frame (ms)", "idle peak RSS (MB)", "1,000-item result (ms)",
                      "1,000x10 table (ms)"}))
        return 1;

    // The history is written once, in this process's own throw-away data folder.
    QTemporaryDir fixture;
    qputenv("XDG_CONFIG_HOME", fixture.path().toUtf8());
    qputenv("XDG_DATA_HOME", fixture.path().toUtf8());
    benchhistory::fill(historyEntries);
    // Everything into the file itself, which is all that the runs copy.
    veltrane::sql::run(veltrane::ListDatabase().connection(),
                       QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("\nHistory page, %d entries:\n", historyEntries);
    if (!runChildren(program, QStringLiteral("history"), historyRuns,
                     {"first frame (ms)", "entries shown (ms)", "peak RSS (MB)"}, fixture.path()))
        return 1;
    return runImports() && runInWindow(program) ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return child(1, argv, argv[2], QByteArray(argv[3]).toLongLong());
    return parent(argc, argv);
}
