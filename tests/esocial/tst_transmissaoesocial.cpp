// Stored events sent through the transmission procedures by the real signer and sender to a local HTTPS
// server that demands the clinic's certificate, and their results queried through each kind of reply.

#include "esocial/modesocial.h"
#include "esocial/modesocialtransmissao.h"
#include "esocial/s2220.h"
#include "esocialfixture.h"
#include "foundation/certificatepassword.h"
#include "foundation/modencript.h"
#include "platform/installationsettings.h"
#include "platform/secretbox.h"
#include "platform/clock.h"
#include "platform/esocialtransmissorhttps.h"
#include "support/esocialreplies.h"
#include "support/localhttpsserver.h"
#include "support/scriptedtransmissor.h"
#include "support/seams.h"
#include "support/testcertificates.h"
#include "support/testdb.h"
#include "support/testmain.h"
#include "support/xsdcheck.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QXmlStreamReader>

using namespace talvora;
using namespace talvora::modESocialTransmissao;
using namespace talvora::test;
using namespace talvora::test::ESocialReplies;
using namespace esocialtest;

namespace {

// Seeds one clinic, one client company, one ASO and one register row in a fresh database, then
// drives TransmitirEvento or ConsultarRecibo end to end. A test queues the server's reply first,
// makes the call, and then compares the message, the columns left in the row and the request the
// server recorded. The ASO and the register row share this id, so one lookup by id serves both
// tables. The certificates and the server are made once and shared by the tests. Before each test
// the database, the server's records and the transmitter factory are set afresh, because the
// request counts and stored columns are compared exactly.
constexpr int EventId = 7;
// The reply to a sending hands this number out, and a query has to send it back as protocoloEnvio,
// so both directions are checked against one value.
const QString Protocolo = QStringLiteral("1.2.202612.0000000000000000042");
const QString Recibo = QStringLiteral("1.2.0000000000012345678");
// The stored send and processing times are compared with this moment for equality, so the
// program's clock has to stand still at it while a test runs.
const QDateTime Now(QDate(2026, 12, 17), QTime(10, 30, 0));

// An S-1000 written by hand as the builders write events (the employer's information, here its exclusion,
// which needs the fewest data), for the batches of group 1.
QString eventoInfoEmpregador(const QString &cgcCpf)
{
    // The same identification goes into the event's Id and into its header. The two must agree,
    // since the sending test checks both against the employer's number.
    const modESocial::Empregador empregador = modESocial::IdentificaEmpregador(cgcCpf);
    modESocial::TextoEvento t;
    modESocial::CabecalhoEvento c;
    c.evento = QStringLiteral("evtInfoEmpregador");
    c.id = modESocial::IdEvento(empregador, Clock::now(), 5);
    // An S-1000 carries no rectification indicator in its header, unlike an S-2220, so the field
    // is emptied.
    c.indRetif.clear();
    // Environment 2 is restricted production, the same one the clinic's row selects through
    // certificado_ambiente.
    c.tpAmb = 2;
    c.verProc = QStringLiteral("1.0.0");
    c.empregador = empregador;
    modESocial::AbreEvento(t, c);
    // The first argument is the nesting depth. It grows by one with each element opened inside
    // another, and the same depth is given again when that element is closed, in reverse order.
    t.abre(2, QStringLiteral("infoEmpregador"));
    t.abre(3, QStringLiteral("exclusao"));
    t.abre(4, QStringLiteral("idePeriodo"));
    // This is the same month that seed writes to ini_valid in the register row, so the row and its
    // stored event describe one period.
    t.folha(5, QStringLiteral("iniValid"), QStringLiteral("2026-01"));
    t.fecha(4, QStringLiteral("idePeriodo"));
    t.fecha(3, QStringLiteral("exclusao"));
    t.fecha(2, QStringLiteral("infoEmpregador"));
    modESocial::FechaEvento(t, c.evento);
    return t.texto();
}

// The text of the first `element` inside the first `parent` of a document, "<absent>" when there is none.
QString firstText(const QByteArray &xml, const QString &parent, const QString &element)
{
    // Names are compared without their namespace prefix, so the SOAP envelope and the eSocial
    // documents can be searched alike. Malformed XML also ends the loop, because the reader
    // reports the end after an error, and the result is then the absent marker unless the element
    // was met earlier.
    QXmlStreamReader r(xml);
    bool inside = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == parent)
            inside = true;
        else if (r.isEndElement() && r.name() == parent)
            inside = false;
        else if (inside && r.isStartElement() && r.name() == element)
            return r.readElementText();
    }
    // The marker keeps a missing element apart from one that is present but empty, which would
    // give an empty string.
    return QStringLiteral("<absent>");
}

