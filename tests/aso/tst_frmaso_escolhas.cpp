// The certificate window's company and employee choosers: the three ways of naming a company and what each
// fills, the employee of the chosen company (codes repeat across companies), the company's risk texts, the
// refreshers the company and employee windows call in each mode, the "+" buttons with the program's own
// windows, the hidden search buttons, the reactions on leaving a box, the CNPJ's width, and a certificate
// issued from start to end.

#include "aso/frmaso.h"
#include "common/boundchooser.h"
#include "common/datacontrol.h"
#include "common/formulariodocumento.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "common/windowregistry.h"
#include "foundation/operatorpassword.h"
#include "foundation/schemaupgrade.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/apperror.h"
#include "registries/companies/companywindows.h"
#include "registries/companies/frmclientes.h"
#include "registries/companies/frmfuncionarios.h"
#include "shell/frmpesquisa.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace talvora;
using namespace talvora::test;
using companytest::isAltering;
using companytest::isBrowsing;
using companytest::leaveField;
using companytest::typeInto;

namespace {

// A plain round of events can leave objects waiting for deleteLater, so the second call delivers
// their deferred deletion. Without it a window closed by a test could still exist when the next
// step asks whether it is gone.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ALFA's six risk texts, CNPJ and name as its row holds them.
void alfaRisks()
{
    // The chemical text is NULL and the biological one an empty string, so both ways of having no
    // text are met in one company. With these values a load of ALFA's risks ticks boxes 0, 1, 5
    // and 7 and leaves 2 and 4 clear.
    Database::run(QStringLiteral("UPDATE Cadastro SET riscos_fisicos = 'RUIDO', riscos_quimicos = NULL, riscos_biologicos = '', "
                                 "riscos_ergonomicos = 'POSTURA', riscos_acidentes = 'QUEDA', riscos_psicossociais = 'METAS', "
                                 "CGC_CPF = '11.111.111/0001-11', Razao_Social = 'ALFA INDUSTRIA LTDA' WHERE Codigo = 1"));
}

} // namespace

// Each test opens one certificate window through openWindow, drives it through the accessors of
// its controls and reads the results with txt, date and checkedRisks. Message boxes are scripted:
// the answer is queued before the step that opens the box, and the boxes shown are counted or
// compared afterwards. The clock, the session, the search hand-over and the database are shared by
// the whole process, so init sets them afresh before a test and cleanup closes the session after
// it.
class TestFrmASOEscolhas : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // A guarded pointer, which turns null by itself when the window is destroyed with its session;
    // m_main is a plain pointer and has to be cleared by hand in cleanup.
    QPointer<frmASO> m_form;

    // Returns null when the session does not open or the window does not become active, so callers
    // wrap it in QVERIFY and stop there instead of using an empty m_form.
    frmASO *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmASO *>(MenuCommands::openWindow(QStringLiteral("frmASO"), MenuCommands::Show::Focus));
        // The wait is entered only if the window is not active yet. Several tests depend on
        // keyboard focus, which Qt gives to a widget only inside the active window.
        if (m_form && !m_form->isActiveWindow() && !QTest::qWaitForWindowActive(m_main))
            return nullptr;
        return m_form;
    }

    // Reads a box by its index. Those used here are 0 the age, 10 the employee's code, 11 the
    // document, 12 the company's name, 13 the employee's name, 14 the company's code, 16 the fee,
    // 32 the CNPJ, and 17, 28, 29, 30, 31 and 34 the six risk texts.
    QString txt(int index) const { return m_form->fieldText(index); }
    // Gives the text as the box displays it, so a box without a date is compared with
    // frmASO::EmptyDate and not with an empty string. Index 8 is the birth date.
    QString date(int index) const { return m_form->MaskEdBox1(index)->displayText(); }

    // Gives the indexes of the ticked boxes in rising order, because the loop runs from 0 to 7. An
    // expected list has to be sorted the same way, as QList compares position by position.
    QList<int> checkedRisks() const
    {
        QList<int> on;
        for (int i = 0; i < 8; ++i)
            if (m_form->chkRiscos(i)->isChecked())
                on << i;
        return on;
    }

    // The operator's pick in a list, as a click gives it.
    static void pick(BoundChooser *list, const QVariant &code)
    {
        // The row is looked up by the bound code, not by the text shown. A failing check in here
        // leaves only this helper: the failure is recorded, but the calling test goes on to its
        // next line.
        const int row = list->rowsModel()->find(code);
        QVERIFY2(row >= 0, qPrintable(code.toString()));
        // Changing the index from code does not make a combo box emit activated, which Qt keeps
        // for the user's own choice. It is emitted by hand after the index is set, so whatever
        // listens to it already finds the new row.
        list->setCurrentIndex(row);
        emit list->activated(row);
    }

    // The names come in the order of the list, so comparing the result also checks the sorting.
    QStringList shownNames(BoundChooser *list) const
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->itemText(i);
        return names;
    }

    // A window inside the MDI area has its QMdiSubWindow as parent. The tests close and activate
    // this frame, since the area reports frames as active, not the windows in them.
    QMdiSubWindow *frameOf(QWidget *w) const { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }

    // The sub-window is made current first and the main window activated after it, then the
    // activation is waited for. Focus and key events sent before that would not reach the
    // certificate's boxes as they do for an operator.
    void activateForm()
    {
        m_main->mdiArea()->setActiveSubWindow(frameOf(m_form));
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
    }

    // Something else comes to the front, as a message box does: the window loses the focus without any
    // other control of it taking it.
    static void anotherWindowComesToTheFront()
    {
        // The widget has no parent, so it is a window of its own, and it deletes itself on
        // closing; the final settle carries out that deletion. It must be active before its button
        // can take the focus, hence the wait between the two steps.
        auto *other = new QWidget;
        other->setAttribute(Qt::WA_DeleteOnClose);
        auto *field = new QPushButton(QStringLiteral("OK"), other);
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));
        field->setFocus(Qt::ActiveWindowFocusReason);
        other->close();
        settle();
    }

