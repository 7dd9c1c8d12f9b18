#include "support/xsdcheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/xmlversion.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <memory>

namespace talvora::test::XsdCheck {

namespace {

QString sharedSchemaFolder()
{
    return QDir::cleanPath(QStringLiteral(TALVORA_SHARED_DIR) + QStringLiteral("/esocial/xsd"));
}

#if LIBXML_VERSION >= 21200
void collectStructured(void *messages, const xmlError *error)
#else
void collectStructured(void *messages, xmlErrorPtr error)
#endif
{
    if (!error || !messages)
        return;
    QString text = QString::fromUtf8(error->message ? error->message : "").trimmed();
    if (error->line > 0)
        text = QStringLiteral("line %1: %2").arg(error->line).arg(text);
    static_cast<QStringList *>(messages)->append(text);
}

struct ParsedSchema
{
    xmlSchemaPtr schema = nullptr;
    QStringList messages;  // why it could not be read
};

struct State
{
    std::unique_ptr<QTemporaryDir> unsignedCopy;
    QString unsignedCopyFailure;
    QHash<QString, ParsedSchema> schemas;  // by mode and file; kept for the run
};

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
    auto copy = std::make_unique<QTemporaryDir>();
    const QDir source(sharedSchemaFolder());
    static const QRegularExpression signatureRef(QStringLiteral("<xs:element\\s+ref=\"ds:Signature\"\\s*/>"));
    bool ok = copy->isValid();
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

ParsedSchema &schemaFor(const QString &schemaFile, Signature signature)
{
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
            xmlSchemaSetParserStructuredErrors(parser, collectStructured, &parsed.messages);
            parsed.schema = xmlSchemaParse(parser);
            xmlSchemaFreeParserCtxt(parser);
        }
        if (!parsed.schema && parsed.messages.isEmpty())
            parsed.messages << QStringLiteral("cannot read the schema %1").arg(QString::fromLocal8Bit(path));
    }
    return *s.schemas.insert(key, parsed);
}

} // namespace

bool available()
{
    return QFileInfo(QDir(sharedSchemaFolder()).filePath(QStringLiteral("tipos.xsd"))).isFile();
}

QString unavailableReason()
{
    return QStringLiteral("the eSocial schemas are not at %1 (the reference folder beside the checkout)")
        .arg(sharedSchemaFolder());
}

QStringList validate(const QString &schemaFile, const QString &document, Signature signature)
{
    if (!available())
        return {unavailableReason()};
    const ParsedSchema &parsed = schemaFor(schemaFile, signature);
    if (!parsed.schema)
        return parsed.messages;

    QStringList messages;
    const QByteArray bytes = document.toUtf8();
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
    const int result = xmlSchemaValidateDoc(validator, doc);
    xmlSchemaFreeValidCtxt(validator);
    xmlFreeDoc(doc);
    if (result != 0 && messages.isEmpty())
        messages << QStringLiteral("the document is not valid (libxml2 code %1)").arg(result);
    return messages;
}

} // namespace talvora::test::XsdCheck
