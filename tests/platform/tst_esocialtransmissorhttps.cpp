/*
 * Runs the eSocial transmitter against local HTTPS servers and checks both sides of each exchange:
 * the bytes that reach the server and the texts, flags and protocol that the caller gets back. A
 * typical test queues a reply, calls EnviarLoteEventos or ConsultarLoteEventos on a transmitter
 * aimed at the local server, then reads the recorded requests. Certificates and servers are made
 * once and shared by the tests, and the servers are emptied before every data row, so request and
 * handshake counts belong to one row. Requests are parsed with libxml2, validated against the
 * schemas when these are at hand, and signatures are verified with xmlsec.
 */
#include "platform/esocialtransmissorhttps.h"
#include "support/localhttpsserver.h"
#include "support/scriptedtransmissor.h"
#include "support/testcertificates.h"
#include "support/esocialreplies.h"
#include "support/testmain.h"
#include "support/xsdcheck.h"

#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QSslCertificate>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <memory>

using namespace talvora;
using talvora::test::LocalHttpsServer;
using namespace talvora::test::ESocialReplies;

namespace {

const QString Senha = test::TestCertificates::Senha;
// Used both in the scripted replies and as the expected result, so a test shows that the value
// travelled from the reply to the caller.
const QString Protocolo = QStringLiteral("1.2.202612.0000000000000000001");
const QString Recibo = QStringLiteral("1.2.0000000000012345678");
// The quotation marks are part of the header's value: SOAP 1.1 sends the action as a quoted URI,
// and the comparison is byte for byte.
const QByteArray EnvioAction = "\"http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0/"
                               "ServicoEnviarLoteEventos/EnviarLoteEventos\"";
const QByteArray ConsultaAction = "\"http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/consulta/"
                                  "retornoProcessamento/v1_1_0/ServicoConsultarLoteEventos/ConsultarLoteEventos\"";
const QString IlegivelText = QStringLiteral("A resposta do servico do eSocial nao pode ser lida.");

// TALVORA_SHARED_DIR is a string literal set by the build, joined to the subfolder at compile
// time.
QString shared(const QString &relative)
{
    return QStringLiteral(TALVORA_SHARED_DIR "/esocial/") + relative;
}

// An event as the builders write it: CR LF lines, two-space indentation, unsigned.
QString evento(const QStringList &linhas)
{
    // The last line gets its CR LF too, since join() puts the separator only between lines.
    return linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Builds an occupational health event for one employer. The name with accents and an escaped
// ampersand is there on purpose: it shows whether UTF-8 and escaping survive signing and
// embedding. The procEmi line is the one the signature test alters later.
QString eventoMonit(const QString &tpInsc, const QString &nrInsc, const QString &id)
{
    return evento({
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/evtMonit/v_S_01_03_00\">"),
        QStringLiteral("  <evtMonit Id=\"%1\">").arg(id),
        QStringLiteral("    <ideEvento>"),
        QStringLiteral("      <indRetif>1</indRetif>"),
        QStringLiteral("      <tpAmb>2</tpAmb>"),
        QStringLiteral("      <procEmi>1</procEmi>"),
        QStringLiteral("      <verProc>1.0.0</verProc>"),
        QStringLiteral("    </ideEvento>"),
        QStringLiteral("    <ideEmpregador>"),
        QStringLiteral("      <tpInsc>%1</tpInsc>").arg(tpInsc),
        QStringLiteral("      <nrInsc>%1</nrInsc>").arg(nrInsc),
        QStringLiteral("    </ideEmpregador>"),
        QStringLiteral("    <ideVinculo>"),
        QStringLiteral("      <cpfTrab>12345678909</cpfTrab>"),
        QStringLiteral("      <matricula>M-001</matricula>"),
        QStringLiteral("    </ideVinculo>"),
        QStringLiteral("    <exMedOcup>"),
        QStringLiteral("      <tpExameOcup>0</tpExameOcup>"),
        QStringLiteral("      <aso>"),
        QStringLiteral("        <dtAso>2026-12-17</dtAso>"),
        QStringLiteral("        <resAso>1</resAso>"),
        QStringLiteral("        <exame>"),
        QStringLiteral("          <dtExm>2026-12-17</dtExm>"),
        QStringLiteral("          <procRealizado>0295</procRealizado>"),
        QStringLiteral("        </exame>"),
        QStringLiteral("        <medico>"),
        QStringLiteral("          <nmMed>JOSÉ DA CONCEIÇÃO &amp; FILHOS</nmMed>"),
        QStringLiteral("          <nrCRM>12345</nrCRM>"),
        QStringLiteral("          <ufCRM>SP</ufCRM>"),
        QStringLiteral("        </medico>"),
        QStringLiteral("      </aso>"),
        QStringLiteral("    </exMedOcup>"),
        QStringLiteral("  </evtMonit>"),
        QStringLiteral("</eSocial>"),
    });
}

// A short event in production, tpAmb 1, for the fixed employer 12345678. It deletes a period, so
// it needs no employer details and still satisfies its schema. It gives the tests an event that
// belongs to another batch group than the health event.
QString eventoInfoEmpregador(const QString &id)
{
    return evento({
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/evtInfoEmpregador/v_S_01_03_00\">"),
        QStringLiteral("  <evtInfoEmpregador Id=\"%1\">").arg(id),
        QStringLiteral("    <ideEvento>"),
        QStringLiteral("      <tpAmb>1</tpAmb>"),
        QStringLiteral("      <procEmi>1</procEmi>"),
        QStringLiteral("      <verProc>1.0.0</verProc>"),
        QStringLiteral("    </ideEvento>"),
        QStringLiteral("    <ideEmpregador>"),
        QStringLiteral("      <tpInsc>1</tpInsc>"),
        QStringLiteral("      <nrInsc>12345678</nrInsc>"),
        QStringLiteral("    </ideEmpregador>"),
        QStringLiteral("    <infoEmpregador>"),
        QStringLiteral("      <exclusao>"),
        QStringLiteral("        <idePeriodo>"),
        QStringLiteral("          <iniValid>2026-01</iniValid>"),
        QStringLiteral("        </idePeriodo>"),
        QStringLiteral("      </exclusao>"),
        QStringLiteral("    </infoEmpregador>"),
        QStringLiteral("  </evtInfoEmpregador>"),
        QStringLiteral("</eSocial>"),
    });
}

// The digit after ID is the registration type, 1 for CNPJ and 2 for CPF. The number follows,
// filled with zeros to fourteen digits: on the right for the eight-digit 12345678, on the left for
// the eleven-digit 12345678909 of the next constant. A date and time and a five-digit sequence end
// it.
const QString IdCnpj = QStringLiteral("ID1123456780000002026121710300000001");
const QString IdCpf = QStringLiteral("ID2000123456789092026121710300000002");


