// The window as a screen reader reads it: the real main window, offscreen, walked through the
// accessibility interfaces the platform bridge uses. What a person reads on each page must be
// there with its role and name, including the rows of a finished run's result, and the
// decorative icons must not.
#include "app/main_app.h"
#include "await_task.h"
#include "fake_gemini_server.h"
#include "forget_api_key.h"
#include "http_test_server.h"
#include "presentation/providers/app_state.h"
#include "temporary_config_home.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using namespace veltrane;
using testsupport::awaitTask;
using testsupport::FakeGeminiServer;
using testsupport::GeminiReply;
using testsupport::GeminiRequest;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpTestServer;

namespace {

struct Node {
    QAccessible::Role role;
    QString name;
    QString value;
};

// The shown nodes of the tree under `iface`, as the bridge walks it.
void collect(QAccessibleInterface* iface, QList<Node>& nodes, int depth = 0) {
    if (!iface || depth > 80 || iface->state().invisible)
        return;
    QString value;
    if (QAccessibleValueInterface* v = iface->valueInterface())
        value = v->currentValue().toString();
    nodes.append({iface->role(), iface->text(QAccessible::Name), value});
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), nodes, depth + 1);
}

QList<Node> shownNodes(QQuickWindow* window) {
    QList<Node> nodes;
    collect(QAccessible::queryAccessibleInterface(window), nodes);
    return nodes;
}

// A node of `role` whose name matches the whole of `pattern`.
bool has(const QList<Node>& nodes, QAccessible::Role role, const QString& pattern) {
    const QRegularExpression name(QRegularExpression::anchoredPattern(pattern));
    return std::any_of(nodes.cbegin(), nodes.cend(), [&](const Node& node) {
        return node.role == role && name.match(node.name).hasMatch();
    });
}

QString describe(const QList<Node>& nodes) {
    QStringList lines;
    for (const Node& node : nodes)
        lines << QStringLiteral("%1 \"%2\"").arg(int(node.role), 0, 16).arg(node.name);
    return lines.join(QLatin1Char('\n'));
}

// The first shown node of `role` named `name`, as the bridge walks the tree.
QAccessibleInterface* findNode(QAccessibleInterface* iface, QAccessible::Role role,
                               const QString& name, int depth = 0) {
    if (!iface || depth > 80 || iface->state().invisible)
        return nullptr;
    if (iface->role() == role && iface->text(QAccessible::Name) == name)
        return iface;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* found = findNode(iface->child(i), role, name, depth + 1))
            return found;
    return nullptr;
}

QQuickItem* findItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& matches) {
    if (matches(root))
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, matches))
            return found;
    return nullptr;
}

} // namespace

class TestWindowAccessibility : public QObject {
    Q_OBJECT

    TemporaryConfigHome _home;
    HttpTestServer _pages;
    FakeGeminiServer _gemini;
    std::unique_ptr<AppServices> _services;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<MainApp> _app;
    QQuickWindow* _window = nullptr;
    QQuickItem* _scaffold = nullptr;

    void showPage(int index) {
        _scaffold->setProperty("currentIndex", index);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() {
        _pages.setFallback([](const HttpRequest& request) {
            const QByteArray name = request.path().mid(1).toUpper();
            return HttpResponse::html("<html><head><title>" + name + "</title></head><body><h1>" +
                                      name + "</h1><p>A page about desk lamps.</p></body></html>");
        });
        // Each page's title comes back as a product number the test can look for.
        _gemini.setResponder([](const GeminiRequest& request) {
            const QString number = request.prompt().contains(QStringLiteral("DESK")) ? "4" : "3";
            return GeminiReply::text(
                QStringLiteral(R"({"title":"Product %1","description":"A lamp"})").arg(number));
        });
        _gemini.setLatency(std::chrono::milliseconds(600));
        qputenv("TESSIVO_GEMINI_BASE_URL", _gemini.baseUrl().toUtf8());

        QAccessible::setActive(true);
        MainApp::prepareStyle();
        MainApp::loadFonts();
        _services = std::make_unique<AppServices>();
        _state = std::make_unique<AppState>(*_services);
        awaitTask(_services->manageSettingsUseCase().saveApiKey(QStringLiteral("KEY-NOT-READ-77")));
        _app = std::make_unique<MainApp>(*_state);
        QVERIFY(_app->load());
        _window = _app->window();
        QVERIFY(QTest::qWaitForWindowExposed(_window));
        _scaffold = _window->property("scaffold").value<QQuickItem*>();
        QVERIFY(_scaffold);
    }

    void cleanupTestCase() {
        _app.reset();
        awaitTask(forgetApiKey());
    }

    // What each page shows before any run, as (page, role, name).
    void pagesReadAsShown_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        const auto row = [](const char* tag, int page, QAccessible::Role role, const char* name) {
            QTest::newRow(tag) << page << int(role) << QString::fromUtf8(name);
        };
        row("page title", 0, QAccessible::Heading, "New Extraction");
        row("urls heading", 0, QAccessible::Heading, "Target URL\\(s\\)");
        row("url line, named for its place", 0, QAccessible::EditableText, "Target URL 1");
        row("templates heading", 0, QAccessible::Heading, "Extraction Templates");
        row("schema heading", 0, QAccessible::Heading, "Schema Definition");
        row("instructions heading", 0, QAccessible::Heading, "AI Instructions");
        row("settings heading", 0, QAccessible::Heading, "Advanced Settings");
        row("switch title", 0, QAccessible::StaticText, "JavaScript Rendering");
        row("switch hint", 0, QAccessible::StaticText, "Enable for heavy React/Vue sites");
        row("concurrency value", 0, QAccessible::StaticText, "2");
        row("template chip", 0, QAccessible::Button, "Events|Job Listings");
        row("start", 0, QAccessible::Button, "START EXTRACTION");
        row("sidebar", 0, QAccessible::ListItem, "History");
        row("app name", 0, QAccessible::StaticText, "Veltrane");
        row("history empty", 1, QAccessible::StaticText, "No history yet");
        row("history empty hint", 1, QAccessible::StaticText,
            "Your extracted data will appear here");
        row("schemas empty", 2, QAccessible::StaticText, "No saved schemas");
        row("predefined badge", 3, QAccessible::StaticText, "PREDEFINED");
        row("template name", 3, QAccessible::StaticText, "Events|Job Listings");
        row("settings title", 4, QAccessible::Heading, "API Configuration");
        row("settings text", 4, QAccessible::StaticText,
            "Enter your Gemini API key to start scraping.");
        row("key field", 4, QAccessible::EditableText, "Gemini API Key");
    }

