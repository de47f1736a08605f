// The window offscreen: time from process start to its first frame, peak memory once idle,
// and the time to show a result of 1,000 items. Each run is a fresh child process over a
// throw-away home; the parent prints the figures of every run.
#include "app/main_app.h"
#include "presentation/providers/app_state.h"
#include <tessivo/json_text.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <chrono>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VeltranePlugin)

namespace {

constexpr int runs = 5;
constexpr int resultItems = 1000;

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

QString resultOfItems(int count) {
    tessivo::Json items = tessivo::Json::array();
    for (int i = 1; i <= count; ++i)
        items.push_back({{"title", "Desk lamp model " + std::to_string(i)},
                         {"price", 12.5 + i},
                         {"inStock", i % 3 != 0},
                         {"tags", {"lighting", "office"}}});
    return tessivo::compactJson(items);
}

// Shows a result in the window's own viewer and gives the time until that frame is out.
void timeResult(QQuickWindow& window, QQmlEngine& engine, std::function<void(double)> done) {
    auto* component = new QQmlComponent(&engine, &window);
    component->setData(
        "import QtQuick\nimport Veltrane\nResultViewer { width: 800; maxHeight: 700 }", QUrl());
    auto* viewer = qobject_cast<QQuickItem*>(component->create());
    if (!viewer) {
        std::fprintf(stderr, "%s\n", qPrintable(component->errorString()));
        done(-1);
        return;
    }
    viewer->setParentItem(window.contentItem());
    viewer->setZ(1000);
    const QString text = resultOfItems(resultItems);
    auto* timer = new QElapsedTimer;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [=] {
        QObject::disconnect(*connection);
        done(double(timer->nsecsElapsed()) / 1e6);
        delete timer;
    });
    timer->start();
    viewer->setProperty("text", text);
    window.update();
}

int child(int argc, char* argv[], qint64 startedAt) {
    veltrane::MainApp::prepareStyle();
    QGuiApplication app(argc, argv);
    veltrane::MainApp::loadFonts();
    veltrane::AppState state;
    veltrane::MainApp main(state);
    double firstFrame = -1;
    if (!main.load())
        return 1;
    QQuickWindow* window = main.window();
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        if (firstFrame >= 0)
            return;
        firstFrame = double(nowMicroseconds() - startedAt) / 1000.0;
        // Idle for a second, then the result.
        QTimer::singleShot(1000, &app, [&] {
            const double idlePeak = peakRssMegabytes();
            timeResult(*window, main.engine(), [&, idlePeak](double resultMs) {
                std::printf("%.0f %.1f %.0f\n", firstFrame, idlePeak, resultMs);
                std::fflush(stdout);
                QGuiApplication::quit();
            });
        });
    });
    return QGuiApplication::exec();
}

int parent(const QString& program) {
    std::printf("%-5s %18s %18s %22s\n", "run", "first frame (ms)", "idle peak RSS (MB)",
                "1,000-item result (ms)");
    for (int run = 1; run <= runs; ++run) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 startedAt = nowMicroseconds();
        process.start(program, {QStringLiteral("--child"), QString::number(startedAt)});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", run);
            return 1;
        }
        const QStringList figures =
            QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(u' ');
        std::printf("%-5d %18s %18s %22s\n", run, qPrintable(figures.value(0)),
                    qPrintable(figures.value(1)), qPrintable(figures.value(2)));
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return child(1, argv, QByteArray(argv[2]).toLongLong());
    return parent(QString::fromLocal8Bit(argv[0]));
}
