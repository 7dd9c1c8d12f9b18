// The S-2220 button of the certificate window, with scripted event operations: the refusal of a certificate
// not saved, the notice while no operations are installed, the pending items, a failed save, the event's copy
// in the "eSocial" folder and the XML manager opened on the certificate, and a copy that cannot be written
// (one box, naming the file and why).

#include "aso/frmaso.h"
#include "common/esocialevents.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "esocial/esocial.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "support/envioemcurso.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"
#include "support/xsdcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace talvora;
using namespace talvora::test;

namespace {

// The message texts here are compared with what the window shows down to the last character. This
// one is expected in two situations: no operations installed, and no factory registered for the
// manager.
const QString Notice = QStringLiteral("Esta função ainda não está disponível!");
// Serves both as the key in the window registry and as the object name that activeWindow()
// returns. ManagerRecorder gives itself no object name, so a match also shows that the opened
// widget was named after its key.
const QString Manager = QStringLiteral("frmGerenciadorXML");
const QString Success = QStringLiteral("XML do S-2220 gerado com sucesso!");
// The trailing space belongs to the expected text. Both the success message and the message about
// an unwritten copy end with this sentence.
const QString NotSigned = QStringLiteral("Este XML ainda NÃO foi assinado nem enviado ao eSocial ");

// Stands in for the XML manager under its class name, recording what is called on it.
class ManagerRecorder : public QWidget
{
    Q_OBJECT

public:
    // Static because the registry's factory creates the widget and the session's closing ends it,
    // so a test has no instance to ask. The list therefore survives from test to test, and init()
    // has to clear it.
    static inline QList<QVariantList> calls;

    // Invokable so that it can be reached by name through the meta-object, the window under test
    // knowing nothing of this class. A call by name depends on the method name and the argument
    // type, so changing either here would break it.
    Q_INVOKABLE void AbreComFiltroASO(qint32 id) { calls.append(QVariantList{id}); }
};

// The event operations as the eSocial library would give them, scripted: what they answer, and every call.
struct Script
{
    QString pending;
    // When false, the save returns before it builds or updates anything, so the row keeps an empty
    // event and the build counter stays where it was.
    bool saves = true;
    QString buildError;  // a text beginning "ERRO:" for the builds after the first, or empty
    QStringList calls;
    // Shared by the save and the separate build, which lets a test tell from the number in an
    // event which of the two produced it. The first build is number 1.
    int builds = 0;

    // The event text of certificate `id`: the employee's name as stored, the build's number in its id.
    QString build(qint32 id)
    {
        ++builds;
        // Read from the database at the moment of the call, so values typed in an open edit but
        // not saved do not reach the event.
        const QString nome = Fixture::storedRow(QStringLiteral("ASO"), {{QStringLiteral("id"), id}})
                                 .value(QStringLiteral("funcionario_nome"))
                                 .toString();
        // The number replaces %1 first and the name goes in last, so a percent sign within a name
        // is not taken for another placeholder.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial><evtMonit Id=\"ID%1\"><nmTrab>%2</nmTrab>"
                              "</evtMonit></eSocial>")
            .arg(builds)
            .arg(nome);
    }

    // The lambdas hold a pointer to this Script, not a copy, so the object must stay at the same
    // address for as long as they are installed. It also means that fields changed after this call
    // still take effect.
    void install()
    {
        ESocialEvents::Operations ops;
        ops.ValidaS2220 = [this](qint32 id) {
            calls << QStringLiteral("valida %1").arg(id);
            return pending;
        };
        ops.MontaXMLS2220 = [this](qint32 id) {
            calls << QStringLiteral("monta %1").arg(id);
            // The save calls build() directly and does not pass through here. After a save the
            // counter is at 1, so the scripted error is returned for the file's copy while the
            // stored event stays good. With no build before it, this operation would ignore the
            // error.
            if (!buildError.isEmpty() && builds > 0)
                return buildError;
            return build(id);
        };
        ops.SalvaXMLS2220 = [this](qint32 id) {
            calls << QStringLiteral("salva %1").arg(id);
            if (!saves)
                return false;
            // The event is built while the arguments are evaluated, before the UPDATE runs. Text
            // and status change in one statement, so the row cannot hold a new event under the old
            // status.
            Database::run(QStringLiteral("UPDATE ASO SET xml_enviado = ?, status_esocial = 'Gerado' WHERE id = ?"),
                          {build(id), id});
            return true;
        };
        ESocialEvents::install(ops);
    }
};