// ---- libxml2 helpers of this test

struct DocFree
{
    // Frees the document together with its nodes. An xmlNode pointer taken from a Doc is valid
    // only while that Doc lives, so the tests keep the Doc in a named variable for as long as they
    // walk its nodes.
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Gives an empty pointer when the bytes are not well-formed XML, so callers check the result
// before asking for the root. The flags keep libxml2 off the network and stop it from printing its
// own complaints.
Doc parse(const QByteArray &bytes)
{
    return Doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// Finds the first direct child with this name and namespace; deeper elements are not searched. A
// null parent gives null, so calls can be nested along a path and a single check at the end covers
// every step of it.
xmlNode *child(xmlNode *parent, const char *name, const char *ns)
{
    for (xmlNode *n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name) && n->ns
            && xmlStrEqual(n->ns->href, BAD_CAST ns))
            return n;
    return nullptr;
}

// Passes over text and comments, so white space after the last element does not count. The parent
// must not be null.
xmlNode *lastElement(xmlNode *parent)
{
    xmlNode *last = nullptr;
    for (xmlNode *n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            last = n;
    return last;
}

// A missing element reads as "<absent>" and an empty one as "", so a failed comparison shows which
// of the two happened. libxml2 returns a copy of the text, which has to be freed with xmlFree().
QString content(xmlNode *n)
{
    if (!n)
        return QStringLiteral("<absent>");
    xmlChar *c = xmlNodeGetContent(n);
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(c));
    xmlFree(c);
    return s;
}

// An attribute's text; the copy libxml2 makes is freed here.
QString attribute(xmlNode *n, const char *name)
{
    // Null when the element lacks the attribute; fromUtf8() then gives an empty string, so a
    // missing attribute and an empty one read alike.
    xmlChar *c = xmlGetProp(n, BAD_CAST name);
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(c));
    xmlFree(c);
    return s;
}

// The callback that libxml2 calls for every complaint, both while reading a schema and while
// validating. The untyped pointer must be the QStringList given when the callback was set.
// Messages end with a line break, which trimmed() removes so that they can be joined on one line.
void collectError(void *into, xmlErrorPtr error)
{
    static_cast<QStringList *>(into)->append(QString::fromUtf8(error->message).trimmed());
}

// Validates an element (and what it holds) against a schema file; "" when valid, else the schema's complaints.
// Without the reference folder beside the checkout it says so and checks nothing.
QString schemaErrorsOf(const QString &xsd, xmlDoc *doc, xmlNode *element)
{
    // An empty result also stands for "not checked"; the line written to the log is what tells the
    // two apart.
    if (!test::XsdCheck::available()) {
        qInfo("schema check left out: %s", qPrintable(test::XsdCheck::unavailableReason()));
        return QString();
    }
    // Both contexts below keep this list's address, so it has to outlive them.
    QStringList errors;
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(QFile::encodeName(xsd).constData());
    xmlSchemaSetParserStructuredErrors(pctx, collectError, &errors);
    xmlSchemaPtr schema = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    // A schema that cannot be read counts as a failure and not as a valid document, and the text
    // says which of the two went wrong.
    if (!schema)
        return QStringLiteral("schema not readable: ") + errors.join(QStringLiteral("; "));
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vctx, collectError, &errors);
    // With an element, only that part of the document is validated, as for a batch inside a SOAP
    // envelope that its schema does not describe. With null the whole document is validated.
    const int rc = element ? xmlSchemaValidateOneElement(vctx, element) : xmlSchemaValidateDoc(vctx, doc);
    // The validation context refers to the schema, so it is freed first.
    xmlSchemaFreeValidCtxt(vctx);
    xmlSchemaFree(schema);
    // A non-zero result without any message must still give a non-empty text, or the caller would
    // take the document for valid.
    if (rc != 0 && errors.isEmpty())
        errors << QStringLiteral("invalid (%1)").arg(rc);
    return errors.join(QStringLiteral("; "));
}

const char *const SoapNs = "http://schemas.xmlsoap.org/soap/envelope/";

} // namespace

// Holds what the tests share: one set of certificates and two servers that live from
// initTestCase() to cleanupTestCase(). Transmitters are not shared; each test makes its own,
// because an instance remembers its opened certificate and whether its last failure was a general
// one.
class TestESocialTransmissorHttps : public QObject
{
    Q_OBJECT

    test::TestCertificates m_certs;
    std::unique_ptr<LocalHttpsServer> m_server;
    std::unique_ptr<LocalHttpsServer> m_otherHost;  // its certificate names another host

    QString file(const QString &name) const { return m_certs.file(name); }
    bool writeFile(const QString &name, const QByteArray &bytes) { return m_certs.writeFile(name, bytes); }

    // Makes a new transmitter aimed at a local server, by default the main one with the test
    // authority as the trusted one. The four services get four different paths, so the path of a
    // recorded request tells which service and which environment the transmitter chose.
    std::unique_ptr<ESocialTransmissorHttps> transmissor(const QString &caFile = QString(),
                                                         LocalHttpsServer *server = nullptr,
                                                         ESocialTransmissorHttps::Prazos prazos = {})
    {
        if (!server)
            server = m_server.get();
        return std::make_unique<ESocialTransmissorHttps>(
            ESocialTransmissorHttps::Servicos{server->url(QStringLiteral("/enviar/producao")),
                                              server->url(QStringLiteral("/consultar/producao")),
                                              server->url(QStringLiteral("/enviar/restrita")),
                                              server->url(QStringLiteral("/consultar/restrita"))},
            caFile.isEmpty() ? file(QStringLiteral("ca.pem")) : caFile, prazos);
    }

    // Gives an empty text when the signature holds and a complaint when it does not; the name is
    // that of the file used for the check.
    QString xmlsecVerify(const QByteArray &signedEvent, const QString &name)
    {
        return m_certs.xmlsecVerify(signedEvent, name);
    }

private slots:
    // The order matters: the libraries are initialised before any certificate work, and the
    // certificates must exist before the servers, which are given their files.
    void initTestCase()
    {
        QVERIFY(ESocialTransmissorHttps::initialiseLibraries());
        QVERIFY(m_certs.make());
        QVERIFY(m_certs.makeOutOfDate());

        // The server takes its certificate, its private key and the authority by which it judges
        // the certificates of its clients.
        m_server = std::make_unique<LocalHttpsServer>(file("servidor.pem"), file("servidor.key"), file("ca.pem"));
        QVERIFY(m_server->start());
        // Uses the same key and the same authority as the main server. The authority is trusted,
        // so the name in the certificate is the only thing left for the transmitter to object to.
        m_otherHost = std::make_unique<LocalHttpsServer>(file("outro-host.pem"), file("servidor.key"), file("ca.pem"));
        QVERIFY(m_otherHost->start());
    }

