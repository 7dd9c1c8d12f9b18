// Signing one S-2220 built from an ASO of a SQLite database, as a command that sends many events does it: the
// PKCS#12 file (a 2048-bit RSA key) opened once, then each event signed with the key kept in memory, from the
// event's text to the signed element's bytes (parsing, the signature's template, the key, the signature, the
// serialisation: all a send needs). Its cost per event is set against xmlsec1's own cost per signature, as
// `xmlsec1 --sign --repeat N` times it inside one process (so that the start of a process does not hide the
// difference), for the same document with the same key and certificate as PEM files.
//
// xmlsec1 times only its signing call (not reading the template nor writing the result) and with `clock()`,
// the processor time of its process. Ours is taken the same way, as the processor time of this process: on a
// machine shared with other work the wall clock counts the time the bench waits for a processor, which
// xmlsec1's figure leaves out, and the ratio would then measure the load instead of the signer. The wall time
// is printed beside it. The rounds of the two alternate, so that both meet the same load; the figures are the
// medians of the rounds. Run by hand in a Release build:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-release --target bench_assinatura && build-release/bench/bench_assinatura [signatures]
//
// Needs the `openssl` and `xmlsec1` programs and the eSocial schemas beside the checkout (the signed event is
// validated against evtMonit.xsd once, outside the timing). It fails when the ratio is above 2.

#include "benchsupport.h"
#include "esocial/s2220.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "platform/esocialtransmissorhttps.h"
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <ctime>
#include <vector>

using namespace talvora;
using talvora::bench::intArgument;
using talvora::bench::median;

