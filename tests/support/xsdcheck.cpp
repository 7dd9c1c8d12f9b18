/*
 * Checks documents against XSD schemas with libxml2 and reads single facets out of the same
 * schemas, by two separate routes. Validation goes through schemaFor, which compiles a schema once
 * per signature mode and keeps it in the shared State; the unsigned mode compiles from a patched
 * temporary copy of the folder. The facet functions use no compiled schema: they parse the XSD
 * files as plain XML into a SchemaTree that lives for one call. Both routes start from
 * available(), so a missing folder gives a reason or a default value instead of a parse error.
 */
#include "support/xsdcheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlversion.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <memory>
#include <utility>

namespace talvora::test::XsdCheck {

namespace {

QString sharedSchemaFolder()
{
    return QDir::cleanPath(QStringLiteral(TALVORA_SHARED_DIR) + QStringLiteral("/esocial/xsd"));
}

#if LIBXML_VERSION >= 21200
// libxml2 2.12 made the error parameter of structured handlers const, so the signature has to
// follow the library for the function to be accepted as a handler. The first parameter is the
// QStringList given at registration, which must outlive the registration.
void collectStructured(void *messages, const xmlError *error)
#else
void collectStructured(void *messages, xmlErrorPtr error)
#endif
{
    if (!error || !messages)
        return;
    // libxml2 ends its messages with a newline, which would break up the joined list.
    QString text = QString::fromUtf8(error->message ? error->message : "").trimmed();
    if (error->line > 0)
        text = QStringLiteral("line %1: %2").arg(error->line).arg(text);
    static_cast<QStringList *>(messages)->append(text);
}

// Copies share the schema pointer, so the struct frees nothing itself; State owns the schemas in
// its hash.
struct ParsedSchema
{
    xmlSchemaPtr schema = nullptr;
    QStringList messages;  // why it could not be read
};

struct State
{
    std::unique_ptr<QTemporaryDir> unsignedCopy;
    // Set once when the copy fails, so later calls repeat this message instead of copying again.
    QString unsignedCopyFailure;
    QHash<QString, ParsedSchema> schemas;  // by mode and file; kept for the run