    void init()
    {
        // The arrow calls the server's own reset(), which leaves the server running. The dot in
        // cleanupTestCase() resets the pointer and destroys the server.
        m_server->reset();
        m_otherHost->reset();
    }

    void cleanupTestCase()
    {
        m_server.reset();
        m_otherHost.reset();
    }

    void createGivesTheRealTransmitterUnlessReplaced()
    {
        // An empty factory stands for no replacement, so create() must give the real HTTPS
        // transmitter.
        setESocialTransmissorFactory({});
        const std::unique_ptr<ESocialTransmissor> real = ESocialTransmissor::create();
        QVERIFY(dynamic_cast<ESocialTransmissorHttps *>(real.get()));

        test::ScriptedTransmissor::install();
        test::ScriptedTransmissor::setCreatable(false);
        QVERIFY(!ESocialTransmissor::create());
        test::ScriptedTransmissor::setCreatable(true);
        QVERIFY(ESocialTransmissor::create());
        // One, although create() was called twice since install(): the attempt that gave null made
        // no instance.
        QCOMPARE(test::ScriptedTransmissor::instancesCreated(), 1);
        test::ScriptedTransmissor::reset();
    }

    void sendsTheSignedEventInABatch_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("certificado");
        QTest::addColumn<qint16>("tpAmb");
        QTest::addColumn<QString>("empregador");
        QTest::addColumn<QString>("nrTransmissor");
        QTest::addColumn<QString>("xsd");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("grupo");
        // Type and number joined by a space, the form in which the test reads them back from the
        // batch, such as "1 12345678".
        QTest::addColumn<QString>("ideEmpregador");
        QTest::addColumn<QString>("ideTransmissor");
        QTest::addColumn<QByteArray>("excerpt");

