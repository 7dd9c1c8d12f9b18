// The referral window driven as an operator drives it: opening, "&Novo", the company, employee and
// laboratory choosers and the copies they make, the save's refusals, a save and one the database refuses,
// deleting, the keys, leaving, opening one referral by id (and from the exam history), the two refreshers,
// the toolbar's moves and the guide of the window's referral.

#include "common/boundchooser.h"
#include "common/gradelista.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "referrals/frmencaminhamento.h"
#include "referrals/rptencaminhamento.h"
#include "registries/companies/examhistory.h"
#include "registries/companies/frmclientes.h"
#include "registries/companies/frmfuncionarios.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/toolbarpadrao.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::Encaminhamento;
using companytest::isAltering;
using companytest::isBrowsing;
using companytest::typeInto;

namespace {

// The helpers below take the table name from here, but the raw SQL in referralCount(),
// refuseSector() and the last count of refusedSaveKeepsModeAndEntries() spells it out, so a
// renamed table has to be changed there too.
const QString Tabela = QStringLiteral("Encaminhamento");
const QString Atencao = QStringLiteral("Atenção!");
// What displayText() returns for a date box with nothing in it: the mask's two slashes with blanks
// for day, month and four-digit year. The number of blanks matters, since the tests compare the
// whole string.
const QString Vazia = QStringLiteral("  /  /    ");
// The moment init() fixes the clock at. The expected "17/12/2026" in novoDefaults() and the stored
// QDate(2026, 12, 17) in savesANewReferral() both follow from it, so changing this date means
// changing those.
const QDateTime Agora(QDate(2026, 12, 17), QTime(10, 5));
// Provider codes, used both as the key of the inserted row and as the code pick() looks up in the
// laboratory chooser.
constexpr int LabCentral = 7;
constexpr int LabNorte = 8;

// A stored referral of ANA SOUZA (employee 1 of ALFA) by DR. ANTONIO; `more` adds or replaces columns.
void addReferral(int id, const QVariantMap &more = {})
{
    // Columns not named here, such as rg, nascimento, funcao and prazo_data, are left to the
    // table, so a test that needs them passes them in `more`. The sector carries the id ("SETOR 7"
    // for referral 7), which lets a test tell from the sector box which row the window shows.
    QVariantMap row{{QStringLiteral("id"), id},
                    {QStringLiteral("codigo_medico"), Fixture::World::DrAntonio},
                    {QStringLiteral("empresa_codigo"), Fixture::World::Alfa},
                    {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")},
                    {QStringLiteral("funcionario_codigo"), 1},
                    {QStringLiteral("funcionario_nome"), QStringLiteral("ANA SOUZA")},
                    {QStringLiteral("CPF"), QStringLiteral("111.111.111-11")},
                    {QStringLiteral("data_exame"), QDate(2026, 11, 20)},
                    {QStringLiteral("setor"), QStringLiteral("SETOR %1").arg(id)},
                    {QStringLiteral("fin_admissional"), 1},
                    {QStringLiteral("lab_nome"), QStringLiteral("LAB CENTRAL LTDA")}};
    // insert() on a map replaces the value of an existing key, so `more` wins over the defaults.
    // The keys are compared with their case: "CPF" replaces the default, while "cpf" would add a
    // second entry for the same column.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    Fixture::insertRow(Tabela, row);
}

// Reads the row from the database and not through the window's recordset, so a check on it proves
// what was written and not merely what is displayed. The tests look its columns up in lower case,
// "cpf" included.
QVariantMap stored(int id)
{
    return Fixture::storedRow(Tabela, {{QStringLiteral("id"), id}});
}

// Counts the whole table, whatever set the window has open; after AbreRegistro() the window's own
// recordCount() would be 1.
int referralCount()
{
    return TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Encaminhamento")).value(0);
}

// Both providers are active and differ in fantasy name and legal name. The tests expect the legal
// name ("LAB CENTRAL LTDA") in the chooser and in the name copied from it.
void addLaboratories()
{
    companytest::insertCompany(QStringLiteral("Cadastro_Prestadoras"), LabCentral,
                               {{QStringLiteral("Nome_Fantasia"), QStringLiteral("LAB CENTRAL")},
                                {QStringLiteral("Razao_Social"), QStringLiteral("LAB CENTRAL LTDA")},
                                {QStringLiteral("Endereco"), QStringLiteral("AV. BRASIL, 500")},
                                {QStringLiteral("Telefone"), QStringLiteral("(19) 3000-5000")},
                                {QStringLiteral("CGC_CPF"), QStringLiteral("00.000.000/0001-07")},
                                {QStringLiteral("Ativo"), 1}});
    // A provider without a phone: a pick leaves the phone box as it was.
    companytest::insertCompany(QStringLiteral("Cadastro_Prestadoras"), LabNorte,
                               {{QStringLiteral("Nome_Fantasia"), QStringLiteral("LAB NORTE")},
                                {QStringLiteral("Razao_Social"), QStringLiteral("LAB NORTE LTDA")},
                                {QStringLiteral("Endereco"), QStringLiteral("RUA NORTE, 8")},
                                {QStringLiteral("CGC_CPF"), QStringLiteral("00.000.000/0001-08")},
                                {QStringLiteral("Ativo"), 1}});
}

// Refuses a referral whose sector is "RECUSADO", as a database rule would.
void refuseSector()
{
    // The two engines declare triggers differently, but both branches raise the same words, "setor
    // recusado", because refusedSaveKeepsModeAndEntries() looks for them in the message box
    // whichever engine is running.
    if (Database::engine() == Engine::PostgreSQL) {
        // PostgreSQL keeps a trigger's body in a function of its own, which must exist before the
        // trigger that names it. The $$ quoting lets the body use plain single quotes, and RETURN
        // NEW lets a row that is not refused go on to be written.
        Database::run(QStringLiteral("CREATE FUNCTION recusa_enc() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                     "IF NEW.setor = 'RECUSADO' THEN RAISE EXCEPTION 'setor recusado'; END IF; "
                                     "RETURN NEW; END $$"));
        Database::run(QStringLiteral("CREATE TRIGGER recusa_enc BEFORE INSERT OR UPDATE ON Encaminhamento "
                                     "FOR EACH ROW EXECUTE FUNCTION recusa_enc()"));
    } else {
        // The other engine's syntax takes a single event per trigger, so the loop makes two,
        // recusa_enc_INSERT and recusa_enc_UPDATE. One arg() call fills both places where %1
        // stands, the trigger's name and its event.
        for (const char *event : {"INSERT", "UPDATE"})
            Database::run(QStringLiteral("CREATE TRIGGER recusa_enc_%1 BEFORE %1 ON Encaminhamento "
                                         "WHEN NEW.setor = 'RECUSADO' BEGIN SELECT RAISE(ABORT, 'setor recusado'); END")
                              .arg(QString::fromLatin1(event)));
    }
}

} // namespace

// Each test gets a new database from init(), adds the referrals it needs, opens the window with
// openWindow() and works its real controls, then compares what the window shows with what stored()
// reads back. Message boxes are answered from a queue, so a test queues its answers before the
// click that raises the boxes and reads afterwards what was shown. The referrals go in before the
// window opens, because it reads its rows on opening.
class TestFrmEncaminhamento : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // A QPointer turns null by itself when the window is destroyed. escape() and
    // leavingWhileAdding() depend on that to see the window close; a plain pointer would be left
    // dangling and could not be tested.
    QPointer<frmEncaminhamento> m_form;

