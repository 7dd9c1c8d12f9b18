// The client-company window: its record (showing, numbering, checking and saving), its modes, keys and
// closing with the refreshers of the other windows, the deletion guard, the employee list and the eSocial
// buttons over a scripted set of event operations.

#include "common/boundchooser.h"
#include "common/datacontrol.h"
#include "common/recordset.h"
#include "common/esocialevents.h"
#include "common/navigation.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "common/windowregistry.h"
#include "esocial/esocial.h"
#include "foundation/operatorpassword.h"
#include "platform/apperror.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "registries/companies/frmclientes.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/toolbarpadrao.h"
#include "support/envioemcurso.h"
#include "support/faults.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>

using namespace talvora;
using namespace talvora::test;
using companytest::isAltering;
using companytest::isBrowsing;
using companytest::leaveField;
using companytest::typeInto;
using companytest::typeText;

namespace {

// Expected when a click leads to a window whose factory is empty, or to an eSocial operation that
// was not installed; both cases share this one text.
const QString Notice = QStringLiteral("Esta função ainda não está disponível!");
// Carries the operator name that init() gives to the session, so a change of the name there must
// be made here too or closingAsks() fails.
const QString ExitQuestion = QStringLiteral("Sr(a). ADMINISTRADOR\nDeseja sair do formulário atual?");

// Stands in for a window of a later issue under its class name, recording what is called on it.
class Recorder : public QWidget
{
    Q_OBJECT

public:
    // One call as it arrived: the object name of the recorder it was made on, the member's name as
    // text, and the arguments in the order of the member's parameters.
    struct Call
    {
        QString window;
        QString member;
        QVariantList arguments;
    };
    // Static because the program builds the recorders itself through the registry and a test holds
    // no pointer to them. The list also outlives the windows, so calls can be read after they
    // close; init() empties it.
    static inline QList<Call> calls;

    // Q_INVOKABLE puts these members into the meta-object, where they can be found by name on a
    // plain QWidget pointer. One class has them all, so a call to the wrong member of a window is
    // recorded under its name and fails the comparison in refreshers() instead of going unnoticed.
    Q_INVOKABLE void AtualizaComboEmpresa(qint32 code) { record("AtualizaComboEmpresa", {code}); }
    Q_INVOKABLE void AtualizaComboEmpresaASO(qint32 code) { record("AtualizaComboEmpresaASO", {code}); }
    Q_INVOKABLE void AtualizaComboEmpresaAudiometria(qint32 code) { record("AtualizaComboEmpresaAudiometria", {code}); }
    Q_INVOKABLE void AtualizaComboEmpresaAAV(qint32 code) { record("AtualizaComboEmpresaAAV", {code}); }
    Q_INVOKABLE void AtualizaComboEmpresaEncaminhamento(qint32 code) { record("AtualizaComboEmpresaEncaminhamento", {code}); }
    Q_INVOKABLE void AtualizaComboEmpresaTox(qint32 code) { record("AtualizaComboEmpresaTox", {code}); }
    Q_INVOKABLE void AtualizaComboEmpresaCAT(qint32 code) { record("AtualizaComboEmpresaCAT", {code}); }
    // The employee comes first, then the company. Both are needed because an employee code is
    // unique only within its company: employeeList() stores a code 7 in two companies.
    Q_INVOKABLE void CarregarFuncionario(qint32 employee, qint32 company) { record("CarregarFuncionario", {employee, company}); }
    // Receives the id of a generated event when the window opens frmGerenciadorXML; s2190() and
    // s1000() compare that id with the row they stored.
    Q_INVOKABLE void AbreComFiltroASO(qint32 id) { record("AbreComFiltroASO", {id}); }

private:
    void record(const char *member, const QVariantList &arguments)
    {
        // The recorder gives itself no name. It relies on the object name being set to the
        // registered class name once the factory has returned it; without that, callsOf() would
        // find nothing.
        calls.append({objectName(), QString::fromLatin1(member), arguments});
    }
};

// Replaces what was registered under the name, so the last registration before the window is
// opened counts. refreshers() uses this to turn one of its recorders into a bare window.
void registerRecorder(const QString &className)
{
    WindowRegistry::registerWindow(className, []() -> QWidget * { return new Recorder; });
}

// Registered, but without the members: an older version of a window.
void registerBare(const QString &className)
{
    WindowRegistry::registerWindow(className, []() -> QWidget * { return new QWidget; });
}

// A window not in the program yet.
void unregister(const QString &className)
{
    // An empty factory is how the registry is told that a name has no window. init() relies on it
    // to take back the recorders registered by an earlier test, since the registry lasts longer
    // than one test.
    WindowRegistry::registerWindow(className, WindowRegistry::Factory());
}

// Keeps the order in which the calls came and gives an empty list for a window that was not
// called, so the size can be checked before first() is used.
QList<Recorder::Call> callsOf(const QString &window)
{
    QList<Recorder::Call> found;
    for (const Recorder::Call &c : std::as_const(Recorder::calls))
        if (c.window == window)
            found << c;
    return found;
}

void settle()
{
    // processEvents() does not deliver the deletions posted by deleteLater() while no event loop
    // runs, which is the case inside a test function. They are sent by hand, and only then does
    // the QPointer m_form turn null for a closed window.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The database refuses a company whose district is "RECUSADO", on insertion and on update.
void refuseDistrict()
{
    // The two engines need different SQL: PostgreSQL keeps a trigger's body in a function of its
    // own, while the other branch writes it inside the trigger and refuses with RAISE(ABORT).
    if (Database::engine() == Engine::PostgreSQL) {
        // RETURN NEW lets the other rows through; a BEFORE trigger that returned Null would drop
        // the row without an error. A Null district passes as well, since comparing it with the
        // text does not give true.
        Database::run(QStringLiteral("CREATE FUNCTION recusa_bairro() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                     "IF NEW.bairro = 'RECUSADO' THEN RAISE EXCEPTION 'bairro recusado'; END IF; "
                                     "RETURN NEW; END $$"));
        // Comes after the function it names. One trigger covers both events here.
        Database::run(QStringLiteral("CREATE TRIGGER recusa_bairro BEFORE INSERT OR UPDATE ON Cadastro "
                                     "FOR EACH ROW EXECUTE FUNCTION recusa_bairro()"));
    } else {
        // A trigger of this engine takes a single event, hence one for each. The single arg()
        // fills both %1 marks, so the first round creates recusa_bairro_INSERT with BEFORE INSERT.
        for (const char *event : {"INSERT", "UPDATE"})
            Database::run(QStringLiteral("CREATE TRIGGER recusa_bairro_%1 BEFORE %1 ON Cadastro WHEN NEW.Bairro = 'RECUSADO' "
                                         "BEGIN SELECT RAISE(ABORT, 'bairro recusado'); END")
                              .arg(QString::fromLatin1(event)));
    }
}

} // namespace

// The tests follow one pattern: store rows, open the window, queue the answers to the boxes that
// are expected, click, then compare the boxes shown, the controls and the stored rows. Answers are
// queued before the click because the box is answered while the click is still being handled. Rows
// are stored before the window opens, so that it reads them on opening.
class TestFrmClientes : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // A QPointer, because the window can be destroyed by the action under test. m_form.isNull()
    // after settle() is how the tests tell that it has closed.
    QPointer<frmClientes> m_form;

