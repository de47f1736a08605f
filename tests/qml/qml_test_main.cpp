// The Qt Quick tests of the window's screens: every tst_*.qml file runs against the real
// module and a real AppState over a throw-away preferences file, with a local page server and
// the fake Gemini server standing in for the web and the model.

#include "app/main_app.h"
#include "fake_gemini_server.h"
#include "http_test_server.h"
#include "listing_page.h"
#include "presentation/providers/app_state.h"
#include "temporary_config_home.h"

#include <QCoroQml>
#include <QCoroTask>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>
#include <algorithm>
#include <memory>
#include <qt6keychain/keychain.h>

Q_IMPORT_QML_PLUGIN(VeltranePlugin)

using namespace testsupport;

// What a test file may ask of the local servers.
class TestServers : public QObject {
    Q_OBJECT

public:
    TestServers() {
        // /lamp, /desk, ...: short pages named after their path; the fake model answers from
        // the schema with values drawn from the page. The comment goes only with the whole page
        // text, not with the lean one. /listing/<n> is a listing page of n cards.
        _pages.setFallback([](const HttpRequest& request) {
            if (request.path().startsWith("/listing/"))
                return HttpResponse::html(listingPage(request.path().mid(9).toInt()));
            // /paged/<n>: a listing over n pages of 3 cards, each linking to the next.
            if (request.path().startsWith("/paged/")) {
                const int pages = request.path().mid(7).toInt();
                const qsizetype at = request.target.indexOf("page=");
                const int page = at < 0 ? 1 : request.target.mid(at + 5).toInt();
                const QByteArray next =
                    page < pages
                        ? "<link rel=\"next\" href=\"?page=" + QByteArray::number(page + 1) + "\">"
                        : QByteArray();
                return HttpResponse::html(listingPage(3 * page - 2, 3, next, {}));
            }
            const QByteArray name = request.path().mid(1).toUpper();
            return HttpResponse::html("<html><head><title>" + name + "</title></head><body><h1>" +
                                      name +
                                      "</h1><p>A page long enough to be worth reading, about "
                                      "desk lamps and their prices.</p><!-- notes --></body>"
                                      "</html>");
        });
        setGeminiLatency(300);
        qputenv("TESSIVO_GEMINI_BASE_URL", _gemini.baseUrl().toUtf8());
        // Qt.openUrlExternally() hands web addresses here instead of to a browser.
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openUrl");
    }
    ~TestServers() override {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    // The addresses the window asked the desktop to open, oldest first.
    Q_INVOKABLE QStringList openedUrls() const { return _opened; }

    Q_INVOKABLE QString pageUrl(const QString& name) const {
        return _pages.url(QStringLiteral("/") + name);
    }
    Q_INVOKABLE QString listingUrl(int cards) const {
        return _pages.url(QStringLiteral("/listing/%1").arg(cards));
    }
    Q_INVOKABLE QString pagedListingUrl(int pages) const {
        return _pages.url(QStringLiteral("/paged/%1").arg(pages));
    }
    Q_INVOKABLE QString lastPrompt() const {
        const auto requests = _gemini.requests();
        return requests.isEmpty() ? QString() : requests.last().prompt();
    }
    // Saves count entries through the real history store, the last one newest: "https://
    // seed.test/item-<n>" with the instructions "Seed <n>".
    Q_INVOKABLE void seedHistory(int count) {
        QList<veltrane::ScrapeHistory> entries;
        const auto now = tessivo::currentTime();
        for (int n = count; n >= 1; --n)
            entries << veltrane::ScrapeHistory(
                           QStringLiteral("https://seed.test/item-%1").arg(n),
                           {{QStringLiteral("title"), QStringLiteral("string")}},
                           QStringLiteral("Seed %1").arg(n), QStringLiteral("null"), std::nullopt,
                           now - std::chrono::seconds(count - n))
                           .withRunSettings(
                               veltrane::ScrapeHistory::RunSettings{true, false, true, 25});
        QCoro::waitFor(
            veltrane::AppState::instance()->services().scraperRepository()->saveHistoryEntries(
                std::move(entries)));
    }
    // One failed entry for `url` as it is, as a bad line of a URL list is recorded.
    Q_INVOKABLE void seedHistoryUrl(const QString& url) {
        QCoro::waitFor(
            veltrane::AppState::instance()->services().scraperRepository()->saveHistoryEntries(
                {veltrane::ScrapeHistory(url, {{QStringLiteral("title"), QStringLiteral("string")}},
                                         QString(), QStringLiteral("null"), std::nullopt,
                                         tessivo::currentTime())}));
    }
    // How many requests the page server has had for `path`.
    Q_INVOKABLE int pageRequests(const QString& path) const {
        const auto requests = _pages.requests();
        return int(std::count_if(requests.cbegin(), requests.cend(),
                                 [&](const HttpRequest& r) { return r.path() == path.toUtf8(); }));
    }
    // Files the save dialog writes, read and made as a user's own would be.
    Q_INVOKABLE QString homeFolder() const { return QDir::homePath(); }
    Q_INVOKABLE QString readFile(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    Q_INVOKABLE bool writeFile(const QString& path, const QString& text) const {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
    }
    Q_INVOKABLE void removeFolder(const QString& path) const { QDir(path).removeRecursively(); }
    // The model's next answer is the live API's 400 with `message`.
    Q_INVOKABLE void refuseNextModelCall(const QString& message) {
        _gemini.enqueue(GeminiReply::error(400, QStringLiteral("INVALID_ARGUMENT"), message));
    }
    Q_INVOKABLE void setGeminiLatency(int milliseconds) {
        _gemini.setLatency(std::chrono::milliseconds(milliseconds));
    }

public slots:
    void openUrl(const QUrl& url) { _opened << url.toString(); }

private:
    HttpTestServer _pages;
    FakeGeminiServer _gemini;
    QStringList _opened;
};

class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        veltrane::MainApp::prepareStyle();
        veltrane::MainApp::nameApplication();
        veltrane::MainApp::loadFonts();
        _home = std::make_unique<TemporaryConfigHome>();
        _servers = std::make_unique<TestServers>();
        _services = std::make_unique<veltrane::AppServices>();
        _state = std::make_unique<veltrane::AppState>(*_services);
        veltrane::AppState::setInstance(_state.get());
        QCoro::Qml::registerTypes();
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("testServers"), _servers.get());
        // Where the screenshot mode writes its pictures.
        engine->rootContext()->setContextProperty(
            QStringLiteral("screenshotDir"),
            qEnvironmentVariable("VELTRANE_SCREENSHOT_DIR", QDir::tempPath()));
    }

    // A run saves an API key; the next test program starts without one.
    void cleanupTestCase() {
        QKeychain::DeletePasswordJob job(QStringLiteral("Veltrane"));
        job.setAutoDelete(false);
        job.setKey(QStringLiteral("api_key"));
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
    }

private:
    std::unique_ptr<TemporaryConfigHome> _home;
    std::unique_ptr<TestServers> _servers;
    std::unique_ptr<veltrane::AppServices> _services;
    std::unique_ptr<veltrane::AppState> _state;
};

QUICK_TEST_MAIN_WITH_SETUP(veltrane_qml, QmlTestSetup)

#include "qml_test_main.moc"
