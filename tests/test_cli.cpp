// The veltrane command end to end: the built binary against the local page server, the fake
// Gemini server and a Secret Service of the test's own, in a throw-away home.
#include "cli/progress_reporter.h"
#include "data/export/result_format.h"
#include "data/repositories/list_database.h"
#include "data/repositories/preferences_store.h"
#include "data/repositories/schema_repository_impl.h"
#include "data/repositories/template_repository_impl.h"
#include "support/await_task.h"
#include "support/fake_gemini_server.h"
#include "support/http_test_server.h"
#include "support/listing_page.h"
#include "temporary_config_home.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <memory>
#include <unistd.h>

using tessivo::Json;
using testsupport::FakeGeminiServer;
using testsupport::GeminiReply;
using testsupport::GeminiRequest;
using testsupport::HttpResponse;
using testsupport::HttpTestServer;

namespace {

// The preferences list in which historyCommands() plants a broken entry before the next run reads
// it.
const QString historyKey = QStringLiteral("scrape_history");
// The key that environment() and run() hand over unless told otherwise. It must differ from
// storedKey, since keyIsUsedButNeverShown() tells from the request which of the two was sent.
const QString envKey = QStringLiteral("sk-env-secret-5520");
const QString storedKey = QStringLiteral("sk-stored-secret-7731");
// What the model answers for page A: a text with a comma and quotes, and a list.
const QString widgetJson =
    QStringLiteral("{\"title\":\"Widget, \\\"Pro\\\"\",\"price\":12.5,\"tags\":[\"a\",\"b\"]}");
// Compared in full with the instructions the history records for the job template, so a change of
// wording or line breaks in that template has to be repeated here.
const QString jobsInstructions = QStringLiteral(
    "Focus on job posting information:\n- Job title and company name\n- Salary range and "
    "benefits\n- Required skills and experience\n- Application deadline and process\n");

// A session bus with an unlocked gnome-keyring of its own, so that the credential store
// starts empty whatever other test programs keep in the shared one. Both stay our children
// and end with this object: a forked keyring daemon would outlive the bus and its folder.
class PrivateSecretService {
public:
    // Starts the bus, reads its address, then starts the keyring on it; the order is fixed because
    // the keyring finds the bus through that address. Without the keyring it is a bare bus on
    // which a test can take the Secret Service name itself. Nothing is thrown on failure: callers
    // must check isReady().
    explicit PrivateSecretService(const QString& home, bool withKeyring = true) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The keyring puts its control socket in the runtime folder and its keyring files in the
        // data folder. With both in the temporary folder, nothing of a keyring in the real session
        // is read or changed.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _runtime.path());
        environment.insert(QStringLiteral("HOME"), home);
        _bus.setProcessEnvironment(environment);
        // The bus stays in the foreground as our child and writes its address to standard output,
        // which is where the constructor reads it.
        _bus.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
        // Ends once a whole line has arrived, or when ten seconds pass without output or the bus
        // has ended. In the latter case the address stays empty and the object does not become
        // ready.
        while (!_bus.canReadLine() && _bus.waitForReadyRead(10000)) {
        }
        _address = QString::fromUtf8(_bus.readLine()).trimmed();

        // Added only now because the address did not exist earlier. The bus keeps the copy of the
        // environment it was started with; the keyring and the queries below get this one.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _address);
        // For a bare bus, ready means just that an address was read. Nobody owns the Secret
        // Service name on it yet.
        if (!withKeyring) {
            _ready = !_address.isEmpty();
            return;
        }
        _keyring.setProcessEnvironment(environment);
        // With --unlock the daemon reads the password of the login keyring from its standard
        // input, and --foreground keeps it from forking away from this object.
        _keyring.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                        QStringLiteral("--components=secrets")});
        _keyring.waitForStarted(10000);
        // An empty password would create no login collection.
        _keyring.write("veltrane-cli-test");
        // No event loop runs here: send the password before closing the channel.
        _keyring.waitForBytesWritten(5000);
        // The daemon reads the password up to the end of its input, so it goes on only once the
        // channel is closed.
        _keyring.closeWriteChannel();
        // Without an address there is nothing to ask, so the polling is skipped and the object is
        // not ready.
        _ready = !_address.isEmpty() && waitForSecretService(environment);
    }

    // Ends the keyring before the bus it is connected to. Each gets five seconds to end on SIGTERM
    // and is then killed. For a bare bus the keyring was never started, and the calls on it do
    // nothing.
    ~PrivateSecretService() {
        for (QProcess* process : {&_keyring, &_bus}) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    bool isReady() const { return _ready; }
    const QString& address() const { return _address; }

    // Locks the login keyring, as a screen locker does; gnome-keyring asks nothing for that.
    bool lockKeyring() const {
        // The command gets the address of this bus, since the one of the session running the tests
        // would lead it to another keyring.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        addTo(environment);
        QProcess send;
        send.setProcessEnvironment(environment);
        send.start(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.secrets"),
                    QStringLiteral("/org/freedesktop/secrets"),
                    QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                    QStringLiteral("array:objpath:/org/freedesktop/secrets/collection/login")});
        // False when dbus-send could not be started, took longer than ten seconds or reported an
        // error reply through its exit code.
        return send.waitForFinished(10000) && send.exitCode() == 0;
    }
    // Directs a process to this bus. Values already in the environment are replaced, so whichever
    // service is added last is the one used; aKeyringThatNeverAnswersIsGivenUpOn() relies on that.
    void addTo(QProcessEnvironment& environment) const {
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _address);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
    }

private:
    // Until the daemon owns the Secret Service name, a request would have the bus start
    // a second keyring of its own.
    bool waitForSecretService(const QProcessEnvironment& environment) {
        // Two hundred attempts with a pause of 50 ms make at least ten seconds of waiting. A
        // daemon that has ended stops the loop early, since the name would not appear any more.
        for (int attempt = 0; attempt < 200 && _keyring.state() == QProcess::Running; ++attempt) {
            QProcess query;
            query.setProcessEnvironment(environment);
            query.start(QStringLiteral("dbus-send"),
                        {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                         QStringLiteral("--dest=org.freedesktop.DBus"),
                         QStringLiteral("/org/freedesktop/DBus"),
                         QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                         QStringLiteral("string:org.freedesktop.secrets")});
            query.waitForFinished(5000);
            // The printed reply to NameHasOwner holds "boolean true" once the name is taken. An
            // error or a timeout prints no such text and counts as not yet.
            if (query.readAllStandardOutput().contains("boolean true"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Inside the runtime folder of the test's own wrapper when there is one, which removes it
    // even when the test is interrupted.
    QTemporaryDir _runtime{qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()) +
                           QStringLiteral("/veltrane-cli-bus-XXXXXX")};
    // The destructor ends both processes while the runtime folder still exists; the folder itself
    // goes afterwards, with the members.
    QProcess _bus;
    QProcess _keyring;
    QString _address;
    bool _ready = false;
};

// The outcome of one finished command. The status stays at -1 when the program did not start, did
// not end in time or was ended by a signal, so that no expected exit code can match by accident.
struct CliRun {
    int status = -1;
    QString out;
    QString err;

    // Both streams together, for checks on text that may be on neither and for messages of failed
    // checks.
    QString all() const { return out + err; }
};

// Parses without exceptions: text that is no JSON gives a discarded value, for which is_array()
// and is_object() are false. A test then fails at its own check, where it can show the text,
// instead of being ended by an exception.
Json parsed(const QString& text) {
    return Json::parse(text.toStdString(), nullptr, false);
}

// The history entry of the URL among the listed ones (null when there is none).
const Json& entryFor(const Json& entries, const QString& url) {
    // Static, because the function returns a reference and this value must outlive the call. For a
    // hit the reference points into the list passed in, so that list must be kept in a variable
    // while the result is used.
    static const Json none;
    for (const Json& entry : entries) {
        // The key must be there: operator[] on a const Json does not add a missing one. If a URL
        // is listed twice, the first entry is returned.
        if (entry["url"] == url.toStdString())
            return entry;
    }
    return none;
}

// Gives the keys in the order the object iterates them. schemaSources() compares them with a list,
// so the order of the fields in the output is checked along with their names.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

// The processes whose parent is pid, from /proc.
QList<qint64> childrenOf(qint64 pid) {
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Entries of /proc that are no processes mostly have no such file and are skipped below,
        // as is a process that ended after the folder was listed.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold spaces, so read after its ")".
        const QByteArray text = stat.readAll();
        // In "42 (a b) S 7 ..." the text after the last ")" and its space is "S 7 ...", so
        // fields[0] is the state S and fields[1] the parent 7. Searching from the end matters
        // because the name may itself hold a ")".
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == pid)
            children << entry.toLongLong();
    }
    return children;
}

// Running or sleeping; a zombie has ended, whoever is left to reap it.
bool processRuns(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat file means that the process has ended and was reaped.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state is the one letter after the ") " that closes the name; "Z" marks a zombie.
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

// Processes of the browser started by a run whose temporary directory was `temporary`: the
// browser keeps its temporary files in a folder of its own inside it.
int browserProcessesUnder(const QString& temporary) {
    // The slash at the end separates the browser from the run that started it. With the folder
    // /tmp/x, the run itself has TMPDIR=/tmp/x and does not match, while a browser process with
    // TMPDIR=/tmp/x/profile does.
    const QByteArray variable = "TMPDIR=" + QFile::encodeName(temporary) + '/';
    int count = 0;
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        // The environment of another user's process cannot be read, and a process may end during
        // the walk; both are passed over.
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        // The variables in this file are separated by NUL bytes, not by line breaks.
        const QList<QByteArray> variables = environ.readAll().split('\0');
        if (std::any_of(variables.begin(), variables.end(),
                        [&](const QByteArray& each) { return each.startsWith(variable); }))
            ++count;
    }
    return count;
}

// Processes of that browser whose environment holds a variable starting with `prefix`.
int browserProcessesWith(const QString& temporary, const QByteArray& prefix) {
    // The same test for the browser as in browserProcessesUnder(), with the slash that leaves out
    // the run itself. That matters here, because the run does have the API key in its environment.
    const QByteArray variable = "TMPDIR=" + QFile::encodeName(temporary) + '/';
    int count = 0;
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> variables = environ.readAll().split('\0');
        const auto has = [&](const QByteArray& start) {
            return std::any_of(variables.begin(), variables.end(),
                               [&](const QByteArray& each) { return each.startsWith(start); });
        };
        // Adds one only for a process that has both variables, so another program that happens to
        // hold the second one is not counted.
        count += has(variable) && has(prefix);
    }
    return count;
}

// The soft limit on core files of a running process, from /proc.
QByteArray coreLimitOf(qint64 pid) {
    // A process that is gone gives an empty array, which differs from "0", so a check for a limit
    // of zero cannot pass for a process that has already ended.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : limits.readAll().split('\n')) {
        // The name fills a column of 26 characters, then come the soft limit, the hard limit and
        // the unit. A rest of "0   unlimited   bytes" is simplified to single spaces and split,
        // and its first part is "0".
        if (line.startsWith("Max core file size"))
            return line.mid(26).simplified().split(' ').value(0);
    }
    return {};
}