// The doctor, company and employee codes refer to rows that Fixture::buildWorld() is expected to
// have made. The name is stored in the certificate itself, and Script::build() takes it from
// there. The tests call this before openWindow(), so that the window finds the row when it loads.
void addCertificate(int id, const QString &nome)
{
    Fixture::insertRow(QStringLiteral("ASO"), {{QStringLiteral("id"), id},
                                               {QStringLiteral("codigo_medico"), 2},
                                               {QStringLiteral("empresa_codigo"), 1},
                                               {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")},
                                               {QStringLiteral("funcionario_codigo"), 3},
                                               {QStringLiteral("funcionario_nome"), nome},
                                               {QStringLiteral("data_exame"), QDate(2026, 12, 10)},
                                               {QStringLiteral("apto"), 1},
                                               {QStringLiteral("Resultado_Branco"), 0}});
}

// The folder name is appended straight to the program folder's path, which must therefore end in a
// separator. Certificate 9 gives "eSocial/S2220_ASO_9.xml" below it.
QString eventPath(int id)
{
    return ProgramFolder::path() + QStringLiteral("eSocial/S2220_ASO_%1.xml").arg(id);
}

QString successText(const QString &path)
{
    return Success + QStringLiteral("\n\nArquivo: ") + path + QStringLiteral("\n\n") + NotSigned;
}

// A file that cannot be opened gives an empty array, just as an empty file does; the callers
// compare with non-empty content, so both fail there. The file is opened without text mode so that
// its CR LF is not translated before the comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFrmASOESocial : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // Becomes null by itself when the window is destroyed with the session, so it needs no
    // clearing between tests. The plain pointer to the main window has no such help, and cleanup()
    // sets it to null.
    QPointer<frmASO> m_form;
    Script m_script;

    // Gives null when the session does not open or the opened widget is not a frmASO. Callers wrap
    // it in QVERIFY, because a QVERIFY in here would leave only this helper and not the test.
    frmASO *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmASO *>(MenuCommands::openWindow(QStringLiteral("frmASO"), MenuCommands::Show::Focus));
        return m_form;
    }

    // Needs the main window, so it can be called only after openWindow() has succeeded. No active
    // window, or one without a widget, gives an empty string.
    QString activeWindow() const
    {
        QMdiSubWindow *active = m_main->mdiArea()->activeSubWindow();
        return active && active->widget() ? active->widget()->objectName() : QString();
    }

    // Reads the row from the database and not from the form, so it shows what was really saved. A
    // NULL column comes back as an empty string, which the tests take as "no event stored".
    QString storedEvent(int id) const
    {
        return Fixture::storedRow(QStringLiteral("ASO"), {{QStringLiteral("id"), id}}).value(QStringLiteral("xml_enviado")).toString();
    }