    void pagesReadAsShown() {
        QFETCH(int, page);
        QFETCH(int, role);
        QFETCH(QString, name);
        showPage(page);
        QTRY_VERIFY2(has(shownNodes(_window), QAccessible::Role(role), name),
                     qPrintable(describe(shownNodes(_window))));
    }

    // Icons are drawn from a font whose glyphs are named by words: none of them may be read.
    void decorativeIconsAreNotRead() {
        for (int page = 0; page < 5; ++page) {
            showPage(page);
            for (const char* icon : {"auto_awesome", "add", "history", "schema", "link", "add_link",
                                     "settings", "dashboard_customize", "save"})
                QVERIFY2(
                    !has(shownNodes(_window), QAccessible::StaticText, QString::fromLatin1(icon)),
                    icon);
        }
    }

    // An assistive tool's action does what a click does: "Press" on a button, "Toggle" on a
    // switch, whose checked state is then the setting's.
    void actionsDoWhatAClickDoes() {
        showPage(0);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(_window);
        QVERIFY(!findNode(window, QAccessible::EditableText, QStringLiteral("Target URL 2")));
        QAccessibleInterface* add =
            findNode(window, QAccessible::Button, QStringLiteral("Add another URL"));
        QVERIFY(add && add->actionInterface());
        add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(findNode(window, QAccessible::EditableText, QStringLiteral("Target URL 2")));

        QQuickItem* settings = findItem(_window->contentItem(), [](QQuickItem* item) {
            return item->metaObject()->indexOfProperty("listMode") >= 0 &&
                   item->metaObject()->indexOfProperty("leanPageText") >= 0;
        });
        QVERIFY(settings);
        const bool before = settings->property("listMode").toBool();
        QAccessibleInterface* listMode =
            findNode(window, QAccessible::CheckBox, QStringLiteral("List of Items"));
        if (!listMode)
            listMode = findNode(window, QAccessible::Button, QStringLiteral("List of Items"));
        QVERIFY2(listMode && listMode->actionInterface(), qPrintable(describe(shownNodes(_window))));
        listMode->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(settings->property("listMode").toBool(), !before);
        QCOMPARE(listMode->state().checked, !before);
        listMode->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(settings->property("listMode").toBool(), before);

        // Under it, with list mode on: following a listing's next pages.
        if (!before)
            listMode->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(settings->property("listMode").toBool());
        QAccessibleInterface* follow = nullptr;
        QTRY_VERIFY((follow = findNode(window, QAccessible::CheckBox,
                                       QStringLiteral("Follow next pages"))));
        follow->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(settings->property("followNext").toBool());
        QTRY_VERIFY(findNode(window, QAccessible::SpinBox, QStringLiteral("Next pages to follow")));
        follow->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(!settings->property("followNext").toBool());
        if (!before)
            listMode->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(settings->property("listMode").toBool(), before);
    }

