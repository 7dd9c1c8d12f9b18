// The employee window: its eSocial code lists, the numbering of employees within each company, the checks
// and the stored form of a save, the default company, the calls of other windows (company list refresh,
// loading an employee, a new employee for a caller's company), the deletion guard, Esc and the closing
// refreshers, the search hand-off, and a code taken meanwhile by another workstation.

#include "common/boundchooser.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "common/windowregistry.h"
#include "foundation/operatorpassword.h"
#include "platform/database.h"
#include "registries/companies/employeecodelists.h"
#include "registries/companies/frmclientes.h"
#include "registries/companies/frmfuncionarios.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "support/faults.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>

using namespace talvora;
using namespace talvora::test;
using companytest::isAltering;
using companytest::isBrowsing;
using companytest::typeInto;

namespace {

using World = Fixture::World;

// Stands in for a document window or the employee browser under its class name, recording the refreshes.
class Recorder : public QWidget
{
    Q_OBJECT

public:
    // One refresh as a recorder received it. The window is the recorder's objectName(), which the
    // class itself does not set; the tests count on its being the class name the window was opened
    // under.
    struct Call
    {
        QString window;
        QString member;
        QVariantList arguments;
    };
    // Shared by all recorders, as each registered window gets an instance of its own. It keeps the
    // order of the calls across windows and outlives the widgets, so init() has to clear it before
    // each test.
    static inline QList<Call> calls;

    // The caller finds these members by name, so both the spelling and the width of the parameter
    // matter. The 16-bit ones can hold codes up to 32767; closing() relies on that when it expects
    // 40000 not to arrive here.
    Q_INVOKABLE void AtualizaComboFuncionarioASO(qint16 code) { record("AtualizaComboFuncionarioASO", {code}); }
    Q_INVOKABLE void AtualizaComboFuncionarioAudiometria(qint16 code) { record("AtualizaComboFuncionarioAudiometria", {code}); }
    Q_INVOKABLE void AtualizaComboFuncionarioAAV(qint16 code) { record("AtualizaComboFuncionarioAAV", {code}); }
    Q_INVOKABLE void AtualizaComboFuncionarioEncaminhamento(qint16 code) { record("AtualizaComboFuncionarioEncaminhamento", {code}); }
    // Takes no code, so the argument list stays empty; escape() expects this for a refresher whose
    // bits are 0.
    Q_INVOKABLE void CarregaFuncionarios() { record("CarregaFuncionarios", {}); }
    // The 32-bit members: these windows must still be told of a code such as 40000.
    Q_INVOKABLE void AtualizaComboFuncionarioTox(qint32 code) { record("AtualizaComboFuncionarioTox", {code}); }
    Q_INVOKABLE void AtualizaComboFuncionarioCAT(qint32 code) { record("AtualizaComboFuncionarioCAT", {code}); }

private:
    void record(const char *member, const QVariantList &arguments)
    {
        // Every argument becomes an int, so that a recorded code compares equal to a
        // QVariantList{code} built from an int, whichever width the member took.
        QVariantList asInts;
        for (const QVariant &a : arguments)
            asInts << a.toInt();
        calls.append({objectName(), QString::fromLatin1(member), asInts});
    }
};

// Lets a closed window really go away. processEvents() alone does not deliver the DeferredDelete
// events that deleteLater() posts, so they are sent separately, after the events that may have
// posted them. Without the second call m_form would still point to a live window when a test
// checks isNull().
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// How the text of a data error begins. Only this part is compared, so a test does not depend on
// the text that follows it.
QString dataErrorStart()
{
    return QStringLiteral("Código do Erro: ");
}

} // namespace