    // Freed at the end of the run, so that a leak check at exit sees only what the tests leaked.
    ~State()
    {
        for (const ParsedSchema &parsed : std::as_const(schemas))
            if (parsed.schema)
                xmlSchemaFree(parsed.schema);
    }
};

// A function-local static: built on first use, and destroyed at normal program exit, which is when
// the schemas are freed and the copied folder is removed.
State &state()
{
    static State s;
    return s;
}

// A private copy of the schema folder in which the signature that every event requires is optional.
QString unsignedFolder(QStringList &messages)
{
    State &s = state();
    if (s.unsignedCopy)
        return s.unsignedCopy->path();
    if (!s.unsignedCopyFailure.isEmpty()) {
        messages << s.unsignedCopyFailure;
        return QString();
    }
    // Held locally until the copy is complete: on a failure part-way the half-filled folder is
    // deleted on return, and unsignedCopy stays null.
    auto copy = std::make_unique<QTemporaryDir>();
    const QDir source(sharedSchemaFolder());
    // Matches only a reference with no other attribute, so one that already has its own minOccurs
    // is left as it stands.
    static const QRegularExpression signatureRef(QStringLiteral("<xs:element\\s+ref=\"ds:Signature\"\\s*/>"));
    bool ok = copy->isValid();
    // Subfolders are copied under the same relative paths, so that relative schemaLocation values
    // still resolve inside the copy.
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (ok && it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
        const QString target = copy->filePath(relative);
        ok = QDir().mkpath(QFileInfo(target).path());
        QFile in(file);
        QFile out(target);
        if (!ok || !in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
            ok = false;
            break;
        }
        QByteArray bytes = in.readAll();
        if (relative.endsWith(QLatin1String(".xsd"))) {
            QString text = QString::fromUtf8(bytes);
            text.replace(signatureRef, QStringLiteral("<xs:element ref=\"ds:Signature\" minOccurs=\"0\" />"));
            bytes = text.toUtf8();
        }
        // A short write counts as a failure and ends the loop, so a truncated schema is never
        // used.
        ok = out.write(bytes) == bytes.size();
    }
    if (!ok) {
        s.unsignedCopyFailure = QStringLiteral("cannot make the unsigned copy of %1").arg(source.path());
        messages << s.unsignedCopyFailure;
        return QString();
    }
    s.unsignedCopy = std::move(copy);
    return s.unsignedCopy->path();
}

// Compiles a schema on first request and answers later ones from the cache, failures included. The
// reference points into the hash, where a later insert may move the entry, so use it before asking
// for another schema.
ParsedSchema &schemaFor(const QString &schemaFile, Signature signature)
{
    // The mode is part of the key because one file compiles to two different schemas:
    // "signed:evtMonit.xsd" and "unsigned:evtMonit.xsd".
    const QString key = (signature == Signature::Required ? QStringLiteral("signed:") : QStringLiteral("unsigned:"))
                      + schemaFile;
    State &s = state();
    auto found = s.schemas.find(key);
    if (found != s.schemas.end())
        return *found;
    ParsedSchema parsed;
    const QString folder = signature == Signature::Required ? sharedSchemaFolder() : unsignedFolder(parsed.messages);
    if (!folder.isEmpty()) {
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(schemaFile));
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.constData());
        if (parser) {
            // The handler writes into the local parsed.messages; the parser context is freed
            // before that list is copied into the cache.
            xmlSchemaSetParserStructuredErrors(parser, collectStructured, &parsed.messages);
            parsed.schema = xmlSchemaParse(parser);
            xmlSchemaFreeParserCtxt(parser);
        }
        // An empty list means "valid" to callers of validate, so a schema that failed silently
        // must still leave a message.
        if (!parsed.schema && parsed.messages.isEmpty())
            parsed.messages << QStringLiteral("cannot read the schema %1").arg(QString::fromLocal8Bit(path));
    }
    return *s.schemas.insert(key, parsed);
}

} // namespace

// One file, tipos.xsd, stands for the presence of the whole folder.
bool available()
{
    return QFileInfo(QDir(sharedSchemaFolder()).filePath(QStringLiteral("tipos.xsd"))).isFile();
}

QString unavailableReason()
{
    return QStringLiteral("the eSocial schemas are not at %1 (the reference folder beside the checkout)")
        .arg(sharedSchemaFolder());
}

// Works in three stages, each returning its own messages: get the compiled schema, parse the
// document, validate the tree. An empty list comes back only when all three succeed.
QStringList validate(const QString &schemaFile, const QString &document, Signature signature)
{
    if (!available())
        return {unavailableReason()};
    const ParsedSchema &parsed = schemaFor(schemaFile, signature);
    if (!parsed.schema)
        return parsed.messages;

    QStringList messages;
    const QByteArray bytes = document.toUtf8();
    // xmlReadMemory takes no handler argument, so the library's general one is set just for the
    // parse. It is reset straight after, because it points at a local list.
    xmlSetStructuredErrorFunc(&messages, collectStructured);
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "document.xml", nullptr, XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc) {
        if (messages.isEmpty())
            messages << QStringLiteral("the document does not parse");
        return messages;
    }
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(parsed.schema);
    xmlSchemaSetValidStructuredErrors(validator, collectStructured, &messages);
    // Zero means valid, a positive result is an error code and a negative one an internal failure;
    // any nonzero result must therefore leave at least one message.
    const int result = xmlSchemaValidateDoc(validator, doc);
    xmlSchemaFreeValidCtxt(validator);
    xmlFreeDoc(doc);
    if (result != 0 && messages.isEmpty())
        messages << QStringLiteral("the document is not valid (libxml2 code %1)").arg(result);
    return messages;
}

namespace {

// A schema file read as a tree with those it includes, its named types found by name.
class SchemaTree
{
public:
    explicit SchemaTree(const QString &schemaFile) { read(schemaFile); }
    ~SchemaTree()
    {
        for (xmlDocPtr doc : m_docs)
            xmlFreeDoc(doc);
    }
    SchemaTree(const SchemaTree &) = delete;
    SchemaTree &operator=(const SchemaTree &) = delete;

