/*
 * Checks how the response cache turns a request into a key, when an entry expires and which entry
 * goes when the cache is full. The cache reads time through a function given to its constructor,
 * so the tests move a ManualClock by hand instead of waiting. Lookups repeat the instructions,
 * provider and schema that the store() helper uses, because a change in one of them gives another
 * key.
 */
#include "await_task.h"
#include "utils/response_cache.h"

#include <QTest>

using namespace tessivo;
using namespace std::chrono_literals;
using testsupport::awaitTask;

namespace {

// Shared by the stores and the lookups. The field order counts: swapping title and price gives
// another key.
const FieldSchema schema{{"title", "string"}, {"price", "number"}};

Json instructions(const Json& value) {
    return Json{{"instructions", value}};
}

// A clock the test moves by hand.
struct ManualClock {
    Timestamp now = Timestamp(std::chrono::microseconds(1700000000000000));
    // The returned function holds a pointer to this object, so the clock must outlive the cache.
    // The tests declare it first, which destroys it last.
    Clock clock() {
        return [this] { return now; };
    }
};

// Waits for the asynchronous store to finish, so the next line of a test sees its effect.
void store(ResponseCache& cache, const QString& content, const Json& data = Json{{"title", "x"}}) {
    awaitTask(cache.store(content, instructions(nullptr), data, "Gemini", "raw", schema));
}

} // namespace

class TestResponseCache : public QObject {
    Q_OBJECT

private slots:
    // SHA-256 of {"htmlContent","schema","provider","options"} as compact JSON, the same on
    // every run.
    void keyIsDigestOfCanonicalRequest() {
        QCOMPARE(ResponseCache::_generateKey(QStringLiteral("<p>Widget – 9.99</p>"),
                                             instructions(nullptr), "Gemini", schema),
                 "94866bc0c2eefaed4287b07830b734a8341c83f725a8e69042eb1d26474f7869");
    }

    void keyChangesWithEveryPart() {
        const QString base =
            ResponseCache::_generateKey("<p>a</p>", instructions(nullptr), "Gemini", schema);
        // Each variant changes one part, down to null against empty instructions, a trailing
        // space, the field order and the case of a type name.
        const QStringList variants{
            ResponseCache::_generateKey("<p>a</p>", instructions(""), "Gemini", schema),
            ResponseCache::_generateKey("<p>a</p>", instructions("x"), "Gemini", schema),
            ResponseCache::_generateKey("<p>a</p> ", instructions(nullptr), "Gemini", schema),
            ResponseCache::_generateKey("<p>a</p>", instructions(nullptr), "Other", schema),
            ResponseCache::_generateKey("<p>a</p>", instructions(nullptr), "Gemini",
                                        {{"price", "number"}, {"title", "string"}}),
            ResponseCache::_generateKey("<p>a</p>", instructions(nullptr), "Gemini",
                                        {{"title", "String"}, {"price", "number"}}),
        };
        for (const auto& variant : variants)
            QVERIFY(variant != base);
        // A set drops duplicates, so equal sizes prove that the variants also differ from each
        // other.
        QCOMPARE(QSet<QString>(variants.begin(), variants.end()).size(), variants.size());
    }

    void expiresAtExactlyTheTimeToLive() {
        ManualClock time;
        ResponseCache cache(3600s, 1000, time.clock());
        store(cache, "page");
        time.now += 3599s;
        const auto hit = cache.get("page", instructions(nullptr), "Gemini", schema);
        QVERIFY(hit);
        QVERIFY(hit->data() == (Json{{"title", "x"}}));
        // The age is now 3599 + 1 = 3600 s, equal to the time to live, which already counts as
        // expired.
        time.now += 1s;
        QVERIFY(!cache.get("page", instructions(nullptr), "Gemini", schema));
        QCOMPARE(cache.size(), 0);
    }

    void storeReplacesAndRefreshes() {
        ManualClock time;
        ResponseCache cache(3600s, 1000, time.clock());
        store(cache, "page", Json{{"title", "old"}});
        time.now += 3000s;
        store(cache, "page", Json{{"title", "new"}});
        // This is 6000 s after the first store but 3000 s after the second, so a hit proves that
        // replacing an entry restarts its age.
        time.now += 3000s;
        const auto hit = cache.get("page", instructions(nullptr), "Gemini", schema);
        QVERIFY(hit);
        QVERIFY(hit->data() == (Json{{"title", "new"}}));
        QCOMPARE(cache.size(), 1);
    }

    void storeRemovesExpiredEntries() {
        ManualClock time;
        ResponseCache cache(3600s, 1000, time.clock());
        store(cache, "a");
        time.now += 1800s;
        store(cache, "b");
        time.now += 1800s;
        store(cache, "c");
        // At the third store "a" is 3600 s old and "b" 1800 s, so "b" and "c" remain. The size is
        // read before get, so the removal must come from store.
        QCOMPARE(cache.size(), 2);
        QVERIFY(!cache.get("a", instructions(nullptr), "Gemini", schema));
    }

    void storeBeyondTheBoundEvictsTheOldest() {
        ManualClock time;
        ResponseCache cache(3600s, 1000, time.clock());
        for (int i = 0; i < 1001; ++i) {
            store(cache, QString::number(i));
            // Gives each entry its own timestamp, so there is no tie for the oldest. With 1001
            // stores and room for 1000, only "0" has to go.
            time.now += 1us;
        }
        QCOMPARE(cache.size(), 1000);
        QVERIFY(!cache.get("0", instructions(nullptr), "Gemini", schema));
        QVERIFY(cache.get("1", instructions(nullptr), "Gemini", schema));
        QVERIFY(cache.get("1000", instructions(nullptr), "Gemini", schema));
    }

    void entryJson() {
        const CacheEntry entry(Json{{"title", "x"}},
                               Timestamp(std::chrono::microseconds(1700000000123000)),
                               "{\"title\":\"x\"}", "abc");
        QCOMPARE(
            compactJson(entry.toJson()),
            QStringLiteral("{\"data\":{\"title\":\"x\"},\"timestamp\":\"%1\","
                           "\"rawResponse\":\"{\\\"title\\\":\\\"x\\\"}\",\"inputHash\":\"abc\"}")
                .arg(toIsoString(entry.timestamp())));
    }
};

QTEST_GUILESS_MAIN(TestResponseCache)
#include "test_response_cache.moc"
