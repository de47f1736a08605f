// The notifiers' list model under Qt's own model checker: every way a new list can differ
// from the shown one, and the rows it ends with.
#include "presentation/providers/record_list_model.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace veltrane;

namespace {

// TextRole takes the value after IdRole, so the two cannot collide.
enum Role { IdRole = RecordListModel::IdRole, TextRole };

const QHash<int, QByteArray> roleNames = {{IdRole, "entryId"}, {TextRole, "text"}};

// "a", "b:2" ...: an id, and the text after the colon (the id itself when there is none).
QList<RecordListModel::Row> rowsOf(const QStringList& specs) {
    QList<RecordListModel::Row> rows;
    for (const QString& spec : specs) {
        const QStringList parts = spec.split(u':');
        // "a:1" gives id "a" and text "1"; "b" has no second part, so value() falls back to the id
        // and the text is "b".
        rows.append({{IdRole, parts.first()}, {TextRole, parts.value(1, parts.first())}});
    }
    return rows;
}

// Reads the rows through index() and data(), as a view would, and turns them back into the
// notation of rowsOf. A text equal to its id is left out, so expected lists must say "a", not
// "a:a".
QStringList shown(const RecordListModel& model) {
    QStringList specs;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString id = model.data(model.index(row), IdRole).toString();
        const QString text = model.data(model.index(row), TextRole).toString();
        specs << (text == id ? id : id + u':' + text);
    }
    return specs;
}

} // namespace

class TestRecordListModel : public QObject {
    Q_OBJECT

private slots:
    void assignMergesEveryChange_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("grow from empty") << QStringList{} << QStringList{"a", "b"};
        QTest::newRow("insert in the middle")
            << QStringList{"a", "c"} << QStringList{"a", "b", "c"};
        QTest::newRow("remove") << QStringList{"a", "b", "c"} << QStringList{"a", "c"};
        QTest::newRow("move") << QStringList{"a", "b", "c"} << QStringList{"c", "a", "b"};
        QTest::newRow("change in place") << QStringList{"a", "b"} << QStringList{"a", "b:new"};
        // Id "a" goes from two rows to three, around an unchanged "b", so an id alone cannot tell
        // which old row a new one continues.
        QTest::newRow("duplicate id")
            << QStringList{"a:1", "b", "a:2"} << QStringList{"a:2", "a:1", "b", "a:3"};
        QTest::newRow("shrink to empty") << QStringList{"a", "b"} << QStringList{};
        QTest::newRow("reverse") << QStringList{"a", "b", "c", "d"}
                                 << QStringList{"d", "c", "b", "a"};
    }

    void assignMergesEveryChange() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        RecordListModel model(roleNames, nullptr);
        // Created before the first assign, so the checker follows both the filling of the empty
        // model and the merge into the shown rows.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.assign(rowsOf(before));
        // Confirms the starting rows, so that a mismatch after the second assign comes from the
        // merge itself.
        QCOMPARE(shown(model), before);
        model.assign(rowsOf(after));
        QCOMPARE(shown(model), after);
    }

    void getGivesTheRowByRoleName() {
        RecordListModel model(roleNames, nullptr);
        model.assign(rowsOf({"a:first"}));
        QCOMPARE(model.get(0), (QVariantMap{{"entryId", "a"}, {"text", "first"}}));
        // Only row 0 exists; an index past the end gives an empty map.
        QCOMPARE(model.get(1), QVariantMap());
        QCOMPARE(model.roleNames(), roleNames);
    }
};

QTEST_GUILESS_MAIN(TestRecordListModel)
#include "test_record_list_model.moc"