// Hidden files, sockets and dangling links are counted too, since a browser can leave those behind
// and a plain listing would leave them out. A folder with nothing in it gives an empty list.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// Each test function, and each data row of it, gets fresh servers, a fresh keyring and an empty
// database from init(). The page server and the fake model live in this thread, so while the
// command runs the test has to keep the event loop turning, through waitForEnd() or the QTRY
// macros; a blocking wait would leave the command without answers. The _data functions run before
// init(), when the servers do not exist, so their rows cannot hold page URLs.
class TestCli : public QObject {
    Q_OBJECT

private:
    // Starts from the environment of this test program, which already carries the config and data
    // folders set by _config, so the command and the test work on the same files. Pass
    // std::nullopt for a run without a key in its environment; it then depends on the keyring.
    QProcessEnvironment environment(std::optional<QString> apiKey = envKey) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        _secrets->addTo(environment);
        environment.insert(QStringLiteral("TESSIVO_GEMINI_BASE_URL"), _gemini->baseUrl());
        // Removed first, so that a key set in the shell that runs the tests does not reach the
        // command when the caller asked for none.
        environment.remove(QStringLiteral("GEMINI_API_KEY"));
        if (apiKey)
            environment.insert(QStringLiteral("GEMINI_API_KEY"), *apiKey);
        return environment;
    }

    // Serves the local servers until the process ends; false when it did not within a minute.
    static bool waitForEnd(QProcess& process) {
        // The test's servers answer from this nested loop. It ends with the process or after a
        // minute, whichever is first; the timer is bound to the loop and is dropped with it.
        QEventLoop loop;
        connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);
        // A process that has already ended will not emit finished() again, and the loop would then
        // run until the timer fires.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        if (process.state() == QProcess::NotRunning)
            return true;
        // Killed and reaped here, so that the QProcess is not destroyed with a running child and
        // the next test does not meet a leftover of this one.
        process.kill();
        process.waitForFinished();
        return false;
    }

    // Runs veltrane with a time limit, serving the local servers meanwhile.
    CliRun run(const QStringList& arguments, const QByteArray& input = {},
               std::optional<QString> apiKey = envKey) const {
        // Combines environment(), the start and waitForEnd(), and collects both streams once the
        // process has ended. With no input given, the command sees an empty standard input that
        // ends at once.
        QProcess process;
        process.setProcessEnvironment(environment(apiKey));
        process.start(QStringLiteral(VELTRANE_EXECUTABLE), arguments);
        // The default result has the status -1, which no test expects.
        if (!process.waitForStarted())
            return {};
        process.write(input);
        // The channel closes after the pending input has been written. Without this, a command
        // that reads standard input to its end would wait until the time limit.
        process.closeWriteChannel();
        if (!waitForEnd(process))
            return {};
        // The exit code means nothing after a crash, so a process ended by a signal is reported as
        // -1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // History entries recorded so far, read from the database as another process would.
    static int historyRows() {
        // Uses a connection of this test program, so it can be called while a run is still
        // writing; aKilledRunIsFinishedBySkippingWhatIsDone() polls it that way.
        return int(veltrane::ListDatabase().readHistory(QString(), -1, std::nullopt).size());
    }

    // The port belongs to the server made by init(), so the URL holds for the current test alone.
    QString pageA() const { return _pages->url(QStringLiteral("/a")); }
    // A page that never answers: a run that holds it cannot end by itself.
    QString silentPage() const {
        // The route is added on the call, so call this while putting the arguments together,
        // before the command starts.
        _pages->route("/silent", [](const auto&) {
            HttpResponse response;
            response.neverAnswer = true;
            return response;
        });
        return _pages->url(QStringLiteral("/silent"));
    }

    // A file where the database's folder should be: nothing can be written there. Gives the
    // folder.
    QString blockDatabaseFolder() const {
        // The folder's parent is made first, then a plain file with the folder's own name. With a
        // file in that place, making the folder fails. The reset() at the start of the next test
        // removes the file again.
        const QString folder = QFileInfo(_config.databasePath()).path();
        QDir().mkpath(QFileInfo(folder).path());
        QFile(folder).open(QIODevice::WriteOnly);
        return folder;
    }

    // Starts veltrane without waiting for its end.
    void start(QProcess& process, const QStringList& arguments) const {
        // For tests that act on a running command. The caller owns the process and has to wait for
        // it with the event loop running, or the page it asks for is not served.
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(VELTRANE_EXECUTABLE), arguments);
    }
    // The page loads like page A, but its text makes the responder from init() refuse it, so the
    // failure comes from the model and not from the page.
    QString pageB() const { return _pages->url(QStringLiteral("/b")); }

    // Made with the test object, before any test opens the preferences or the database, because
    // the folders are passed on through the environment. It is shared by the tests; init() empties
    // it.
    TemporaryConfigHome _config;
    // Input files of the tests. Unlike the config home it is not emptied between tests, and it
    // exists before init(), so data rows may use its paths.
    QTemporaryDir _files;
    // These three are replaced for every test, which drops the stored key, the routes, the
    // responder and the requests counted so far.
    std::unique_ptr<PrivateSecretService> _secrets;
    std::unique_ptr<HttpTestServer> _pages;
    std::unique_ptr<FakeGeminiServer> _gemini;