private slots:
    // Rows added in this function are global data: Qt Test runs the test functions once for each
    // of them, combined with a function's own rows, and calls init() and cleanup() around each
    // run.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        // The seams, operations, recorded calls and window registry outlive a single test, so they
        // are put back to a known state before anything is opened.
        resetSeams();
        ESocialEvents::reset();
        // Assigned in place, so the object keeps the address that installed lambdas point to,
        // while its counter, its call list and its scripted answers start afresh.
        m_script = Script{};
        ManagerRecorder::calls.clear();
        WindowRegistry::registerWindow(Manager, []() -> QWidget * { return new ManagerRecorder; });
        // An earlier run can have left a folder of this name, or a plain file where a test blocked
        // the folder. removeRecursively() deals with the first and remove() with the second.
        // Without both, the checks that nothing was created would fail on leftovers.
        QDir(ProgramFolder::file(QStringLiteral("eSocial"))).removeRecursively();
        QFile::remove(ProgramFolder::file(QStringLiteral("eSocial")));
        // With the time standing still, two builds of the same certificate give the same text. The
        // end-to-end test depends on this when it compares the file with the stored event.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        // The order matters: first the fresh database, then its starting content, then the
        // fixture's rows, to which the certificates added later refer by code.
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Fixture::buildWorld();
    }

    void cleanup()
    {
        // The windows go first, while the operations and the registered factory are still in
        // place. The operations are dropped next because they point into m_script.
        closeSession();
        m_main = nullptr;
        ESocialEvents::reset();
        // An empty factory takes the window out of the program again. managerNotInTheProgram()
        // uses the same call to make the manager missing.
        WindowRegistry::registerWindow(Manager, WindowRegistry::Factory());
    }

    // A certificate without an id is refused before anything else, operations installed or not; a saved one
    // gets the notice while the operations are missing.
    void refusalsAndNotice_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("installed");
        // The icon travels as a plain int and is cast back to MsgIcon in the test.
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString selecione = QStringLiteral("Selecione um ASO já salvo antes de gerar o XML do eSocial.");
        QTest::newRow("a new certificate") << "adding" << true << int(MsgIcon::Exclamation) << "Atenção!" << selecione;
        QTest::newRow("a new certificate, no operations") << "adding" << false << int(MsgIcon::Exclamation) << "Atenção!"
                                                          << selecione;
        QTest::newRow("an empty table") << "empty" << true << int(MsgIcon::Exclamation) << "Atenção!" << selecione;
        QTest::newRow("a saved certificate, no operations") << "saved" << false << int(MsgIcon::Information) << "Atenção!"
                                                            << Notice;
    }

    void refusalsAndNotice()
    {
        QFETCH(QString, situation);
        QFETCH(bool, installed);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // In the "adding" case a saved certificate exists as well, so the refusal must come from
        // the new record on screen having no id and not from the table being empty.
        if (situation != QLatin1String("empty"))
            addCertificate(7, QStringLiteral("CARLA DIAS"));
        if (installed)
            m_script.install();
        QVERIFY(openWindow());
        if (situation == QLatin1String("adding"))
            m_form->cmdAdd()->click();
        // Taken after the click on the add button, so the last check shows that the refusal left
        // the insertion open, not merely that browsing went on.
        const FormularioCadastro::Modo mode = m_form->modo();
        // Forgets whatever was shown while the session and the window were opening, so that the
        // count and index 0 refer to this click alone.
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXMLESocial()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon(icon), title, text);
        // Not even the validation may run: the refusal and the notice both come before the first
        // operation.
        QVERIFY(m_script.calls.isEmpty());
        QVERIFY(ManagerRecorder::calls.isEmpty());
        QVERIFY(!QFileInfo::exists(ProgramFolder::file(QStringLiteral("eSocial"))));
        QCOMPARE(m_form->modo(), mode);
    }

    // Validation and storing: the pending items each on its own line under the heading, or the failed save;
    // in both nothing is written and the manager stays closed.
    void refusedByTheOperations_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");
        // Each semicolon becomes a line break, the last one included, so two items give two lines
        // and the text ends in a break. The call list stops at the validation, which shows that
        // pending items prevent the save.
        QTest::newRow("pending items")
            << QStringLiteral("CPF do trabalhador;Resultado do ASO não informado;") << true << int(MsgIcon::Exclamation)
            << QStringLiteral("Dados incompletos")
            << QStringLiteral("Não é possível gerar o XML. Pendências encontradas:\n\nCPF do trabalhador\n"
                              "Resultado do ASO não informado\n")
            << QStringList{QStringLiteral("valida 7")};
        // An error raised while validating arrives by the same route as pending items. It has no
        // semicolon, so it appears unchanged and without a closing line break.
        QTest::newRow("a validation error")
            << QStringLiteral("Erro ao validar dados do ASO: tabela travada") << true << int(MsgIcon::Exclamation)
            << QStringLiteral("Dados incompletos")
            << QStringLiteral("Não é possível gerar o XML. Pendências encontradas:\n\nErro ao validar dados do ASO: tabela travada")
            << QStringList{QStringLiteral("valida 7")};
        // An empty pending text lets the save run. Its failure ends the sequence, so no build for
        // the file follows.
        QTest::newRow("the save fails") << QString() << false << int(MsgIcon::Critical) << QStringLiteral("Erro")
                                        << QStringLiteral("Erro ao gerar o XML do eSocial. Verifique os dados do ASO.")
                                        << QStringList{QStringLiteral("valida 7"), QStringLiteral("salva 7")};
    }

    void refusedByTheOperations()
    {
        QFETCH(QString, pending);
        QFETCH(bool, saves);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QStringList, calls);
        addCertificate(7, QStringLiteral("CARLA DIAS"));
        m_script.pending = pending;
        m_script.saves = saves;
        m_script.install();
        QVERIFY(openWindow());
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXMLESocial()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon(icon), title, text);
        QCOMPARE(m_script.calls, calls);
        QVERIFY(storedEvent(7).isEmpty());
        QVERIFY(!QFileInfo::exists(ProgramFolder::file(QStringLiteral("eSocial"))));
        QVERIFY(ManagerRecorder::calls.isEmpty());
    }

    // The stored row's event, its copy in the folder made on first use, the message naming the file, and the
    // manager opened on the certificate; a second click replaces both. While an edit is open the button works
    // on the row as stored.
    void success_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("browsing") << false;
        QTest::newRow("while editing") << true;
    }

    void success()
    {
        QFETCH(bool, editing);
        addCertificate(7, QStringLiteral("CARLA DIAS"));
        addCertificate(9, QStringLiteral("JOÃO DA CONCEIÇÃO"));
        m_script.install();
        QVERIFY(openWindow());
        // Certificate 7 comes first and 9 second. Working on the second row shows that the id
        // comes from the current record; the check below stops the test if the order of the rows
        // ever changes.
        m_form->recordset()->moveNext();
        QCOMPARE(m_form->recordset()->value(QStringLiteral("id")).toInt(), 9);
        if (editing)
            m_form->cmdUpdate()->click();
        const QString path = eventPath(9);

        // A click uses two builds, the save's and then the file's. Click 1 stores ID1 and writes
        // ID2; click 2 stores ID3 and writes ID4. An old event or file left in place would show by
        // its number.
        for (int click = 1; click <= 2; ++click) {
            MessageBoxes::reset();
            MessageBoxes::answer(MsgResult::Ok);
            m_form->cmdGerarXMLESocial()->click();
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Information, QStringLiteral("eSocial - S-2220"), successText(path));
            QVERIFY(QFileInfo(path).isAbsolute());

            // The stored event is the first build of this click, the file the second one.
            const int fileBuild = 2 * click;
            const QByteArray bytes = readAll(path);
            // The accented letters are spelled out as UTF-8 bytes, so the encoding of the file on
            // disk is checked and not just its text. The closing CR LF is not part of the built
            // event: it is added when the copy is written.
            const QByteArray expected =
                QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial><evtMonit Id=\"ID") + QByteArray::number(fileBuild)
                + "\"><nmTrab>JO\xc3\x83O DA CONCEI\xc3\x87\xc3\x83O</nmTrab></evtMonit></eSocial>\r\n";
            QCOMPARE(bytes, expected);
            // The quote after the number closes the attribute, so that ID1 cannot match a longer
            // number such as ID10.
            QVERIFY(storedEvent(9).contains(QStringLiteral("ID%1\"").arg(fileBuild - 1)));
            // The script's list grows over both clicks by three calls each. For click 2 the slice
            // begins at index 3 and must hold only that click's calls, in the order validate,
            // save, build.
            QCOMPARE(m_script.calls.mid(3 * (click - 1)),
                     (QStringList{QStringLiteral("valida 9"), QStringLiteral("salva 9"), QStringLiteral("monta 9")}));

            QCOMPARE(ManagerRecorder::calls.size(), click);
            QCOMPARE(ManagerRecorder::calls.last(), QVariantList{9});
            QCOMPARE(activeWindow(), Manager);
        }
        // One file after two clicks: the second copy took the place of the first, and no temporary
        // or numbered file remained beside it.
        QCOMPARE(QDir(ProgramFolder::file(QStringLiteral("eSocial"))).entryList(QDir::Files), QStringList{QStringLiteral("S2220_ASO_9.xml")});
        QVERIFY(storedEvent(7).isEmpty());
        // Generating the event neither closes nor starts an edit.
        QCOMPARE(m_form->modo(), editing ? FormularioCadastro::Modo::ModoEdicao : FormularioCadastro::Modo::ModoConsulta);
    }

    // A copy that cannot be written: one box says that the event was stored and the file was not, with its
    // path and why; no success box contradicts it, and the manager opens on the stored event.
    void copyNotWritten_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file where the folder goes") << "folder" << "uma parte do caminho não é uma pasta";
        QTest::newRow("a folder where the file goes") << "file" << "o caminho é uma pasta";
        // The reason shown is what follows "ERRO:" in the failed build's text. When nothing
        // follows it, as in the next row, a fixed sentence takes its place.
        QTest::newRow("the second build fails") << "build" << "CPF do trabalhador ausente";
        QTest::newRow("the second build fails without a reason") << "bare build" << "a montagem do XML falhou";
    }

    void copyNotWritten()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        addCertificate(7, QStringLiteral("CARLA DIAS"));
        const QString folder = ProgramFolder::file(QStringLiteral("eSocial"));
        const QString path = eventPath(7);
        // A plain file under the folder's name makes it impossible to create the folder. It is
        // closed at the end of this block, before the window tries to write.
        if (obstacle == QLatin1String("folder")) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.write("não é uma pasta");
        }
        // Creates the "eSocial" folder and, inside it, a folder with the very name of the event's
        // file, so the folder is usable but the file cannot be opened for writing.
        if (obstacle == QLatin1String("file"))
            QVERIFY(QDir().mkpath(path));
        if (obstacle == QLatin1String("build"))
            m_script.buildError = QStringLiteral("ERRO: CPF do trabalhador ausente");
        if (obstacle == QLatin1String("bare build"))
            m_script.buildError = QStringLiteral("ERRO:");
        m_script.install();
        QVERIFY(openWindow());
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXMLESocial()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Exclamation, QStringLiteral("eSocial - S-2220"),
                  QStringLiteral("XML do S-2220 gerado e salvo no sistema, mas o arquivo não foi gravado.\n\nArquivo: ")
                      + path + QStringLiteral("\nMotivo: ") + reason
                      + QStringLiteral("\n\nO evento está no Gerenciador de XML, de onde também pode ser exportado.\n")
                      + NotSigned);
        // The save came before the failed copy and is not undone by it.
        QVERIFY(storedEvent(7).startsWith(QStringLiteral("<?xml")));
        // Asks for a file and not for mere existence, because in one of the cases a folder stands
        // at this path.
        QVERIFY(!QFileInfo(path).isFile());
        QCOMPARE(ManagerRecorder::calls, QList<QVariantList>{QVariantList{7}});
        QCOMPARE(activeWindow(), Manager);
    }

    // With the program's own operations: a certificate whose result is "EM BRANCO" is refused with their
    // pending list, each item on its own line under the heading, and nothing is stored.
    void blankResultWithTheProgramsOperations()
    {
        Fixture::insertRow(QStringLiteral("ASO"), {{QStringLiteral("id"), 7},
                                                   {QStringLiteral("codigo_medico"), 2},
                                                   {QStringLiteral("empresa_codigo"), 1},
                                                   {QStringLiteral("funcionario_codigo"), 3},
                                                   {QStringLiteral("funcionario_nome"), QStringLiteral("CARLA DIAS")},
                                                   {QStringLiteral("data_exame"), QDate(2026, 12, 10)},
                                                   {QStringLiteral("apto"), 0},
                                                   {QStringLiteral("Resultado_Branco"), 1}});
        // init() has removed all operations, so the program's own are installed here and m_script
        // plays no part.
        ESocial::installEvents();
        QVERIFY(openWindow());
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXMLESocial()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::shown().first();
        QCOMPARE(box.icon, MsgIcon::Exclamation);
        QCOMPARE(box.title, QStringLiteral("Dados incompletos"));
        // The record is sparse and the list may name other items too, so only the heading and the
        // one expected line are checked. Splitting at line breaks makes sure that this item fills
        // a whole line.
        QVERIFY2(box.text.startsWith(QStringLiteral("Não é possível gerar o XML. Pendências encontradas:\n\n")), qPrintable(box.text));
        const QString blank = QStringLiteral("Resultado do ASO está marcado como 'EM BRANCO' - o eSocial exige Apto ou Inapto");
        QVERIFY2(box.text.split(QLatin1Char('\n')).contains(blank), qPrintable(box.text));
        QVERIFY(!box.text.contains(QLatin1Char(';')));
        QVERIFY(storedEvent(7).isEmpty());
        QVERIFY(ManagerRecorder::calls.isEmpty());
        QVERIFY(!QFileInfo::exists(ProgramFolder::file(QStringLiteral("eSocial"))));
    }

    // With the program's own operations end to end: the stored event, and its copy in the folder as a valid
    // event in UTF-8 whose accented names match its declaration.
    void completeCertificateWithTheProgramsOperations()
    {
        // The fixture's rows are completed before the certificate is added and the window opened.
        // The accented names put the file's encoding to the test.
        Database::run(QStringLiteral("UPDATE Cadastro SET CGC_CPF = '12.345.678/0001-95' WHERE Codigo = 1"));
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET CPF = '111.444.777-35', Matricula_eSocial = 'MAT-0003', "
                                     "Categoria_eSocial = 101, nome = 'JOÃO DA CONCEIÇÃO' WHERE Cod_Func = 3 AND Empresa = 1"));
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET CRM = '123456', UF_CRM = 'SP', cpf_medico = '529.982.247-25'"));
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET nome = 'DRA. BEATRIZ CONCEIÇÃO' WHERE CodMedico = 2"));
        // The exam receives its code on the row whose description equals the certificate's
        // exame1_descricao, so the two texts must stay the same.
        Database::run(QStringLiteral("UPDATE Cadastro_Exames SET Codigo_eSocial = '0281' WHERE Descricao = 'AUDIOMETRIA'"));
        Fixture::insertRow(QStringLiteral("ASO"), {{QStringLiteral("id"), 7},
                                                   {QStringLiteral("codigo_medico"), 2},
                                                   {QStringLiteral("empresa_codigo"), 1},
                                                   {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")},
                                                   {QStringLiteral("funcionario_codigo"), 3},
                                                   {QStringLiteral("funcionario_nome"), QStringLiteral("JOÃO DA CONCEIÇÃO")},
                                                   {QStringLiteral("documento"), QStringLiteral("111.444.777-35")},
                                                   {QStringLiteral("tipo_exame"), 4},
                                                   {QStringLiteral("data_exame"), QDate(2026, 12, 10)},
                                                   {QStringLiteral("exame1_descricao"), QStringLiteral("AUDIOMETRIA")},
                                                   {QStringLiteral("exame1_data"), QDate(2026, 12, 9)},
                                                   {QStringLiteral("apto"), 1},
                                                   {QStringLiteral("Resultado_Branco"), 0}});
        ESocial::installEvents();
        QVERIFY(openWindow());
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXMLESocial()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("eSocial - S-2220"), successText(eventPath(7)));

        const QByteArray bytes = readAll(eventPath(7));
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        // The certificate row holds only the doctor's code, so this name can have come only from
        // the doctor's own record.
        QVERIFY(bytes.contains("<nmMed>DRA. BEATRIZ CONCEI\xc3\x87\xc3\x83O</nmMed>"));
        const QVariantMap row = Fixture::storedRow(QStringLiteral("ASO"), {{QStringLiteral("id"), 7}});
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Gerado"));
        // Under the tests' fixed clock the second build is the stored one: the copy is it and one CR LF.
        const QString stored = row.value(QStringLiteral("xml_enviado")).toString();
        QCOMPARE(bytes, (stored + QStringLiteral("\r\n")).toUtf8());
        // The bytes read from disk are validated, not the database text, so the check also covers
        // the added line end, which XML allows after the root element.
        TALVORA_VERIFY_SCHEMA(QStringLiteral("evtMonit.xsd"), QString::fromUtf8(bytes));
        QCOMPARE(ManagerRecorder::calls, QList<QVariantList>{QVariantList{7}});
    }

    // The manager not yet in the program: after the success message, the program's notice.
    void managerNotInTheProgram()
    {
        WindowRegistry::registerWindow(Manager, WindowRegistry::Factory());
        addCertificate(7, QStringLiteral("CARLA DIAS"));
        m_script.install();
        QVERIFY(openWindow());
        MessageBoxes::reset();
        // One answer is queued for each expected box: the success message first, then the notice.
        MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXMLESocial()->click();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        expectBox(0, MsgIcon::Information, QStringLiteral("eSocial - S-2220"), successText(eventPath(7)));
        expectBox(1, MsgIcon::Information, QStringLiteral("Atenção!"), Notice);
        // The missing manager does not cost the user the file, which was written before the
        // attempt to open it.
        QVERIFY(QFileInfo(eventPath(7)).isFile());
        QCOMPARE(activeWindow(), QStringLiteral("frmASO"));
    }

    // While the certificate's event is being sent (here or at another workstation), "Gerar XML eSocial" and
    // "Apagar" change nothing and say why, with the program's own operations; the protocol of the batch then
    // accepted is stored in the row. A send that begins while "Apagar" asks its question is caught after it.
    void eventBeingSent_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::newRow("Gerar XML eSocial") << "gerar";
        QTest::newRow("Apagar") << "apagar";
        QTest::newRow("Apagar, the send beginning during its question") << "apagar durante a pergunta";
    }
    void eventBeingSent()
    {
        QFETCH(QString, comando);
        addCertificate(7, QStringLiteral("CARLA DIAS"));
        // A short recognisable text stands in as the stored event, so any rebuild or erasure would
        // be noticed in the comparison below.
        Database::run(QStringLiteral("UPDATE ASO SET xml_enviado = '<eSocial>guardado</eSocial>', status_esocial = 'Gerado' "
                                     "WHERE id = 7"));
        ESocial::installEvents();
        // Stays null in the third case until the question appears. It is declared outside the
        // branches because the same send is concluded at the end of the test.
        std::unique_ptr<EnvioEmCurso> envio;
        if (comando != QLatin1String("apagar durante a pergunta")) {
            envio = std::make_unique<EnvioEmCurso>(QStringLiteral("ASO"), 7);
            QVERIFY2(envio->iniciado(), qPrintable(envio->mensagem()));
        }
        QVERIFY(openWindow());
        MessageBoxes::reset();
        if (comando == QLatin1String("gerar")) {
            MessageBoxes::answer(MsgResult::Ok);
            m_form->cmdGerarXMLESocial()->click();
        } else {
            if (!envio) {
                // The send starts from inside the question, after any check made before asking.
                // The lambda refers to the local pointer, which therefore has to outlive the
                // click. Comparing the text keeps the later refusal box from starting a second
                // send.
                MessageBoxes::whenShown([&envio](const MessageBoxCall &box) {
                    if (box.text == QStringLiteral("Deseja apagar o registro selecionado?"))
                        envio = std::make_unique<EnvioEmCurso>(QStringLiteral("ASO"), 7);
                });
                // Answers are used in order: Yes to the question, then Ok to the refusal. With a
                // send already under way the question is not asked, so only the Ok is queued.
                MessageBoxes::answer(MsgResult::Yes);
            }
            MessageBoxes::answer(MsgResult::Ok);
            m_form->cmdDelete()->click();
        }
        // The last box is examined because the refusal is the second one in the third case and the
        // only one in the other two.
        expectBox(MessageBoxes::shown().last(), MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("O evento está sendo transmitido ou consultado; aguarde a resposta do eSocial."));
        QCOMPARE(MessageBoxes::shown().size(), comando == QLatin1String("apagar durante a pergunta") ? 2 : 1);
        const QVariantMap row = Fixture::storedRow(QStringLiteral("ASO"), {{QStringLiteral("id"), 7}});
        // The row was seeded as "Gerado"; the send that began changed it to "Enviando", and the
        // refused command must leave that mark in place.
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Enviando"));
        QCOMPARE(row.value(QStringLiteral("xml_enviado")).toString(), QStringLiteral("<eSocial>guardado</eSocial>"));
        QVERIFY(!QFileInfo::exists(eventPath(7)));
        QVERIFY(ManagerRecorder::calls.isEmpty());

        // By now the send exists in all three cases. Concluding it shows that the refused command
        // left the row fit to receive its protocol.
        QVERIFY(envio->conclui(QStringLiteral("1.2.202612.0000000000000000077")));
        QCOMPARE(envio->mensagem(), QStringLiteral("Enviado. Protocolo: 1.2.202612.0000000000000000077"));
        const QVariantMap depois = Fixture::storedRow(QStringLiteral("ASO"), {{QStringLiteral("id"), 7}});
        QCOMPARE(depois.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Transmitido"));
        QCOMPARE(depois.value(QStringLiteral("protocolo_esocial")).toString(), QStringLiteral("1.2.202612.0000000000000000077"));
    }
};

// The classes with Q_OBJECT are defined in this source file and not in a header, so the output of
// moc has to be included after them.
TALVORA_TEST_MAIN(TestFrmASOESocial)
#include "tst_frmaso_esocial.moc"