    // Opens the session, which sets m_main, and then the window through the menu's own function.
    // Gives null when the session does not open or the window is of another class, so callers wrap
    // it in QVERIFY. The registry, the session's clinic and the database must be arranged before
    // it is called.
    frmClientes *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmClientes *>(MenuCommands::openWindow(QStringLiteral("frmClientes"), MenuCommands::Show::Focus));
        return m_form;
    }

    // The number is the one in the control's name. Those used most here: 1 code, 2 trade name, 3
    // legal name, 4 address, 5 district, 7 city, 9 country, 13 CNPJ/CPF, 18 registration date, 19
    // to 21 physical, chemical and biological risks.
    QLineEdit *txt(int index) const { return m_form->txtFields(index); }

    // Needed before a test looks at QApplication::focusWidget() or sends a key to a focused
    // control: without an active window the application has no focus widget. Activation is
    // asynchronous, so it is waited for, and false means that it did not come in time. m_main must
    // already be set.
    bool focusWindow()
    {
        m_main->activateWindow();
        return QTest::qWaitForWindowActive(m_main);
    }

    // Fills the four boxes the save insists on, with the legal name derived from the trade name:
    // NOVA gives NOVA LTDA. The window must be adding or editing, since the boxes are disabled
    // while browsing. The number given by default has to differ from the fixture's companies, or
    // the save would be refused as a duplicate.
    void fillRequired(const QString &name, const QString &cnpj = QStringLiteral("99.888.777/0001-66"))
    {
        typeInto(txt(2), name);
        typeInto(txt(3), name + QStringLiteral(" LTDA"));
        typeInto(txt(4), QStringLiteral("RUA NOVA, 10"));
        typeInto(txt(13), cnpj);
    }

    // Reads the row from the database and not from the window, so it shows what was really saved.
    // The tests ask for columns in lower case, and a Null comes back as an invalid QVariant, which
    // is how they recognise it.
    QVariantMap company(int code) const
    {
        return Fixture::storedRow(QStringLiteral("Cadastro"), {{QStringLiteral("Codigo"), code}});
    }

    // Takes in the rows of all categories, in code order, so that one comparison shows both that a
    // company was stored or deleted and that the others were left alone.
    QList<int> codes() const { return TestDb::integers(QStringLiteral("SELECT Codigo FROM Cadastro ORDER BY Codigo")); }

    // Moves the window's own recordset, as its navigation would, and checks that the controls
    // followed. The code box shows five digits with leading zeros: 2 becomes 00002.
    void showCompany(int code)
    {
        QVERIFY(m_form->recordset()->findKey(code));
        QCOMPARE(txt(1)->text(), QStringLiteral("%1").arg(code, 5, 10, QLatin1Char('0')));
    }

    // Clicks the grid's row that shows employee `name`.
    void chooseEmployee(const QString &name)
    {
        QTableView *grid = m_form->grdFuncionarios();
        // The grid's tab has to be showing before the click, or the grid has no visible rectangle
        // to aim at.
        m_form->SSTab1()->setCurrentIndex(1);
        QAbstractItemModel *model = grid->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 1).data().toString() == name) {
                // A row outside the viewport would give a point that the click cannot reach, so it
                // is scrolled into view before visualRect() is asked. Column 1 holds the name, and
                // the first match wins, so the names in one company must differ.
                grid->scrollTo(model->index(r, 1));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(r, 1)).center());
                // The current row is what the double-click in openEmployee() and the S-2190 button
                // work from, so it is confirmed before the test goes on.
                QCOMPARE(grid->currentIndex().row(), r);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row for %1").arg(name)));
    }

