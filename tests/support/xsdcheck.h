#pragma once

#include <QString>
#include <QStringList>
#include <QTest>

// Documents checked against the official eSocial schemas of the reference folder beside the checkout
// (TALVORA_SHARED_DIR/esocial/xsd), with libxml2.
namespace talvora::test::XsdCheck {

// Every event schema requires the ds:Signature element as the last child of eSocial. An unsigned event is
// checked against a private copy of the schema folder in which that reference is optional.
enum class Signature { Required, Optional };

// True when the schema folder is there; otherwise unavailableReason() says why.
bool available();
QString unavailableReason();

// The schema's messages for the document ("line N: text"); empty when it is valid. `schemaFile` is a path
// inside the schema folder ("evtMonit.xsd", "comunicacao/…"). A document that does not parse, or a schema
// that cannot be read, gives its messages too.
QStringList validate(const QString &schemaFile, const QString &document, Signature signature = Signature::Optional);

// The maxLength facet of an element of a schema in the schema folder: `elementPath` names the elements from
// the schema's top element down ("eSocial/evtMonit/ideVinculo/matricula"), through the named types of the
// schema and of the files it includes, and the facet is looked up in the element's type and the types it
// restricts. -1 when the path leads nowhere or the type has no maxLength.
int maxLength(const QString &schemaFile, const QString &elementPath);

// The pattern facet of an element of a schema, found as maxLength finds its facet; null when there is none.
QString pattern(const QString &schemaFile, const QString &elementPath);

// The facets of an element's simple type that the program's rules restate, each taken from the nearest type
// of the chain (the element's own, then the bases it restricts) that has it.
struct Facets
{
    bool found = false;        // the path leads to an element
    int minLength = -1;        // -1 when none
    int maxLength = -1;
    int length = -1;
    QString pattern;           // null when none
    QStringList enumeration;   // empty when none
};
Facets facets(const QString &schemaFile, const QString &elementPath);

} // namespace talvora::test::XsdCheck

// Fails the running test when the document does not validate; without the schema folder it says so and
// checks nothing.
#define TALVORA_VERIFY_SCHEMA(schemaFile, document)                                                          \
    do {                                                                                                     \
        if (!talvora::test::XsdCheck::available()) {                                                         \
            qInfo("schema check left out: %s", qPrintable(talvora::test::XsdCheck::unavailableReason()));   \
            break;                                                                                           \
        }                                                                                                    \
        const QStringList xsdMessages_ = talvora::test::XsdCheck::validate((schemaFile), (document));       \
        if (!xsdMessages_.isEmpty())                                                                         \
            QFAIL(qPrintable(QStringLiteral("the document does not validate against %1:\n%2")               \
                                 .arg(QString(schemaFile), xsdMessages_.join(QLatin1Char('\n')))));          \
    } while (false)

// In a test that checks the schema check itself: skips, saying why, without the schema folder.
#define TALVORA_REQUIRE_SCHEMAS()                                                                            \
    do {                                                                                                     \
        if (!talvora::test::XsdCheck::available())                                                           \
            QSKIP(qPrintable(talvora::test::XsdCheck::unavailableReason()));                                 \
    } while (false)