// Cuts out the bytes between the first `open` and the first `close` after it, and gives an empty
// array when either is missing. With "<a>xy</a>" the opening tag is found at 0 and the closing one
// at 5, so 5 - 0 - 3 = 2 bytes are taken from position 3: "xy". The bytes are not parsed and
// written again, so a signed event is checked exactly as it was sent.
QByteArray between(const QByteArray &text, const QByteArray &open, const QByteArray &close)
{
    const qsizetype from = text.indexOf(open);
    if (from < 0)
        return QByteArray();
    const qsizetype to = text.indexOf(close, from + open.size());
    return to < 0 ? QByteArray() : text.mid(from + open.size(), to - from - open.size());
}

// Table and column names cannot be bound as SQL parameters, so they are put into the text and must
// come from the tests themselves; only the id is bound. The value is returned as a QVariant so
// that a caller can tell NULL from an empty text.
QVariant column(const QString &table, const QString &name)
{
    return valueOf(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(name, table), {EventId});
}

} // namespace

// Qt Test runs the private slots, pairing each test with its _data function and wrapping each row
// in init and cleanup. The members above the slots are helpers and state that outlive a single
// row, so whatever a test changes in the server or the factory has to be undone in init or
// cleanup.
class TestTransmissaoESocial : public QObject
{
    Q_OBJECT

    TestCertificates m_certs;
    std::unique_ptr<LocalHttpsServer> m_server;

    // The real transmitter, with the local server in place of both environments' services and the test's
    // authority in place of the system's store (`ca`: another file, for a server not to be trusted).
    void useLocalServer(const QString &ca = QString())
    {
        // An empty argument means the authority that signed the server's own certificate. Any
        // other file makes the client reject the server.
        const QString caFile = ca.isEmpty() ? m_certs.file(QStringLiteral("ca.pem")) : ca;
        // Each service has its own path, so the path recorded by the server shows which
        // environment and which operation the program chose. The order is sending then querying
        // for production, and the same pair for restricted production.
        const ESocialTransmissorHttps::Servicos servicos{m_server->url(QStringLiteral("/enviar/producao")),
                                                         m_server->url(QStringLiteral("/consultar/producao")),
                                                         m_server->url(QStringLiteral("/enviar/restrita")),
                                                         m_server->url(QStringLiteral("/consultar/restrita"))};
        // The addresses and the file name are captured by value because the factory is called long
        // after this function has returned. Installing it again replaces the earlier one, which is
        // how a test changes the trusted authority after init.
        setESocialTransmissorFactory([servicos, caFile]() -> std::unique_ptr<ESocialTransmissor> {
            return std::make_unique<ESocialTransmissorHttps>(servicos, caFile);
        });
    }