namespace {

const QString Senha = QStringLiteral("senha do banco de testes");
constexpr int AsoId = 7;

QTemporaryDir *folder = nullptr;

QString file(const QString &name)
{
    return folder->filePath(name);
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(file(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setWorkingDirectory(folder->path());
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s %s: %s\n", qPrintable(program), qPrintable(arguments.join(' ')),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The clinic's certificate: a 2048-bit key, a certificate for it, and both in a PKCS#12 file.
bool makeCertificate()
{
    return writeFile(QStringLiteral("senha.txt"), Senha.toUtf8() + '\n')
           && run(QStringLiteral("openssl"),
                  {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", "chave.pem"})
           && run(QStringLiteral("openssl"), {"req", "-x509", "-new", "-key", "chave.pem", "-sha256", "-days", "2",
                                              "-subj", "/CN=CLINICA BENCH:12345678000195", "-out", "certificado.pem"})
           && run(QStringLiteral("openssl"), {"pkcs12", "-export", "-inkey", "chave.pem", "-in", "certificado.pem",
                                              "-passout", "file:senha.txt", "-out", "certificado.p12"});
}

void insert(const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    Database::run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                  values);
}

// A certificate with four exams of a company's employee, its doctor and the catalogue.
void fill()
{
    for (const char *name : {"Cadastro_Empresas", "Cadastro", "Cadastro_Funcionario", "Cadastro_Medicos",
                             "Cadastro_Exames", "Config_eSocial", "ASO"})
        Schema::createTable(*Schema::table(QString::fromLatin1(name)));
    insert(QStringLiteral("Cadastro_Empresas"), {"Emp_Codigo", "certificado_ambiente"}, {1, 2});
    insert(QStringLiteral("Cadastro"), {"Codigo", "Razao_Social", "CGC_CPF", "med_coordenador"},
           {5, QStringLiteral("METALÚRGICA BOA VISTA LTDA"), QStringLiteral("12.345.678/0001-95"), 2});
    insert(QStringLiteral("Cadastro_Medicos"), {"CodMedico", "nome", "CRM", "UF_CRM", "cpf_medico"},
           {1, QStringLiteral("DRA. ANA LIMA"), QStringLiteral("123456"), QStringLiteral("SP"), QString()});
    insert(QStringLiteral("Cadastro_Medicos"), {"CodMedico", "nome", "CRM", "UF_CRM", "cpf_medico"},
           {2, QStringLiteral("DR. PAULO REIS"), QStringLiteral("654321"), QStringLiteral("RJ"),
            QStringLiteral("529.982.247-25")});
    insert(QStringLiteral("Cadastro_Funcionario"), {"Cod_Func", "Empresa", "nome", "CPF", "Matricula_eSocial", "Categoria_eSocial"},
           {3, 5, QStringLiteral("JOÃO DA SILVA"), QStringLiteral("111.444.777-35"), QStringLiteral("MAT-0003"), 101});
    const QStringList exams{QStringLiteral("AUDIOMETRIA TONAL OCUPACIONAL"), QStringLiteral("HEMOGRAMA COMPLETO"),
                            QStringLiteral("AVALIAÇÃO DA ACUIDADE VISUAL"), QStringLiteral("GLICEMIA DE JEJUM")};
    const QStringList codes{QStringLiteral("0281"), QStringLiteral("0693"), QStringLiteral("0296"), QStringLiteral("0659")};
    for (int i = 0; i < exams.size(); ++i)
        insert(QStringLiteral("Cadastro_Exames"), {"CodExame", "Descricao", "Codigo_eSocial"}, {i + 1, exams.at(i), codes.at(i)});
    QStringList columns{"id", "apto", "Resultado_Branco", "documento", "data_exame", "codigo_medico",
                        "funcionario_codigo", "empresa_codigo", "tipo_exame"};
    QVariantList values{AsoId, 1, 0, QStringLiteral("111.444.777-35"), QDate(2026, 12, 10), 1, 3, 5, 4};
    for (int i = 0; i < exams.size(); ++i) {
        columns << QStringLiteral("exame%1_descricao").arg(i + 1) << QStringLiteral("exame%1_data").arg(i + 1);
        values << exams.at(i) << QDate(2026, 12, 1 + i);
    }
    insert(QStringLiteral("ASO"), columns, values);
}

// Milliseconds of processor time this process has used, the measure of xmlsec1's `clock()`.
double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

// The cost per signature that xmlsec1 reports for `repeat` signatures of the template in one process.
double xmlsecPerSignature(int repeat)
{
    QProcess p;
    p.setWorkingDirectory(folder->path());
    p.start(QStringLiteral("xmlsec1"), {"--sign", "--repeat", QString::number(repeat), "--privkey-pem",
                                        "chave.pem,certificado.pem", "--output", "assinado-xmlsec.xml", "modelo.xml"});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("xmlsec1 --sign --repeat failed: %s", p.readAllStandardError().constData());
    static const QRegularExpression executed(QStringLiteral("Executed (\\d+) tests in ([0-9.]+) msec"));
    const QRegularExpressionMatch m = executed.match(QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput()));
    if (!m.hasMatch())
        qFatal("xmlsec1 did not report its timing");
    return m.captured(2).toDouble() / m.captured(1).toDouble();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int signatures = intArgument(argc, argv, 1, 200);
    constexpr int Rounds = 5;
    QTemporaryDir dir;
    folder = &dir;
    ProgramFolder::set(dir.path());
    Database::setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file(QStringLiteral("bench.db")));
    if (!makeCertificate())
        qFatal("the certificate could not be made");
    fill();
    const QString xml = modESocial::MontaXMLS2220(AsoId);
    if (xml.startsWith(QLatin1String("ERRO:")))
        qFatal("the event was not built: %s", qPrintable(xml.left(200)));
    Database::close();

    QElapsedTimer opening;
    opening.start();
    AssinadorESocial assinador;
    QString erro;
    if (!assinador.abrir(file(QStringLiteral("certificado.p12")), Senha, erro))
        qFatal("the certificate could not be opened: %s", qPrintable(erro));
    const double openMs = double(opening.nsecsElapsed()) / 1e6;

    QByteArray signedEvent;
    if (!assinador.assinar(xml, signedEvent, erro))
        qFatal("the event was not signed: %s", qPrintable(erro));

    xmlSchemaParserCtxtPtr parser =
        xmlSchemaNewParserCtxt(QFile::encodeName(QStringLiteral(TALVORA_SHARED_DIR "/esocial/xsd/evtMonit.xsd")).constData());
    xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
    xmlSchemaFreeParserCtxt(parser);
    if (!schema)
        qFatal("evtMonit.xsd could not be read from the reference folder");
    xmlDocPtr doc = xmlReadMemory(signedEvent.constData(), int(signedEvent.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
    const int rc = doc ? xmlSchemaValidateDoc(valid, doc) : -1;
    xmlSchemaFreeValidCtxt(valid);
    xmlFreeDoc(doc);
    xmlSchemaFree(schema);
    if (rc != 0)
        qFatal("the signed event does not validate against evtMonit.xsd");

    // The same document as xmlsec1 signs it: the signature's template with its values emptied.
    QString document = QString::fromUtf8(signedEvent);
    for (const char *element : {"DigestValue", "SignatureValue", "X509Certificate"})
        document.replace(QRegularExpression(QStringLiteral("<%1>[^<]*</%1>").arg(QLatin1String(element))),
                         QStringLiteral("<%1></%1>").arg(QLatin1String(element)));
    if (!writeFile(QStringLiteral("modelo.xml"), document.toUtf8()))
        qFatal("the template could not be written");
    std::vector<double> ours, oursWall, xmlsec, ratios;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = processorMs();
        for (int i = 0; i < signatures; ++i)
            if (!assinador.assinar(xml, signedEvent, erro))
                qFatal("the event was not signed: %s", qPrintable(erro));
        ours.push_back((processorMs() - cpu) / signatures);
        oursWall.push_back(double(wall.nsecsElapsed()) / 1e6 / signatures);
        xmlsec.push_back(xmlsecPerSignature(signatures));
        ratios.push_back(ours.back() / xmlsec.back());
    }

    const double a = median(ours);
    const double b = median(xmlsec);
    const double ratio = median(ratios);
    std::printf("signatures per round: %d, rounds: %d (median ms per event)\n", signatures, Rounds);
    std::printf("opening the PKCS#12 file, once per command:          %8.3f\n", openMs);
    std::printf("xmlsec1 --sign --repeat, PEM key, processor time:     %8.3f\n", b);
    std::printf("S-2220 signed, certificate opened once, processor:    %8.3f  ratio %.2f (median of the rounds' ratios)\n",
                a, ratio);
    std::printf("S-2220 signed, certificate opened once, wall clock:   %8.3f\n", median(oursWall));
    return ratio <= 2.0 ? 0 : 1;
}