    void messagesAreAlerts() {
        QVERIFY(QMetaObject::invokeMethod(_scaffold, "showMessage",
                                          Q_ARG(QVariant, QStringLiteral("Schema saved")),
                                          Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant())));
        QTRY_VERIFY(has(shownNodes(_window), QAccessible::AlertMessage, "Schema saved"));
    }

    // A run over two pages: its progress while it runs, then every row of its result with its
    // key and each item with its page, then the history cards it left.
    void aRunReadsFromProgressToResultAndHistory() {
        showPage(0);
        QQuickItem* page = findItem(_window->contentItem(), [](QQuickItem* item) {
            return item->objectName() == QStringLiteral("scrapePage");
        });
        QVERIFY(page);
        QQuickItem* urlList = findItem(page, [](QQuickItem* item) {
            return item->metaObject()->indexOfMethod("addLine()") >= 0;
        });
        QVERIFY(urlList);
        QVERIFY(QMetaObject::invokeMethod(urlList, "addLine"));
        const QStringList urls = {_pages.url("/lamp"), _pages.url("/desk")};
        for (int line = 0; line < 2; ++line) {
            const QString hint = QStringLiteral("https://example.com/item%1").arg(line + 1);
            QQuickItem* field = findItem(page, [&](QQuickItem* item) {
                return item->property("placeholderText").toString() == hint;
            });
            QVERIFY(field);
            field->setProperty("text", urls[line]);
            QVERIFY(QMetaObject::invokeMethod(field, "textEdited"));
        }
        QVERIFY(QMetaObject::invokeMethod(page, "start"));

        QTRY_VERIFY2(has(shownNodes(_window), QAccessible::ProgressBar, "[0-2] of 2 pages done"),
                     qPrintable(describe(shownNodes(_window))));

        // The result shows as pages finish: read it once the run has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!_state->scrapingLoading()->loading() &&
                                     has(shownNodes(_window), QAccessible::Heading,
                                         "Extraction Result"),
                                 20000);
        const QList<Node> result = shownNodes(_window);
        for (const QString& expected :
             {QStringLiteral("ITEM 1, .*/lamp"), QStringLiteral("TITLE: Product 3"),
              QStringLiteral("DESCRIPTION: A lamp"), QStringLiteral("ITEM 2, .*/desk"),
              QStringLiteral("TITLE: Product 4")})
            QVERIFY2(has(result, QAccessible::StaticText, expected),
                     qPrintable(expected + "\n" + describe(result)));
        // A key said with its value is not read a second time on its own.
        QVERIFY(!has(result, QAccessible::StaticText, "TITLE"));

        // The same result as a table, chosen as a screen reader does ("Toggle" on the view's
        // tab): its column headers by field name, and its cells.
        QAccessibleInterface* tableTab = nullptr;
        // A checkable tab is a check box to Qt 6.4's bridge, whatever role it is given.
        for (const auto role : {QAccessible::PageTab, QAccessible::CheckBox, QAccessible::Button})
            if (!tableTab)
                tableTab = findNode(QAccessible::queryAccessibleInterface(_window), role,
                                    QStringLiteral("Table"));
        QVERIFY2(tableTab && tableTab->actionInterface(), qPrintable(describe(result)));
        tableTab->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(page->property("resultView").toString(), QStringLiteral("table"));
        // A table view builds its cells over a few frames.
        // Each cell is said with its column's name.
        QTRY_VERIFY2(has(shownNodes(_window), QAccessible::Cell,
                         QStringLiteral("URL: ") + QRegularExpression::escape(_pages.url("/desk"))),
                     qPrintable(describe(shownNodes(_window))));
        const QList<Node> table = shownNodes(_window);
        QVERIFY(has(table, QAccessible::Table, "Result table"));
        for (const QString& header :
             {QStringLiteral("URL"), QStringLiteral("title"), QStringLiteral("description")})
            QVERIFY2(has(table, QAccessible::ColumnHeader, header),
                     qPrintable(header + "\n" + describe(table)));
        for (const QString& cell : {QStringLiteral("title: Product 3"),
                                    QStringLiteral("description: A lamp"),
                                    QStringLiteral("title: Product 4")})
            QVERIFY2(has(table, QAccessible::Cell, cell),
                     qPrintable(cell + "\n" + describe(table)));
        QVERIFY(page->setProperty("resultView", QStringLiteral("tree")));

        showPage(1);
        QTRY_VERIFY2(has(shownNodes(_window), QAccessible::Button,
                         QRegularExpression::escape(_pages.url("/desk")) + ", .+, 2 fields"),
                     qPrintable(describe(shownNodes(_window))));
        // The key reached the run; the window never reads it out.
        showPage(4);
        for (const Node& node : shownNodes(_window))
            QVERIFY2(!node.name.contains(QStringLiteral("KEY-NOT-READ")) &&
                         !node.value.contains(QStringLiteral("KEY-NOT-READ")),
                     qPrintable(node.name));
    }
};

QTEST_MAIN(TestWindowAccessibility)

#include "test_window_accessibility.moc"
