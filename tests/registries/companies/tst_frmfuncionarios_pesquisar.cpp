// The employee browser: opened from the menu, its company filter and name search, opening, adding and
// deleting employees through the employee window's members (a recording stand-in here), the deletion guard,
// the refreshers of the windows that close, and its layout.

#include "common/boundchooser.h"
#include "common/gradelista.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "common/windowregistry.h"
#include "foundation/operatorpassword.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/units.h"
#include "registries/companies/employeeguard.h"
#include "registries/companies/frmclientes.h"
#include "registries/companies/frmfuncionarios_pesquisar.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "support/faults.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/tcprelay.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <tuple>

using namespace talvora;
using namespace talvora::test;

namespace {

const QString Notice = QStringLiteral("Esta função ainda não está disponível!");

// The employee window of a parallel issue, under its class name, recording what it is asked.
class EmployeeWindow : public QWidget
{
    Q_OBJECT

public:
    static inline QList<std::pair<QString, QVariantList>> calls;
    Q_INVOKABLE void CarregarFuncionario(qint32 func, qint32 empresa) { calls.append({QStringLiteral("CarregarFuncionario"), {func, empresa}}); }
    Q_INVOKABLE void AtualizaComboEmpresa(qint32 empresa) { calls.append({QStringLiteral("AtualizaComboEmpresa"), {empresa}}); }
    Q_INVOKABLE void cmdAdd_Click() { calls.append({QStringLiteral("cmdAdd_Click"), {}}); }

    // As the employee window does when it closes: the list's refresher is called by name.
    static inline bool refreshOnClose = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        if (refreshOnClose)
            WindowCalls::callOpen(QStringLiteral("frmFuncionarios_Pesquisar"), "CarregaFuncionarios");
    }
};

// A clinic's list at a scale the grid reads in slices: companies 1 ALFA, 2 BETA, 3 GAMA with employees 1 to
// 1000 each, named "FUNCIONARIO 000001" on, so that every name is held by three employees; one employee of
// BETA without a name; one employee of a company that does not exist.
constexpr int LargeListed = 3001;

void buildLargeList()
{
    Fixture::addCompany(1, QStringLiteral("ALFA"));
    Fixture::addCompany(2, QStringLiteral("BETA"));
    Fixture::addCompany(3, QStringLiteral("GAMA"));
    for (int empresa = 1; empresa <= 3; ++empresa)
        Fixture::addEmployees(empresa, 1000);
    Fixture::insertRow(QStringLiteral("Cadastro_Funcionario"),
                       {{QStringLiteral("Cod_Func"), 5000}, {QStringLiteral("Empresa"), 2}, {QStringLiteral("nome"), QVariant()}});
    Fixture::addEmployee(1, 99, QStringLiteral("FUNCIONARIO 000500"));
}

QString employeeName(int code)
{
    return QStringLiteral("FUNCIONARIO %1").arg(code, 6, 10, QLatin1Char('0'));
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The database refuses to delete employee `name`.
void refuseDeleting(const QString &name)
{
    if (Database::engine() == Engine::PostgreSQL) {
        Database::run(QStringLiteral("CREATE FUNCTION recusa_exclusao() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                     "IF OLD.nome = '%1' THEN RAISE EXCEPTION 'exclusao recusada'; END IF; "
                                     "RETURN OLD; END $$").arg(name));
        Database::run(QStringLiteral("CREATE TRIGGER recusa_exclusao BEFORE DELETE ON Cadastro_Funcionario "
                                     "FOR EACH ROW EXECUTE FUNCTION recusa_exclusao()"));
    } else {
        Database::run(QStringLiteral("CREATE TRIGGER recusa_exclusao BEFORE DELETE ON Cadastro_Funcionario WHEN OLD.nome = '%1' "
                                     "BEGIN SELECT RAISE(ABORT, 'exclusao recusada'); END").arg(name));
    }
}

} // namespace

