// The work-accident window driven as an operator drives it: opening, the defaults of "&Novo", the company
// chooser, the save's refusals and pending items, two saves around a status written meanwhile, a save the
// database refuses, deleting, cancelling, leaving, opening one CAT by id and the two refreshers.

#include "cat/frmacidentetrabalho.h"
#include "cat/listascat.h"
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
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace talvora;
using namespace talvora::test;
using companytest::isAltering;
using companytest::isBrowsing;
using companytest::typeInto;

namespace {

const QString Tabela = QStringLiteral("Acidente_Trabalho");
const QString Atencao = QStringLiteral("Atencao!");
// The moment the clock is fixed at. The expected defaults "17/12/2026" and "10:05" below are this
// value as the window formats it, so they change together.
const QDateTime Agora(QDate(2026, 12, 17), QTime(10, 5));

// Inserts a CAT straight into the table, without the window. The remark is "CAT <id>", which lets
// a test tell from the screen which row is shown. Columns not given here or in the second argument
// are left out of the insert.
void addCat(int id, const QVariantMap &more = {})
{
    QVariantMap row{{QStringLiteral("id"), id},
                    {QStringLiteral("empresa_codigo"), Fixture::World::Alfa},
                    {QStringLiteral("funcionario_codigo"), 1},
                    {QStringLiteral("dt_acid"), QDate(2026, 11, 20)},
                    {QStringLiteral("hr_acid"), QStringLiteral("08:30")},
                    {QStringLiteral("tp_acid"), 1},
                    {QStringLiteral("tp_cat"), 1},
                    {QStringLiteral("ind_retif"), 1},
                    {QStringLiteral("observacao"), QStringLiteral("CAT %1").arg(id)},
                    {QStringLiteral("status_esocial"), QStringLiteral("Pendente")}};
    // insert() replaces the value of a key already there, so an entry passed by the caller wins
    // over the default above.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    Fixture::insertRow(Tabela, row);
}

// Reads the row from the table, not from the window's record set, so a test sees what was really
// written.
QVariantMap stored(int id)
{
    return Fixture::storedRow(Tabela, {{QStringLiteral("id"), id}});
}

int catCount()
{
    return TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Acidente_Trabalho")).value(0);
}

// Makes the database itself reject a CAT whose remark is RECUSADO, on insert and on update, while
// other remarks pass. That reaches the window's handling of database errors with data its own
// checks accept.
void refuseRemarks()
{
    // PostgreSQL needs a function for the trigger to call, but one trigger can serve both events.
    // The other engine takes the body inside the trigger and needs one trigger per event.
    if (Database::engine() == Engine::PostgreSQL) {
        Database::run(QStringLiteral("CREATE FUNCTION recusa_cat() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                     "IF NEW.observacao = 'RECUSADO' THEN RAISE EXCEPTION 'observacao recusada'; END IF; "
                                     "RETURN NEW; END $$"));
        Database::run(QStringLiteral("CREATE TRIGGER recusa_cat BEFORE INSERT OR UPDATE ON Acidente_Trabalho "
                                     "FOR EACH ROW EXECUTE FUNCTION recusa_cat()"));
    } else {
        // arg() fills both places of %1, so each trigger gets its own name along with its event.
        for (const char *event : {"INSERT", "UPDATE"})
            Database::run(QStringLiteral("CREATE TRIGGER recusa_cat_%1 BEFORE %1 ON Acidente_Trabalho "
                                         "WHEN NEW.observacao = 'RECUSADO' BEGIN SELECT RAISE(ABORT, 'observacao recusada'); END")
                              .arg(QString::fromLatin1(event)));
    }
}

} // namespace