    // The clinic with its certificate, a client company, an ASO whose S-2220 is built and stored, and the
    // company's S-1000 stored in its register row.
    void seed(const QString &cgcCpf)
    {
        createEventTables();
        // The key file lies outside the database, so a fresh database does not clear it, and one
        // test overwrites it with a foreign key. It has to go before storeForm is called below,
        // which then leaves a new key file matching the password stored here.
        QFile::remove(CertificatePassword::keyFilePath());
        // Code 1 is the clinic, which owns the certificate and appears as transmitter in the
        // batch. Its environment 2 is what leads the requests to the "restrita" paths.
        insertRow(QStringLiteral("Cadastro_Empresas"),
                  {{QStringLiteral("Emp_Codigo"), 1},
                   {QStringLiteral("CGC_CPF"), QStringLiteral("98.765.432/0001-98")},
                   {QStringLiteral("certificado_arquivo"), m_certs.file(QStringLiteral("cliente.p12"))},
                   {QStringLiteral("certificado_senha"), CertificatePassword::storeForm(TestCertificates::Senha)},
                   {QStringLiteral("certificado_ambiente"), 2}});
        // The employer is the client company, not the clinic. Its number is the one that varies,
        // because a CNPJ and a CPF are written differently in the event and in the batch.
        insertRow(QStringLiteral("Cadastro"), {{QStringLiteral("Codigo"), 5},
                                               {QStringLiteral("Razao_Social"), QStringLiteral("METALÚRGICA BOA VISTA LTDA")},
                                               {QStringLiteral("CGC_CPF"), cgcCpf}});
        // The ampersand in the name must be escaped in the XML, and the accents around it must
        // survive the encoding. Otherwise the signed event would fail to parse, or its signature
        // would not verify.
        insertRow(QStringLiteral("Cadastro_Medicos"), {{QStringLiteral("CodMedico"), 1},
                                                       {QStringLiteral("nome"), QStringLiteral("DRA. ANA LIMA & FILHOS")},
                                                       {QStringLiteral("CRM"), QStringLiteral("123456")},
                                                       {QStringLiteral("UF_CRM"), QStringLiteral("SP")}});
        insertRow(QStringLiteral("Cadastro_Funcionario"), {{QStringLiteral("Cod_Func"), 3},
                                                           {QStringLiteral("Empresa"), 5},
                                                           {QStringLiteral("nome"), QStringLiteral("JOÃO DA SILVA")},
                                                           {QStringLiteral("CPF"), QStringLiteral("111.444.777-35")},
                                                           {QStringLiteral("Matricula_eSocial"), QStringLiteral("MAT-0003")},
                                                           {QStringLiteral("Categoria_eSocial"), 101}});
        insertRow(QStringLiteral("Cadastro_Exames"), {{QStringLiteral("CodExame"), 1},
                                                      {QStringLiteral("Descricao"), QStringLiteral("AUDIOMETRIA TONAL OCUPACIONAL")},
                                                      {QStringLiteral("Codigo_eSocial"), QStringLiteral("0281")}});
        // The codes 1, 3 and 5 point at the physician, the employee and the company inserted
        // above. The exam is tied to its row only by its description, which must therefore be
        // spelled the same in both places.
        insertRow(QStringLiteral("ASO"), {{QStringLiteral("id"), EventId},
                                          {QStringLiteral("apto"), 1},
                                          {QStringLiteral("Resultado_Branco"), 0},
                                          {QStringLiteral("documento"), QStringLiteral("111.444.777-35")},
                                          {QStringLiteral("data_exame"), QDate(2026, 12, 10)},
                                          {QStringLiteral("codigo_medico"), 1},
                                          {QStringLiteral("funcionario_codigo"), 3},
                                          {QStringLiteral("empresa_codigo"), 5},
                                          {QStringLiteral("tipo_exame"), 4},
                                          {QStringLiteral("exame1_descricao"), QStringLiteral("AUDIOMETRIA TONAL OCUPACIONAL")},
                                          {QStringLiteral("exame1_data"), QDate(2026, 12, 9)}});
        // Builds the event from the rows above, so it comes after them. It fills the ASO's
        // xml_enviado, the text that is later signed and sent.
        QVERIFY(modESocial::SalvaXMLS2220(EventId));
        // The S-1000 is stored ready-made instead of being built from a row, with the state
        // "Gerado" of an event not yet sent. It reuses the ASO's id, so mixing up the tables would
        // not fail for lack of a row; the column checks have to tell them apart.
        insertRow(QStringLiteral("Registro_InfoEmpregador"),
                  {{QStringLiteral("id"), EventId},
                   {QStringLiteral("empresa_codigo"), 5},
                   {QStringLiteral("ini_valid"), QStringLiteral("2026-01")},
                   {QStringLiteral("xml_enviado"), eventoInfoEmpregador(cgcCpf)},
                   {QStringLiteral("status_esocial"), QStringLiteral("Gerado")}});
    }