        // The employer is given with fourteen digits, 12345678000195, and the batch must carry
        // only the first eight, 12345678, with type 1. The transmitter's own CNPJ keeps all
        // fourteen.
        QTest::newRow("S-2220 of a CNPJ company, restricted production")
            << eventoMonit("1", "12345678", IdCnpj) << file("cliente.p12") << qint16(2) << "12345678000195"
            << "98765432000198" << "evtMonit.xsd" << "/enviar/restrita" << "2" << "1 12345678" << "1 98765432000198"
            << QStringLiteral("<nmMed>JOSÉ DA CONCEIÇÃO &amp; FILHOS</nmMed>").toUtf8();
        // The only row with tpAmb 1. It must reach the production address, and its event kind puts
        // the batch in group 1, while the health events go in group 2.
        QTest::newRow("S-1000 in production: group 1")
            << eventoInfoEmpregador(IdCnpj) << file("cliente.p12") << qint16(1) << "12345678000195"
            << "98765432000198" << "evtInfoEmpregador.xsd" << "/enviar/producao" << "1" << "1 12345678"
            << "1 98765432000198" << QByteArray("<iniValid>2026-01</iniValid>");
        // Eleven digits make a CPF: the type becomes 2 and the number is sent whole, for the
        // employer and the transmitter alike.
        QTest::newRow("employer and clinic with a CPF")
            << eventoMonit("2", "12345678909", IdCpf) << file("cliente.p12") << qint16(2) << "12345678909"
            << "11144477735" << "evtMonit.xsd" << "/enviar/restrita" << "2" << "2 12345678909" << "2 11144477735"
            << QByteArray("<cpfTrab>12345678909</cpfTrab>");
        // Only the file's encryption differs from the first row, so everything after its opening
        // must come out the same.
        QTest::newRow("certificate file in the legacy encryption of older tools")
            << eventoMonit("1", "12345678", IdCnpj) << file("cliente-legado.p12") << qint16(2) << "12345678000195"
            << "98765432000198" << "evtMonit.xsd" << "/enviar/restrita" << "2" << "1 12345678" << "1 98765432000198"
            << QByteArray("<procRealizado>0295</procRealizado>");
    }
    void sendsTheSignedEventInABatch()
    {
        QFETCH(QString, xml);
        QFETCH(QString, certificado);
        QFETCH(qint16, tpAmb);
        QFETCH(QString, empregador);
        QFETCH(QString, nrTransmissor);
        QFETCH(QString, xsd);
        QFETCH(QString, path);
        QFETCH(QString, grupo);
        QFETCH(QString, ideEmpregador);
        QFETCH(QString, ideTransmissor);
        QFETCH(QByteArray, excerpt);

        // The reply has to be queued before the call, because the call returns only after the
        // exchange is over.
        m_server->queueReply({200, respostaEnvio(201, "Lote Recebido com Sucesso.", Protocolo)});
        // Both outputs start with an old value, so the comparisons show that the call wrote them.
        QString protocolo = QStringLiteral("velho"), retorno = QStringLiteral("velho");
        const bool ok = transmissor()->EnviarLoteEventos(xml, certificado, Senha, tpAmb, empregador, nrTransmissor,
                                                         protocolo, retorno);
        QVERIFY2(ok, qPrintable(retorno));
        QCOMPARE(protocolo, Protocolo);
        // The return text is the reply's own document, readable alone.
        const Doc reply = parse(retorno.toUtf8());
        QVERIFY(reply);
        xmlNode *replyRoot = xmlDocGetRootElement(reply.get());
        QCOMPARE(content(child(child(child(replyRoot, "retornoEnvioLoteEventos",
                                           "http://www.esocial.gov.br/schema/lote/eventos/envio/retornoEnvio/v1_1_0"),
                                     "dadosRecepcaoLote",
                                     "http://www.esocial.gov.br/schema/lote/eventos/envio/retornoEnvio/v1_1_0"),
                               "protocoloEnvio",
                               "http://www.esocial.gov.br/schema/lote/eventos/envio/retornoEnvio/v1_1_0")),
                 Protocolo);

        const QList<LocalHttpsServer::Request> requests = m_server->requests();
        // Exactly one: a batch that was sent must not be sent again within the call.
        QCOMPARE(requests.size(), 1);
        const LocalHttpsServer::Request &r = requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(QString::fromUtf8(r.path), path);
        QCOMPARE(r.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        QCOMPARE(r.header("SOAPAction"), EnvioAction);
        // The name the server read from the client's certificate, which shows that the transmitter
        // identified itself during the TLS handshake and not just in the signature.
        QCOMPARE(r.peerCommonName, QStringLiteral("CLINICA TESTE:12345678000195"));
        // The certificate's password is needed only on this side and must not travel with the
        // batch.
        QVERIFY(!r.body.contains(Senha.toUtf8()));

        // The envelope and the batch, which the official schema accepts.
        const Doc body = parse(r.body);
        QVERIFY(body);
        // Follows the path Envelope, Body, EnviarLoteEventos, loteEventos, eSocial. The service's
        // wrapper elements and the batch document have different namespaces, v1_1_0 and v1_1_1. A
        // wrong name or namespace at any step ends in null, which the next check catches.
        xmlNode *lote = child(child(child(child(xmlDocGetRootElement(body.get()), "Body", SoapNs), "EnviarLoteEventos",
                                            "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0"),
                                      "loteEventos",
                                      "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0"),
                                "eSocial", "http://www.esocial.gov.br/schema/lote/eventos/envio/v1_1_1");
        QVERIFY(lote);
        const QString loteErrors =
            schemaErrorsOf(shared("xsd/comunicacao/EnvioLoteEventos-v1_1_1.xsd"), body.get(), lote);
        QVERIFY2(loteErrors.isEmpty(), qPrintable(loteErrors));
        const char *loteNs = "http://www.esocial.gov.br/schema/lote/eventos/envio/v1_1_1";
        xmlNode *envio = child(lote, "envioLoteEventos", loteNs);
        // Reads a type and number pair from one of the batch's two identification elements. A
        // missing part shows as "<absent>" in the result.
        const auto inscricao = [&](const char *name) {
            xmlNode *n = child(envio, name, loteNs);
            return content(child(n, "tpInsc", loteNs)) + ' ' + content(child(n, "nrInsc", loteNs));
        };
        QCOMPARE(attribute(envio, "grupo"), grupo);
        QCOMPARE(inscricao("ideEmpregador"), ideEmpregador);
        QCOMPARE(inscricao("ideTransmissor"), ideTransmissor);

        // The signed event, as its bytes stand in the batch.
        const QString id = xml.section(QStringLiteral("Id=\""), 1).section('"', 0, 0);
        // The batch repeats the event's Id on the element that wraps it, so this text marks where
        // the signed event begins.
        const QByteArray open = "<evento Id=\"" + id.toUtf8() + "\">";
        // The event is cut from the raw bytes and not written out again from the parsed tree, so
        // what is verified below is exactly what was sent. indexOf() gives -1 when nothing is
        // found, and 0 is impossible because the envelope comes first.
        const qsizetype from = r.body.indexOf(open);
        QVERIFY(from > 0);
        const qsizetype to = r.body.indexOf("</evento>", from);
        // Skips the opening tag and stops before the closing one. With the opening tag at 100, 50
        // bytes long, and the closing tag at 900, it takes 750 bytes from position 150.
        const QByteArray signedEvent = r.body.mid(from + open.size(), to - from - open.size());
        // The event's XML declaration must be gone, since XML allows one only at the very start of
        // a document, and the event must still declare its own namespace.
        QVERIFY(signedEvent.startsWith("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/"));
        QVERIFY2(signedEvent.contains(excerpt), signedEvent.constData());

        const Doc event = parse(signedEvent);
        QVERIFY(event);
        xmlNode *root = xmlDocGetRootElement(event.get());
        const char *dsNs = "http://www.w3.org/2000/09/xmldsig#";
        // Being the last element of the root and also the first Signature found means that there
        // is one signature and that nothing follows it.
        xmlNode *signature = lastElement(root);
        QVERIFY(child(root, "Signature", dsNs) == signature);
        // No element is given, so the event is validated as a whole document, signature included.
        const QString eventErrors = schemaErrorsOf(shared("xsd/") + xsd, event.get(), nullptr);
        QVERIFY2(eventErrors.isEmpty(), qPrintable(eventErrors));
        xmlNode *signedInfo = child(signature, "SignedInfo", dsNs);
        xmlNode *reference = child(signedInfo, "Reference", dsNs);
        // An empty URI makes the signature cover the document that contains it, and not an element
        // picked by its Id.
        QCOMPARE(attribute(reference, "URI"), QString());
        QStringList transforms;
        // Starts at the first Transform and walks its siblings, skipping text, so both the order
        // and the number of the transforms are compared.
        for (xmlNode *t = child(child(reference, "Transforms", dsNs), "Transform", dsNs); t; t = t->next)
            if (t->type == XML_ELEMENT_NODE)
                transforms << attribute(t, "Algorithm");
        // The order matters: the signature is first taken out of the document, then what remains
        // is put in canonical form and digested.
        QCOMPARE(transforms, QStringList({"http://www.w3.org/2000/09/xmldsig#enveloped-signature",
                                          "http://www.w3.org/TR/2001/REC-xml-c14n-20010315"}));

        // The signer's certificate alone, not the chain the file also holds.
        QCOMPARE(signedEvent.count("<X509Certificate>"), 1);
        xmlNode *certificate =
            child(child(child(signature, "KeyInfo", dsNs), "X509Data", dsNs), "X509Certificate", dsNs);
        QFile pem(file("cliente.pem"));
        QVERIFY(pem.open(QIODevice::ReadOnly));
        // The element holds the certificate's DER bytes in Base64, so the PEM file is turned into
        // DER before comparing. fromBase64() skips line breaks, so the way the text is wrapped
        // does not matter.
        QCOMPARE(QByteArray::fromBase64(content(certificate).toLatin1()),
                 QSslCertificate(pem.readAll(), QSsl::Pem).toDer());

        // A separate tool confirms the signature, so the transmitter is not judged by its own
        // code.
        QCOMPARE(xmlsecVerify(signedEvent, QStringLiteral("assinado.xml")), QString());
        QByteArray tampered = signedEvent;
        // Changes one digit of the signed content and leaves the signature as it was.
        tampered.replace("<procEmi>1</procEmi>", "<procEmi>2</procEmi>");
        // Makes sure the replacement found its text; otherwise the untouched event would go into
        // the next check, which expects a complaint.
        QVERIFY(tampered != signedEvent);
        QVERIFY(!xmlsecVerify(tampered, QStringLiteral("adulterado.xml")).isEmpty());
    }

    void sendingFails_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("certificado");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("caFile");  // "outro-host": the trusted authority, a server of another name
        QTest::addColumn<qint16>("tpAmb");
        QTest::addColumn<int>("status");  // 0: no reply queued
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("retorno");  // a trailing "*" compares only what comes before it
        // Counts requests that reached a server. A connection that fails during or just after the
        // handshake leaves this at 0.
        QTest::addColumn<int>("requests");

        const QString monit = eventoMonit("1", "12345678", IdCnpj);
        const QString p12 = file("cliente.p12");
        const QString ca = file("ca.pem");
        // Signing succeeds here, because the file itself is in order; it is the server that turns
        // the certificate away, so the failure appears as a connection closed without a reply.
        QTest::newRow("client certificate of another authority")
            << monit << file("intruso.p12") << Senha << ca << qint16(2) << 0 << QByteArray()
            << "O servico do eSocial encerrou a conexao sem responder; verifique se o certificado digital e valido "
               "para o eSocial: *"
            << 0;
        QTest::newRow("wrong password") << monit << p12 << "senha errada" << ca << qint16(2) << 0 << QByteArray()
                                        << "Senha do certificado digital incorreta." << 0;
        // The transmitter trusts another authority than the one that signed the server's
        // certificate, so it must stop before it sends the event.
        QTest::newRow("untrusted server") << monit << p12 << Senha << file("outra-ca.pem") << qint16(2) << 0
                                          << QByteArray() << "O servidor do eSocial nao foi reconhecido como confiavel: *"
                                          << 0;
        QTest::newRow("server certificate of another host")
            << monit << p12 << Senha << QStringLiteral("outro-host") << qint16(2) << 0 << QByteArray()
            << "O servidor do eSocial nao foi reconhecido como confiavel: *" << 0;
        QTest::newRow("certificate file missing")
            << monit << file("nao-existe.p12") << Senha << ca << qint16(2) << 0 << QByteArray()
            << "Nao foi possivel ler o arquivo do certificado digital: " + file("nao-existe.p12") << 0;
        // The authority's PEM file serves as a file that exists and can be read but has the wrong
        // format, which must be told apart from both a missing file and a wrong password.
        QTest::newRow("not a PKCS#12 file")
            << monit << ca << Senha << ca << qint16(2) << 0 << QByteArray()
            << "O arquivo do certificado digital nao e um certificado PKCS#12 (.pfx/.p12): " + ca << 0;
        QTest::newRow("unknown environment") << monit << p12 << Senha << ca << qint16(3) << 0 << QByteArray()
                                             << "Ambiente do eSocial invalido: 3 (1 producao, 2 producao restrita)."
                                             << 0;
        // Cuts the attribute out together with the space before it, so the event stays well-formed
        // and only the Id is missing.
        QTest::newRow("event without Id")
            << QString(monit).replace(QStringLiteral(" Id=\"") + IdCnpj + '"', QString()) << p12 << Senha << ca
            << qint16(2) << 0 << QByteArray() << "O XML do evento nao tem o atributo Id." << 0;
        // Placed between the XML declaration and the root element, where a DOCTYPE is allowed. The
        // document is therefore well-formed, and it is refused for having a DTD at all.
        QTest::newRow("event with a DTD")
            << QString(monit).replace(QStringLiteral("<eSocial "),
                                      QStringLiteral("<!DOCTYPE eSocial [<!ENTITY x \"y\">]>\r\n<eSocial "))
            << p12 << Senha << ca << qint16(2) << 0 << QByteArray() << "O XML do evento nao e um documento XML valido."
            << 0;
        QTest::newRow("HTTP 500 with a SOAP fault")
            << monit << p12 << Senha << ca << qint16(2) << 500 << soapFault("Erro interno no servidor.")
            << "O servico do eSocial respondeu com o erro HTTP 500: Erro interno no servidor." << 1;
        // The batch's own answer comes first and then each occurrence, one to a line with CR LF.
        // The query joins the same kind of list with "; " instead.
        QTest::newRow("batch refused with its occurrences")
            << monit << p12 << Senha << ca << qint16(2) << 200
            << respostaEnvio(402, "Lote Incorreto - Erro preenchimento.", QString(),
                             {{103, "O empregador nao esta autorizado."}, {105, "Schema invalido."}})
            << "402 - Lote Incorreto - Erro preenchimento.\r\n103 - O empregador nao esta autorizado.\r\n"
               "105 - Schema invalido."
            << 1;
        // The code means success, but without a protocol there is nothing to ask about later, so
        // the call counts as failed and gives the service's words.
        QTest::newRow("accepted without a protocol")
            << monit << p12 << Senha << ca << qint16(2) << 200 << respostaEnvio(201, "Lote Recebido com Sucesso.", QString())
            << "201 - Lote Recebido com Sucesso." << 1;
        QTest::newRow("reply that is not XML") << monit << p12 << Senha << ca << qint16(2) << 200
                                               << QByteArray("<html><body>manutencao") << IlegivelText << 1;
        // mid(38) drops the first 38 bytes of the reply, the length of <?xml version="1.0"
        // encoding="UTF-8"?>, because a declaration may not come after a DOCTYPE. The protocol is
        // an entity that only the DTD defines, so reading it would mean expanding the entity.
        QTest::newRow("reply with a DTD")
            << monit << p12 << Senha << ca << qint16(2) << 200
            << QByteArray("<!DOCTYPE s:Envelope [<!ENTITY p \"1.2.3\">]>")
                   + respostaEnvio(201, "Lote Recebido com Sucesso.", QStringLiteral("&p;")).mid(38)
            << IlegivelText << 1;
    }
    void sendingFails()
    {
        QFETCH(QString, xml);
        QFETCH(QString, certificado);
        QFETCH(QString, senha);
        QFETCH(QString, caFile);
        QFETCH(qint16, tpAmb);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, retorno);
        QFETCH(int, requests);

        // Nothing is queued for the rows that must fail before a reply could be read.
        if (status != 0)
            m_server->queueReply({status, reply});
        QString protocolo = QStringLiteral("velho"), texto;
        // "outro-host" is a marker and not a file name. It selects the second server and leaves
        // the authority at its default, so that only the host's name is at fault.
        const bool otherHost = caFile == QLatin1String("outro-host");
        QVERIFY(!transmissor(otherHost ? QString() : caFile, otherHost ? m_otherHost.get() : nullptr)
                     ->EnviarLoteEventos(xml, certificado, senha, tpAmb, "12345678000195",
                                                        "98765432000198", protocolo, texto));
        // The old value must be cleared on failure, or the caller could store the protocol of an
        // earlier batch.
        QCOMPARE(protocolo, QString());
        // chopped(1) takes the asterisk off. The text must also be longer than the beginning that
        // is left, so some detail has to follow the colon.
        if (retorno.endsWith('*'))
            QVERIFY2(texto.startsWith(retorno.chopped(1)) && texto.size() > retorno.size(), qPrintable(texto));
        else
            QCOMPARE(texto, retorno);
        // Neither the right password nor the one typed in this row may show up in a text meant for
        // the operator.
        QVERIFY(!texto.contains(Senha) && !texto.contains(senha));
        // Adds up both servers, so the row of the other host is counted by the same rule.
        QCOMPARE(m_server->requests().size() + m_otherHost->requests().size(), requests);
        // The rows with an asterisk and no request do start a connection and fail in it, so they
        // are left out of this check.
        if (requests == 0 && !retorno.endsWith('*'))
            QCOMPARE(m_server->handshakesStarted(), 0);  // refused before any connection
    }

    // A certificate outside its validity dates is never used: nothing is signed, no connection is made, and
    // the refusal names the date.
    // Every certificate that cannot serve is refused before anything is signed or sent, with the same words
    // the calls would give.
    void certificateRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("certificado");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("recusa");
        QTest::newRow("expired") << file("vencido.p12") << QString(Senha)
                                 << QStringLiteral("O certificado digital da clínica venceu em 01/01/2021.");
        // The first valid moment is converted to local time before its date is taken, because the
        // message gives the operator's own calendar day.
        QTest::newRow("not yet valid")
            << file("futuro.p12") << QString(Senha)
            << QStringLiteral("O certificado digital da clínica só é válido a partir de %1.")
                   .arg(test::TestCertificates::futureStart().toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")));
        QTest::newRow("wrong password") << file("cliente.p12") << QStringLiteral("senha errada")
                                        << QStringLiteral("Senha do certificado digital incorreta.");
        QTest::newRow("missing file") << file("nao-existe.p12") << QString(Senha)
                                      << "Nao foi possivel ler o arquivo do certificado digital: " + file("nao-existe.p12");
        QTest::newRow("not a PKCS#12 file")
            << file("ca.pem") << QString(Senha)
            << "O arquivo do certificado digital nao e um certificado PKCS#12 (.pfx/.p12): " + file("ca.pem");
    }
    void certificateRefusedBeforeSending()
    {
        QFETCH(QString, certificado);
        QFETCH(QString, senha);
        QFETCH(QString, recusa);
        // Asks only about the certificate. A refusal counts as a general failure, since every
        // other event of the same command would meet it too.
        const auto primeiro = transmissor();
        QCOMPARE(primeiro->recusaDoCertificado(certificado, senha), recusa);
        QVERIFY(primeiro->falhaGeral());

        // A second instance, so that the refusal comes from the sending itself and not from what
        // the first one remembered.
        const auto t = transmissor();
        QString protocolo, retorno;
        QVERIFY(!t->EnviarLoteEventos(eventoMonit("1", "12345678", IdCnpj), certificado, senha, 2, "12345678000195",
                                      "98765432000198", protocolo, retorno));
        QCOMPARE(retorno, recusa);
        QVERIFY(t->falhaGeral());
        QString m, nr, x;
        QVERIFY(!transmissor()->ConsultarLoteEventos(Protocolo, certificado, senha, 2, m, nr, x));
        QCOMPARE(m, recusa);
        // Covers the three calls above together: asking, sending and querying must all stop before
        // a connection is tried.
        QCOMPARE(m_server->handshakesStarted(), 0);
        QCOMPARE(m_server->requests().size(), 0);

        // A valid certificate is not refused.
        QCOMPARE(transmissor()->recusaDoCertificado(file("cliente.p12"), Senha), QString());
    }

    // One instance serves a whole command: its certificate file is opened once for every event.
    void certificateOpenedOncePerInstance()
    {
        // The same instance is kept through the whole test, unlike in most tests, because the
        // opened certificate is remembered per instance.
        const auto t = transmissor();
        QCOMPARE(t->recusaDoCertificado(file("cliente.p12"), Senha), QString());
        for (int i = 0; i < 3; ++i) {
            // Every send uses up one queued reply.
            m_server->queueReply({200, respostaEnvio(201, "Lote Recebido com Sucesso.", Protocolo)});
            QString protocolo, retorno;
            QVERIFY2(t->EnviarLoteEventos(eventoMonit("1", "12345678", IdCnpj), file("cliente.p12"), Senha, 2,
                                          "12345678000195", "98765432000198", protocolo, retorno),
                     qPrintable(retorno));
        }
        // One opening served the first question and the three sends.
        QCOMPARE(t->certificadosAbertos(), 1);
        QCOMPARE(m_server->requests().size(), 3);
        // Another password is another opening, and a wrong one is refused.
        QString protocolo, retorno;
        // The right file with another password must not be answered from the certificate already
        // open, or a wrong password would pass.
        QVERIFY(!t->EnviarLoteEventos(eventoMonit("1", "12345678", IdCnpj), file("cliente.p12"), "errada", 2,
                                      "12345678000195", "98765432000198", protocolo, retorno));
        QCOMPARE(retorno, QStringLiteral("Senha do certificado digital incorreta."));
        // The failed opening counts as well: one with the right password and one with the wrong.
        QCOMPARE(t->certificadosAbertos(), 2);
    }

    // A service that never answers, refuses the connection or fails with 5xx: a failure of every event alike,
    // reported like the others within the time allowed; a reply about the batch is the event's own.
    void serviceFailures_data()
    {
        QTest::addColumn<QString>("servico");  // "silent", "refusing", "slow", or a reply status
        QTest::addColumn<bool>("enviado");
        QTest::addColumn<QString>("retorno");  // a trailing "*" compares only what comes before it
        QTest::addColumn<bool>("geral");
        QTest::newRow("accepts and never answers")
            << "silent" << false << "O servico do eSocial nao respondeu a tempo: *" << true;
        QTest::newRow("refuses at once") << "refusing" << false << "Nao foi possivel conectar ao servico do eSocial: *"
                                         << true;
        // The text column stays empty because a successful row compares the protocol instead.
        QTest::newRow("answers slowly, within the time") << "slow" << true << "" << false;
        QTest::newRow("HTTP 503") << "503" << false << "O servico do eSocial respondeu com o erro HTTP 503." << true;
        QTest::newRow("HTTP 404") << "404" << false << "O servico do eSocial respondeu com o erro HTTP 404." << true;
        QTest::newRow("a reply that is not XML")
            << "text" << false << "A resposta do servico do eSocial nao pode ser lida." << true;
        // The service was reached and judged this batch, so the next event may still succeed: not
        // a general failure.
        QTest::newRow("batch refused") << "402" << false << "402 - Lote Incorreto.*" << false;
    }
    void serviceFailures()
    {
        QFETCH(QString, servico);
        QFETCH(bool, enviado);
        QFETCH(QString, retorno);
        QFETCH(bool, geral);
        // Short limits, so that the row with no answer ends well inside the 5000 milliseconds
        // allowed below. The slow row's delay of 400 stays under both of them.
        const ESocialTransmissorHttps::Prazos curtos{1000, 1500};
        std::unique_ptr<ESocialTransmissorHttps> t;
        if (servico == QLatin1String("refusing")) {
            // All four services point to an address that refuses connections, so the result does
            // not depend on which one is picked.
            const QString url = LocalHttpsServer::refusingUrl(QStringLiteral("/enviar"));
            t = std::make_unique<ESocialTransmissorHttps>(ESocialTransmissorHttps::Servicos{url, url, url, url},
                                                          file("ca.pem"), curtos);
        } else {
            t = transmissor(QString(), nullptr, curtos);
            // The named cases come first; what is left, "503" and "404", is read as a number and
            // sent as the status of an empty reply.
            if (servico == QLatin1String("silent"))
                m_server->queueReply({200, QByteArray(), LocalHttpsServer::Never});
            else if (servico == QLatin1String("slow"))
                m_server->queueReply({200, respostaEnvio(201, "Lote Recebido com Sucesso.", Protocolo), 400});
            else if (servico == QLatin1String("402"))
                m_server->queueReply({200, respostaEnvio(402, "Lote Incorreto.", QString())});
            else if (servico == QLatin1String("text"))
                m_server->queueReply({200, QByteArray("Servico em manutencao. Tente mais tarde.")});
            else
                m_server->queueReply({servico.toInt(), QByteArray()});
        }
        QElapsedTimer elapsed;
        elapsed.start();
        QString protocolo, texto;
        QCOMPARE(t->EnviarLoteEventos(eventoMonit("1", "12345678", IdCnpj), file("cliente.p12"), Senha, 2,
                                      "12345678000195", "98765432000198", protocolo, texto),
                 enviado);
        // A wide bound that tells a limit being kept from a call that hangs, without failing on a
        // slow machine.
        QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(t->falhaGeral(), geral);
        if (enviado)
            QCOMPARE(protocolo, Protocolo);
        else if (retorno.endsWith('*'))
            QVERIFY2(texto.startsWith(retorno.chopped(1)), qPrintable(texto));
        else
            QCOMPARE(texto, retorno);
    }

    // A query answer that every event would meet (an HTTP 4xx, a reply that is not the service's return
    // document) is told apart from one about this batch, so that a poll stops at the first.
    void queryFailuresEveryEventMeets_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("geral");
        const QString ilegivel = QStringLiteral("A resposta do servico do eSocial nao pode ser lida.");
        // The page's HTML is not repeated to the operator; the text ends with the status. In the
        // next row the body is a SOAP fault, and its text is added after a colon.
        QTest::newRow("HTTP 404") << 404 << QByteArray("<html><body>Not Found</body></html>")
                                  << "O servico do eSocial respondeu com o erro HTTP 404." << true;
        QTest::newRow("HTTP 403 with a SOAP fault") << 403 << soapFault("Acesso negado.")
                                                    << "O servico do eSocial respondeu com o erro HTTP 403: Acesso negado."
                                                    << true;
        QTest::newRow("text, not XML") << 200 << QByteArray("Servico em manutencao.") << ilegivel << true;
        QTest::newRow("XML, not SOAP") << 200 << QByteArray("<html><body>Manutencao</body></html>") << ilegivel << true;
        // A well-formed envelope whose body holds something else. Being valid SOAP is not enough;
        // the service's return document has to be there.
        QTest::newRow("SOAP without the return document")
            << 200
            << QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><Manutencao/>"
                          "</s:Body></s:Envelope>")
            << ilegivel << true;
        // This refusal comes inside the return document, with the service's own code and text, so
        // it concerns this query and the poll may go on to the next event.
        QTest::newRow("the batch's own refusal") << 200 << respostaConsulta(501, "Solicitacao de consulta incorreta.", {}, {})
                                                 << "501 - Solicitacao de consulta incorreta." << false;
    }
    void queryFailuresEveryEventMeets()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, mensagem);
        QFETCH(bool, geral);
        m_server->queueReply({status, reply});
        const auto t = transmissor();
        QString m, nr, x;
        QVERIFY(!t->ConsultarLoteEventos(Protocolo, file("cliente.p12"), Senha, 2, m, nr, x));
        QCOMPARE(m, mensagem);
        QCOMPARE(t->falhaGeral(), geral);
        // One request even after a failure: the call does not try again by itself.
        QCOMPARE(m_server->requests().size(), 1);
    }

    // The program ending without waiting cuts the exchange short from another thread: the call returns at
    // once, as a failure every event would meet, however long the service would have taken.
    void interruptedFromAnotherThread()
    {
        m_server->queueReply({200, QByteArray(), LocalHttpsServer::Never});
        // The limits are far longer than the test's own bound of 5000 milliseconds, so a quick
        // return can only come from the interruption.
        const auto t = transmissor(QString(), nullptr, ESocialTransmissorHttps::Prazos{5000, 30000});
        QString protocolo, retorno;
        // Starts as true, so the false expected at the end has to come from the call.
        bool enviado = true;
        QElapsedTimer elapsed;
        elapsed.start();
        // The lambda refers to this function's variables, so they may be read, or go out of scope,
        // only after the thread has finished.
        QThread *worker = QThread::create([&] {
            enviado = t->EnviarLoteEventos(eventoMonit("1", "12345678", IdCnpj), file("cliente.p12"), Senha, 2,
                                           "12345678000195", "98765432000198", protocolo, retorno);
        });
        worker->start();
        // Waits until the server has the request. Interrupting earlier could hit the call before
        // the exchange began, which is another case than the one tested.
        QTRY_COMPARE(m_server->requests().size(), 1);
        // Called from this thread while the worker is still inside EnviarLoteEventos on the same
        // object.
        t->interromper();
        // Besides limiting the wait, this makes it correct to read the worker's results below,
        // since the thread has ended by then.
        QVERIFY(worker->wait(5000));
        delete worker;
        QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY(!enviado);
        QCOMPARE(retorno, QStringLiteral("A comunicacao com o servico do eSocial foi interrompida antes da resposta."));
        QVERIFY(t->falhaGeral());
    }

    void queryReplies_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<qint16>("tpAmb");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        // True means that the service gave its final word, good or bad. False means that there is
        // none yet or that the query itself failed.
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("recibo");
        QTest::addColumn<QString>("xmlRetorno");  // "<doc>": the reply's eSocial document

        const QString doc = QStringLiteral("<doc>");
        // Still in the queue: false with an empty message, which tells "ask again later" from a
        // failure, where the message has a text. The next row, a server error of the service, is
        // treated the same way.
        QTest::newRow("101 waiting") << Senha << qint16(2) << 200
                                     << respostaConsulta(101, "Lote Aguardando Processamento.", {}, {}) << false
                                     << QString() << QString() << doc;
        QTest::newRow("301 server error, try later") << Senha << qint16(1) << 200
                                                     << respostaConsulta(301, "Erro Servidor eSocial.", {}, {})
                                                     << false << QString() << QString() << doc;
        QTest::newRow("201 event accepted with a receipt")
            << Senha << qint16(2) << 200
            << respostaConsulta(201, "Lote Processado com Sucesso.", {}, processamento(201, "Sucesso.", {}, Recibo))
            << true << "Evento aceito. Recibo: " + Recibo << Recibo << doc;
        // The warning does not appear in the message; a receipt makes the event accepted, and the
        // full detail stays in the returned document.
        QTest::newRow("202 event accepted with warnings")
            << Senha << qint16(2) << 200
            << respostaConsulta(202, "Lote Processado com Advertencias.", {},
                                processamento(202, "Sucesso com advertencias.", {{609, "Advertencia."}}, Recibo))
            << true << "Evento aceito. Recibo: " + Recibo << Recibo << doc;
        // A rejection is a final answer, so the result is true with an empty receipt. The message
        // joins the event's own answer and its occurrences with "; ".
        QTest::newRow("event rejected")
            << Senha << qint16(2) << 200
            << respostaConsulta(201, "Lote Processado com Sucesso.", {},
                                processamento(401, "Evento rejeitado.",
                                              {{1234, "Campo invalido."}, {5678, "Outro erro."}}, QString()))
            << true << "401 - Evento rejeitado.; 1234 - Campo invalido.; 5678 - Outro erro." << QString() << doc;
        // Code 201 alone does not make the event accepted: without a receipt the message falls
        // back to the service's code and text.
        QTest::newRow("event answered 201 but without a receipt")
            << Senha << qint16(2) << 200
            << respostaConsulta(201, "Lote Processado com Sucesso.", {}, processamento(201, "Sucesso.", {}, QString()))
            << true << "201 - Sucesso." << QString() << doc;
        // The batch was refused as a whole and no event has a result, so the code and the
        // occurrences come from the batch's own part of the document. It is final too, hence true.
        QTest::newRow("batch refused")
            << Senha << qint16(2) << 200
            << respostaConsulta(402, "Lote Incorreto.",
                                "<r:ocorrencias><r:ocorrencia><r:tipo>1</r:tipo><r:codigo>103</r:codigo>"
                                "<r:descricao>Empregador invalido.</r:descricao></r:ocorrencia></r:ocorrencias>",
                                {})
            << true << "402 - Lote Incorreto.; 103 - Empregador invalido." << QString() << doc;
        // False like the waiting rows, but with a message; the document is still returned because
        // the service did send one.
        QTest::newRow("query refused") << Senha << qint16(2) << 200
                                       << respostaConsulta(501, "Solicitacao de consulta incorreta.", {}, {}) << false
                                       << "501 - Solicitacao de consulta incorreta." << QString() << doc;
        // When there is no return document, the same text fills both the message and the returned
        // XML.
        const QString fault = QStringLiteral("O servico do eSocial respondeu com o erro HTTP 500: Falha geral.");
        QTest::newRow("HTTP 500 with a SOAP fault") << Senha << qint16(2) << 500 << soapFault("Falha geral.") << false
                                                    << fault << QString() << fault;
        QTest::newRow("wrong password") << "errada" << qint16(2) << 0 << QByteArray() << false
                                        << "Senha do certificado digital incorreta." << QString()
                                        << "Senha do certificado digital incorreta.";
        QTest::newRow("unreadable reply") << Senha << qint16(2) << 200 << QByteArray("nada") << false << IlegivelText
                                          << QString() << IlegivelText;
    }
    void queryReplies()
    {
        QFETCH(QString, senha);
        QFETCH(qint16, tpAmb);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, resultado);
        QFETCH(QString, mensagem);
        QFETCH(QString, recibo);
        QFETCH(QString, xmlRetorno);

        if (status != 0)
            m_server->queueReply({status, reply});
        // All three outputs start with an old value, so the empty ones expected below have to be
        // written by the call.
        QString m = QStringLiteral("velho"), nr = QStringLiteral("velho"), x = QStringLiteral("velho");
        QCOMPARE(transmissor()->ConsultarLoteEventos(Protocolo, file("cliente.p12"), senha, tpAmb, m, nr, x), resultado);
        QCOMPARE(m, mensagem);
        QCOMPARE(nr, recibo);
        // "<doc>" stands for any readable document with the right root and namespace; other values
        // are compared as they are.
        if (xmlRetorno == QLatin1String("<doc>")) {
            const Doc returned = parse(x.toUtf8());
            QVERIFY2(returned, qPrintable(x));
            xmlNode *root = xmlDocGetRootElement(returned.get());
            QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(root->name)), QStringLiteral("eSocial"));
            QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(root->ns->href)),
                     QStringLiteral("http://www.esocial.gov.br/schema/lote/eventos/envio/retornoProcessamento/v1_3_0"));
        } else {
            QCOMPARE(x, xmlRetorno);
        }

        const QList<LocalHttpsServer::Request> requests = m_server->requests();
        QCOMPARE(requests.size(), status == 0 ? 0 : 1);
        // The wrong-password row ends here, since it must not send anything.
        if (requests.isEmpty())
            return;
        const LocalHttpsServer::Request &r = requests.first();
        // The environment decides the address: 1 goes to production and 2 to restricted
        // production.
        QCOMPARE(r.path, tpAmb == 1 ? QByteArray("/consultar/producao") : QByteArray("/consultar/restrita"));
        QCOMPARE(r.header("SOAPAction"), ConsultaAction);
        QCOMPARE(r.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        QVERIFY(!r.body.contains(Senha.toUtf8()));
        const Doc body = parse(r.body);
        QVERIFY(body);
        const char *wrapperNs =
            "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/consulta/retornoProcessamento/v1_1_0";
        const char *consultaNs = "http://www.esocial.gov.br/schema/lote/eventos/envio/consulta/retornoProcessamento/v1_0_0";
        // The service's two wrapper elements and the query document inside them have different
        // namespaces. A wrong step gives null, as in the batch test.
        xmlNode *consulta =
            child(child(child(child(xmlDocGetRootElement(body.get()), "Body", SoapNs), "ConsultarLoteEventos", wrapperNs),
                        "consulta", wrapperNs),
                  "eSocial", consultaNs);
        QVERIFY(consulta);
        // Validates the inner document only; the SOAP parts around it are outside this schema.
        const QString errors =
            schemaErrorsOf(shared("xsd/comunicacao/ConsultaLoteEventos-v1_0_0.xsd"), body.get(), consulta);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        // The query must carry the protocol it was given, unchanged.
        QCOMPARE(content(child(child(consulta, "consultaLoteEventos", consultaNs), "protocoloEnvio", consultaNs)),
                 Protocolo);
    }
};

TALVORA_TEST_MAIN(TestESocialTransmissorHttps)
#include "tst_esocialtransmissorhttps.moc"