private slots:
    // Rows added here are global data: QtTest repeats each test function, with all its own rows,
    // for each of them.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    // Runs before each data row, so no row sees what another stored. The shared state of the
    // program (seams, search pick, event operations, recorded calls, session) is set back first,
    // then the database is made anew, and last the other windows are taken out of the registry.
    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        ESocialEvents::reset();
        Recorder::calls.clear();
        // The fourth argument is the clinic, which a save writes to the company's Empresa column.
        // Tests that need another clinic start the session again before they open the window.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        for (const char *w : {"frmFuncionarios", "frmASO", "frmAudiometria", "frmAcuidadeVisual", "frmEncaminhamento",
                              "frmFuncionarios_Pesquisar", "frmExameToxicologico", "frmAcidenteTrabalho", "frmGerenciadorXML"})
            unregister(QString::fromLatin1(w));
    }

    void cleanup()
    {
        closeSession();
        m_main = nullptr;
        // The operations installed by s2190() and s1000() hold a reference to a list local to the
        // test function, which is gone by now. They must be dropped before anything can call them.
        ESocialEvents::reset();
    }

    // "Empresas" under "&Cadastros" opens the window on the first company, browsing.
    void opensFromTheMenu()
    {
        Fixture::buildWorld();
        QVERIFY(openSession(m_main));
        // Goes through the menu entry's identifier instead of openWindow(), so the link between
        // the entry and the window is checked as well.
        QVERIFY(MenuCommands::run(QStringLiteral("mnCadastros_5")));
        m_form = qobject_cast<frmClientes *>(m_main->childWindow(QStringLiteral("frmClientes")));
        QVERIFY(m_form);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Cadastro de Empresas"));
        QCOMPARE(m_form->SSTab1()->tabText(0), QStringLiteral("Empresa"));
        QCOMPARE(m_form->SSTab1()->tabText(1), QStringLiteral("Funcionários"));
        QCOMPARE(m_form->SSTab1()->tabText(2), QStringLiteral("&Riscos Ocupacionais"));
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(txt(1)->text(), QStringLiteral("00001"));
        QCOMPARE(txt(2)->text(), QStringLiteral("ALFA"));
        QVERIFY(!txt(2)->isEnabled());
        QVERIFY(txt(1)->isReadOnly());
        // isVisibleTo() asks whether the button would show along with the form, whatever the state
        // of the windows around it. As the S-1000 button is hidden, the S-1000 tests call
        // cmdGerarS1000_Click() directly.
        QVERIFY(!m_form->cmdGerarS1000()->isVisibleTo(m_form));
        QVERIFY(m_form->cmdGerarS2190()->isVisibleTo(m_form));
        QCOMPARE(m_form->cmdGerarS2190()->text(), QStringLiteral("Gerar &S-2190"));
        // The coordinators by name after the entry for none; DR. CARLOS is no coordinator.
        BoundChooser *doctors = m_form->listMedicos();
        QCOMPARE(doctors->rowCount(), 3);
        QCOMPARE(doctors->itemText(0), QStringLiteral("Sem médico coordenador"));
        QCOMPARE(doctors->itemText(1), QStringLiteral("DR. ANTONIO"));
        QCOMPARE(doctors->itemText(2), QStringLiteral("DRA. BEATRIZ"));
        QCOMPARE(doctors->currentText(), QStringLiteral("DRA. BEATRIZ"));
        // Position and class code differ: position 4 holds code 13. The code travels as the item's
        // data, and savesANewCompany() picks position 4 and expects 13 in the database.
        QCOMPARE(m_form->cboClassTrib()->count(), 7);
        QCOMPARE(m_form->cboClassTrib()->itemText(4), QStringLiteral("13 - Empregador Pessoa Fisica"));
        QCOMPARE(m_form->cboClassTrib()->itemData(4).toInt(), 13);

        // Browsing, the inputs and their captions are disabled; the tax class's caption keeps its state.
        auto *caption = m_form->findChild<QLabel *>(QStringLiteral("lblClassTrib"));
        QVERIFY(caption);
        // One or more controls of each sort: text box, phone box, lists, option button and
        // captions. The last entry is the first label found under the parent of the date box.
        const QList<QWidget *> inputs{txt(9), txt(19), m_form->MaskEdBox1(3), m_form->listMedicos(), m_form->cboClassTrib(),
                                      m_form->Optionbt(2), m_form->lblFuncionarios(), txt(18)->parentWidget()->findChild<QLabel *>()};
        for (QWidget *w : inputs)
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(caption->isEnabled());
        // The grid is the exception among the controls: employees can be chosen and opened while
        // the company is only being browsed.
        QVERIFY(m_form->grdFuncionarios()->isEnabled());
        // The button has two jobs: while browsing it opens an edit, while adding or editing it
        // saves. Tests that click it twice in a row therefore save the company unchanged.
        m_form->cmdUpdate()->click();
        for (QWidget *w : inputs)
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(txt(1)->isReadOnly());
        // This button has two jobs as well: a new company while browsing, a cancel while adding or
        // editing. Here it cancels the edit opened above.
        m_form->cmdAdd()->click();
        QVERIFY(isBrowsing(m_form));
    }

    // The next code is the highest code in the table plus one, whatever the row's category. Gaps
    // are not filled: 1, 2 and 5 give 6. A deleted top code is given out again: 1 to 3 without 3
    // gives 3. A row of another category with code 50 counts too and gives 51.
    void numbering_data()
    {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<QString>("otherCategory");  // a row of another category with code 50, when given
        QTest::addColumn<bool>("deleteLast");
        QTest::addColumn<int>("expected");
        QTest::newRow("first company") << QList<int>{} << "" << false << 1;
        QTest::newRow("after the highest") << QList<int>{1, 2, 5} << "" << false << 6;
        QTest::newRow("after the highest is deleted") << QList<int>{1, 2, 3} << "" << true << 3;
        QTest::newRow("a row of another category above") << QList<int>{1, 2} << "CLI" << false << 51;
        QTest::newRow("a row without category above") << QList<int>{1} << "null" << false << 51;
    }
    void numbering()
    {
        QFETCH(QList<int>, existing);
        QFETCH(QString, otherCategory);
        QFETCH(bool, deleteLast);
        QFETCH(int, expected);
        for (const int code : existing)
            Fixture::addCompany(code, QStringLiteral("EMPRESA %1").arg(code));
        // The word null in the data stands for a row stored with a Null category, and an empty
        // text for no extra row at all.
        if (!otherCategory.isEmpty())
            Fixture::addCompany(50, QStringLiteral("OUTRA"),
                                {{QStringLiteral("Categoria"), otherCategory == QLatin1String("null") ? QVariant() : QVariant(otherCategory)}});
        QVERIFY(openWindow());
        // The deletion goes through the window. moveLast() puts the highest code on screen, Yes
        // answers the question and Ok the success message. The boxes are then cleared so that the
        // later count of zero speaks for the save alone.
        if (deleteLast) {
            m_form->recordset()->moveLast();
            MessageBoxes::answer(MsgResult::Yes);
            MessageBoxes::answer(MsgResult::Ok);
            m_form->cmdDelete()->click();
            QCOMPARE(MessageBoxes::last().text, QStringLiteral("Registro excluído com sucesso!"));
            MessageBoxes::reset();
        }
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        // The code stays empty while adding. It is worked out at the save, which is what lets the
        // numbering look at the table as it is at that moment.
        QCOMPARE(txt(1)->text(), QString());
        fillRequired(QStringLiteral("NOVA"));
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(txt(1)->text(), QStringLiteral("%1").arg(expected, 5, 10, QLatin1Char('0')));
        QCOMPARE(company(expected).value("nome_fantasia").toString(), QStringLiteral("NOVA"));
        // After the save the recordset stands on the new row, not on the one shown before Novo was
        // clicked.
        QCOMPARE(m_form->recordset()->value(QStringLiteral("Codigo")).toInt(), expected);
    }

    // Two workstations add a company at once: the other stores the code this one worked out an instant
    // before this one's row reaches the database. This one is stored under the next free code with what was
    // typed; its code box showed no code, so nothing is said.
    void concurrentInsert()
    {
        Fixture::addCompany(1, QStringLiteral("EMPRESA 1"));
        Fixture::addCompany(2, QStringLiteral("EMPRESA 2"));
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        fillRequired(QStringLiteral("MINHA"));
        // The form's data control is found by its object name, to reach the very recordset that
        // the save reads the codes through.
        auto *ado = m_form->findChild<DataControl *>(QStringLiteral("AdoCadFor"));
        QVERIFY(ado && ado->recordset());
        // The codes are read again at the save; the other workstation stores its company right after.
        bool stored = false;
        // rowsChanged comes after the codes 1 and 2 have been read, when this window has settled
        // on 3 but has not yet stored it. Inserting 3 at that point brings about the collision
        // inside one thread, without timing.
        connect(ado->recordset().get(), &Recordset::rowsChanged, this, [&stored] {
            // The signal can come again when the save reads the codes a second time. A second
            // insertion of code 3 would itself fail, so only the first signal acts.
            if (stored)
                return;
            stored = true;
            OtherWorkstation other;
            other.exec(QStringLiteral("INSERT INTO Cadastro (Codigo, Nome_Fantasia, Razao_Social, Categoria) VALUES (3, ?, ?, 'FOR')"),
                       {QStringLiteral("OUTRA ESTACAO"), QStringLiteral("OUTRA ESTACAO LTDA")});
        });
        m_form->cmdUpdate()->click();
        // Shows that the other company really got in between; otherwise the result below would say
        // nothing about a collision.
        QVERIFY(stored);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        // Code 3 was taken, so the save tried again with the next one. The checks below make sure
        // that the second attempt carried all the typed values and left the other station's row as
        // it was.
        QCOMPARE(txt(1)->text(), QStringLiteral("00004"));
        QCOMPARE(codes(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(company(3).value("nome_fantasia").toString(), QStringLiteral("OUTRA ESTACAO"));
        const QVariantMap mine = company(4);
        QCOMPARE(mine.value("nome_fantasia").toString(), QStringLiteral("MINHA"));
        QCOMPARE(mine.value("razao_social").toString(), QStringLiteral("MINHA LTDA"));
        QCOMPARE(mine.value("cgc_cpf").toString(), QStringLiteral("99.888.777/0001-66"));
    }

    // Beyond 32767 no code can be made: the save says so, and the company stays on screen to be cancelled.
    void noCodeBeyond32767()
    {
        // A single row with the highest code is enough to use up the numbering, though 1 to 32766
        // are free, because the next code is worked out from the highest one: 32767 + 1 no longer
        // fits.
        Fixture::addCompany(32767, QStringLiteral("ULTIMA"));
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        fillRequired(QStringLiteral("NOVA"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("Não há mais códigos livres para a empresa (o maior código possível, 32.767, já foi "
                                 "usado). Os dados digitados foram mantidos."));
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(2)->text(), QStringLiteral("NOVA"));
        QCOMPARE(codes(), QList<int>{32767});
    }

    // The boxes are checked in the order 2, 3, 4, 13 and the check stops at the first empty one,
    // so just one message appears however many are missing. Blanks count as empty: with F, R, a
    // blank and nothing, the address is reported and the CNPJ/CPF is not.
    void requiredFields_data()
    {
        QTest::addColumn<QStringList>("boxes");  // Fantasia, Razao, Endereco, CNPJ as typed
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        const QString f = frmClientes::MensagemFantasia, r = frmClientes::MensagemRazaoSocial,
                      e = frmClientes::MensagemEndereco, c = frmClientes::MensagemCgcCpf;
        QTest::newRow("all empty: the first only") << QStringList{"", "", "", ""} << 2 << f;
        QTest::newRow("blanks only") << QStringList{"   ", "R", "E", "C"} << 2 << f;
        QTest::newRow("legal name") << QStringList{"F", "", "", ""} << 3 << r;
        QTest::newRow("address") << QStringList{"F", "R", " ", ""} << 4 << e;
        QTest::newRow("CNPJ/CPF, its message with the blank") << QStringList{"F", "R", "E", "  "} << 13 << c;
    }
    void requiredFields()
    {
        QFETCH(QStringList, boxes);
        QFETCH(int, index);
        QFETCH(QString, message);
        QVERIFY(openWindow());
        QVERIFY(focusWindow());
        m_form->cmdAdd()->click();
        // Links the position in the data's list to the box number: the fourth text goes into box
        // 13.
        const int order[] = {2, 3, 4, 13};
        for (int i = 0; i < 4; ++i)
            typeInto(txt(order[i]), boxes.at(i));
        // Starts the save from the third tab, to show that the refusal brings the first tab back.
        // The box at fault lies there and could not take the focus while hidden.
        m_form->SSTab1()->setCurrentIndex(2);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::None, QString(), message);
        QCOMPARE(m_form->SSTab1()->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), txt(index));
        QVERIFY(isAltering(m_form));
        QCOMPARE(codes(), QList<int>{});
    }

    // The typed text is compared with the stored one character by character, so the same number
    // without its dots, or with a blank before it, counts as different. The comparison is made for
    // a new company only: the last row gives company 2 the text of company 1 and is saved.
    void duplicateRegistration_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        // A data function runs before init() and so before there is a database for the row. The
        // number has to come from the fixture's own rule and not from a stored company.
        const QString stored = Fixture::companyCnpj(1);
        QTest::newRow("the same text") << false << stored << true;
        QTest::newRow("other punctuation") << false << QString(stored).remove(QLatin1Char('.')) << false;
        QTest::newRow("a blank before it") << false << QLatin1Char(' ') + stored << false;
        QTest::newRow("another number") << false << QStringLiteral("55.666.777/0001-88") << false;
        QTest::newRow("an edit giving another company's") << true << stored << false;
    }
    void duplicateRegistration()
    {
        QFETCH(bool, editing);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        Fixture::addCompany(2, QStringLiteral("BETA"));
        QVERIFY(openWindow());
        if (editing) {
            showCompany(2);
            m_form->cmdUpdate()->click();
            typeInto(txt(13), typed);
        } else {
            m_form->cmdAdd()->click();
            fillRequired(QStringLiteral("GAMA"), typed);
        }
        if (refused)
            MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        if (refused) {
            expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"), frmClientes::MensagemCnpjRepetido);
            QVERIFY(isAltering(m_form));
            // A refused new company gets no code, so the box stays as empty as it was before the
            // save.
            QCOMPARE(txt(1)->text(), QString());
            QCOMPARE(codes(), (QList<int>{1, 2}));
        } else {
            QCOMPARE(MessageBoxes::shown().size(), 0);
            QVERIFY(isBrowsing(m_form));
            // The new company is the third one, after codes 1 and 2; an edit stays on company 2.
            // In both cases the text is stored exactly as typed, punctuation and leading blank
            // included.
            QCOMPARE(company(editing ? 2 : 3).value("cgc_cpf").toString(), typed);
        }
    }

    // Every column of a new company as the save writes it.
    void savesANewCompany()
    {
        Fixture::addDoctor(4, QStringLiteral("DRA. COORDENADORA"), true);
        // The descriptions kept by risk type are what a new company's risk boxes start with. The
        // two types changed here fill boxes 19 and 20, and box 21 stays empty. UPDATE works
        // because the starting database already holds a row for each type.
        Database::run(QStringLiteral("UPDATE Cadastro_RiscosOcupacionais SET descricao = ? WHERE risco = ?"),
                      {QStringLiteral("RUÍDO"), QStringLiteral("Fisicos")});
        Database::run(QStringLiteral("UPDATE Cadastro_RiscosOcupacionais SET descricao = ? WHERE risco = ?"),
                      {QStringLiteral("POEIRA"), QStringLiteral("Quimicos")});
        // Clinic 7 instead of init()'s 1, so that the Empresa column checked at the end can only
        // have come from the session in force.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 7, QStringLiteral("OUTRA CLÍNICA"));
        QVERIFY(openWindow());
        QVERIFY(focusWindow());
        m_form->cmdAdd()->click();
        // The values of a new company.
        QCOMPARE(QApplication::focusWidget(), txt(2));
        // A fixed day, which holds because the tests run on a set clock and not on the machine's
        // date. newCompanyFromAnotherWindow() expects the same one.
        QCOMPARE(txt(18)->text(), QStringLiteral("17/12/2026"));
        QCOMPARE(txt(9)->text(), QStringLiteral("BRASIL"));
        QCOMPARE(txt(19)->text(), QStringLiteral("RUÍDO"));
        QCOMPARE(txt(20)->text(), QStringLiteral("POEIRA"));
        QCOMPARE(txt(21)->text(), QString());
        // The mobile mask has five places before the dash, the phone and fax masks four.
        // displayText() includes the unfilled places, so the number of blanks matters in these
        // comparisons.
        QCOMPARE(m_form->MaskEdBox1(2)->displayText(), QStringLiteral("(  )     -    "));
        QCOMPARE(m_form->listMedicos()->currentText(), QStringLiteral("Sem médico coordenador"));
        QCOMPARE(m_form->cboClassTrib()->currentText(), QStringLiteral("01 - Empresa em Geral"));
        QVERIFY(m_form->Optionbt(1)->isChecked());
        QVERIFY(!m_form->cmdDelete()->isEnabled());

        fillRequired(QStringLiteral("NOVA"));
        // Blanks around the text and lower case together: the upper case is made while typing, and
        // the save does not trim, so the column gets the blanks too.
        typeInto(txt(5), QStringLiteral("  centro  "));
        typeInto(txt(7), QStringLiteral("são paulo"));
        // Only the area code is typed. The mask puts the parentheses around it and the rest stays
        // open, which is stored as it looks.
        typeInto(m_form->MaskEdBox1(1), QStringLiteral("11"));
        m_form->listMedicos()->setBoundValue(4);
        m_form->cboClassTrib()->setCurrentIndex(4);
        m_form->Optionbt(2)->setChecked(true);
        // Box 21 gets nothing but blanks and must be saved as Null, like the state box that is not
        // touched at all.
        typeInto(txt(21), QStringLiteral("   "));
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        QVERIFY(!txt(2)->isEnabled());
        QVERIFY(m_form->cmdDelete()->isEnabled());

        const QVariantMap row = company(1);
        QCOMPARE(row.value("data_cadastro").toDate(), QDate(2026, 12, 17));
        QCOMPARE(row.value("nome_fantasia").toString(), QStringLiteral("NOVA"));
        QCOMPARE(row.value("bairro").toString(), QStringLiteral("  CENTRO  "));  // blanks kept, upper case as typed
        QCOMPARE(row.value("cidade").toString(), QStringLiteral("SÃO PAULO"));
        QVERIFY(!row.value("uf").isValid());                                     // blank: Null
        QCOMPARE(row.value("pais").toString(), QStringLiteral("BRASIL"));
        QCOMPARE(row.value("med_coordenador").toInt(), 4);
        QCOMPARE(row.value("classtrib").toString(), QStringLiteral("13"));
        QCOMPARE(row.value("telefone").toString(), QStringLiteral("(11)    -    "));
        // A phone that was not filled in is stored as its empty mask and not as Null, unlike the
        // plain text boxes.
        QCOMPARE(row.value("celular").toString(), QStringLiteral("(  )     -    "));
        QCOMPARE(row.value("fax").toString(), QStringLiteral("(  )    -    "));
        QCOMPARE(row.value("riscos_fisicos").toString(), QStringLiteral("RUÍDO"));
        QVERIFY(!row.value("riscos_biologicos").isValid());
        QCOMPARE(row.value("empresa").toInt(), 7);
        QCOMPARE(row.value("categoria").toString(), QStringLiteral("FOR"));
        QCOMPARE(row.value("ativo").toInt(), 0);
    }

    // An edit stores the session's clinic and keeps the stored date.
    void editStoresTheSessionClinic()
    {
        // Clinic 1 is stored and the session below has 9, so the save is seen to overwrite the
        // clinic even though no field was touched. The date is a leap day well away from the
        // clock's, so a date renewed by the save would show.
        Fixture::addCompany(3, QStringLiteral("ALFA"), {{QStringLiteral("Empresa"), 1}, {QStringLiteral("data_cadastro"), QDate(2020, 2, 29)}});
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 9, QStringLiteral("FILIAL"));
        QVERIFY(openWindow());
        QCOMPARE(txt(18)->text(), QStringLiteral("29/02/2020"));
        m_form->cmdUpdate()->click();
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(company(3).value("empresa").toInt(), 9);
        QCOMPARE(company(3).value("data_cadastro").toDate(), QDate(2020, 2, 29));
    }

    // The day comes first, so 5/3/2026 is the fifth of March. A text that is no date, 31/02/2026
    // included, is saved as Null without a message. An invalid QDate in the second column stands
    // for that Null.
    void registrationDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored");
        QTest::newRow("a date") << "05/03/2026" << QDate(2026, 3, 5);
        QTest::newRow("one-digit day and month") << "5/3/2026" << QDate(2026, 3, 5);
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("no date") << "31/02/2026" << QDate();
        QTest::newRow("letters") << "ONTEM" << QDate();
    }
    void registrationDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        // A date is already stored, so the rows that expect Null prove that the save cleared the
        // column and did not just leave it alone.
        Fixture::addCompany(1, QStringLiteral("ALFA"), {{QStringLiteral("data_cadastro"), QDate(2020, 1, 1)}});
        QVERIFY(openWindow());
        m_form->cmdUpdate()->click();
        typeInto(txt(18), typed);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        const QVariant v = company(1).value("data_cadastro");
        if (stored.isValid())
            QCOMPARE(v.toDate(), stored);
        else
            QVERIFY(!v.isValid());
    }

    // A stored number is fitted to its box's mask. Ten digits become a phone, while text that does
    // not fit shows as an empty mask. A mobile in the older form gets a 9 before its first group,
    // so (11)3333-4444 becomes (11)93333-4444, but an empty older form gets none. Saving stores
    // what is shown, so a text such as RAMAL 12 is replaced by the empty mask.
    void phoneDisplay_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("resaved");
        const QString blank = QStringLiteral("(  )    -    ");
        const QString mobileBlank = QStringLiteral("(  )     -    ");
        QTest::newRow("phone: masked") << "Telefone" << QVariant("(11)3333-4444") << "(11)3333-4444" << "(11)3333-4444";
        QTest::newRow("phone: ten digits") << "Telefone" << QVariant("1133334444") << "(11)3333-4444" << "(11)3333-4444";
        QTest::newRow("phone: eleven digits") << "Telefone" << QVariant("11933334444") << blank << blank;
        QTest::newRow("phone: other text") << "Telefone" << QVariant("RAMAL 12") << blank << blank;
        QTest::newRow("phone: Null") << "Telefone" << QVariant() << blank << blank;
        QTest::newRow("fax: partly typed") << "fax" << QVariant("(11)3333-    ") << "(11)3333-    " << "(11)3333-    ";
        QTest::newRow("mobile: older form") << "Celular" << QVariant("(11)3333-4444") << "(11)93333-4444" << "(11)93333-4444";
        QTest::newRow("mobile: blank older form") << "Celular" << QVariant(blank) << mobileBlank << mobileBlank;
        QTest::newRow("mobile: current form") << "Celular" << QVariant("(21)98888-7777") << "(21)98888-7777" << "(21)98888-7777";
        QTest::newRow("mobile: short text") << "Celular" << QVariant("123") << mobileBlank << mobileBlank;
        QTest::newRow("mobile: Null") << "Celular" << QVariant() << mobileBlank << mobileBlank;
    }
    void phoneDisplay()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QString, resaved);
        Fixture::addCompany(1, QStringLiteral("ALFA"), {{column, stored}});
        QVERIFY(openWindow());
        // The phone boxes are numbered 1 phone, 2 mobile, 3 fax.
        const int box = column == QLatin1String("Telefone") ? 1 : column == QLatin1String("Celular") ? 2 : 3;
        QCOMPARE(m_form->MaskEdBox1(box)->displayText(), shown);
        m_form->cmdUpdate()->click();
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(company(1).value(column.toLower()).toString(), resaved);
    }

    // The stored class is matched by its number, so 5 finds 05. A value without a match (04,
    // empty, letters, Null) shows the first class. Saving stores the two digits of the class
    // shown, so such a value turns into 01 even if the user changed nothing.
    void taxClass_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("resaved");
        QTest::newRow("13") << QVariant("13") << "13 - Empregador Pessoa Fisica" << "13";
        QTest::newRow("5 without its zero") << QVariant("5") << "05 - MEI - Microempreendedor Individual" << "05";
        QTest::newRow("04, no such class") << QVariant("04") << "01 - Empresa em Geral" << "01";
        QTest::newRow("empty") << QVariant("") << "01 - Empresa em Geral" << "01";
        QTest::newRow("letters") << QVariant("AB") << "01 - Empresa em Geral" << "01";
        QTest::newRow("Null") << QVariant() << "01 - Empresa em Geral" << "01";
    }
    void taxClass()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QString, resaved);
        Fixture::addCompany(1, QStringLiteral("ALFA"), {{QStringLiteral("classTrib"), stored}});
        QVERIFY(openWindow());
        QCOMPARE(m_form->cboClassTrib()->currentText(), shown);
        m_form->cmdUpdate()->click();
        m_form->cmdUpdate()->click();
        QCOMPARE(company(1).value("classtrib").toString(), resaved);
    }

    // A Null status counts as inactive. A doctor who is not in the list of coordinators, whether
    // because the mark was taken away (3) or because there is no such doctor (99), shows as none,
    // and saving then stores 0 in place of the old code.
    void statusAndDoctor_data()
    {
        QTest::addColumn<QVariant>("ativo");
        QTest::addColumn<QVariant>("doctor");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("doctorShown");
        QTest::addColumn<int>("doctorSaved");
        QTest::newRow("active, a coordinator") << QVariant(1) << QVariant(2) << true << "DRA. BEATRIZ" << 2;
        QTest::newRow("Null status, Null doctor") << QVariant() << QVariant() << false << "Sem médico coordenador" << 0;
        QTest::newRow("inactive, no longer a coordinator") << QVariant(0) << QVariant(3) << false << "Sem médico coordenador" << 0;
        QTest::newRow("a deleted doctor") << QVariant(1) << QVariant(99) << true << "Sem médico coordenador" << 0;
    }
    void statusAndDoctor()
    {
        QFETCH(QVariant, ativo);
        QFETCH(QVariant, doctor);
        QFETCH(bool, active);
        QFETCH(QString, doctorShown);
        QFETCH(int, doctorSaved);
        Fixture::addDoctor(1, QStringLiteral("DR. ANTONIO"), true);
        Fixture::addDoctor(2, QStringLiteral("DRA. BEATRIZ"), true);
        Fixture::addDoctor(3, QStringLiteral("DR. CARLOS"), false);
        Fixture::addCompany(1, QStringLiteral("ALFA"), {{QStringLiteral("Ativo"), ativo}, {QStringLiteral("med_coordenador"), doctor}});
        QVERIFY(openWindow());
        QCOMPARE(m_form->Optionbt(1)->isChecked(), active);
        QCOMPARE(m_form->Optionbt(2)->isChecked(), !active);
        QCOMPARE(m_form->listMedicos()->currentText(), doctorShown);
        m_form->cmdUpdate()->click();
        m_form->cmdUpdate()->click();
        QCOMPARE(company(1).value("ativo").toInt(), active ? 1 : 0);
        QCOMPARE(company(1).value("med_coordenador").toInt(), doctorSaved);
    }

    // Every character typed becomes upper case at once, accented letters too; stored text is shown as stored.
    void typedTextInUpperCase()
    {
        Fixture::addCompany(1, QStringLiteral("minúsculas"));
        QVERIFY(openWindow());
        QCOMPARE(txt(2)->text(), QStringLiteral("minúsculas"));
        m_form->cmdUpdate()->click();
        typeInto(txt(7), QStringLiteral("ç"));
        QCOMPARE(txt(7)->text(), QStringLiteral("Ç"));
        typeInto(txt(23), QStringLiteral("queda de nível"));
        QCOMPARE(txt(23)->text(), QStringLiteral("QUEDA DE NÍVEL"));
    }

    // The database refusing a save: the message, and the mode and everything typed kept, also the empty code.
    void refusedSaveKeepsModeAndValues()
    {
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        // The trigger comes before the window opens but after ALFA is stored. From here on the
        // database itself refuses the row, after the window's own checks have passed.
        refuseDistrict();
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        fillRequired(QStringLiteral("NOVA"));
        typeInto(txt(5), QStringLiteral("RECUSADO"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        // Only the start of the text is compared, because the error itself is worded by the
        // database and differs between the engines.
        QVERIFY(MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: ")));
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(1)->text(), QString());
        QCOMPARE(txt(2)->text(), QStringLiteral("NOVA"));
        QCOMPARE(txt(5)->text(), QStringLiteral("RECUSADO"));
        QCOMPARE(codes(), QList<int>{1});

        // Corrected, it is saved as a new company under the next code.
        typeInto(txt(5), QStringLiteral("CENTRO"));
        // The earlier box is still counted, so a size of 1 after this save means that it showed
        // none.
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QVERIFY(isBrowsing(m_form));
        // The refused attempt used up no code: the company gets 2, the next one after ALFA.
        QCOMPARE(txt(1)->text(), QStringLiteral("00002"));
        QCOMPARE(codes(), (QList<int>{1, 2}));

        // An edit refused likewise stays open.
        m_form->cmdUpdate()->click();
        typeInto(txt(5), QStringLiteral("RECUSADO"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(5)->text(), QStringLiteral("RECUSADO"));
        QCOMPARE(company(2).value("bairro").toString(), QStringLiteral("CENTRO"));
    }

    // Each row stores a single record that names the company, in one table at a time, so a table
    // left out of the guard fails under its own name. The employee table and Faturamento name the
    // company in columns of their own; the other nine use empresa_codigo.
    void deletionGuard_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("employee") << "Cadastro_Funcionario" << "Empresa";
        for (const char *t : {"ASO", "Atestado_Clinico_Ocupacional", "Atestado_Audiometria", "Atestado_Acuidade_Visual",
                              "Exame_Toxicologico", "Acidente_Trabalho", "Encaminhamento", "Registro_Preliminar",
                              "Registro_InfoEmpregador"})
            QTest::newRow(t) << t << "empresa_codigo";
        QTest::newRow("Faturamento") << "Faturamento" << "CodCliente";
        QTest::newRow("nothing names it") << "" << "";
    }
    void deletionGuard()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        Fixture::addCompany(2, QStringLiteral("BETA"));
        // Another company's rows never block.
        Fixture::addEmployee(1, 1, QStringLiteral("ANA"));
        if (!table.isEmpty()) {
            QVariantMap row{{column, 2}};
            // An employee also needs a code of its own. 40000 lies beyond the 16-bit range, so the
            // guard has to cope with the wider codes.
            if (table == QLatin1String("Cadastro_Funcionario"))
                row.insert(QStringLiteral("Cod_Func"), 40000);
            Fixture::insertRow(table, row);
        }
        QVERIFY(openWindow());
        showCompany(2);
        // The guard runs before the question: a company in use gets one refusal and the user is
        // not asked at all. A free one gets the question and then the success message, hence two
        // answers.
        if (table.isEmpty()) {
            MessageBoxes::answer(MsgResult::Yes);
            MessageBoxes::answer(MsgResult::Ok);
        } else {
            MessageBoxes::answer(MsgResult::Ok);
        }
        m_form->cmdDelete()->click();
        if (table.isEmpty()) {
            expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                      QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
            expectBox(1, MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("Registro excluído com sucesso!"));
            QCOMPARE(codes(), QList<int>{1});
            QCOMPARE(txt(1)->text(), QStringLiteral("00001"));
        } else {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Exclamation, QStringLiteral("Atenção!"), frmClientes::MensagemExclusaoRecusada);
            QCOMPARE(codes(), (QList<int>{1, 2}));
        }
    }

    // The only company deleted: blank values in disabled controls, Apagar and Editar with nothing to act on.
    void deletingTheOnlyCompany()
    {
        // Class 13 is stored so that the return of the list to its first entry can be told from a
        // list that simply kept its value.
        Fixture::addCompany(1, QStringLiteral("ALFA"), {{QStringLiteral("classTrib"), QStringLiteral("13")}});
        QVERIFY(openWindow());
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        QCOMPARE(codes(), QList<int>{});
        QCOMPARE(txt(1)->text(), QString());
        QCOMPARE(txt(9)->text(), QStringLiteral("BRASIL"));
        QCOMPARE(m_form->cboClassTrib()->currentText(), QStringLiteral("01 - Empresa em Geral"));
        QCOMPARE(m_form->listMedicos()->currentText(), QStringLiteral("Sem médico coordenador"));
        QVERIFY(!txt(2)->isEnabled());
        QVERIFY(!m_form->cmdDelete()->isEnabled());
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        // Still the question and the success message of the deletion: the click on Editar with no
        // company showed nothing and left the window browsing.
        QCOMPARE(MessageBoxes::shown().size(), 2);
    }

    void escapeAndClosing_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("closes");
        // Five controls in two modes give ten rows. Text and phone boxes close the window, while
        // the doctor list and the option button only cancel.
        for (const char *mode : {"adding", "editing"}) {
            QTest::addRow("name box, %s", mode) << "txtFields_2" << mode << true;
            QTest::addRow("risk box, %s", mode) << "txtFields_24" << mode << true;
            QTest::addRow("mobile box, %s", mode) << "MaskEdBox1_2" << mode << true;
            QTest::addRow("doctor list, %s", mode) << "listMedicos" << mode << false;
            QTest::addRow("Inativo, %s", mode) << "Optionbt_2" << mode << false;
        }
        // Browsing, the inputs are disabled: Esc reaches the window from a button.
        QTest::newRow("Sair, browsing") << "cmdQuit" << "browsing" << true;
    }
    // Esc in a text or phone box cancels and closes, unasked; elsewhere it cancels, and closes only when
    // nothing was open. Nothing typed reaches the database.
    void escapeAndClosing()
    {
        QFETCH(QString, control);
        QFETCH(QString, mode);
        QFETCH(bool, closes);
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        Fixture::addCompany(2, QStringLiteral("BETA"));
        QVERIFY(openWindow());
        QVERIFY(focusWindow());
        if (mode == QLatin1String("adding"))
            m_form->cmdAdd()->click();
        else if (mode == QLatin1String("editing"))
            m_form->cmdUpdate()->click();
        // Gives the cancel something to throw away; the checks at the end look for the old name on
        // screen and in the database.
        if (mode != QLatin1String("browsing"))
            typeInto(txt(2), QStringLiteral("DIGITADO"));
        auto *target = m_form->findChild<QWidget *>(control);
        QVERIFY(target);
        // Box 24 lies on the third tab, and a control on a hidden tab cannot take the focus.
        if (control == QLatin1String("txtFields_24"))
            m_form->SSTab1()->setCurrentIndex(2);
        target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(target, Qt::Key_Escape);
        settle();
        // No question is asked, although a changed record is open. That is the difference from the
        // Sair button, which closingAsks() covers.
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form.isNull(), closes);
        if (!closes) {
            QVERIFY(isBrowsing(m_form));
            QCOMPARE(txt(2)->text(), QStringLiteral("ALFA"));
        }
        QCOMPARE(codes(), (QList<int>{1, 2}));
        QCOMPARE(company(1).value("nome_fantasia").toString(), QStringLiteral("ALFA"));
    }

    void closingAsks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("yes");
        QTest::newRow("adding, Yes") << "adding" << true;
        QTest::newRow("adding, No") << "adding" << false;
        QTest::newRow("editing, Yes") << "editing" << true;
        QTest::newRow("editing, No") << "editing" << false;
        QTest::newRow("browsing") << "browsing" << true;
    }
    // Closing while adding or editing asks; No keeps the mode and the typed values. Either way the cursor is
    // reset and the toolbar enabled.
    void closingAsks()
    {
        QFETCH(QString, mode);
        QFETCH(bool, yes);
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        QVERIFY(openWindow());
        if (mode == QLatin1String("adding"))
            m_form->cmdAdd()->click();
        else if (mode == QLatin1String("editing"))
            m_form->cmdUpdate()->click();
        const bool asks = mode != QLatin1String("browsing");
        if (asks) {
            typeInto(txt(2), QStringLiteral("DIGITADO"));
            MessageBoxes::answer(yes ? MsgResult::Yes : MsgResult::No);
        }
        // The toolbar is disabled and a wait cursor set beforehand, so the checks below can tell
        // that closing put both right. This has to hold after No as well, when the window stays.
        m_main->toolbarPadrao()->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_form->cmdQuit()->click();
        settle();
        if (asks)
            expectBox(MessageBoxes::last(), MsgIcon::Question, QStringLiteral("Confirmação"), ExitQuestion, MsgButtons::YesNo);
        QCOMPARE(m_form.isNull(), yes);
        // Null means that the stack of override cursors is empty, and not just that the top one
        // has changed.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(m_main->toolbarPadrao()->isEnabled());
        if (!yes) {
            QVERIFY(isAltering(m_form));
            QCOMPARE(txt(2)->text(), QStringLiteral("DIGITADO"));
        }
        QCOMPARE(codes(), QList<int>{1});
        QCOMPARE(company(1).value("nome_fantasia").toString(), QStringLiteral("ALFA"));
    }

    void refreshers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("expected");
        QTest::newRow("browsing company 2") << "browsing" << 2;
        QTest::newRow("adding, closed with Yes") << "adding" << 0;
    }
    // The open windows of the table are called once each with the company shown (0 while adding); a window
    // without the member is passed over, and a window not open is not opened.
    void refreshers()
    {
        QFETCH(QString, mode);
        QFETCH(int, expected);
        // The names come from the window's own table, so a window added there is registered here
        // without a change. All of them can be opened then, and the ones that stay closed are
        // closed by the program's choice.
        for (const frmClientes::Refresher &r : frmClientes::refreshers())
            registerRecorder(QString::fromLatin1(r.window));
        // Takes the place of the recorder registered just above. This window is open but has no
        // member to call, which is why five open windows give four calls.
        registerBare(QStringLiteral("frmAudiometria"));
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        Fixture::addCompany(2, QStringLiteral("BETA"));
        QVERIFY(openSession(m_main));
        const QStringList open{QStringLiteral("frmFuncionarios"), QStringLiteral("frmASO"), QStringLiteral("frmFuncionarios_Pesquisar"),
                               QStringLiteral("frmAcidenteTrabalho"), QStringLiteral("frmAudiometria")};
        for (const QString &w : open)
            QVERIFY(m_main->showChild(w));
        // openWindow() is not used here, because the session is already open and the other windows
        // had to be shown in it first.
        m_form = qobject_cast<frmClientes *>(MenuCommands::openWindow(QStringLiteral("frmClientes"), MenuCommands::Show::Focus));
        QVERIFY(m_form);
        showCompany(2);
        if (mode == QLatin1String("adding")) {
            m_form->cmdAdd()->click();
            MessageBoxes::answer(MsgResult::Yes);
        }
        m_form->cmdQuit()->click();
        settle();
        QVERIFY(m_form.isNull());
        // Each list is made of one window and one call, so the total of 4 also rules out a second
        // call to the same window.
        QCOMPARE(Recorder::calls.size(), 4);
        const QList<std::pair<const char *, const char *>> called{
            {"frmFuncionarios", "AtualizaComboEmpresa"},
            {"frmASO", "AtualizaComboEmpresaASO"},
            {"frmFuncionarios_Pesquisar", "AtualizaComboEmpresa"},
            {"frmAcidenteTrabalho", "AtualizaComboEmpresaCAT"},
        };
        for (const auto &[window, member] : called) {
            const QList<Recorder::Call> c = callsOf(QString::fromLatin1(window));
            QCOMPARE(c.size(), 1);
            QCOMPARE(c.first().member, QString::fromLatin1(member));
            QCOMPARE(c.first().arguments, QVariantList{expected});
        }
        // Both have a factory and could have been opened; closing the company window must refresh
        // only what is already open.
        QVERIFY(!m_main->childWindow(QStringLiteral("frmEncaminhamento")));
        QVERIFY(!m_main->childWindow(QStringLiteral("frmExameToxicologico")));
        // The refusal of the exit question calls nobody.
        Recorder::calls.clear();
        m_form = qobject_cast<frmClientes *>(MenuCommands::openWindow(QStringLiteral("frmClientes"), MenuCommands::Show::Focus));
        // The recorders are still open from the first half, so a call after No would be seen.
        m_form->cmdUpdate()->click();
        MessageBoxes::answer(MsgResult::No);
        m_form->cmdQuit()->click();
        QVERIFY(m_form);
        QCOMPARE(Recorder::calls.size(), 0);
        m_form->cmdAdd()->click();
    }

    // Another window's new-company button: Novo when browsing, a cancel when already adding or editing.
    void newCompanyFromAnotherWindow()
    {
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        QVERIFY(openWindow());
        // The window and the member are given as text, so renaming cmdAdd_Click would compile and
        // only fail when called.
        QVERIFY(WindowCalls::callOpen(QStringLiteral("frmClientes"), "cmdAdd_Click"));
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(1)->text(), QString());
        QCOMPARE(txt(18)->text(), QStringLiteral("17/12/2026"));
        QVERIFY(WindowCalls::callOpen(QStringLiteral("frmClientes"), "cmdAdd_Click"));
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(txt(1)->text(), QStringLiteral("00001"));
    }

    // A pick of the search is taken while browsing, and waits while editing.
    void searchHandOff()
    {
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        Fixture::addCompany(2, QStringLiteral("BETA"));
        QVERIFY(openWindow());
        m_form->cmdUpdate()->click();
        SearchHandoff::RetornoPesquisa1 = QStringLiteral("2");
        // Called directly, so the result does not depend on when the system activates the window.
        // While the edit is open, the pick must neither move the record nor be used up.
        m_form->Form_Activate();
        QCOMPARE(txt(1)->text(), QStringLiteral("00001"));
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QStringLiteral("2"));
        m_form->cmdAdd()->click();  // cancels
        m_form->Form_Activate();
        QCOMPARE(txt(1)->text(), QStringLiteral("00002"));
        QCOMPARE(txt(2)->text(), QStringLiteral("BETA"));
        // Taking the pick empties it; otherwise the next activation would bring company 2 back
        // after the user had moved on.
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
    }

    // The employees of the company shown, by name, from the right company only; none chosen after a reload.
    void employeeList()
    {
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        Fixture::addCompany(2, QStringLiteral("BETA"));
        Fixture::addEmployee(7, 1, QStringLiteral("ZECA"), {{QStringLiteral("CPF"), QStringLiteral("123.456.789-00")},
                                                           {QStringLiteral("Celular"), QStringLiteral("(11)98888-7777")},
                                                           {QStringLiteral("data_nasc"), QDate(1980, 5, 4)}});
        // Stored after ZECA and with a higher code, yet expected first: the order is by name. The
        // code also lies above 32767, so it shows that the list does not cut it to 16 bits.
        Fixture::addEmployee(40000, 1, QStringLiteral("ANA"));
        // The same code 7 in another company, to catch a list that looks at the employee code
        // alone.
        Fixture::addEmployee(7, 2, QStringLiteral("OUTRA EMPRESA"));
        QVERIFY(openWindow());
        QAbstractItemModel *model = m_form->grdFuncionarios()->model();
        QCOMPARE(model->columnCount(), 5);
        const QStringList headers{"Código", "Nome", "CPF", "Celular", "Data Nasc."};
        for (int c = 0; c < 5; ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), headers.at(c));
        // 2900 twips at 15 to the pixel, rounded down by the integer division to 193.
        QCOMPARE(m_form->grdFuncionarios()->columnWidth(1), 2900 / 15);
        QCOMPARE(model->rowCount(), 2);
        const QStringList ana{"40000", "ANA", "", "", ""};
        const QStringList zeca{"7", "ZECA", "123.456.789-00", "(11)98888-7777", "04/05/1980"};
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(model->index(0, c).data().toString(), ana.at(c));
            QCOMPARE(model->index(1, c).data().toString(), zeca.at(c));
        }
        // A freshly loaded list has no current row, which is why the S-2190 button asks for an
        // employee next instead of taking the first one.
        QVERIFY(!m_form->grdFuncionarios()->currentIndex().isValid());
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarS2190()->click();
        expectBox(MessageBoxes::last(), MsgIcon::Exclamation, QStringLiteral("Atencao!"),
                  QStringLiteral("Selecione um funcionario na lista antes de gerar o S-2190."));

        m_form->recordset()->moveNext();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("OUTRA EMPRESA"));
        m_form->cmdAdd()->click();
        // A new company has no employees yet. The list must also stay empty when its tab is
        // opened, and not bring back those of the company shown before.
        QCOMPARE(model->rowCount(), 0);
        m_form->SSTab1()->setCurrentIndex(1);
        QCOMPARE(model->rowCount(), 0);
    }

    void openEmployee_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("employee window") << true;
        QTest::newRow("not in the program yet") << false;
    }
    // A double-click opens the employee of this company, by both codes, in the employee window.
    void openEmployee()
    {
        QFETCH(bool, registered);
        if (registered)
            registerRecorder(QStringLiteral("frmFuncionarios"));
        Fixture::buildWorld();
        QVERIFY(openWindow());
        showCompany(Fixture::World::Beta);
        chooseEmployee(QStringLiteral("ELISA MOURA"));
        if (!registered)
            MessageBoxes::answer(MsgResult::Ok);
        const QModelIndex cell = m_form->grdFuncionarios()->currentIndex();
        // The same cell that chooseEmployee() clicked, so the double-click acts on the employee
        // already current.
        QTest::mouseDClick(m_form->grdFuncionarios()->viewport(), Qt::LeftButton, {},
                           m_form->grdFuncionarios()->visualRect(cell).center());
        if (registered) {
            QCOMPARE(MessageBoxes::shown().size(), 0);
            QCOMPARE(Recorder::calls.size(), 1);
            QCOMPARE(Recorder::calls.first().member, QStringLiteral("CarregarFuncionario"));
            // Elisa is employee 2 of Beta. The employee code goes first, as CarregarFuncionario
            // declares it.
            QCOMPARE(Recorder::calls.first().arguments, (QVariantList{2, Fixture::World::Beta}));
            QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmFuncionarios"));
        } else {
            expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"), Notice);
        }
    }

    // The rows follow the steps of the button: operations present, nothing pending, XML saved, row
    // found. A storedId of 0 has two uses: no row is stored, and 0 is the id the manager is then
    // expected to receive.
    void s2190_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("storedId");  // 0: no row stored
        QTest::newRow("not installed") << false << "" << false << 0;
        QTest::newRow("pending items") << true << "CPF;Data de admissao;" << false << 0;
        QTest::newRow("not generated") << true << "" << false << 0;
        QTest::newRow("generated, id above 32767") << true << "" << true << 40000;
        QTest::newRow("generated, no row found") << true << "" << true << 0;
    }
    void s2190()
    {
        QFETCH(bool, installed);
        QFETCH(QString, pending);
        QFETCH(bool, saved);
        QFETCH(int, storedId);
        registerRecorder(QStringLiteral("frmGerenciadorXML"));
        Fixture::buildWorld();
        QList<QVariantList> asked;
        if (installed) {
            ESocialEvents::Operations ops;
            // The pending items come as one text with a semicolon after each. The window shows one
            // to a line: CPF;Data de admissao; becomes two lines, followed by a blank gap and the
            // advice.
            ops.ValidaS2190 = [&asked, pending](qint32 f, qint32 e) {
                asked << QVariantList{QStringLiteral("valida"), f, e};
                return pending;
            };
            // Notes the call and stores the row as a real save would, because the window looks up
            // the event's id in the table afterwards. asked is taken by reference and the answers
            // by copy, and the list must live until cleanup() removes the operations.
            ops.SalvaXMLS2190 = [&asked, saved, storedId](qint32 f, qint32 e) {
                asked << QVariantList{QStringLiteral("salva"), f, e};
                if (saved && storedId)
                    Fixture::insertRow(QStringLiteral("Registro_Preliminar"),
                                       {{QStringLiteral("id"), storedId}, {QStringLiteral("funcionario_codigo"), f},
                                        {QStringLiteral("empresa_codigo"), e}});
                return saved;
            };
            ESocialEvents::install(ops);
        }
        // Another company's event for the same employee code is not the one.
        Fixture::insertRow(QStringLiteral("Registro_Preliminar"),
                           {{QStringLiteral("id"), 5}, {QStringLiteral("funcionario_codigo"), 2}, {QStringLiteral("empresa_codigo"), 1}});
        QVERIFY(openWindow());
        showCompany(Fixture::World::Beta);
        m_form->cmdUpdate()->click();  // the buttons work in any mode
        chooseEmployee(QStringLiteral("ELISA MOURA"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarS2190()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        if (!installed) {
            expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), Notice);
            QVERIFY(Recorder::calls.isEmpty());
            m_form->cmdAdd()->click();
            return;
        }
        // The validation comes first, with the employee before the company. When items are pending
        // it is also the last call: the size of 1 below shows that no XML was asked for.
        QCOMPARE(asked.first(), (QVariantList{QStringLiteral("valida"), 2, Fixture::World::Beta}));
        if (!pending.isEmpty()) {
            expectBox(0, MsgIcon::Exclamation, QStringLiteral("Pendencias"),
                      QStringLiteral("Existem pendencias antes de gerar o XML:\n\nCPF\nData de admissao\n\n\n"
                                     "Preencha esses campos no cadastro do funcionario (aba Dados eSocial)."));
            QCOMPARE(asked.size(), 1);
        } else if (!saved) {
            expectBox(0, MsgIcon::Critical, QStringLiteral("Erro"),
                      QStringLiteral("Nao foi possivel gerar o XML. Verifique os dados do funcionario e tente novamente."));
        } else {
            expectBox(0, MsgIcon::Information, QStringLiteral("Atencao!"),
                      QStringLiteral("XML do S-2190 gerado com sucesso! Ja esta disponivel no Gerenciador de XML e-Social para transmitir."));
            QCOMPARE(asked.last(), (QVariantList{QStringLiteral("salva"), 2, Fixture::World::Beta}));
            QCOMPARE(Recorder::calls.size(), 1);
            QCOMPARE(Recorder::calls.first().member, QStringLiteral("AbreComFiltroASO"));
            QCOMPARE(Recorder::calls.first().arguments, QVariantList{storedId});
            QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmGerenciadorXML"));
        }
        if (!saved)
            QVERIFY(Recorder::calls.isEmpty());
        // Generating the event neither saved nor cancelled the edit opened before it.
        QVERIFY(isAltering(m_form));
        m_form->cmdAdd()->click();
    }

    // While the company's S-1000 or the employee's S-2190 is being sent, its button changes nothing and says
    // why, with the program's own operations; the protocol of the batch then accepted is stored.
    void eventsBeingSent_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::newRow("S-1000") << "Registro_InfoEmpregador";
        QTest::newRow("S-2190") << "Registro_Preliminar";
    }
    void eventsBeingSent()
    {
        QFETCH(QString, tabela);
        registerRecorder(QStringLiteral("frmGerenciadorXML"));
        Fixture::buildWorld();
        // The real operations are needed here, since the refusal depends on the state of the
        // stored event, which scripted ones would not look at.
        ESocial::installEvents();
        const bool s1000 = tabela == QLatin1String("Registro_InfoEmpregador");
        // The event belongs to the company whose button is pressed: Gama for the S-1000, Beta with
        // employee 2 for the S-2190. Its XML is a text no builder would make, so a rewrite would
        // show.
        QVariantMap linha{{QStringLiteral("id"), 4},
                          {QStringLiteral("empresa_codigo"), s1000 ? Fixture::World::Gama : Fixture::World::Beta},
                          {QStringLiteral("status_esocial"), QStringLiteral("Gerado")},
                          {QStringLiteral("xml_enviado"), QStringLiteral("<evt>guardado</evt>")}};
        if (!s1000)
            linha.insert(QStringLiteral("funcionario_codigo"), 2);
        Fixture::insertRow(tabela, linha);
        // Starts the sending of row 4, so the row must exist by now. The object lives to the end
        // of the function, because the same sending is completed after the refused click.
        EnvioEmCurso envio(tabela, 4);
        QVERIFY2(envio.iniciado(), qPrintable(envio.mensagem()));
        QVERIFY(openWindow());
        MessageBoxes::answer(MsgResult::Ok);
        if (s1000) {
            showCompany(Fixture::World::Gama);
            m_form->cmdGerarS1000_Click();
        } else {
            showCompany(Fixture::World::Beta);
            m_form->cmdUpdate()->click();
            chooseEmployee(QStringLiteral("ELISA MOURA"));
            m_form->cmdGerarS2190()->click();
            m_form->cmdAdd()->click();
        }
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("O evento está sendo transmitido ou consultado; aguarde a resposta do eSocial."));
        QVERIFY(Recorder::calls.isEmpty());
        QCOMPARE(Fixture::storedRow(tabela, {{QStringLiteral("id"), 4}}).value(QStringLiteral("xml_enviado")).toString(),
                 QStringLiteral("<evt>guardado</evt>"));
        // The sending set this status when it started. It must still stand, since a button that
        // generated the event anew would have changed it.
        QCOMPARE(Fixture::storedRow(tabela, {{QStringLiteral("id"), 4}}).value(QStringLiteral("status_esocial")).toString(),
                 QStringLiteral("Enviando"));

        // The reply arrives after the refused click. The protocol can still be stored because the
        // click left the row and its status as the sending had them.
        QVERIFY(envio.conclui(QStringLiteral("1.2.EMPRESA")));
        QCOMPARE(Fixture::storedRow(tabela, {{QStringLiteral("id"), 4}}).value(QStringLiteral("protocolo_esocial")).toString(),
                 QStringLiteral("1.2.EMPRESA"));
    }

    // The first row has everything in place and would succeed, so its refusal comes only from the
    // company not being saved. The last one generates the event but has no window to show it in.
    void s1000_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("managerBuilt");
        QTest::newRow("a company not saved") << true << true << true << true;
        QTest::newRow("not installed") << false << false << false << true;
        QTest::newRow("not generated") << false << true << false << true;
        QTest::newRow("generated") << false << true << true << true;
        QTest::newRow("generated, manager not in the program yet") << false << true << true << false;
    }
    void s1000()
    {
        QFETCH(bool, adding);
        QFETCH(bool, installed);
        QFETCH(bool, saved);
        QFETCH(bool, managerBuilt);
        if (managerBuilt)
            registerRecorder(QStringLiteral("frmGerenciadorXML"));
        Fixture::buildWorld();
        QList<qint32> asked;
        if (installed) {
            ESocialEvents::Operations ops;
            // The second parameter can carry the reason of a refusal. It is left untouched here,
            // so a failure is expected with the window's general words.
            ops.SalvaXMLS1000 = [&asked, saved](qint32 e, QString *) {
                asked << e;
                if (saved)
                    Fixture::insertRow(QStringLiteral("Registro_InfoEmpregador"),
                                       {{QStringLiteral("id"), 70000}, {QStringLiteral("empresa_codigo"), e}});
                return saved;
            };
            ESocialEvents::install(ops);
        }
        QVERIFY(openWindow());
        showCompany(Fixture::World::Gama);
        if (adding)
            m_form->cmdAdd()->click();
        MessageBoxes::answer(MsgResult::Ok);
        // Without the manager there are two boxes: the notice for the missing window, then the
        // success message. The event is stored all the same, so its success is still reported.
        if (saved && !managerBuilt)
            MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarS1000_Click();
        if (adding) {
            expectBox(MessageBoxes::last(), MsgIcon::Exclamation, QStringLiteral("Atencao!"),
                      QStringLiteral("Salve o cadastro da empresa antes de gerar o S-1000."));
            // The refusal comes before the operation is asked, so no event is made for a company
            // without a code.
            QVERIFY(asked.isEmpty());
            m_form->cmdAdd()->click();
            return;
        }
        if (!installed) {
            expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"), Notice);
            return;
        }
        QCOMPARE(asked, QList<qint32>{Fixture::World::Gama});
        if (!saved) {
            expectBox(MessageBoxes::last(), MsgIcon::Critical, QStringLiteral("Erro"),
                      QStringLiteral("Nao foi possivel gerar o XML. Verifique o CNPJ/CPF da empresa e tente novamente."));
            return;
        }
        if (!managerBuilt)
            expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), Notice);
        expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atencao!"),
                  QStringLiteral("XML do S-1000 gerado com sucesso! Ja esta disponivel no Gerenciador de XML e-Social para transmitir.\n\n"
                                 "Envie este evento ANTES do S-2190/S-2210/S-2220 dos funcionarios desta empresa."));
        if (managerBuilt) {
            QCOMPARE(Recorder::calls.size(), 1);
            QCOMPARE(Recorder::calls.first().arguments, QVariantList{70000});
        }
    }

    // With the program's own operations: an event the builder refuses is refused with the builder's words,
    // which name the field; the window's general words stay for a failure to store, which has none. Nothing
    // is stored and the XML manager is not opened.
    void s1000RefusedWithTheProgramsOperations_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        // The version text has 23 characters, three over the limit that the message names.
        QTest::newRow("process version over 20 characters")
            << "INSERT INTO Config_eSocial (ver_proc) VALUES ('TALVORA 2026.12 BUILD 7')"
            << "Versao do processo (verProc) da configuracao do eSocial com mais de 20 caracteres.";
        // Code 3 has to be the company that showCompany() puts on screen below; with another one
        // the event would be built from a good number.
        QTest::newRow("CNPJ/CPF of blanks") << "UPDATE Cadastro SET CGC_CPF = '   ' WHERE Codigo = 3"
                                            << "CNPJ/CPF da empresa nao preenchido.";
        // The register table gone, as in a database the program cannot write the event into.
        QTest::newRow("storing refused by the database") << "DROP TABLE Registro_InfoEmpregador"
            << "Nao foi possivel gerar o XML. Verifique o CNPJ/CPF da empresa e tente novamente.";
    }
    void s1000RefusedWithTheProgramsOperations()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        registerRecorder(QStringLiteral("frmGerenciadorXML"));
        Fixture::buildWorld();
        // Runs after buildWorld(), because one of the statements changes a company made there.
        // Only the overlong version may be refused already at this point, and only by PostgreSQL;
        // an error on the other engine fails the comparison.
        try {
            Database::run(setup);
        } catch (const AppError &) {
            // A version longer than its column reaches only a database that ignores the width.
            QCOMPARE(Database::engine(), Engine::PostgreSQL);
            QSKIP("PostgreSQL keeps the column's width and refuses the text itself");
        }
        ESocial::installEvents();
        QVERIFY(openWindow());
        showCompany(Fixture::World::Gama);
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarS1000_Click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Critical, QStringLiteral("Erro"), expected);
        QVERIFY(Recorder::calls.isEmpty());
        // After the DROP there is no table left to look into, so the stored events are counted
        // only for the two refusals by the builder.
        if (!setup.startsWith(QLatin1String("DROP")))
            QCOMPARE(TestDb::integers(QStringLiteral("SELECT id FROM Registro_InfoEmpregador")), QList<int>());
    }
};

// Recorder and the test class carry Q_OBJECT inside a .cpp file, so the output of moc is included
// below, after both have been defined.
TALVORA_TEST_MAIN(TestFrmClientes)
#include "tst_frmclientes.moc"