    xmlNodePtr topElement(const QString &name) const { return m_elements.value(name); }

    // The child element `name` of an element's content (its inline or named complex type), not looking into
    // the content of other elements.
    xmlNodePtr childElement(xmlNodePtr element, const QString &name) const
    {
        // An inline type wins; the named type is looked up only when there is none.
        xmlNodePtr content = firstChild(element, "complexType");
        if (!content)
            content = m_complexTypes.value(localType(attribute(element, "type")));
        return content ? findElement(content, name) : nullptr;
    }

    // The restriction of an element's simple type, inline or named, or of a named base it restricts, nearest
    // first, that has the facet `name`; null when none of them has it.
    xmlNodePtr restrictionWith(xmlNodePtr element, const char *name) const
    {
        xmlNodePtr type = firstChild(element, "simpleType");
        if (!type)
            type = m_simpleTypes.value(localType(attribute(element, "type")));
        // The limit of 16 steps ends the walk even if types name each other as bases. Normally it
        // ends sooner: for a type restricting xs:string without the facet, localType gives "", the
        // lookup gives null and the loop stops.
        for (int depth = 0; type && depth < 16; ++depth) {
            xmlNodePtr restriction = firstChild(type, "restriction");
            if (!restriction)
                return nullptr;
            if (firstChild(restriction, name))
                return restriction;
            type = m_simpleTypes.value(localType(attribute(restriction, "base")));
        }
        return nullptr;
    }

    // The value of a facet ("maxLength", "pattern") of an element's type; null when none has it.
    QString facet(xmlNodePtr element, const char *name) const
    {
        const xmlNodePtr restriction = restrictionWith(element, name);
        return restriction ? attribute(firstChild(restriction, name), "value") : QString();
    }

    // Every value of a facet that repeats (the enumeration), from the nearest type that has it.
    QStringList facetValues(xmlNodePtr element, const char *name) const
    {
        QStringList values;
        const xmlNodePtr restriction = restrictionWith(element, name);
        // Reads only the nearest restriction that has the facet; values from types further up the
        // chain are not merged in.
        for (xmlNodePtr child = restriction ? restriction->children : nullptr; child; child = child->next)
            if (isXs(child, name))
                values << attribute(child, "value");
        return values;
    }

    // The element at a path of names from the schema's top element down; null when the path leads nowhere.
    xmlNodePtr elementAt(const QString &elementPath) const
    {
        // For "eSocial/evtMonit/ideVinculo", eSocial is looked up among the top elements, then
        // evtMonit inside its content, then ideVinculo inside that of evtMonit. The first name not
        // found makes element null and ends the loop.
        const QStringList names = elementPath.split(QLatin1Char('/'));
        xmlNodePtr element = topElement(names.value(0));
        for (int i = 1; element && i < names.size(); ++i)
            element = childElement(element, names.at(i));
        return element;
    }

private:
    // Owns the parsed files. The node pointers in the hashes below point into these trees, so they
    // are valid only as long as the SchemaTree, which is also why copying is disabled.
    QList<xmlDocPtr> m_docs;
    QHash<QString, xmlNodePtr> m_elements;
    // Kept apart from the elements because XML Schema lets an element and a type share a name.
    QHash<QString, xmlNodePtr> m_complexTypes;
    QHash<QString, xmlNodePtr> m_simpleTypes;

    // Compares the local name only; libxml2 keeps the namespace prefix out of node->name.
    static bool isXs(xmlNodePtr node, const char *name)
    {
        return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, reinterpret_cast<const xmlChar *>(name));
    }

    static QString attribute(xmlNodePtr node, const char *name)
    {
        // xmlGetProp returns a newly allocated copy that the caller must free. A missing attribute
        // gives a null QString, which the facet functions rely on to tell "none" from a value.
        xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
        const QString text = value ? QString::fromUtf8(reinterpret_cast<const char *>(value)) : QString();
        xmlFree(value);
        return text;
    }

