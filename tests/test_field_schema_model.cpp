// The field-schema form's model: the schema its rows make, the rows a stored entry loads, and
// the model contract under Qt's own checker while rows come and go.
#include "presentation/widgets/field_schema_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace veltrane;

namespace {

using Rows = QList<std::pair<QString, QString>>;

// Builds the value that schema() is compared with: an outer list holding one two-item list of name
// and type per row. The inner list is wrapped in a QVariant because QVariantList::append would
// otherwise take it as a list to join on, giving a flat name, type, name, type.
QVariantList pairs(const Rows& rows) {
    QVariantList list;
    for (const auto& [name, type] : rows)
        list.append(QVariant(QVariantList{name, type}));
    return list;
}

} // namespace

class TestFieldSchemaModel : public QObject {
    Q_OBJECT

private slots:
    void schemaTrimsDropsBlanksAndMergesDuplicates_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Rows>("expected");
        QTest::newRow("defaults") << Rows{{"title", "string"}, {"description", "string"}}
                                  << Rows{{"title", "string"}, {"description", "string"}};
        // Three spaces trim to nothing, so that row goes although it has a type; " price " stays
        // and loses its spaces.
        QTest::newRow("blank and spaced")
            << Rows{{"name", "string"}, {"   ", "number"}, {" price ", "number"}}
            << Rows{{"name", "string"}, {"price", "number"}};
        // "a " matches "a" once trimmed. The merged field stays first but takes "array" from the
        // third row.
        QTest::newRow("duplicate keeps first place, last type")
            << Rows{{"a", "string"}, {"b", "number"}, {"a ", "array"}}
            << Rows{{"a", "array"}, {"b", "number"}};
        QTest::newRow("order kept, not sorted") << Rows{{"zeta", "string"}, {"alpha", "boolean"}}
                                                << Rows{{"zeta", "string"}, {"alpha", "boolean"}};
        QTest::newRow("type outside the five kept")
            << Rows{{"when", "date"}} << Rows{{"when", "date"}};
        QTest::newRow("all blank") << Rows{{"", "string"}, {" \t", "number"}} << Rows{};
    }

    // Rows typed one by one, as the form does.
    void schemaTrimsDropsBlanksAndMergesDuplicates() {
        QFETCH(Rows, rows);
        QFETCH(Rows, expected);
        FieldSchemaModel model;
        // Attached while the model is empty, so it checks the signals of each later change and
        // fails the running test on a broken model contract.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // append() has to come first, as setName and setType address a row by index and ignore one
        // that does not exist.
        for (int i = 0; i < rows.size(); ++i) {
            model.append();
            model.setName(i, rows[i].first);
            model.setType(i, rows[i].second);
        }
        QCOMPARE(model.schema(), pairs(expected));
        // The model is valid exactly when its schema has a field, so rows that are all blank leave
        // it invalid.
        QCOMPARE(model.isValid(), !expected.isEmpty());
    }

    // A stored entry is shown as stored: untrimmed names, blank rows and unknown types stay
    // in the rows until the user changes them.
    void loadShowsTheEntryAsStored() {
        FieldSchemaModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.load({" a ", "", "when"}, {"string", "number", "date"});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(0), FieldSchemaModel::NameRole).toString(), " a ");
        QCOMPARE(model.data(model.index(2), FieldSchemaModel::TypeRole).toString(), "date");
        QVERIFY(!FieldSchemaModel::typeNames().contains("date"));
        model.setType(2, "number");
        // The raw rows become a schema only here: " a " is trimmed, the blank second row is
        // dropped and the third has its new type.
        QCOMPARE(model.schema(), pairs({{"a", "string"}, {"when", "number"}}));
    }

    void validFollowsTheRows() {
        FieldSchemaModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy valid(&model, &FieldSchemaModel::validChanged);
        QSignalSpy count(&model, &FieldSchemaModel::countChanged);
        QVERIFY(!model.isValid());
        model.append();
        QVERIFY(!model.isValid());
        model.setName(0, "x");
        QVERIFY(model.isValid());
        // The second named row keeps the model valid when row 0 goes, so that removal must not
        // emit validChanged.
        model.append("y", "number");
        model.remove(0);
        QVERIFY(model.isValid());
        model.remove(0);
        QVERIFY(!model.isValid());
        // validChanged fires on real changes only: to true at setName, to false at the last
        // removal. countChanged fires for two appends and two removals.
        QCOMPARE(valid.count(), 2);
        QCOMPARE(count.count(), 4);
        // Rows that do not exist change nothing.
        model.remove(0);
        model.remove(-1);
        model.setName(3, "z");
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(count.count(), 4);
    }
};

QTEST_GUILESS_MAIN(TestFieldSchemaModel)
#include "test_field_schema_model.moc"