private slots:
    void initTestCase() {
        // Written once and read by the "schema file" row of schemaSources(). The file is closed,
        // and so flushed, at the end of the function.
        QFile schema(_files.filePath(QStringLiteral("schema.json")));
        QVERIFY(schema.open(QIODevice::WriteOnly));
        schema.write(R"({"headline": "string", "wordCount": "integer"})");
    }

    void init() {
        // Comes before everything else, so that neither the command nor the test's own
        // repositories see entries of the test before. The counts of history rows in the tests
        // depend on it.
        _config.reset();
        _secrets = std::make_unique<PrivateSecretService>(QDir::homePath());
        // A failed check here skips the test body, so a missing dbus-daemon or keyring daemon
        // shows up as this failure and not as odd results later.
        QVERIFY(_secrets->isReady());
        _pages = std::make_unique<HttpTestServer>();
        _pages->route("/a", [](const auto&) {
            return HttpResponse::html("<html><head><title>Widget</title></head><body>"
                                      "<h1>Widget Pro</h1><p>Price 12.50, tags a and b.</p>"
                                      "</body></html>");
        });
        // Its page loads; the model then refuses it, so the URL fails without retries.
        _pages->route("/b", [](const auto&) {
            return HttpResponse::html("<html><body><h1>Refused page</h1><p>The model turns "
                                      "this one down.</p></body></html>");
        });
        _gemini = std::make_unique<FakeGeminiServer>();
        // The default model: it refuses a prompt that carries the heading of page B and answers
        // others in the shape of the schema they ask for. It goes by the prompt, so the order in
        // which pages arrive does not matter.
        _gemini->setResponder([](const GeminiRequest& request) {
            if (request.prompt().contains(QStringLiteral("Refused page")))
                return GeminiReply::error(400, QStringLiteral("INVALID_ARGUMENT"),
                                          QStringLiteral("Request contains an invalid argument."));
            return FakeGeminiServer::schemaFollowingReply(request);
        });
    }

    void cleanup() {
        // Runs after a failed test as well. Servers are closed in the reverse order of their
        // creation, the bus last.
        _gemini.reset();
        _pages.reset();
        _secrets.reset();
    }

    void twoUrlsWithOneFailing_data() {
        // The message as the command words it: the text of the fake model's error behind a prefix
        // of the command's own.
        const QString refusal =
            QStringLiteral("Gemini API error: Request contains an invalid argument.");
        // The rows carry placeholders for the URLs, since the page server and its port do not
        // exist yet when this function runs.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected"); // %1 and %2: the two URLs

        // Each URL as its JSON line's object: its URL, index and data, or its error.
        QTest::newRow("json") << "json"
                              << R"([{"url":"%1","index":0,"data":)" + widgetJson +
                                     "},{\"url\":\"%2\",\"index\":1,\"data\":null,\"error\":\"" +
                                     refusal + "\"}]\n";
        // Lines come as URLs finish, so in either order.
        QTest::newRow("jsonl") << "jsonl"
                               << R"({"url":"%1","index":0,"data":)" + widgetJson + R"(})" + u'\n' +
                                      "{\"url\":\"%2\",\"index\":1,\"data\":null,\"error\":\"" +
                                      refusal + "\"}" + u'\n';
        // Pins the CSV form: the title has a comma and quotes, so its cell is quoted and the
        // quotes doubled; the list becomes "a; b"; the failed page keeps three empty cells between
        // its URL and its error; lines end in CR LF.
        QTest::newRow("csv") << "csv"
                             << "url,title,price,tags,error\r\n"
                                R"(%1,"Widget, ""Pro""",12.5,a; b,)"
                                "\r\n%2,,,," +
                                    refusal + "\r\n";
    }

    void twoUrlsWithOneFailing() {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        // Replaces the responder of init() by one with a fixed answer, because the expected output
        // is compared to the letter. The refusal of page B stays the same.
        _gemini->setResponder([](const GeminiRequest& request) {
            if (request.prompt().contains(QStringLiteral("Refused page")))
                return GeminiReply::error(400, QStringLiteral("INVALID_ARGUMENT"),
                                          QStringLiteral("Request contains an invalid argument."));
            return GeminiReply::text(widgetJson);
        });

        const CliRun extraction =
            run({QStringLiteral("extract"), pageA(), pageB(), QStringLiteral("--field"),
                 QStringLiteral("title:string"), QStringLiteral("--field"),
                 QStringLiteral("price:number"), QStringLiteral("--field"),
                 QStringLiteral("tags:array"), QStringLiteral("--format"), format});
        // One failed page is enough for the status 1, although the other page gave its data.
        QCOMPARE(extraction.status, 1);
        expected.replace(QStringLiteral("%1"), pageA()).replace(QStringLiteral("%2"), pageB());
        if (format == u"jsonl") {
            // The received lines are sorted. The expected ones are in that order already: they
            // differ first in the path, and /a sorts before /b.
            QStringList lines = extraction.out.split(u'\n', Qt::SkipEmptyParts);
            lines.sort();
            QCOMPARE(lines, expected.split(u'\n', Qt::SkipEmptyParts));
        } else {
            QCOMPARE(extraction.out, expected);
        }
        // Off a terminal, the progress ends with a line of the final counts.
        QVERIFY2(extraction.err.contains(QStringLiteral("2 / 2 pages done, 1 failed, ")),
                 qPrintable(extraction.err));
        // The failed URL and its reason, whatever the format.
        QVERIFY2(extraction.err.contains(
                     pageB() + ": Gemini API error: Request contains an invalid argument.\n"),
                 qPrintable(extraction.err));

        // Both URLs are in the history, recorded as they finished.
        const CliRun history =
            run({QStringLiteral("history"), QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(history.status, 0);
        const Json entries = parsed(history.out);
        // The number is checked first, so that entryFor() is known to work on an array of two.
        QVERIFY2(entries.is_array() && entries.size() == 2, qPrintable(history.out));
        const Json& a = entryFor(entries, pageA());
        const Json& b = entryFor(entries, pageB());
        // The result is kept as JSON text inside a string, so a failed page has the string "null"
        // here and not a JSON null. The successful page below has its text exactly as the model
        // gave it, and no error key.
        QVERIFY(b["resultData"] == "null");
        QVERIFY(b["errorMessage"] == "Gemini API error: Request contains an invalid argument.");
        QVERIFY(a["resultData"] == widgetJson.toStdString());
        QVERIFY(!a.contains("errorMessage"));
    }

    // A page that is not there fails at once, without the browser. Each failed page is one line
    // on standard error; the fallback's attempts are told with --verbose only.
    void failedPagesAreOneLineEach() {
        // The body of the missing page asks for JavaScript, yet the status decides: the request
        // count below shows that the page was asked for once, with no retry and no browser.
        _pages->route("/gone", [](const auto&) {
            return HttpResponse::html("<html><body>Not here. Please enable JavaScript.</body>"
                                      "</html>",
                                      404);
        });
        // A server error, unlike the 404, goes through the fallback methods before the page is
        // given up. Its message names the first of them.
        _pages->route("/broken", [](const auto&) {
            return HttpResponse::html("<html><body>Server trouble</body></html>", 500);
        });
        const QString gone = _pages->url(QStringLiteral("/gone"));
        const QString broken = _pages->url(QStringLiteral("/broken"));
        const QStringList fields{QStringLiteral("--field"), QStringLiteral("title:string")};

        const CliRun quiet = run(QStringList{QStringLiteral("extract"), gone, broken} + fields);
        QCOMPARE(quiet.status, 1);
        QVERIFY2(quiet.err.contains(gone + ": HTTP 404 Not Found\n"), qPrintable(quiet.err));
        QVERIFY2(quiet.err.contains(broken + ": All fallback methods failed. HTTP: HTTP request "
                                             "failed with status 500"),
                 qPrintable(quiet.err));
        // Traces of the log and of exception names, which belong to --verbose and must not appear
        // in a plain run.
        for (const char* detail : {"[WARN]", "[ERROR]", "JavaScriptScrapingException"})
            QVERIFY2(!quiet.err.contains(QLatin1String(detail)), qPrintable(quiet.err));
        const QList<testsupport::HttpRequest> requests = _pages->requests();
        // Counted by path, since the same server also receives the attempts for the broken page.
        QCOMPARE(int(std::count_if(requests.begin(), requests.end(),
                                   [](const auto& request) { return request.path() == "/gone"; })),
                 1);

        // The broken page alone is run again, as it is the one with fallback attempts to tell
        // about.
        const CliRun verbose = run(
            QStringList{QStringLiteral("extract"), broken, QStringLiteral("--verbose")} + fields);
        QCOMPARE(verbose.status, 1);
        QVERIFY2(verbose.err.contains(QStringLiteral("Basic JS: JavaScriptScrapingException: ")),
                 qPrintable(verbose.err));
    }

    void aUsedUpDailyQuotaEndsTheRunNamingEachPage() {
        // With a limit of one and one page at a time, page A uses up the quota, page B gets the
        // refusal, and page C is failed for the same reason without a request of its own.
        _gemini->setDailyLimit(1);
        const QString pageC = _pages->url(QStringLiteral("/c"));
        const CliRun extraction =
            run({QStringLiteral("extract"), pageA(), pageB(), pageC, QStringLiteral("--field"),
                 QStringLiteral("title:string"), QStringLiteral("--concurrency"),
                 QStringLiteral("1"), QStringLiteral("--format"), QStringLiteral("jsonl")});
        QCOMPARE(extraction.status, 1);
        const QString reason =
            QStringLiteral("Daily request quota of this API key is used up: You exceeded your "
                           "current quota");
        for (const QString& url : {pageB(), pageC})
            QVERIFY2(extraction.err.contains(url + ": " + reason), qPrintable(extraction.err));
        // Both failed pages are in the output as well, each with the reason; page A has no error.
        QCOMPARE(extraction.out.count(QStringLiteral("\"error\":\"") + reason), 2);
        // Page A's request and the refused one of page B. A third would mean that the run went on
        // asking after the quota was gone.
        QCOMPARE(_gemini->requests().size(), 2);
    }

    void anOverloadedModelIsWaitedOutWithProgress() {
        // The first request gets the overload error and the second one an answer, so the run
        // succeeds with two requests and one announced wait.
        _gemini->setOverloadedFirstTimes(1);
        const CliRun extraction = run({QStringLiteral("extract"), pageA(),
                                       QStringLiteral("--field"), QStringLiteral("title:string")});
        QCOMPARE(extraction.status, 0);
        QVERIFY2(
            extraction.err.contains(QStringLiteral("Gemini unavailable (HTTP 503): waiting ")) &&
                extraction.err.contains(QStringLiteral(" before retry 1/5\n")),
            qPrintable(extraction.err));
        // One request that was turned away and its retry.
        QCOMPARE(_gemini->requests().size(), 2);
    }

    // Text that begins with =, +, -, @, a tab or a carriage return gets an apostrophe in front, so
    // that a spreadsheet shows it as text. The rows give one case for each sign, then the cases
    // that must stay as they are.
    void csvCellsNeverBecomeFormulas_data() {
        QTest::addColumn<QString>("value"); // the JSON value of the one field
        QTest::addColumn<QString>("cell");

        // The apostrophe goes in front of the text first, and the cell is then quoted for CSV
        // because of the quotes in it, which are doubled.
        QTest::newRow("formula") << R"j("=HYPERLINK(\"http://x.test\")")j"
                                 << R"j("'=HYPERLINK(""http://x.test"")")j";
        QTest::newRow("plus") << R"("+1")"
                              << "'+1";
        QTest::newRow("minus text") << R"("-x")"
                                    << "'-x";
        QTest::newRow("at") << R"j("@SUM(A1)")j"
                            << "'@SUM(A1)";
        QTest::newRow("tab") << R"("\tx")"
                             << "'\tx";
        // A carriage return also forces quotes around the cell, since it would otherwise look like
        // the end of a row.
        QTest::newRow("carriage return") << R"("\rx")"
                                         << "\"'\rx\"";
        // What counts is the joined text of the list, "=a; b", so one apostrophe in front of the
        // whole cell is enough.
        QTest::newRow("list starting with one") << R"(["=a","b"])"
                                                << "'=a; b";
        // A JSON number is written as it is. With an apostrophe, negative numbers would turn into
        // text and drop out of sums.
        QTest::newRow("negative number") << "-5"
                                         << "-5";
        // An equals sign inside the text is harmless; only the first character is looked at.
        QTest::newRow("plain text") << R"("a=b")"
                                    << "a=b";
        // Escape sequences, bells and NULs would act on whatever shows the file.
        QTest::newRow("control characters") << "\"\\u001b]52;c;eA==\\u0007red\\u0000\\u009b\""
                                            << "]52;c;eA==red";
        // The control characters must be dropped before the first character is examined. In the
        // other order the text would pass as starting with an escape, and the cell would end up as
        // a bare =1+1.
        QTest::newRow("formula behind an escape") << "\"\\u001b=1+1\""
                                                  << "'=1+1";
    }

    void csvCellsNeverBecomeFormulas() {
        QFETCH(QString, value);
        QFETCH(QString, cell);
        const tessivo::FieldSchema schema{{QStringLiteral("v"), QStringLiteral("string")}};
        // Goes straight to the formatter, without running the command. The value is put into the
        // result as raw JSON, which is why the rows carry JSON text with its own escapes.
        const veltrane::ScrapeHistory record(QStringLiteral("https://a.test/"), schema, {},
                                             QStringLiteral(R"({"v":%1})").arg(value));
        // One record gives a header and one row. The row ends in a comma because the error cell
        // comes last and is empty here.
        QCOMPARE(veltrane::formatResults({record}, schema, veltrane::OutputFormat::csv),
                 QStringLiteral("url,v,error\r\nhttps://a.test/,") + cell +
                     QStringLiteral(",\r\n"));
    }

    void schemaSources_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("instructions");

        // The expected fields are in the template's order, and the instructions are compared with
        // jobsInstructions as a whole.
        QTest::newRow("template by name")
            << QStringList{"--template", "job listings"}
            << QStringList{"title",    "company",        "location", "salaryRange",
                           "benefits", "requiredSkills", "deadline", "applicationProcess"}
            << jobsInstructions;
        // Instructions given on the command line take the place of the template's own. The test
        // checks that the text of the news template is absent from the prompt, not just that the
        // given one is there.
        QTest::newRow("template by id, own instructions")
            << QStringList{"--template", "tmpl_news", "--instructions", "Only the headline."}
            << QStringList{"headline", "summary", "author", "date", "content", "tags", "category"}
            << "Only the headline.";
        QTest::newRow("saved schema")
            << QStringList{"--saved-schema", "Products"} << QStringList{"name", "price"} << "";
        // Uses the file written by initTestCase().
        QTest::newRow("schema file")
            << QStringList{"--schema", _files.filePath(QStringLiteral("schema.json"))}
            << QStringList{"headline", "wordCount"} << "";
    }

    void schemaSources() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, fields);
        QFETCH(QString, instructions);
        // Saved from this process into the database that the command opens next. The save has to
        // be awaited, or the command could start before the schema is there. It is done for each
        // row, as init() empties the database.
        veltrane::SchemaRepositoryImpl schemas;
        testsupport::awaitTask(schemas.saveSchema(veltrane::SavedSchema(
            QStringLiteral("Products"), {{QStringLiteral("name"), QStringLiteral("string")},
                                         {QStringLiteral("price"), QStringLiteral("number")}})));

        const CliRun extraction = run(QStringList{QStringLiteral("extract"), pageA()} + options);
        QCOMPARE(extraction.status, 0);
        // One URL gives a bare object, so its keys are the extracted fields, compared in order.
        QCOMPARE(keysOf(parsed(extraction.out)), fields);

        // Checked before first() is called below; a list without requests has no first element.
        QCOMPARE(_gemini->requests().size(), 1);
        const QString prompt = _gemini->requests().first().prompt();
        if (!instructions.isEmpty())
            QVERIFY2(prompt.contains(instructions), qPrintable(prompt));
        QVERIFY2(!prompt.contains(QStringLiteral("Extract news article content")),
                 qPrintable(prompt));

        const Json history = parsed(
            run({QStringLiteral("history"), QStringLiteral("list"), QStringLiteral("--json")}).out);
        QVERIFY(history.size() == 1);
        // Rows without instructions expect an empty string in the history, not a missing key.
        QVERIFY(history[0]["customInstructions"] == instructions.toStdString());
    }

    // A listing of 25 cards and one of none: a record per card in every format, and the
    // history keeps each page's array.
    void listingGivesARecordPerCard_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("json") << "json";
        QTest::newRow("jsonl") << "jsonl";
        QTest::newRow("csv") << "csv";
    }

    void listingGivesARecordPerCard() {
        QFETCH(QString, format);
        // The server is asked for 25 cards here and for none at the other path. The second page
        // still has its heading and navigation, which must not be taken for records.
        _pages->route("/cards",
                      [](const auto&) { return HttpResponse::html(testsupport::listingPage(25)); });
        _pages->route("/none",
                      [](const auto&) { return HttpResponse::html(testsupport::listingPage(0)); });
        const QString cards = _pages->url(QStringLiteral("/cards"));
        const QString none = _pages->url(QStringLiteral("/none"));

        const CliRun extraction = run(
            {QStringLiteral("extract"), cards, none, QStringLiteral("--list"),
             QStringLiteral("--field"), QStringLiteral("name:string"), QStringLiteral("--field"),
             QStringLiteral("price:number"), QStringLiteral("--field"), QStringLiteral("link:url"),
             QStringLiteral("--format"), format});
        // An empty list is data, not a failure.
        QVERIFY2(extraction.status == 0, qPrintable(extraction.all()));

        // Builds the expected record from the functions that also fill the page. The price is
        // compared as a number, 10.5 for card 1, while the page shows "EUR 10.50".
        const auto card = [](int number) {
            return Json{{"name", testsupport::listingCardName(number).toStdString()},
                        {"price", testsupport::listingCardPrice(number)},
                        {"link", testsupport::listingCardPath(number).toStdString()}};
        };
        Json expected = Json::array();
        for (int number = 1; number <= 25; ++number)
            expected.push_back(card(number));
        if (format == u"json") {
            // The empty listing has an empty array as its data, not null, which would mean a
            // failure.
            const Json records = Json::array(
                {Json{{"url", cards.toStdString()}, {"index", 0}, {"data", expected}},
                 Json{{"url", none.toStdString()}, {"index", 1}, {"data", Json::array()}}});
            // Comparing the dumped texts makes QCOMPARE print both sides when they differ.
            QCOMPARE(QString::fromStdString(parsed(extraction.out).dump()),
                     QString::fromStdString(records.dump()));
        } else if (format == u"jsonl") {
            QStringList lines = extraction.out.split(u'\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 2);
            // In the order the pages finished: put back in input order.
            if (parsed(lines[0])["index"] == 1)
                lines.swapItemsAt(0, 1);
            QCOMPARE(
                QString::fromStdString(parsed(lines[0]).dump()),
                QString::fromStdString(
                    Json{{"url", cards.toStdString()}, {"index", 0}, {"data", expected}}.dump()));
            // Compared as raw text, so this line also fixes the order of the keys and the compact
            // form.
            QCOMPARE(lines[1], QStringLiteral(R"({"url":"%1","index":1,"data":[]})").arg(none));
        } else {
            const QStringList rows =
                extraction.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            // The header and 25 cards. The empty listing adds no row at all.
            QCOMPARE(rows.size(), 26);
            QCOMPARE(rows[0], QStringLiteral("url,name,price,link,error"));
            QCOMPARE(rows[1], cards + QStringLiteral(",Product 1,10.5,/products/1,"));
            // The price of card 25 is 9.5 + 25 = 34.5. The comma at the end stands before the
            // empty error cell.
            QCOMPARE(rows[25], cards + QStringLiteral(",Product 25,34.5,/products/25,"));
        }

        const Json history = parsed(
            run({QStringLiteral("history"), QStringLiteral("list"), QStringLiteral("--json")}).out);
        QVERIFY(history.size() == 2);
        QVERIFY(entryFor(history, none)["resultData"] == "[]");
        // The stored result is text inside a JSON string, so it is parsed a second time before it
        // is compared.
        QCOMPARE(QString::fromStdString(
                     parsed(QString::fromStdString(
                                entryFor(history, cards)["resultData"].get<std::string>()))
                         .dump()),
                 QString::fromStdString(expected.dump()));
    }

    // A listing over three pages: all items are the start URL's, each beside the page it
    // came from, and the history keeps one entry that says how it was read.
    void listingFollowedOverPages_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("jsonl") << "jsonl";
        QTest::newRow("csv") << "csv";
    }

    void listingFollowedOverPages() {
        QFETCH(QString, format);
        _pages->route("/list", [](const testsupport::HttpRequest& request) {
            // The plain path is page 1, and the query picks the other two.
            const int n = request.target.endsWith("page=2")   ? 2
                          : request.target.endsWith("page=3") ? 3
                                                              : 1;
            // Pages 1 and 2 name their successor in the head. Page 3 has no such link, which is
            // what ends the following.
            const QByteArray next =
                n < 3 ? "<link rel=\"next\" href=\"/list?page=" + QByteArray::number(n + 1) + "\">"
                      : QByteArray();
            // Two cards a page, without gaps: page 1 has cards 1 and 2, page 2 has 3 and 4, page 3
            // has 5 and 6.
            return HttpResponse::html(testsupport::listingPage(2 * n - 1, 2, next, {}));
        });
        const QString start = _pages->url(QStringLiteral("/list"));
        // The first page keeps the URL as it was given; the later ones are the links of the pages
        // resolved against the server.
        const auto pageUrl = [&](int n) {
            return n == 1 ? start : start + QStringLiteral("?page=%1").arg(n);
        };
        const CliRun extraction =
            run({QStringLiteral("extract"), start, QStringLiteral("--list"),
                 QStringLiteral("--follow-next"), QStringLiteral("--field"),
                 QStringLiteral("name:string"), QStringLiteral("--format"), format});
        QVERIFY2(extraction.status == 0, qPrintable(extraction.all()));
        // The listing counts as one page in the summary, because one URL was given. The pages read
        // under way and the model requests are counted apart.
        QVERIFY2(extraction.err.contains(u"1 page, 1 with data, 3 listing pages read, 3 model "
                                         u"requests, "),
                 qPrintable(extraction.err));
        if (format == u"jsonl") {
            const QStringList lines = extraction.out.split(u'\n', Qt::SkipEmptyParts);
            // One line for each listing page. They belong to one URL and are read one after the
            // other, so their order is certain and needs no sorting.
            QCOMPARE(lines.size(), 3);
            for (int n = 1; n <= 3; ++n) {
                // The index stays 0, since it is the place of the URL in the input; "page" counts
                // the pages of the listing from 1.
                const Json expected = {
                    {"url", pageUrl(n).toStdString()},
                    {"index", 0},
                    {"page", n},
                    {"data",
                     {{{"name", testsupport::listingCardName(2 * n - 1).toStdString()}},
                      {{"name", testsupport::listingCardName(2 * n).toStdString()}}}}};
                QCOMPARE(QString::fromStdString(parsed(lines[n - 1]).dump()),
                         QString::fromStdString(expected.dump()));
            }
        } else {
            const QStringList rows =
                extraction.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            // The header and six items. Row 4 is the second item of page 2, so its URL is that of
            // page 2 and not the one given.
            QCOMPARE(rows.size(), 7);
            QCOMPARE(rows[1], start + QStringLiteral(",Product 1,"));
            QCOMPARE(rows[4], pageUrl(2) + QStringLiteral(",Product 4,"));
            QCOMPARE(rows[6], pageUrl(3) + QStringLiteral(",Product 6,"));
        }

        const Json history = parsed(
            run({QStringLiteral("history"), QStringLiteral("list"), QStringLiteral("--json")}).out);
        QCOMPARE(int(history.size()), 1);
        const Json& entry = history[0];
        QCOMPARE(QString::fromStdString(entry["url"].get<std::string>()), start);
        // The history joins the items of the three pages into one array.
        QCOMPARE(parsed(QString::fromStdString(entry["resultData"].get<std::string>())).size(),
                 size_t(6));
        QCOMPARE(entry["requests"].get<int>(), 3);
        // Given without a number, --follow-next is recorded as 10. The listing ended after three
        // pages, so the limit was not reached.
        QCOMPARE(entry["followNext"].get<int>(), 10);
        QCOMPARE(
            QString::fromStdString(entry["pages"].dump()),
            QString::fromStdString(Json::array({{{"url", pageUrl(1).toStdString()}, {"items", 2}},
                                                {{"url", pageUrl(2).toStdString()}, {"items", 2}},
                                                {{"url", pageUrl(3).toStdString()}, {"items", 2}}})
                                       .dump()));
    }

    // A saved schema or template brings its mode; --list turns it on whatever they say.
    void listModeSources_data() {
        // Covers both directions: a source that asks for list mode needs no option, and the option
        // turns the mode on for a source made for one record.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("list");

        QTest::newRow("saved schema in list mode")
            << QStringList{"--saved-schema", "Cards"} << true;
        QTest::newRow("saved schema for one record")
            << QStringList{"--saved-schema", "One"} << false;
        QTest::newRow("saved schema for one record, --list")
            << QStringList{"--saved-schema", "One", "--list"} << true;
        QTest::newRow("template in list mode") << QStringList{"--template", "Card list"} << true;
        QTest::newRow("predefined template") << QStringList{"--template", "tmpl_news"} << false;
        QTest::newRow("predefined template, --list")
            << QStringList{"--template", "tmpl_news", "--list"} << true;
    }

    void listModeSources() {
        QFETCH(QStringList, options);
        QFETCH(bool, list);
        const tessivo::FieldSchema fields{{QStringLiteral("name"), QStringLiteral("string")},
                                          {QStringLiteral("price"), QStringLiteral("number")}};
        veltrane::SchemaRepositoryImpl schemas;
        // The last argument turns on list mode. "One" leaves it out and stays a schema for a
        // single record. Both are saved for every row, as the database starts empty.
        testsupport::awaitTask(schemas.saveSchema(veltrane::SavedSchema(
            QStringLiteral("Cards"), fields, std::nullopt, std::nullopt, true)));
        testsupport::awaitTask(
            schemas.saveSchema(veltrane::SavedSchema(QStringLiteral("One"), fields)));
        veltrane::TemplateRepositoryImpl templates;
        // The last argument is list mode here too.
        testsupport::awaitTask(templates.saveTemplate(
            veltrane::ScrapeTemplate(QStringLiteral("Card list"), fields, QString(), std::nullopt,
                                     std::nullopt, false, true)));
        // Three cards, so that a list result can be told from a single record by its size as well.
        _pages->route("/cards",
                      [](const auto&) { return HttpResponse::html(testsupport::listingPage(3)); });

        const CliRun extraction =
            run(QStringList{QStringLiteral("extract"), _pages->url(QStringLiteral("/cards"))} +
                options);
        QVERIFY2(extraction.status == 0, qPrintable(extraction.all()));
        const Json result = parsed(extraction.out);
        // A single URL prints its data bare: an array in list mode, an object otherwise.
        QCOMPARE(result.is_array(), list);
        if (list)
            QCOMPARE(int(result.size()), 3);
        const Json schema = _gemini->requests().first().responseSchema();
        // Looks at what the model was asked for. In list mode the schema of the reply is an object
        // with "items" as its sole property; otherwise its properties are the fields themselves.
        QCOMPARE(schema["properties"].contains("items") && schema["properties"].size() == 1, list);
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        // Each row is a command line that must be turned down before any work starts. Where a URL
        // is needed, one with no server behind it will do, because it is not meant to be loaded.
        QTest::newRow("no URL") << QStringList{"extract", "--field", "title:string"}
                                << "veltrane extract: Please enter at least one URL\n";
        QTest::newRow("blank URL") << QStringList{"extract", " ", "--field", "title:string"}
                                   << "Please enter at least one URL";
        QTest::newRow("no schema") << QStringList{"extract", "http://127.0.0.1:1/"}
                                   << "veltrane extract: Schema cannot be empty\n";
        QTest::newRow("field without type")
            << QStringList{"extract", "http://127.0.0.1:1/", "--field", "title"} << "NAME:TYPE";
        // Two ways of giving the fields contradict each other, so the command refuses instead of
        // choosing one.
        QTest::newRow("two schema sources")
            << QStringList{"extract",  "http://127.0.0.1:1/", "--field",
                           "a:string", "--template",          "tmpl_news"}
            << "one way only";
        QTest::newRow("unknown template")
            << QStringList{"extract", "http://127.0.0.1:1/", "--template", "Recipes"}
            << "No template has the id or name 'Recipes'";
        QTest::newRow("bad format")
            << QStringList{"extract", "http://127.0.0.1:1/", "--field", "a:string", "--format",
                           "xml"}
            << "--format takes json, jsonl or csv, not 'xml'";
        // One above the upper end of the range; the message has to name both ends.
        QTest::newRow("concurrency out of range")
            << QStringList{"extract",  "http://127.0.0.1:1/", "--field",
                           "a:string", "--concurrency",       "11"}
            << "from 1 to 10";
        QTest::newRow("unknown option") << QStringList{"extract", "--colour"} << "colour";
        QTest::newRow("unknown command")
            << QStringList{"scrape"} << "veltrane: Unknown command 'scrape'\n";
        // A key on the command line would be seen in the process list and kept by the shell's
        // history, so the command points to standard input.
        QTest::newRow("key as argument")
            << QStringList{"key", "set", "sk-on-the-command-line"} << "standard input";
        QTest::newRow("unknown field type")
            << QStringList{"extract", "http://127.0.0.1:1/", "--field", "x:wat"}
            << "--field x: the type must be one of string, number, integer, boolean, array, "
               "object, date, url, email, text, not 'wat'\n";
        QTest::newRow("show without id") << QStringList{"history", "show"} << "one ID";
        QTest::newRow("limit below one")
            << QStringList{"history", "list", "--limit", "0"} << "--limit takes a whole number";
        QTest::newRow("unknown history entry")
            << QStringList{"history", "delete", "no-such-id"} << "no-such-id";
        // The path exists but is a folder. The reason given has to be the system's own, as in the
        // row for the missing file.
        QTest::newRow("input is a folder")
            << QStringList{"extract", "--input", _files.path(), "--field", "a:string"}
            << QStringLiteral("--input: cannot read '%1': Is a directory\n").arg(_files.path());
        QTest::newRow("follow-next without a list")
            << QStringList{"extract", "http://127.0.0.1:1/", "--field", "a:string", "--follow-next"}
            << "--follow-next reads a listing's pages: it needs --list";
        // One above the maximum of 1000; the message repeats the value that was given.
        QTest::newRow("follow-next out of range")
            << QStringList{"extract", "http://127.0.0.1:1/", "--field", "a:string",
                           "--list",  "--follow-next",       "1001"}
            << "--follow-next takes a whole number of pages from 1 to 1000, not '1001'";
        QTest::newRow("input is missing")
            << QStringList{"extract", "--input", _files.filePath("none.txt"), "--field", "a:string"}
            << QStringLiteral("--input: cannot read '%1': No such file or directory\n")
                   .arg(_files.filePath("none.txt"));
    }

    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);

        const CliRun result = run(arguments);
        // Status 2 stands for a mistake in the command line, apart from 1 for failed pages and 3
        // for a run that could not do its work.
        QCOMPARE(result.status, 2);
        // Nothing may go to standard output, where another program could take it for results.
        QCOMPARE(result.out, QString());
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QVERIFY2(result.err.contains(QStringLiteral(" --help' for more information.")),
                 qPrintable(result.err));
        // The run had a valid key, so an empty list shows that the command stopped before asking
        // the model.
        QVERIFY(_gemini->requests().isEmpty());
    }

    // The time left counts the waits a pace imposes, however fast the pages before it went
    // (a rate limit's pace, or --rpm).
    void progressLineCountsThePace_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<int>("paceSeconds");
        QTest::addColumn<QString>("line");
        // Ten pages in one second leave 100 pages at 10 pages/s, so 10 s.
        QTest::newRow("no pace") << qint64(10) << 0
                                 << "10 / 110 pages done, 0 failed, 10.0 pages/s, about 10 s left";
        // The same speed, but the 100 pages left must wait 60 s each: 6,000 s, or 1 h 40 min. The
        // longer of the two estimates is the one shown.
        QTest::newRow("a request a minute")
            << qint64(10) << 60
            << "10 / 110 pages done, 0 failed, 10.0 pages/s, about 1 h 40 min left";
        // With no page done there is no speed to go by, yet the pace alone gives 110 times 12 s =
        // 1,320 s, or 22 min.
        QTest::newRow("nothing done yet, paced")
            << qint64(0) << 12 << "0 / 110 pages done, 0 failed, 0.0 pages/s, about 22 min left";
    }

    void progressLineCountsThePace() {
        QFETCH(qint64, done);
        QFETCH(int, paceSeconds);
        QFETCH(QString, line);
        // Calls the formatter with one second elapsed and 110 pages in total, so the speed equals
        // the number of pages done and no clock is involved.
        QCOMPARE(veltrane::cli::ProgressReporter::line(done, 110, 0, done, std::chrono::seconds(1),
                                                       std::chrono::seconds(paceSeconds)),
                 line);
    }

    void usageLineSumsTheModelsCounts() {
        _pages->route("/c", [](const auto&) {
            return HttpResponse::html("<html><body><h1>Gadget</h1></body></html>");
        });
        // The counts depend on the page and not on the order of the requests, as both pages may be
        // asked about at the same time.
        _gemini->setResponder([](const GeminiRequest& request) {
            GeminiReply reply = GeminiReply::text(R"({"title":"x"})");
            return request.prompt().contains(QStringLiteral("Gadget"))
                       ? reply.withUsage(312, 4)
                       : reply.withUsage(84000, 1900);
        });
        const CliRun extraction =
            run({QStringLiteral("extract"), pageA(), _pages->url(QStringLiteral("/c")),
                 QStringLiteral("--field"), QStringLiteral("title:string")});
        QCOMPARE(extraction.status, 0);
        // 84,000 + 312 = 84,312 prompt tokens and 1,900 + 4 = 1,904 response tokens. The summary
        // must be the last thing on standard error.
        QVERIFY2(extraction.err.endsWith(
                     "2 pages, 2 with data, 84,312 prompt tokens, 1,904 response tokens\n"),
                 qPrintable(extraction.err));
    }

    void javaScriptRendersEveryPageOfABatch() {
        for (const char* name : {"/s1", "/s2", "/s3"}) {
            // Copied into the handler, which is called long after this loop has ended.
            const QByteArray path(name);
            _pages->route(path, [path](const auto&) {
                return HttpResponse::html("<html><body><script>document.body.insertAdjacentHTML("
                                          "'beforeend', '<h1>Built by script " +
                                          path.mid(1) + "</h1>');</script></body></html>");
            });
        }
        // Three pages with a concurrency of two, so one page has to wait for a place to become
        // free and the browser is used again.
        const CliRun extraction =
            run({QStringLiteral("extract"), _pages->url(QStringLiteral("/s1")),
                 _pages->url(QStringLiteral("/s2")), _pages->url(QStringLiteral("/s3")),
                 QStringLiteral("--js"), QStringLiteral("--field"), QStringLiteral("title:string"),
                 QStringLiteral("--concurrency"), QStringLiteral("2")});
        QCOMPARE(extraction.status, 0);
        QStringList prompts;
        for (const auto& request : _gemini->requests())
            prompts << request.prompt();
        // The prompts are joined before the search, because the order in which the pages finish is
        // not fixed.
        for (const char* built : {"Built by script s1", "Built by script s2", "Built by script s3"})
            QVERIFY2(prompts.join(u'\n').contains(QLatin1String(built)), built);
        // Requests made without the browser name Tessivo as their agent. None of them may appear,
        // so every page was loaded by the browser itself.
        for (const auto& request : _pages->requests())
            QVERIFY(!request.header("User-Agent").startsWith("Tessivo/"));
    }

    void ctrlCStopsTheRunAndKeepsWhatFinished() {
        // Two pages that can finish and two that cannot, mixed in the input, so that the stop
        // meets a run with work both done and open.
        for (const char* name : {"/fast1", "/fast2"}) {
            _pages->route(name, [](const auto&) {
                return HttpResponse::html("<html><body><h1>Quick page</h1></body></html>");
            });
        }
        for (const char* name : {"/slow1", "/slow2"}) {
            _pages->route(name, [](const auto&) {
                HttpResponse response;
                response.neverAnswer = true;
                return response;
            });
        }
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(VELTRANE_EXECUTABLE),
                      {QStringLiteral("extract"), _pages->url(QStringLiteral("/fast1")),
                       _pages->url(QStringLiteral("/slow1")), _pages->url(QStringLiteral("/fast2")),
                       _pages->url(QStringLiteral("/slow2")), QStringLiteral("--js"),
                       QStringLiteral("--field"), QStringLiteral("title:string"),
                       QStringLiteral("--format"), QStringLiteral("jsonl")});
        QVERIFY(process.waitForStarted());
        // JSON lines come as URLs finish: both quick pages are done.
        QByteArray out;
        // Each look appends what has arrived, since a read takes the text out of the process. The
        // macro may evaluate the condition once more after it held, and appending keeps the count
        // right then too. It also runs the event loop that serves the pages.
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).count('\n') == 2, 60000);
        QByteArray err = process.readAllStandardError();
        // Taken while the run is alive: once it has ended, the browser would have another parent
        // and could not be found through it.
        const QList<qint64> browsers = childrenOf(process.processId());
        QCOMPARE(browsers.size(), 1);

        ::kill(pid_t(process.processId()), SIGINT);
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 20000);
        err += process.readAllStandardError();
        // 128 + 2, the shell's code for SIGINT, though the run ends by an exit of its own.
        QCOMPARE(process.exitCode(), 130);
        QVERIFY2(err.endsWith("Extraction stopped\n"), err.constData());
        // Whatever was still in the pipe at the end is added, and the count must stay at two: the
        // unfinished pages leave no lines behind.
        out += process.readAllStandardOutput();
        QCOMPARE(out.count('\n'), 2);
        QVERIFY(out.contains(_pages->url(QStringLiteral("/fast1")).toUtf8()) &&
                out.contains(_pages->url(QStringLiteral("/fast2")).toUtf8()));
        // The browser may need a moment longer than the run, so it is waited for. A zombie counts
        // as ended.
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(browsers.first()), 5000);

        const Json entries = parsed(
            run({QStringLiteral("history"), QStringLiteral("list"), QStringLiteral("--json")}).out);
        // The two pages that were cut off are not in the history, neither as results nor as
        // failures.
        QVERIFY(entries.is_array() && entries.size() == 2);
        // The list has the newest entry first, and the quick pages finished in the order of the
        // input.
        QVERIFY(entries[0]["url"] == _pages->url(QStringLiteral("/fast2")).toStdString());
        QVERIFY(entries[1]["url"] == _pages->url(QStringLiteral("/fast1")).toStdString());
    }

    // A list reply of 300,000 records (within the reply size limit) is read in well under a
    // second, so Ctrl+C right after it arrives ends the run at once, with the stop's status.
    void aHugeListReplyLetsAStopThrough() {
        // The first record stands without a comma and the loop adds 299,999 more, which makes
        // 300,000.
        QString items = QStringLiteral("{}");
        for (int i = 1; i < 300000; ++i)
            items += QStringLiteral(",{}");
        const QString reply = QStringLiteral(R"({"items":[%1]})").arg(items);
        // The handler holds a copy of the QString, which shares the text and does not duplicate
        // it.
        _gemini->setResponder([reply](const GeminiRequest&) { return GeminiReply::text(reply); });
        QProcess process;
        // The silent page keeps the run going after the reply has been read, so the stop has a run
        // to end.
        start(process, {QStringLiteral("extract"), pageA(), silentPage(), QStringLiteral("--list"),
                        QStringLiteral("--field"), QStringLiteral("name:string"),
                        QStringLiteral("--format"), QStringLiteral("jsonl")});
        QVERIFY(process.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(_gemini->requests().size(), 1, 30000);
        // The request has been seen, but the reply still has to travel and be read. The pause
        // places the signal after its arrival.
        QTest::qWait(300);
        ::kill(pid_t(process.processId()), SIGINT);
        QElapsedTimer clock;
        clock.start();
        // The wait is much longer than the limit checked below, so a slow stop is reported with
        // its measured time and not as a plain timeout.
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 30000);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(process.exitCode(), 130);
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(err.endsWith("Extraction stopped\n"), err.constData());
    }

    // A key with a line break would end its header and start headers of its own.
    void keysWithControlCharactersAreRefused_data() {
        QTest::addColumn<bool>("fromEnvironment");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("found");
        // Characters are counted from 1: in "k1" and a line feed, the line feed is character 3.
        // The rest, which looks like a header, is not repeated in the message.
        QTest::newRow("set, a header after a line feed")
            << false << QStringLiteral("k1\nX-Injected: yes\n")
            << QStringLiteral("(a line feed at character 3)\n");
        QTest::newRow("set, an escape") << false << QStringLiteral("k1\x1b[31m")
                                        << QStringLiteral("(the control character U+001B at "
                                                          "character 3)\n");
        // The first offending character is the one named, so a CR LF is reported as the carriage
        // return at character 2.
        QTest::newRow("environment, CR LF and a header")
            << true << QStringLiteral("k\r\nX-Env-Injected: 1")
            << QStringLiteral("(a carriage return at character 2)\n");
        // A line break at the very end gets a hint of its own, as it usually comes from copying. A
        // key from the environment is not trimmed, while `key set` accepts one that ends in a line
        // break.
        QTest::newRow("environment, a line break copied along")
            << true << QStringLiteral("sk-live-1\n")
            << QStringLiteral("(a line feed at the end): it seems white space around the key "
                              "was copied with it; remove it and try again\n");
    }

    void keysWithControlCharactersAreRefused() {
        QFETCH(bool, fromEnvironment);
        QFETCH(QString, key);
        QFETCH(QString, found);
        const QString refusal =
            QStringLiteral("The API key contains a line break or a control character ") + found;
        if (fromEnvironment) {
            // The key of the row takes the place of the usual one in the environment. The message
            // must name the variable, so the user knows where to look.
            const CliRun result = run({QStringLiteral("extract"), pageA(),
                                       QStringLiteral("--field"), QStringLiteral("title:string")},
                                      {}, key);
            // A bad key in the environment is a failed run with status 3, while one typed into
            // `key set` is a wrong input with status 2.
            QCOMPARE(result.status, 3);
            QCOMPARE(result.err, QStringLiteral("Error: GEMINI_API_KEY: ") + refusal);
            QVERIFY(_gemini->requests().isEmpty());
            return;
        }
        // Without a key in the environment, so that the status query below can speak of the
        // keyring alone.
        const CliRun set =
            run({QStringLiteral("key"), QStringLiteral("set")}, key.toUtf8(), std::nullopt);
        QCOMPARE(set.status, 2);
        QVERIFY2(set.err.startsWith(QStringLiteral("veltrane key: ") + refusal),
                 qPrintable(set.err));
        // The refusal comes before anything is stored, so the keyring is still empty.
        QVERIFY(run({QStringLiteral("key"), QStringLiteral("status")}, {}, std::nullopt)
                    .out.startsWith(QStringLiteral("No API key is stored")));
    }

    // Output that cannot be written is an error, never a success; a reader that went away
    // ends every command the same quiet way.
    // URLs from standard input or a file after those given as arguments: comments and blank
    // lines skipped, spaces trimmed, a last line without its line break read, and a line that
    // is no URL failing alone. JSON lines carry each URL's place in the input; json keeps
    // input order.
    void urlsFromAnInput_data() {
        // Each row joins a way of input with an output format, so two runs cover both ways and
        // both formats.
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("jsonl from standard input") << "jsonl" << false;
        QTest::newRow("json from a file") << "json" << true;
    }

    void urlsFromAnInput() {
        QFETCH(QString, format);
        QFETCH(bool, fromFile);
        // Any path without a route of its own is answered with a page that names it, so pages C
        // and D need no routes.
        _pages->setFallback([](const testsupport::HttpRequest& request) {
            return HttpResponse::html("<html><body><h1>Page " + request.path() +
                                      "</h1></body></html>");
        });
        const QString pageC = _pages->url(QStringLiteral("/c"));
        const QString pageD = _pages->url(QStringLiteral("/d"));
        // A line of broken UTF-8 is named with its bytes as they were.
        const QByteArray lines =
            "# pages to do\n\n  " + pageC.toUtf8() + "  \r\nnot a \xff\xfeurl\n" + pageD.toUtf8();
        // A single dash stands for standard input; the row with a file replaces it by the file's
        // path.
        QString input = QStringLiteral("-");
        if (fromFile) {
            input = _files.filePath(QStringLiteral("urls.txt"));
            QFile file(input);
            // The file is closed at the end of this block, before the command reads it.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(lines);
        }

        // Page A is given as an argument and must come before the lines of the input, so it has
        // the index 0.
        const CliRun extraction =
            run({QStringLiteral("extract"), pageA(), QStringLiteral("--input"), input,
                 QStringLiteral("--field"), QStringLiteral("title:string"),
                 QStringLiteral("--format"), format},
                fromFile ? QByteArray() : lines);
        // The line that is no URL fails alone; the three pages around it are read, and the run
        // reports 1.
        QCOMPARE(extraction.status, 1);
        QVERIFY2(extraction.err.contains(QStringLiteral("not a \\xff\\xfeurl: ")),
                 qPrintable(extraction.err));
        // Four entries: the argument, two URLs and the broken line. The comment and the blank line
        // are not counted.
        QVERIFY2(extraction.err.contains(QStringLiteral("4 / 4 pages done, 1 failed")),
                 qPrintable(extraction.err));

        Json results = Json::array();
        if (format == u"jsonl") {
            // A QMap sorts by its key, which puts the lines back into input order whatever order
            // they came in.
            QMap<int, Json> byIndex;
            for (const QString& line : extraction.out.split(u'\n', Qt::SkipEmptyParts)) {
                const Json each = parsed(line);
                byIndex.insert(each["index"].get<int>(), each);
            }
            QCOMPARE(byIndex.keys(), (QList<int>{0, 1, 2, 3}));
            // The broken line keeps its place between the two good ones, with its two bad bytes
            // written as escapes.
            const QStringList urls{pageA(), pageC, QStringLiteral("not a \\xff\\xfeurl"), pageD};
            for (int index = 0; index < 4; ++index) {
                QVERIFY(byIndex[index]["url"] == urls[index].toStdString());
                results.push_back(byIndex[index]["data"]);
            }
            QVERIFY2(byIndex[2]["error"].get<std::string>().starts_with("Invalid URL format"),
                     byIndex[2].dump().c_str());
        } else {
            // With --input always an array, of the same objects as the JSON lines.
            for (const Json& record : parsed(extraction.out))
                results.push_back(record["data"]);
        }
        QVERIFY2(results.is_array() && results.size() == 4, qPrintable(extraction.out));
        // The same check for both formats: three records and, in third place, the null of the line
        // that failed.
        QVERIFY(results[0].is_object() && results[1].is_object() && results[2].is_null() &&
                results[3].is_object());
        // The failed line is recorded as well, next to the three pages.
        QCOMPARE(historyRows(), 4);
    }

    // A run killed midway keeps the entries it had recorded (the history is written as URLs
    // finish); the same command with --skip-done then asks the model only for the rest.
    void aKilledRunIsFinishedBySkippingWhatIsDone() {
        _pages->setFallback([](const testsupport::HttpRequest& request) {
            return HttpResponse::html("<html><body><h1>Item " + request.path() +
                                      "</h1></body></html>");
        });
        const QString list = _files.filePath(QStringLiteral("items.txt"));
        {
            // A block of its own closes the file, so that the list is complete on disk when the
            // command opens it.
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int item = 0; item < 200; ++item)
                file.write(_pages->url(QStringLiteral("/item/%1").arg(item)).toUtf8() + '\n');
        }
        const QStringList command{
            QStringLiteral("extract"), QStringLiteral("--input"),      list,
            QStringLiteral("--field"), QStringLiteral("title:string"), QStringLiteral("--format"),
            QStringLiteral("jsonl")};
        // Slow enough that the run is far from done when the first entries are recorded.
        _gemini->setLatency(std::chrono::milliseconds(40));
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(VELTRANE_EXECUTABLE), command);
        QVERIFY(process.waitForStarted());
        // Polls the database and not the output, since the point is to kill the run after entries
        // were recorded. The macro serves the pages meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(historyRows() >= 30, 60000);
        ::kill(pid_t(process.processId()), SIGKILL);
        // A blocking wait is fine here, as a killed process asks nothing more of the servers.
        QVERIFY(process.waitForFinished(10000));
        const QByteArray firstOut = process.readAllStandardOutput();

        // Counted after the process has ended, so the number cannot change any more.
        const int kept = historyRows();
        QVERIFY2(kept < 200, "the run ended before it was killed");
        // A recorded page must also have been printed; lines beyond that are pages the kill caught
        // before they were recorded.
        QVERIFY(firstOut.count('\n') >= kept);
        const Json recorded = parsed(
            run({QStringLiteral("history"), QStringLiteral("list"), QStringLiteral("--json")}).out);
        QSet<std::string> done;
        for (const Json& entry : recorded) {
            // An entry without a result would be a failed page, and the count of skipped URLs
            // below assumes there are none.
            QVERIFY(entry["resultData"] != "null");
            done.insert(entry["url"].get<std::string>());
        }
        // As many different URLs as rows, so no page was recorded twice.
        QCOMPARE(int(done.size()), kept);

        _gemini->setLatency(std::chrono::milliseconds(0));
        // The first run may have asked about pages that it could not record any more, so its
        // requests are taken off the total below.
        const qsizetype asked = _gemini->requests().size();
        const CliRun rest = run(command + QStringList{QStringLiteral("--skip-done")});
        QVERIFY2(rest.status == 0, qPrintable(rest.all()));
        // Exactly one request for each page not yet recorded: 200 - kept. With 30 pages kept, that
        // would be 170.
        QCOMPARE(_gemini->requests().size() - asked, qsizetype(200 - kept));
        QVERIFY2(rest.err.contains(QStringLiteral("%1 URLs skipped").arg(kept)),
                 qPrintable(rest.err));
        // Each line keeps its URL's place in the file, skipped ones counted.
        const QStringList lines = rest.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 200 - kept);
        for (const QString& line : lines) {
            const Json each = parsed(line);
            const std::string url = each["url"].get<std::string>();
            QVERIFY(!done.contains(url));
            // The index leads back to the line of the file. If the skipped URLs were not counted,
            // it would be too small and name another item.
            QCOMPARE(QString::fromStdString(url),
                     _pages->url(QStringLiteral("/item/%1").arg(each["index"].get<int>())));
        }
        // What the first run kept and what the second added make up the full list, with nothing
        // recorded twice.
        QCOMPARE(historyRows(), 200);
    }

    // GNU parallel splits one URL list over two processes, as over machines: every URL once
    // in the joined JSON lines, and every one recorded in the shared history.
    void gnuParallelSplitsARunOverProcesses() {
        _pages->setFallback([](const testsupport::HttpRequest& request) {
            return HttpResponse::html("<html><body><h1>Page " + request.path() +
                                      "</h1></body></html>");
        });
        QByteArray urls;
        for (int page = 0; page < 1000; ++page)
            urls += _pages->url(QStringLiteral("/p/%1").arg(page)).toUtf8() + '\n';
        QProcess parallel;
        parallel.setProcessEnvironment(environment());
        // GNU parallel cuts its input into blocks of 500 lines and gives each block to a process
        // of its own on standard input, two at a time. The notice about citing is switched off, as
        // it would mix with the messages of the command.
        parallel.start(
            QStringLiteral("parallel"),
            {QStringLiteral("--will-cite"), QStringLiteral("--pipe"), QStringLiteral("-N"),
             QStringLiteral("500"), QStringLiteral("-j2"), QStringLiteral(VELTRANE_EXECUTABLE),
             QStringLiteral("extract"), QStringLiteral("--input"), QStringLiteral("-"),
             QStringLiteral("--format"), QStringLiteral("jsonl"), QStringLiteral("--field"),
             QStringLiteral("title:string"), QStringLiteral("--concurrency"), QStringLiteral("5")});
        QVERIFY2(parallel.waitForStarted(), "GNU parallel is not installed");
        parallel.write(urls);
        parallel.closeWriteChannel();
        // Both processes ask this test's servers, so the wait has to run the event loop.
        QVERIFY(waitForEnd(parallel));
        const QString err = QString::fromUtf8(parallel.readAllStandardError());
        // GNU parallel reports failed jobs through its exit code, so zero means that both runs
        // succeeded.
        QVERIFY2(parallel.exitCode() == 0, qPrintable(err));

        const QStringList lines =
            QString::fromUtf8(parallel.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1000);
        QSet<std::string> seen;
        for (const QString& line : lines) {
            const Json each = parsed(line);
            // Also shows that lines of the two processes were not mixed: half a line would not
            // parse to an object with data.
            QVERIFY2(each["data"].is_object(), qPrintable(line));
            seen.insert(each["url"].get<std::string>());
        }
        // A thousand lines with a thousand different URLs, so no page was left out or done twice.
        QCOMPARE(int(seen.size()), 1000);
        // Both processes wrote to the same database at the same time without losing an entry.
        QCOMPARE(historyRows(), 1000);
        // No page was put to the model twice.
        QCOMPARE(_gemini->requests().size(), 1000);
    }

    // Ctrl+C while the run waits for the next line of an input that stays open: it stops at
    // once, keeping what finished.
    void ctrlCStopsARunWaitingForInput() {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(VELTRANE_EXECUTABLE),
                      {QStringLiteral("extract"), QStringLiteral("--input"), QStringLiteral("-"),
                       QStringLiteral("--field"), QStringLiteral("title:string"),
                       QStringLiteral("--format"), QStringLiteral("jsonl")});
        QVERIFY(process.waitForStarted());
        // One line is sent and the channel stays open, so after this page the run waits for input
        // that does not come.
        process.write(pageA().toUtf8() + '\n');
        QByteArray out;
        // The line of the finished page shows that the run has used up its input so far and is
        // waiting.
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).count('\n') == 1, 60000);
        ::kill(pid_t(process.processId()), SIGINT);
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 20000);
        QCOMPARE(process.exitCode(), 130);
        QVERIFY(process.readAllStandardError().endsWith("Extraction stopped\n"));
        // The page finished before the stop is in the history.
        QCOMPARE(historyRows(), 1);
    }

    void unwritableOutputIsAnError_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output"); // "full", "closed" or "pipe without reader"
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        const QString noSpace =
            QStringLiteral("Error: could not write the output: No space left on device\n");
        // PAGE_A is replaced in the test function, because the page's URL is not known before
        // init().
        const QStringList extract{QStringLiteral("extract"), QStringLiteral("PAGE_A"),
                                  QStringLiteral("--field"), QStringLiteral("title:string")};
        const QStringList history{QStringLiteral("history"), QStringLiteral("list"),
                                  QStringLiteral("--json")};
        const QStringList templates{QStringLiteral("templates"), QStringLiteral("list")};
        QTest::newRow("extract, full") << extract << "full" << 3 << noSpace;
        QTest::newRow("history, full") << history << "full" << 3 << noSpace;
        QTest::newRow("templates, full") << templates << "full" << 3 << noSpace;
        QTest::newRow("help, full")
            << QStringList{QStringLiteral("--help")} << "full" << 3 << noSpace;
        // A closed standard output is told apart from a full disk by its message; the status is
        // the same.
        QTest::newRow("extract, closed")
            << extract << "closed" << 3
            << QStringLiteral("Error: could not write the output: standard output is closed\n");
        // 141 is 128 + 13, the code a shell shows for SIGPIPE. The reader has left on purpose, so
        // no error is reported.
        QTest::newRow("extract, reader gone")
            << extract << "pipe without reader" << 141 << QString();
        QTest::newRow("templates, reader gone")
            << templates << "pipe without reader" << 141 << QString();
    }

    void unwritableOutputIsAnError() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        QFETCH(int, status);
        QFETCH(QString, err);
        arguments.replaceInStrings(QStringLiteral("PAGE_A"), pageA());
        int pipeEnds[2] = {-1, -1};
        // The reading end is closed at once, so a write to the other end fails as it does when a
        // reader such as `head` has gone.
        QVERIFY(::pipe(pipeEnds) == 0);
        ::close(pipeEnds[0]);
        QProcess process;
        process.setProcessEnvironment(environment());
        // Every write to this device fails for lack of space, which stands in for a full disk.
        if (output == u"full")
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
        else
            process.setChildProcessModifier([output, writeEnd = pipeEnds[1]] {
                // Runs in the child between fork and exec, where little more than plain system
                // calls is allowed; close() and dup2() are.
                if (output == u"closed")
                    ::close(STDOUT_FILENO);
                else
                    ::dup2(writeEnd, STDOUT_FILENO);
            });
        process.start(QStringLiteral(VELTRANE_EXECUTABLE), arguments);
        ::close(pipeEnds[1]);
        QVERIFY(process.waitForStarted());
        process.closeWriteChannel();
        QVERIFY(waitForEnd(process));
        // The run must end by itself even with the status 141, and not be killed by the signal
        // that the number refers to.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        const QString shown = QString::fromUtf8(process.readAllStandardError());
        // An extraction also writes its progress and summary to standard error, so only the end is
        // compared; for the other commands the message must be all there is.
        if (arguments.first() == u"extract") {
            // The results were recorded all the same, and the summary still comes.
            QVERIFY2(shown.contains(QStringLiteral("1 page, 1 with data")), qPrintable(shown));
            // The page was read and recorded although its result could not be written out.
            QCOMPARE(parsed(run({QStringLiteral("history"), QStringLiteral("list"),
                                 QStringLiteral("--json")})
                                .out)
                         .size(),
                     size_t(1));
            QVERIFY2(shown.endsWith(err), qPrintable(shown));
        } else {
            QCOMPARE(shown, err);
        }
    }

    // A page controls its error body and its URL: escape sequences in them show escaped, and
    // a huge URL is cut, in everything written to the terminal.
    void outsideTextReachesTheTerminalEscapedAndCut() {
        // An error page, because the start of its body is quoted in the message of the failure. It
        // has a colour change, a window title and a clipboard command in it.
        _pages->route("/hostile", [](const auto&) {
            return HttpResponse::html("\x1b[31mred\x1b]0;title\x07\x1b]52;c;ZXZpbA==\x07", 500);
        });
        // The query does not keep the route from matching, and it makes the URL longer than 20,000
        // characters.
        const QString url =
            _pages->url(QStringLiteral("/hostile?q=") + QString(20000, QLatin1Char('q')));
        // With --verbose the log lines are checked too, not just the message for the page.
        const CliRun result = run({QStringLiteral("extract"), url, QStringLiteral("--field"),
                                   QStringLiteral("title:string"), QStringLiteral("--verbose")});
        QCOMPARE(result.status, 1);
        // Neither the escape nor the bell may arrive as a raw character, from whatever part of the
        // output.
        QVERIFY(!result.err.contains(QChar(0x1b)) && !result.err.contains(QChar(0x07)));
        // The sequences are still readable, as text, so one can see what the page sent.
        QVERIFY2(result.err.contains(QStringLiteral("\\x1b]52;c;ZXZpbA==\\x07")),
                 qPrintable(result.err));
        // All messages together are shorter than the URL alone, which can only be when the URL was
        // cut wherever it is shown.
        QVERIFY2(result.err.size() < 20000, qPrintable(result.err.left(2000)));
    }

    // A locked keyring is said at once, in plain words, by every command that needs the key;
    // no unlock prompt is raised that nobody may answer.
    void aLockedKeyringIsReportedAtOnce() {
        // A key is stored while the keyring is open, so that afterwards the lock is the one thing
        // that stands in the way.
        QCOMPARE(
            run({QStringLiteral("key"), QStringLiteral("set")}, storedKey.toUtf8(), std::nullopt)
                .status,
            0);
        QVERIFY(_secrets->lockKeyring());
        // Reading the key's status, replacing the key and using it for a run each reach the
        // keyring in their own way.
        const QList<QPair<QStringList, QByteArray>> commands{
            {{QStringLiteral("key"), QStringLiteral("status")}, {}},
            {{QStringLiteral("key"), QStringLiteral("set")}, "another-key"},
            {{QStringLiteral("extract"), pageA(), QStringLiteral("--field"),
              QStringLiteral("title:string")},
             {}}};
        for (const auto& [arguments, input] : commands) {
            // No key in the environment, since an extraction that has one does not need the
            // keyring.
            const CliRun result = run(arguments, input, std::nullopt);
            QCOMPARE(result.status, 3);
            QVERIFY2(result.err.startsWith(QStringLiteral("Error: The system keyring is locked: ")),
                     qPrintable(result.err));
        }
        QVERIFY(_gemini->requests().isEmpty());
    }

    // A Secret Service that takes its name on the bus and then never answers: every wait for
    // it ends, and SIGTERM still stops a run that waits for the key.
    void aKeyringThatNeverAnswersIsGivenUpOn_data() {
        // Both rows wait for the same silent service: one until the command gives up by itself,
        // the other until a signal comes.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("signal"); // sent while it waits; 0 for none
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("key status")
            << QStringList{QStringLiteral("key"), QStringLiteral("status")} << 0 << 3
            << QStringLiteral("Error: The system keyring could not be reached: it did not "
                              "answer within 5 seconds\n");
        // The status is 128 + 15 = 143. The message is that of a stopped run, not one about the
        // keyring.
        QTest::newRow("extract, then SIGTERM")
            << QStringList{QStringLiteral("extract"), QStringLiteral("PAGE_A"),
                           QStringLiteral("--field"), QStringLiteral("title:string")}
            << SIGTERM << 128 + SIGTERM << QStringLiteral("Extraction stopped\n");
    }

    void aKeyringThatNeverAnswersIsGivenUpOn() {
        QFETCH(QStringList, arguments);
        QFETCH(int, signal);
        QFETCH(int, status);
        QFETCH(QString, err);
        arguments.replaceInStrings(QStringLiteral("PAGE_A"), pageA());
        // A second bus, because on the one of init() the name already belongs to a working
        // keyring.
        const PrivateSecretService busOnly(QDir::homePath(), false);
        QVERIFY(busOnly.isReady());
        // The test joins the bus as a client of its own. The name given here serves to close the
        // connection again below.
        QDBusConnection bus =
            QDBusConnection::connectToBus(busOnly.address(), QStringLiteral("silent-keyring"));
        // A real object at the path of the default collection. Calls to it are delivered through
        // the event loop of this thread, and while that loop does not run they stay without a
        // reply.
        QObject silent;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                                   &silent, QDBusConnection::ExportAllContents));
        // With the name owned, the bus sees a running service and starts no other one, so the
        // command's calls come here.
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));

        // environment() puts in the address of the working keyring's bus, so the other bus has to
        // be added after it.
        QProcessEnvironment environment = this->environment(std::nullopt);
        busOnly.addTo(environment);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELTRANE_EXECUTABLE), arguments);
        QVERIFY(process.waitForStarted());
        process.closeWriteChannel();
        // This thread stays busy meanwhile, so the service never answers.
        if (signal != 0) {
            // Gives the command a second to reach its wait for the key. A plain sleep, unlike
            // qWait(), runs no event loop in which the service could answer.
            QThread::msleep(1000);
            ::kill(pid_t(process.processId()), signal);
        }
        // A blocking wait instead of waitForEnd(), whose event loop would let the object reply.
        QVERIFY(process.waitForFinished(30000));
        // Done before the checks, since a failing one returns from the function and would leave
        // the connection open for later tests.
        QDBusConnection::disconnectFromBus(QStringLiteral("silent-keyring"));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), err);
    }

    void missingKeyFailsTheRun() {
        const CliRun result = run({QStringLiteral("extract"), pageA(), QStringLiteral("--field"),
                                   QStringLiteral("title:string")},
                                  {}, std::nullopt);
        // Status 3, as the run could not start its work; the command line itself was right.
        QCOMPARE(result.status, 3);
        QCOMPARE(result.out, QString());
        QCOMPARE(result.err, QStringLiteral("No Gemini API key: run `veltrane key set` or set "
                                            "GEMINI_API_KEY\n"));
        QVERIFY(_gemini->requests().isEmpty());

        const CliRun history =
            run({QStringLiteral("history"), QStringLiteral("list"), QStringLiteral("--json")});
        // The run stopped before any page, so not even a failure was recorded.
        QCOMPARE(history.out, QStringLiteral("[]\n"));
    }

    void resultsArePrintedWhenTheHistoryCannotBeWritten() {
        const QString folder = blockDatabaseFolder();

        // The page and the model work as usual; the history is the one part that fails.
        const CliRun result = run({QStringLiteral("extract"), pageA(), QStringLiteral("--field"),
                                   QStringLiteral("title:string")});
        // The results are complete, but the status still tells a script that the history is not.
        QCOMPARE(result.status, 3);
        QVERIFY2(parsed(result.out).is_object(), qPrintable(result.out));
        // The summary comes as in any other run. The 100 tokens are the count the fake model
        // reports by default.
        QVERIFY2(result.err.contains(QStringLiteral("1 page, 1 with data, 100 prompt tokens")),
                 qPrintable(result.err));
        // Said at once, while the run goes on, and again at its end.
        const QString cause = QStringLiteral("Could not open the database %1: the folder %2 "
                                             "cannot be made")
                                  .arg(_config.databasePath(), folder);
        QVERIFY2(result.err.startsWith(QStringLiteral("Error: the results cannot be recorded in "
                                                      "the history, trying again: ") +
                                       cause + u'\n'),
                 qPrintable(result.err));
        QVERIFY2(result.err.endsWith(
                     QStringLiteral("Error: 1 result could not be recorded in the history: ") +
                     cause + u'\n'),
                 qPrintable(result.err));
    }

    // With the data folder unwritable the run says so at once, while it goes on, and keeps
    // trying; a stop then ends it saying how many results were not recorded.
    void anUnwritableHistoryIsToldAtOnce() {
        const QString folder = blockDatabaseFolder();
        QProcess process;
        // The silent page keeps the run from ending, so the message can only have come while it
        // was still going.
        start(process, {QStringLiteral("extract"), pageA(), silentPage(), QStringLiteral("--field"),
                        QStringLiteral("title:string"), QStringLiteral("--format"),
                        QStringLiteral("jsonl")});
        QVERIFY(process.waitForStarted());
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError())
                                     .contains("Error: the results cannot be recorded in the "
                                               "history, trying again: Could not open the "
                                               "database "),
                                 15000);
        ::kill(pid_t(process.processId()), SIGINT);
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 10000);
        err += process.readAllStandardError();
        // The stop decides the status; results that were not recorded do not change the 130 to a
        // 3.
        QCOMPARE(process.exitCode(), 130);
        // The run tries again and again but reports it once, so a long run does not fill the
        // terminal.
        QCOMPARE(err.count("trying again"), 1);
        // The order is fixed: first what was lost and why, then that the run was stopped.
        QVERIFY2(err.endsWith("Error: 1 result could not be recorded in the history: Could not "
                              "open the database " +
                              _config.databasePath().toUtf8() + ": the folder " + folder.toUtf8() +
                              " cannot be made\nExtraction stopped\n"),
                 err.constData());
    }

    // Another process holds a write transaction: the run goes on as fast as ever, its entries
    // are written once the database is free, and a stop meanwhile ends at once, saying how
    // many entries are still unwritten.
    void aBusyDatabaseHoldsUpOnlyItsWriter() {
        // A first run makes the database with one entry in it, so that there is a file to lock
        // below.
        QCOMPARE(run({QStringLiteral("extract"), pageA(), QStringLiteral("--field"),
                      QStringLiteral("title:string")})
                     .status,
                 0);
        _pages->setFallback([](const testsupport::HttpRequest& request) {
            HttpResponse response = HttpResponse::html("<html><body><h1>Slow " + request.path() +
                                                       "</h1></body></html>");
            response.delay = std::chrono::milliseconds(300);
            return response;
        });
        // A connection with its own name, apart from those the repositories open in this process.
        QSqlDatabase holder =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(_config.databasePath());
        QVERIFY(holder.open());
        // Runs on each way out, also when a check fails. The order matters: the transaction is
        // given up, the connection closed and the handle emptied before removeDatabase(), which
        // complains about a connection still in use.
        const auto release = qScopeGuard([&holder] {
            QSqlQuery(QStringLiteral("ROLLBACK"), holder);
            holder.close();
            holder = {};
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        });
        // IMMEDIATE takes the write lock at once, not at the first change. Others can still read,
        // which historyRows() needs below.
        QVERIFY(QSqlQuery(holder).exec(QStringLiteral("BEGIN IMMEDIATE")));

        // The first round frees the database and lets the run finish; the second stops the run
        // while the database is still locked.
        for (const bool stopping : {false, true}) {
            QStringList arguments{QStringLiteral("extract")};
            // The round is part of the path, so the second round's pages differ from those
            // recorded in the first.
            for (int page = 0; page < 6; ++page)
                arguments << _pages->url(QStringLiteral("/p%1/%2").arg(int(stopping)).arg(page));
            // Comes last, after the six pages, and keeps the run going until the signal.
            if (stopping)
                arguments << silentPage();
            arguments << QStringList{
                QStringLiteral("--field"),       QStringLiteral("title:string"),
                QStringLiteral("--format"),      QStringLiteral("jsonl"),
                QStringLiteral("--concurrency"), QStringLiteral("1")};
            QProcess process;
            start(process, arguments);
            QVERIFY(process.waitForStarted());
            QByteArray out;
            // Six pages of 0.3 s each, one at a time, whatever the writer waits for.
            QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).count('\n') == 6,
                                     6000);
            if (!stopping) {
                // Still just the entry of the first run: six pages are printed, but none of them
                // is recorded yet.
                QCOMPARE(historyRows(), 1);
                // Ends the transaction, and with it the lock; the writer can now put in the
                // entries it held back.
                QSqlQuery(QStringLiteral("COMMIT"), holder);
                QVERIFY(waitForEnd(process));
                QCOMPARE(process.exitCode(), 0);
                // The first entry and the six that had to wait.
                QCOMPARE(historyRows(), 7);
                // Locked again for the second round. The scope guard ends this transaction.
                QVERIFY(QSqlQuery(holder).exec(QStringLiteral("BEGIN IMMEDIATE")));
                continue;
            }
            ::kill(pid_t(process.processId()), SIGINT);
            QElapsedTimer clock;
            clock.start();
            QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 10000);
            // Within a second, give or take a loaded machine.
            QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(process.exitCode(), 130);
            const QString err = QString::fromUtf8(process.readAllStandardError());
            // All six entries are reported as lost, with the database named. The silent page is
            // not among them, as it had no result.
            QVERIFY2(err.endsWith(QStringLiteral("Error: 6 results could not be recorded in the "
                                                 "history: Timed out after 0.4 s waiting for "
                                                 "another process to finish changing the "
                                                 "database %1\nExtraction stopped\n")
                                      .arg(_config.databasePath())),
                     qPrintable(err));
        }
    }

    void keyIsUsedButNeverShown() {
        // Collects the output of the runs, which is searched for both keys at the end.
        QList<CliRun> runs;
        // With --verbose, because the log tells the most about a request and would be the first
        // place for a key to show up.
        const QStringList extract{QStringLiteral("extract"), pageA(), QStringLiteral("--field"),
                                  QStringLiteral("title:string"), QStringLiteral("--verbose")};

        // The line break at the end is what `echo` or a terminal adds. It must not become part of
        // the key, as the comparison with the request below shows.
        runs << run({QStringLiteral("key"), QStringLiteral("set")}, (storedKey + "\n").toUtf8(),
                    std::nullopt);
        QCOMPARE(runs.last().status, 0);
        runs << run({QStringLiteral("key"), QStringLiteral("status")}, {}, std::nullopt);
        QVERIFY(runs.last().out.contains(QStringLiteral("An API key is stored")));

        // The stored key serves a run, unless GEMINI_API_KEY is set.
        runs << run(extract, {}, std::nullopt);
        QCOMPARE(runs.last().status, 0);
        QVERIFY(parsed(runs.last().out).is_object()); // the log lines stay off standard output
        QVERIFY(runs.last().err.contains(QStringLiteral("[INFO]")));
        QCOMPARE(_gemini->requests().last().apiKey(), storedKey.toUtf8());
        // Now with the key of the environment, while the other one is still stored.
        runs << run(extract);
        QCOMPARE(runs.last().status, 0);
        QCOMPARE(_gemini->requests().last().apiKey(), envKey.toUtf8());

        runs << run({QStringLiteral("key"), QStringLiteral("status")});
        runs << run({QStringLiteral("history"), QStringLiteral("list"), QStringLiteral("--json")});
        QString stored;
        // The files are read raw. The -wal file belongs to them, since recent changes may still be
        // there and not yet in the database itself. A file that does not exist is skipped.
        for (const QString& path : {_config.iniPath(), _config.databasePath(),
                                    _config.databasePath() + QStringLiteral("-wal")}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                stored += QString::fromUtf8(file.readAll());
        }
        // Shows that the search reaches recorded data. Without this, empty or missing files would
        // pass the check for the keys as well.
        QVERIFY(stored.contains(pageA()));
        for (const QString& key : {storedKey, envKey}) {
            QVERIFY(!stored.contains(key));
            for (const CliRun& each : runs)
                QVERIFY2(!each.all().contains(key), qPrintable(each.all()));
        }
    }

    void historyCommands() {
        const CliRun extraction = run({QStringLiteral("extract"), pageA(),
                                       QStringLiteral("--field"), QStringLiteral("title:string")});
        QCOMPARE(extraction.status, 0);
        QVERIFY(parsed(extraction.out).is_object()); // one URL: its object, not an array
        // An entry that cannot be read is reported and passed over.
        // Left in the preferences file, it is taken over as it is by the next run.
        veltrane::PreferencesStore().writeList(historyKey, {QStringLiteral("{")});

        const CliRun list = run({QStringLiteral("history"), QStringLiteral("list")});
        QCOMPARE(list.status, 0);
        QVERIFY2(list.err.endsWith(QStringLiteral("1 stored entry could not be read\n")),
                 qPrintable(list.err));
        // One entry gives one line of four columns separated by tabs. The first is the ID used
        // further down, the third the outcome and the last the URL.
        const QStringList columns = list.out.trimmed().split(u'\t');
        QCOMPARE(columns.size(), 4);
        QCOMPARE(columns[2], QStringLiteral("ok"));
        QCOMPARE(columns[3], pageA());
        const QString id = columns[0];

        // --search matches the URL whatever the case; --limit keeps the newest.
        QCOMPARE(run({QStringLiteral("extract"), pageA() + QStringLiteral("?again"),
                      QStringLiteral("--field"), QStringLiteral("title:string")})
                     .status,
                 0);
        // Two entries exist now, and the one kept by the limit must be the later one.
        const CliRun limited = run({QStringLiteral("history"), QStringLiteral("list"),
                                    QStringLiteral("--limit"), QStringLiteral("1")});
        QCOMPARE(limited.out.count(u'\n'), 1);
        QVERIFY2(limited.out.contains(QStringLiteral("?again")), qPrintable(limited.out));
        // Capital letters, where the URL has small ones.
        const CliRun searched =
            run({QStringLiteral("history"), QStringLiteral("list"), QStringLiteral("--search"),
                 QStringLiteral("AGAIN"), QStringLiteral("--json")});
        QVERIFY2(parsed(searched.out).is_array() && parsed(searched.out).size() == 1,
                 qPrintable(searched.out + searched.err));
        QCOMPARE(run({QStringLiteral("history"), QStringLiteral("list"), QStringLiteral("--search"),
                      QStringLiteral("nothing-like-it")})
                     .out,
                 QString());
        // Removes the second entry again, with the ID taken from the JSON list, so that the first
        // one is alone for the steps below.
        QCOMPARE(run({QStringLiteral("history"), QStringLiteral("delete"),
                      parsed(searched.out)[0]["id"].get<std::string>().c_str()})
                     .status,
                 0);

        const CliRun shown =
            run({QStringLiteral("history"), QStringLiteral("show"), id, QStringLiteral("--json")});
        QCOMPARE(shown.status, 0);
        // What the history keeps is the text that was printed, apart from the line break at its
        // end.
        QVERIFY(parsed(shown.out)["resultData"] == extraction.out.trimmed().toStdString());

        QCOMPARE(run({QStringLiteral("history"), QStringLiteral("delete"), id}).status, 0);
        // A deleted entry is an unknown ID, which counts as a mistake in the arguments.
        QCOMPARE(run({QStringLiteral("history"), QStringLiteral("show"), id}).status, 2);

        // The history is empty by now, so a new entry is made for `clear` to have something to
        // remove.
        run({QStringLiteral("extract"), pageA(), QStringLiteral("--field"),
             QStringLiteral("title:string")});
        QCOMPARE(run({QStringLiteral("history"), QStringLiteral("clear")}).status, 0);
        QCOMPARE(
            run({QStringLiteral("history"), QStringLiteral("list"), QStringLiteral("--json")}).out,
            QStringLiteral("[]\n"));
    }

    void libraryListings() {
        // The config home is fresh, so the list holds the built-in templates and nothing else.
        const CliRun templates = run({QStringLiteral("templates"), QStringLiteral("list")});
        QCOMPARE(templates.status, 0);
        const QStringList lines = templates.out.trimmed().split(u'\n');
        QCOMPARE(lines.size(), 3);
        // The tab after the ID shows that it fills a column and is not just part of a longer word.
        for (const QString id : {"tmpl_events", "tmpl_jobs", "tmpl_news"})
            QVERIFY2(templates.out.contains(id + QStringLiteral("\t")), qPrintable(templates.out));

        const Json asJson = parsed(
            run({QStringLiteral("templates"), QStringLiteral("list"), QStringLiteral("--json")})
                .out);
        QVERIFY(asJson.is_array() && asJson.size() == 3 && asJson[0]["isPredefined"] == true);

        // There are no built-in schemas, and an empty list in JSON is an array, not empty output.
        QCOMPARE(
            run({QStringLiteral("schemas"), QStringLiteral("list"), QStringLiteral("--json")}).out,
            QStringLiteral("[]\n"));
    }

    // A schema of more than 1,000 fields is refused where it is made, and a stored one is
    // passed over like any entry that cannot be read; neither is read in quadratic time.
    void schemasOverAThousandFieldsAreRefused() {
        Json huge = Json::object();
        // 1,001 fields, one more than allowed.
        for (int i = 0; i < 1001; ++i)
            huge["field" + std::to_string(i)] = "string";
        QFile file(_files.filePath(QStringLiteral("huge.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(huge.dump()));
        // Closed by hand because the object lives on to the end of the test, and the command must
        // find the whole text on disk.
        file.close();
        const CliRun fromFile =
            run({QStringLiteral("extract"), pageA(), QStringLiteral("--schema"), file.fileName()});
        QCOMPARE(fromFile.status, 2);
        QVERIFY2(fromFile.err.contains(QStringLiteral("has 1,001 fields; a schema may have at "
                                                      "most 1,000")),
                 qPrintable(fromFile.err));

        QStringList fields;
        // The same number of fields given as options, which takes another way into the command and
        // has a message of its own.
        for (int i = 0; i < 1001; ++i)
            fields << QStringLiteral("--field") << QStringLiteral("f%1:string").arg(i);
        const CliRun fromOptions = run(QStringList{QStringLiteral("extract"), pageA()} + fields);
        QCOMPARE(fromOptions.status, 2);
        QVERIFY2(fromOptions.err.contains(QStringLiteral("a field schema may have at most 1,000 "
                                                         "fields, this one has 1,001")),
                 qPrintable(fromOptions.err));

        // Written straight into the preferences, past the check that a save would make, so that
        // the reading side is tested.
        Json stored{{"id", "big"},
                    {"name", "Big"},
                    {"schema", huge},
                    {"createdAt", "2025-01-01T10:00:00.000"}};
        veltrane::PreferencesStore preferences;
        preferences.writeList(QStringLiteral("saved_schemas"),
                              {QString::fromStdString(stored.dump())});
        const CliRun listed = run({QStringLiteral("schemas"), QStringLiteral("list")});
        // An entry that cannot be used is reported, but the command still succeeds with what is
        // left, here nothing.
        QCOMPARE(listed.status, 0);
        QCOMPARE(listed.out, QString());
        QVERIFY2(listed.err.contains(QStringLiteral("1 stored entry could not be read")),
                 qPrintable(listed.err));
        // Neither refused schema cost a request.
        QVERIFY(_gemini->requests().isEmpty());
    }

    // A stored template may not pass for a built-in one.
    void aStoredTemplateWithABuiltInIdIsSkipped() {
        // Has the ID of the built-in news template, but its own name and instructions. It says
        // itself that it is not predefined, so the ID alone must decide.
        const Json impostor{{"id", "tmpl_news"},
                            {"name", "Fake News"},
                            {"schema", {{"headline", "string"}}},
                            {"customInstructions", "Only fakes"},
                            {"createdAt", "2025-01-01T10:00:00.000"},
                            {"isPredefined", false}};
        veltrane::PreferencesStore preferences;
        preferences.writeList(QStringLiteral("scrape_templates"),
                              {QString::fromStdString(impostor.dump())});
        const CliRun listed = run({QStringLiteral("templates"), QStringLiteral("list")});
        QCOMPARE(listed.status, 0);
        // The three built-in templates are all there; the stored one neither joins them nor takes
        // the place of one.
        QCOMPARE(listed.out.count(u'\n'), 3);
        QVERIFY(!listed.out.contains(QStringLiteral("Fake News")));
        // The message names the ID as the reason, and the entry is then counted among the
        // unreadable ones.
        QVERIFY2(listed.err.contains(QStringLiteral("\"tmpl_news\" of a built-in template")) &&
                     listed.err.contains(QStringLiteral("1 stored entry could not be read")),
                 qPrintable(listed.err));
    }

    void helpOnEveryCommand_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("usage");

        QTest::newRow("--help") << QStringList{"--help"} << "Usage: veltrane [COMMAND";
        // Each command has a help text of its own, starting with its own usage line.
        for (const char* command : {"extract", "history", "schemas", "templates", "key"})
            QTest::newRow(command) << QStringList{command, "--help"}
                                   << QStringLiteral("Usage: veltrane %1").arg(command);
    }

    void helpOnEveryCommand() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, usage);

        const CliRun result = run(arguments);
        // Help that was asked for is a result: it goes to standard output with status 0, while a
        // usage error goes to standard error with 2.
        QCOMPARE(result.status, 0);
        QVERIFY2(result.out.startsWith(usage), qPrintable(result.out));
        QCOMPARE(result.err, QString());
    }
    // However a run that renders in the browser ends, nothing of the browser is left: no
    // process, no profile and no temporary folder of its own.
    void browserLeavesNothingBehind_data() {
        // Ctrl+C is sent to the whole job, as a terminal does, so the browser gets the signal as
        // well; the other two reach veltrane alone.
        QTest::addColumn<int>("signal"); // 0: the run ends by itself
        QTest::addColumn<bool>("toWholeJob");
        QTest::newRow("normal end") << 0 << false;
        QTest::newRow("Ctrl+C") << SIGINT << true;
        QTest::newRow("terminated") << SIGTERM << false;
        QTest::newRow("killed") << SIGKILL << false;
    }

    void browserLeavesNothingBehind() {
        QFETCH(int, signal);
        QFETCH(bool, toWholeJob);
        bool loading = false;
        // Sets the flag once the browser asks for the page. The handler runs in this thread, so a
        // plain bool will do.
        _pages->route("/stalled", [&loading](const auto&) {
            loading = true;
            HttpResponse response;
            response.neverAnswer = true;
            return response;
        });
        const QTemporaryDir temporary;
        QProcessEnvironment runEnvironment = environment();
        // The run and its browser put their temporary files here, which makes them easy to count
        // and tells this browser from others on the machine.
        runEnvironment.insert(QStringLiteral("TMPDIR"), temporary.path());
        QProcess process;
        process.setProcessEnvironment(runEnvironment);
        // A job of its own, as a shell starts it, so that a Ctrl+C can reach all of it.
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        // A run that has to end by itself needs a page that answers; the others hang in the
        // loading until the signal comes.
        const QString url = signal == 0 ? pageA() : _pages->url(QStringLiteral("/stalled"));
        process.start(QStringLiteral(VELTRANE_EXECUTABLE),
                      {QStringLiteral("extract"), url, QStringLiteral("--field"),
                       QStringLiteral("title:string"), QStringLiteral("--js")});
        QVERIFY(process.waitForStarted());

        if (signal == 0) {
            QVERIFY(waitForEnd(process));
            QCOMPARE(process.exitCode(), 0);
            // Closed and cleaned up before the run ends.
            QCOMPARE(browserProcessesUnder(temporary.path()), 0);
            // Checked at once, without waiting: after a normal end the cleaning up must already be
            // done.
            QCOMPARE(entriesOf(temporary.path()), QStringList());
            return;
        }
        // The signal must meet a browser at work, not one that is still starting.
        QTRY_VERIFY_WITH_TIMEOUT(loading, 30000);
        // Shows that the count finds the browser at all, so that the zero at the end means
        // something.
        QVERIFY(browserProcessesUnder(temporary.path()) > 0);
        // Neither the browser nor its helpers get the key, and no core dump could hold it.
        QCOMPARE(browserProcessesWith(temporary.path(), "GEMINI_API_KEY="), 0);
        QCOMPARE(coreLimitOf(process.processId()), QByteArray("0"));
        ::kill(toWholeJob ? -static_cast<pid_t>(process.processId())
                          : static_cast<pid_t>(process.processId()),
               signal);
        // Reaps the process with the event loop running, since the browser may still be talking to
        // the page server.
        QVERIFY(waitForEnd(process));
        // SIGKILL cannot be caught, so here the run has no chance to clean up; the checks after
        // this must hold all the same.
        if (signal == SIGKILL) {
            QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        } else {
            // A stopped run ends on its own, with the shell's code for the signal.
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            // 130 for SIGINT and 143 for SIGTERM.
            QCOMPARE(process.exitCode(), 128 + signal);
        }
        // The browser shuts down once its pipe ends with us; the launcher then removes the rest.
        QTRY_COMPARE_WITH_TIMEOUT(browserProcessesUnder(temporary.path()), 0, 10000);
        // The folder can be empty only a little after the last process is gone, so this is waited
        // for separately.
        QTRY_COMPARE_WITH_TIMEOUT(entriesOf(temporary.path()), QStringList(), 10000);
    }

    // Without a command veltrane opens its window, which needs a display.
    void noDisplayForTheWindow() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The platform variable has to go too: a value such as offscreen would let Qt start a
        // window without a display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELTRANE_EXECUTABLE), QStringList{});
        // No page or model is involved, so a blocking wait is enough.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 3);
        // The whole message is compared, so a warning or abort message from Qt itself would make
        // the test fail.
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 QStringLiteral("No display found: run a command such as `veltrane extract "
                                "--help`, or start the window from a desktop session\n"));
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }
};

// Uses a core application without a GUI: the servers and processes need an event loop, but the
// test program itself must run without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