    // A type's name without its prefix; "" for the built-in types of XML Schema, which have no facets here.
    static QString localType(const QString &qualified)
    {
        if (qualified.isEmpty() || qualified.startsWith(QLatin1String("xs:")))
            return QString();
        // "ns:TipoA" and "TipoA" both give "TipoA", the form in which the hashes are keyed.
        return qualified.section(QLatin1Char(':'), -1);
    }

    static xmlNodePtr firstChild(xmlNodePtr node, const char *name)
    {
        for (xmlNodePtr child = node->children; child; child = child->next)
            if (isXs(child, name))
                return child;
        return nullptr;
    }

    // Searches depth first through grouping nodes such as sequence and choice, however deeply
    // nested. An element with another name is passed over without descending, so a same-named
    // element further down is not mistaken for a direct child.
    static xmlNodePtr findElement(xmlNodePtr node, const QString &name)
    {
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE || isXs(child, "annotation"))
                continue;
            if (isXs(child, "element")) {
                if (attribute(child, "name") == name)
                    return child;
                continue;
            }
            if (xmlNodePtr found = findElement(child, name))
                return found;
        }
        return nullptr;
    }

    // Adds the file's top-level declarations to the hashes and recurses into its includes, so the
    // lookups see them all as one schema. A file that cannot be parsed adds nothing, and names it
    // would have declared are simply not found.
    void read(const QString &schemaFile)
    {
        const QByteArray path = QFile::encodeName(QDir(sharedSchemaFolder()).filePath(schemaFile));
        xmlDocPtr doc = xmlReadFile(path.constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        if (!doc)
            return;
        m_docs << doc;
        const xmlNodePtr root = xmlDocGetRootElement(doc);
        for (xmlNodePtr child = root ? root->children : nullptr; child; child = child->next) {
            const QString name = attribute(child, "name");
            // An include is resolved against the folder of the including file: "../tipos.xsd"
            // within "comunicacao/a.xsd" is read as "comunicacao/../tipos.xsd", relative to the
            // schema folder.
            if (isXs(child, "element"))
                m_elements.insert(name, child);
            else if (isXs(child, "complexType"))
                m_complexTypes.insert(name, child);
            else if (isXs(child, "simpleType"))
                m_simpleTypes.insert(name, child);
            else if (isXs(child, "include"))
                read(QFileInfo(schemaFile).dir().filePath(attribute(child, "schemaLocation")));
        }
    }
};

} // namespace

int maxLength(const QString &schemaFile, const QString &elementPath)
{
    if (!available())
        return -1;
    const SchemaTree tree(schemaFile);
    const xmlNodePtr element = tree.elementAt(elementPath);
    const QString value = element ? tree.facet(element, "maxLength") : QString();
    // Tests for null rather than zero, so a declared maxLength of 0 is returned as 0 and only a
    // missing facet gives -1.
    return value.isNull() ? -1 : value.toInt();
}

QString pattern(const QString &schemaFile, const QString &elementPath)
{
    if (!available())
        return QString();
    const SchemaTree tree(schemaFile);
    const xmlNodePtr element = tree.elementAt(elementPath);
    return element ? tree.facet(element, "pattern") : QString();
}

Facets facets(const QString &schemaFile, const QString &elementPath)
{
    Facets f;
    if (!available())
        return f;
    const SchemaTree tree(schemaFile);
    const xmlNodePtr element = tree.elementAt(elementPath);
    if (!element)
        return f;
    // Set as soon as the path resolves, so a caller can tell an element without facets from a
    // wrong path; both leave the other fields at their defaults.
    f.found = true;
    // Each number is looked up on its own, so minLength may come from the element's type and
    // maxLength from one of its bases.
    const auto number = [&](const char *name) {
        const QString value = tree.facet(element, name);
        return value.isNull() ? -1 : value.toInt();
    };
    f.minLength = number("minLength");
    f.maxLength = number("maxLength");
    f.length = number("length");
    f.pattern = tree.facet(element, "pattern");
    f.enumeration = tree.facetValues(element, "enumeration");
    return f;
}

} // namespace talvora::test::XsdCheck
