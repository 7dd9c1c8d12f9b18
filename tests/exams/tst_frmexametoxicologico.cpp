// The toxicology exam window: showing a stored exam as it is, the save's checks and writes (status and first
// save moment against the row as stored), a refused write, the S-2221 button, the choosers with the
// provider's and doctor's copies, the refreshers in each mode, the missing keyboard rules and exit question,
// the toolbar's moves, deleting and opening one exam by id.

#include "exams/frmexametoxicologico.h"
#include "common/boundchooser.h"
#include "common/navigation.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/toolbarpadrao.h"
#include "support/envioemcurso.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

using namespace talvora;
using namespace talvora::test;
using companytest::isAltering;
using companytest::isBrowsing;
using companytest::typeInto;

namespace {

// The fixture helpers take the table name from here, but the raw SQL in examCount, refuseCode and
// several tests spells it out, so a renamed table has to be changed in both places.
const QString Tabela = QStringLiteral("Exame_Toxicologico");
// Title of the window's own success boxes, without accents. The box shown while an event is being
// sent carries "Atenção!" with accents, so eventBeingSent writes that title out instead of using
// this constant.
const QString Atencao = QStringLiteral("Atencao!");
const QString Salvo = QStringLiteral("Registro salvo com sucesso!");
// The moment at which init stops the clock. Tests compare data_cadastro with it for exact
// equality, which a running clock would not allow.
const QDateTime Agora(QDate(2026, 12, 17), QTime(10, 0));

// An exam of ALFA's ANA SOUZA (or as `more` says), complete for the S-2221 event.
void addExam(int id, const QVariantMap &more = {})
{
    // The laboratory's CNPJ and the doctor's CRM and state differ on purpose from what the
    // registers hold (00.000.000/0001-04, CRM-3 and SP). A test that reads 98.765.432/0001-10 on
    // screen therefore knows that it came from the exam's row and not from a fresh lookup.
    QVariantMap row{{QStringLiteral("id"), id},
                    {QStringLiteral("empresa_codigo"), Fixture::World::Alfa},
                    {QStringLiteral("funcionario_codigo"), 1},
                    {QStringLiteral("data_coleta"), QDate(2026, 12, 1)},
                    {QStringLiteral("data_resultado"), QDate(2026, 12, 5)},
                    {QStringLiteral("cod_exame_toxicologico"), QStringLiteral("AB123456789")},
                    {QStringLiteral("prestadora_codigo"), 4},
                    {QStringLiteral("cnpj_lab"), QStringLiteral("98.765.432/0001-10")},
                    {QStringLiteral("nome_medico"), QStringLiteral("DR. CARLOS")},
                    {QStringLiteral("crm_medico"), QStringLiteral("CRM 778899")},
                    {QStringLiteral("uf_crm_medico"), QStringLiteral("MG")},
                    {QStringLiteral("apto"), 1},
                    {QStringLiteral("status_esocial"), QStringLiteral("Pendente")},
                    {QStringLiteral("data_cadastro"), QDateTime(QDate(2026, 12, 2), QTime(8, 0))}};
    // Inserting into the map replaces a key already there, so an entry in `more` wins over the
    // default above. An invalid QVariant() as the value asks for Null in that column; it does not
    // bring the default back.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    Fixture::insertRow(Tabela, row);
}

// Reads the row from the table and not from the window's recordset, so a comparison sees what was
// really written, including changes made behind the window's back.
QVariantMap stored(int id)
{
    return Fixture::storedRow(Tabela, {{QStringLiteral("id"), id}});
}

// Counts the whole table, whatever set the window holds. In abreRegistro the two differ: after a
// save there the window's set has 2 rows while this returns 4.
int examCount()
{
    return TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Exame_Toxicologico")).value(0);
}

// Refuses any exam whose code reads "RECUSADO", as a database constraint would.
void refuseCode()
{
    // Both branches raise the same text, "codigo recusado", which the test looks for in the error
    // box. Creating the trigger does not touch rows already stored, and the default code
    // AB123456789 passes it, so exams can be added before or after this call.
    if (Database::engine() == Engine::PostgreSQL) {
        Database::run(QStringLiteral("CREATE FUNCTION recusa_tox() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                     "IF NEW.cod_exame_toxicologico = 'RECUSADO' THEN RAISE EXCEPTION 'codigo recusado'; END IF; "
                                     "RETURN NEW; END $$"));
        Database::run(QStringLiteral("CREATE TRIGGER recusa_tox BEFORE INSERT OR UPDATE ON Exame_Toxicologico "
                                     "FOR EACH ROW EXECUTE FUNCTION recusa_tox()"));
    } else {
        // A trigger in this dialect names one event, so two are created. arg() replaces both
        // places of %1 at once: "INSERT" gives recusa_tox_INSERT BEFORE INSERT, and the suffix
        // keeps the two names apart.
        for (const char *event : {"INSERT", "UPDATE"})
            Database::run(QStringLiteral("CREATE TRIGGER recusa_tox_%1 BEFORE %1 ON Exame_Toxicologico "
                                         "WHEN NEW.cod_exame_toxicologico = 'RECUSADO' BEGIN SELECT RAISE(ABORT, 'codigo recusado'); END")
                              .arg(QString::fromLatin1(event)));
    }
}

} // namespace