class TestFrmFuncionariosPesquisar : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    QPointer<frmFuncionarios_Pesquisar> m_form;

    bool openBrowser()
    {
        if (!openSession(m_main))
            return false;
        if (!MenuCommands::run(QStringLiteral("mnCadastros_6")))
            return false;
        m_form = qobject_cast<frmFuncionarios_Pesquisar *>(m_main->childWindow(QStringLiteral("frmFuncionarios_Pesquisar")));
        settle();
        return m_form;
    }

    // The browser made the active window again, which reloads its list.
    void activateBrowser()
    {
        m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_form->parentWidget()));
        settle();
    }

    GradeLista *grid() const { return m_form->grdFuncionarios(); }

    // Column `column` of every listed row.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 1; r < grid()->linhas(); ++r)
            texts << grid()->texto(r, c);
        return texts;
    }

    void chooseCompany(const QString &name)
    {
        BoundChooser *cbo = m_form->cboEmpresa();
        const int index = cbo->findText(name);
        QVERIFY2(index >= 0, qPrintable(name));
        cbo->setCurrentIndex(index);
        emit cbo->activated(index);
    }

    void clickRow(const QString &name, const QString &company = QString())
    {
        for (int r = 1; r < grid()->linhas(); ++r) {
            if (grid()->texto(r, 2) == name && (company.isEmpty() || grid()->texto(r, 3) == company)) {
                grid()->scrollTo(grid()->grade()->index(r - 1, 2));
                const QRect cell = grid()->visualRect(grid()->grade()->index(r - 1, 2));
                QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
                QCOMPARE(grid()->linhaAtual(), r);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row for %1").arg(name)));
    }

    void search(const QString &text)
    {
        m_form->txtPesquisaNome()->setText(text);
        m_form->txtPesquisaNome()->setFocus();
        QTest::keyClick(m_form->txtPesquisaNome(), Qt::Key_Return);
    }

    int twips(int px) const { return pixelsToTwips(px, m_form->logicalDpiX()); }

    // Ctrl+End in the grid: the last row of the whole list becomes current.
    void toTheEnd()
    {
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid()->linhaAtual(), grid()->linhas() - 1);
    }

    // A row's name and company, as shown.
    std::pair<QString, QString> nameAndCompany(int r) const { return {grid()->texto(r, 2), grid()->texto(r, 3)}; }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        EmployeeWindow::calls.clear();
        EmployeeWindow::refreshOnClose = false;
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        WindowRegistry::registerWindow(QStringLiteral("frmFuncionarios"), []() -> QWidget * { return new EmployeeWindow; });
    }

    void cleanup()
    {
        closeSession();
        m_main = nullptr;
    }

    // "Funcionários" under "&Cadastros": every employee of every company in name order, with its company's
    // legal name, "-- Exibir Todas --" chosen; an employee whose company does not exist is not listed.
    void firstActivation()
    {
        Fixture::buildWorld();
        Fixture::addEmployee(7, Fixture::World::Gama, QStringLiteral("AARAO GOMES"),
                             {{QStringLiteral("CPF"), QStringLiteral("123.456.789-00")}, {QStringLiteral("Celular"), QStringLiteral("(11)98888-7777")},
                              {QStringLiteral("data_nasc"), QDate(1980, 2, 29)}});
        Fixture::addEmployee(1, 99, QStringLiteral("ABEL SEM EMPRESA"));
        QVERIFY(openBrowser());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Funcionários"));
        QCOMPARE(m_form->cboEmpresa()->currentText(), QStringLiteral("-- Exibir Todas --"));
        QCOMPARE(m_form->cboEmpresa()->itemText(1), QStringLiteral("ALFA"));
        QCOMPARE(m_form->cboEmpresa()->rowCount(), 4);
        QCOMPARE(column(2), (QStringList{"AARAO GOMES", "ANA SOUZA", "BRUNO LIMA", "CARLA DIAS", "DANIEL ROCHA", "ELISA MOURA"}));
        QCOMPARE(column(1), (QStringList{"7", "1", "2", "3", "1", "2"}));
        QCOMPARE(column(3).first(), QStringLiteral("GAMA LTDA"));
        QCOMPARE(column(3).last(), QStringLiteral("BETA LTDA"));
        QCOMPARE(grid()->texto(1, 4), QStringLiteral("123.456.789-00"));
        QCOMPARE(grid()->texto(1, 5), QStringLiteral("(11)98888-7777"));
        QCOMPARE(grid()->texto(1, 6), QStringLiteral("29/02/1980"));
        QCOMPARE(grid()->texto(2, 6), QString());
        QCOMPARE(grid()->grade()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código"));
        QCOMPARE(grid()->grade()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Data Nasc."));
        QCOMPARE(grid()->linhaAtual(), 1);
        QVERIFY(grid()->hasFocus());
        QCOMPARE(m_form->cmdCadastrarFuncionario()->text(), QStringLiteral("&Novo"));
        QCOMPARE(m_form->cmdNovaEmpresa()->text(), QStringLiteral("Cadastrar Empresa"));
        QCOMPARE(m_form->Frame2()->title(), QStringLiteral("Funcionários"));
    }

    // Opened on a server gone silent: within the deadline one message says that the server did not answer,
    // never that it refused the connection; the company filter and the list say that they could not be read,
    // and "Atualizar" reads both again once the server answers.
    void openedOnASilentServer()
    {
        if (Database::engine() != Engine::PostgreSQL)
            QSKIP("a server's silence");
        Fixture::buildWorld();
        RelayedConnection relayed;
        QVERIFY(openSession(m_main));
        QWidget *opened = nullptr;
        openOnASilentServer(m_main, relayed, QStringLiteral("mnCadastros_6"), QStringLiteral("frmFuncionarios_Pesquisar"), opened);
        m_form = qobject_cast<frmFuncionarios_Pesquisar *>(opened);
        QVERIFY(m_form && !QTest::currentTestFailed());
        QCOMPARE(m_form->cboEmpresa()->currentText(), frmFuncionarios_Pesquisar::EmpresasNaoLidas);
        QCOMPARE(m_form->cboEmpresa()->rowCount(), 1);
        QCOMPARE(grid()->linhas(), 2);
        QCOMPARE(grid()->texto(1, 1), frmFuncionarios_Pesquisar::FuncionariosNaoLidos);
        QCOMPARE(grid()->columnSpan(0, 1), 6);

        relayed.relay.resume();
        QTest::mouseClick(m_form->cmdAtualizar(), Qt::LeftButton);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(m_form->cboEmpresa()->currentText(), frmFuncionarios_Pesquisar::ExibirTodas);
        QCOMPARE(m_form->cboEmpresa()->itemText(1), QStringLiteral("ALFA"));
        QCOMPARE(m_form->cboEmpresa()->rowCount(), 4);
        QCOMPARE(column(2), (QStringList{"ANA SOUZA", "BRUNO LIMA", "CARLA DIAS", "DANIEL ROCHA", "ELISA MOURA"}));
        closeSession();
        m_main = nullptr;
    }

    // Every activation reads the list again with the filters it has.
    void activationReloads()
    {
        Fixture::buildWorld();
        QVERIFY(openBrowser());
        chooseCompany(QStringLiteral("BETA"));
        Fixture::addEmployee(3, Fixture::World::Beta, QStringLiteral("FABIO NUNES"));
        Fixture::addEmployee(4, Fixture::World::Alfa, QStringLiteral("GABRIELA REIS"));
        QVERIFY(m_main->showChild(QStringLiteral("frmFuncionarios")));
        settle();
        QCOMPARE(column(2).size(), 2);
        activateBrowser();
        QCOMPARE(column(2), (QStringList{"DANIEL ROCHA", "ELISA MOURA", "FABIO NUNES"}));
        QVERIFY(grid()->hasFocus());
    }

    // A company lists its employees; "Todas" lists all again and shows "-- Exibir Todas --".
    void companyFilter()
    {
        Fixture::buildWorld();
        QVERIFY(openBrowser());
        chooseCompany(QStringLiteral("BETA"));
        QCOMPARE(m_form->filtro(), Fixture::World::Beta);
        QCOMPARE(column(2), (QStringList{"DANIEL ROCHA", "ELISA MOURA"}));
        chooseCompany(QStringLiteral("GAMA"));
        QCOMPARE(grid()->linhas(), 2);
        QCOMPARE(column(2), QStringList{QString()});
        // Nothing to act on in the empty row.
        grid()->selecionaLinha(1);
        m_form->cmdEditar()->click();
        m_form->cmdExcluir()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(EmployeeWindow::calls.isEmpty());
        m_form->cmdTodasEmpresas()->click();
        QCOMPARE(m_form->filtro(), 0);
        QCOMPARE(m_form->cboEmpresa()->currentText(), QStringLiteral("-- Exibir Todas --"));
        QCOMPARE(column(2).size(), 5);
    }

    // The name text within the filter: letter case ignored for every letter, accents significant, "%", "_"
    // and the apostrophe taken as themselves; the same rows on both engines.
    void nameSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("sil in any case") << "sil" << QStringList{"Cecília Silva", "SILVANO", "joão da silveira"};
        QTest::newRow("blanks around") << "  SILVANO  " << QStringList{"SILVANO"};
        QTest::newRow("accented, lower for upper") << "joão" << QStringList{"JOÃO PEREIRA", "joão da silveira"};
        QTest::newRow("accented, upper for lower") << "CECÍLIA" << QStringList{"Cecília Silva"};
        QTest::newRow("accents significant") << "joao" << QStringList{"JOAO SEM TIL"};
        QTest::newRow("percent") << "100%" << QStringList{"RAMO 100% OK"};
        QTest::newRow("percent alone") << "%" << QStringList{"RAMO 100% OK"};
        QTest::newRow("underscore") << "A_B" << QStringList{"A_B TESTE"};
        QTest::newRow("apostrophe") << "d'ávila" << QStringList{"MARIA D'ÁVILA"};
        QTest::newRow("none") << "xyz" << QStringList{QString()};
    }
    void nameSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        Fixture::addCompany(2, QStringLiteral("BETA"));
        int code = 0;
        for (const char *name : {"Cecília Silva", "SILVANO", "joão da silveira", "JOÃO PEREIRA", "JOAO SEM TIL", "RAMO 100% OK",
                                 "RAMO 1000 OK", "A_B TESTE", "AXB TESTE", "MARIA D'ÁVILA", "MARIA DAVILA"})
            Fixture::addEmployee(++code, 1, QString::fromUtf8(name));
        Fixture::addEmployee(1, 2, QStringLiteral("SILVANO DE OUTRA"));
        QVERIFY(openBrowser());
        chooseCompany(QStringLiteral("ALFA"));
        search(text);
        QCOMPARE(column(2), expected);
        // The refresh button empties the text and lists the whole filter again.
        m_form->cmdAtualizar()->click();
        QCOMPARE(m_form->txtPesquisaNome()->text(), QString());
        QCOMPARE(column(2).size(), 11);
        // The search button and all companies.
        m_form->txtPesquisaNome()->setText(QStringLiteral("silvano"));
        m_form->cmdTodasEmpresas()->click();
        QCOMPARE(column(2), (QStringList{"SILVANO", "SILVANO DE OUTRA"}));
        m_form->cmdPesquisarFuncionario()->click();
        QCOMPARE(column(2).size(), 2);
    }

    // Two employees with one code in two companies: each row opens and deletes its own.
    void sameCodeInTwoCompanies()
    {
        Fixture::buildWorld();
        QVERIFY(openBrowser());
        clickRow(QStringLiteral("DANIEL ROCHA"));
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(grid()->currentIndex()).center());
        QCOMPARE(grid()->currentIndex().column(), 2);  // the cell clicked stays current
        QCOMPARE(EmployeeWindow::calls.size(), 1);
        QCOMPARE(EmployeeWindow::calls.last(), std::make_pair(QStringLiteral("CarregarFuncionario"), QVariantList{1, 2}));
        QWidget *employee = m_main->childWindow(QStringLiteral("frmFuncionarios"));
        QVERIFY(employee);
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), employee);

        activateBrowser();
        clickRow(QStringLiteral("ANA SOUZA"));
        m_form->cmdEditar()->click();
        QCOMPARE(EmployeeWindow::calls.last(), std::make_pair(QStringLiteral("CarregarFuncionario"), QVariantList{1, 1}));

        activateBrowser();
        clickRow(QStringLiteral("DANIEL ROCHA"));
        MessageBoxes::answer(MsgResult::Yes);
        m_form->cmdExcluir()->click();
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                  QStringLiteral("Deseja apagar o funcionário 'DANIEL ROCHA'?"), MsgButtons::YesNo);
        QCOMPARE(MessageBoxes::shown().size(), 1);  // no message confirms it
        QVERIFY(!Fixture::rowExists(QStringLiteral("Cadastro_Funcionario"), {{QStringLiteral("Cod_Func"), 1}, {QStringLiteral("Empresa"), 2}}));
        QVERIFY(Fixture::rowExists(QStringLiteral("Cadastro_Funcionario"), {{QStringLiteral("Cod_Func"), 1}, {QStringLiteral("Empresa"), 1}}));
        QVERIFY(!column(2).contains(QStringLiteral("DANIEL ROCHA")));
        QCOMPARE(column(2).size(), 4);
    }

    // "&Novo" needs a company; with one chosen the employee window starts a new employee of it. Without the
    // employee window in the program the notice answers.
    void newEmployee()
    {
        Fixture::buildWorld();
        QVERIFY(openBrowser());
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdCadastrarFuncionario()->click();
        expectBox(0, MsgIcon::Exclamation, QStringLiteral("Atenção!"), QStringLiteral("Favor selecionar a empresa!"));
        QVERIFY(m_form->cboEmpresa()->hasFocus());
        QVERIFY(!m_main->childWindow(QStringLiteral("frmFuncionarios")));

        chooseCompany(QStringLiteral("BETA"));
        m_form->cmdCadastrarFuncionario()->click();
        QCOMPARE(EmployeeWindow::calls.size(), 2);
        QCOMPARE(EmployeeWindow::calls.at(0), std::make_pair(QStringLiteral("AtualizaComboEmpresa"), QVariantList{2}));
        QCOMPARE(EmployeeWindow::calls.at(1), std::make_pair(QStringLiteral("cmdAdd_Click"), QVariantList{}));
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), m_main->childWindow(QStringLiteral("frmFuncionarios")));

        m_main->childWindow(QStringLiteral("frmFuncionarios"))->parentWidget()->close();
        settle();
        WindowRegistry::registerWindow(QStringLiteral("frmFuncionarios"), WindowRegistry::Factory());
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdCadastrarFuncionario()->click();
        expectBox(1, MsgIcon::Information, QStringLiteral("Atenção!"), Notice);
        MessageBoxes::answer(MsgResult::Ok);
        clickRow(QStringLiteral("ELISA MOURA"));
        m_form->cmdEditar()->click();
        expectBox(2, MsgIcon::Information, QStringLiteral("Atenção!"), Notice);
    }

    // "&Excluir" applies the employee window's guard: any document or admission event naming the employee
    // refuses the deletion; the same code under another company does not.
    void deletionGuard_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("empresa");
        QTest::addColumn<bool>("refused");
        for (const char *t : {"ASO", "Encaminhamento", "Atestado_Clinico_Ocupacional", "Atestado_Audiometria", "Atestado_Acuidade_Visual",
                              "Exame_Toxicologico", "Acidente_Trabalho", "Registro_Preliminar"})
            QTest::newRow(t) << QString::fromLatin1(t) << 2 << true;
        QTest::newRow("ASO of another company's employee 1") << "ASO" << 1 << false;
    }
    void deletionGuard()
    {
        QFETCH(QString, table);
        QFETCH(int, empresa);
        QFETCH(bool, refused);
        Fixture::buildWorld();
        Fixture::insertRow(table, {{QStringLiteral("empresa_codigo"), empresa}, {QStringLiteral("funcionario_codigo"), 1}});
        QCOMPARE(EmployeeGuard::funcionarioTemDocumentos(1, 2), refused);
        QVERIFY(openBrowser());
        clickRow(QStringLiteral("DANIEL ROCHA"));
        MessageBoxes::answer(refused ? MsgResult::Ok : MsgResult::Yes);
        m_form->cmdExcluir()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        if (refused)
            expectBox(0, MsgIcon::Exclamation, QStringLiteral("Atenção!"),
                      QStringLiteral("Não é possível excluir este funcionário pois já existem Exames/ASOs cadastrados para ele!"));
        QCOMPARE(Fixture::rowExists(QStringLiteral("Cadastro_Funcionario"), {{QStringLiteral("Cod_Func"), 1}, {QStringLiteral("Empresa"), 2}}),
                 refused);
        QCOMPARE(column(2).contains(QStringLiteral("DANIEL ROCHA")), refused);
    }

    // No deletes nothing; a deletion the database refuses shows the data-error message and the employee
    // stays listed.
    void deletionAnsweredNoOrRefused()
    {
        Fixture::buildWorld();
        refuseDeleting(QStringLiteral("ANA SOUZA"));
        QVERIFY(openBrowser());
        clickRow(QStringLiteral("BRUNO LIMA"));
        MessageBoxes::answer(MsgResult::No);
        m_form->cmdExcluir()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(column(2).size(), 5);

        clickRow(QStringLiteral("ANA SOUZA"));
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdExcluir()->click();
        QCOMPARE(MessageBoxes::shown().size(), 3);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        QVERIFY2(MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: ")), qPrintable(MessageBoxes::last().text));
        QVERIFY(MessageBoxes::last().text.endsWith(QStringLiteral("Se o erro persistir contate o desenvolvedor do software...")));
        QVERIFY(column(2).contains(QStringLiteral("ANA SOUZA")));
    }

    // The client-company window's closing makes the company it showed the filter; the employee window's
    // closing reloads the list with the filters it has.
    void refreshedByClosingWindows()
    {
        Fixture::buildWorld();
        QVERIFY(openBrowser());
        chooseCompany(QStringLiteral("ALFA"));
        search(QStringLiteral("a"));
        m_form->cmdNovaEmpresa()->click();
        auto *clientes = qobject_cast<frmClientes *>(m_main->childWindow(QStringLiteral("frmClientes")));
        QVERIFY(clientes);
        QCOMPARE(clientes->cmdUpdate()->text(), QStringLiteral("&Salvar"));
        companytest::typeInto(clientes->txtFields(2), QStringLiteral("DELTA"));
        companytest::typeInto(clientes->txtFields(3), QStringLiteral("DELTA LTDA"));
        companytest::typeInto(clientes->txtFields(4), QStringLiteral("RUA D"));
        companytest::typeInto(clientes->txtFields(13), QStringLiteral("11.222.333/0001-44"));
        clientes->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        Fixture::addEmployee(1, 4, QStringLiteral("DAVI NOVO"));
        clientes->cmdQuit()->click();
        settle();
        QCOMPARE(m_form->filtro(), 4);
        QCOMPARE(m_form->cboEmpresa()->currentText(), QStringLiteral("DELTA"));
        QCOMPARE(m_form->cboEmpresa()->rowCount(), 5);
        QCOMPARE(column(2), QStringList{"DAVI NOVO"});

        // The employee window calls the list's refresher by name when it closes.
        Fixture::addEmployee(2, 4, QStringLiteral("DORA NOVA"));
        QVERIFY(WindowCalls::callOpen(QStringLiteral("frmFuncionarios_Pesquisar"), "CarregaFuncionarios"));
        QCOMPARE(column(2), (QStringList{"DAVI NOVO", "DORA NOVA"}));
        // A code of 0 rebuilds the company list and keeps the filter and the grid.
        Fixture::addCompany(5, QStringLiteral("EPSILON"));
        Fixture::addEmployee(3, 4, QStringLiteral("DIRCE"));
        m_form->AtualizaComboEmpresa(0);
        QCOMPARE(m_form->cboEmpresa()->rowCount(), 6);
        QCOMPARE(m_form->cboEmpresa()->currentText(), QStringLiteral("DELTA"));
        QCOMPARE(column(2).size(), 2);
    }

    // A large list shows its first screen without reading every row; scrolled to its end it holds every
    // employee once, in name order (the nameless first), a name's employees by company and code.
    void largeListInOrder()
    {
        buildLargeList();
        QVERIFY(openBrowser());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY2(grid()->linhas() - 1 < 500, qPrintable(QString::number(grid()->linhas())));
        QCOMPARE(nameAndCompany(1), std::make_pair(QString(), QStringLiteral("BETA LTDA")));
        QCOMPARE(grid()->texto(1, 1), QStringLiteral("5000"));
        QCOMPARE(nameAndCompany(2), std::make_pair(employeeName(1), QStringLiteral("ALFA LTDA")));
        QCOMPARE(nameAndCompany(4), std::make_pair(employeeName(1), QStringLiteral("GAMA LTDA")));
        QCOMPARE(grid()->linhaAtual(), 1);

        toTheEnd();
        QCOMPARE(grid()->linhas() - 1, LargeListed);
        QCOMPARE(nameAndCompany(LargeListed), std::make_pair(employeeName(1000), QStringLiteral("GAMA LTDA")));
        QCOMPARE(grid()->texto(LargeListed, 1), QStringLiteral("1000"));
        // Row by row: each name three times, in company order, none lost or repeated where slices meet.
        for (int r = 2; r <= LargeListed; ++r) {
            const int i = r - 2;
            const auto expected = std::make_pair(employeeName(1 + i / 3), QStringList{"ALFA LTDA", "BETA LTDA", "GAMA LTDA"}.at(i % 3));
            if (nameAndCompany(r) != expected)
                QFAIL(qPrintable(QStringLiteral("row %1: %2 %3").arg(r).arg(grid()->texto(r, 2), grid()->texto(r, 3))));
        }
    }

    // The company filter and the name search take in rows the grid has not read yet.
    void largeListSearchAndFilter_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // "0009" is in the codes 9, 90 to 99 and 900 to 999.
        QTest::newRow("name in every company") << QString() << "0009" << 333 << "FUNCIONARIO 000009" << "FUNCIONARIO 000999";
        QTest::newRow("one company") << "GAMA" << QString() << 1000 << "FUNCIONARIO 000001" << "FUNCIONARIO 001000";
        QTest::newRow("name in one company") << "BETA" << "funcionario 0009" << 100 << "FUNCIONARIO 000900"
                                             << "FUNCIONARIO 000999";
        QTest::newRow("name found only far down") << QString() << "001000" << 3 << "FUNCIONARIO 001000" << "FUNCIONARIO 001000";
    }
    void largeListSearchAndFilter()
    {
        QFETCH(QString, company);
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(QString, first);
        QFETCH(QString, last);
        buildLargeList();
        QVERIFY(openBrowser());
        if (!company.isEmpty())
            chooseCompany(company);
        if (!text.isEmpty())
            search(text);
        QCOMPARE(grid()->texto(1, 2), first);
        toTheEnd();
        QCOMPARE(grid()->linhas() - 1, rows);
        QCOMPARE(grid()->texto(rows, 2), last);
        for (int r = 1; r <= rows; ++r) {
            if (!company.isEmpty())
                QCOMPARE(grid()->texto(r, 3), company + QStringLiteral(" LTDA"));
            if (!text.isEmpty())
                QVERIFY(grid()->texto(r, 2).contains(text.trimmed(), Qt::CaseInsensitive));
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // Back from "&Editar", wherever the row stood (near the top, in the middle, in the last slice read, the
    // very last, or moved by a new name), the row that was open is current again, on screen, with what was
    // saved, read from its own place without the rows above it; scrolled up to the top and down to the end
    // from there, the list holds every employee once, in order, none lost or repeated where slices meet.
    void returnFromEditar_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("fromTheEnd");  // opened after Ctrl+End, as the operator reaches the last rows
        QTest::addColumn<QString>("newName");  // empty: the name stays
        QTest::addColumn<QString>("upBy");     // how the operator goes up from there
        QTest::newRow("near the top") << 2 << "ALFA" << false << QString() << "keys";
        QTest::newRow("middle") << 500 << "BETA" << true << QString() << "scroll bar";
        QTest::newRow("middle, new name further down") << 300 << "BETA" << true << employeeName(320) + QStringLiteral(" FILHO")
                                                       << "page up";
        QTest::newRow("middle, name taken away") << 700 << "GAMA" << true << "-" << "scroll bar";
        QTest::newRow("last slice") << 995 << "ALFA" << true << QString() << "keys";
        QTest::newRow("very last") << 1000 << "GAMA" << true << QString() << "scroll bar";
    }
    void returnFromEditar()
    {
        QFETCH(int, code);
        QFETCH(QString, company);
        QFETCH(bool, fromTheEnd);
        QFETCH(QString, newName);
        QFETCH(QString, upBy);
        buildLargeList();
        EmployeeWindow::refreshOnClose = true;
        QVERIFY(openBrowser());
        if (fromTheEnd)
            toTheEnd();
        const int empresa = company == QLatin1String("ALFA") ? 1 : company == QLatin1String("BETA") ? 2 : 3;
        clickRow(employeeName(code), company + QStringLiteral(" LTDA"));
        m_form->cmdEditar()->click();
        QCOMPARE(EmployeeWindow::calls.last(), std::make_pair(QStringLiteral("CarregarFuncionario"), QVariantList{code, empresa}));
        // What the employee window saves.
        const QVariant saved = newName == QLatin1String("-") ? QVariant() : QVariant(newName.isEmpty() ? employeeName(code) : newName);
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET nome = ?, CPF = ? WHERE Cod_Func = ? AND Empresa = ?"),
                      {saved, QStringLiteral("111.222.333-44"), code, empresa});
        m_main->childWindow(QStringLiteral("frmFuncionarios"))->parentWidget()->close();
        settle();
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), m_form.data());

        // The list as saved, in its order: the nameless first, then by name, company and code.
        struct Listed
        {
            QString name;  // null: no name
            int empresa;
            int code;
        };
        QList<Listed> expected{{QString(), 2, 5000}};
        for (int n = 1; n <= 1000; ++n)
            for (int e = 1; e <= 3; ++e)
                expected.append({e == empresa && n == code ? saved.toString() : employeeName(n), e, n});
        std::stable_sort(expected.begin(), expected.end(), [](const Listed &a, const Listed &b) {
            if (a.name.isNull() != b.name.isNull())
                return a.name.isNull();
            return std::tie(a.name, a.empresa, a.code) < std::tie(b.name, b.empresa, b.code);
        });
        const QString companies[] = {QString(), QStringLiteral("ALFA LTDA"), QStringLiteral("BETA LTDA"), QStringLiteral("GAMA LTDA")};
        const auto shown = [&](int r) { return std::make_tuple(grid()->texto(r, 2), grid()->texto(r, 3), grid()->texto(r, 1)); };
        const auto listed = [&](int i) {
            const Listed &l = expected.at(i);
            return std::make_tuple(l.name, companies[l.empresa], QString::number(l.code));
        };
        qsizetype place = 0;
        while (expected.at(place).empresa != empresa || expected.at(place).code != code)
            ++place;

        const int r = grid()->linhaAtual();
        QVERIFY(r >= 1);
        QCOMPARE(shown(r), listed(int(place)));
        QCOMPARE(grid()->texto(r, 4), QStringLiteral("111.222.333-44"));
        QVERIFY(grid()->visualRect(grid()->currentIndex()).intersects(grid()->viewport()->rect()));
        // Only what is around it was read: a screenful above at most, and a little more below.
        QVERIFY2(r - 1 <= std::min<qsizetype>(place, 2 * grid()->linhasVisiveis()), qPrintable(QString::number(r)));
        QVERIFY2(grid()->linhas() - 1 - r < 4 * grid()->linhasVisiveis(), qPrintable(QString::number(grid()->linhas())));
        // The rows read around it are the list's own.
        for (int k = 1; k < grid()->linhas(); ++k)
            if (shown(k) != listed(int(place) - r + k))
                QFAIL(qPrintable(QStringLiteral("row %1 around the return: %2").arg(k).arg(grid()->texto(k, 2))));

        // Up to the top, as the operator scrolls.
        for (int guard = 0; grid()->grade()->temAcima(); ++guard) {
            QVERIFY(guard < LargeListed);
            const int before = grid()->linhas();
            if (upBy == QLatin1String("scroll bar")) {
                grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->minimum());
                settle();
            } else {
                grid()->setFocus();
                grid()->selecionaLinha(1);
                QTest::keyClick(grid(), upBy == QLatin1String("keys") ? Qt::Key_Up : Qt::Key_PageUp);
            }
            QVERIFY(grid()->linhas() > before);
        }
        // Down to the end, by the scroll bar as far as it reads, then Ctrl+End.
        for (int i = 0; i < 3; ++i) {
            grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
            settle();
        }
        toTheEnd();
        QCOMPARE(grid()->linhas() - 1, LargeListed);
        for (int k = 1; k <= LargeListed; ++k)
            if (shown(k) != listed(k - 1))
                QFAIL(qPrintable(QStringLiteral("row %1: %2 %3").arg(k).arg(grid()->texto(k, 2), grid()->texto(k, 3))));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // An employee that the list no longer holds (deleted, or moved out of the search) brings the list back
    // at its first row.
    void returnToAnEmployeeNoLongerListed_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted") << true;
        QTest::newRow("out of the search") << false;
    }
    void returnToAnEmployeeNoLongerListed()
    {
        QFETCH(bool, deleted);
        buildLargeList();
        EmployeeWindow::refreshOnClose = true;
        QVERIFY(openBrowser());
        search(QStringLiteral("funcionario 0009"));
        toTheEnd();
        clickRow(employeeName(950), QStringLiteral("BETA LTDA"));
        m_form->cmdEditar()->click();
        if (deleted)
            Database::run(QStringLiteral("DELETE FROM Cadastro_Funcionario WHERE Cod_Func = 950 AND Empresa = 2"));
        else
            Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET nome = 'OUTRO' WHERE Cod_Func = 950 AND Empresa = 2"));
        m_main->childWindow(QStringLiteral("frmFuncionarios"))->parentWidget()->close();
        settle();
        QCOMPARE(grid()->linhaAtual(), 1);
        QCOMPARE(nameAndCompany(1), std::make_pair(employeeName(900), QStringLiteral("ALFA LTDA")));
        QVERIFY(!grid()->grade()->temAcima());
        toTheEnd();
        QCOMPARE(grid()->linhas() - 1, 300 - 1);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // "&Excluir" of a row that the first screen does not show deletes that employee of that company.
    void deleteFarDown()
    {
        buildLargeList();
        QVERIFY(openBrowser());
        toTheEnd();
        clickRow(employeeName(999), QStringLiteral("BETA LTDA"));
        MessageBoxes::answer(MsgResult::Yes);
        m_form->cmdExcluir()->click();
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                  QStringLiteral("Deseja apagar o funcionário 'FUNCIONARIO 000999'?"), MsgButtons::YesNo);
        QVERIFY(!Fixture::rowExists(QStringLiteral("Cadastro_Funcionario"), {{QStringLiteral("Cod_Func"), 999}, {QStringLiteral("Empresa"), 2}}));
        QVERIFY(Fixture::rowExists(QStringLiteral("Cadastro_Funcionario"), {{QStringLiteral("Cod_Func"), 999}, {QStringLiteral("Empresa"), 3}}));
        QCOMPARE(grid()->linhaAtual(), 1);
        toTheEnd();
        QCOMPARE(grid()->linhas() - 1, LargeListed - 1);
        const int r = 1 + 998 * 3 + 1;
        QCOMPARE(nameAndCompany(r), std::make_pair(employeeName(999), QStringLiteral("ALFA LTDA")));
        QCOMPARE(nameAndCompany(r + 1), std::make_pair(employeeName(999), QStringLiteral("GAMA LTDA")));
        QCOMPARE(MessageBoxes::shown().size(), 1);
    }

    // A list that cannot be read says so once, with the data-error message, and is not shown as a list
    // without employees or as the whole list: the rows read before the fault stay, its last row says that
    // the rest could not be read, and it reads no further.
    void readFailureSaysSoOnce_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("at the start") << true;
        QTest::newRow("further down") << false;
    }
    void readFailureSaysSoOnce()
    {
        QFETCH(bool, atStart);
        if (Database::engine() != Engine::SQLite)
            QSKIP("a damaged page is a fault of the SQLite file");
        buildLargeList();
        const int leaves = damageTablePage(QStringLiteral("Cadastro_Funcionario"), atStart ? 0 : -1);
        QVERIFY(leaves >= 3);
        const auto isDataError = [] {
            return MessageBoxes::last().icon == MsgIcon::Critical && MessageBoxes::last().title.isEmpty()
                && MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: "))
                && MessageBoxes::last().text.endsWith(QStringLiteral("Se o erro persistir contate o desenvolvedor do software..."));
        };
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(openBrowser());
        if (atStart) {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            QVERIFY2(isDataError(), qPrintable(MessageBoxes::last().text));
            // The one row of the first page, without a name, and the notice after it.
            QCOMPARE(grid()->linhas(), 3);
            QCOMPARE(grid()->texto(1, 2), QString());
            QCOMPARE(grid()->texto(2, 1), frmFuncionarios_Pesquisar::FuncionariosNaoLidos);
            QCOMPARE(grid()->columnSpan(1, 1), 6);
            return;
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);
        toTheEnd();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QVERIFY2(isDataError(), qPrintable(MessageBoxes::last().text));
        const int read = grid()->linhas() - 1;
        QVERIFY(read > 2 && read < LargeListed);
        QCOMPARE(grid()->texto(read, 1), frmFuncionarios_Pesquisar::FuncionariosNaoLidos);
        QCOMPARE(grid()->texto(2, 2), employeeName(1));
        // No second message, and no more rows, as the operator goes on scrolling.
        toTheEnd();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(grid()->linhas() - 1, read);
    }

    // The button images are read from the program folder by their file names. A missing file leaves a
    // captioned button plain; the two picture buttons then show the program's own pictures, never a blank
    // square, and keep their captions as tooltips.
    void buttonImages_data()
    {
        QTest::addColumn<bool>("files");
        QTest::newRow("files in the program folder") << true;
        QTest::newRow("no files") << false;
    }
    void buttonImages()
    {
        QFETCH(bool, files);
        QPixmap image(16, 16);
        image.fill(Qt::red);
        if (files) {
            QVERIFY(image.save(ProgramFolder::file(QStringLiteral("lupa.bmp")), "BMP"));
            QVERIFY(image.save(ProgramFolder::file(QStringLiteral("btn_novo.bmp")), "BMP"));
        }
        QVERIFY(openBrowser());
        // The colour at the middle of a button's picture: red from the file, the program's teal otherwise.
        const auto middle = [](QPushButton *button) {
            const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
            return picture.pixelColor(picture.rect().center());
        };
        const auto isBuiltIn = [&](QPushButton *button) {
            if (button->icon().isNull())
                return false;
            const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
            const QColor corner = picture.pixelColor(picture.width() / 2, 2);  // the teal above the sign
            return corner.green() > corner.red() + 60 && corner.blue() > corner.red() + 60;
        };
        QVERIFY(isBuiltIn(m_form->cmdAtualizar()));
        if (files) {
            QCOMPARE(middle(m_form->cmdPesquisarFuncionario()), QColor(Qt::red));
            QVERIFY(!m_form->cmdCadastrarFuncionario()->icon().isNull());
        } else {
            QVERIFY(isBuiltIn(m_form->cmdPesquisarFuncionario()));
            QVERIFY(m_form->cmdCadastrarFuncionario()->icon().isNull());
        }
        QVERIFY(m_form->cmdEditar()->icon().isNull());
        QVERIFY(m_form->cmdExcluir()->icon().isNull());
        for (QPushButton *button : {m_form->cmdAtualizar(), m_form->cmdPesquisarFuncionario()}) {
            QVERIFY(button->text().isEmpty());
            QVERIFY(button->iconSize().width() > 0 && button->iconSize().width() <= button->width());
        }
        QCOMPARE(m_form->cmdAtualizar()->toolTip(), QStringLiteral("Atualizar"));
        QCOMPARE(m_form->cmdPesquisarFuncionario()->toolTip(), QStringLiteral("Pesquisar Funcionário"));
        QFile::remove(ProgramFolder::file(QStringLiteral("lupa.bmp")));
        QFile::remove(ProgramFolder::file(QStringLiteral("btn_novo.bmp")));
    }

    // The layout follows the window's size; below 3000 by 2000 twips it stays as it was.
    void layout()
    {
        Fixture::buildWorld();
        QVERIFY(openBrowser());
        auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
        QVERIFY(sub);
        const QSize frame = sub->size() - m_form->size();
        sub->resize(QSize(600, 400) + frame);
        settle();
        QCOMPARE(m_form->size(), QSize(600, 400));
        // 9000 by 6000 twips inside.
        QCOMPARE(twips(m_form->Frame1()->width()), 9000);
        QCOMPARE(twips(m_form->Frame2()->y()), 675);  // 680 twips in whole pixels
        QCOMPARE(twips(m_form->cmdCadastrarFuncionario()->x()), 7350);
        QCOMPARE(m_form->cmdExcluir()->x(), m_form->cmdCadastrarFuncionario()->x());
        QCOMPARE(twips(m_form->cmdPesquisarFuncionario()->x()), 8490);
        QCOMPARE(twips(grid()->width()), 7080);
        QCOMPARE(grid()->largura(2), 1725);  // 26 per cent of 6630 is 1724 twips, drawn in whole pixels
        // The top frame's controls stand below its caption and inside it; the new-company button shows its
        // whole caption, and the controls to its right do not cover it.
        QPushButton *nova = m_form->cmdNovaEmpresa();
        QVERIFY(nova->width() > nova->fontMetrics().horizontalAdvance(nova->text()));
        QVERIFY(m_form->cmdAtualizar()->x() > nova->geometry().right());
        QVERIFY(m_form->txtPesquisaNome()->x() > m_form->cmdAtualizar()->geometry().right());
        for (QWidget *w : std::initializer_list<QWidget *>{m_form->cboEmpresa(), m_form->cmdAtualizar(), m_form->cmdPesquisarFuncionario()}) {
            QVERIFY(w->y() >= m_form->Frame1()->fontMetrics().height());
            QVERIFY(w->geometry().bottom() < m_form->Frame1()->height());
        }
        const QRect gridBefore = grid()->geometry();
        const QRect buttonBefore = m_form->cmdCadastrarFuncionario()->geometry();

        sub->resize(QSize(190, 300) + frame);  // 2850 twips wide
        settle();
        QVERIFY(twips(m_form->width()) < 3000);
        QCOMPARE(grid()->geometry(), gridBefore);
        QCOMPARE(m_form->cmdCadastrarFuncionario()->geometry(), buttonBefore);
        sub->resize(QSize(400, 130) + frame);  // 1950 twips high
        settle();
        QVERIFY(twips(m_form->height()) < 2000);
        QCOMPARE(grid()->geometry(), gridBefore);
    }
};

TALVORA_TEST_MAIN(TestFrmFuncionariosPesquisar)
#include "tst_frmfuncionarios_pesquisar.moc"