private slots:
    // Rows added here are global test data: Qt Test runs each test function once per row, and
    // again for each row of the function's own data table.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        // Ages and the dates written by a save count from this day. Somebody born on 15/03/1990
        // has had the 2026 birthday by 17/12/2026 and is 36, which is the "36 anos" the tests
        // expect.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        // The order matters: the tables must exist before the clinic's row can be updated, and the
        // companies and employees must be in before DANIEL ROCHA's row is changed below.
        createStartingDatabase();
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET cidade = 'CAMPINAS'"));
        Fixture::buildWorld();
        // Both halves of the key are needed, because code 1 is also ANA SOUZA's in ALFA. ELISA
        // MOURA, employee 2 of BETA, is left without a birth date, which the tests on the age and
        // on the save's date check rely on.
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET data_nasc = ?, CPF = '222.222.222-22' "
                                     "WHERE Empresa = 2 AND Cod_Func = 1"),
                      {QDate(1990, 3, 15)});
    }

    void cleanup()
    {
        // The session is closed before the pointer is dropped, since closing it takes the main
        // window and the certificate along; m_main must not be used after this.
        closeSession();
        m_main = nullptr;
        // The real windows back under their names for the next test.
        registerCompanyWindows();
    }

    // The three ways of naming the company, against what each fills: the list, the refresher the company
    // window calls, and the search window's pick taken at the activation. BETA and its DANIEL ROCHA are on
    // screen before, with a risk text typed by hand.
    void threeWaysOfNamingACompany_data()
    {
        // listShows is the text left in the company chooser and name the text in the company's
        // name box. They are separate columns because the two differ when the company comes from
        // the search.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("listShows");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("risksLoaded");
        QTest::addColumn<int>("employeesListed");
        QTest::addColumn<bool>("employeeEmptied");

        // Picking in the list is the one way here that empties the employee. The counts tell whose
        // employees are listed: ALFA has three and BETA two.
        QTest::newRow("list") << "list" << "ALFA INDUSTRIA LTDA" << "ALFA INDUSTRIA LTDA" << true << 3 << true;
        QTest::newRow("refresher") << "refresher" << "ALFA INDUSTRIA LTDA" << "ALFA INDUSTRIA LTDA" << true << 3 << false;
        // The search hands over a name that differs from the stored one, so it shows that the name
        // box takes the text it is given, while the company list, the employee list and the risks
        // stay as they were for BETA.
        QTest::newRow("search") << "search" << "BETA LTDA" << "ALFA DA PESQUISA" << false << 2 << false;
    }
    void threeWaysOfNamingACompany()
    {
        QFETCH(QString, way);
        QFETCH(QString, listShows);
        QFETCH(QString, name);
        QFETCH(bool, risksLoaded);
        QFETCH(int, employeesListed);
        QFETCH(bool, employeeEmptied);
        // Done before the window opens, because the company chooser is to show ALFA under the
        // longer name this sets.
        alfaRisks();
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        // The company goes first, as the employee list holds the employees of the chosen company;
        // code 1 then means DANIEL ROCHA.
        pick(m_form->cboEmpresaSel(), Fixture::World::Beta);
        pick(m_form->cboFuncionarioSel(), 1);
        QCOMPARE(txt(13), QStringLiteral("DANIEL ROCHA"));
        QCOMPARE(txt(0), QStringLiteral("36 anos"));
        // Marks left by hand to tell a load from no load. ALFA has no chemical text, so a load
        // must turn "DIGITADO" in box 28 into an empty text and untick box 2, while the search
        // must leave both. Box 15 belongs to the operator and has to survive in the three cases.
        m_form->setFieldText(15, QStringLiteral("MANUTENCAO"));
        m_form->setFieldText(28, QStringLiteral("DIGITADO"));
        m_form->chkRiscos(2)->setChecked(true);

        if (way == QLatin1String("list")) {
            pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        } else if (way == QLatin1String("refresher")) {
            // The refresher is reached by window name and method name, the way another window
            // calls it without knowing frmASO's type. The result is checked because a false return
            // would mean that nothing was called.
            QVERIFY(WindowCalls::callOpen(QStringLiteral("frmASO"), "AtualizaComboEmpresaASO", {Fixture::World::Alfa}));
        } else {
            // Type 1 marks the pick as a company and type 2 as an employee. Form_Activate takes
            // the pick and then empties the code and sets the type back to 0, so that the same
            // pick is not applied again at a later activation.
            SearchHandoff::TipoPesquisa = 1;
            SearchHandoff::RetornoPesquisa1 = QStringLiteral("1");
            SearchHandoff::RetornoPesquisa2 = QStringLiteral("ALFA DA PESQUISA");
            m_form->Form_Activate();
            QVERIFY(SearchHandoff::RetornoPesquisa1.isEmpty());
            QCOMPARE(SearchHandoff::TipoPesquisa, qint16(0));
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(txt(14), QStringLiteral("1"));
        QCOMPARE(m_form->cboEmpresaSel()->currentText(), listShows);
        QCOMPARE(txt(12), name);
        // The CNPJ is ALFA's in all three cases, even for the search, whose hand-over carries just
        // a code and a name: it is looked up from the code.
        QCOMPARE(txt(32), QStringLiteral("11.111.111/0001-11"));
        if (risksLoaded) {
            QCOMPARE(txt(17), QStringLiteral("RUIDO"));
            QCOMPARE(txt(28), QString());
            QCOMPARE(txt(29), QString());
            QCOMPARE(txt(30), QStringLiteral("POSTURA"));
            QCOMPARE(txt(31), QStringLiteral("QUEDA"));
            QCOMPARE(txt(34), QStringLiteral("METAS"));
            // Box 2, ticked by hand, is cleared because the chemical text is NULL, and box 4 stays
            // clear for the empty biological text; the four texts that exist tick the rest.
            QCOMPARE(checkedRisks(), (QList<int>{0, 1, 5, 7}));
        } else {
            QCOMPARE(txt(28), QStringLiteral("DIGITADO"));
            QCOMPARE(checkedRisks(), QList<int>{2});
        }
        QCOMPARE(m_form->cboFuncionarioSel()->rowCount(), employeesListed);
        if (employeeEmptied) {
            QCOMPARE(txt(10), QString());
            QCOMPARE(txt(13), QString());
            QCOMPARE(txt(11), QString());
            QCOMPARE(date(8), frmASO::EmptyDate);
            QCOMPARE(m_form->cboFuncionarioSel()->currentIndex(), -1);
        } else {
            QCOMPARE(txt(10), QStringLiteral("1"));
            QCOMPARE(txt(13), QStringLiteral("DANIEL ROCHA"));
            QCOMPARE(txt(11), QStringLiteral("222.222.222-22"));
            QCOMPARE(date(8), QStringLiteral("15/03/1990"));
        }
        // The age goes with the employee it belongs to; the department and the function are the operator's.
        QCOMPARE(txt(0), employeeEmptied ? QString() : QStringLiteral("36 anos"));
        QCOMPARE(txt(15), QStringLiteral("MANUTENCAO"));
    }

    // A new certificate where the operator changes their mind: the previous employee's age never stays
    // beside another company or an employee whose birth date is not known.
    void ageGoesWithTheEmployee()
    {
        // DANIEL ROCHA's age is brought up twice, so that both ways of losing it are seen from a
        // filled box: first a change to an employee without a birth date, then a change of
        // company.
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        pick(m_form->cboEmpresaSel(), Fixture::World::Beta);
        pick(m_form->cboFuncionarioSel(), 1);
        QCOMPARE(txt(0), QStringLiteral("36 anos"));

        // ELISA MOURA has no birth date stored.
        pick(m_form->cboFuncionarioSel(), 2);
        QCOMPARE(txt(13), QStringLiteral("ELISA MOURA"));
        QCOMPARE(date(8), frmASO::EmptyDate);
        QCOMPARE(txt(0), QString());

        pick(m_form->cboFuncionarioSel(), 1);
        QCOMPARE(txt(0), QStringLiteral("36 anos"));
        pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        // Choosing another company clears the document, the birth date and the age together, so
        // nothing of DANIEL ROCHA is left to be saved under ALFA.
        QCOMPARE(txt(11), QString());
        QCOMPARE(date(8), frmASO::EmptyDate);
        QCOMPARE(txt(0), QString());
        QCOMPARE(MessageBoxes::shown().size(), 0);

        // The next employee's age comes with them.
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET data_nasc = ? WHERE Empresa = 1 AND Cod_Func = 2"),
                      {QDate(1985, 1, 10)});
        // The birth date was stored after ALFA's employees had been listed, so this also shows
        // that a pick reads the employee's current row.
        pick(m_form->cboFuncionarioSel(), 2);
        QCOMPARE(date(8), QStringLiteral("10/01/1985"));
        // The expected age, 41 on the fixed day, comes from the window's own idadeEm, so this line
        // checks that the box follows the new date; the arithmetic itself is pinned by the literal
        // "36 anos" above.
        QCOMPARE(txt(0), QString::number(frmASO::idadeEm(QDate(1985, 1, 10), Clock::today())) + QStringLiteral(" anos"));
    }

    // Employee code 1 names ANA SOUZA in ALFA and DANIEL ROCHA in BETA: every way of naming the employee
    // finds the one of the chosen company. A code that is no number finds nobody.
    void employeeOfTheChosenCompany_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("list") << "list" << "1" << "DANIEL ROCHA";
        QTest::newRow("refresher") << "refresher" << "1" << "DANIEL ROCHA";
        QTest::newRow("search pick") << "search" << "1" << "DANIEL ROCHA";
        QTest::newRow("code box left") << "codeBox" << "1" << "DANIEL ROCHA";
        // Code 3 exists, but as CARLA DIAS of ALFA. With BETA chosen it must count as not found
        // rather than bring in an employee of another company.
        QTest::newRow("code box of another company's employee") << "codeBox" << "3" << frmASO::FuncionarioNaoEncontrado;
        QTest::newRow("code box empty") << "codeBox" << "" << frmASO::FuncionarioNaoEncontrado;
        // The text begins with a digit on purpose: a reading that stopped after the leading 1
        // would find DANIEL ROCHA. The whole text has to be a number.
        QTest::newRow("code box not a number") << "codeBox" << "1 OR 1=1" << frmASO::FuncionarioNaoEncontrado;
        // A search pick that finds nobody leaves the name empty, whereas the code box writes the
        // "not found" text into it; the two outcomes are expected to differ.
        QTest::newRow("search pick not a number") << "search" << "1 OR 1=1" << "";
    }
    void employeeOfTheChosenCompany()
    {
        QFETCH(QString, way);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        // Every row starts from BETA, so a lookup by code alone would show itself by returning ANA
        // SOUZA for code 1.
        pick(m_form->cboEmpresaSel(), Fixture::World::Beta);
        QCOMPARE(shownNames(m_form->cboFuncionarioSel()), (QStringList{QStringLiteral("DANIEL ROCHA"), QStringLiteral("ELISA MOURA")}));
        if (way == QLatin1String("list")) {
            pick(m_form->cboFuncionarioSel(), code.toInt());
        } else if (way == QLatin1String("refresher")) {
            QVERIFY(WindowCalls::callOpen(QStringLiteral("frmASO"), "AtualizaComboFuncionarioASO",
                                          {QVariant::fromValue(qint16(code.toInt()))}));
            // The refresher also has to move the chooser to the employee, not just fill the boxes,
            // hence the extra check for this case.
            QCOMPARE(m_form->cboFuncionarioSel()->currentText(), name);
        } else if (way == QLatin1String("search")) {
            SearchHandoff::TipoPesquisa = 2;
            // Only the code is handed over, without a name, so the name checked below can come
            // from nowhere but the lookup in the chosen company.
            SearchHandoff::RetornoPesquisa1 = code;
            m_form->Form_Activate();
            QVERIFY(SearchHandoff::RetornoPesquisa1.isEmpty());
        } else {
            m_form->setFieldText(10, code);
            // The reaction runs on leaving the box, so the focus really has to be in it first; the
            // check in between proves that it arrived. Without it, a focus that never entered
            // would look like a reaction that did nothing.
            m_form->txtFields(10)->setFocus(Qt::MouseFocusReason);
            QCOMPARE(QApplication::focusWidget(), m_form->txtFields(10));
            m_form->txtFields(15)->setFocus(Qt::MouseFocusReason);
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(txt(13), name);
        if (name == QLatin1String("DANIEL ROCHA")) {
            QCOMPARE(txt(10), QStringLiteral("1"));
            QCOMPARE(txt(11), QStringLiteral("222.222.222-22"));
            QCOMPARE(date(8), QStringLiteral("15/03/1990"));
            QCOMPARE(txt(0), QStringLiteral("36 anos"));
        } else {
            // The document must be empty when nobody is found, so that no identity remains beside
            // an unknown code.
            QCOMPARE(txt(11), QString());
        }
        if (name == frmASO::FuncionarioNaoEncontrado) {
            // The placeholder is no employee: the save refuses it.
            QVERIFY(m_form->listMedicos()->setBoundValue(Fixture::World::DrCarlos));
            // The doctor, the document, the birth date and the exam option are given, which leaves
            // the employee's name as the reason for the refusal. The name box does hold the "not
            // found" text, yet the save must report the name as empty.
            m_form->setFieldText(11, QStringLiteral("123"));
            m_form->MaskEdBox1(8)->setText(QStringLiteral("01/01/1990"));
            m_form->optExames(0)->setChecked(true);
            // The answer is queued before the click, because the box opens and waits inside the
            // click itself.
            MessageBoxes::answer(MsgResult::Ok);
            m_form->cmdUpdate()->click();
            expectBox(0, MsgIcon::None, QString(), QStringLiteral("O campo 'Nome do funcionário' não pode ficar vazio!"));
            QVERIFY(isAltering(m_form));
        }
    }

    // The company's six texts replace what was typed, and tick exactly the boxes of the texts there are.
    void companyRisks_data()
    {
        // risks gives the company's columns and their values; ticked lists the boxes those texts
        // should tick, without box 3, which the test adds itself.
        QTest::addColumn<QVariantMap>("risks");
        QTest::addColumn<QList<int>>("ticked");
        const QStringList columns{QStringLiteral("riscos_fisicos"), QStringLiteral("riscos_quimicos"),
                                  QStringLiteral("riscos_biologicos"), QStringLiteral("riscos_ergonomicos"),
                                  QStringLiteral("riscos_acidentes"), QStringLiteral("riscos_psicossociais")};
        QVariantMap none;
        for (const QString &c : columns)
            none.insert(c, QVariant());
        QTest::newRow("all six Null") << none << QList<int>{};
        QVariantMap empty;
        for (const QString &c : columns)
            empty.insert(c, QString());
        QTest::newRow("all six empty") << empty << QList<int>{};
        // Each text is its own column's name in capitals, so the six differ and a text landing in
        // the wrong box is noticed.
        QVariantMap all;
        for (const QString &c : columns)
            all.insert(c, c.toUpper());
        // Boxes 3 and 6 are absent because none of the six texts belongs to them.
        QTest::newRow("all six") << all << QList<int>{0, 1, 2, 4, 5, 7};
        // The columns not named in this map have no value, which the comparison further down reads
        // as an empty text for the four remaining boxes.
        QTest::newRow("chemical and psychosocial")
            << QVariantMap{{QStringLiteral("riscos_quimicos"), QStringLiteral("BENZENO")},
                           {QStringLiteral("riscos_psicossociais"), QStringLiteral("PRESSAO")}}
            << QList<int>{2, 7};
    }
    void companyRisks()
    {
        QFETCH(QVariantMap, risks);
        QFETCH(QList<int>, ticked);
        Fixture::addCompany(9, QStringLiteral("DELTA"), risks);
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        // The starting state is as full as possible: box 3 by hand, and the other six because
        // typing a risk text ticks its box. Only from there can the pick be seen to clear boxes as
        // well as set them.
        m_form->chkRiscos(3)->setChecked(true);
        for (int i : {17, 28, 29, 30, 31, 34}) {
            typeInto(m_form->txtFields(i), QStringLiteral("TYPED"));
            leaveField();
        }
        QCOMPARE(checkedRisks(), (QList<int>{0, 1, 2, 3, 4, 5, 7}));
        // From here the typed texts must be gone, also where the company has none: for the row
        // with benzene and pressure, boxes 17, 29, 30 and 31 end up empty.
        pick(m_form->cboEmpresaSel(), 9);
        const QList<std::pair<int, const char *>> boxes{{17, "riscos_fisicos"}, {28, "riscos_quimicos"},
                                                       {29, "riscos_biologicos"}, {30, "riscos_ergonomicos"},
                                                       {31, "riscos_acidentes"}, {34, "riscos_psicossociais"}};
        for (const auto &[index, column] : boxes)
            QCOMPARE(txt(index), risks.value(QString::fromLatin1(column)).toString());
        // "Ausência de riscos" is never the company's to set.
        QList<int> expected = ticked;
        // Box 3, ticked by hand, must still be ticked. It is appended and the list sorted to match
        // the rising order of checkedRisks: {2, 7} becomes {2, 3, 7}.
        expected << 3;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(checkedRisks(), expected);
    }

    // While the window browses, the refreshers read their lists again and leave the stored certificate as
    // saved, and a company picked in the search changes nothing; while it adds, they choose what they are given.
    void refreshers_data()
    {
        // The mode says which state the window is put into before the call: browsing a stored
        // certificate, adding a new one, or editing the stored one.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("refresher");
        QTest::newRow("browsing, company") << "browse" << "empresa";
        QTest::newRow("browsing, employee") << "browse" << "funcionario";
        QTest::newRow("browsing, a company picked in the search") << "browse" << "pesquisa";
        QTest::newRow("adding, company") << "add" << "empresa";
        QTest::newRow("adding, employee") << "add" << "funcionario";
        QTest::newRow("editing, company") << "edit" << "empresa";
    }
    void refreshers()
    {
        QFETCH(QString, mode);
        QFETCH(QString, refresher);
        alfaRisks();
        // The names, the CNPJ and the document differ from those in the company and employee
        // tables. If a refresher filled the boxes from those tables while the window browses,
        // "BETA COMO SALVA" would turn into "BETA LTDA" and the test would fail.
        Fixture::insertRow(QStringLiteral("ASO"),
                           {{QStringLiteral("id"), 4},
                            {QStringLiteral("data_exame"), QDate(2024, 5, 10)},
                            {QStringLiteral("empresa_codigo"), Fixture::World::Beta},
                            {QStringLiteral("empresa_nome"), QStringLiteral("BETA COMO SALVA")},
                            {QStringLiteral("empresa_cnpj"), QStringLiteral("99.999.999/0001-99")},
                            {QStringLiteral("funcionario_codigo"), 2},
                            {QStringLiteral("funcionario_nome"), QStringLiteral("ELISA COMO SALVA")},
                            {QStringLiteral("documento"), QStringLiteral("000.000.000-00")},
                            {QStringLiteral("agentes_fisicos"), 1},
                            {QStringLiteral("desc_fisicos"), QStringLiteral("GUARDADO")}});
        QVERIFY(openWindow());
        QCOMPARE(txt(12), QStringLiteral("BETA COMO SALVA"));
        // cmdUpdate has two roles: from browsing it starts the editing, as used here, and while
        // the window is altering it saves. The browse mode clicks nothing.
        if (mode == QLatin1String("add"))
            m_form->cmdAdd()->click();
        else if (mode == QLatin1String("edit"))
            m_form->cmdUpdate()->click();
        // Added meanwhile in the other windows.
        Fixture::addCompany(8, QStringLiteral("AAA NOVA"));
        // Names beginning with AAA sort to the front, so the first item of a list tells whether it
        // has been read again since the window opened. CAIO NUNES gets code 3, which the employee
        // refresher is called with.
        Fixture::addEmployee(7, Fixture::World::Beta, QStringLiteral("AAA NOVO"));
        Fixture::addEmployee(3, Fixture::World::Beta, QStringLiteral("CAIO NUNES"));

        if (refresher == QLatin1String("empresa")) {
            // The refresher is given ALFA while the stored certificate belongs to BETA, so a wrong
            // move of the selection while browsing could not go unnoticed.
            QVERIFY(WindowCalls::callOpen(QStringLiteral("frmASO"), "AtualizaComboEmpresaASO", {Fixture::World::Alfa}));
        } else if (refresher == QLatin1String("funcionario")) {
            QVERIFY(WindowCalls::callOpen(QStringLiteral("frmASO"), "AtualizaComboFuncionarioASO", {QVariant::fromValue(qint16(3))}));
        } else {
            SearchHandoff::TipoPesquisa = 1;
            SearchHandoff::RetornoPesquisa1 = QStringLiteral("1");
            SearchHandoff::RetornoPesquisa2 = QStringLiteral("ALFA DA PESQUISA");
            m_form->Form_Activate();
            QVERIFY(SearchHandoff::RetornoPesquisa1.isEmpty());
            QCOMPARE(SearchHandoff::TipoPesquisa, qint16(0));
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);

        if (mode == QLatin1String("browse")) {
            QVERIFY(isBrowsing(m_form));
            // The lists hold what was added (the company list when the company window called), and still show
            // the stored choice.
            if (refresher == QLatin1String("empresa"))
                QCOMPARE(m_form->cboEmpresaSel()->itemText(0), QStringLiteral("AAA NOVA LTDA"));
            // The chooser finds its text in the company list by the stored code, so it shows the
            // registered name while box 12 keeps the name saved in the certificate. Both are
            // right, and they differ here on purpose.
            QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("BETA LTDA"));
            // Both refreshers read the employee list again, the company one included. The search
            // pick does not, so that case is left out.
            if (refresher != QLatin1String("pesquisa"))
                QCOMPARE(m_form->cboFuncionarioSel()->itemText(0), QStringLiteral("AAA NOVO"));
            QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("ELISA MOURA"));
            QCOMPARE(txt(14), QStringLiteral("2"));
            QCOMPARE(txt(12), QStringLiteral("BETA COMO SALVA"));
            QCOMPARE(txt(32), QStringLiteral("99.999.999/0001-99"));
            QCOMPARE(txt(10), QStringLiteral("2"));
            QCOMPARE(txt(13), QStringLiteral("ELISA COMO SALVA"));
            QCOMPARE(txt(11), QStringLiteral("000.000.000-00"));
            QCOMPARE(txt(17), QStringLiteral("GUARDADO"));
            // The stored row has the physical agents' flag alone, which is box 0. ALFA's risks
            // would have given 0, 1, 5 and 7.
            QCOMPARE(checkedRisks(), QList<int>{0});
            // What follows applies to a window that is adding or editing, where the refreshers do
            // choose what they are given.
            return;
        }
        if (refresher == QLatin1String("empresa")) {
            QCOMPARE(m_form->cboEmpresaSel()->itemText(0), QStringLiteral("AAA NOVA LTDA"));
            QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("ALFA INDUSTRIA LTDA"));
            QCOMPARE(txt(14), QStringLiteral("1"));
            QCOMPARE(txt(12), QStringLiteral("ALFA INDUSTRIA LTDA"));
            QCOMPARE(txt(32), QStringLiteral("11.111.111/0001-11"));
            QCOMPARE(txt(17), QStringLiteral("RUIDO"));
            QCOMPARE(checkedRisks(), (QList<int>{0, 1, 5, 7}));
            QCOMPARE(shownNames(m_form->cboFuncionarioSel()),
                     (QStringList{QStringLiteral("ANA SOUZA"), QStringLiteral("BRUNO LIMA"), QStringLiteral("CARLA DIAS")}));
            // The employee boxes keep what they held; the list does not show BETA's employee 2 under ALFA.
            QCOMPARE(txt(10), mode == QLatin1String("edit") ? QStringLiteral("2") : QString());
            // ALFA has an employee 2 of its own, BRUNO LIMA. A chooser still bound to code 2 would
            // name him beside ELISA's data, so it has to stand on no row.
            QCOMPARE(m_form->cboFuncionarioSel()->currentIndex(), -1);
        } else {
            // Adding: no company chosen yet, so no employee is found; choose BETA and call again.
            QCOMPARE(txt(13), QString());
            // The earlier call with code 3 found nobody, although CARLA DIAS has that code in
            // ALFA. The same call after choosing BETA finds CAIO NUNES, so the only difference is
            // the company.
            pick(m_form->cboEmpresaSel(), Fixture::World::Beta);
            QVERIFY(WindowCalls::callOpen(QStringLiteral("frmASO"), "AtualizaComboFuncionarioASO", {QVariant::fromValue(qint16(3))}));
            QCOMPARE(m_form->cboFuncionarioSel()->itemText(0), QStringLiteral("AAA NOVO"));
            QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("CAIO NUNES"));
            QCOMPARE(txt(10), QStringLiteral("3"));
            QCOMPARE(txt(13), QStringLiteral("CAIO NUNES"));
        }
    }

    // With the program's own windows: the company "+" opens the company window adding a company; the
    // employee "+" opens the employee window adding an employee of the chosen company. Closing it after the
    // save chooses the new employee in the certificate.
    void plusButtonsWithTheRealWindows()
    {
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        m_form->cmdNovaEmpresa()->click();
        // The events must run before the new window is looked up, so that its opening and
        // activation are complete.
        settle();
        auto *clientes = qobject_cast<frmClientes *>(m_main->childWindow(QStringLiteral("frmClientes")));
        QVERIFY(clientes);
        QVERIFY(isAltering(clientes));
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frameOf(clientes));
        // "+" again while that company is being typed brings the window back as it is.
        clientes->txtFields(2)->setText(QStringLiteral("EMPRESA EM DIGITAÇÃO"));
        // The certificate is brought back to the front first, so that the second click has a
        // window to switch to; otherwise the check on the active frame would pass without the
        // button doing anything.
        activateForm();
        m_form->cmdNovaEmpresa()->click();
        settle();
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frameOf(clientes));
        QVERIFY(isAltering(clientes));
        QCOMPARE(clientes->txtFields(2)->text(), QStringLiteral("EMPRESA EM DIGITAÇÃO"));
        MessageBoxes::answer(MsgResult::Yes);  // leaving the unsaved company
        // The frame is closed, as the operator would do it. The unsaved text makes the company
        // window ask, and the answer queued above lets it go.
        frameOf(clientes)->close();
        settle();
        QVERIFY(!m_main->childWindow(QStringLiteral("frmClientes")));

        activateForm();
        // The company has to be chosen before the employee button is used: the employee window
        // opens on that company, which the check on its own chooser confirms.
        pick(m_form->cboEmpresaSel(), Fixture::World::Beta);
        m_form->cmdNovoFuncionario()->click();
        settle();
        auto *funcionarios = qobject_cast<frmFuncionarios *>(m_main->childWindow(QStringLiteral("frmFuncionarios")));
        QVERIFY(funcionarios);
        QVERIFY(isAltering(funcionarios));
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frameOf(funcionarios));
        QCOMPARE(funcionarios->cboEmpresa()->boundValue().toInt(), Fixture::World::Beta);
        funcionarios->txtFields(2)->setText(QStringLiteral("FUNCIONARIO EM DIGITAÇÃO"));
        activateForm();
        m_form->cmdNovoFuncionario()->click();
        settle();
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frameOf(funcionarios));
        QVERIFY(isAltering(funcionarios));
        QCOMPARE(funcionarios->txtFields(2)->text(), QStringLiteral("FUNCIONARIO EM DIGITAÇÃO"));
        funcionarios->cmdAdd()->click();  // "&Cancelar"
        // Forgets the boxes met so far, because the count of zero below is meant for the closing
        // of the employee window alone.
        MessageBoxes::reset();

        // The employee window saved employee 3 of BETA, and closes showing it.
        Fixture::addEmployee(3, Fixture::World::Beta, QStringLiteral("CAIO NUNES"), {{QStringLiteral("CPF"), QStringLiteral("333")}});
        // The employee window is left showing employee 3 of BETA, and closing it hands that
        // employee to the certificate. The document "333" then shows that the boxes were filled
        // from the new row.
        funcionarios->CarregarFuncionario(3, Fixture::World::Beta);
        frameOf(funcionarios)->close();
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(!m_main->childWindow(QStringLiteral("frmFuncionarios")));
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("CAIO NUNES"));
        QCOMPARE(txt(10), QStringLiteral("3"));
        QCOMPARE(txt(13), QStringLiteral("CAIO NUNES"));
        QCOMPARE(txt(11), QStringLiteral("333"));
    }

    // The hidden search buttons: the search window over every company or employee; its pick comes back at
    // the activation.
    void searchButtons()
    {
        alfaRisks();
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        // The button is found by its object name. It is hidden, so the test calls its handler
        // directly instead of clicking, after checking that it is still enabled.
        auto *button = m_form->findChild<QPushButton *>(QStringLiteral("cmdPesquisaEmpresa"));
        QVERIFY(button);
        QVERIFY(button->isHidden());
        QVERIFY(button->isEnabled());
        m_form->cmdPesquisaEmpresa_Click();
        settle();
        QVERIFY(SearchHandoff::PesquisaAtiva);
        QCOMPARE(SearchHandoff::TipoPesquisa, qint16(1));
        auto *search = qobject_cast<frmPesquisa *>(m_main->childWindow(QStringLiteral("frmPesquisa")));
        QVERIFY(search);
        QCOMPARE(search->windowTitle(), QStringLiteral("Pesquisa banco de dados: Cadastro de Empresas..."));
        const auto rows = search->datPrimaryRS()->recordset();
        QVERIFY(rows);
        QCOMPARE(rows->recordCount(), 3);
        QCOMPARE(rows->fieldCount(), 6);
        // Puts the search on ALFA's record by its code, independent of the sorting. The record the
        // search stands on when its window closes is the pick that comes back.
        rows->moveTo(rows->indexOf(QStringLiteral("Codigo"), 1));
        frameOf(search)->close();
        settle();
        activateForm();
        m_form->Form_Activate();
        // The code as the search hands it back; the lookups read it as the number it is.
        QCOMPARE(txt(14).trimmed(), QStringLiteral("1"));
        QCOMPARE(txt(12), QStringLiteral("ALFA INDUSTRIA LTDA"));
        QCOMPARE(txt(32), QStringLiteral("11.111.111/0001-11"));
        QCOMPARE(SearchHandoff::TipoPesquisa, qint16(0));

        m_form->cmdPesquisaFuncionario_Click();
        settle();
        // Looked up again, as the first search window was closed and the old pointer no longer
        // refers to a living one.
        search = qobject_cast<frmPesquisa *>(m_main->childWindow(QStringLiteral("frmPesquisa")));
        QVERIFY(search);
        QCOMPARE(SearchHandoff::TipoPesquisa, qint16(2));
        QCOMPARE(search->windowTitle(), QStringLiteral("Pesquisa banco de dados: Cadastro de Funcionários..."));
        // Three employees of ALFA and two of BETA: the search covers the employees of both
        // companies even though ALFA is chosen.
        QCOMPARE(search->datPrimaryRS()->recordset()->recordCount(), 5);
        // Positions count from 0 and the names run ANA, BRUNO, CARLA, DANIEL, ELISA, so 2 is CARLA
        // DIAS. She belongs to ALFA, the chosen company, and her code is therefore found.
        search->datPrimaryRS()->recordset()->moveTo(2);  // CARLA DIAS, by name
        frameOf(search)->close();
        settle();
        activateForm();
        m_form->Form_Activate();
        QCOMPARE(txt(10), QStringLiteral("3"));
        QCOMPARE(txt(13), QStringLiteral("CARLA DIAS"));
    }

    // Leaving a box for another control of the window runs its reaction; the window losing the focus to a
    // message box or another window does not, so the reaction does not run twice.
    void leavingABox_data()
    {
        // box names the control left and the state it is in; how is either the Tab key, which
        // moves to another control of the window, or another window taking the front.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("how");
        QTest::newRow("invalid birth date, Tab") << "nascimentoInvalido" << "tab";
        QTest::newRow("invalid birth date, another window in front") << "nascimentoInvalido" << "front";
        QTest::newRow("empty birth date, Tab") << "nascimentoVazio" << "tab";
        QTest::newRow("valid birth date, Tab") << "nascimento" << "tab";
        QTest::newRow("valid birth date, another window in front") << "nascimento" << "front";
        QTest::newRow("text box, Tab") << "texto" << "tab";
        QTest::newRow("text box, another window in front") << "texto" << "front";
        QTest::newRow("company list, Tab") << "lista" << "tab";
        QTest::newRow("company list, another window in front") << "lista" << "front";
    }
    void leavingABox()
    {
        QFETCH(QString, box);
        QFETCH(QString, how);
        QVERIFY(openWindow());
        activateForm();
        m_form->cmdAdd()->click();
        QWidget *field = nullptr;
        if (box.startsWith(QLatin1String("nascimento"))) {
            field = m_form->MaskEdBox1(8);
            // 31/02/1990 fits the mask but is no day of the calendar. 16/03/1990 is a real one and
            // gives 36 years on the fixed day.
            m_form->MaskEdBox1(8)->setText(box == QLatin1String("nascimentoInvalido") ? QStringLiteral("31/02/1990")
                                           : box == QLatin1String("nascimento")       ? QStringLiteral("16/03/1990")
                                                                                      : QString());
        } else if (box == QLatin1String("texto")) {
            field = m_form->txtFields(15);
            // Lower case with accents, so that the reaction shows: leaving the box turns it into
            // "PRODUÇÃO", while a lost window focus leaves it as typed.
            m_form->setFieldText(15, QStringLiteral("produção"));
        } else {
            field = m_form->cboEmpresaSel();
            m_form->cboEmpresaSel()->setBoundValue(Fixture::World::Alfa);  // chosen without a click
        }
        // The boxes were filled from code, which does not move the focus, so the control must be
        // entered before it can be left.
        field->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), field);
        const bool tab = how == QLatin1String("tab");
        // An answer is queued just for the cases that should open a box: a Tab out of a date that
        // is invalid or empty.
        if (box == QLatin1String("nascimentoInvalido") || (box == QLatin1String("nascimentoVazio") && tab)) {
            if (tab)
                MessageBoxes::answer(MsgResult::Ok);
        }
        if (tab)
            QTest::keyClick(field, Qt::Key_Tab);
        else
            anotherWindowComesToTheFront();
        // The focus must have moved on after a Tab. For the other way the line demands nothing,
        // since the application may have given the focus back to the same control.
        QVERIFY(QApplication::focusWidget() != field || !tab);

        const bool invalid = box == QLatin1String("nascimentoInvalido") || box == QLatin1String("nascimentoVazio");
        if (invalid && tab) {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Information, QStringLiteral("Atenção"), QStringLiteral("Data de nascimento inválida!"));
        } else {
            QCOMPARE(MessageBoxes::shown().size(), 0);
        }
        if (box == QLatin1String("nascimento"))
            QCOMPARE(txt(0), tab ? QStringLiteral("36 anos") : QString());
        if (box == QLatin1String("texto"))
            QCOMPARE(txt(15), tab ? QStringLiteral("PRODUÇÃO") : QStringLiteral("produção"));
        // setBoundValue moves the list without its activated signal, so the name box is filled
        // only when the list is left by Tab. ALFA has its plain fixture name here because
        // alfaRisks is not used in this test.
        if (box == QLatin1String("lista"))
            QCOMPARE(txt(12), tab ? QStringLiteral("ALFA LTDA") : QString());

        // Back in the window, leaving the box for another control reacts once.
        if (!tab) {
            // The count starts again from zero, the window returns to the front and the box is
            // entered anew. The Tab must then give one message for the invalid date and none
            // otherwise, so the earlier loss of focus neither used up the reaction nor left one
            // pending.
            MessageBoxes::reset();
            activateForm();
            field->setFocus(Qt::OtherFocusReason);
            if (invalid)
                MessageBoxes::answer(MsgResult::Ok);
            QTest::keyClick(field, Qt::Key_Tab);
            QCOMPARE(MessageBoxes::shown().size(), invalid ? 1 : 0);
        }
    }

    // A message box opening while the focus is in the birth date (the save's own check) shows that message
    // alone.
    void aMessageBoxOverTheBirthDate()
    {
        QVERIFY(openWindow());
        activateForm();
        m_form->cmdAdd()->click();
        QVERIFY(m_form->listMedicos()->setBoundValue(Fixture::World::DrCarlos));
        pick(m_form->cboEmpresaSel(), Fixture::World::Beta);
        // ELISA MOURA has no birth date, so the save stops at that field; the doctor and the
        // document are filled in so that it gets that far.
        pick(m_form->cboFuncionarioSel(), 2);
        m_form->setFieldText(11, QStringLiteral("123"));
        m_form->MaskEdBox1(8)->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), m_form->MaskEdBox1(8));
        QCOMPARE(date(8), frmASO::EmptyDate);
        // The action runs while the message box is up and pulls the focus out of the window as a
        // real box would. It has to be set before the click, because the box opens within it.
        MessageBoxes::whenShown([](const MessageBoxCall &) { anotherWindowComesToTheFront(); });
        MessageBoxes::answer(MsgResult::Ok);
        // Calling click from code does not move the focus to the button, so the focus is still in
        // the birth date when the save shows its message. If losing it ran the date's own
        // reaction, "Data de nascimento inválida!" would come as a second box.
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::None, QString(), QStringLiteral("O campo 'Data de Nascimento' está incorreto!"));
        QVERIFY(isAltering(m_form));
    }

    // A registration number of 20 characters, the width of the company's, is copied and stored whole.
    void cnpjOfTwentyCharacters()
    {
        // A formatted CNPJ has 18 characters; the two letters bring it to 20, so a column or box
        // of width 18 would cut or refuse it.
        const QString cnpj = QStringLiteral("12.345.678/0001-90XY");
        Database::run(QStringLiteral("UPDATE Cadastro SET CGC_CPF = ? WHERE Codigo = 2"), {cnpj});
        QVERIFY(openWindow());
        QCOMPARE(m_form->txtFields(32)->maxLength(), 20);
        m_form->cmdAdd()->click();
        QVERIFY(m_form->listMedicos()->setBoundValue(Fixture::World::DrCarlos));
        pick(m_form->cboEmpresaSel(), Fixture::World::Beta);
        pick(m_form->cboFuncionarioSel(), 1);
        m_form->optExames(0)->setChecked(true);
        QCOMPARE(txt(32), cnpj);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("ASO salvo com sucesso!"));
        // After the save the recordset stands on the certificate just written, so its id leads to
        // the stored row without guessing a number.
        const QVariantMap row = Fixture::storedRow(QStringLiteral("ASO"), {{QStringLiteral("id"), m_form->recordset()->value(QStringLiteral("id"))}});
        QCOMPARE(row.value(QStringLiteral("empresa_cnpj")).toString(), cnpj);
    }

    // A database whose certificates kept the narrower registration column gets the wider one at the start.
    void anOlderDatabaseGetsTheWiderColumn()
    {
        if (Database::engine() != Engine::PostgreSQL)
            QSKIP("SQLite does not enforce text widths");
        // Narrows the column back to 18 characters. The failing insert that follows proves that
        // the narrowing took effect, without which the later success would show nothing about the
        // upgrade.
        Database::run(QStringLiteral("ALTER TABLE ASO ALTER COLUMN empresa_cnpj TYPE VARCHAR(18)"));
        const QString cnpj = QStringLiteral("12.345.678/0001-90XY");
        QVERIFY_THROWS_EXCEPTION(AppError, Database::run(QStringLiteral("INSERT INTO ASO (empresa_cnpj) VALUES (?)"), {cnpj}));
        const SchemaUpgrade::Report report = SchemaUpgrade::executa();
        QVERIFY2(!report.failed, qPrintable(report.error));
        Database::run(QStringLiteral("INSERT INTO ASO (empresa_cnpj) VALUES (?)"), {cnpj});
        // No filter is needed: the refused insert stored nothing, so the row read back is the one
        // inserted after the upgrade.
        QCOMPARE(Fixture::storedRow(QStringLiteral("ASO"), {}).value(QStringLiteral("empresa_cnpj")).toString(), cnpj);
    }

    // The road of a certificate: doctor, company and employee from the lists, an exam from the catalogue, the
    // fee, paid, saved; the stored row carries them for the cash book and the prints.
    void issuesACertificate()
    {
        alfaRisks();
        // A birthday on 29 February exercises the age in a year without that day: by 17/12/2026
        // the 2026 birthday has passed, giving 26.
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET CPF = '111.111.111-11', data_nasc = ? "
                                     "WHERE Empresa = 1 AND Cod_Func = 2"),
                      {QDate(2000, 2, 29)});
        QVERIFY(openWindow());
        activateForm();
        m_form->cmdAdd()->click();
        pick(m_form->listMedicos(), Fixture::World::DrAntonio);
        pick(m_form->cboEmpresaSel(), Fixture::World::Alfa);
        pick(m_form->cboFuncionarioSel(), 2);
        QCOMPARE(txt(13), QStringLiteral("BRUNO LIMA"));
        QCOMPARE(txt(0), QStringLiteral("26 anos"));
        m_form->optExames(0)->setChecked(true);
        m_form->optApto(0)->setChecked(true);
        // The callback is registered before the button is clicked, because the dialog is modal and
        // the click does not return until it closes. The callback picks the exam and confirms it
        // with the Return key from inside.
        whenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            QVERIFY(dialog);
            auto *exame = dialog->findChild<QComboBox *>(QStringLiteral("cboExame"));
            QVERIFY(exame);
            exame->setCurrentIndex(exame->findText(QStringLiteral("AUDIOMETRIA")));
            QTest::keyClick(exame, Qt::Key_Return);
        });
        m_form->cmdAdicionarExame()->click();
        QCOMPARE(m_form->grdExamesComplementares()->item(0, 1)->text(), QStringLiteral("AUDIOMETRIA"));
        // Typed in the Brazilian form, with a point for thousands and a comma for decimals; the
        // stored value must be the number 1250.5.
        typeInto(m_form->txtFields(16), QStringLiteral("1.250,50"));
        // Marking the certificate as paid is what gives it a payment date, checked below as the
        // fixed day.
        m_form->chkPago()->setChecked(true);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("ASO salvo com sucesso!"));
        QVERIFY(isBrowsing(m_form));
        const QVariantMap row = Fixture::storedRow(QStringLiteral("ASO"), {{QStringLiteral("id"), m_form->recordset()->value(QStringLiteral("id"))}});
        QCOMPARE(row.value(QStringLiteral("codigo_medico")).toInt(), Fixture::World::DrAntonio);
        QCOMPARE(row.value(QStringLiteral("empresa_codigo")).toInt(), Fixture::World::Alfa);
        QCOMPARE(row.value(QStringLiteral("empresa_nome")).toString(), QStringLiteral("ALFA INDUSTRIA LTDA"));
        QCOMPARE(row.value(QStringLiteral("empresa_cnpj")).toString(), QStringLiteral("11.111.111/0001-11"));
        QCOMPARE(row.value(QStringLiteral("funcionario_codigo")).toInt(), 2);
        QCOMPARE(row.value(QStringLiteral("funcionario_nome")).toString(), QStringLiteral("BRUNO LIMA"));
        QCOMPARE(row.value(QStringLiteral("documento")).toString(), QStringLiteral("111.111.111-11"));
        // Compared as a date and not as text, so the column must come back with the date type as
        // well as the right day.
        QCOMPARE(row.value(QStringLiteral("nascimento")), QVariant(QDate(2000, 2, 29)));
        QCOMPARE(row.value(QStringLiteral("desc_ergonomicos")).toString(), QStringLiteral("POSTURA"));
        // A risk is stored twice, as a text and as a flag. ALFA's posture text gives flag 1, and
        // its missing chemical text gives flag 0 on the next line.
        QCOMPARE(row.value(QStringLiteral("riscos_ergonomicos")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("agentes_quimicos")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("exame1_descricao")).toString(), QStringLiteral("AUDIOMETRIA"));
        QCOMPARE(row.value(QStringLiteral("exame1_data")), QVariant(QDate(2026, 12, 17)));
        QCOMPARE(row.value(QStringLiteral("valor_exame")).toDouble(), 1250.5);
        QCOMPARE(row.value(QStringLiteral("data_pagamento")), QVariant(QDate(2026, 12, 17)));
        // None of the steps above enters this name; the save has to supply it, and it differs from
        // the doctor picked for the certificate.
        QCOMPARE(row.value(QStringLiteral("med_coordenador")).toString(), QStringLiteral("DRA. BEATRIZ"));
    }

};

// The class is declared in a .cpp file with Q_OBJECT, so the generated moc source is included at
// the end, where the class is already complete.
TALVORA_TEST_MAIN(TestFrmASOEscolhas)
#include "tst_frmaso_escolhas.moc"