// The slots share the main window and the exam window through two members that are filled when a
// test opens its session. Qt Test runs init before and cleanup after each slot and each data row,
// and the global rows from initTestCase_data multiply them again, so a test must rely on nothing
// left by another.
class TestFrmExameToxicologico : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // A QPointer becomes null by itself once the window is destroyed. The closing test depends on
    // this: it waits for the pointer to turn null to know that the window is gone.
    QPointer<frmExameToxicologico> m_form;

    // Gives null when the session does not open or the window found is of another class, so
    // callers wrap it in QVERIFY before they touch m_form. Tests that look at the main window
    // before the exam window exists call openSession themselves and fill m_form on their own.
    frmExameToxicologico *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmExameToxicologico *>(
            MenuCommands::openWindow(QStringLiteral("frmExameToxicologico"), MenuCommands::Show::Focus));
        return m_form;
    }

    // The id of the current row in the window's set. After a save it is the way to learn the id of
    // a new exam, because the window stays on the row it has just written.
    int shownId() const { return m_form->recordset()->value(QStringLiteral("id")).toInt(); }
    // Calls the toolbar's handler directly with the button's key, so a disabled button would not
    // stop it. Whether a button is enabled has to be checked separately, as
    // activationSwitchesTheToolbarOn does.
    void toolbar(const QString &key) { m_main->toolbarPadrao()->ToolbarPadrao_ButtonClick(key); }

    // Picks an item of a chooser as the operator does: the item becomes current and the pick is reported.
    static void pick(BoundChooser *chooser, const QVariant &code)
    {
        // The row is looked up by code, so the chooser's list must already hold it: an employee
        // can be picked after the company has loaded its list. A failed QVERIFY2 here marks the
        // test as failed but returns from this helper alone, and the calling test runs on.
        const int row = chooser->rowsModel()->find(code);
        QVERIFY2(row >= 0, qPrintable(code.toString()));
        chooser->setCurrentIndex(row);
        // Setting the index from code does not make a combo box emit activated, which Qt keeps for
        // the user's own choice. Without this line the window would show the new item but would
        // neither copy the CNPJ or CRM nor reload the employees.
        emit chooser->activated(row);
    }

    // "&Novo" and the three fields a save demands.
    void fillNew(const QString &coleta = QStringLiteral("03/12/2026"))
    {
        // The window must be browsing here. While an exam is being altered this same button is
        // "&Cancelar" and would drop the entries instead of starting a new exam.
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        // Company first, employee second: a company pick clears the employee and reloads the list,
        // so the reverse order would lose the employee.
        pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        pick(m_form->cboFuncionarioSel(), 2);
        m_form->mebDatas(0)->setText(coleta);
    }

    // "&Salvar" answered; true when the success message came and the window browses.
    bool save()
    {
        // Earlier boxes are dropped so that index 0 below is this save's own box, and the answer
        // is queued before the click because the box is shown while the click is still being
        // handled. Call this while altering: when browsing, the same button is "&Editar".
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        // A refused save also shows one box, so the count alone is not enough. The window stays in
        // altering mode after a refusal, and that is what turns the result to false.
        if (MessageBoxes::shown().size() != 1 || !isBrowsing(m_form))
            return false;
        expectBox(0, MsgIcon::Information, Atencao, Salvo);
        return true;
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        // Runs before each data row too. Seams, search handoff, clock and session are set first,
        // then the database is built from empty: structure, common world, and last the changes
        // that need the world's rows to exist.
        resetSeams();
        SearchHandoff::reset();
        Clock::setFixed(Agora);
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Fixture::buildWorld();
        // One doctor gets a state while DR. ANTONIO has none. Picking them one after the other in
        // providerAndDoctorCopies shows the state box filled with SP and then emptied.
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET UF_CRM = 'SP' WHERE CodMedico = 3"));
        companytest::insertNamed(QStringLiteral("Cadastro_Prestadoras"), 4, QStringLiteral("LAB VIDA"));
        companytest::insertNamed(QStringLiteral("Cadastro_Prestadoras"), 5, QStringLiteral("LAB SEM CNPJ"));
        // The CNPJ is an empty string in the register, not Null. The window must still store Null
        // in the exam when this provider is picked.
        Database::run(QStringLiteral("UPDATE Cadastro_Prestadoras SET CGC_CPF = '' WHERE Emp_Codigo = 5"));
    }

    void cleanup()
    {
        // m_main is a plain pointer and would keep its old address after the session closes, so it
        // is cleared by hand. m_form needs no such step because it is a QPointer.
        closeSession();
        m_main = nullptr;
    }

    // From the menu: the lowest id, shown as stored (the copies of the laboratory and the doctor, not the
    // registers' values of today), every input disabled, the texts without accents.
    void opensOnTheFirstExamAsStored()
    {
        // Exam 7 goes in before exam 3, so opening on 3 shows that the set is ordered by id and
        // not by insertion. Its unfit result and Null result date are used after the move at the
        // end of the test.
        addExam(7, {{QStringLiteral("apto"), 0}, {QStringLiteral("data_resultado"), QVariant()}});
        addExam(3);
        QVERIFY(openSession(m_main));
        QVERIFY(MenuCommands::run(QStringLiteral("mnFinanceiro_25")));
        m_form = qobject_cast<frmExameToxicologico *>(m_main->childWindow(QStringLiteral("frmExameToxicologico")));
        QVERIFY(m_form);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Exame Toxicologico do Motorista - S-2221"));
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(m_form->cmdDelete()->text(), QStringLiteral("A&pagar"));
        QVERIFY(m_form->cmdDelete()->isEnabled());
        QCOMPARE(m_form->cmdGerarXML()->text(), QStringLiteral("Gerar XML eSocial"));
        QVERIFY(m_form->cmdGerarXML()->isEnabled());
        QCOMPARE(shownId(), 3);
        QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("ALFA LTDA"));
        // The remembered company is the one whose employees are loaded, kept as text.
        // companyChooser relies on it to decide whether leaving the chooser has to load the list
        // again.
        QCOMPARE(m_form->empresaLembrada(), QStringLiteral("1"));
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("ANA SOUZA"));
        QCOMPARE(m_form->cboFuncionarioSel()->count(), 3);
        QCOMPARE(m_form->mebDatas(0)->displayText(), QStringLiteral("01/12/2026"));
        QCOMPARE(m_form->mebDatas(1)->displayText(), QStringLiteral("05/12/2026"));
        QCOMPARE(m_form->txtCodExame()->text(), QStringLiteral("AB123456789"));
        QCOMPARE(m_form->cboPrestadora()->currentText(), QStringLiteral("LAB VIDA"));
        QCOMPARE(m_form->txtCnpjLab()->text(), QStringLiteral("98.765.432/0001-10"));
        QCOMPARE(m_form->cboMedico()->currentText(), QStringLiteral("DR. CARLOS"));
        QCOMPARE(m_form->txtCrmMedico()->text(), QStringLiteral("CRM 778899"));
        QCOMPARE(m_form->txtUfCrm()->text(), QStringLiteral("MG"));
        // The index of the option buttons runs against the stored number: apto 1 checks button 0
        // and apto 0 checks button 1. Exam 3 shows the first case and exam 7 the second.
        QVERIFY(m_form->optApto(0)->isChecked());
        QCOMPARE(m_form->txtStatusEsocial()->text(), QStringLiteral("Pendente"));
        for (QWidget *w : std::initializer_list<QWidget *>{m_form->cboEmpresaSel(), m_form->cboFuncionarioSel(),
                                                           m_form->mebDatas(0), m_form->mebDatas(1), m_form->txtCodExame(),
                                                           m_form->cboPrestadora(), m_form->cboMedico(), m_form->optApto(1)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // These four boxes hold values that the window fills in itself, so they are read-only,
        // unlike the inputs above, which are disabled while browsing.
        for (QLineEdit *e : {m_form->txtCnpjLab(), m_form->txtCrmMedico(), m_form->txtUfCrm(), m_form->txtStatusEsocial()})
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
        // The limit fits the default code exactly: AB123456789 is 2 letters and 9 digits, 11
        // characters. Test codes must stay within it or they would be cut when typed.
        QCOMPARE(m_form->txtCodExame()->maxLength(), 11);
        QCOMPARE(m_form->txtUfCrm()->maxLength(), 2);

        toolbar(QStringLiteral("Avançar"));
        QCOMPARE(shownId(), 7);
        // A Null date is shown as the empty mask and not as an empty text, so the comparison uses
        // the form's own constant.
        QCOMPARE(m_form->mebDatas(1)->displayText(), frmExameToxicologico::EmptyDate);
        QVERIFY(m_form->optApto(1)->isChecked());
    }

    void opensOnAnEmptyTable()
    {
        QVERIFY(openWindow());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        // Opened on an empty table, the window disables deletion. This differs from AbreRegistro
        // with an unknown id, which also leaves an empty set but keeps the button enabled.
        QVERIFY(!m_form->cmdDelete()->isEnabled());
        QCOMPARE(m_form->cboEmpresaSel()->currentIndex(), -1);
        QCOMPARE(m_form->cboFuncionarioSel()->count(), 0);
        // "&Editar" without a row does nothing.
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
    }

    // The three checks in order, only the first failure shown, the focus on its field, nothing written.
    void saveRefusals_data()
    {
        // The first two columns say which choosers are filled, the next is the text put in the
        // collection date, and the last two are the expected message and the object name of the
        // field that must hold the focus.
        QTest::addColumn<bool>("empresa");
        QTest::addColumn<bool>("funcionario");
        QTest::addColumn<QString>("coleta");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString empresa = QStringLiteral("O campo 'Empresa' nao pode ficar vazio!");
        const QString funcionario = QStringLiteral("O campo 'Funcionario' nao pode ficar vazio!");
        const QString data = QStringLiteral("A 'Data do exame' esta vazia ou invalida!");
        // All three fields are missing at once, yet the company message alone is expected. This
        // row fixes the company as the first check.
        QTest::newRow("nothing") << false << false << QString() << empresa << "cboEmpresaSel";
        QTest::newRow("no employee") << true << false << QStringLiteral("01/12/2026") << funcionario << "cboFuncionarioSel";
        QTest::newRow("blank date") << true << true << QString() << data << "mebDatas_0";
        // A full ten characters in the right shape that still name no day, so a check for a filled
        // mask alone would let it through.
        QTest::newRow("31 February") << true << true << QStringLiteral("31/02/2026") << data << "mebDatas_0";
        // Only two digits of the year are typed. The date is refused and not read as the year 20
        // or completed to 2020.
        QTest::newRow("partly typed") << true << true << QStringLiteral("01/12/20") << data << "mebDatas_0";
    }

    void saveRefusals()
    {
        QFETCH(bool, empresa);
        QFETCH(bool, funcionario);
        QFETCH(QString, coleta);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(openWindow());
        // Qt reports no focus widget while none of the application's windows is active, so the
        // window is activated and waited for before the focus can be compared.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        m_form->cmdAdd()->click();
        if (empresa)
            pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        if (funcionario)
            pick(m_form->cboFuncionarioSel(), 1);
        m_form->mebDatas(0)->setText(coleta);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::None, QString(), message);
        QVERIFY(isAltering(m_form));
        // The guard turns a missing focus widget into an empty name, so the comparison fails with
        // a readable message instead of crashing.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QCOMPARE(examCount(), 0);
    }

    // A new exam with only what a save demands: the empty boxes are Null, a result date before the collection
    // is accepted, the status "Pendente" and the moment of the first save; saved again, both stay.
    void savesANewExamAndAgain()
    {
        QVERIFY(openWindow());
        fillNew();
        QVERIFY(save());
        QCOMPARE(examCount(), 1);
        const int id = shownId();
        QVariantMap row = stored(id);
        QCOMPARE(row.value(QStringLiteral("empresa_codigo")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("funcionario_codigo")).toInt(), 2);
        QCOMPARE(row.value(QStringLiteral("data_coleta")).toDate(), QDate(2026, 12, 3));
        // An invalid value stands for Null here, so an empty string written by the save would fail
        // this loop. The columns are the ones behind the boxes that fillNew leaves untouched.
        for (const char *column : {"data_resultado", "cod_exame_toxicologico", "prestadora_codigo", "cnpj_lab",
                                   "nome_medico", "crm_medico", "uf_crm_medico"})
            QVERIFY2(!row.value(QString::fromLatin1(column)).isValid(), column);
        // "&Novo" showed the blank row, whose result is "Inapto".
        QCOMPARE(row.value(QStringLiteral("apto")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Pendente"));
        QCOMPARE(row.value(QStringLiteral("data_cadastro")).toDateTime(), Agora);

        // The clock moves one day on, so a second save that wrote the moment again would store 18
        // December and fail the last comparison, which still expects 17 December at 10:00.
        Clock::setFixed(Agora.addDays(1));
        // The status is changed behind the window, which still holds the row it saved. The next
        // save must therefore respect the value in the table and not write "Pendente" back.
        Database::run(QStringLiteral("UPDATE Exame_Toxicologico SET status_esocial = 'Transmitido' WHERE id = ?"), {id});
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        // The collection date is 3 December, so this result date lies one day before it. No check
        // compares the two, and the save must go through.
        m_form->mebDatas(1)->setText(QStringLiteral("02/12/2026"));
        // The leading space and the lower case are deliberate: the code has to be stored exactly
        // as typed, neither trimmed nor turned to upper case. With the space it is 11 characters
        // long and just fits the box.
        typeInto(m_form->txtCodExame(), QStringLiteral(" ab12345678"));
        m_form->optApto(0)->setChecked(true);
        QVERIFY(save());
        row = stored(id);
        QCOMPARE(row.value(QStringLiteral("data_resultado")).toDate(), QDate(2026, 12, 2));
        QCOMPARE(row.value(QStringLiteral("cod_exame_toxicologico")).toString(), QStringLiteral(" ab12345678"));
        QCOMPARE(row.value(QStringLiteral("apto")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Transmitido"));
        QCOMPARE(row.value(QStringLiteral("data_cadastro")).toDateTime(), Agora);
    }

    // The XML manager writes the row's tracking columns while the exam is under edit: the save keeps them,
    // and a status that was blank when the window read the row is not made "Pendente" over them.
    void saveKeepsTrackingWrittenMeanwhile_data()
    {
        // What the window sees when it reads the row. The two blank forms tempt a save to fill in
        // "Pendente"; the third shows that a status already filled is not written back over a
        // newer one either.
        QTest::addColumn<QVariant>("readStatus");
        QTest::newRow("blank when read") << QVariant(QStringLiteral("  "));
        QTest::newRow("Null when read") << QVariant();
        QTest::newRow("Pendente when read") << QVariant(QStringLiteral("Pendente"));
    }

    void saveKeepsTrackingWrittenMeanwhile()
    {
        QFETCH(QVariant, readStatus);
        // The first-save moment starts as Null, so the save has something to fill in. The last
        // comparison expects Agora there, which shows that a stored exam without the moment
        // receives it on its next save.
        addExam(5, {{QStringLiteral("status_esocial"), readStatus}, {QStringLiteral("data_cadastro"), QVariant()}});
        QVERIFY(openWindow());
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        // This runs between "&Editar" and "&Salvar", so the window holds values older than the
        // table's. A save that wrote back its whole row would wipe these columns.
        Database::run(QStringLiteral("UPDATE Exame_Toxicologico SET status_esocial = 'Gerado', xml_enviado = '<evt/>', "
                                     "id_evento_esocial = 'TOX_5_1', protocolo_esocial = 'P-9', data_geracao_esocial = ? "
                                     "WHERE id = 5"),
                      {Agora.addSecs(-60)});
        // A real change to the exam makes the save write something. Reading the new code
        // afterwards proves that the tracking columns survived an actual write and not a skipped
        // one.
        typeInto(m_form->txtCodExame(), QStringLiteral("XY987654321"));
        QVERIFY(save());
        const QVariantMap row = stored(5);
        QCOMPARE(row.value(QStringLiteral("cod_exame_toxicologico")).toString(), QStringLiteral("XY987654321"));
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Gerado"));
        QCOMPARE(row.value(QStringLiteral("xml_enviado")).toString(), QStringLiteral("<evt/>"));
        QCOMPARE(row.value(QStringLiteral("id_evento_esocial")).toString(), QStringLiteral("TOX_5_1"));
        QCOMPARE(row.value(QStringLiteral("protocolo_esocial")).toString(), QStringLiteral("P-9"));
        QCOMPARE(row.value(QStringLiteral("data_geracao_esocial")).toDateTime(), Agora.addSecs(-60));
        QCOMPARE(row.value(QStringLiteral("data_cadastro")).toDateTime(), Agora);
    }

    // A value the database refuses: the data-error message without accents, the mode and the entries kept,
    // nothing stored; corrected, the same exam saves.
    void refusedWriteKeepsModeAndValues_data()
    {
        // The same refusal is tried on an insert and on an update, because the two leave different
        // things behind: no row at all, or the old row unchanged.
        QTest::addColumn<bool>("adding");
        QTest::newRow("new exam") << true;
        QTest::newRow("edit") << false;
    }

    void refusedWriteKeepsModeAndValues()
    {
        QFETCH(bool, adding);
        if (!adding)
            addExam(5);
        // The trigger is in place before the window opens and stays for the rest of the test. The
        // later save succeeds because its code differs, not because the refusal was lifted.
        refuseCode();
        QVERIFY(openWindow());
        if (adding)
            fillNew();
        else
            m_form->cmdUpdate()->click();
        typeInto(m_form->txtCodExame(), QStringLiteral("RECUSADO"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.title, QString());
        // Only the fixed parts of the message are compared: its start, the description label, the
        // raised text and its ending. The error number and the wording around the raised text
        // depend on the database engine.
        QVERIFY2(box.text.startsWith(QStringLiteral("Codigo do Erro: ")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("\nDescricao: ")), qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("codigo recusado")));
        QVERIFY(box.text.endsWith(QStringLiteral("\nSe o erro persistir contate o desenvolvedor do software...")));
        QVERIFY(isAltering(m_form));
        QCOMPARE(m_form->txtCodExame()->text(), QStringLiteral("RECUSADO"));
        QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("ALFA LTDA"));
        // A refused new exam leaves the table empty, while a refused edit leaves the one exam
        // there, whose code is then checked to be the old one.
        QCOMPARE(examCount(), adding ? 0 : 1);
        if (!adding)
            QCOMPARE(stored(5).value(QStringLiteral("cod_exame_toxicologico")).toString(), QStringLiteral("AB123456789"));

        // No new "&Novo" or "&Editar" is clicked: the window is still altering and a corrected
        // value is enough. This also shows that the refused write did not leave the connection
        // unable to write again.
        typeInto(m_form->txtCodExame(), QStringLiteral("CD123456789"));
        QVERIFY(save());
        // The count is 1 in both cases: the new exam was inserted once in spite of two attempts,
        // and the edit updated its row without adding another.
        QCOMPARE(examCount(), 1);
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Exame_Toxicologico WHERE cod_exame_toxicologico = "
                                                 "'CD123456789' AND status_esocial = 'Pendente'"))
                     .value(0),
                 1);
    }

    // The S-2221 button: nothing for an unsaved row; the pending items under their heading; a success,
    // after which the window shows the first row of its set with its new status; a failed build.
    void gerarXmlUnsavedRowDoesNothing()
    {
        // A stored exam exists, so a button that fell back to the row shown before "&Novo" would
        // build its XML and show a box. The count of 0 below rules that out.
        addExam(5);
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        m_form->cmdGerarXML()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isAltering(m_form));
    }

    void gerarXmlShowsPendingItems()
    {
        // Two faults are planted in the exam: a CNPJ of 3 digits where 14 are needed and a
        // doctor's name made of one space, which counts as blank. The third item in the box comes
        // from the employee's record.
        addExam(5, {{QStringLiteral("cnpj_lab"), QStringLiteral("123")}, {QStringLiteral("nome_medico"), QStringLiteral(" ")}});
        QVERIFY(openWindow());
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXML()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        // ANA SOUZA has a CPF but no eSocial registration number.
        expectBox(0, MsgIcon::Exclamation, QStringLiteral("Pendencias"),
                  QStringLiteral("Existem pendencias antes de gerar o XML:\n\n"
                                 "CNPJ do laboratório não preenchido ou inválido (precisa ter 14 dígitos)\n"
                                 "Nome do médico responsável não preenchido\n"
                                 "Matrícula eSocial do funcionário não preenchida\n"));
        // The search covers the whole table by status, so it would also catch another exam marked
        // by mistake.
        QVERIFY(!Fixture::rowExists(Tabela, {{QStringLiteral("status_esocial"), QStringLiteral("Gerado")}}));
    }

    void gerarXmlSucceeds()
    {
        // The event needs the employee's registration number and CPF. Both are set for the whole
        // company because the two exams belong to different employees, 1 and 2.
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET Matricula_eSocial = 'MAT-1' WHERE Empresa = 1"));
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET CPF = '111.444.777-35' WHERE Empresa = 1"));
        addExam(5);
        addExam(6, {{QStringLiteral("funcionario_codigo"), 2}});
        QVERIFY(openWindow());
        // Moving to the second row matters for the browsing step later: only from there can the
        // return to the first row of the set be noticed.
        toolbar(QStringLiteral("Ultimo"));
        QCOMPARE(shownId(), 6);
        // Under an edit not saved, the stored exam is built and the operator's entries stay on screen.
        m_form->cmdUpdate()->click();
        // The box is emptied but not saved. The XML must still contain AB123456789 from the table,
        // and the box must still be empty afterwards.
        m_form->txtCodExame()->clear();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXML()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, Atencao,
                  QStringLiteral("XML do S-2221 gerado com sucesso! Use o Gerenciador de XML e-Social para transmitir."));
        QCOMPARE(stored(6).value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Gerado"));
        QVERIFY(stored(6).value(QStringLiteral("xml_enviado")).toString().contains(QStringLiteral("AB123456789")));
        QVERIFY(isAltering(m_form));
        QCOMPARE(m_form->txtCodExame()->text(), QString());
        // While altering, this button is "&Cancelar", so the click returns to browsing on exam 6
        // instead of starting a new one.
        m_form->cmdAdd()->click();
        QVERIFY(isBrowsing(m_form));

        // Browsing, the set is read again and its first row shown.
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        // Exam 6 is already "Gerado" and is built a second time without complaint. The re-read set
        // then starts at exam 5, which was not built, hence the "Pendente" below.
        m_form->cmdGerarXML()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(shownId(), 5);
        QCOMPARE(m_form->txtStatusEsocial()->text(), QStringLiteral("Pendente"));

        // Opened on one exam, the first row is that exam, with its new status.
        m_form->AbreRegistro(5);
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXML()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(shownId(), 5);
        // The set now holds exam 5 alone, so the re-read ends on the exam just built and its new
        // status can be seen.
        QCOMPARE(m_form->txtStatusEsocial()->text(), QStringLiteral("Gerado"));
    }

    // While the exam's S-2221 is being sent, "Gerar XML eSocial" and "Apagar" change nothing and say why;
    // the exam itself may still be edited and saved. The protocol of the batch then accepted is stored.
    void eventBeingSent_data()
    {
        // Names the button used while the sending is under way. The test body treats "salvar" as a
        // full edit and the other two as a single click that must be refused.
        QTest::addColumn<QString>("comando");
        QTest::newRow("Gerar XML eSocial") << "gerar";
        QTest::newRow("Apagar") << "apagar";
        QTest::newRow("the exam edited and saved") << "salvar";
    }
    void eventBeingSent()
    {
        QFETCH(QString, comando);
        // With registration number and CPF in place the exam could otherwise be built, so the
        // refusal below can come from the sending alone and not from pending items.
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET Matricula_eSocial = 'MAT-1', CPF = '111.444.777-35' "
                                     "WHERE Empresa = 1"));
        addExam(5, {{QStringLiteral("status_esocial"), QStringLiteral("Gerado")},
                    {QStringLiteral("xml_enviado"), QStringLiteral("<evt>guardado</evt>")}});
        // The sending starts before the window opens, so the window reads the row when it is
        // already "Enviando". The object must live until conclui is called near the end of the
        // test.
        EnvioEmCurso envio(Tabela, 5);
        QVERIFY2(envio.iniciado(), qPrintable(envio.mensagem()));
        QVERIFY(openWindow());
        if (comando == QLatin1String("salvar")) {
            m_form->cmdUpdate()->click();
            typeInto(m_form->txtCodExame(), QStringLiteral("XY987654321"));
            QVERIFY(save());
            QCOMPARE(stored(5).value(QStringLiteral("cod_exame_toxicologico")).toString(), QStringLiteral("XY987654321"));
        } else {
            MessageBoxes::answer(MsgResult::Ok);
            (comando == QLatin1String("gerar") ? m_form->cmdGerarXML() : m_form->cmdDelete())->click();
            // For "Apagar" a single box also means that the refusal comes instead of the
            // confirmation question and not after it.
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                      QStringLiteral("O evento está sendo transmitido ou consultado; aguarde a resposta do eSocial."));
            QCOMPARE(examCount(), 1);
        }
        // Checked on all three paths. In the edit path it shows that saving the exam leaves both
        // the status and the XML being sent untouched.
        QCOMPARE(stored(5).value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Enviando"));
        QCOMPARE(stored(5).value(QStringLiteral("xml_enviado")).toString(), QStringLiteral("<evt>guardado</evt>"));

        // The sending is finished after the operator's action, so a save or a refused command in
        // between must not keep the protocol from reaching the row.
        QVERIFY(envio.conclui(QStringLiteral("1.2.TOX")));
        QCOMPARE(stored(5).value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Transmitido"));
        QCOMPARE(stored(5).value(QStringLiteral("protocolo_esocial")).toString(), QStringLiteral("1.2.TOX"));
    }

    void gerarXmlFailedBuild()
    {
        // Only the registration number is set here, because this exam's employee already has a
        // CPF. With both present, the validation passes and the failure can come from the build
        // step.
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET Matricula_eSocial = 'MAT-1' WHERE Empresa = 1"));
        addExam(5);
        // The validator does not look at the company; the build fails without its row.
        Database::run(QStringLiteral("DELETE FROM Cadastro WHERE Codigo = 1"));
        QVERIFY(openWindow());
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXML()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Critical, QStringLiteral("Erro"),
                  QStringLiteral("Nao foi possivel gerar o XML. Verifique os dados e tente novamente."));
        // A failed build must leave the exam as it was, so the operator can correct the data and
        // try again.
        QCOMPARE(stored(5).value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Pendente"));
    }

    // The provider's CNPJ and the doctor's CRM and state are copied at the pick; a provider without a CNPJ
    // empties the box and stores Null.
    void providerAndDoctorCopies()
    {
        QVERIFY(openWindow());
        fillNew();
        pick(m_form->cboPrestadora(), 4);
        // This value comes from the provider's record at the moment of the pick. It is copied into
        // the exam, so later changes in the register do not reach exams already saved.
        QCOMPARE(m_form->txtCnpjLab()->text(), QStringLiteral("00.000.000/0001-04"));
        pick(m_form->cboMedico(), Fixture::World::DrCarlos);
        QCOMPARE(m_form->txtCrmMedico()->text(), QStringLiteral("CRM-3"));
        QCOMPARE(m_form->txtUfCrm()->text(), QStringLiteral("SP"));
        // The second doctor is picked over the first one. The state box must drop the SP left by
        // DR. CARLOS, or the exam would store one doctor's number with another's state.
        pick(m_form->cboMedico(), Fixture::World::DrAntonio);
        QCOMPARE(m_form->txtCrmMedico()->text(), QStringLiteral("CRM-1"));
        QCOMPARE(m_form->txtUfCrm()->text(), QString());
        pick(m_form->cboPrestadora(), 5);
        QCOMPARE(m_form->txtCnpjLab()->text(), QString());
        QVERIFY(save());
        const QVariantMap row = stored(shownId());
        QCOMPARE(row.value(QStringLiteral("prestadora_codigo")).toInt(), 5);
        // The box was filled by provider 4 and emptied by provider 5. Null in the row shows that
        // neither the earlier CNPJ nor an empty string was written.
        QVERIFY(!row.value(QStringLiteral("cnpj_lab")).isValid());
        QCOMPARE(row.value(QStringLiteral("nome_medico")).toString(), QStringLiteral("DR. ANTONIO"));
        QCOMPARE(row.value(QStringLiteral("crm_medico")).toString(), QStringLiteral("CRM-1"));
        QVERIFY(!row.value(QStringLiteral("uf_crm_medico")).isValid());
    }

    // A doctor renamed in the register since the exam was saved: the stored name is shown and kept by a save
    // without a choice; choosing a doctor replaces it. Names compare trimmed and exactly.
    void renamedDoctorIsKept()
    {
        // Three ways a stored name can meet the register: a different name, the same name with
        // spaces around it, and the same name in lower case. Only the padded one counts as a
        // match.
        addExam(5, {{QStringLiteral("nome_medico"), QStringLiteral("DR. CARLOS MOTA")}});
        addExam(6, {{QStringLiteral("nome_medico"), QStringLiteral(" DR. CARLOS ")}});
        addExam(7, {{QStringLiteral("nome_medico"), QStringLiteral("dr. carlos")}});
        QVERIFY(openWindow());
        QCOMPARE(m_form->cboMedico()->currentText(), QStringLiteral("DR. CARLOS MOTA"));
        // The stored name has no code in the register, so the chooser shows it without a bound
        // value. Code that reads the doctor from the bound value alone would take this exam as
        // having none.
        QVERIFY(!m_form->cboMedico()->boundValue().isValid());
        // Three registered doctors plus the stored name, which is placed as an extra item at index
        // 0.
        QCOMPARE(m_form->cboMedico()->count(), 4);
        m_form->cmdUpdate()->click();
        // Picking the stored name itself keeps the stored CRM and state.
        m_form->cboMedico()->setCurrentIndex(0);
        // pick() cannot be used here because the extra item has no code to search for, so the
        // index is set and the signal emitted by hand. The window must tell this item from a
        // registered doctor and leave CRM and state alone.
        emit m_form->cboMedico()->activated(0);
        QCOMPARE(m_form->txtCrmMedico()->text(), QStringLiteral("CRM 778899"));
        typeInto(m_form->txtCodExame(), QStringLiteral("ZZ123456789"));
        QVERIFY(save());
        QVariantMap row = stored(5);
        QCOMPARE(row.value(QStringLiteral("nome_medico")).toString(), QStringLiteral("DR. CARLOS MOTA"));
        QCOMPARE(row.value(QStringLiteral("crm_medico")).toString(), QStringLiteral("CRM 778899"));

        toolbar(QStringLiteral("Avançar"));
        QCOMPARE(m_form->cboMedico()->currentText(), QStringLiteral("DR. CARLOS"));
        QCOMPARE(m_form->cboMedico()->boundValue().toInt(), Fixture::World::DrCarlos);
        // Back to the three registered doctors: the extra item added for exam 5 has to go when a
        // row with a matching name is shown, or stored names would pile up while moving through
        // the set.
        QCOMPARE(m_form->cboMedico()->count(), 3);
        toolbar(QStringLiteral("Avançar"));
        QCOMPARE(m_form->cboMedico()->currentText(), QStringLiteral("dr. carlos"));
        QVERIFY(!m_form->cboMedico()->boundValue().isValid());

        m_form->cmdUpdate()->click();
        pick(m_form->cboMedico(), Fixture::World::DraBeatriz);
        QVERIFY(save());
        row = stored(7);
        QCOMPARE(row.value(QStringLiteral("nome_medico")).toString(), QStringLiteral("DRA. BEATRIZ"));
        // The choice replaces the copied CRM together with the name, unlike the save of exam 5
        // above, where both stayed as stored.
        QCOMPARE(row.value(QStringLiteral("crm_medico")).toString(), QStringLiteral("CRM-2"));
    }

    // A pick in the company chooser always clears the employee and reloads, the same company included;
    // leaving it reloads only when the company differs from the remembered one.
    void companyChooser()
    {
        addExam(5);
        QVERIFY(openWindow());
        m_form->cmdUpdate()->click();
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("ANA SOUZA"));
        pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        QCOMPARE(m_form->cboFuncionarioSel()->currentIndex(), -1);
        QCOMPARE(m_form->cboFuncionarioSel()->count(), 3);

        // The employee is chosen after the reload. The company is still the remembered one, 1, so
        // passing the focus through the chooser must leave CARLA DIAS in place.
        pick(m_form->cboFuncionarioSel(), 3);
        m_form->cboEmpresaSel()->setFocus();
        m_form->txtCodExame()->setFocus();
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("CARLA DIAS"));

        // Changed without a pick: leaving the chooser loads the new company's employees.
        m_form->cboEmpresaSel()->setBoundValue(Fixture::World::Beta);
        // Setting the bound value emits no pick, so the employees on the list are still those of
        // company 1. The leave handler is called directly and finds 2 against the remembered "1",
        // which makes it reload.
        m_form->cboEmpresaSel_Validate();
        QCOMPARE(m_form->empresaLembrada(), QStringLiteral("2"));
        QCOMPARE(m_form->cboFuncionarioSel()->currentIndex(), -1);
        QCOMPARE(m_form->cboFuncionarioSel()->count(), 2);
        pick(m_form->cboFuncionarioSel(), 2);
        QVERIFY(save());
        // Employee codes are counted within a company: ALFA has a code 2 as well. The exam is
        // therefore identified by both columns, and saving one without the other would point to
        // the wrong person.
        QCOMPARE(stored(5).value(QStringLiteral("empresa_codigo")).toInt(), 2);
        QCOMPARE(stored(5).value(QStringLiteral("funcionario_codigo")).toInt(), 2);
    }

    // The refreshers called by the closing company and employee windows: browsing they re-read the lists and
    // show the row as stored; adding or editing they choose.
    void refreshers_data()
    {
        // The first columns give the mode, the refresher to call and the code handed to it; the
        // last two give the texts both choosers must show afterwards.
        QTest::addColumn<bool>("browsing");
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<QString>("funcionario");
        QTest::newRow("company, browsing") << true << "empresa" << 2 << "ALFA LTDA" << "ANA SOUZA";
        QTest::newRow("company 0, browsing") << true << "empresa" << 0 << "ALFA LTDA" << "ANA SOUZA";
        // Another company is chosen, so the employee is cleared, as with a pick in the chooser.
        // The same code while browsing changes neither.
        QTest::newRow("company, editing") << false << "empresa" << 2 << "BETA LTDA" << "";
        // Code 0 means nothing to choose: the lists may be read again but the entries under edit
        // stay.
        QTest::newRow("company 0, editing") << false << "empresa" << 0 << "ALFA LTDA" << "ANA SOUZA";
        QTest::newRow("new company, editing") << false << "empresa" << 9 << "NOVA LTDA" << "";
        QTest::newRow("employee, browsing") << true << "funcionario" << 3 << "ALFA LTDA" << "ANA SOUZA";
        QTest::newRow("employee, editing") << false << "funcionario" << 3 << "ALFA LTDA" << "CARLA DIAS";
        QTest::newRow("new employee, editing") << false << "funcionario" << 4 << "ALFA LTDA" << "DIEGO NUNES";
        QTest::newRow("employee 0, editing") << false << "funcionario" << 0 << "ALFA LTDA" << "ANA SOUZA";
    }

    void refreshers()
    {
        QFETCH(bool, browsing);
        QFETCH(QString, which);
        QFETCH(int, code);
        QFETCH(QString, empresa);
        QFETCH(QString, funcionario);
        addExam(5);
        QVERIFY(openWindow());
        // The company and the employee are added after the window has opened, so its lists do not
        // know them yet. The "new" rows pass only if the refresher reads the register again before
        // choosing.
        Fixture::addCompany(9, QStringLiteral("NOVA"));
        Fixture::addEmployee(4, Fixture::World::Alfa, QStringLiteral("DIEGO NUNES"));
        if (!browsing)
            m_form->cmdUpdate()->click();
        if (which == QLatin1String("empresa"))
            QVERIFY(WindowCalls::call(m_form, "AtualizaComboEmpresaTox", {code}));
        else
            QVERIFY(WindowCalls::call(m_form, "AtualizaComboFuncionarioTox", {code}));
        QCOMPARE(m_form->cboEmpresaSel()->currentText(), empresa);
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), funcionario);
        // The company list is read again by the company refresher.
        QCOMPARE(m_form->cboEmpresaSel()->findText(QStringLiteral("NOVA LTDA")) >= 0, which == QLatin1String("empresa"));
        // A refresh keeps the mode in both directions: it neither starts an edit while browsing
        // nor ends one under way.
        QCOMPARE(isBrowsing(m_form), browsing);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        if (browsing) {
            // "&Editar" and "&Salvar" store the exam as it was.
            m_form->cmdUpdate()->click();
            // Saving right after the refresh shows that the passed code, 2 or 3 for instance, was
            // not kept somewhere behind the texts: the row still says company 1 and employee 1.
            QVERIFY(save());
            QCOMPARE(stored(5).value(QStringLiteral("empresa_codigo")).toInt(), 1);
            QCOMPARE(stored(5).value(QStringLiteral("funcionario_codigo")).toInt(), 1);
        }
    }

    // None of the record form's keys: Esc, Enter and the arrows do nothing of theirs, nothing is selected on
    // entry and nothing turned to upper case; closing while adding asks nothing and stores nothing.
    void noKeyboardRulesAndNoExitQuestion()
    {
        addExam(5);
        QVERIFY(openWindow());
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        QLineEdit *code = m_form->txtCodExame();
        code->setFocus();
        QTest::keyClicks(code, "ab1");
        QCoreApplication::processEvents();
        QCOMPARE(code->text(), QStringLiteral("ab1"));
        // The focus goes away and comes back so that an entry handler, if there were one, would
        // run. The events are then processed, because a selection made on entry may be posted for
        // later.
        m_form->mebDatas(0)->setFocus();
        code->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(!code->hasSelectedText());
        // Both the focus and the mode are compared after each key, so a key that moved to another
        // field or cancelled the edit is caught at once and not hidden by the next one.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Up, Qt::Key_Escape}) {
            QTest::keyClick(code, key);
            QCOMPARE(QApplication::focusWidget(), code);
            QVERIFY(isAltering(m_form));
        }
        // Conversion to upper case could also happen on leaving the box, so the focus is cleared
        // before the text is compared once more.
        leaveFocus();
        QCOMPARE(code->text(), QStringLiteral("ab1"));
        m_form->cmdQuit()->click();
        // The window is not necessarily destroyed within the click, so the check repeats until the
        // QPointer turns null. The single exam counted below is the one added at the start.
        QTRY_VERIFY(!m_form);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(examCount(), 1);
    }

    // Every activation switches the navigation buttons on for this window, whatever another window left
    // them as, and they move this window's set.
    void activationSwitchesTheToolbarOn()
    {
        addExam(5);
        addExam(6);
        QVERIFY(openSession(m_main));
        // The buttons start disabled in a session without such a window. Without this check the
        // enabled state seen after opening would prove nothing.
        QVERIFY(!m_main->toolbarPadrao()->button(QStringLiteral("Avançar"))->isEnabled());
        m_form = qobject_cast<frmExameToxicologico *>(
            MenuCommands::openWindow(QStringLiteral("frmExameToxicologico"), MenuCommands::Show::Focus));
        QVERIFY(m_form);
        QVERIFY(m_main->toolbarPadrao()->button(QStringLiteral("Avançar"))->isEnabled());
        toolbar(QStringLiteral("Avançar"));
        QCOMPARE(shownId(), 6);
        // Puts the buttons in the state another window might leave behind, then calls the
        // activation handler directly instead of switching windows.
        Navigation::enable(false);
        m_form->Form_Activate();
        QVERIFY(m_main->toolbarPadrao()->button(QStringLiteral("Avançar"))->isEnabled());
        // Adding, the toolbar refuses to move, and "&Cancelar" brings back the row that was shown.
        m_form->cmdAdd()->click();
        toolbar(QStringLiteral("Primeiro"));
        QVERIFY(isAltering(m_form));
        m_form->cmdAdd()->click();
        // Exam 6 and not exam 5: a toolbar move that had slipped through during the add would show
        // here after the cancel.
        QCOMPARE(shownId(), 6);
        QCOMPARE(m_form->txtCodExame()->text(), QStringLiteral("AB123456789"));
    }

    void deleting_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("after");
        // The number after the row names is the table size, then the exam to delete, then the one
        // shown afterwards. Deleting 3 of 1 to 3 has no following row, so the window falls back to
        // 2; deleting 2 moves on to 3.
        QTest::newRow("last of three") << 3 << 3 << 2;
        QTest::newRow("middle of three") << 3 << 2 << 3;
        // The 0 is a mark for an empty set and not an id; the test body takes its other branch on
        // it.
        QTest::newRow("the only one") << 1 << 1 << 0;
    }

    void deleting()
    {
        QFETCH(int, count);
        QFETCH(int, target);
        QFETCH(int, after);
        // The exams are marked as already transmitted to show that this status does not stop a
        // deletion.
        for (int id = 1; id <= count; ++id)
            addExam(id, {{QStringLiteral("status_esocial"), QStringLiteral("Transmitido")}});
        QVERIFY(openWindow());
        // The loop is bounded by the number of exams. If a move failed, it would end and the
        // comparison after it would report the wrong id instead of running forever.
        for (int moves = 0; shownId() != target && moves < count; ++moves)
            toolbar(QStringLiteral("Avançar"));
        QCOMPARE(shownId(), target);
        // No: nothing is deleted.
        MessageBoxes::answer(MsgResult::No);
        m_form->cmdDelete()->click();
        QCOMPARE(examCount(), count);
        MessageBoxes::reset();
        // Two answers are queued in the order the boxes appear: Yes for the question, then Ok for
        // the success message.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmacao de exclusao..."),
                  QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
        expectBox(1, MsgIcon::Information, Atencao, QStringLiteral("Registro excluido com sucesso!"));
        QCOMPARE(examCount(), count - 1);
        QVERIFY(isBrowsing(m_form));
        if (after == 0) {
            // With the last exam gone the window falls back to the state of an empty table: no
            // deletion, blank boxes and disabled inputs.
            QVERIFY(!m_form->cmdDelete()->isEnabled());
            QCOMPARE(m_form->cboEmpresaSel()->currentIndex(), -1);
            QCOMPARE(m_form->txtCodExame()->text(), QString());
            QVERIFY(!m_form->cboEmpresaSel()->isEnabled());
        } else {
            QVERIFY(m_form->cmdDelete()->isEnabled());
            QCOMPARE(shownId(), after);
        }
    }

    // Opened on one exam: the set holds it alone, and a new exam saved there joins it. An unknown id leaves
    // an empty set whose deletion asks and then reports the missing row. During an edit the operator is
    // asked first.
    void abreRegistro()
    {
        addExam(5);
        // A code of its own lets the test tell exam 6 from its neighbours on screen, since the
        // others share the default code.
        addExam(6, {{QStringLiteral("cod_exame_toxicologico"), QStringLiteral("SEIS")}});
        addExam(7);
        QVERIFY(openWindow());
        m_form->cmdUpdate()->click();
        typeInto(m_form->txtCodExame(), QStringLiteral("EDITADO"));
        MessageBoxes::answer(MsgResult::No);
        // The call returns true although the operator answered No: the result tells that the
        // window took the call, not that the exam was opened. The kept text and the 3 rows in the
        // set show the refusal.
        QVERIFY(WindowCalls::call(m_form, "AbreRegistro", {6}));
        QVERIFY(isAltering(m_form));
        QCOMPARE(m_form->txtCodExame()->text(), QStringLiteral("EDITADO"));
        QCOMPARE(m_form->recordset()->recordCount(), 3);

        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Yes);
        QVERIFY(WindowCalls::call(m_form, "AbreRegistro", {6}));
        // The operator's name in the question is the one init gave to the session.
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"),
                  QStringLiteral("Sr(a). ADMINISTRADOR\nDeseja sair do formulário atual?"), MsgButtons::YesNo);
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(m_form->recordset()->recordCount(), 1);
        QCOMPARE(shownId(), 6);
        QCOMPARE(m_form->txtCodExame()->text(), QStringLiteral("SEIS"));
        // Answering Yes drops the edit: the typed "EDITADO" does not reach exam 5.
        QCOMPARE(stored(5).value(QStringLiteral("cod_exame_toxicologico")).toString(), QStringLiteral("AB123456789"));
        toolbar(QStringLiteral("Ultimo"));
        QCOMPARE(shownId(), 6);

        // Works here because the Yes answer brought the window back to browsing. The new exam
        // makes the window's set 2 rows long while the table goes from 3 to 4.
        fillNew();
        QVERIFY(save());
        QCOMPARE(m_form->recordset()->recordCount(), 2);
        QCOMPARE(examCount(), 4);

        MessageBoxes::reset();
        m_form->AbreRegistro(99);
        QCOMPARE(m_form->recordset()->recordCount(), 0);
        QVERIFY(m_form->cmdDelete()->isEnabled());
        // Both answers are needed: the window asks for confirmation before it notices that there
        // is no row, and the error box comes second.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmacao de exclusao..."),
                  QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
        // Only the start is compared, since the description that follows is not fixed by this
        // test.
        QVERIFY(MessageBoxes::shown().at(1).text.startsWith(QStringLiteral("Codigo do Erro: 3021\nDescricao: ")));
        QCOMPARE(examCount(), 4);
    }

private:
    // Takes the focus from whichever widget holds it, and does nothing when none does.
    static void leaveFocus()
    {
        if (QWidget *w = QApplication::focusWidget())
            w->clearFocus();
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included below, after the class.
TALVORA_TEST_MAIN(TestFrmExameToxicologico)
#include "tst_frmexametoxicologico.moc"