// Drives the real window inside the main window, against a fresh database for each test row.
// init() prepares the seams, clock, session and data; a test then adds its own rows, opens the
// window with openWindow(), works its buttons and controls, and compares screen, message boxes and
// table. Rows have to be added before the window opens for the opening to show them. Answers to
// message boxes must be queued before the click that raises them. cleanup() closes the session
// whatever the result.
class TestFrmAcidenteTrabalho : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // A QPointer turns null when the window is destroyed, which is how cancelAndLeave() sees that
    // it has closed.
    QPointer<frmAcidenteTrabalho> m_form;

    // Opens the main window and then the CAT window through the menu commands. Returns null if
    // either fails, so callers wrap it in QVERIFY before touching m_form.
    frmAcidenteTrabalho *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmAcidenteTrabalho *>(
            MenuCommands::openWindow(QStringLiteral("frmAcidenteTrabalho"), MenuCommands::Show::Focus));
        if (m_form) {
            // The focus checks rely on QApplication::focusWidget(), which needs an active window.
            // The result of the wait is ignored: a failed activation shows up in those checks and
            // does not hinder the other tests.
            m_main->activateWindow();
            (void)QTest::qWaitForWindowActive(m_main);
        }
        return m_form;
    }

    // The id of the record set's current row. While a new CAT is being added it says nothing about
    // the entries on screen.
    int shownId() const { return m_form->recordset()->value(QStringLiteral("id")).toInt(); }
    // displayText() and not text(): with an input mask QLineEdit::text() drops the blanks, and an
    // untouched date could not be compared with EmptyDate.
    QString text(const char *name) const { return m_form->box(QString::fromLatin1(name))->displayText(); }
    QComboBox *list(const char *name) const { return m_form->list(QString::fromLatin1(name)); }
    // Empty when no widget has the focus, so a comparison fails with a readable message and no
    // null pointer is followed.
    QString focused() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

    // Picks a row as an operator does. setCurrentIndex() alone does not emit activated(), which Qt
    // keeps for the user's own choices, so the signal is sent by hand; the window's reaction to a
    // pick depends on it.
    static void pick(BoundChooser *chooser, const QVariant &code)
    {
        const int row = chooser->rowsModel()->find(code);
        // Leaves only this helper, not the calling test: the failure is recorded and the caller
        // goes on.
        QVERIFY2(row >= 0, qPrintable(code.toString()));
        chooser->setCurrentIndex(row);
        emit chooser->activated(row);
    }

    // Selects an item of a fixed or eSocial list by its code, using the program's own search over
    // the item texts. An empty code means "whichever item is first", for lists where the test
    // needs some choice but does not care which.
    void choose(const char *name, const QString &code)
    {
        QComboBox *l = list(name);
        QStringList itens;
        for (int i = 0; i < l->count(); ++i)
            itens << l->itemText(i);
        const int index = code.isEmpty() ? 0 : AcidenteTrabalho::SelecionaComboPorCodigo(itens, code);
        QVERIFY2(index >= 0, name);
        l->setCurrentIndex(index);
    }

    // "&Novo" and every item the save demands, the care block included.
    void fillNew()
    {
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        // The employee has to come after the company, because picking a company empties this
        // chooser and loads that company's employees.
        pick(m_form->cboFuncionarioSel(), 1);
        choose("cboTpAcid", QStringLiteral("1"));
        choose("cboTpCat", QStringLiteral("1"));
        choose("cboSitGeradora", QString());
        choose("cboIniciativa", QStringLiteral("1"));
        choose("cboTpLocal", QStringLiteral("9"));
        choose("cboParteAting", QString());
        choose("cboLateralidade", QStringLiteral("3"));
        choose("cboAgenteCausador", QString());
        choose("cboNaturezaLesao", QString());
        // These two boxes and the lists above are what the defaults of a new CAT leave to be
        // filled. pendingItems() clears both again to see them named.
        m_form->box(QStringLiteral("txtCodCid"))->setText(QStringLiteral("S501"));
        m_form->box(QStringLiteral("txtNmEmit"))->setText(QStringLiteral("DRA. ANA LIMA"));
    }

    // Presses the save and reports whether it went through: one box shown and the window back to
    // browsing. The reset drops the boxes of earlier steps, so index 0 is this save's own message;
    // a caller that queued answers beforehand would lose them.
    bool save()
    {
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        // A refused save also shows one box, so the count alone would not do: the window must have
        // left the editing mode as well.
        if (MessageBoxes::shown().size() != 1 || !isBrowsing(m_form))
            return false;
        expectBox(0, MsgIcon::Information, Atencao, QStringLiteral("Registro salvo com sucesso!"));
        return true;
    }