    // Opens the session and then the window through the menu commands, as the shell does. It
    // returns null when the session does not open or the window is missing or of another type, so
    // callers wrap it in QVERIFY and stop there.
    frmEncaminhamento *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmEncaminhamento *>(
            MenuCommands::openWindow(QStringLiteral("frmEncaminhamento"), MenuCommands::Show::Focus));
        // QApplication::focusWidget() is null while the application has no active window, so the
        // focus checks need the main window active first. The result of the wait is dropped: a
        // window that fails to activate shows up later, as an empty name from focused().
        if (m_form) {
            m_main->activateWindow();
            (void)QTest::qWaitForWindowActive(m_main);
        }
        return m_form;
    }

    // The justification shares the index range of the text boxes but is a multi-line editor with
    // its own accessor and its own way of giving its text. The branch here lets the tests loop
    // over the indices without treating it apart.
    QString txt(int index) const
    {
        return index == Justificativa ? m_form->justificativa()->toPlainText() : m_form->txtFields(index)->text();
    }
    // displayText() keeps the blank positions of the mask, which is what lets an empty date be
    // compared with Vazia.
    QString data(int index) const { return m_form->MaskEdBox1(index)->displayText(); }
    // Taken from the recordset and not from the number box, because during an addition that box
    // can still carry the number of the row shown before. With no current value the conversion
    // gives 0.
    int shownId() const { return m_form->recordset()->value(QStringLiteral("id")).toInt(); }
    QString focused() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }
    // Calls the toolbar's handler directly with the button's key, so the string must match the key
    // exactly, accent included, as in "Avançar".
    void toolbar(const QString &button) { m_main->toolbarPadrao()->ToolbarPadrao_ButtonClick(button); }

    // Chooses a row by its code, as the operator would with the mouse. Setting the index in code
    // does not emit activated(), which Qt reserves for a user's choice, so the signal is emitted
    // by hand; without it the copies that follow a choice would not be made.
    static void pick(BoundChooser *chooser, const QVariant &code)
    {
        const int row = chooser->rowsModel()->find(code);
        // A failing QVERIFY2 leaves pick() and not the test that called it. The test is marked as
        // failed but runs on, so the first message reported is the one to trust when later checks
        // fail as well.
        QVERIFY2(row >= 0, qPrintable(code.toString()));
        chooser->setCurrentIndex(row);
        emit chooser->activated(row);
    }

    // "&Novo" with the doctor, ALFA and ANA SOUZA chosen.
    void fillNew()
    {
        // Must be called while browsing, since during an addition or an edit the same button is
        // "&Cancelar". The order of the picks matters too: the employee list is empty until a
        // company is chosen, and a company pick clears the employee's copies.
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        pick(m_form->listMedicos(), Fixture::World::DraBeatriz);
        pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        pick(m_form->cboFuncionarioSel(), 1);
    }