    // No text stored in the tables the transmission touches holds the certificate's password.
    void verifyPasswordNowhere()
    {
        for (const QString &table : {QStringLiteral("ASO"), QStringLiteral("Registro_InfoEmpregador"),
                                    QStringLiteral("Cadastro_Empresas"), QStringLiteral("Cadastro")}) {
            // Each column of each row is read as text, whatever its type, so a column added later
            // is covered without a change here. The clinic's table is included because the
            // password's own column must hold it only in a protected form.
            QSqlQuery q = Database::run(QStringLiteral("SELECT * FROM %1").arg(table));
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    QVERIFY2(!q.value(i).toString().contains(TestCertificates::Senha),
                             qPrintable(table + QLatin1Char('.') + q.record().fieldName(i)));
        }
        // The bodies received are searched too, since an error or a log in the database is not the
        // only way for the password to leave the program.
        for (const LocalHttpsServer::Request &r : m_server->requests())
            QVERIFY(!r.body.contains(TestCertificates::Senha.toUtf8()));
    }

private slots:
    // Data given for initTestCase is global in Qt Test, so each test row runs again for each
    // database engine added here.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        QVERIFY(ESocialTransmissorHttps::initialiseLibraries());
        QVERIFY(m_certs.make());
        QVERIFY(m_certs.makeOutOfDate());
        // The server is started with its own certificate and key, and with the authority against
        // which it checks the client's certificate. The files must exist by now, so the
        // certificates are made first.
        m_server = std::make_unique<LocalHttpsServer>(m_certs.file(QStringLiteral("servidor.pem")),
                                                      m_certs.file(QStringLiteral("servidor.key")),
                                                      m_certs.file(QStringLiteral("ca.pem")));
        QVERIFY(m_server->start());
    }

    void init()
    {
        // The seams are reset before the local transmitter is installed, so that the installation
        // is the last word on the factory. The server is cleared because the tests count its
        // requests from zero.
        resetSeams();
        TALVORA_FRESH_DATABASE();
        m_server->reset();
        useLocalServer();
    }

    // Runs after failed tests too, and replaces the factory pointing at the local server with the
    // scripted transmitter.
    void cleanup() { ScriptedTransmissor::install(); }

    // This resets the pointer and so destroys the server. The arrow form used in init keeps the
    // server running and only clears what it has recorded.
    void cleanupTestCase() { m_server.reset(); }

    void sendsStoredEvents_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("cgcCpf");
        QTest::addColumn<QString>("xsd");
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QString>("tpInsc");
        QTest::addColumn<QString>("nrInsc");

        // A CNPJ gives inscription type 1 and only its first eight digits, so 12.345.678/0001-95
        // becomes 12345678. A CPF gives type 2 and keeps its eleven digits, so 529.982.247-25
        // becomes 52998224725. Worker events such as the S-2220 travel in group 2, and table
        // events such as the S-1000 in group 1.
        QTest::newRow("S-2220 built from an ASO") << "ASO" << "12.345.678/0001-95" << "evtMonit.xsd" << "2" << "1"
                                                 << "12345678";
        QTest::newRow("S-2220 of an employer with a CPF") << "ASO" << "529.982.247-25" << "evtMonit.xsd" << "2" << "2"
                                                         << "52998224725";
        QTest::newRow("S-1000 stored in its register row") << "Registro_InfoEmpregador" << "12.345.678/0001-95"
                                                          << "evtInfoEmpregador.xsd" << "1" << "1" << "12345678";
    }
    void sendsStoredEvents()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, cgcCpf);
        QFETCH(QString, xsd);
        QFETCH(QString, grupo);
        QFETCH(QString, tpInsc);
        QFETCH(QString, nrInsc);
        seed(cgcCpf);
        // Read before the sending so that it can be compared afterwards: the row keeps the
        // unsigned event, and the signed copy exists only in the request.
        const QString stored = column(tabela, QStringLiteral("xml_enviado")).toString();

        // The 200 is the HTTP status, while the 201 inside the document is eSocial's own answer.
        // Only the second one says that the batch was accepted.
        m_server->queueReply({200, respostaEnvio(201, "Lote Recebido com Sucesso.", Protocolo)});
        QString mensagem;
        QVERIFY2(TransmitirEvento(EventId, mensagem, tabela), qPrintable(mensagem));
        QCOMPARE(mensagem, QStringLiteral("Enviado. Protocolo: ") + Protocolo);
        QCOMPARE(column(tabela, QStringLiteral("status_esocial")).toString(), QStringLiteral("Transmitido"));
        QCOMPARE(column(tabela, QStringLiteral("protocolo_esocial")).toString(), Protocolo);
        QCOMPARE(column(tabela, QStringLiteral("data_envio_esocial")).toDateTime(), Now);
        QVERIFY(column(tabela, QStringLiteral("xml_retorno")).toString().contains(QLatin1String("retornoEnvioLoteEventos")));
        QCOMPARE(column(tabela, QStringLiteral("xml_enviado")).toString(), stored);

        const QList<LocalHttpsServer::Request> requests = m_server->requests();
        QCOMPARE(requests.size(), 1);
        const LocalHttpsServer::Request &r = requests.first();
        QCOMPARE(r.path, QByteArray("/enviar/restrita"));
        // The name comes from the certificate the client presented in the TLS handshake, so it
        // proves that the clinic's file was opened with its stored password and used for the
        // connection.
        QCOMPARE(r.peerCommonName, QStringLiteral("CLINICA TESTE:12345678000195"));

        // The batch, which the official schema accepts, names the employer as its event does.
        const QByteArray batch = between(r.body, "<loteEventos>", "</loteEventos>");
        QVERIFY2(!batch.isEmpty(), r.body.constData());
        TALVORA_VERIFY_SCHEMA(QStringLiteral("comunicacao/EnvioLoteEventos-v1_1_1.xsd"), QString::fromUtf8(batch));
        // When the attribute is missing nothing is captured, and the comparison fails against an
        // empty text.
        QCOMPARE(QRegularExpression(QStringLiteral("<envioLoteEventos grupo=\"(\\d)\">"))
                     .match(QString::fromUtf8(batch))
                     .captured(1),
                 grupo);
        QCOMPARE(firstText(batch, QStringLiteral("ideEmpregador"), QStringLiteral("tpInsc")), tpInsc);
        QCOMPARE(firstText(batch, QStringLiteral("ideEmpregador"), QStringLiteral("nrInsc")), nrInsc);
        // The transmitter is the clinic, with its full fourteen digits taken from its row. It is
        // neither the employer nor the number in the certificate's name, which is 12345678000195
        // here.
        QCOMPARE(firstText(batch, QStringLiteral("ideTransmissor"), QStringLiteral("nrInsc")),
                 QStringLiteral("98765432000198"));

        // The event, signed, validates with the signature required and verifies with xmlsec1.
        const QString id = stored.section(QStringLiteral("Id=\""), 1).section(QLatin1Char('"'), 0, 0);
        // The identifier opens with "ID", the inscription type and the number, for example
        // ID112345678 for the CNPJ and ID252998224725 for the CPF. What follows is left unchecked.
        QVERIFY(id.startsWith(QStringLiteral("ID") + tpInsc + nrInsc));
        // The identifier is part of the text searched for, so a wrapper whose Id differs from the
        // event's gives an empty result and fails on the next check.
        const QByteArray signedEvent = between(batch, "<evento Id=\"" + id.toUtf8() + "\">", "</evento>");
        QVERIFY2(!signedEvent.isEmpty(), batch.constData());
        QCOMPARE(firstText(signedEvent, QStringLiteral("ideEmpregador"), QStringLiteral("tpInsc")), tpInsc);
        QCOMPARE(firstText(signedEvent, QStringLiteral("ideEmpregador"), QStringLiteral("nrInsc")), nrInsc);
        // The schema check depends on what is installed on the machine and is passed over without
        // it. The signature check after it runs either way.
        if (XsdCheck::available()) {
            const QStringList errors =
                XsdCheck::validate(xsd, QString::fromUtf8(signedEvent), XsdCheck::Signature::Required);
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        }
        // An empty text means that the signature verified. Comparing with it, instead of testing a
        // flag, puts the tool's own output in the failure report.
        QCOMPARE(m_certs.xmlsecVerify(signedEvent, QStringLiteral("evento-assinado.xml")), QString());

        verifyPasswordNowhere();
    }

    void refusedSending_data()
    {
        QTest::addColumn<QString>("certificado");  // the clinic's certificate file, in the test's folder
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("ca");  // the authority the client trusts; "" the test's own
        QTest::addColumn<int>("status");  // the reply queued; 0 none
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("mensagem");  // a trailing "*" compares the beginning only
        QTest::addColumn<int>("requests");

        const QString senha = TestCertificates::Senha;
        // The server turns this client away during the handshake, so there is no reply to queue
        // and no request is recorded. The end of the message depends on the TLS library, hence the
        // asterisk.
        QTest::newRow("client certificate of another authority")
            << "intruso.p12" << senha << "" << 0 << QByteArray()
            << "Falha ao transmitir: O servico do eSocial encerrou a conexao sem responder; *" << 0;
        QTest::newRow("untrusted server") << "cliente.p12" << senha << "outra-ca.pem" << 0 << QByteArray()
                                          << "Falha ao transmitir: O servidor do eSocial nao foi reconhecido como confiavel: *"
                                          << 0;
        // The transport failed, but the fault's text is still read from the body and added after
        // the HTTP status.
        QTest::newRow("HTTP 500 with a SOAP fault")
            << "cliente.p12" << senha << "" << 500 << soapFault("Erro interno no servidor.")
            << "Falha ao transmitir: O servico do eSocial respondeu com o erro HTTP 500: Erro interno no servidor." << 1;
        // HTTP succeeds here and the refusal is in the document. The occurrences follow the
        // batch's own code on separate lines, while a query joins them with "; ".
        QTest::newRow("batch refused")
            << "cliente.p12" << senha << "" << 200
            << respostaEnvio(402, "Lote Incorreto.", QString(), {{103, "O empregador nao esta autorizado."}})
            << "Falha ao transmitir: 402 - Lote Incorreto.\r\n103 - O empregador nao esta autorizado." << 1;
    }
    void refusedSending()
    {
        QFETCH(QString, certificado);
        QFETCH(QString, senha);
        QFETCH(QString, ca);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, mensagem);
        QFETCH(int, requests);
        seed(QStringLiteral("12.345.678/0001-95"));
        // Replaces what seed stored, with the password going through storeForm again so that the
        // certificate's file and its password stay a matching pair.
        updateRow(QStringLiteral("Cadastro_Empresas"), QStringLiteral("Emp_Codigo"), 1,
                  {{QStringLiteral("certificado_arquivo"), m_certs.file(certificado)},
                   {QStringLiteral("certificado_senha"), CertificatePassword::storeForm(senha)}});
        if (!ca.isEmpty())
            useLocalServer(m_certs.file(ca));
        if (status != 0)
            m_server->queueReply({status, reply});

        QString message;
        QVERIFY(!TransmitirEvento(EventId, message, QStringLiteral("ASO")));
        // The asterisk is dropped for the comparison of the beginning. The length test then
        // demands some detail after it: a pattern of 10 characters has a 9-character beginning,
        // and the message must have at least 11.
        if (mensagem.endsWith(QLatin1Char('*')))
            QVERIFY2(message.startsWith(mensagem.chopped(1)) && message.size() > mensagem.size(), qPrintable(message));
        else
            QCOMPARE(message, mensagem);
        QCOMPARE(column(QStringLiteral("ASO"), QStringLiteral("status_esocial")).toString(), QStringLiteral("Erro"));
        // The column holds the reason without the prefix that the operator sees, so the two texts
        // differ by exactly that prefix.
        QCOMPARE(QStringLiteral("Falha ao transmitir: ") + column(QStringLiteral("ASO"), QStringLiteral("xml_retorno")).toString(),
                 message);
        QVERIFY(column(QStringLiteral("ASO"), QStringLiteral("protocolo_esocial")).isNull());
        // The send date keeps its earlier value: the moment this attempt began is not left behind.
        QVERIFY(column(QStringLiteral("ASO"), QStringLiteral("data_envio_esocial")).isNull());
        QCOMPARE(m_server->requests().size(), requests);
        QVERIFY(!message.contains(senha));
        verifyPasswordNowhere();
    }

    // A certificate that cannot serve (outside its dates, a wrong password, a file that is not a certificate),
    // a workstation without the key file or with another workstation's: the transmission and the query refuse
    // before anything is sent or changed, naming the real cause.
    void refusedBeforeAnything_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("expired") << "vencido" << "O certificado digital da clínica venceu em 01/01/2021.";
        // The start date is asked of the certificate and formatted as a local date when the test
        // runs, because it has no fixed value to write down here.
        QTest::newRow("not yet valid")
            << "futuro"
            << QStringLiteral("O certificado digital da clínica só é válido a partir de %1.")
                   .arg(TestCertificates::futureStart().toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")));
        QTest::newRow("no key file on this workstation")
            << "sem chave"
            << "A chave que protege a senha do certificado (Data/certificado.key) não está nesta estação. Copie-a da "
               "estação em que a senha foi cadastrada.";
        QTest::newRow("wrong password") << "senha errada" << "Senha do certificado digital incorreta.";
        QTest::newRow("not a certificate")
            << "ca" << "O arquivo do certificado digital nao e um certificado PKCS#12 (.pfx/.p12): %1";
        QTest::newRow("another workstation's key file")
            << "outra chave"
            << "A senha do certificado foi gravada com a chave de outra estação (Data/certificado.key). Copie a chave "
               "da estação em que a senha foi cadastrada, ou informe a senha novamente nesta estação.";
    }
    void refusedBeforeAnything()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        seed(QStringLiteral("12.345.678/0001-95"));
        // A query needs an event already sent and its protocol. With both in place, the
        // certificate is the only thing left to refuse.
        updateRow(QStringLiteral("Registro_InfoEmpregador"), QStringLiteral("id"), EventId,
                  {{QStringLiteral("status_esocial"), QStringLiteral("Transmitido")},
                   {QStringLiteral("protocolo_esocial"), Protocolo}});
        const QString ca = m_certs.file(QStringLiteral("ca.pem"));
        if (caso == QLatin1String("sem chave")) {
            QVERIFY(QFile::remove(CertificatePassword::keyFilePath()));
        } else if (caso == QLatin1String("outra chave")) {
            // The key file of another workstation: as long, another key.
            QFile key(CertificatePassword::keyFilePath());
            QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file is closed when `key` goes out of scope at the end of this branch, so the
            // foreign key is on disk before the transmission reads it.
            key.write(QByteArray(SecretBox::KeyBytes, 'k'));
        } else if (caso == QLatin1String("senha errada")) {
            // This password is sealed with the right key and so decrypts well. Only opening the
            // certificate with it fails, which keeps the case apart from the foreign key.
            updateRow(QStringLiteral("Cadastro_Empresas"), QStringLiteral("Emp_Codigo"), 1,
                      {{QStringLiteral("certificado_senha"), CertificatePassword::storeForm(QStringLiteral("outra"))}});
        } else if (caso == QLatin1String("ca")) {
            updateRow(QStringLiteral("Cadastro_Empresas"), QStringLiteral("Emp_Codigo"), 1,
                      {{QStringLiteral("certificado_arquivo"), ca}});
            // The expected message names the file, whose path is known only while the test runs.
            mensagem = mensagem.arg(ca);
        } else {
            // The remaining cases carry the name of their certificate, so "vencido" becomes
            // vencido.p12. The stored password is left alone, so the file opens and its dates are
            // what is refused.
            updateRow(QStringLiteral("Cadastro_Empresas"), QStringLiteral("Emp_Codigo"), 1,
                      {{QStringLiteral("certificado_arquivo"), m_certs.file(caso + QStringLiteral(".p12"))}});
        }
        const auto tracking = [](const QString &table) {
            QStringList values;
            for (const char *c : {"status_esocial", "protocolo_esocial", "xml_retorno", "nr_recibo",
                                  "data_envio_esocial", "data_processamento_esocial"})
                values << column(table, QString::fromLatin1(c)).toString();
            return values;
        };
        // Taken after the case is set up, so that only what the two calls change could make a
        // difference.
        const QStringList aso = tracking(QStringLiteral("ASO"));
        const QStringList s1000 = tracking(QStringLiteral("Registro_InfoEmpregador"));

        QString message;
        QVERIFY(!TransmitirEvento(EventId, message, QStringLiteral("ASO")));
        QCOMPARE(message, mensagem);
        QVERIFY(!ConsultarRecibo(EventId, message, QStringLiteral("Registro_InfoEmpregador")));
        QCOMPARE(message, mensagem);
        QCOMPARE(tracking(QStringLiteral("ASO")), aso);
        QCOMPARE(tracking(QStringLiteral("Registro_InfoEmpregador")), s1000);
        // No handshake is a stronger proof than no request: a connection refused during TLS also
        // leaves the list of requests empty.
        QCOMPARE(m_server->handshakesStarted(), 0);
        QCOMPARE(m_server->requests().size(), 0);
        // Nothing made a new key file here.
        if (caso == QLatin1String("sem chave"))
            QVERIFY(!QFile::exists(CertificatePassword::keyFilePath()));
    }

    // A password still in the older reversible form is stored encrypted at its first successful use, and
    // only then.
    void olderPasswordStoredEncryptedOnceUsed_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sent") << true;
        QTest::newRow("refused by the service") << false;
    }
    void olderPasswordStoredEncryptedOnceUsed()
    {
        QFETCH(bool, accepted);
        seed(QStringLiteral("12.345.678/0001-95"));
        // The older form depends on this setting, so it is stored before the password is encoded,
        // and it has to stay the same until the transmission decodes it.
        InstallationSettings::setValue(QString::fromLatin1(modEncript::ChaveSetting), QStringLiteral("A"));
        const QString older = modEncript::Encripta(TestCertificates::Senha);
        // Guards the test itself: an empty or already sealed value would let the rest pass without
        // any conversion taking place.
        QVERIFY(!older.isEmpty() && !SecretBox::isSealed(older));
        updateRow(QStringLiteral("Cadastro_Empresas"), QStringLiteral("Emp_Codigo"), 1,
                  {{QStringLiteral("certificado_senha"), older}});
        // The older form is read without a key file. Removing it shows that sending still works,
        // and that sealing the password afterwards provides the key it needs.
        QFile::remove(CertificatePassword::keyFilePath());
        if (accepted)
            m_server->queueReply({200, respostaEnvio(201, "Lote Recebido com Sucesso.", Protocolo)});
        else
            m_server->queueReply({200, respostaEnvio(402, "Lote Incorreto.", QString())});

        QString message;
        QCOMPARE(TransmitirEvento(EventId, message, QStringLiteral("ASO")), accepted);
        const QString stored = valueOf(QStringLiteral("SELECT certificado_senha FROM Cadastro_Empresas WHERE Emp_Codigo = 1"))
                                   .toString();
        if (!accepted) {
            // The certificate opened and the batch was delivered, yet the service refused it, and
            // this does not count as a successful use. The stored text stays exactly as it was.
            QCOMPARE(stored, older);
            return;
        }
        QVERIFY2(SecretBox::isSealed(stored), qPrintable(stored));
        // Reads the new form back through the path a later transmission takes, which proves that
        // the key left on disk opens it and that it is no longer the reversible kind.
        const CertificatePassword::ForTransmission back = CertificatePassword::passwordForTransmission(stored);
        QVERIFY(back.ok());
        QVERIFY(!back.reversible);
        QCOMPARE(back.password, TestCertificates::Senha);
        verifyPasswordNowhere();
    }

    void queryThroughEachReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("situacao");  // status_esocial after
        QTest::addColumn<QString>("recibo");    // nr_recibo after; "<null>" none
        QTest::addColumn<bool>("documento");    // xml_retorno holds the reply's document (else as it was)

        const QString transmitted = QStringLiteral("Transmitido");
        const QString processed = QStringLiteral("Processado");
        const QString none = QStringLiteral("<null>");
        // Still waiting is no error: the result is false with an empty message, and the event
        // stays "Transmitido" so that it can be queried again. The document received is stored all
        // the same.
        QTest::newRow("101 waiting") << 200 << respostaConsulta(101, "Lote Aguardando Processamento.", {}, {}) << false
                                     << "" << transmitted << none << true;
        QTest::newRow("301 server error") << 200 << respostaConsulta(301, "Erro Servidor eSocial.", {}, {}) << false
                                          << "" << transmitted << none << true;
        QTest::newRow("201 with a receipt")
            << 200 << respostaConsulta(201, "Lote Processado com Sucesso.", {}, processamento(201, "Sucesso.", {}, Recibo))
            << true << "Evento aceito. Recibo: " + Recibo << processed << Recibo << true;
        QTest::newRow("202 with warnings and a receipt")
            << 200
            << respostaConsulta(202, "Lote Processado com Advertencias.", {},
                                processamento(202, "Sucesso com advertencias.", {{609, "Advertencia."}}, Recibo))
            << true << "Evento aceito. Recibo: " + Recibo << processed << Recibo << true;
        // True means that a final answer came, not that the event was accepted. A rejection goes
        // to nr_recibo after "Rejeitado: ", cut to 50 characters: the 11 of the prefix leave 39
        // for the reason, which ends at "Campo i".
        QTest::newRow("event rejected")
            << 200
            << respostaConsulta(201, "Lote Processado com Sucesso.", {},
                                processamento(401, "Evento rejeitado.", {{1234, "Campo invalido."}}, QString()))
            << true << "401 - Evento rejeitado.; 1234 - Campo invalido." << processed
            << "Rejeitado: 401 - Evento rejeitado.; 1234 - Campo i" << true;
        // The batch was refused as a whole, so the reason is in the batch's own occurrences and
        // there is no result for the event. It is final as well, and the same cut at 50 characters
        // ends after "Empregador".
        QTest::newRow("batch refused")
            << 200
            << respostaConsulta(402, "Lote Incorreto.",
                                "<r:ocorrencias><r:ocorrencia><r:tipo>1</r:tipo><r:codigo>103</r:codigo>"
                                "<r:descricao>Empregador invalido.</r:descricao></r:ocorrencia></r:ocorrencias>",
                                {})
            << true << "402 - Lote Incorreto.; 103 - Empregador invalido." << processed
            << "Rejeitado: 402 - Lote Incorreto.; 103 - Empregador" << true;
        // Here the query is refused and not the batch, so nothing is known about the event. The
        // message is shown, but the state remains open for another attempt.
        QTest::newRow("query refused") << 200 << respostaConsulta(501, "Solicitacao de consulta incorreta.", {}, {})
                                       << false << "501 - Solicitacao de consulta incorreta." << transmitted << none
                                       << true;
        // Without an eSocial document there is nothing to store, so the earlier reply in
        // xml_retorno must survive.
        QTest::newRow("HTTP 500 with a SOAP fault")
            << 500 << soapFault("Falha geral.") << false
            << "O servico do eSocial respondeu com o erro HTTP 500: Falha geral." << transmitted << none << false;
    }
    void queryThroughEachReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, mensagem);
        QFETCH(QString, situacao);
        QFETCH(QString, recibo);
        QFETCH(bool, documento);
        seed(QStringLiteral("12.345.678/0001-95"));
        const QString aso = QStringLiteral("ASO");
        // Puts the event in the state a sending leaves behind. The short earlier reply is
        // recognisable, so a case can show whether it was replaced or kept.
        updateRow(aso, QStringLiteral("id"), EventId,
                  {{QStringLiteral("protocolo_esocial"), Protocolo},
                   {QStringLiteral("status_esocial"), QStringLiteral("Transmitido")},
                   {QStringLiteral("xml_retorno"), QStringLiteral("<retorno do envio/>")}});

        m_server->queueReply({status, reply});
        // A leftover text is put in first, so that the cases expecting an empty message prove that
        // the query clears it.
        QString message = QStringLiteral("anterior");
        QCOMPARE(ConsultarRecibo(EventId, message, aso), ok);
        QCOMPARE(message, mensagem);
        QCOMPARE(column(aso, QStringLiteral("status_esocial")).toString(), situacao);
        const QVariant nrRecibo = column(aso, QStringLiteral("nr_recibo"));
        QCOMPARE(nrRecibo.isNull() ? QStringLiteral("<null>") : nrRecibo.toString(), recibo);
        // The processing date is written only with a final answer. Otherwise the column stays
        // NULL, which reads as an invalid date and equals the empty QDateTime.
        QCOMPARE(column(aso, QStringLiteral("data_processamento_esocial")).toDateTime(), ok ? Now : QDateTime());
        const QString retorno = column(aso, QStringLiteral("xml_retorno")).toString();
        if (documento)
            QVERIFY2(retorno.startsWith(QLatin1Char('<')) && retorno.contains(QLatin1String("retornoProcessamentoLoteEventos")),
                     qPrintable(retorno));
        else
            QCOMPARE(retorno, QStringLiteral("<retorno do envio/>"));

        const QList<LocalHttpsServer::Request> requests = m_server->requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().path, QByteArray("/consultar/restrita"));
        // The protocol must come from the event's row, since that number is what identifies the
        // batch to the service.
        QCOMPARE(firstText(requests.first().body, QStringLiteral("consultaLoteEventos"), QStringLiteral("protocoloEnvio")),
                 Protocolo);
        verifyPasswordNowhere();
    }
};

TALVORA_TEST_MAIN(TestTransmissaoESocial)
#include "tst_transmissaoesocial.moc"