private slots:
    // Rows added here are global: QTest runs every test below once for each of them, on top of the
    // test's own data rows.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        // Fixed before any window opens, so that the defaults of a new CAT and the first-save
        // moment can be compared with constants.
        Clock::setFixed(Agora);
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Fixture::buildWorld();
    }

    void cleanup()
    {
        // Runs after a failed test too, so a window left in the middle of an edit does not reach
        // the next test. The pointer is then cleared, as the next openSession() supplies a new
        // one.
        closeSession();
        m_main = nullptr;
    }

    // Opens through the menu item and not through openWindow(), so the item's link to this window
    // is covered too. With no row, nothing may be asked or reported, the controls are locked and
    // deletion is off, yet the XML and print buttons stay enabled.
    void opensOnAnEmptyTable()
    {
        QVERIFY(openSession(m_main));
        QVERIFY(MenuCommands::run(QStringLiteral("mnFinanceiro_26")));
        m_form = qobject_cast<frmAcidenteTrabalho *>(m_main->childWindow(QStringLiteral("frmAcidenteTrabalho")));
        QVERIFY(m_form);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Comunicacao de Acidente de Trabalho (CAT) - S-2210"));
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(m_form->cmdDelete()->text(), QStringLiteral("A&pagar"));
        QVERIFY(!m_form->cmdDelete()->isEnabled());
        QVERIFY(m_form->cmdGerarXML()->isEnabled());
        QVERIFY(m_form->cmdImprimirCAT()->isEnabled());
        QCOMPARE(m_form->cboEmpresaSel()->currentIndex(), -1);
        QCOMPARE(m_form->cboFuncionarioSel()->count(), 0);
        QStringList tabs;
        for (int i = 0; i < m_form->SSTab1()->count(); ++i)
            tabs << m_form->SSTab1()->tabText(i);
        QCOMPARE(tabs, (QStringList{QStringLiteral("Dados do Acidente"), QStringLiteral("Local do Acidente"),
                                    QStringLiteral("Parte do Corpo / Agente"), QStringLiteral("Atestado Medico"),
                                    QStringLiteral("CAT de Origem")}));
        // A sample with one control of each kind: chooser, masked box, list, check box and plain
        // box.
        for (QWidget *w : std::initializer_list<QWidget *>{m_form->cboEmpresaSel(), m_form->box(QStringLiteral("mebDtAcid")),
                                                           list("cboNaturezaLesao"), m_form->check(QStringLiteral("chkAfast")),
                                                           m_form->box(QStringLiteral("txtNrCatOrig"))})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // The lists hold their items; the eSocial tables' come from the database.
        QCOMPARE(list("cboTpLocal")->count(), 6);
        // Only "not empty" is asked, since the number of items depends on the table in the
        // database; the list above is fixed and its six items are counted.
        QVERIFY(list("cboSitGeradora")->count() > 0);
        QCOMPARE(m_form->box(QStringLiteral("txtUfLocal"))->maxLength(), 2);
        QCOMPARE(m_form->box(QStringLiteral("txtUfOc"))->maxLength(), 2);
        QCOMPARE(m_form->box(QStringLiteral("txtObservacao"))->maxLength(), 255);
        QCOMPARE(m_form->box(QStringLiteral("txtNmEmit"))->maxLength(), 100);
        QVERIFY(m_form->box(QStringLiteral("txtNrReciboRef"))->isReadOnly());
        // "&Editar" without a row does nothing.
        m_form->cmdUpdate()->click();
        // Still browsing: the click found no row to edit, and opened neither an edit nor a new
        // CAT.
        QVERIFY(isBrowsing(m_form));
    }

    // A stored row shown as stored; a row of Nulls shows blank boxes, no item and no tick.
    void showsStoredRows()
    {
        // The columns given here replace or extend the defaults of addCat(). The hours worked
        // before the accident are left out, which is why their box shows the blank mask below.
        addCat(1, {{QStringLiteral("ind_cat_obito"), 1},
                   {QStringLiteral("dt_obito"), QDate(2026, 11, 21)},
                   {QStringLiteral("cod_sit_geradora"), QStringLiteral("200004300")},
                   {QStringLiteral("tp_local"), 9},
                   {QStringLiteral("cod_munic"), QStringLiteral("3550308")},
                   {QStringLiteral("nr_recibo"), QStringLiteral("1.2.0000000000001")},
                   {QStringLiteral("status_esocial"), QStringLiteral("Processado")}});
        // Goes round addCat() so that its defaults do not apply: the row is given an id and
        // nothing else.
        Fixture::insertRow(Tabela, {{QStringLiteral("id"), 2}});
        QVERIFY(openWindow());
        QCOMPARE(shownId(), 1);
        QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("ALFA LTDA"));
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("ANA SOUZA"));
        QCOMPARE(text("mebDtAcid"), QStringLiteral("20/11/2026"));
        QCOMPARE(text("mebHrAcid"), QStringLiteral("08:30"));
        QCOMPARE(text("mebHrsTrabAntes"), frmAcidenteTrabalho::EmptyTime);
        QCOMPARE(list("cboTpAcid")->currentText(), QStringLiteral("1 - Tipico"));
        QCOMPARE(list("cboTpLocal")->currentText(), QStringLiteral("9 - Outros"));
        // Only the code is compared, because the description after it comes from the database
        // table.
        QVERIFY(list("cboSitGeradora")->currentText().startsWith(QStringLiteral("200004300 - ")));
        QVERIFY(m_form->check(QStringLiteral("chkObito"))->isChecked());
        QCOMPARE(text("mebDtObito"), QStringLiteral("21/11/2026"));
        QCOMPARE(text("txtCodMunic"), QStringLiteral("3550308"));
        QCOMPARE(text("txtNrReciboRef"), QStringLiteral("1.2.0000000000001"));
        QCOMPARE(text("txtStatusEsocial"), QStringLiteral("Processado"));
        QVERIFY(m_form->cmdDelete()->isEnabled());

        // Moving on from a full row to an empty one also proves that nothing of the first stays
        // behind: its chooser texts, tick, country and status must all go.
        m_main->toolbarPadrao()->ToolbarPadrao_ButtonClick(QStringLiteral("Avançar"));
        QCOMPARE(shownId(), 2);
        QCOMPARE(m_form->cboEmpresaSel()->currentIndex(), -1);
        QCOMPARE(text("mebDtAcid"), frmAcidenteTrabalho::EmptyDate);
        QCOMPARE(text("mebHrAcid"), frmAcidenteTrabalho::EmptyTime);
        QCOMPARE(list("cboTpAcid")->currentIndex(), -1);
        // A stored Null shows as no choice, although a new CAT starts with "1 - Original" and a
        // save without a choice writes 1.
        QCOMPARE(list("cboIndRetif")->currentIndex(), -1);
        QVERIFY(!m_form->check(QStringLiteral("chkObito"))->isChecked());
        QCOMPARE(text("txtObservacao"), QString());
        QCOMPARE(text("txtPaisLocal"), QString());
        QCOMPARE(text("txtStatusEsocial"), QString());
    }

    // "&Novo": today's date and the time now in the accident and the care, "1 - Original", "105", blank
    // hours and dates, empty choosers, the focus in the company chooser; the keys of the record form do
    // nothing here.
    void novoDefaultsAndFocus()
    {
        // With a stored row on screen first, the blanks checked below have to come from "&Novo"
        // clearing it, not from an empty table.
        addCat(1);
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        QCOMPARE(text("mebDtAcid"), QStringLiteral("17/12/2026"));
        QCOMPARE(text("mebHrAcid"), QStringLiteral("10:05"));
        QCOMPARE(text("mebDtAtendimento"), QStringLiteral("17/12/2026"));
        QCOMPARE(text("mebHrAtendimento"), QStringLiteral("10:05"));
        QCOMPARE(text("mebHrsTrabAntes"), frmAcidenteTrabalho::EmptyTime);
        QCOMPARE(text("mebDtObito"), frmAcidenteTrabalho::EmptyDate);
        QCOMPARE(text("mebDtCatOrig"), frmAcidenteTrabalho::EmptyDate);
        QCOMPARE(list("cboIndRetif")->currentText(), QStringLiteral("1 - Original"));
        QCOMPARE(text("txtPaisLocal"), QStringLiteral("105"));
        QCOMPARE(text("txtObservacao"), QString());
        QCOMPARE(list("cboTpAcid")->currentIndex(), -1);
        QCOMPARE(m_form->cboEmpresaSel()->currentIndex(), -1);
        // The employees listed belong to the chosen company, so with none chosen the list is
        // empty.
        QCOMPARE(m_form->cboFuncionarioSel()->count(), 0);
        QCOMPARE(focused(), QStringLiteral("cboEmpresaSel"));
        QVERIFY(list("cboTpAcid")->isEnabled());

        QLineEdit *obs = m_form->box(QStringLiteral("txtObservacao"));
        // A widget on a hidden page cannot take the focus at once, so the page is brought forward
        // before the box is focused.
        m_form->SSTab1()->setCurrentIndex(0);
        obs->setFocus();
        QTest::keyClicks(obs, "queda");
        // On a record form these keys could move the focus or cancel the entry. Here each must
        // leave the focus in the box and the new CAT open.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Escape}) {
            QTest::keyClick(obs, key);
            QCOMPARE(focused(), QStringLiteral("txtObservacao"));
            QVERIFY(isAltering(m_form));
        }
        // Leaves the box and comes back: entering it again must not select its text, as the next
        // key typed would then replace "queda".
        m_form->box(QStringLiteral("txtDscLocal"))->setFocus();
        obs->setFocus();
        // Lets any selection posted to the event loop on focus-in take place first; checked
        // sooner, the test could pass without proving it.
        QCoreApplication::processEvents();
        QVERIFY(!obs->hasSelectedText());
        QCOMPARE(obs->text(), QStringLiteral("queda"));
    }

    // A pick always clears the employee and reloads, the same company too; leaving the chooser reloads only
    // for a company other than the remembered one.
    void companyChooser()
    {
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        // empresaLembrada() is the company whose employees are loaded, held as text; leaving the
        // chooser is judged against it.
        QCOMPARE(m_form->empresaLembrada(), QStringLiteral("1"));
        QStringList names;
        for (int i = 0; i < m_form->cboFuncionarioSel()->count(); ++i)
            names << m_form->cboFuncionarioSel()->itemText(i);
        QCOMPARE(names, (QStringList{QStringLiteral("ANA SOUZA"), QStringLiteral("BRUNO LIMA"), QStringLiteral("CARLA DIAS")}));
        pick(m_form->cboFuncionarioSel(), 2);
        // The same company is picked again on purpose: employee 2 was chosen just above and must
        // be gone afterwards.
        pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        QCOMPARE(m_form->cboFuncionarioSel()->currentIndex(), -1);
        pick(m_form->cboFuncionarioSel(), 2);
        // Enters and leaves the chooser without a pick. The company equals the remembered one, so
        // BRUNO LIMA has to stay.
        m_form->cboEmpresaSel()->setFocus();
        m_form->box(QStringLiteral("mebDtAcid"))->setFocus();
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("BRUNO LIMA"));
        // Changes the company without the activated() signal that pick() sends, so the reload has
        // to come from leaving the chooser. The remembered company then goes from "1" to "2" and
        // the employee is cleared.
        m_form->cboEmpresaSel()->setBoundValue(Fixture::World::Beta);
        m_form->cboEmpresaSel()->setFocus();
        m_form->box(QStringLiteral("mebDtAcid"))->setFocus();
        QCOMPARE(m_form->empresaLembrada(), QStringLiteral("2"));
        QCOMPARE(m_form->cboFuncionarioSel()->currentIndex(), -1);
        QCOMPARE(m_form->cboFuncionarioSel()->count(), 2);
        // Validation never keeps the focus in the chooser.
        QCOMPARE(focused(), QStringLiteral("mebDtAcid"));
    }

    // The three field refusals, each with its focus, before the pending items; nothing written.
    void refusals_data()
    {
        QTest::addColumn<bool>("empresa");
        QTest::addColumn<bool>("funcionario");
        // A null string leaves the date that "&Novo" filled in; an empty but non-null one clears
        // the box. The two must stay distinct in the rows below, since refusals() decides with
        // isNull() and not isEmpty().
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // With company and employee both missing the company is named, so this row also fixes
        // which check comes first.
        QTest::newRow("no company") << false << false << QString() << "O campo 'Empresa' nao pode ficar vazio!"
                                    << "cboEmpresaSel";
        QTest::newRow("no employee") << true << false << QString() << "O campo 'Funcionario' nao pode ficar vazio!"
                                     << "cboFuncionarioSel";
        QTest::newRow("blank date") << true << true << QStringLiteral("") << "A 'Data do acidente' esta vazia ou invalida!"
                                    << "mebDtAcid";
        // The date has the right shape but does not exist, and it gets the same message as a blank
        // one.
        QTest::newRow("31/02") << true << true << QStringLiteral("31/02/2026") << "A 'Data do acidente' esta vazia ou invalida!"
                               << "mebDtAcid";
    }

    void refusals()
    {
        QFETCH(bool, empresa);
        QFETCH(bool, funcionario);
        QFETCH(QString, data);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        if (empresa)
            pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        if (funcionario)
            pick(m_form->cboFuncionarioSel(), 1);
        if (!data.isNull())
            m_form->box(QStringLiteral("mebDtAcid"))->setText(data);
        // Brings "Atestado Medico" to the front, so the refusal has to place the focus starting
        // from another page than the one a new CAT opens on.
        m_form->SSTab1()->setCurrentIndex(3);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        // One box only: the first refusal ends the save, and the list of pending items is not
        // shown after it.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::None, QString(), message);
        QCOMPARE(focused(), focus);
        QVERIFY(isAltering(m_form));
        QCOMPARE(catCount(), 0);
    }

    // The defaults of a new CAT with the lists chosen still lack the care block's items; the box lists
    // each on its own line.
    void pendingItems()
    {
        QVERIFY(openWindow());
        // Starts from entries that would be accepted, then spoils four things, so the message must
        // hold those four lines and no others.
        fillNew();
        m_form->box(QStringLiteral("txtCodCid"))->clear();
        m_form->box(QStringLiteral("txtNmEmit"))->clear();
        // "&Novo" filled this with the time now, so it has to be emptied to count as missing.
        m_form->box(QStringLiteral("mebHrAcid"))->setText(QString());
        // The CPF is kept in the employee's own record and not in this window, which is why its
        // line tells the operator where to fill it in.
        pick(m_form->cboFuncionarioSel(), 2);  // no CPF
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Exclamation, QStringLiteral("Campos obrigatorios"),
                  QStringLiteral("Preencha os campos obrigatorios antes de salvar:\n\nHora do acidente\nCodigo CID\n"
                                 "Nome de quem emitiu o atestado\n"
                                 "CPF do funcionario (preencha no cadastro de funcionarios)\n"));
        QVERIFY(isAltering(m_form));
        QCOMPARE(catCount(), 0);
        QCOMPARE(m_form->box(QStringLiteral("txtObservacao"))->isEnabled(), true);
    }

    // The states and the disease code as the event takes them: a state among the 27 in any case is kept in
    // upper case; anything else is refused at save, its item named, with nothing written.
    void statesAndDiseaseCode_data()
    {
        // "kept" is the column's value after a save and "item" the line expected in a refusal. A
        // row fills one of them and leaves the other empty, and an empty item is what tells the
        // test to expect a save.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("item");  // "" when saved
        const QString ufLocal = QStringLiteral("UF do local do acidente deve ser a sigla de um estado (ex.: SP)");
        const QString ufOc = QStringLiteral("UF do orgao de classe do emitente deve ser a sigla de um estado (ex.: SP)");
        const QString cid = QStringLiteral("Codigo CID deve ter 3 ou 4 caracteres (ex.: S52 ou S52.5)");
        QTest::newRow("place's state in lower case") << "txtUfLocal" << "sp" << "uf_local" << "SP" << QString();
        QTest::newRow("place's state unknown") << "txtUfLocal" << "xx" << "uf_local" << QString() << ufLocal;
        QTest::newRow("place's state of one letter") << "txtUfLocal" << "S" << "uf_local" << QString() << ufLocal;
        QTest::newRow("council's state in lower case") << "txtUfOc" << "rj" << "uf_oc" << "RJ" << QString();
        QTest::newRow("council's state unknown") << "txtUfOc" << "XX" << "uf_oc" << QString() << ufOc;
        QTest::newRow("CID of three") << "txtCodCid" << "S52" << "cod_cid" << "S52" << QString();
        // The dot does not count towards the length: S52.5 has four characters without it and is
        // accepted, dot stored, while S5255 has five and is refused.
        QTest::newRow("CID printed with its dot") << "txtCodCid" << "S52.5" << "cod_cid" << "S52.5" << QString();
        QTest::newRow("CID of two") << "txtCodCid" << "S5" << "cod_cid" << QString() << cid;
        QTest::newRow("CID of five") << "txtCodCid" << "S5255" << "cod_cid" << QString() << cid;
    }

    void statesAndDiseaseCode()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, kept);
        QFETCH(QString, item);
        QVERIFY(openWindow());
        fillNew();
        // Replaces one entry of a CAT that is otherwise accepted, so the outcome rests on this
        // value alone.
        m_form->box(box)->setText(typed);
        if (item.isEmpty()) {
            QVERIFY(save());
            QCOMPARE(catCount(), 1);
            // No condition is needed to find the row: the table was empty and the count above is
            // 1.
            QCOMPARE(Fixture::storedRow(Tabela, {}).value(column).toString(), kept);
            return;
        }
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Exclamation, QStringLiteral("Campos obrigatorios"),
                  QStringLiteral("Preencha os campos obrigatorios antes de salvar:\n\n") + item + QLatin1Char('\n'));
        QVERIFY(isAltering(m_form));
        QCOMPARE(catCount(), 0);
        // A refusal leaves the box as typed: "xx" is not turned into "XX", the change of case
        // being seen only in what a save stores.
        QCOMPARE(m_form->box(box)->text(), typed);
    }

    // Two saves: "Pendente" and the moment of the first save, then a status written between them by the
    // eSocial side survives, with the first moment.
    void twoSavesKeepStatusAndFirstMoment()
    {
        QVERIFY(openWindow());
        fillNew();
        // The leading blanks are deliberate: the remark has to be stored with them, not trimmed.
        m_form->box(QStringLiteral("txtObservacao"))->setText(QStringLiteral("  QUEDA"));
        QVERIFY(save());
        QCOMPARE(catCount(), 1);
        const int id = shownId();
        QVariantMap row = stored(id);
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Pendente"));
        QCOMPARE(row.value(QStringLiteral("data_cadastro")).toDateTime(), Agora);
        QCOMPARE(row.value(QStringLiteral("observacao")).toString(), QStringLiteral("  QUEDA"));
        QCOMPARE(row.value(QStringLiteral("dt_acid")).toDate(), QDate(2026, 12, 17));
        QCOMPARE(row.value(QStringLiteral("ind_retif")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("pais_local")).toString(), QStringLiteral("105"));
        // Its mask was left blank, and that must reach the table as Null and not as the mask's
        // characters.
        QVERIFY(!row.value(QStringLiteral("hrs_trab_antes_acid")).isValid());
        QVERIFY(!isAltering(m_form));
        QVERIFY(!m_form->box(QStringLiteral("txtObservacao"))->isEnabled());

        // The same button that saved now starts an edit, since the window is back to browsing.
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        QCOMPARE(focused(), QStringLiteral("cboEmpresaSel"));
        // Written after the edit began, so the window may still hold "Pendente" for this row. If
        // the save wrote its status back, "Gerado" would be lost and the check below would fail.
        Database::run(QStringLiteral("UPDATE Acidente_Trabalho SET status_esocial = 'Gerado', xml_enviado = '<x/>' WHERE id = ?"),
                      {id});
        // A day later, so that a second save which stamped data_cadastro again would store
        // 18/12/2026 and be caught.
        Clock::setFixed(Agora.addDays(1));
        m_form->box(QStringLiteral("txtObservacao"))->setText(QStringLiteral("QUEDA DE ESCADA"));
        QVERIFY(save());
        row = stored(id);
        QCOMPARE(row.value(QStringLiteral("observacao")).toString(), QStringLiteral("QUEDA DE ESCADA"));
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Gerado"));
        QCOMPARE(row.value(QStringLiteral("xml_enviado")).toString(), QStringLiteral("<x/>"));
        QCOMPARE(row.value(QStringLiteral("data_cadastro")).toDateTime(), Agora);
    }

    // A value the database refuses: the data-error message without accents, mode and entries kept.
    void refusedSaveKeepsModeAndEntries_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("new") << true;
        QTest::newRow("edit") << false;
    }

    void refusedSaveKeepsModeAndEntries()
    {
        QFETCH(bool, adding);
        // Set before the first save of the edit case too; that one passes because its remark is
        // not RECUSADO.
        refuseRemarks();
        QVERIFY(openWindow());
        fillNew();
        if (!adding) {
            QVERIFY(save());
            m_form->cmdUpdate()->click();
        }
        m_form->box(QStringLiteral("txtObservacao"))->setText(QStringLiteral("RECUSADO"));
        // In the edit case the box of the first save is still on record and would upset the count
        // below.
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral("Codigo do Erro: ")), qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("\nDescricao: ")));
        // The text raised by the trigger has to reach the operator inside the description. The
        // code and the rest are left open, as they differ between databases.
        QVERIFY(box.text.contains(QStringLiteral("observacao recusada")));
        QVERIFY(isAltering(m_form));
        QCOMPARE(text("txtObservacao"), QStringLiteral("RECUSADO"));
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("ANA SOUZA"));
        // A refused new CAT leaves no row behind; a refused edit leaves the one saved before it.
        QCOMPARE(catCount(), adding ? 0 : 1);
        // Only the remark is corrected before saving again. That shows the failed attempt left the
        // window able to go on, with the other entries still good enough for the save.
        m_form->box(QStringLiteral("txtObservacao"))->setText(QStringLiteral("ACEITO"));
        QVERIFY(save());
        QCOMPARE(catCount(), 1);
        // Together with the count of 1, this proves that the retry wrote the same CAT and did not
        // add a second one.
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Acidente_Trabalho WHERE observacao = 'ACEITO'")).value(0), 1);
    }

    void deleting_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("target");
        // The id on screen after the deletion, 0 when no row is left. The row after the deleted
        // one is shown, or the one before it if the last was deleted: of 1, 2, 3, deleting 3 or 1
        // leads to 2 in both cases.
        QTest::addColumn<int>("after");
        QTest::newRow("the only row") << 1 << 1 << 0;
        QTest::newRow("last of three") << 3 << 3 << 2;
        QTest::newRow("first of three") << 3 << 1 << 2;
    }

    void deleting()
    {
        QFETCH(int, count);
        QFETCH(int, target);
        QFETCH(int, after);
        // The status "Transmitido" shows that a CAT already sent does not have its deletion
        // refused.
        for (int id = 1; id <= count; ++id)
            addCat(id, {{QStringLiteral("status_esocial"), QStringLiteral("Transmitido")}});
        QVERIFY(openWindow());
        // The bound on the moves keeps the loop from running on if the target is never reached;
        // the comparison after it then reports the row where it stopped.
        for (int moves = 0; shownId() != target && moves < count; ++moves)
            m_main->toolbarPadrao()->ToolbarPadrao_ButtonClick(QStringLiteral("Avançar"));
        QCOMPARE(shownId(), target);
        // Answers are used in the order queued: Yes to the question, then Ok to the notice of
        // success.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmacao de exclusao..."),
                  QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
        expectBox(1, MsgIcon::Information, Atencao, QStringLiteral("Registro excluido com sucesso!"));
        QCOMPARE(catCount(), count - 1);
        if (after == 0) {
            QVERIFY(!m_form->cmdDelete()->isEnabled());
            // The defaults of a new CAT, locked.
            QCOMPARE(text("mebDtAcid"), QStringLiteral("17/12/2026"));
            QCOMPARE(text("txtPaisLocal"), QStringLiteral("105"));
            QVERIFY(!m_form->box(QStringLiteral("mebDtAcid"))->isEnabled());
        } else {
            QCOMPARE(shownId(), after);
            QCOMPARE(text("txtObservacao"), QStringLiteral("CAT %1").arg(after));
        }
    }

    // "&Cancelar" on an empty table keeps the defaults, locks them and enables "A&pagar", whose deletion asks
    // and then reports the missing row.
    void cancelAndDeleteOnAnEmptyTable()
    {
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        m_form->box(QStringLiteral("txtObservacao"))->setText(QStringLiteral("ALGO"));
        // While adding, this button is "&Cancelar", so the second click undoes the first.
        m_form->cmdAdd()->click();
        QVERIFY(isBrowsing(m_form));
        // Differs from the opening on the same empty table, where the button is disabled.
        QVERIFY(m_form->cmdDelete()->isEnabled());
        QVERIFY(!m_form->box(QStringLiteral("txtObservacao"))->isEnabled());
        QCOMPARE(text("txtPaisLocal"), QStringLiteral("105"));
        // Answering No must end it there: one box, and no attempt to delete.
        MessageBoxes::answer(MsgResult::No);
        m_form->cmdDelete()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        // 3021 is the error number for having no current record, which is what the deletion meets
        // on an empty set.
        QVERIFY(MessageBoxes::shown().at(1).text.startsWith(QStringLiteral("Codigo do Erro: 3021\nDescricao: ")));
    }

    // "&Cancelar" after "&Novo" shows the row that was current; "&Sair" while adding closes unasked and
    // stores nothing.
    void cancelAndLeave()
    {
        addCat(1);
        addCat(2);
        QVERIFY(openWindow());
        // Goes to CAT 2 first, so that coming back to it after the cancel cannot be confused with
        // a return to the first row.
        m_main->toolbarPadrao()->ToolbarPadrao_ButtonClick(QStringLiteral("Ultimo"));
        m_form->cmdAdd()->click();
        QCOMPARE(text("txtObservacao"), QString());
        m_form->cmdAdd()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(shownId(), 2);
        QCOMPARE(text("txtObservacao"), QStringLiteral("CAT 2"));
        // Fills a CAT that could be saved, so the unchanged count at the end shows it was dropped
        // by leaving and not refused for missing items.
        fillNew();
        m_form->cmdQuit()->click();
        // The window may be destroyed only once the event loop runs, so the check is repeated for
        // a while instead of made once.
        QTRY_VERIFY(!m_form);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(catCount(), 2);
    }

    // Opened by id: the set holds that CAT alone; an unknown id leaves an empty set and the controls as they
    // were; during an edit the operator is asked first.
    void abreRegistro()
    {
        addCat(1);
        addCat(2);
        addCat(3);
        QVERIFY(openWindow());
        // Called by name, the way other windows reach it; the later calls use the method directly.
        QVERIFY(WindowCalls::call(m_form, "AbreRegistro", {2}));
        QCOMPARE(m_form->recordset()->recordCount(), 1);
        QCOMPARE(text("txtObservacao"), QStringLiteral("CAT 2"));
        // Moving to the last row stays on CAT 2, although CAT 3 exists: the set was narrowed, not
        // just positioned.
        m_main->toolbarPadrao()->ToolbarPadrao_ButtonClick(QStringLiteral("Ultimo"));
        QCOMPARE(shownId(), 2);

        // With an unknown id the screen still shows CAT 2 while the set has no row. Code that acts
        // on the current row must therefore ask the set and not trust what is on screen.
        m_form->AbreRegistro(99);
        QCOMPARE(m_form->recordset()->recordCount(), 0);
        QCOMPARE(text("txtObservacao"), QStringLiteral("CAT 2"));
        QVERIFY(m_form->cmdDelete()->isEnabled());
        QVERIFY(isBrowsing(m_form));

        m_form->AbreRegistro(3);
        m_form->cmdUpdate()->click();
        m_form->box(QStringLiteral("txtObservacao"))->setText(QStringLiteral("EDITADA"));
        // No keeps the edit of CAT 3 open with its text, and the request for CAT 1 is dropped.
        MessageBoxes::answer(MsgResult::No);
        m_form->AbreRegistro(1);
        QVERIFY(isAltering(m_form));
        QCOMPARE(text("txtObservacao"), QStringLiteral("EDITADA"));
        MessageBoxes::reset();
        // Yes gives up the edit: CAT 1 is shown, and the table still has the old remark of CAT 3,
        // so nothing was saved on the way.
        MessageBoxes::answer(MsgResult::Yes);
        m_form->AbreRegistro(1);
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"),
                  QStringLiteral("Sr(a). ADMINISTRADOR\nDeseja sair do formulário atual?"), MsgButtons::YesNo);
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(shownId(), 1);
        QCOMPARE(stored(3).value(QStringLiteral("observacao")).toString(), QStringLiteral("CAT 3"));
    }

    // The refreshers: browsing they re-read the lists and show the row as stored; adding they choose.
    void refreshers_data()
    {
        QTest::addColumn<bool>("browsing");
        QTest::addColumn<QString>("which");
        // The code handed to the refresher, as if a registry window had just saved that company or
        // employee. The last two columns are the texts the choosers must show afterwards.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<QString>("funcionario");
        // Company 2 is passed but ALFA stays: while browsing, the screen belongs to the stored row
        // and the code does not change the choice.
        QTest::newRow("company, browsing") << true << "empresa" << 2 << "ALFA LTDA" << "ANA SOUZA";
        QTest::newRow("company 0, browsing") << true << "empresa" << 0 << "ALFA LTDA" << "ANA SOUZA";
        // A different company is chosen for the new CAT, so the employee of the former one is
        // cleared.
        QTest::newRow("company, adding") << false << "empresa" << 9 << "NOVA LTDA" << "";
        // The company is already the chosen one, so the employee picked before must survive,
        // unlike after a pick of the same company by hand.
        QTest::newRow("same company, adding") << false << "empresa" << 1 << "ALFA LTDA" << "ANA SOUZA";
        // Code 0 names no company: the list is read again and the choice stays as it was. The
        // employee refresher treats 0 likewise in the last row.
        QTest::newRow("company 0, adding") << false << "empresa" << 0 << "ALFA LTDA" << "ANA SOUZA";
        QTest::newRow("employee, browsing") << true << "funcionario" << 4 << "ALFA LTDA" << "ANA SOUZA";
        QTest::newRow("employee, adding") << false << "funcionario" << 4 << "ALFA LTDA" << "DIEGO NUNES";
        QTest::newRow("employee 0, adding") << false << "funcionario" << 0 << "ALFA LTDA" << "ANA SOUZA";
    }

    void refreshers()
    {
        QFETCH(bool, browsing);
        QFETCH(QString, which);
        QFETCH(int, code);
        QFETCH(QString, empresa);
        QFETCH(QString, funcionario);
        addCat(1);
        QVERIFY(openWindow());
        // Added after the window opened, so its lists do not have them yet and only a refresh can
        // bring them in.
        Fixture::addCompany(9, QStringLiteral("NOVA"));
        Fixture::addEmployee(4, Fixture::World::Alfa, QStringLiteral("DIEGO NUNES"));
        if (!browsing) {
            m_form->cmdAdd()->click();
            pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
            pick(m_form->cboFuncionarioSel(), 1);
        }
        if (which == QLatin1String("empresa"))
            QVERIFY(WindowCalls::call(m_form, "AtualizaComboEmpresaCAT", {code}));
        else
            QVERIFY(WindowCalls::call(m_form, "AtualizaComboFuncionarioCAT", {code}));
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->cboEmpresaSel()->currentText(), empresa);
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), funcionario);
        // NOVA LTDA must appear after the company refresher, whatever code it was given, and must
        // not after the employee one, which leaves the company list unread.
        QCOMPARE(m_form->cboEmpresaSel()->findText(QStringLiteral("NOVA LTDA")) >= 0, which == QLatin1String("empresa"));
        QCOMPARE(isBrowsing(m_form), browsing);
        if (browsing) {
            // "&Editar" starts from the row as stored: a save would write its own company and employee.
            m_form->cmdUpdate()->click();
            QCOMPARE(m_form->tela().empresa, QStringLiteral("1"));
            QCOMPARE(m_form->tela().funcionario, QStringLiteral("1"));
        }
    }

    // A set that cannot be read at the opening: one data-error message, and the window opens.
    void unreadableSetAtOpening()
    {
        // Dropped before the window opens, so its first read of the set fails on either engine.
        Database::run(QStringLiteral("DROP TABLE Acidente_Trabalho"));
        QVERIFY(openSession(m_main));
        // One answer for one box: the failed read must be reported once, not again by each step of
        // the opening that needs the set.
        MessageBoxes::answer(MsgResult::Ok);
        m_form = qobject_cast<frmAcidenteTrabalho *>(
            MenuCommands::openWindow(QStringLiteral("frmAcidenteTrabalho"), MenuCommands::Show::Focus));
        QVERIFY(m_form);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        QVERIFY(MessageBoxes::last().text.startsWith(QStringLiteral("Codigo do Erro: ")));
        QVERIFY(isBrowsing(m_form));
        QVERIFY(!m_form->cmdDelete()->isEnabled());
        // The companies come from a table of their own, so the failure of the CAT set must not
        // keep the chooser from being filled.
        QVERIFY(m_form->cboEmpresaSel()->count() > 0);
    }
};

TALVORA_TEST_MAIN(TestFrmAcidenteTrabalho)
#include "tst_frmacidentetrabalho.moc"