// Each test starts from a fresh database and no session, adds the companies and employees it
// needs, opens the window and then works it through its real controls. Results are read from three
// sides: the controls, the message boxes recorded by MessageBoxes, and the rows in the database.
// Data should be in place before openWindow(), since the window reads its company list while
// opening.
class TestFrmFuncionarios : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // A guarded pointer, because several tests close the window: it turns null by itself when the
    // window is destroyed, and isNull() is how escape() and closing() know that it closed.
    QPointer<frmFuncionarios> m_form;

    // Starts a session, which sets m_main, and opens the window through MenuCommands. Null when
    // either step fails or the window is of another class, so callers wrap it in QVERIFY before
    // touching m_form.
    frmFuncionarios *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmFuncionarios *>(MenuCommands::openWindow(QStringLiteral("frmFuncionarios"), MenuCommands::Show::Focus));
        return m_form;
    }

    // The boxes by index, as savesEveryField() ties them to columns: 0 code, 1 Ctps_Uf, 2 nome, 4
    // Endereco, 5 Bairro, 6 UF, 7 cidade, 8 Cep, 13 CPF, 14 rg, 17 Ctps_Numero, 18 Ctps_Serie, 19
    // Matricula_eSocial.
    QLineEdit *txt(int index) const { return m_form->txtFields(index); }

    // Needed before a test reads QApplication::focusWidget() or sends keys: there is no focus
    // widget while no window of the application is active. False when the activation does not come
    // in time.
    bool focusWindow()
    {
        m_main->activateWindow();
        return QTest::qWaitForWindowActive(m_main);
    }

    // The stored row, read past the window. Both codes are needed, since Cod_Func repeats from
    // company to company. The keys of the map are lower-case column names, and the map is empty
    // when there is no such row.
    QVariantMap employee(int codFunc, int empresa) const
    {
        return Fixture::storedRow(QStringLiteral("Cadastro_Funcionario"),
                                  {{QStringLiteral("Cod_Func"), codFunc}, {QStringLiteral("Empresa"), empresa}});
    }

    // Sorted by the query, so that the result can be compared with a literal list whatever order
    // the engine returns rows in.
    QList<int> codesOf(int empresa) const
    {
        return TestDb::integers(QStringLiteral("SELECT Cod_Func FROM Cadastro_Funcionario WHERE Empresa = ? ORDER BY Cod_Func"),
                                {empresa});
    }

    // A new employee of ALFA started here with `code` shown; another workstation saves that code first, and
    // this one, its required fields typed, saves: one box.
    void saveAfterAnotherWorkstationTook(int code)
    {
        // A failed QVERIFY or QCOMPARE leaves only this helper, not the test that called it; the
        // callers therefore check QTest::currentTestFailed() before going on.
        QVERIFY(openWindow());
        m_form->AtualizaComboEmpresa(World::Alfa);
        m_form->cmdAdd()->click();
        // The code is shown padded with zeros to five places: 4 becomes 00004, 32767 stays as it
        // is.
        QCOMPARE(txt(0)->text(), QStringLiteral("%1").arg(code, 5, 10, QLatin1Char('0')));
        {
            // The insertion comes after cmdAdd, so this window already shows the same code and
            // cannot have seen the row. The block ends the other workstation's object before the
            // save below.
            OtherWorkstation other;
            other.exec(QStringLiteral("INSERT INTO Cadastro_Funcionario (Cod_Func, Empresa, nome, CPF) VALUES (?, ?, ?, ?)"),
                       {code, int(World::Alfa), QStringLiteral("OUTRA ESTACAO"), QStringLiteral("222.222.222-22")});
        }
        // The typed values differ from the other workstation's, so the checks can tell the two
        // rows apart. The digits 02011990 are 2 January 1990.
        fillRequired(QStringLiteral("MINHA"), QStringLiteral("987.654.321-00"), QStringLiteral("02011990"));
        // The answer is queued before the click, because the box appears and must be answered
        // while the click is still being handled.
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
    }

    // The three required fields, typed.
    void fillRequired(const QString &name, const QString &cpf = QStringLiteral("123.456.789-00"),
                      const QString &birthDigits = QStringLiteral("15031985"))
    {
        // The birth-date box is on the first page, so that page is brought forward before typing.
        // A test that needs another page in front has to choose it again afterwards.
        m_form->SSTab1()->setCurrentIndex(0);
        typeInto(txt(2), name);
        typeInto(txt(13), cpf);
        // Only digits are typed; the mask supplies the separators, so 15031985 reads 15/03/1985.
        typeInto(m_form->mebDataNasc(), birthDigits);
    }

    // The operator picks a company in the list.
    void chooseCompany(int code)
    {
        // Finds the row by company code, since the list is sorted by name and a row number says
        // nothing about the code. A code that is not listed fails at the QVERIFY.
        BoundChooser *list = m_form->cboEmpresa();
        const int row = list->rowsModel()->find(code);
        QVERIFY(row >= 0);
        list->setCurrentIndex(row);
        // A combo box sends activated() only for a choice made by the user, not for
        // setCurrentIndex(), so the signal is sent by hand to make this count as the operator's
        // choice.
        emit list->activated(row);
    }

    // Puts a Recorder behind the class name of every window in refreshers(). It must run before
    // those windows are shown, since the factory is used when a window is created. A refresher
    // added to the list later also needs a matching member in Recorder, or escape() will find no
    // call for it.
    void registerRecorders()
    {
        for (const frmFuncionarios::Refresher &r : frmFuncionarios::refreshers())
            WindowRegistry::registerWindow(QString::fromLatin1(r.window), []() -> QWidget * { return new Recorder; });
    }

    // A new employee with `typed` in a box of the eSocial tab, saved: a refusal shows `message` alone, keeps
    // the window altering with the box's page in front and the focus on it, and writes nothing.
    void saveWithESocialBox(QLineEdit *(frmFuncionarios::*box)() const, const QString &typed, bool refused,
                            const QString &message)
    {
        // The only company, without employees, so an accepted save creates employee 1 of company
        // 1; salary() and occupationCode() read that row afterwards.
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        QVERIFY(openWindow());
        QVERIFY(focusWindow());
        m_form->cmdAdd()->click();
        fillRequired(QStringLiteral("ANA"));
        m_form->SSTab1()->setCurrentIndex(1);
        typeInto((m_form->*box)(), typed);
        // The first page goes back in front before the save. Otherwise the later check that the
        // eSocial page is shown would hold even if the refusal never changed the page.
        m_form->SSTab1()->setCurrentIndex(0);
        // An answer is queued only where a box is expected; an accepted save must show none, which
        // the last line checks.
        if (refused)
            MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        if (refused) {
            expectBox(0, MsgIcon::None, QString(), message);
            QVERIFY(isAltering(m_form));
            QCOMPARE(m_form->SSTab1()->currentIndex(), 1);
            QCOMPARE(QApplication::focusWidget(), (m_form->*box)());
            // The company had no employees, so an empty list means that the refusal came before
            // any row was written.
            QCOMPARE(codesOf(1), QList<int>{});
            return;
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

private slots:
    // The global data table of Qt Test: every test function runs again for each row of it, here
    // one per database engine, on top of the function's own data rows.
    void initTestCase_data() { TestDb::addEngines(); }

    // The cost of a password hash grows with the number of iterations, and a low number keeps it
    // small in a run that prepares a database for every data row. The setting holds for the whole
    // run.
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        // The seams, the search hand-off and the recorded calls are static and would otherwise
        // carry over from one test or data row to the next.
        resetSeams();
        SearchHandoff::reset();
        Recorder::calls.clear();
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        // An empty factory replaces any Recorder that an earlier test registered, since the
        // registry also outlives a test. Tests that want recorders call registerRecorders()
        // themselves.
        for (const frmFuncionarios::Refresher &r : frmFuncionarios::refreshers())
            WindowRegistry::registerWindow(QString::fromLatin1(r.window), WindowRegistry::Factory());
    }

    // Qt Test runs this after every data row, failed or not, so a test that stops halfway does not
    // leave its session open for the next one.
    void cleanup()
    {
        closeSession();
        // Dropped so that no later test can reach the main window of a finished session;
        // openSession() sets it again.
        m_main = nullptr;
    }

    // ---- the code lists ----

    void codeLists()
    {
        QVERIFY(openWindow());
        // Pairs each combo box with the list it is filled from, so that one loop can compare text
        // and code item by item.
        const QList<std::pair<QComboBox *, const QList<EmployeeCodeLists::Item> *>> lists{
            {m_form->cboCategoria(), &EmployeeCodeLists::categorias()},
            {m_form->cboUndSalFixo(), &EmployeeCodeLists::unidadesSalario()},
            {m_form->cboTpContr(), &EmployeeCodeLists::tiposContrato()},
        };
        // Loading twice leaves each item once.
        m_form->CarregaCategoriasESocial();
        // The window filled these lists when it opened, so this is the second loading. A loader
        // that appended without clearing would give 84 categories in place of 42.
        m_form->CarregaCombosS2190();
        QCOMPARE(m_form->cboCategoria()->count(), 42);
        QCOMPARE(m_form->cboUndSalFixo()->count(), 7);
        QCOMPARE(m_form->cboTpContr()->count(), 3);
        for (const auto &[list, items] : lists) {
            QVERIFY(!list->isEditable());
            for (int i = 0; i < items->size(); ++i) {
                // The item's text is what the operator reads and its data is the code that gets
                // stored. The text must also begin with that same code, so the two cannot drift
                // apart: 901 goes with "901 - Estágiário".
                QCOMPARE(list->itemText(i), items->at(i).text);
                QCOMPARE(list->itemData(i).toInt(), items->at(i).code);
                QVERIFY(list->itemText(i).startsWith(QString::number(items->at(i).code) + QStringLiteral(" - ")));
            }
        }
        // Positions count from 0, so 37 is the 38th category. The texts are compared letter by
        // letter, which fixes their spelling as well as their place.
        QCOMPARE(m_form->cboCategoria()->findText(QStringLiteral("901 - Estágiário")), 37);
        QCOMPARE(m_form->cboCategoria()->findText(QStringLiteral("772 - Contribuinte Individual - Síndico de Condôminio Remunerado")), 35);
        QCOMPARE(m_form->cboUndSalFixo()->itemText(6), QStringLiteral("7 - Nao aplicavel (salario exclusiv. variavel)"));
        QCOMPARE(m_form->cboTpContr()->itemText(2), QStringLiteral("3 - Prazo determinado (vinculado a fato)"));
    }

    void selection_data()
    {
        // The two routines treat a code they do not know differently: SelecionaCategoria falls
        // back to the first item, 101, while SelecionaItemCombo leaves nothing chosen.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<int>("before");    // the item chosen before the call
        QTest::addColumn<int>("expected");  // the item chosen after it; -1 none
        const QVariant null;
        // In every row the item chosen before differs from the one expected, so a call that did
        // nothing would fail.
        QTest::newRow("category 101, number") << "categoria" << QVariant(101) << 5 << 0;
        QTest::newRow("category 101, text") << "categoria" << QVariant(QStringLiteral("101")) << 5 << 0;
        QTest::newRow("category Null") << "categoria" << null << 5 << 0;
        QTest::newRow("category 999") << "categoria" << QVariant(999) << 5 << 0;
        QTest::newRow("category, not a number") << "categoria" << QVariant(QStringLiteral("ABC")) << 5 << 0;
        QTest::newRow("category 997, the last") << "categoria" << QVariant(997) << 0 << 41;
        QTest::newRow("category 111, the ninth") << "categoria" << QVariant(111) << 0 << 8;
        // A code may come back from the database as a floating-point number; 722.0 must still find
        // the item with code 722, at position 26.
        QTest::newRow("category 722 as a stored double") << "categoria" << QVariant(722.0) << 0 << 26;
        QTest::newRow("contract 2") << "contrato" << QVariant(2) << -1 << 1;
        QTest::newRow("contract 4") << "contrato" << QVariant(4) << 0 << -1;
        QTest::newRow("contract Null") << "contrato" << null << 0 << -1;
        QTest::newRow("contract, empty text") << "contrato" << QVariant(QString()) << 2 << -1;
        QTest::newRow("unit 9") << "unidade" << QVariant(9) << 3 << -1;
        // Text is accepted as a number even with blanks around it: " 5 " finds code 5, the fifth
        // item, at position 4.
        QTest::newRow("unit 5, text") << "unidade" << QVariant(QStringLiteral(" 5 ")) << -1 << 4;
    }
    void selection()
    {
        QFETCH(QString, list);
        QFETCH(QVariant, code);
        QFETCH(int, before);
        QFETCH(int, expected);
        QVERIFY(openWindow());
        // Any name other than the first two means the salary-unit list, so a new value in the list
        // column needs a case of its own here.
        QComboBox *box = list == QLatin1String("categoria") ? m_form->cboCategoria()
                         : list == QLatin1String("contrato") ? m_form->cboTpContr()
                                                              : m_form->cboUndSalFixo();
        box->setCurrentIndex(before);
        if (list == QLatin1String("categoria"))
            m_form->SelecionaCategoria(code);
        else
            m_form->SelecionaItemCombo(box, code);
        QCOMPARE(box->currentIndex(), expected);
        // Position 0 is the fallback for Null, unknown and unreadable codes alike, so its text is
        // checked too: it has to be category 101.
        if (list == QLatin1String("categoria") && expected == 0)
            QCOMPARE(box->currentText(),
                     QStringLiteral("101 - Empregado - Geral, inclusive empregado público da adm. direta/indireta contratado pela CLT"));
    }

    // ---- opening ----

    void opens()
    {
        Fixture::buildWorld();
        QVERIFY(openWindow());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Cadastro de Funcionários"));
        QCOMPARE(m_form->SSTab1()->tabText(0), QStringLiteral("Dados Pessoais"));
        QCOMPARE(m_form->SSTab1()->tabText(1), QStringLiteral("Dados e-Social"));
        QCOMPARE(m_form->cmdNovaEmpresa()->text(), QStringLiteral("Cadastrar Nova"));
        QVERIFY(m_form->findChild<QWidget *>(QStringLiteral("fraExames")));
        QVERIFY(m_form->gridExames());
        // The size is given as units divided by 15 and rounded: 12400 / 15 is 826.67, so 827
        // pixels wide, and 9660 / 15 is exactly 644 high.
        QCOMPARE(m_form->size(), QSize(qRound(12400 / 15.0), qRound(9660 / 15.0)));
        QVERIFY(isBrowsing(m_form));
        // Browsing: nothing shown, the fields locked, the company list free.
        QCOMPARE(txt(0)->text(), QString());
        // The code box is checked for being read-only rather than disabled, unlike the fields in
        // the loop below.
        QVERIFY(txt(0)->isReadOnly());
        for (QWidget *w : QList<QWidget *>{txt(2), txt(19), m_form->mebDataNasc(), m_form->cboCategoria(), m_form->txtSalarioFixo()})
            QVERIFY(!w->isEnabled());
        // The company list stays usable while browsing because the company chosen there is the one
        // a new employee will belong to.
        QVERIFY(m_form->cboEmpresa()->isEnabled());
        QVERIFY(m_form->cmdNovaEmpresa()->isEnabled());
        // The companies by trade name; ALFA has the most employees.
        QCOMPARE(m_form->cboEmpresa()->rowCount(), 3);
        QCOMPARE(m_form->cboEmpresa()->itemText(0), QStringLiteral("ALFA"));
        QCOMPARE(m_form->cboEmpresa()->currentText(), QStringLiteral("ALFA"));
        QCOMPARE(m_form->CodEmpresaAtual(), World::Alfa);
        // The category list rests on 101 even with no employee shown, and a new employee who gets
        // no other choice is stored with it, as storedForms() checks.
        QCOMPARE(m_form->cboCategoria()->currentData().toInt(), 101);
    }

    void defaultCompany_data()
    {
        // The two lists run side by side: the second gives the number of employees for the company
        // at the same position in the first.
        QTest::addColumn<QList<int>>("companies");
        QTest::addColumn<QList<int>>("employeesPerCompany");
        QTest::addColumn<int>("expected");
        QTest::newRow("most employees") << QList<int>{2, 5, 7} << QList<int>{1, 2, 3} << 7;
        // Companies 9 and 4 have two employees each. Company 9 comes first both in the data and by
        // name, so only the rule of the lowest code gives 4.
        QTest::newRow("a tie: the lowest code") << QList<int>{9, 4, 6} << QList<int>{2, 2, 1} << 4;
        // With nobody employed anywhere, the first company by name counts: 8 is named EMPRESA R
        // and 3 is EMPRESA W, so 8 is expected although its code is higher.
        QTest::newRow("no employees: the first name") << QList<int>{3, 8} << QList<int>{0, 0} << 8;
        QTest::newRow("no company at all") << QList<int>{} << QList<int>{} << 0;
    }
    void defaultCompany()
    {
        QFETCH(QList<int>, companies);
        QFETCH(QList<int>, employeesPerCompany);
        QFETCH(int, expected);
        // Names in the reverse order of the codes, so that the first name is the highest code.
        for (qsizetype i = 0; i < companies.size(); ++i) {
            // The letter is counted back from Z by the code: company 4 gets V and company 9 gets
            // Q. This works only for codes up to 25, beyond which the character is no longer a
            // letter.
            Fixture::addCompany(companies.at(i), QStringLiteral("EMPRESA %1").arg(QChar(u'Z' - companies.at(i))));
            if (employeesPerCompany.at(i) > 0)
                Fixture::addEmployees(companies.at(i), employeesPerCompany.at(i));
        }
        QVERIFY(openWindow());
        QCOMPARE(m_form->CodEmpresaAtual(), expected);
        QCOMPARE(m_form->cboEmpresa()->boundValue().toInt(), expected);
        // Company 0 stands for no company. An addition has no company to draw a code from, so
        // cmdAdd must refuse and leave the window browsing with its fields locked.
        if (expected == 0) {
            QCOMPARE(m_form->cboEmpresa()->currentIndex(), -1);
            MessageBoxes::answer(MsgResult::Ok);
            m_form->cmdAdd()->click();
            expectBox(0, MsgIcon::Exclamation, QStringLiteral("Atenção!"), frmFuncionarios::MensagemSemEmpresa);
            QVERIFY(isBrowsing(m_form));
            QVERIFY(!txt(2)->isEnabled());
        }
    }

    // A company list that cannot be read: the data error, and no company to add to.
    void unreadableCompanyList()
    {
        Fixture::buildWorld();
        // Dropped before the window opens, so that the reading of the company list itself fails.
        // The error box appears during the opening, hence the answer queued ahead of openWindow().
        Database::run(QStringLiteral("DROP TABLE Cadastro"));
        MessageBoxes::answer(MsgResult::Ok);
        // The window still opens after the failed reading, only without a company.
        QVERIFY(openWindow());
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        QVERIFY(MessageBoxes::last().text.startsWith(dataErrorStart()));
        QCOMPARE(m_form->CodEmpresaAtual(), 0);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdAdd()->click();
        // Box 1, since box 0 was the data error of the opening.
        expectBox(1, MsgIcon::Exclamation, QStringLiteral("Atenção!"), frmFuncionarios::MensagemSemEmpresa);
    }

    // ---- new employees ----

    // Codes count within each company: the first of a company is 1, the next 2; other companies keep theirs.
    void numberingPerCompany()
    {
        Fixture::buildWorld();
        QVERIFY(openWindow());
        // GAMA is the company without employees, so the first code can be seen starting from 1.
        m_form->AtualizaComboEmpresa(World::Gama);
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(0)->text(), QStringLiteral("00001"));
        // The proposed code was counted within this company, so the company must not change while
        // the addition is open.
        QVERIFY(!m_form->cboEmpresa()->isEnabled());
        fillRequired(QStringLiteral("GABRIEL"));
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(codesOf(World::Gama), QList<int>{1});
        QCOMPARE(employee(1, World::Gama).value("nome").toString(), QStringLiteral("GABRIEL"));

        m_form->cmdAdd()->click();
        QCOMPARE(txt(0)->text(), QStringLiteral("00002"));
        fillRequired(QStringLiteral("HELENA"));
        m_form->cmdUpdate()->click();
        QCOMPARE(codesOf(World::Gama), (QList<int>{1, 2}));

        // ALFA's next code follows its own highest, 3; BETA's are untouched.
        m_form->AtualizaComboEmpresa(World::Alfa);
        m_form->cmdAdd()->click();
        // ALFA has 1, 2 and 3, so the next is 4. The two employees just saved for GAMA do not
        // enter into it.
        QCOMPARE(txt(0)->text(), QStringLiteral("00004"));
        m_form->cmdAdd()->click();  // cancels
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(txt(0)->text(), QString());
        // Cancelling leaves no trace: the proposed code 4 was only shown, not reserved in the
        // table.
        QCOMPARE(codesOf(World::Alfa), (QList<int>{1, 2, 3}));
        QCOMPARE(codesOf(World::Beta), (QList<int>{1, 2}));
    }

    void requiredFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("page");  // the tab shown afterwards: the birth date's page comes forward
        // The page in front before the save is 1. A missing name or CPF leaves it there, while a
        // missing birth date has to bring page 0 forward to show its box.
        QTest::newRow("no name") << "" << "111" << "01011990" << frmFuncionarios::MensagemNome << "txtFields_2" << 1;
        QTest::newRow("name of blanks") << "   " << "111" << "01011990" << frmFuncionarios::MensagemNome << "txtFields_2" << 1;
        QTest::newRow("CPF of blanks") << "ANA" << "   " << "01011990" << frmFuncionarios::MensagemCpf << "txtFields_13" << 1;
        QTest::newRow("no birth date") << "ANA" << "111" << "" << frmFuncionarios::MensagemDataNasc << "mebDataNasc" << 0;
        // 31 February 2000: all eight digits are there but no such date exists, so it must be
        // treated like a missing date.
        QTest::newRow("impossible birth date") << "ANA" << "111" << "31022000" << frmFuncionarios::MensagemDataNasc << "mebDataNasc" << 0;
        // Day and month without a year; a mask filled only in part is no date either.
        QTest::newRow("half a birth date") << "ANA" << "111" << "0101" << frmFuncionarios::MensagemDataNasc << "mebDataNasc" << 0;
    }
    // A missing field: its message (OK, no icon, no title), the focus on it, the mode and values kept.
    void requiredFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, cpf);
        QFETCH(QString, birth);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(int, page);
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        QVERIFY(openWindow());
        QVERIFY(focusWindow());
        m_form->cmdAdd()->click();
        m_form->SSTab1()->setCurrentIndex(1);
        fillRequired(name, cpf, birth);
        // fillRequired() went to page 0 to type, so page 1 is chosen again. Without this the
        // birth-date rows would find page 0 in front whether or not the refusal changed the page.
        m_form->SSTab1()->setCurrentIndex(1);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::None, QString(), message);
        QVERIFY(isAltering(m_form));
        // The focus is checked by object name, which is also how the data rows name their box.
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(m_form->SSTab1()->currentIndex(), page);
        // The CPF is compared as typed, blanks included: a refusal must not tidy up or clear what
        // the operator entered.
        QCOMPARE(txt(13)->text(), cpf);
        QCOMPARE(codesOf(1), QList<int>{});
    }

    void storedForms_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        // An empty box is stored in one of three ways, depending on its column: Null, an empty
        // text or a single blank. Other code reading the table sees these as different values, so
        // each column is listed with its own.
        const QVariant null;
        const QVariant empty = QVariant(QStringLiteral(""));
        const QVariant blank = QVariant(QStringLiteral(" "));
        for (const char *c : {"Adimissao", "cbo_cargo", "vr_sal_fx", "dt_term_contr", "und_sal_fixo", "tp_contr"})
            QTest::newRow(c) << QString::fromLatin1(c) << null;
        for (const char *c : {"rg", "Matricula_eSocial"})
            QTest::newRow(c) << QString::fromLatin1(c) << empty;
        for (const char *c : {"Ctps_Numero", "Ctps_Serie", "Ctps_Uf", "Endereco", "Bairro", "UF", "cidade", "Cep"})
            QTest::newRow(c) << QString::fromLatin1(c) << blank;
        // An empty telephone is stored as its bare mask. The mobile mask in the next row has one
        // place more before the dash, five against four.
        QTest::newRow("Telefone") << "Telefone" << QVariant(QStringLiteral("(  )    -    "));
        QTest::newRow("Celular") << "Celular" << QVariant(QStringLiteral("(  )     -    "));
        QTest::newRow("Categoria_eSocial") << "Categoria_eSocial" << QVariant(101);
        QTest::newRow("Empresa") << "Empresa" << QVariant(2);
        // The name keeps the blanks around it, unlike the matrícula, which savesEveryField()
        // expects to be trimmed.
        QTest::newRow("nome") << "nome" << QVariant(QStringLiteral(" ANA "));
        QTest::newRow("data_nasc") << "data_nasc" << QVariant(QDate(1985, 3, 15));
        // The window has no box for this column, so a new row must leave it Null.
        QTest::newRow("Mae, no box") << "Mae" << null;
    }
    // A new employee with only the required fields: each empty field as the column keeps it.
    void storedForms()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        Fixture::addCompany(2, QStringLiteral("BETA"));
        QVERIFY(openWindow());
        // Without employees the default is the first name, ALFA. Choosing BETA shows that the save
        // uses the company picked in the list and not the default.
        chooseCompany(2);
        m_form->cmdAdd()->click();
        fillRequired(QStringLiteral(" ANA "));
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // The blanks stay visible in the boxes.
        QCOMPARE(txt(17)->text(), QStringLiteral(" "));
        // The rg box stays empty because its column holds an empty text, while the Ctps_Numero box
        // above shows the blank that was stored.
        QCOMPARE(txt(14)->text(), QString());
        const QVariantMap row = employee(1, 2);
        QVERIFY(!row.isEmpty());
        const QVariant value = row.value(column.toLower());
        // An invalid QVariant in the data row stands for Null. The remaining branches compare by
        // type, since engines may return the same value as different types.
        if (!stored.isValid()) {
            QVERIFY2(value.isNull(), qPrintable(value.toString()));
        } else if (stored.typeId() == QMetaType::Int) {
            QCOMPARE(value.toInt(), stored.toInt());
        } else if (stored.typeId() == QMetaType::QDate) {
            QCOMPARE(value.toDate(), stored.toDate());
        } else {
            // Null and an empty text both give an empty string from toString(), so only this check
            // tells them apart.
            QVERIFY(!value.isNull());
            QCOMPARE(value.toString(), stored.toString());
        }
    }

    // Every box filled: the values stored and shown again as typed.
    void savesEveryField()
    {
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        // The apostrophe is the delimiter of SQL texts; the name must still reach the table
        // unchanged.
        fillRequired(QStringLiteral("JOANA D'ARC"), QStringLiteral("987.654.321-00"));
        typeInto(txt(14), QStringLiteral("12.345.678-9"));
        typeInto(txt(17), QStringLiteral("1234567"));
        // The leading zeros have to survive, so the value must be handled as text and not as a
        // number.
        typeInto(txt(18), QStringLiteral("0012"));
        typeInto(txt(1), QStringLiteral("SP"));
        typeInto(txt(4), QStringLiteral("RUA DAS FLORES, 10"));
        typeInto(txt(5), QStringLiteral("CENTRO"));
        typeInto(txt(6), QStringLiteral("SP"));
        typeInto(txt(7), QStringLiteral("CAMPINAS"));
        typeInto(txt(8), QStringLiteral("13010-000"));
        // Digits alone: the masks turn 1932221111 into (19)3222-1111 and, with the longer mobile
        // mask, 19988887777 into (19)98888-7777.
        typeInto(m_form->MaskEdBox1(1), QStringLiteral("1932221111"));
        typeInto(m_form->MaskEdBox1(2), QStringLiteral("19988887777"));
        m_form->SSTab1()->setCurrentIndex(1);
        // The blanks around this value are removed by the save: MAT-001 is expected in the table
        // and in the box.
        typeInto(txt(19), QStringLiteral("  MAT-001  "));
        typeInto(m_form->mebDataAdmissao(), QStringLiteral("02012020"));
        // Position 1 is the item with code 2, and the code is what gets stored. The salary unit
        // below works the same way: position 4 gives code 5.
        m_form->cboTpContr()->setCurrentIndex(1);
        typeInto(m_form->mebDtTermContr(), QStringLiteral("31122026"));
        m_form->cboCategoria()->setCurrentIndex(m_form->cboCategoria()->findData(103));
        typeInto(m_form->txtCboCargo(), QStringLiteral("223505"));
        // Typed the Brazilian way, with a dot for thousands and a comma for decimals. It is stored
        // as 1234.56 and shown again as 1234,56, without the dot.
        typeInto(m_form->txtSalarioFixo(), QStringLiteral("1.234,56"));
        m_form->cboUndSalFixo()->setCurrentIndex(4);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        const QVariantMap row = employee(1, 1);
        QCOMPARE(row.value("nome").toString(), QStringLiteral("JOANA D'ARC"));
        QCOMPARE(row.value("cpf").toString(), QStringLiteral("987.654.321-00"));
        QCOMPARE(row.value("rg").toString(), QStringLiteral("12.345.678-9"));
        QCOMPARE(row.value("ctps_numero").toString(), QStringLiteral("1234567"));
        QCOMPARE(row.value("ctps_serie").toString(), QStringLiteral("0012"));
        QCOMPARE(row.value("ctps_uf").toString(), QStringLiteral("SP"));
        QCOMPARE(row.value("cep").toString(), QStringLiteral("13010-000"));
        QCOMPARE(row.value("telefone").toString(), QStringLiteral("(19)3222-1111"));
        QCOMPARE(row.value("celular").toString(), QStringLiteral("(19)98888-7777"));
        QCOMPARE(row.value("matricula_esocial").toString(), QStringLiteral("MAT-001"));
        QCOMPARE(row.value("adimissao").toDate(), QDate(2020, 1, 2));
        QCOMPARE(row.value("dt_term_contr").toDate(), QDate(2026, 12, 31));
        QCOMPARE(row.value("tp_contr").toInt(), 2);
        QCOMPARE(row.value("categoria_esocial").toInt(), 103);
        QCOMPARE(row.value("cbo_cargo").toString(), QStringLiteral("223505"));
        // QCOMPARE allows for the rounding of floating-point numbers, so the amount need not come
        // back bit for bit.
        QCOMPARE(row.value("vr_sal_fx").toDouble(), 1234.56);
        QCOMPARE(row.value("und_sal_fixo").toInt(), 5);

        // Loaded again, every box shows what was stored.
        m_form->CarregaFuncionariosDaEmpresa();
        QCOMPARE(txt(2)->text(), QString());
        m_form->CarregarFuncionario(1, 1);
        QCOMPARE(txt(0)->text(), QStringLiteral("00001"));
        QCOMPARE(txt(2)->text(), QStringLiteral("JOANA D'ARC"));
        QCOMPARE(txt(1)->text(), QStringLiteral("SP"));
        QCOMPARE(m_form->mebDataNasc()->text(), QStringLiteral("15/03/1985"));
        QCOMPARE(m_form->MaskEdBox1(2)->displayText(), QStringLiteral("(19)98888-7777"));
        QCOMPARE(txt(19)->text(), QStringLiteral("MAT-001"));
        QCOMPARE(m_form->mebDataAdmissao()->text(), QStringLiteral("02/01/2020"));
        QCOMPARE(m_form->mebDtTermContr()->text(), QStringLiteral("31/12/2026"));
        QCOMPARE(m_form->cboTpContr()->currentData().toInt(), 2);
        QCOMPARE(m_form->cboCategoria()->currentData().toInt(), 103);
        QCOMPARE(m_form->txtSalarioFixo()->text(), QStringLiteral("1234,56"));
        QCOMPARE(m_form->cboUndSalFixo()->currentData().toInt(), 5);
    }

    void mobileDisplay_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("savedAgain");
        // An eight-digit number gets a 9 in front: (11)8888-7777 becomes (11)98888-7777. The
        // nine-digit number in the next row must not get a second one.
        QTest::newRow("old eight digits") << QVariant(QStringLiteral("(11)8888-7777")) << "(11)98888-7777" << "(11)98888-7777";
        QTest::newRow("current nine digits") << QVariant(QStringLiteral("(11)98888-7777")) << "(11)98888-7777" << "(11)98888-7777";
        // A blank old mask has the same shape as an old number but no digits, so it only widens to
        // the new blank mask.
        QTest::newRow("old form, blank") << QVariant(QStringLiteral("(  )    -    ")) << "(  )     -    " << "(  )     -    ";
        QTest::newRow("Null") << QVariant() << "(  )     -    " << "(  )     -    ";
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "(  )     -    " << "(  )     -    ";
    }
    // The mobile box shows an old number with the 9, never a lone 9 for a blank one; the save keeps the new form.
    void mobileDisplay()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QString, savedAgain);
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        // The CPF and the birth date are filled in because the save below demands them; without
        // them it would be refused and the mobile number never rewritten.
        Fixture::addEmployee(5, 1, QStringLiteral("ANA"), {{QStringLiteral("CPF"), QStringLiteral("1")},
                                                        {QStringLiteral("data_nasc"), QDate(1990, 1, 1)},
                                                        {QStringLiteral("Celular"), stored}});
        QVERIFY(openWindow());
        m_form->CarregarFuncionario(5, 1);
        QCOMPARE(m_form->MaskEdBox1(2)->displayText(), shown);
        // The first click starts the edit and the second saves it. Nothing is typed in between, so
        // a changed number comes from the display and the save alone.
        m_form->cmdUpdate()->click();
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(employee(5, 1).value("celular").toString(), savedAgain);
    }

    void salary_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("text") << "MIL REAIS" << true << QVariant();
        // A comma separates the decimals, so a second one makes the text unreadable as a number.
        QTest::newRow("two commas") << "1,2,3" << true << QVariant();
        QTest::newRow("amount") << "1.234,56" << false << QVariant(1234.56);
        QTest::newRow("whole") << "2500" << false << QVariant(2500.0);
        // Blanks count as no salary and are stored as Null, not as 0.
        QTest::newRow("blanks") << "   " << false << QVariant();
    }
    // A salary that is not a number is refused before anything is written, with the focus on its box.
    void salary()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QVariant, stored);
        saveWithESocialBox(&frmFuncionarios::txtSalarioFixo, typed, refused, frmFuncionarios::MensagemSalario);
        // A check that fails inside the helper returns only from the helper, so the test has to
        // ask before it reads a row that may not exist.
        if (refused || QTest::currentTestFailed())
            return;
        const QVariant value = employee(1, 1).value("vr_sal_fx");
        if (stored.isValid())
            QCOMPARE(value.toDouble(), stored.toDouble());
        else
            QVERIFY(value.isNull());
    }

    void occupationCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("six digits") << "225125" << false << QVariant(QStringLiteral("225125"));
        QTest::newRow("a letter") << "12345A" << true << QVariant();
        // Six characters, but only five of them digits: counting the length of the raw text would
        // let it through.
        QTest::newRow("five digits after a blank") << " 12345" << true << QVariant();
        QTest::newRow("five digits") << "12345" << true << QVariant();
        // The field is optional: blanks alone are accepted and stored as Null, while anything else
        // must be exactly six digits.
        QTest::newRow("blanks") << "   " << false << QVariant();
    }
    // An occupation code the eSocial events could not carry is refused before anything is written.
    void occupationCode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QVariant, stored);
        saveWithESocialBox(&frmFuncionarios::txtCboCargo, typed, refused,
                           QStringLiteral("O campo 'CBO Cargo' deve conter 6 números!"));
        if (refused || QTest::currentTestFailed())
            return;
        const QVariant value = employee(1, 1).value("cbo_cargo");
        if (stored.isValid())
            QCOMPARE(value.toString(), stored.toString());
        else
            QVERIFY(value.isNull());
    }

    // ---- calls of other windows ----

    void atualizaComboEmpresa_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("expected");
        // Three modes with two codes each make six rows. In every mode 0 must keep BETA, the
        // company of the employee loaded before the call.
        for (const char *mode : {"browsing", "adding", "editing"}) {
            QTest::addRow("%s, 0", mode) << mode << 0 << int(World::Beta);
            QTest::addRow("%s, GAMA", mode) << mode << int(World::Gama) << int(World::Gama);
        }
    }
    // The list read again, the company given chosen (0 keeps the one before), the window emptied and
    // browsing; an open addition or edit is dropped, nothing saved.
    void atualizaComboEmpresa()
    {
        QFETCH(QString, mode);
        QFETCH(int, code);
        QFETCH(int, expected);
        Fixture::buildWorld();
        QVERIFY(openWindow());
        m_form->CarregarFuncionario(2, World::Beta);
        QCOMPARE(txt(2)->text(), QStringLiteral("ELISA MOURA"));
        // While browsing, cmdAdd starts an addition and cmdUpdate starts the edit of the employee
        // shown; a text typed afterwards makes sure there is something to lose.
        if (mode == QLatin1String("adding"))
            m_form->cmdAdd()->click();
        else if (mode == QLatin1String("editing"))
            m_form->cmdUpdate()->click();
        if (mode != QLatin1String("browsing"))
            typeInto(txt(2), QStringLiteral("DIGITADO"));
        // Added behind the window's back and named to sort first, so the fourth row and the new
        // first item can only come from a fresh reading of the list.
        Fixture::addCompany(4, QStringLiteral("AAA NOVA"));
        // Called by name, as the other windows do it, so the test also covers that the member can
        // be found and takes this argument.
        QVERIFY(WindowCalls::callOpen(QStringLiteral("frmFuncionarios"), "AtualizaComboEmpresa", {code}));
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        QVERIFY(!txt(2)->isEnabled());
        QVERIFY(m_form->cboEmpresa()->isEnabled());
        QCOMPARE(m_form->cboEmpresa()->rowCount(), 4);
        QCOMPARE(m_form->cboEmpresa()->itemText(0), QStringLiteral("AAA NOVA"));
        QCOMPARE(m_form->CodEmpresaAtual(), expected);
        QCOMPARE(m_form->cboEmpresa()->boundValue().toInt(), expected);
        QCOMPARE(txt(0)->text(), QString());
        QCOMPARE(txt(2)->text(), QString());
        // The records are gone as well as the texts, so no later edit or deletion can act on the
        // employee shown before.
        QCOMPARE(m_form->recordset()->recordCount(), 0);
        QCOMPARE(codesOf(World::Beta), (QList<int>{1, 2}));
        QCOMPARE(employee(2, World::Beta).value("nome").toString(), QStringLiteral("ELISA MOURA"));
    }

    void callersNewEmployee_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("browsing") << "browsing";
        QTest::newRow("adding for another company") << "adding";
        QTest::newRow("editing another employee") << "editing";
    }
    // A document window's new-employee button: AtualizaComboEmpresa, then cmdAdd_Click, by name. The window
    // is then adding an employee of that company with its next code, whatever it was doing.
    void callersNewEmployee()
    {
        QFETCH(QString, mode);
        Fixture::buildWorld();
        QVERIFY(openWindow());
        // The window starts out in ALFA, so the switch to BETA has to come from the caller's first
        // call.
        m_form->CarregarFuncionario(1, World::Alfa);
        if (mode == QLatin1String("adding"))
            m_form->cmdAdd()->click();
        else if (mode == QLatin1String("editing"))
            m_form->cmdUpdate()->click();
        QVERIFY(WindowCalls::callOpen(QStringLiteral("frmFuncionarios"), "AtualizaComboEmpresa", {qint32(World::Beta)}));
        // The order matters: cmdAdd_Click also cancels when the window is altering.
        // AtualizaComboEmpresa first returns it to browsing and sets the company, so this call
        // always starts an addition.
        QVERIFY(WindowCalls::callOpen(QStringLiteral("frmFuncionarios"), "cmdAdd_Click"));
        QVERIFY(isAltering(m_form));
        QCOMPARE(m_form->modo(), FormularioCadastro::Modo::ModoInclusao);
        // BETA has codes 1 and 2, so 3 is next; 00004 here would mean that the code was counted in
        // ALFA.
        QCOMPARE(txt(0)->text(), QStringLiteral("00003"));
        QCOMPARE(m_form->CodEmpresaAtual(), World::Beta);
        fillRequired(QStringLiteral("FABIO"));
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(codesOf(World::Beta), (QList<int>{1, 2, 3}));
        QCOMPARE(codesOf(World::Alfa), (QList<int>{1, 2, 3}));
        // The edit of ALFA's employee 1 that was open in one of the rows was dropped without
        // changing the row.
        QCOMPARE(employee(1, World::Alfa).value("nome").toString(), QStringLiteral("ANA SOUZA"));
    }

    // A company chosen in the list while an employee is shown decides the next new employee's company; an
    // edit keeps the employee in its own company.
    void editKeepsOwnCompany()
    {
        Fixture::buildWorld();
        QVERIFY(openWindow());
        m_form->CarregarFuncionario(2, World::Alfa);
        QCOMPARE(m_form->CodEmpresaAtual(), World::Alfa);
        chooseCompany(World::Beta);
        QCOMPARE(m_form->CodEmpresaAtual(), World::Beta);
        // Choosing a company changes only where the next addition goes; the employee on display
        // stays.
        QCOMPARE(txt(2)->text(), QStringLiteral("BRUNO LIMA"));
        m_form->cmdUpdate()->click();
        QCOMPARE(m_form->modo(), FormularioCadastro::Modo::ModoEdicao);
        // Starting the edit puts the window back on the employee's own company. Code 2 exists in
        // BETA too, so an edit that kept BETA could be written over ELISA MOURA.
        QCOMPARE(m_form->CodEmpresaAtual(), World::Alfa);
        QCOMPARE(m_form->cboEmpresa()->currentText(), QStringLiteral("ALFA"));
        typeInto(txt(13), QStringLiteral("222.222.222-22"));
        typeInto(m_form->mebDataNasc(), QStringLiteral("01021970"));
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        // Both employees with code 2 are checked: the changed one in ALFA and the untouched one in
        // BETA.
        QCOMPARE(employee(2, World::Alfa).value("cpf").toString(), QStringLiteral("222.222.222-22"));
        QCOMPARE(employee(2, World::Beta).value("nome").toString(), QStringLiteral("ELISA MOURA"));
        QCOMPARE(codesOf(World::Alfa), (QList<int>{1, 2, 3}));
        QCOMPARE(codesOf(World::Beta), (QList<int>{1, 2}));
    }

    void carregarFuncionario_data()
    {
        QTest::addColumn<int>("codFunc");
        QTest::addColumn<int>("empresa");
        QTest::addColumn<QString>("name");
        QTest::newRow("code 1 of BETA") << 1 << int(World::Beta) << "DANIEL ROCHA";
        QTest::newRow("code 1 of ALFA") << 1 << int(World::Alfa) << "ANA SOUZA";
        // Code 3 exists in ALFA, so a load that looked at the employee code alone would show CARLA
        // DIAS instead of nothing.
        QTest::newRow("code 3 not in BETA") << 3 << int(World::Beta) << "";
    }
    // The employee of that company by both codes; none: empty fields. The company becomes the window's.
    void carregarFuncionario()
    {
        QFETCH(int, codFunc);
        QFETCH(int, empresa);
        QFETCH(QString, name);
        Fixture::buildWorld();
        QVERIFY(openWindow());
        QVERIFY(WindowCalls::callOpen(QStringLiteral("frmFuncionarios"), "CarregarFuncionario", {codFunc, empresa}));
        QCOMPARE(txt(2)->text(), name);
        QCOMPARE(txt(0)->text(), name.isEmpty() ? QString() : QStringLiteral("%1").arg(codFunc, 5, 10, QLatin1Char('0')));
        // The company is taken over even when no employee was found, so a following addition
        // belongs to it.
        QCOMPARE(m_form->CodEmpresaAtual(), empresa);
        QCOMPARE(m_form->cboEmpresa()->boundValue().toInt(), empresa);
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(m_form->recordset()->recordCount(), name.isEmpty() ? 0 : 1);
    }

    // ---- deletion ----

    void deletionGuard_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("empresa");  // the company of the document row
        QTest::addColumn<bool>("blocks");
        // One row for each table the window itself lists, so a table added there is covered
        // without touching the test.
        for (const QString &t : frmFuncionarios::documentTables())
            QTest::newRow(qPrintable(t)) << t << int(World::Beta) << true;
        // Employee 1 of ALFA has the same code as the employee to be deleted, employee 1 of BETA;
        // a guard that compared the code alone would refuse here.
        QTest::newRow("an ASO of ALFA's employee 1") << "ASO" << int(World::Alfa) << false;
        QTest::newRow("a referral of ALFA's employee 1") << "Encaminhamento" << int(World::Alfa) << false;
        QTest::newRow("nothing names it") << "" << 0 << false;
    }
    // A document of the employee, by both codes, blocks its deletion; one of another company's employee with
    // the same code does not.
    void deletionGuard()
    {
        QFETCH(QString, table);
        QFETCH(int, empresa);
        QFETCH(bool, blocks);
        Fixture::buildWorld();
        // The document is tied to its employee by these two columns, and the guard has to match
        // both.
        if (!table.isEmpty())
            Fixture::insertRow(table, {{QStringLiteral("funcionario_codigo"), 1}, {QStringLiteral("empresa_codigo"), empresa}});
        QVERIFY(openWindow());
        m_form->CarregarFuncionario(1, World::Beta);
        // A refusal is one box to confirm. Otherwise two boxes follow: the question, answered Yes,
        // and then the notice of success.
        if (blocks) {
            MessageBoxes::answer(MsgResult::Ok);
        } else {
            MessageBoxes::answer(MsgResult::Yes);
            MessageBoxes::answer(MsgResult::Ok);
        }
        m_form->cmdDelete()->click();
        if (blocks) {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Exclamation, QStringLiteral("Atenção!"), frmFuncionarios::MensagemExclusaoRecusada);
            // The employee stays both in the table and on display after a refusal.
            QCOMPARE(codesOf(World::Beta), (QList<int>{1, 2}));
            QCOMPARE(txt(2)->text(), QStringLiteral("DANIEL ROCHA"));
            return;
        }
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                  QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
        expectBox(1, MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("Registro excluído com sucesso!"));
        QCOMPARE(codesOf(World::Beta), QList<int>{2});
        QCOMPARE(codesOf(World::Alfa), (QList<int>{1, 2, 3}));
        // The only employee shown is gone: an empty form, Apagar disabled, Editar with nothing to act on.
        QCOMPARE(txt(2)->text(), QString());
        QVERIFY(!m_form->cmdDelete()->isEnabled());
        // With no employee to edit, this click must change nothing: the window goes on browsing
        // and the count of boxes stays at the two of the deletion.
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(MessageBoxes::shown().size(), 2);
    }

    void deletionDeclined()
    {
        Fixture::buildWorld();
        QVERIFY(openWindow());
        m_form->CarregarFuncionario(3, World::Alfa);
        MessageBoxes::answer(MsgResult::No);
        m_form->cmdDelete()->click();
        // Only the question: after a No there is no notice, and the employee remains shown and
        // stored.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(codesOf(World::Alfa), (QList<int>{1, 2, 3}));
        QCOMPARE(txt(2)->text(), QStringLiteral("CARLA DIAS"));
    }

    // ---- keys and closing ----

    void escape_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("code");  // what the refreshers receive
        // ALFA ends at 3, so the addition shows 4, and that code is passed on although it was
        // never saved.
        QTest::newRow("name box, adding") << "adding" << "txtFields_2" << true << 4;
        QTest::newRow("city box, editing") << "editing" << "txtFields_7" << true << 2;
        // Boxes with a mask, the salary box, lists and buttons do not count as plain text boxes,
        // so Esc must leave the window open there and no refresher may run.
        QTest::newRow("birth-date box, adding") << "adding" << "mebDataNasc" << false << 0;
        QTest::newRow("salary box, editing") << "editing" << "txtSalarioFixo" << false << 0;
        QTest::newRow("category list, adding") << "adding" << "cboCategoria" << false << 0;
        QTest::newRow("a button, browsing") << "browsing" << "cmdQuit" << false << 0;
    }
    // Esc in a plain text box closes the window unasked, dropping what is open; the open windows receive the
    // code in the code box (the proposed one while adding). Elsewhere Esc does nothing.
    void escape()
    {
        QFETCH(QString, mode);
        QFETCH(QString, control);
        QFETCH(bool, closes);
        QFETCH(int, code);
        registerRecorders();
        Fixture::buildWorld();
        QVERIFY(openSession(m_main));
        // All the receiving windows are opened first and the employee window last, which leaves it
        // in front for the key press.
        for (const frmFuncionarios::Refresher &r : frmFuncionarios::refreshers())
            QVERIFY(m_main->showChild(QString::fromLatin1(r.window)));
        m_form = qobject_cast<frmFuncionarios *>(MenuCommands::openWindow(QStringLiteral("frmFuncionarios"), MenuCommands::Show::Focus));
        QVERIFY(m_form);
        QVERIFY(focusWindow());
        m_form->CarregarFuncionario(2, World::Alfa);
        if (mode == QLatin1String("adding"))
            m_form->cmdAdd()->click();
        else if (mode == QLatin1String("editing"))
            m_form->cmdUpdate()->click();
        if (mode != QLatin1String("browsing"))
            typeInto(txt(2), QStringLiteral("DIGITADO"));
        auto *target = m_form->findChild<QWidget *>(control);
        QVERIFY(target);
        // These two controls are on the eSocial page, and a control on a hidden page cannot take
        // the focus.
        if (control == QLatin1String("txtSalarioFixo") || control == QLatin1String("cboCategoria"))
            m_form->SSTab1()->setCurrentIndex(1);
        target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(target, Qt::Key_Escape);
        // Needed before m_form is examined: a closing window is deleted only when its deferred
        // events are delivered.
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form.isNull(), closes);
        QCOMPARE(codesOf(World::Alfa), (QList<int>{1, 2, 3}));
        QCOMPARE(employee(2, World::Alfa).value("nome").toString(), QStringLiteral("BRUNO LIMA"));
        if (!closes) {
            QCOMPARE(Recorder::calls.size(), 0);
            QVERIFY(mode == QLatin1String("browsing") ? isBrowsing(m_form) : isAltering(m_form));
            return;
        }
        // One call for each refresher and no more; the loop below then finds each window's own
        // call, without regard to order.
        QCOMPARE(Recorder::calls.size(), frmFuncionarios::refreshers().size());
        for (const frmFuncionarios::Refresher &r : frmFuncionarios::refreshers()) {
            bool found = false;
            for (const Recorder::Call &c : std::as_const(Recorder::calls)) {
                if (c.window != QString::fromLatin1(r.window))
                    continue;
                found = true;
                QCOMPARE(c.member, QString::fromLatin1(r.member));
                // A refresher with 0 bits takes no argument; the others must all receive the same
                // code.
                QCOMPARE(c.arguments, r.bits == 0 ? QVariantList{} : QVariantList{code});
            }
            QVERIFY2(found, r.window);
        }
    }

    // Closing by the button or by the window's close box never asks; a code beyond 16 bits reaches only the
    // windows that take 32; windows not open are not opened.
    void closing()
    {
        registerRecorders();
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        // 40000 is beyond 32767, the highest value of a signed 16-bit number, but fits easily into
        // 32 bits.
        Fixture::addEmployee(40000, 1, QStringLiteral("ANA"), {{QStringLiteral("CPF"), QStringLiteral("1")},
                                                            {QStringLiteral("data_nasc"), QDate(1990, 1, 1)}});
        QVERIFY(openSession(m_main));
        // Only some of the receiving windows are opened, so the test can also show that the
        // closing does not open the rest.
        for (const char *w : {"frmASO", "frmAcidenteTrabalho", "frmFuncionarios_Pesquisar"})
            QVERIFY(m_main->showChild(QString::fromLatin1(w)));
        m_form = qobject_cast<frmFuncionarios *>(MenuCommands::openWindow(QStringLiteral("frmFuncionarios"), MenuCommands::Show::Focus));
        m_form->CarregarFuncionario(40000, 1);
        m_form->cmdUpdate()->click();
        typeInto(txt(2), QStringLiteral("DIGITADO"));
        // Closes the MDI frame around the window, as its close box does, with an edit still open
        // and a name typed.
        qobject_cast<QMdiSubWindow *>(m_form->parentWidget())->close();
        settle();
        QVERIFY(m_form.isNull());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(employee(40000, 1).value("nome").toString(), QStringLiteral("ANA"));
        // Three windows are open but two are called: the one with a 16-bit parameter is passed
        // over, rather than given a code cut down to fit.
        QCOMPARE(Recorder::calls.size(), 2);
        QCOMPARE(Recorder::calls.at(0).member, QStringLiteral("CarregaFuncionarios"));
        QCOMPARE(Recorder::calls.at(1).member, QStringLiteral("AtualizaComboFuncionarioCAT"));
        QCOMPARE(Recorder::calls.at(1).arguments, QVariantList{40000});
        QVERIFY(!m_main->childWindow(QStringLiteral("frmEncaminhamento")));

        // The button, with nothing shown: the code 0.
        Recorder::calls.clear();
        // A new window: the earlier one was destroyed, and its unsaved edit with it.
        m_form = qobject_cast<frmFuncionarios *>(MenuCommands::openWindow(QStringLiteral("frmFuncionarios"), MenuCommands::Show::Focus));
        m_form->cmdQuit()->click();
        settle();
        QVERIFY(m_form.isNull());
        // Code 0 fits into 16 bits, so this time all three open windows are called.
        QCOMPARE(Recorder::calls.size(), 3);
        QCOMPARE(Recorder::calls.at(0).arguments, QVariantList{0});
    }

    // ---- search hand-off ----

    void searchHandOff_data()
    {
        // The first pick is the employee's code and the second the company's, both as text the way
        // the hand-off carries them.
        QTest::addColumn<QString>("pick1");
        QTest::addColumn<QString>("pick2");
        QTest::addColumn<QString>("shown");
        QTest::newRow("code and company") << "2" << "1" << "BRUNO LIMA";
        // The code is compared as a number, so 00002 finds employee 2, and an empty company does
        // not rule anyone out.
        QTest::newRow("code with zeros, no company") << "00002" << "" << "BRUNO LIMA";
        // BETA does have an employee 2, but the window holds only ALFA's, so the pick finds
        // nothing and the form is left empty.
        QTest::newRow("another company") << "2" << "2" << "";
        QTest::newRow("another code") << "3" << "1" << "";
    }
    // A pick arriving while the window edits waits; at the first activation in which it browses, it is
    // taken and cleared.
    void searchHandOff()
    {
        QFETCH(QString, pick1);
        QFETCH(QString, pick2);
        QFETCH(QString, shown);
        Fixture::buildWorld();
        QVERIFY(openWindow());
        m_form->CarregarFuncionario(2, World::Alfa);
        m_form->cmdUpdate()->click();
        SearchHandoff::RetornoPesquisa1 = pick1;
        SearchHandoff::RetornoPesquisa2 = pick2;
        // The activation handler is called directly, which makes the moment exact and independent
        // of the window system.
        m_form->Form_Activate();
        // The pick must still be there, otherwise it would be lost to an open edit.
        QCOMPARE(SearchHandoff::RetornoPesquisa1, pick1);
        QVERIFY(isAltering(m_form));
        m_form->cmdAdd()->click();  // cancels the edit
        QCOMPARE(txt(2)->text(), QStringLiteral("BRUNO LIMA"));
        m_form->Form_Activate();
        QCOMPARE(txt(2)->text(), shown);
        // Both values are cleared even when the pick matched nothing; a pick left behind would be
        // applied again at the next activation.
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
        QCOMPARE(SearchHandoff::RetornoPesquisa2, QString());
        QVERIFY(isBrowsing(m_form));
    }

    // ---- two workstations ----

    // Two workstations add an employee to one company at once. The other saved the code this one shows
    // first: this one is saved under the next free code, its typed values as typed, and the operator is told.
    void concurrentInsert()
    {
        Fixture::buildWorld();
        // ALFA's highest code is 3, so this window proposes 4 and the other workstation takes
        // exactly that one.
        saveAfterAnotherWorkstationTook(4);
        if (QTest::currentTestFailed())
            return;
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("O código 00004 foi usado por outra estação; o registro foi salvo com o código 00005."));
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(txt(0)->text(), QStringLiteral("00005"));
        QCOMPARE(txt(2)->text(), QStringLiteral("MINHA"));
        QCOMPARE(codesOf(World::Alfa), (QList<int>{1, 2, 3, 4, 5}));
        const QVariantMap mine = employee(5, World::Alfa);
        QCOMPARE(mine.value("nome").toString(), QStringLiteral("MINHA"));
        QCOMPARE(mine.value("cpf").toString(), QStringLiteral("987.654.321-00"));
        QCOMPARE(mine.value("data_nasc").toDate(), QDate(1990, 1, 2));
        // The other workstation's row is intact: the clash led to a second row, not to an
        // overwritten one.
        QCOMPARE(employee(4, World::Alfa).value("nome").toString(), QStringLiteral("OUTRA ESTACAO"));
        // The window's own record carries the new code too, so a following edit or deletion acts
        // on employee 5 and not on the other workstation's 4.
        QCOMPARE(m_form->recordset()->value(QStringLiteral("Cod_Func")).toInt(), 5);
    }

    // Both workstations proposed the highest possible code, 32767, and the other saved it first: no code is
    // left for this one. The save says so, keeps what was typed and writes nothing; it can still be cancelled.
    void concurrentInsertAtTheLimit()
    {
        Fixture::buildWorld();
        // With 32766 present the next code proposed is 32767, the last one possible, so there is
        // nothing above it to move on to.
        Fixture::addEmployee(32766, World::Alfa, QStringLiteral("PENULTIMO"));
        saveAfterAnotherWorkstationTook(32767);
        if (QTest::currentTestFailed())
            return;
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("Não há mais códigos livres para o funcionário (o maior código possível, 32.767, já foi "
                                 "usado). Os dados digitados foram mantidos."));
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(0)->text(), QStringLiteral("32767"));
        QCOMPARE(txt(2)->text(), QStringLiteral("MINHA"));
        QCOMPARE(txt(13)->text(), QStringLiteral("987.654.321-00"));
        QCOMPARE(m_form->mebDataNasc()->displayText(), QStringLiteral("02/01/1990"));
        QCOMPARE(codesOf(World::Alfa), (QList<int>{1, 2, 3, 32766, 32767}));
        QCOMPARE(employee(32767, World::Alfa).value("nome").toString(), QStringLiteral("OUTRA ESTACAO"));

        // Saving again is refused the same way; cancelling goes back to browsing, nothing written.
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        // The second refusal has the same text as the first, so a failed save leaves the addition
        // in a state from which it can be tried again.
        QCOMPARE(MessageBoxes::last().text, MessageBoxes::shown().at(0).text);
        m_form->cmdAdd()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(codesOf(World::Alfa), (QList<int>{1, 2, 3, 32766, 32767}));
    }

    // ---- with the client-company window ----

    // The company window's employee list opens the employee here; "Cadastrar Nova" starts a company there,
    // and its closing chooses the new company here.
    void withTheCompanyWindow()
    {
        Fixture::buildWorld();
        QVERIFY(openSession(m_main));
        auto *clientes = qobject_cast<frmClientes *>(MenuCommands::openWindow(QStringLiteral("frmClientes"), MenuCommands::Show::Focus));
        QVERIFY(clientes);
        // Moves the company window to BETA, whose employees then fill its grid.
        QVERIFY(clientes->recordset()->findKey(World::Beta));
        clientes->SSTab1()->setCurrentIndex(1);
        QTableView *grid = clientes->grdFuncionarios();
        // Second row, second column: the name of BETA's second employee. Not taking the first row
        // shows that the double click opens the employee it hits.
        const QModelIndex cell = grid->model()->index(1, 1);
        QCOMPARE(cell.data().toString(), QStringLiteral("ELISA MOURA"));
        // The single click makes the row current, and that is checked before the double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QCOMPARE(grid->currentIndex().row(), 1);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        // The double click opened the window, so it is looked up among the main window's children
        // and not opened by the test.
        m_form = qobject_cast<frmFuncionarios *>(m_main->childWindow(QStringLiteral("frmFuncionarios")));
        QVERIFY(m_form);
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), m_form.data());
        QCOMPARE(txt(0)->text(), QStringLiteral("00002"));
        QCOMPARE(txt(2)->text(), QStringLiteral("ELISA MOURA"));
        QCOMPARE(m_form->CodEmpresaAtual(), World::Beta);
        QCOMPARE(MessageBoxes::shown().size(), 0);

        m_form->cmdNovaEmpresa()->click();
        // The company window that was already open comes to the front and starts an addition; it
        // is the same object as before.
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), clientes);
        QVERIFY(isAltering(clientes));
        typeInto(clientes->txtFields(2), QStringLiteral("DELTA"));
        typeInto(clientes->txtFields(3), QStringLiteral("DELTA LTDA"));
        typeInto(clientes->txtFields(4), QStringLiteral("RUA D, 4"));
        typeInto(clientes->txtFields(13), QStringLiteral("44.444.444/0001-44"));
        clientes->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        clientes->cmdQuit()->click();
        // The closing of the company window hands the new company over, so its events are
        // delivered before this window is examined.
        settle();
        QCOMPARE(m_form->cboEmpresa()->currentText(), QStringLiteral("DELTA"));
        // The starting data has three companies, so DELTA gets code 4. Choosing it also empties
        // the employee shown before.
        QCOMPARE(m_form->CodEmpresaAtual(), 4);
        QCOMPARE(txt(2)->text(), QString());
        m_form->cmdAdd()->click();
        QCOMPARE(txt(0)->text(), QStringLiteral("00001"));
        // Cancels the addition, so that the test ends with the window browsing and nothing saved
        // for DELTA.
        m_form->cmdAdd()->click();
    }
};

TALVORA_TEST_MAIN(TestFrmFuncionarios)
#include "tst_frmfuncionarios.moc"
