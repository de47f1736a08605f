/*
 * Checks the two validators that look at user input before any work is done, one for URLs and one
 * for field schemas. Both report trouble by throwing, so an accepting test only has to call
 * validate, while a rejecting test catches the exception and compares its exact text. Rows cover
 * the limits of tolerance, such as spaces, capitals and missing parts.
 */
#include "utils/schema_validator.h"
#include "utils/url_validator.h"
#include <tessivo/exceptions.h>

#include <QTest>

using namespace tessivo;

// Needed for the table columns that hold a whole schema.
Q_DECLARE_METATYPE(tessivo::FieldSchema)

namespace {

// The rows fill %1 with the scheme they expect to be named.
const QString unsupportedScheme =
    QStringLiteral("Unsupported URL scheme \"%1\". Supported schemes: http, https");
const QString supportedTypes = QStringLiteral(
    "Supported types: string, number, integer, boolean, array, object, date, url, email, text");

} // namespace

class TestValidators : public QObject {
    Q_OBJECT

private slots:
    void acceptsFetchableUrls_data() {
        QTest::addColumn<QString>("url");
        // Spaces around the URL are tolerated, but a space inside it is not, as the rejecting
        // table shows.
        QTest::newRow("https with surrounding spaces") << " https://example.com/a?b=1 ";
        QTest::newRow("scheme in capitals") << "HTTPS://EXAMPLE.COM";
        QTest::newRow("http with port") << "http://127.0.0.1:8080/x";
        QTest::newRow("ipv6 host") << "http://[::1]/";
    }
    void acceptsFetchableUrls() {
        QFETCH(QString, url);
        // There is no result to compare. An exception that leaves this method is what fails the
        // row.
        URLValidator().validate(url);
    }

    // An empty message means the message starts with "Invalid URL format: " and names the
    // parser's complaint, which is checked by the parser's own tests.
    void rejectsUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("invalidUrl");
        QTest::newRow("empty") << ""
                               << "URL cannot be empty"
                               << "";
        // The URL is trimmed before the test for emptiness, and the exception carries the trimmed
        // text, so both are empty.
        QTest::newRow("only spaces") << "   "
                                     << "URL cannot be empty"
                                     << "";
        QTest::newRow("space inside")
            << " http://a b.com "
            << "Invalid URL format: Invalid character in URI at position 8"
            << "http://a b.com";
        QTest::newRow("bad escape") << "https://a.com/%g1"
                                    << "Invalid URL format: Invalid percent-escape in URI at "
                                       "position 14"
                                    << "https://a.com/%g1";
        QTest::newRow("ftp") << "ftp://files.example.com/a" << unsupportedScheme.arg("ftp")
                             << "ftp://files.example.com/a";
        // With no colon there is no scheme, so the message shows an empty pair of quotes.
        QTest::newRow("bare host name")
            << "example.com/page" << unsupportedScheme.arg("") << "example.com/page";
        // This row and the two below lack a host in different ways: nothing after the slashes, no
        // authority at all, and a port with no name before it.
        QTest::newRow("nothing after slashes") << "https://"
                                               << "URL must have a valid host"
                                               << "https://";
        QTest::newRow("single slash and path") << "http:/path"
                                               << "URL must have a valid host"
                                               << "http:/path";
        QTest::newRow("port without host") << "http://:80/"
                                           << "URL must have a valid host"
                                           << "http://:80/";
    }
    void rejectsUrls() {
        QFETCH(QString, url);
        QFETCH(QString, message);
        QFETCH(QString, invalidUrl);
        try {
            URLValidator().validate(url);
            QFAIL("accepted");
        } catch (const URLValidationException& e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.invalidUrl(), invalidUrl);
            QVERIFY(!e.context());
        }
    }

    void acceptsSchemas_data() {
        QTest::addColumn<FieldSchema>("schema");
        // Types are compared without regard to case or to spaces around them, as the next row
        // shows.
        QTest::newRow("type in capitals") << FieldSchema{{"price", "Number"}};
        QTest::newRow("type with spaces") << FieldSchema{{"tags", " array "}};
        QTest::newRow("all types") << FieldSchema{
            {"a", "string"}, {"b", "number"}, {"c", "integer"}, {"d", "boolean"}, {"e", "array"},
            {"f", "object"}, {"g", "date"},   {"h", "url"},     {"i", "email"},   {"j", "text"}};
    }
    void acceptsSchemas() {
        QFETCH(FieldSchema, schema);
        // The copy proves that validate leaves its argument alone: "Number" and " array " are
        // accepted but not rewritten to their plain forms.
        const FieldSchema before = schema;
        SchemaValidator().validate(schema);
        QCOMPARE(schema, before);
    }

    void rejectsSchemas_data() {
        QTest::addColumn<FieldSchema>("schema");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << FieldSchema{} << "Schema cannot be empty";
        QTest::newRow("unsupported type")
            << FieldSchema{{"price", "currency"}}
            << "Unsupported schema type \"currency\" for field \"price\". " + supportedTypes;
        // Trimming serves the comparison only. The message quotes the field and its type with
        // their spaces, as the caller wrote them.
        QTest::newRow("quoted unchanged")
            << FieldSchema{{" Price ", " Money "}}
            << "Unsupported schema type \" Money \" for field \" Price \". " + supportedTypes;
        QTest::newRow("empty name")
            << FieldSchema{{"", "string"}} << "Schema field names cannot be empty";
        // A name made of spaces counts as empty, the same as the row above.
        QTest::newRow("name of spaces")
            << FieldSchema{{"  ", "string"}} << "Schema field names cannot be empty";
        QTest::newRow("type of one space")
            << FieldSchema{{"price", " "}}
            << "Schema field type cannot be empty for field \"price\"";
        // Entries are checked in schema order and the first bad one ends the check, so the empty
        // name in third place is not reported.
        QTest::newRow("first failing entry wins")
            << FieldSchema{{"title", "string"}, {"price", "currency"}, {"", "string"}}
            << "Unsupported schema type \"currency\" for field \"price\". " + supportedTypes;
    }
    void rejectsSchemas() {
        QFETCH(FieldSchema, schema);
        QFETCH(QString, message);
        try {
            SchemaValidator().validate(schema);
            QFAIL("accepted");
        } catch (const SchemaValidationException& e) {
            QCOMPARE(e.message(), message);
            // The whole explanation is in the message, and the context stays unset.
            QVERIFY(!e.context());
        }
    }
};

QTEST_GUILESS_MAIN(TestValidators)
#include "test_validators.moc"