private slots:
    // Qt Test reads this as the global data table and runs every test function once per row in it,
    // multiplied by the function's own data rows. That is how the same tests run against each
    // engine, and why refuseSector() has to ask which one is in use.
    void initTestCase_data() { TestDb::addEngines(); }

    // Runs once, before the first init(), so the iteration count is already set when the fixtures
    // and sessions begin.
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    // Runs before each test function and again before each of its data rows, so no row sees what
    // another one stored. The steps build on one another: the empty database, the starting tables,
    // the companies, doctors and employees, and last the additions of this test class.
    void init()
    {
        // The seams are reset before the clock is fixed and before a test queues an answer, so
        // nothing left over from the test before can answer a box in this one.
        resetSeams();
        Clock::setFixed(Agora);
        // The operator's name appears in the question asked on leaving, "Sr(a). ADMINISTRADOR",
        // which two of the tests compare word for word.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Fixture::buildWorld();
        // A fourth employee of ALFA who has a CPF, an RG and a birth date, so that one pick can
        // show the three copies being made. The employee count of 4 in novoDefaults() includes
        // him.
        Fixture::addEmployee(4, Fixture::World::Alfa, QStringLiteral("DIEGO NUNES"),
                             {{QStringLiteral("CPF"), QStringLiteral("444.444.444-44")},
                              {QStringLiteral("rg"), QStringLiteral("44.444.444-4")},
                              {QStringLiteral("data_nasc"), QDate(1985, 4, 9)}});
        addLaboratories();
    }

    // The main window is closed with the session, and since m_main is a plain pointer it is set to
    // null by hand; m_form needs no such step.
    void cleanup()
    {
        closeSession();
        m_main = nullptr;
    }

    // The menu entry opens the window on an empty table: browsing, every button enabled; "&Editar" does
    // nothing and "&Apagar" asks and then reports the missing row.
    void opensOnAnEmptyTable()
    {
        // This test goes through the menu entry's own name instead of openWindow(), which names
        // the window directly, and then finds the window among the main window's children. It
        // therefore also covers the link between the entry and the window.
        QVERIFY(openSession(m_main));
        QVERIFY(MenuCommands::run(QStringLiteral("mnFinanceiro_23")));
        m_form = qobject_cast<frmEncaminhamento *>(m_main->childWindow(QStringLiteral("frmEncaminhamento")));
        QVERIFY(m_form);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Encaminhamento Externo"));
        QVERIFY(isBrowsing(m_form));
        QStringList buttons;
        for (QPushButton *b : m_form->picButtons()->findChildren<QPushButton *>()) {
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
            buttons << b->text();
        }
        QCOMPARE(buttons.size(), 5);
        QCOMPARE(m_form->btGerarGuia()->text(), QStringLiteral("&Gerar Guia"));
        QCOMPARE(txt(Numero), QString());
        QCOMPARE(data(DataExame), Vazia);
        // With no referral shown there is no company, hence no employees to list, while the lists
        // that depend on no other choice are filled already: the three companies, the three
        // doctors and the two laboratories of addLaboratories().
        QCOMPARE(m_form->cboFuncionarioSel()->count(), 0);
        QCOMPARE(m_form->cboEmpresaSel()->count(), 3);
        QCOMPARE(m_form->listMedicos()->count(), 3);
        QCOMPARE(m_form->cboLaboratorio()->count(), 2);
        // The element type is spelled out because the accessors return pointers to different
        // widget classes, and a braced list of mixed pointer types has no type the compiler could
        // deduce. One control of each kind stands for the rest.
        for (QWidget *w : std::initializer_list<QWidget *>{m_form->txtFields(Cpf), m_form->MaskEdBox1(Nascimento),
                                                           m_form->chkFinalidade(0), m_form->listMedicos(),
                                                           m_form->cboLaboratorio(), m_form->justificativa(),
                                                           m_form->lblLabels(14)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // The hidden names beneath the lists, and the boxes fitted to their columns.
        QVERIFY(m_form->txtFields(EmpresaNome)->isHidden());
        // isHidden() tells whether the box itself was hidden, which isVisible() would not: that is
        // also false for a box whose parent is not on screen.
        QVERIFY(m_form->txtFields(FuncionarioNome)->isHidden());
        QVERIFY(m_form->txtFields(LabNome)->isHidden());
        QCOMPARE(m_form->txtFields(Cpf)->maxLength(), TamanhoMaximo(Cpf));
        // Without this check, a width of 0 on both sides would satisfy the comparison above.
        QVERIFY(TamanhoMaximo(Cpf) > 0);

        // With no row to edit, the click must leave the window browsing and raise no box; the
        // count of 2 checked after the delete would be 3 otherwise.
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        // The answers are used up in the order queued: Yes for the question, Ok for the error that
        // follows it.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                  QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
        // The second box is compared piece by piece because its description is not pinned down
        // here; the text is checked just as far as "Descrição: ".
        QCOMPARE(MessageBoxes::shown().at(1).icon, MsgIcon::Critical);
        QVERIFY(MessageBoxes::shown().at(1).text.startsWith(QStringLiteral("Código do Erro: 3021\nDescrição: ")));
        QVERIFY(isBrowsing(m_form));
    }

    // Referrals 3, 7 and 12: the lowest shown, as stored, with its copies, doctor and laboratory; a row of
    // Nulls shows blank boxes, no tick and no choice.
    void showsStoredRows()
    {
        // The marks hold 1, -1 and 2 on purpose. The checks below expect 1 and -1 to tick their
        // boxes, and box 2 to stay clear with 2 stored in fin_retorno_trabalho, so a change from
        // "not zero" to "ticked" would be caught here.
        addReferral(3, {{QStringLiteral("rg"), QStringLiteral("11.111.111-1")},
                        {QStringLiteral("nascimento"), QDate(1990, 3, 15)},
                        {QStringLiteral("funcao"), QStringLiteral("SOLDADORA")},
                        {QStringLiteral("fin_periodico"), -1},
                        {QStringLiteral("fin_retorno_trabalho"), 2},
                        {QStringLiteral("exm_outro"), 1},
                        {QStringLiteral("exm_outro_desc"), QStringLiteral("TGO")},
                        {QStringLiteral("justificativa"), QStringLiteral("LINHA 1\nLINHA 2")},
                        {QStringLiteral("lab_endereco"), QStringLiteral("AV. BRASIL, 500")},
                        {QStringLiteral("prazo_dias"), QStringLiteral("10")}});
        addReferral(7);
        // Inserted directly and not through addReferral(), whose defaults would fill the columns
        // that must stay empty for this row.
        Fixture::insertRow(Tabela, {{QStringLiteral("id"), 12}});
        QVERIFY(openWindow());
        // The number box pads the id with zeros to five digits, and the rows are ordered by id, so
        // the window opens on 3 although 7 and 12 are stored as well.
        QCOMPARE(txt(Numero), QStringLiteral("00003"));
        QCOMPARE(m_form->listMedicos()->currentText(), QStringLiteral("DR. ANTONIO"));
        QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("ALFA LTDA"));
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("ANA SOUZA"));
        QCOMPARE(txt(EmpresaCodigo), QStringLiteral("1"));
        QCOMPARE(txt(Rg), QStringLiteral("11.111.111-1"));
        QCOMPARE(data(Nascimento), QStringLiteral("15/03/1990"));
        QCOMPARE(data(DataExame), QStringLiteral("20/11/2026"));
        // prazo_data was left out of the row while prazo_dias was given, so the two halves of the
        // deadline are seen to be shown independently.
        QCOMPARE(data(PrazoData), Vazia);
        QVERIFY(m_form->chkFinalidade(0)->isChecked());
        QVERIFY(m_form->chkFinalidade(1)->isChecked());
        QVERIFY(!m_form->chkFinalidade(2)->isChecked());
        QVERIFY(m_form->chkComplementar(10)->isChecked());
        QCOMPARE(txt(ExmOutroDesc), QStringLiteral("TGO"));
        QCOMPARE(txt(Justificativa), QStringLiteral("LINHA 1\nLINHA 2"));
        QCOMPARE(m_form->cboLaboratorio()->currentText(), QStringLiteral("LAB CENTRAL LTDA"));
        QCOMPARE(txt(LabNome), QStringLiteral("LAB CENTRAL LTDA"));
        QCOMPARE(txt(LabEndereco), QStringLiteral("AV. BRASIL, 500"));
        QCOMPARE(txt(PrazoDias), QStringLiteral("10"));
        // The doctors' set stands on the doctor shown, for the guide's CRM.
        QCOMPARE(m_form->adoMedicos()->value(QStringLiteral("CodMedico")).toInt(), Fixture::World::DrAntonio);

        // The toolbar's moves show the row moved to.
        toolbar(QStringLiteral("Ultimo"));
        // From row 3 to row 12, all that row 3 had filled must go blank. A control that skipped
        // Nulls would still show ANA SOUZA's data under number 00012.
        QCOMPARE(txt(Numero), QStringLiteral("00012"));
        QCOMPARE(m_form->listMedicos()->currentIndex(), -1);
        QCOMPARE(m_form->cboEmpresaSel()->currentIndex(), -1);
        // The laboratory chooser can hold a typed name that is in no list row, so its text is
        // checked here and not just its index.
        QCOMPARE(m_form->cboLaboratorio()->currentText(), QString());
        QCOMPARE(txt(Cpf), QString());
        QCOMPARE(data(DataExame), Vazia);
        QVERIFY(!m_form->chkFinalidade(0)->isChecked());
        toolbar(QStringLiteral("Voltar"));
        // The row before 12 is 7, not 11: the moves follow the stored rows and not the numbers.
        QCOMPARE(txt(Numero), QStringLiteral("00007"));
        QCOMPARE(txt(Setor), QStringLiteral("SETOR 7"));

        // "&Editar" and "&Salvar" after a move write to the row shown.
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        // "&Editar" puts the focus where "&Novo" does, on the first control to fill in.
        QCOMPARE(focused(), QStringLiteral("listMedicos"));
        m_form->txtFields(Funcao)->setText(QStringLiteral("MONTADORA"));
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        // Row 7 was reached by moving and is not the one the window opened on. The checks show the
        // new job in 7, its untouched sector and tick kept, and row 3 left alone, so the save
        // followed the current row.
        QCOMPARE(stored(7).value(QStringLiteral("funcao")).toString(), QStringLiteral("MONTADORA"));
        QCOMPARE(stored(7).value(QStringLiteral("setor")).toString(), QStringLiteral("SETOR 7"));
        QCOMPARE(stored(3).value(QStringLiteral("funcao")).toString(), QStringLiteral("SOLDADORA"));
        QCOMPARE(stored(7).value(QStringLiteral("fin_admissional")).toInt(), 1);
    }

    // "&Novo": every field empty but the number, no tick, today's exam date, blank birth and attendance
    // dates, no employees listed until a company is chosen, the focus on the doctor list.
    void novoDefaults()
    {
        // The row has a second tick and an attendance date so that "&Novo" has something to clear.
        // On an empty table the blank boxes would prove nothing.
        addReferral(5, {{QStringLiteral("fin_demissional"), 1}, {QStringLiteral("prazo_data"), QDate(2026, 12, 1)}});
        QVERIFY(openWindow());
        // ALFA's four employees, listed because the referral shown belongs to ALFA. The same count
        // must be 0 after "&Novo", which shows that the list was emptied and not merely
        // deselected.
        QCOMPARE(m_form->cboFuncionarioSel()->count(), 4);
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        // The number of the referral shown before stays in the box until the new one is saved. The
        // loop below starts at 1 to pass over it and goes up to the justification, the last of the
        // text indices.
        QCOMPARE(txt(Numero), QStringLiteral("00005"));
        for (int i = 1; i <= Justificativa; ++i)
            QVERIFY2(txt(i).isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(data(DataExame), QStringLiteral("17/12/2026"));
        QCOMPARE(data(Nascimento), Vazia);
        QCOMPARE(data(PrazoData), Vazia);
        for (int i = 0; i < QuantasFinalidades; ++i)
            QVERIFY(!m_form->chkFinalidade(i)->isChecked());
        QCOMPARE(m_form->cboFuncionarioSel()->count(), 0);
        QCOMPARE(m_form->listMedicos()->currentIndex(), -1);
        QCOMPARE(m_form->cboLaboratorio()->currentText(), QString());
        QCOMPARE(focused(), QStringLiteral("listMedicos"));
        QVERIFY(m_form->txtFields(Cpf)->isEnabled());
        QVERIFY(m_form->chkComplementar(10)->isEnabled());
        // The code boxes take digits only.
        typeInto(m_form->txtFields(EmpresaCodigo), QStringLiteral("1a2"));
        // The letter is dropped and the digits around it are kept, so the entry is filtered and
        // not refused whole.
        QCOMPARE(txt(EmpresaCodigo), QStringLiteral("12"));
        // The justification stops at its column's width.
        m_form->justificativa()->setPlainText(QString(600, QLatin1Char('x')));
        QCOMPARE(txt(Justificativa).size(), TamanhoMaximo(Justificativa));
    }

    // A company pick copies its code and name and clears the employee's copies, not the sector and job;
    // an employee pick copies within the company chosen (the same code names another person elsewhere).
    void companyAndEmployeeChoosers()
    {
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        QCOMPARE(txt(EmpresaCodigo), QStringLiteral("1"));
        QCOMPARE(txt(EmpresaNome), QStringLiteral("ALFA LTDA"));
        QStringList names;
        for (int i = 0; i < m_form->cboFuncionarioSel()->count(); ++i)
            names << m_form->cboFuncionarioSel()->itemText(i);
        // The list holds the employees of ALFA alone; BETA's DANIEL ROCHA, who also has code 1,
        // must not be in it.
        QCOMPARE(names, (QStringList{QStringLiteral("ANA SOUZA"), QStringLiteral("BRUNO LIMA"), QStringLiteral("CARLA DIAS"),
                                     QStringLiteral("DIEGO NUNES")}));
        pick(m_form->cboFuncionarioSel(), 4);
        QCOMPARE(txt(FuncionarioCodigo), QStringLiteral("4"));
        QCOMPARE(txt(FuncionarioNome), QStringLiteral("DIEGO NUNES"));
        QCOMPARE(txt(Cpf), QStringLiteral("444.444.444-44"));
        QCOMPARE(txt(Rg), QStringLiteral("44.444.444-4"));
        QCOMPARE(data(Nascimento), QStringLiteral("09/04/1985"));
        // Typed by hand before the company changes, so that the checks after the next pick can
        // tell entries that must survive from copies that must be cleared.
        typeInto(m_form->txtFields(Setor), QStringLiteral("SOLDA"));
        typeInto(m_form->txtFields(Funcao), QStringLiteral("SOLDADOR"));

        pick(m_form->cboEmpresaSel(), Fixture::World::Beta);
        QCOMPARE(txt(EmpresaNome), QStringLiteral("BETA LTDA"));
        // Employee 4 belongs to ALFA. Were his code or his name kept beside BETA, the referral
        // would join a person to a company that does not employ him.
        QCOMPARE(m_form->cboFuncionarioSel()->currentIndex(), -1);
        for (int i : {int(FuncionarioCodigo), int(FuncionarioNome), int(Cpf), int(Rg)})
            QVERIFY2(txt(i).isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(data(Nascimento), Vazia);
        QCOMPARE(txt(Setor), QStringLiteral("SOLDA"));
        QCOMPARE(txt(Funcao), QStringLiteral("SOLDADOR"));
        QCOMPARE(m_form->cboFuncionarioSel()->count(), 2);

        // Employee 1 of BETA, not of ALFA.
        pick(m_form->cboFuncionarioSel(), 1);
        // Code 1 is ANA SOUZA in ALFA and DANIEL ROCHA in BETA, so a lookup by code alone could
        // bring the wrong person. His CPF is not on file, and the box must come out empty.
        QCOMPARE(txt(FuncionarioNome), QStringLiteral("DANIEL ROCHA"));
        QCOMPARE(txt(Cpf), QString());

        // An employee without a birth date: the box stays blank.
        pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        pick(m_form->cboFuncionarioSel(), 2);
        QCOMPARE(txt(FuncionarioNome), QStringLiteral("BRUNO LIMA"));
        QCOMPARE(data(Nascimento), Vazia);

        // An employee gone from the register since the list was read.
        Database::run(QStringLiteral("DELETE FROM Cadastro_Funcionario WHERE Empresa = 1 AND Cod_Func = 3"));
        // The employee list is not read again after the delete, so pick() still finds code 3 in
        // it; it is the lookup of the employee's data that finds no row and raises the box
        // answered here.
        MessageBoxes::answer(MsgResult::Ok);
        pick(m_form->cboFuncionarioSel(), 3);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, Atencao, QStringLiteral("Funcionário não cadastrado!"));
        // The code chosen stays, but the name and the birth date are blank: BRUNO LIMA's name,
        // shown until this pick, must not remain beside code 3.
        QCOMPARE(txt(FuncionarioCodigo), QStringLiteral("3"));
        QCOMPARE(txt(FuncionarioNome), QString());
        QCOMPARE(data(Nascimento), Vazia);
    }

    // A typed laboratory is the name alone; a picked one brings its address and phone, and a provider
    // without a phone leaves the phone box as it was.
    void laboratory()
    {
        QVERIFY(openWindow());
        fillNew();
        BoundChooser *lab = m_form->cboLaboratorio();
        typeInto(m_form->txtFields(LabEndereco), QStringLiteral("RUA X, 1"));
        // The typed name begins like both listed ones, "LAB CENTRAL LTDA" and "LAB NORTE LTDA", so
        // this also shows that typing does not slip into choosing a listed provider. Upper and
        // lower case are kept as typed.
        lab->lineEdit()->setFocus();
        QTest::keyClicks(lab->lineEdit(), "Lab Vila Nova");
        QCOMPARE(txt(LabNome), QStringLiteral("Lab Vila Nova"));
        QCOMPARE(txt(LabEndereco), QStringLiteral("RUA X, 1"));
        // An invalid bound value means that no provider is chosen, whatever text the chooser
        // shows.
        QVERIFY(!lab->boundValue().isValid());

        pick(lab, LabCentral);
        QCOMPARE(txt(LabNome), QStringLiteral("LAB CENTRAL LTDA"));
        QCOMPARE(txt(LabEndereco), QStringLiteral("AV. BRASIL, 500"));
        QCOMPARE(txt(LabTelefone), QStringLiteral("(19) 3000-5000"));
        pick(lab, LabNorte);
        QCOMPARE(txt(LabEndereco), QStringLiteral("RUA NORTE, 8"));
        // The address changed with the second pick while the phone is still LAB CENTRAL's, since
        // LAB NORTE brings none to put in its place.
        QCOMPARE(txt(LabTelefone), QStringLiteral("(19) 3000-5000"));

        // Typing over a pick: the name typed, no provider bound.
        lab->lineEdit()->selectAll();
        QTest::keyClicks(lab->lineEdit(), "OUTRO LAB");
        QVERIFY(!lab->boundValue().isValid());
        typeInto(m_form->txtFields(Cpf), QStringLiteral("111.111.111-11"));
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(stored(shownId()).value(QStringLiteral("lab_nome")).toString(), QStringLiteral("OUTRO LAB"));
        // After the save the window shows the stored row, and the name must come back from
        // lab_nome, as no provider in the list carries it.
        QCOMPARE(lab->currentText(), QStringLiteral("OUTRO LAB"));
    }

    // The save's refusals in order, each with its focus, writing nothing.
    void refusals_data()
    {
        // `step` says how far the form is filled in before the save: 0 leaves it as "&Novo" left
        // it, and each number up to 3 adds one more choice. The rows thus follow the order in
        // which the save checks its fields, each failing at the first one not yet satisfied.
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no doctor") << 0 << "O campo 'Médico' não pode ficar vazio!" << "listMedicos";
        QTest::newRow("no company") << 1 << "O campo 'Empresa' não pode ficar vazio!" << "cboEmpresaSel";
        QTest::newRow("no employee") << 2 << "O campo 'Nome do funcionário' não pode ficar vazio!" << "cboFuncionarioSel";
        QTest::newRow("CPF of blanks") << 3 << "O campo 'CPF' não pode ficar vazio!" << "txtFields_5";
        QTest::newRow("31/02") << 4 << "O campo 'Data' está incorreto!" << "MaskEdBox1_1";
        QTest::newRow("blank date") << 5 << "O campo 'Data' está incorreto!" << "MaskEdBox1_1";
    }

    void refusals()
    {
        QFETCH(int, step);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        // The conditions add up. Step 4, for example, picks the doctor, the company and the
        // employee, types a CPF and then spoils the date, so the date is the one thing left for
        // the save to refuse.
        if (step > 0)
            pick(m_form->listMedicos(), Fixture::World::DrAntonio);
        if (step > 1)
            pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        if (step > 2)
            pick(m_form->cboFuncionarioSel(), 2);  // BRUNO LIMA has no CPF
        if (step > 3)
            m_form->txtFields(Cpf)->setText(QStringLiteral("222.222.222-22"));
        if (step == 4)
            m_form->MaskEdBox1(DataExame)->setText(QStringLiteral("31/02/2026"));
        if (step == 5)
            m_form->MaskEdBox1(DataExame)->clear();
        // Step 3 stops short of the valid CPF above and enters three blanks, which must count as
        // empty although the box has text in it.
        if (step == 3)
            m_form->txtFields(Cpf)->setText(QStringLiteral("   "));
        // The focus is moved to a box that no refusal points at, so the name found after the click
        // can only be there because the refusal moved it.
        m_form->txtFields(Setor)->setFocus();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        // These refusals come in a box without icon or title, unlike the "Atenção!" boxes
        // elsewhere in the window.
        expectBox(0, MsgIcon::None, QString(), message);
        QCOMPARE(focused(), focus);
        QVERIFY(isAltering(m_form));
        QCOMPARE(referralCount(), 0);
    }

    // A new referral saved: browsing, its number shown, every entry stored as the window held it.
    void savesANewReferral()
    {
        QVERIFY(openWindow());
        fillNew();
        // On an empty table there is no earlier number to keep, so the box is blank here, where
        // novoDefaults() finds 00005.
        QCOMPARE(txt(Numero), QString());
        m_form->MaskEdBox1(Nascimento)->clear();
        // Two cases of blanks: "  SOLDA " is stored with its outer blanks as typed, while an entry
        // of nothing but blanks is stored as Null, as the checks on setor and funcao show.
        typeInto(m_form->txtFields(Setor), QStringLiteral("  SOLDA "));
        typeInto(m_form->txtFields(Funcao), QStringLiteral("   "));
        m_form->chkFinalidade(1)->setChecked(true);
        m_form->chkComplementar(3)->setChecked(true);
        typeInto(m_form->txtFields(ExmOutroDesc), QStringLiteral("TGO"));
        typeInto(m_form->justificativa(), QStringLiteral("EXPOSICAO A RUIDO"));
        typeInto(m_form->txtFields(PrazoDias), QStringLiteral("10"));
        m_form->MaskEdBox1(PrazoData)->setText(QStringLiteral("20/12/2026"));
        // Clears the record of boxes, so the count after the click speaks for the save alone.
        MessageBoxes::reset();
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        QVERIFY(!m_form->txtFields(Cpf)->isEnabled());
        QCOMPARE(referralCount(), 1);
        const int id = shownId();
        QVERIFY(id > 0);
        // The id comes from the save, so the expected number is built from it: five places, base
        // ten, filled with zeros, which turns 1 into "00001".
        QCOMPARE(txt(Numero), QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0')));
        const QVariantMap row = stored(id);
        QCOMPARE(row.value(QStringLiteral("codigo_medico")).toInt(), Fixture::World::DraBeatriz);
        QCOMPARE(row.value(QStringLiteral("empresa_codigo")).toInt(), Fixture::World::Alfa);
        QCOMPARE(row.value(QStringLiteral("empresa_nome")).toString(), QStringLiteral("ALFA LTDA"));
        QCOMPARE(row.value(QStringLiteral("funcionario_codigo")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("funcionario_nome")).toString(), QStringLiteral("ANA SOUZA"));
        QCOMPARE(row.value(QStringLiteral("cpf")).toString(), QStringLiteral("111.111.111-11"));
        // The birth date was cleared by hand after the employee pick. A blank date goes to the
        // database as Null, which is read back as an invalid value.
        QVERIFY(!row.value(QStringLiteral("nascimento")).isValid());
        QCOMPARE(row.value(QStringLiteral("data_exame")).toDate(), QDate(2026, 12, 17));
        QCOMPARE(row.value(QStringLiteral("setor")).toString(), QStringLiteral("  SOLDA "));
        QVERIFY(!row.value(QStringLiteral("funcao")).isValid());
        QCOMPARE(row.value(QStringLiteral("fin_periodico")).toInt(), 1);
        // A box left clear is stored as 0 and not as Null, unlike an empty text.
        QCOMPARE(row.value(QStringLiteral("fin_admissional")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("exm_espirometria")).toInt(), 1);
        // The description was typed without its tick. The save keeps both as they stand: 0 in the
        // mark and "TGO" in the text, neither setting nor clearing the other.
        QCOMPARE(row.value(QStringLiteral("exm_outro")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("exm_outro_desc")).toString(), QStringLiteral("TGO"));
        QCOMPARE(row.value(QStringLiteral("justificativa")).toString(), QStringLiteral("EXPOSICAO A RUIDO"));
        QCOMPARE(row.value(QStringLiteral("prazo_data")).toDate(), QDate(2026, 12, 20));
        QCOMPARE(row.value(QStringLiteral("prazo_dias")).toString(), QStringLiteral("10"));
        QVERIFY(!row.value(QStringLiteral("lab_nome")).isValid());
    }

    // A save the database refuses: the data-error message, the mode, the entries and the pending row kept;
    // corrected, it saves once.
    void refusedSaveKeepsModeAndEntries_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("new") << true;
        QTest::newRow("edit") << false;
    }

    void refusedSaveKeepsModeAndEntries()
    {
        QFETCH(bool, adding);
        // Put in place before the row and the window. The sector of addReferral(1), "SETOR 1",
        // passes the rule, so the edit case starts from a row that was accepted.
        refuseSector();
        if (!adding)
            addReferral(1);
        QVERIFY(openWindow());
        if (adding)
            fillNew();
        else
            m_form->cmdUpdate()->click();
        typeInto(m_form->txtFields(Setor), QStringLiteral("RECUSADO"));
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        // The error number is not compared, since it may differ from one engine to the other; the
        // words of the trigger must come through in the description.
        QVERIFY2(box.text.startsWith(QStringLiteral("Código do Erro: ")), qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("setor recusado")));
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(Setor), QStringLiteral("RECUSADO"));
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("ANA SOUZA"));
        // A refused addition leaves the table empty, while a refused edit leaves its one row in
        // place.
        QCOMPARE(referralCount(), adding ? 0 : 1);
        typeInto(m_form->txtFields(Setor), QStringLiteral("ACEITO"));
        MessageBoxes::reset();
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(referralCount(), 1);
        // Together with the count of 1 above, this shows that the second save used the pending row
        // again: the addition was not stored twice, and the edit changed its row instead of adding
        // another.
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Encaminhamento WHERE setor = 'ACEITO'")).value(0), 1);
    }

    void deleting_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("after");
        // `after` is the id expected on screen once `target` is gone, with 0 for no row left.
        // Deleting the last row falls back to the one before it, and deleting one in the middle
        // shows the one that follows.
        QTest::newRow("the only row") << 1 << 1 << 0;
        QTest::newRow("last of three") << 3 << 3 << 2;
        QTest::newRow("middle of three") << 3 << 2 << 3;
    }

    void deleting()
    {
        QFETCH(int, count);
        QFETCH(int, target);
        QFETCH(int, after);
        for (int id = 1; id <= count; ++id)
            addReferral(id);
        QVERIFY(openWindow());
        // The window opens on id 1, so target 3 takes two moves. The bound on moves ends the loop
        // even if the toolbar does not advance, and the comparison after it then reports the wrong
        // row.
        for (int moves = 0; shownId() != target && moves < count; ++moves)
            toolbar(QStringLiteral("Avançar"));
        QCOMPARE(shownId(), target);
        // One answer for the question and one for the notice of success.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                  QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
        expectBox(1, MsgIcon::Information, Atencao, QStringLiteral("Registro excluído com sucesso!"));
        QCOMPARE(referralCount(), count - 1);
        QVERIFY(isBrowsing(m_form));
        // With the table emptied by the delete, "&Apagar" is disabled. This differs from a window
        // opened on an empty table, where opensOnAnEmptyTable() finds the button enabled.
        if (after == 0) {
            QVERIFY(!m_form->cmdDelete()->isEnabled());
            QCOMPARE(txt(Setor), QString());
            QCOMPARE(m_form->cboEmpresaSel()->currentIndex(), -1);
            QVERIFY(!m_form->txtFields(Setor)->isEnabled());
        } else {
            QCOMPARE(shownId(), after);
            QCOMPARE(txt(Numero), QStringLiteral("%1").arg(after, 5, 10, QLatin1Char('0')));
            QCOMPARE(txt(Setor), QStringLiteral("SETOR %1").arg(after));
        }
    }

    // Esc while editing: in a text or date box it cancels and closes, unasked; in the doctor list or a
    // tick box it only cancels.
    void escape_data()
    {
        // Controls are named by their object names, which findChild() looks up in escape();
        // "txtFields_15" is the justification, though it is a different class of widget.
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("closes");
        QTest::newRow("CPF") << "txtFields_5" << true;
        QTest::newRow("justification") << "txtFields_15" << true;
        QTest::newRow("exam date") << "MaskEdBox1_1" << true;
        QTest::newRow("doctor list") << "listMedicos" << false;
        QTest::newRow("tick box") << "chkFinalidade_2" << false;
    }

    void escape()
    {
        QFETCH(QString, control);
        QFETCH(bool, closes);
        addReferral(1);
        QVERIFY(openWindow());
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        // An unsaved change, so that cancelling has something to throw away. It must appear
        // neither in the database nor, if the window stays open, in the box.
        m_form->txtFields(Setor)->setText(QStringLiteral("MUDADO"));
        QWidget *w = m_form->findChild<QWidget *>(control);
        QVERIFY(w);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(stored(1).value(QStringLiteral("setor")).toString(), QStringLiteral("SETOR 1"));
        if (closes) {
            // The window may be destroyed only once the event loop runs, so the check is repeated
            // until the QPointer is null instead of being made at once.
            QTRY_VERIFY(!m_form);
        } else {
            QVERIFY(m_form);
            QVERIFY(isBrowsing(m_form));
            QCOMPARE(txt(Setor), QStringLiteral("SETOR 1"));
        }
    }

    // Enter, Down and Up move between the boxes; the justification keeps them for its lines.
    void textKeys()
    {
        QVERIFY(openWindow());
        fillNew();
        QLineEdit *setor = m_form->txtFields(Setor);
        setor->setFocus();
        // Enter must leave the box without adding to its text, as the two checks that follow show.
        QTest::keyClick(setor, Qt::Key_Return);
        QVERIFY(!setor->hasFocus());
        QVERIFY(setor->text().isEmpty());
        QPlainTextEdit *just = m_form->justificativa();
        just->setFocus();
        // Lets the pending focus events be handled before the keys are sent.
        QCoreApplication::processEvents();
        QTest::keyClicks(just, "A");
        QTest::keyClick(just, Qt::Key_Return);
        QTest::keyClicks(just, "B");
        // Up is sent from the second line, where it moves the cursor to the first. In a
        // single-line box the same key would have moved the focus away.
        QTest::keyClick(just, Qt::Key_Up);
        QCOMPARE(focused(), QStringLiteral("txtFields_15"));
        QCOMPARE(txt(Justificativa), QStringLiteral("A\nB"));
    }

    // "&Sair" while adding asks; No keeps the addition open, Yes closes storing nothing.
    void leavingWhileAdding()
    {
        QVERIFY(openWindow());
        fillNew();
        // The first question is answered No and the second Yes, each queued just before its own
        // click, so the state in between can be checked.
        MessageBoxes::answer(MsgResult::No);
        m_form->cmdQuit()->click();
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"),
                  QStringLiteral("Sr(a). ADMINISTRADOR\nDeseja sair do formulário atual?"), MsgButtons::YesNo);
        QVERIFY(m_form);
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(FuncionarioNome), QStringLiteral("ANA SOUZA"));
        MessageBoxes::answer(MsgResult::Yes);
        m_form->cmdQuit()->click();
        QTRY_VERIFY(!m_form);
        QCOMPARE(referralCount(), 0);
    }

    // Opened by id: that referral alone until the window closes; during an edit the operator is asked
    // first; the employee's exam history opens a referral the same way.
    void abreRegistro()
    {
        addReferral(1);
        addReferral(2);
        addReferral(3);
        QVERIFY(openWindow());
        // Called by window and method name, as code that does not know the window's class would do
        // it; the result tells whether the call was made.
        QVERIFY(WindowCalls::call(m_form, "AbreRegistro", {2}));
        QCOMPARE(m_form->recordset()->recordCount(), 1);
        QCOMPARE(txt(Numero), QStringLiteral("00002"));
        // Referral 3 exists, but the set now holds number 2 alone, so the move to the last row has
        // nowhere else to go.
        toolbar(QStringLiteral("Ultimo"));
        QCOMPARE(txt(Numero), QStringLiteral("00002"));
        QVERIFY(isBrowsing(m_form));

        // No answer is queued here because the window is browsing and there is nothing to lose by
        // changing the referral.
        m_form->AbreRegistro(3);
        m_form->cmdUpdate()->click();
        m_form->txtFields(Setor)->setText(QStringLiteral("EDITADO"));
        MessageBoxes::answer(MsgResult::No);
        m_form->AbreRegistro(1);
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"),
                  QStringLiteral("Sr(a). ADMINISTRADOR\nDeseja sair do formulário atual?"), MsgButtons::YesNo);
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(Setor), QStringLiteral("EDITADO"));
        // The reset drops the box of the refused attempt before the Yes is queued for the second
        // one.
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Yes);
        m_form->AbreRegistro(1);
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(txt(Numero), QStringLiteral("00001"));
        // Answering Yes gives the edit up: "EDITADO" was never saved, and row 3 still has its own
        // sector.
        QCOMPARE(stored(3).value(QStringLiteral("setor")).toString(), QStringLiteral("SETOR 3"));

        // From the exam history of ANA SOUZA of ALFA.
        MessageBoxes::reset();
        GradeLista grid;
        ExamHistory::CarregaGridExames(&grid, 1, Fixture::World::Alfa);
        int line = -1;
        for (int l = 1; l < grid.linhas(); ++l)
            if (grid.chave(l) == 3)
                line = l;
        QVERIFY(line > 0);
        grid.selecionaLinha(line);
        ExamHistory::gridExames_DblClick(&grid);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // The history must reuse the window already open: the child found is the very one in
        // m_form, with its set narrowed to the referral asked for.
        QCOMPARE(m_main->childWindow(QStringLiteral("frmEncaminhamento")), m_form.data());
        QCOMPARE(m_form->recordset()->recordCount(), 1);
        QCOMPARE(txt(Numero), QStringLiteral("00003"));
        QCOMPARE(txt(Setor), QStringLiteral("SETOR 3"));
    }

    // The refreshers: browsing they re-read the lists and show the row as stored; adding they choose.
    void refreshers_data()
    {
        // `empresa` and `funcionario` are the texts expected in the two choosers after the call,
        // and `nome` the one expected in the hidden name box of whichever was refreshed. The
        // hidden box is what shows that the copy followed the choice.
        QTest::addColumn<bool>("browsing");
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<QString>("funcionario");
        QTest::addColumn<QString>("nome");
        QTest::newRow("company, browsing") << true << "empresa" << 9 << "ALFA LTDA" << "ANA SOUZA" << "ALFA LTDA";
        QTest::newRow("company 0, browsing") << true << "empresa" << 0 << "ALFA LTDA" << "ANA SOUZA" << "ALFA LTDA";
        // A different company empties the employee, as a pick by hand does; the next two rows show
        // that naming the company already chosen, or 0, leaves ANA SOUZA in place.
        QTest::newRow("company, adding") << false << "empresa" << 9 << "NOVA LTDA" << "" << "NOVA LTDA";
        QTest::newRow("same company, adding") << false << "empresa" << 1 << "ALFA LTDA" << "ANA SOUZA" << "ALFA LTDA";
        QTest::newRow("company 0, adding") << false << "empresa" << 0 << "ALFA LTDA" << "ANA SOUZA" << "ALFA LTDA";
        QTest::newRow("employee, browsing") << true << "funcionario" << 5 << "ALFA LTDA" << "ANA SOUZA" << "ANA SOUZA";
        QTest::newRow("employee, adding") << false << "funcionario" << 5 << "ALFA LTDA" << "EVA ALVES" << "EVA ALVES";
        QTest::newRow("employee 0, adding") << false << "funcionario" << 0 << "ALFA LTDA" << "ANA SOUZA" << "ANA SOUZA";
        QTest::newRow("other company's employee, adding")
            << false << "funcionario" << 6 << "ALFA LTDA" << "ANA SOUZA" << "ANA SOUZA";
    }

    void refreshers()
    {
        QFETCH(bool, browsing);
        QFETCH(QString, which);
        QFETCH(int, code);
        QFETCH(QString, empresa);
        QFETCH(QString, funcionario);
        QFETCH(QString, nome);
        addReferral(1);
        QVERIFY(openWindow());
        // Added after the window has read its lists, so the new company can appear only if the
        // refresher reads them again. In the setup before openWindow() they would be listed
        // anyway.
        Fixture::addCompany(9, QStringLiteral("NOVA"));
        Fixture::addEmployee(5, Fixture::World::Alfa, QStringLiteral("EVA ALVES"), {{QStringLiteral("CPF"), QStringLiteral("555")}});
        Fixture::addEmployee(6, Fixture::World::Beta, QStringLiteral("FABIO REIS"));
        if (!browsing) {
            fillNew();
            QVERIFY(isAltering(m_form));
        }
        const bool company = which == QLatin1String("empresa");
        if (company)
            QVERIFY(WindowCalls::call(m_form, "AtualizaComboEmpresaEncaminhamento", {code}));
        else
            QVERIFY(WindowCalls::call(m_form, "AtualizaComboFuncionarioEncaminhamento", {code}));
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->cboEmpresaSel()->currentText(), empresa);
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), funcionario);
        QCOMPARE(txt(company ? EmpresaNome : FuncionarioNome), nome);
        // The new company must be in the list after the company refresher and must be missing
        // after the employee one, which reads no companies. Comparing the two booleans covers both
        // cases in one line.
        QCOMPARE(m_form->cboEmpresaSel()->findText(QStringLiteral("NOVA LTDA")) >= 0, company);
        QCOMPARE(isBrowsing(m_form), browsing);
        if (browsing) {
            // "&Editar" then "&Salvar" store the referral as it was.
            m_form->cmdUpdate()->click();
            // The first click opened the edit and this one saves it unchanged. Had the refresher
            // left a chooser on the code it was given, 9 or 5, that code would now be written into
            // the row.
            m_form->cmdUpdate()->click();
            QVERIFY(isBrowsing(m_form));
            const QVariantMap row = stored(1);
            QCOMPARE(row.value(QStringLiteral("empresa_codigo")).toInt(), Fixture::World::Alfa);
            QCOMPARE(row.value(QStringLiteral("empresa_nome")).toString(), QStringLiteral("ALFA LTDA"));
            QCOMPARE(row.value(QStringLiteral("funcionario_codigo")).toInt(), 1);
        }
    }

    // The guide: the body as stored, the marks and the doctor as the window holds them; refusals without
    // a row and without an employee; a referral not saved yet has no number.
    void guide()
    {
        addReferral(42);
        QVERIFY(openWindow());
        // No referral has id 99, so the set is empty and the window has no row, although 42 is
        // stored.
        m_form->AbreRegistro(99);
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!m_form->btGerarGuia_Click());
        expectBox(0, MsgIcon::Information, Atencao, QStringLiteral("Não há encaminhamento selecionado para gerar a guia!"));

        MessageBoxes::reset();
        m_form->AbreRegistro(42);
        // The edit is left unsaved on purpose: the ticks and the doctor changed below exist in the
        // window alone, and the guide must show them.
        m_form->cmdUpdate()->click();
        m_form->chkFinalidade(0)->setChecked(false);
        m_form->chkFinalidade(4)->setChecked(true);
        pick(m_form->listMedicos(), Fixture::World::DrCarlos);
        m_form->txtFields(Setor)->setText(QStringLiteral("NAO SALVO"));
        QVERIFY(m_form->btGerarGuia_Click());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        const rptEncaminhamento *guia = ultimaGuia();
        QVERIFY(guia);
        QCOMPARE(guia->text(QStringLiteral("lblNumero")), QStringLiteral("00042"));
        // Box 0 was ticked in the stored row and cleared here, box 4 the reverse, so the two
        // labels prove that the marks come from the window. The blanks are part of the text,
        // keeping both forms the same width.
        QCOMPARE(guia->text(QStringLiteral("lblFin0")), QStringLiteral("(   ) Admissional"));
        QCOMPARE(guia->text(QStringLiteral("lblFin4")), QStringLiteral("( X ) Demissional"));
        QCOMPARE(guia->text(QStringLiteral("lblMedicoNome")), QStringLiteral("DR. CARLOS"));
        // Making the guide neither saves nor ends the edit.
        QVERIFY(isAltering(m_form));

        // One button serves for "&Cancelar" and "&Novo", according to the mode, so reaching a new
        // referral from an edit takes two clicks.
        m_form->cmdAdd()->click();  // "&Cancelar"
        m_form->cmdAdd()->click();  // "&Novo"
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!m_form->btGerarGuia_Click());
        expectBox(0, MsgIcon::Exclamation, Atencao, QStringLiteral("Selecione um funcionário antes de gerar a guia!"));
        pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        pick(m_form->cboFuncionarioSel(), 1);
        // With an employee chosen the earlier refusal no longer applies, and the click gets as far
        // as the number, which an unsaved referral does not have. The error must be reported in a
        // box and leave the addition as it was.
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!m_form->btGerarGuia_Click());
        expectBox(0, MsgIcon::Critical, QStringLiteral("Erro ao gerar guia"),
                  QStringLiteral("Não foi possível gerar a guia de encaminhamento!\nCódigo do Erro: 94\nDescrição: Uso inválido de Null"));
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(FuncionarioNome), QStringLiteral("ANA SOUZA"));
    }

    // The two "+" buttons: locked while browsing, beside their choosers while adding; the employee "+" refused
    // without a company, and with one the employee window opened adding an employee of that company.
    void plusButtons()
    {
        QVERIFY(openWindow());
        QVERIFY(!m_form->cmdNovaEmpresa()->isEnabled());
        QVERIFY(!m_form->cmdNovoFuncionario()->isEnabled());
        m_form->cmdAdd()->click();
        QVERIFY(m_form->cmdNovaEmpresa()->isEnabled());
        QVERIFY(m_form->cmdNovoFuncionario()->isEnabled());
        // Sharing a parent with the chooser ties each button to the chooser's place in the window,
        // and the focus chain checked below makes Tab go from the company list to its "+".
        QCOMPARE(m_form->cmdNovaEmpresa()->parentWidget(), m_form->cboEmpresaSel()->parentWidget());
        QCOMPARE(m_form->cmdNovoFuncionario()->parentWidget(), m_form->cboFuncionarioSel()->parentWidget());
        QCOMPARE(m_form->cboEmpresaSel()->nextInFocusChain(), m_form->cmdNovaEmpresa());

        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdNovoFuncionario()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Exclamation, QStringLiteral("Atenção!"),
                  QStringLiteral("Selecione uma empresa antes de cadastrar um funcionário!"));
        // The refusal has to come before the employee window is opened, not after.
        QVERIFY(!m_main->childWindow(QStringLiteral("frmFuncionarios")));

        pick(m_form->cboEmpresaSel(), Fixture::World::Beta);
        m_form->cmdNovoFuncionario()->click();
        auto *funcionarios = qobject_cast<frmFuncionarios *>(m_main->childWindow(QStringLiteral("frmFuncionarios")));
        QVERIFY(funcionarios);
        QVERIFY(isAltering(funcionarios));
        // The company is handed on from the referral: BETA is chosen there and must already be
        // chosen in the new employee's form. The enumerator is cast because QCOMPARE wants both
        // sides of the same type.
        QCOMPARE(funcionarios->cboEmpresa()->boundValue().toInt(), int(Fixture::World::Beta));
        // Cancels the addition begun by the "+", so that the employee window is back to browsing
        // before the company button is tried.
        funcionarios->cmdAdd()->click();  // "&Cancelar"

        m_form->cmdNovaEmpresa()->click();
        auto *clientes = qobject_cast<frmClientes *>(m_main->childWindow(QStringLiteral("frmClientes")));
        QVERIFY(clientes);
        QVERIFY(isAltering(clientes));
        clientes->cmdAdd()->click();  // "&Cancelar"
        MessageBoxes::reset();
    }
};

// Supplies the program's main(). The .moc file has to be included after the class, because a
// Q_OBJECT class declared in a .cpp has its generated code compiled in this same unit.
TALVORA_TEST_MAIN(TestFrmEncaminhamento)
#include "tst_frmencaminhamento.moc"
