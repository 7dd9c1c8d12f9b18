// The visual-acuity window: the doctor first, the defaults of a new exam against what a stored one shows, the
// save's checks and what each box stores, the keys and closing, deletion, the choosers and refreshers, and
// opening one exam by id.

#include "exams/frmacuidadevisual.h"
#include "common/boundchooser.h"
#include "common/recordset.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/preview_crystal.h"
#include "shell/toolbarpadrao.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>

using namespace talvora;
using namespace talvora::test;
using companytest::isAltering;
using companytest::isBrowsing;
using companytest::typeInto;

namespace {

// addExam() and stored() go through this name, while examCount() and examIds() spell the table out
// in their SQL, so a renamed table must be changed in all of them.
const QString Table = QStringLiteral("Atestado_Acuidade_Visual");
// The day init() fixes the clock to, written day first as the date boxes show it. The two must be
// changed together, or the checks on default dates fail.
const QString Today = QStringLiteral("17/12/2026");
// Also the answer to saving a new exam that has no doctor chosen, not only to editing an empty
// table.
const QString NoDataToEdit = QStringLiteral("Não há dados para alterar! Clique no botão 'Novo' para preencher o exame!");
const QString NoDataToDelete = QStringLiteral("Não há dados para apagar! Clique no botão 'Novo' para preencher o exame!");
const QString NoDataToPrint = QStringLiteral("Não há dados para imprimir! Clique no botão 'Novo' para preencher o exame!");
const QString DeleteQuestion = QStringLiteral("Deseja apagar o registro selecionado?");

// Writes straight to the table, past the window and its checks. Columns left out of the map are
// simply not given, which is how orderByExamDate() gets an exam without a date.
void addExam(const QVariantMap &values)
{
    Fixture::insertRow(Table, values);
}

// Gives -1 when no row can be read, a value that can match no expected count, so a failed query
// does not pass for an empty table.
int examCount()
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT COUNT(*) FROM Atestado_Acuidade_Visual"));
    return Database::next(q) ? Database::readValue(q, 0).toInt() : -1;
}

// Sorted by id so that a test can tie a position to an exam it inserted: in abreRegistro()
// ids.at(1) is taken as "EXAME 2".
QList<int> examIds()
{
    return TestDb::integers(QStringLiteral("SELECT id FROM Atestado_Acuidade_Visual ORDER BY id"));
}

// A complete stored exam of ALFA's ANA SOUZA by doctor 2.
QVariantMap fullExam(const QString &setor = QStringLiteral("EXPEDIÇÃO"))
{
    // The near test differs from the defaults of a new exam (Reprovado and Sim against Aprovado
    // and Não), so stored values cannot be mistaken for defaults. The four dates run from 2 to 5
    // March 2026, one day apart, so a date shown or saved in the wrong box is noticed.
    return {{QStringLiteral("codigo_medico"), 2},
            {QStringLiteral("empresa_codigo"), 1},
            {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")},
            {QStringLiteral("funcionario_codigo"), 1},
            {QStringLiteral("funcionario_nome"), QStringLiteral("ANA SOUZA")},
            {QStringLiteral("documento"), QStringLiteral("111.111.111-11")},
            {QStringLiteral("nascimento"), QDate(1985, 4, 9)},
            {QStringLiteral("setor"), setor},
            {QStringLiteral("funcao"), QStringLiteral("CONFERENTE")},
            {QStringLiteral("acuidade_ler_resultado"), QStringLiteral("Reprovado")},
            {QStringLiteral("acuidade_ler_lente"), QStringLiteral("Sim")},
            {QStringLiteral("acuidade_ler_data"), QDate(2026, 3, 2)},
            {QStringLiteral("acuidade_long_resultado"), QStringLiteral("Aprovado")},
            {QStringLiteral("acuidade_long_lente"), QStringLiteral("Não")},
            {QStringLiteral("acuidade_long_data"), QDate(2026, 3, 3)},
            {QStringLiteral("acuidade_crom_resultado"), QStringLiteral("Aprovado")},
            {QStringLiteral("acuidade_crom_lente"), QStringLiteral("Sim")},
            {QStringLiteral("acuidade_crom_data"), QDate(2026, 3, 4)},
            {QStringLiteral("data_exame"), QDate(2026, 3, 5)}};
}

} // namespace

// Each test starts from the session, clock and database that init() sets up and opens the window
// itself, mostly through openWindow(). The helpers work the real controls, then the tests compare
// three things: what the boxes show, what the table holds and which message boxes came up. Message
// boxes are answered from a queue, so an answer must be queued before the click that raises the
// box.
class TestFrmAcuidadeVisual : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // A QPointer turns null by itself when the window is destroyed, which can happen within a
    // test, as when Esc closes it.
    QPointer<frmAcuidadeVisual> m_form;

    // Gives null if the session does not open or the window found is not of the expected class, so
    // QVERIFY(openWindow()) stops a test before it uses m_form.
    frmAcuidadeVisual *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmAcuidadeVisual *>(
            MenuCommands::openWindow(QStringLiteral("frmAcuidadeVisual"), MenuCommands::Show::Focus));
        return m_form;
    }

    // By the checks below, boxes 1 and 2 are the company's code and name, 3 and 4 the employee's,
    // 5 the CPF, 6 Setor and 7 Função.
    QString txt(int index) const { return m_form->txtFields(index)->text(); }
    // Index 0 is the birth date and 1 to 3 are the dates of the near, far and colour tests.
    // displayText() is used because it includes the mask's own characters, which lets a blank box
    // be compared with EmptyDate.
    QString date(int index) const { return m_form->MaskEdBox1(index)->displayText(); }
    // Reads the row back from the database, so it shows what was really saved and not what the
    // window still has on screen.
    QVariantMap stored(int id) const { return Fixture::storedRow(Table, {{QStringLiteral("id"), id}}); }
    int shownId() const { return m_form->recordset()->value(QStringLiteral("id")).toInt(); }
    void toolbar(const QString &key) { m_main->toolbarPadrao()->ToolbarPadrao_ButtonClick(key); }

    // Selects by code, then calls the click handler directly, since the handler is what the test
    // is after and it must find the new selection in place. A QVERIFY that fails here leaves only
    // this helper; the calling test is marked failed but runs on.
    void chooseCompany(int code)
    {
        QVERIFY(m_form->cboEmpresaSel()->setBoundValue(code));
        m_form->cboEmpresaSel_Click();
    }
    // Employee codes repeat between companies, so a company must be chosen first: code 1 is ANA
    // SOUZA under Alfa and DANIEL ROCHA under Beta.
    void chooseEmployee(int code)
    {
        QVERIFY(m_form->cboFuncionarioSel()->setBoundValue(code));
        m_form->cboFuncionarioSel_Click();
    }

    // Leaves a new exam unsaved but ready to pass the save's checks: doctor, company and employee
    // are chosen, and the CPF comes with the employee. The tests' results, lenses and dates stay
    // at their defaults.
    void fillRequired()
    {
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        QVERIFY(m_form->listMedicos()->setBoundValue(Fixture::World::DrCarlos));
        chooseCompany(Fixture::World::Alfa);
        chooseEmployee(1);
    }

    // Gives the id of the saved exam, or -1 if a message box came up or the window did not return
    // to browsing. Callers check for an id above 0, so either failure stops them.
    int save()
    {
        // Boxes from earlier steps would otherwise be counted against this save.
        MessageBoxes::reset();
        m_form->cmdUpdate()->click();
        if (!MessageBoxes::shown().isEmpty() || !isBrowsing(m_form))
            return -1;
        return shownId();
    }

    // Clicks `button` and expects only that refusal.
    void expectRefusal(QAbstractButton *button, const QString &text)
    {
        // Clears earlier boxes so that the count of 1 and the index 0 below refer to this click
        // alone.
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        button->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), text);
        // Leaves the list empty again, so calls can follow one another and a later check on the
        // number of boxes starts from zero.
        MessageBoxes::reset();
    }

private slots:
    // Qt Test treats rows added in this function as global data: the tests run once for each such
    // row, combined with their own data rows.
    void initTestCase_data() { TestDb::addEngines(); }
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        // A fixed clock makes the default dates and the saved exam date predictable; both are
        // expected to be 17 December 2026.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        // The order matters: the database has to be there before buildWorld() fills it, and the
        // UPDATE further down needs the employee row to exist already.
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Fixture::buildWorld();
        // Gives ANA SOUZA a known birth date, the one fullExam() also uses. choosers() expects it
        // as 09/04/1985, and the birth date rows of storedValues() start from a filled box, so a
        // Null there comes from what was typed.
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET Data_Nasc = ? WHERE Empresa = 1 AND Cod_Func = 1"),
                      {QDate(1985, 4, 9)});
    }

    void cleanup()
    {
        // The main window's pointer is a plain one and has to be cleared by hand, while m_form
        // clears itself when the window is destroyed.
        closeSession();
        m_main = nullptr;
    }

    // Over an empty table: the defaults of a new exam on screen, and every doctor-first refusal.
    void emptyTable()
    {
        QVERIFY(openSession(m_main));
        // Opens the window through its menu entry instead of openWindow(), so the link between
        // that entry and this window is tested too.
        QVERIFY(MenuCommands::run(QStringLiteral("mnFinanceiro_21")));
        m_form = qobject_cast<frmAcuidadeVisual *>(m_main->childWindow(QStringLiteral("frmAcuidadeVisual")));
        QVERIFY(m_form);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Ficha de Acuidade Visual"));
        QVERIFY(isBrowsing(m_form));
        for (int i = 1; i <= 7; ++i)
            QCOMPARE(txt(i), QString());
        // The boxes with the two names are filled but not shown; the operator sees the names in
        // the lists. isVisibleTo() asks about the box relative to the form, so the answer does not
        // depend on the form itself being on screen.
        QVERIFY(!m_form->txtFields(2)->isVisibleTo(m_form));
        QVERIFY(!m_form->txtFields(4)->isVisibleTo(m_form));
        QCOMPARE(date(0), frmAcuidadeVisual::EmptyDate);
        // t runs over the near, far and colour tests. Their date boxes are one further on because
        // box 0 is the birth date, so the colour test, t = 2, has its date in box 3.
        for (int t = 0; t < 3; ++t) {
            QCOMPARE(m_form->Combo1(t)->currentText(), QStringLiteral("Aprovado"));
            QCOMPARE(m_form->Combo2(t)->currentText(), QStringLiteral("Não"));
            QCOMPARE(date(1 + t), Today);
            QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("Label4_%1").arg(t))->text(),
                     frmAcuidadeVisual::Descricoes[t]);
        }
        // The loop compares each label with the same constant it is filled from and would accept
        // any wording, so the tab in the third description is checked on its own.
        QVERIFY(frmAcuidadeVisual::Descricoes[2].contains(QLatin1Char('\t')));
        const QStringList captions{QStringLiteral("Setor:"), QStringLiteral("Função:"), QStringLiteral("Nascimento:"),
                                   QStringLiteral("CPF:")};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("lblLabels_%1").arg(i))->text(), captions.at(i));
        QCOMPARE(m_form->btImprimirASO()->text(), QStringLiteral("&Imprimir"));
        // The doctor cannot be changed while browsing; the list is used only after "&Novo" in the
        // steps below.
        QVERIFY(!m_form->listMedicos()->isEnabled());

        expectRefusal(m_form->cmdUpdate(), NoDataToEdit);
        expectRefusal(m_form->cmdDelete(), NoDataToDelete);
        expectRefusal(m_form->btImprimirASO(), NoDataToPrint);
        // Saving a new exam without a doctor is refused as an edit is.
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        // A widget has focus only in an active window, so the check gives way where the window
        // could not be activated.
        QVERIFY(m_form->listMedicos()->hasFocus() || !m_form->isActiveWindow());
        expectRefusal(m_form->cmdUpdate(), NoDataToEdit);
        // The refusal must not cancel the new exam, or the operator would lose what was already
        // filled in.
        QVERIFY(isAltering(m_form));
        // The print refuses a new exam not yet saved, even with a doctor chosen.
        QVERIFY(m_form->listMedicos()->setBoundValue(Fixture::World::DrAntonio));
        expectRefusal(m_form->btImprimirASO(), NoDataToPrint);
        QCOMPARE(examCount(), 0);
    }

    // A table that cannot be read at opening: the data error, then an empty window that still works.
    void unreadableTableAtOpening()
    {
        Database::run(QStringLiteral("DROP TABLE Atestado_Acuidade_Visual"));
        QVERIFY(openSession(m_main));
        // Queued before the window opens, because the error box comes up during the opening
        // itself.
        MessageBoxes::answer(MsgResult::Ok);
        m_form = qobject_cast<frmAcuidadeVisual *>(
            MenuCommands::openWindow(QStringLiteral("frmAcuidadeVisual"), MenuCommands::Show::Focus));
        QVERIFY(m_form);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        // Only the start of the text is checked, so the details that follow may differ without
        // failing the test.
        QVERIFY(MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: ")));
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(txt(1), QString());
        QCOMPARE(m_form->recordset()->recordCount(), 0);
        // The three companies of the test world are still listed: the failed reading of the exams
        // does not keep the other lists from loading.
        QCOMPARE(m_form->cboEmpresaSel()->rowCount(), 3);
    }

    // A stored exam shows as stored; "&Novo" after it keeps its doctor and brings the defaults back.
    void novoKeepsTheDoctor()
    {
        addExam(fullExam());
        QVERIFY(openWindow());
        QCOMPARE(m_form->listMedicos()->currentText(), QStringLiteral("DRA. BEATRIZ"));
        QCOMPARE(txt(1), QStringLiteral("1"));
        QCOMPARE(txt(2), QStringLiteral("ALFA LTDA"));
        QCOMPARE(txt(3), QStringLiteral("1"));
        QCOMPARE(txt(4), QStringLiteral("ANA SOUZA"));
        QCOMPARE(txt(5), QStringLiteral("111.111.111-11"));
        QCOMPARE(date(0), QStringLiteral("09/04/1985"));
        QCOMPARE(txt(6), QStringLiteral("EXPEDIÇÃO"));
        QCOMPARE(txt(7), QStringLiteral("CONFERENTE"));
        QCOMPARE(m_form->Combo1(0)->currentText(), QStringLiteral("Reprovado"));
        QCOMPARE(m_form->Combo2(0)->currentText(), QStringLiteral("Sim"));
        QCOMPARE(date(1), QStringLiteral("02/03/2026"));
        QCOMPARE(date(3), QStringLiteral("04/03/2026"));
        QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("ALFA LTDA"));
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("ANA SOUZA"));
        // The doctors' recordset must stand on the doctor shown in the list, here code 2, and not
        // merely show the right name.
        QCOMPARE(m_form->adoMedicos()->value(QStringLiteral("CodMedico")).toInt(), 2);

        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        QCOMPARE(m_form->listMedicos()->currentText(), QStringLiteral("DRA. BEATRIZ"));
        QCOMPARE(txt(1), QString());
        QCOMPARE(txt(6), QString());
        // The stored exam had Reprovado, Sim and 02/03/2026 here, so these three checks prove that
        // the defaults replaced its values.
        QCOMPARE(m_form->Combo1(0)->currentText(), QStringLiteral("Aprovado"));
        QCOMPARE(m_form->Combo2(0)->currentText(), QStringLiteral("Não"));
        QCOMPARE(date(1), Today);
        // An index of -1 means that no company is selected, which goes with the emptied company
        // code.
        QCOMPARE(m_form->cboEmpresaSel()->currentIndex(), -1);
    }

    // The checks in order, no icon and no title, the focus where the operator must act.
    void saveChecks_data()
    {
        // The scene names how far the form is filled. "doctor" stops after the doctor, "company"
        // adds the company, and "cpf" adds the employee and then blanks the CPF. Each one passes
        // the checks before its own, so the message also proves their order.
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no company") << "doctor" << "O campo 'Empresa'não pode ficar vazio!" << "cboEmpresaSel";
        QTest::newRow("no employee") << "company" << "O campo 'Nome do funcionário' não pode ficar vazio!"
                                     << "cboFuncionarioSel";
        QTest::newRow("CPF of blanks") << "cpf" << "O campo 'CPF' não pode ficar vazio!" << "txtFields_5";
    }
    void saveChecks()
    {
        QFETCH(QString, scene);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        QVERIFY(m_form->listMedicos()->setBoundValue(Fixture::World::DrCarlos));
        if (scene != QLatin1String("doctor"))
            chooseCompany(Fixture::World::Alfa);
        if (scene == QLatin1String("cpf")) {
            chooseEmployee(1);
            // Choosing the employee brought 111.111.111-11, so it is overwritten here. Three
            // blanks are used instead of an empty text to show that blanks alone count as empty.
            m_form->txtFields(5)->setText(QStringLiteral("   "));
        }
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::None, QString(), message);
        QVERIFY(isAltering(m_form));
        QCOMPARE(examCount(), 0);
        // With no focused widget the name compared is an empty string, so the test fails with a
        // readable difference instead of using a null pointer.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    }

    // What each box stores: blank texts and dates that are no dates as Null, free texts as typed.
    void storedValues_data()
    {
        QTest::addColumn<QString>("box");   // "txt N", "date N", "combo1 N", "combo2 N"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        // An invalid QVariant stands for Null in the table.
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("setor of blanks") << "txt 6" << "   " << "setor" << QVariant();
        QTest::newRow("setor untrimmed") << "txt 6" << " CAIXA " << "setor" << QVariant(QStringLiteral(" CAIXA "));
        QTest::newRow("função empty") << "txt 7" << "" << "funcao" << QVariant();
        // February 2024 had 29 days, so the 31st has the right form but is no date. It is saved as
        // Null, without a refusal and without being moved to a nearby day.
        QTest::newRow("birth impossible") << "date 0" << "31/02/2024" << "nascimento" << QVariant();
        QTest::newRow("birth half-typed") << "date 0" << "12/05" << "nascimento" << QVariant();
        QTest::newRow("birth blank") << "date 0" << "" << "nascimento" << QVariant();
        QTest::newRow("near date impossible") << "date 1" << "30/02/2026" << "acuidade_ler_data" << QVariant();
        QTest::newRow("far date blank") << "date 2" << "" << "acuidade_long_data" << QVariant();
        QTest::newRow("colour date") << "date 3" << "01/12/2026" << "acuidade_crom_data" << QVariant(QDate(2026, 12, 1));
        // The list takes free text: mixed case and the trailing blank come back unchanged, so
        // nothing may trim it or hold it to the listed results.
        QTest::newRow("result typed") << "combo1 1" << "Apto c/ restrição " << "acuidade_long_resultado"
                                      << QVariant(QStringLiteral("Apto c/ restrição "));
        QTest::newRow("result of blanks") << "combo1 0" << "  " << "acuidade_ler_resultado" << QVariant();
        QTest::newRow("lens typed") << "combo2 2" << "Sim" << "acuidade_crom_lente" << QVariant(QStringLiteral("Sim"));
        QTest::newRow("lens empty") << "combo2 0" << "" << "acuidade_ler_lente" << QVariant();
    }
    void storedValues()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        QVERIFY(openWindow());
        fillRequired();
        // "combo1 2" splits into the kind of box, "combo1", and its index, 2. The last branch
        // below takes whatever kind is left, which in these rows is "combo2".
        const QStringList parts = box.split(QLatin1Char(' '));
        const int index = parts.at(1).toInt();
        if (parts.at(0) == QLatin1String("txt"))
            m_form->txtFields(index)->setText(typed);
        else if (parts.at(0) == QLatin1String("date"))
            m_form->MaskEdBox1(index)->setText(typed);
        else if (parts.at(0) == QLatin1String("combo1"))
            m_form->Combo1(index)->setEditText(typed);
        else
            m_form->Combo2(index)->setEditText(typed);
        const int id = save();
        QVERIFY(id > 0);
        const QVariantMap row = stored(id);
        // Only the column of the current row is compared with the typed value; the checks that
        // follow make sure the change did not spread to other columns.
        QCOMPARE(row.value(column), expected);
        // The rest as the window's defaults and choices gave them.
        QCOMPARE(row.value(QStringLiteral("codigo_medico")).toInt(), 3);
        QCOMPARE(row.value(QStringLiteral("empresa_codigo")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("empresa_nome")).toString(), QStringLiteral("ALFA LTDA"));
        QCOMPARE(row.value(QStringLiteral("funcionario_nome")).toString(), QStringLiteral("ANA SOUZA"));
        QCOMPARE(row.value(QStringLiteral("documento")).toString(), QStringLiteral("111.111.111-11"));
        // The exam date has no box among those filled here; the save takes it from the clock.
        QCOMPARE(row.value(QStringLiteral("data_exame")), QVariant(QDate(2026, 12, 17)));
        // Left out when the data row itself changed this column, as "result typed" does, since the
        // default is then no longer expected.
        if (column != QLatin1String("acuidade_long_resultado"))
            QCOMPARE(row.value(QStringLiteral("acuidade_long_resultado")).toString(), QStringLiteral("Aprovado"));
        if (column != QLatin1String("acuidade_long_lente"))
            QCOMPARE(row.value(QStringLiteral("acuidade_long_lente")).toString(), QStringLiteral("Não"));
    }

    // A stored exam whose results, lenses and dates are Null shows them empty; "&Editar" and "&Salvar" keep
    // them Null (a test never done is not recorded as passed today); the exam's date moves to today.
    void nullTestsStayNull()
    {
        // The four Nulls are spread over the three tests, each beside columns that keep a value,
        // so a default put in for a Null, or a Null that spills over, can be seen.
        QVariantMap row = fullExam();
        for (const char *c : {"acuidade_ler_resultado", "acuidade_long_lente", "acuidade_crom_data", "acuidade_crom_resultado"})
            row.insert(QString::fromLatin1(c), QVariant());
        addExam(row);
        QVERIFY(openWindow());
        QCOMPARE(m_form->Combo1(0)->currentText(), QString());
        QCOMPARE(m_form->Combo2(1)->currentText(), QString());
        QCOMPARE(m_form->Combo1(2)->currentText(), QString());
        QCOMPARE(date(3), frmAcuidadeVisual::EmptyDate);
        QCOMPARE(m_form->Combo1(1)->currentText(), QStringLiteral("Aprovado"));
        // The same button edits while browsing and saves while altering, so this click starts the
        // edit and save() clicks it again to store.
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        const int id = save();
        QVERIFY(id > 0);
        const QVariantMap saved = stored(id);
        // A Null column reads back as an invalid QVariant. The column name is passed as the
        // message, so a failure tells which of the four was filled in.
        for (const char *c : {"acuidade_ler_resultado", "acuidade_long_lente", "acuidade_crom_data", "acuidade_crom_resultado"})
            QVERIFY2(!saved.value(QString::fromLatin1(c)).isValid(), c);
        QCOMPARE(saved.value(QStringLiteral("acuidade_ler_lente")).toString(), QStringLiteral("Sim"));
        // The test's own date stays at 2 March 2026; only data_exame moves, from 5 March to 17
        // December 2026.
        QCOMPARE(saved.value(QStringLiteral("acuidade_ler_data")), QVariant(QDate(2026, 3, 2)));
        QCOMPARE(saved.value(QStringLiteral("data_exame")), QVariant(QDate(2026, 12, 17)));
    }

    // Ordered by the exam's date as a date, the undated first, then by id.
    void orderByExamDate()
    {
        // The dates are picked so that other orders give other results. Sorted as day-first text,
        // 01/05/2026 would come before 10/02/2026 and 20/12/2025, and the order of insertion would
        // put MAIO first too. Sorted as dates, December 2025 comes first, then February and May
        // 2026.
        addExam({{QStringLiteral("funcionario_nome"), QStringLiteral("MAIO")}, {QStringLiteral("data_exame"), QDate(2026, 5, 1)}});
        addExam({{QStringLiteral("funcionario_nome"), QStringLiteral("FEVEREIRO")}, {QStringLiteral("data_exame"), QDate(2026, 2, 10)}});
        addExam({{QStringLiteral("funcionario_nome"), QStringLiteral("SEM DATA")}});
        addExam({{QStringLiteral("funcionario_nome"), QStringLiteral("DEZEMBRO 2025")}, {QStringLiteral("data_exame"), QDate(2025, 12, 20)}});
        QVERIFY(openWindow());
        QStringList shown;
        // The name is read before moving on, so the fourth move, made from the last exam, has no
        // effect on the list collected.
        for (int i = 0; i < 4; ++i) {
            shown << txt(4);
            toolbar(QStringLiteral("Avançar"));
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("SEM DATA"), QStringLiteral("DEZEMBRO 2025"), QStringLiteral("FEVEREIRO"),
                                     QStringLiteral("MAIO")}));
    }

    // Esc in the CPF box while editing cancels and closes unasked; Esc in a list while editing only cancels.
    void escape_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("closes");
        QTest::newRow("CPF box") << "cpf" << true;
        QTest::newRow("a date box") << "date" << true;
        QTest::newRow("a list") << "list" << false;
    }
    void escape()
    {
        QFETCH(QString, where);
        QFETCH(bool, closes);
        addExam(fullExam());
        QVERIFY(openWindow());
        // Esc may destroy the sub-window, and a QPointer can still be asked about it afterwards.
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        // An unsaved change, by which the checks below can tell whether the cancel really dropped
        // it.
        m_form->txtFields(7)->setText(QStringLiteral("NÃO SALVO"));
        QWidget *target = where == QLatin1String("cpf")    ? static_cast<QWidget *>(m_form->txtFields(5))
                          : where == QLatin1String("date") ? static_cast<QWidget *>(m_form->MaskEdBox1(2))
                                                           : static_cast<QWidget *>(m_form->Combo1(0));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        // Qt carries out a deleteLater() only when its deferred-delete event is processed, so
        // these events are sent now to let a closed window really go before it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // Closed may mean destroyed or only hidden, and both are accepted.
        QCOMPARE(sub.isNull() || !sub->isVisible(), closes);
        QCOMPARE(stored(examIds().first()).value(QStringLiteral("funcao")).toString(), QStringLiteral("CONFERENTE"));
        // The form is used again only if it was meant to stay open; otherwise m_form may already
        // be null.
        if (!closes) {
            QVERIFY(isBrowsing(m_form));
            QCOMPARE(txt(7), QStringLiteral("CONFERENTE"));
        }
    }

    // Setor and Função read in upper case once left, and are saved so.
    void upperCaseOnLeaving()
    {
        QVERIFY(openWindow());
        // Tab and Enter move the focus only in an active window, and it is the loss of focus that
        // changes the text to upper case.
        QVERIFY(m_form->isActiveWindow() || QTest::qWaitForWindowActive(m_main));
        fillRequired();
        typeInto(m_form->txtFields(6), QStringLiteral("almoxarifado"));
        QTest::keyClick(m_form->txtFields(6), Qt::Key_Tab);
        QCOMPARE(txt(6), QStringLiteral("ALMOXARIFADO"));
        // The accented letter must be changed as well, é to É. This box is left with Enter and the
        // one before with Tab, so both ways out are covered.
        typeInto(m_form->txtFields(7), QStringLiteral("ajudante é"));
        QTest::keyClick(m_form->txtFields(7), Qt::Key_Enter);
        QCOMPARE(txt(7), QStringLiteral("AJUDANTE É"));
        const int id = save();
        QVERIFY(id > 0);
        QCOMPARE(stored(id).value(QStringLiteral("setor")).toString(), QStringLiteral("ALMOXARIFADO"));
        QCOMPARE(stored(id).value(QStringLiteral("funcao")).toString(), QStringLiteral("AJUDANTE É"));
    }

    // Up, Down and Enter move through text and date boxes in the tab order; entering one selects its text.
    void keysMoveThroughTheBoxes_data()
    {
        // Boxes are given by object name, made of the control's name, an underscore and its index:
        // MaskEdBox1_0 is the birth date.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("Down in CPF") << "txtFields_5" << int(Qt::Key_Down) << "MaskEdBox1_0";
        // Key_Return is the main Enter key and Key_Enter the one on the keypad. Both appear in
        // these rows because the window must treat them alike.
        QTest::newRow("Enter in Função") << "txtFields_7" << int(Qt::Key_Return) << "Combo1_0";
        QTest::newRow("Up in the near test's date") << "MaskEdBox1_1" << int(Qt::Key_Up) << "Combo2_0";
        // The last date box leads out of the fields to the buttons, so the key must not stop there
        // or go back to the first box.
        QTest::newRow("Enter in the colour test's date") << "MaskEdBox1_3" << int(Qt::Key_Enter) << "cmdAdd";
    }
    void keysMoveThroughTheBoxes()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QVERIFY(openWindow());
        QVERIFY(m_form->isActiveWindow() || QTest::qWaitForWindowActive(m_main));
        fillRequired();
        auto *box = m_form->findChild<QLineEdit *>(from);
        QVERIFY(box);
        // Puts the focus elsewhere first. If the box already had it, setFocus() would cause no
        // entry, and the selection made on entering would not be tested.
        m_form->cmdAdd()->setFocus();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // Waits instead of checking at once, as the selection may be made only after the focus
        // event has been handled.
        QTRY_COMPARE(box->selectedText(), box->text());
        QTest::keyClick(box, Qt::Key(key));
        QWidget *focus = QApplication::focusWidget();
        // An editable list hands the focus to its own line.
        if (focus && !focus->objectName().startsWith(QLatin1String("Combo")) && qobject_cast<QComboBox *>(focus->parentWidget()))
            focus = focus->parentWidget();
        QCOMPARE(focus ? focus->objectName() : QString(), to);
        // The keys only move the focus: even on reaching cmdAdd the button is not pressed, and the
        // new exam is still being filled in.
        QVERIFY(isAltering(m_form));
    }

    void deletion_data()
    {
        QTest::addColumn<int>("rows");
        // Counted from zero: with three exams, 2 is "EXAME 3". After a deletion the next exam is
        // shown, or the one before if the last was deleted.
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("the only exam") << 1 << 0 << "";
        QTest::newRow("the last exam") << 3 << 2 << "EXAME 2";
        QTest::newRow("a middle exam") << 3 << 1 << "EXAME 3";
    }
    void deletion()
    {
        QFETCH(int, rows);
        QFETCH(int, at);
        QFETCH(QString, shownAfter);
        // The exam dates follow the numbers, 1 to 3 January, so the window's order by date matches
        // them and position `at` holds exam at + 1.
        for (int i = 1; i <= rows; ++i)
            addExam({{QStringLiteral("codigo_medico"), 1}, {QStringLiteral("funcionario_nome"), QStringLiteral("EXAME %1").arg(i)},
                     {QStringLiteral("data_exame"), QDate(2026, 1, i)}});
        QVERIFY(openWindow());
        m_form->recordset()->moveTo(at);
        // Queued in the order the boxes appear: Yes for the question, then Ok for the notice that
        // the exam was deleted.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."), DeleteQuestion, MsgButtons::YesNo);
        expectBox(1, MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("Registro excluído com sucesso!"));
        QCOMPARE(examCount(), rows - 1);
        QCOMPARE(txt(4), shownAfter);
        // Once the only exam is deleted the button is disabled. This differs from opening on an
        // empty table, where emptyTable() can still click it and gets a refusal.
        QCOMPARE(m_form->cmdDelete()->isEnabled(), rows > 1);
        // The doctor stays chosen after the only exam went.
        QCOMPARE(m_form->listMedicos()->currentText(), QStringLiteral("DR. ANTONIO"));
    }

    // Employee 1 of two companies; a company change empties the employee but keeps Setor and Função, while
    // choosing an employee brings its own data.
    void choosers()
    {
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        QVERIFY(m_form->listMedicos()->setBoundValue(Fixture::World::DrCarlos));
        chooseCompany(Fixture::World::Alfa);
        chooseEmployee(1);
        QCOMPARE(txt(4), QStringLiteral("ANA SOUZA"));
        QCOMPARE(txt(5), QStringLiteral("111.111.111-11"));
        QCOMPARE(date(0), QStringLiteral("09/04/1985"));
        // Typed over what the employee brought, so the next steps can tell text that was kept from
        // text that was loaded again.
        m_form->txtFields(6)->setText(QStringLiteral("PORTARIA"));
        m_form->txtFields(7)->setText(QStringLiteral("VIGIA"));

        chooseCompany(Fixture::World::Beta);
        QCOMPARE(txt(1), QStringLiteral("2"));
        QCOMPARE(txt(2), QStringLiteral("BETA LTDA"));
        QCOMPARE(txt(3), QString());
        QCOMPARE(txt(4), QString());
        QCOMPARE(txt(5), QString());
        QCOMPARE(date(0), frmAcuidadeVisual::EmptyDate);
        QCOMPARE(txt(6), QStringLiteral("PORTARIA"));
        QCOMPARE(txt(7), QStringLiteral("VIGIA"));
        // The list must be cleared along with the boxes: code 1 exists in both companies, and a
        // selection left over would point to the wrong person.
        QCOMPARE(m_form->cboFuncionarioSel()->currentIndex(), -1);

        chooseEmployee(1);
        QCOMPARE(txt(3), QStringLiteral("1"));
        QCOMPARE(txt(4), QStringLiteral("DANIEL ROCHA"));
        // This employee has no CPF or Setor on record, so the boxes become empty. PORTARIA, which
        // outlived the change of company, must not be saved for someone else.
        QCOMPARE(txt(5), QString());
        QCOMPARE(txt(6), QString());
        // The save refuses an empty CPF, so it is typed here for an employee who has none.
        m_form->txtFields(5)->setText(QStringLiteral("444.444.444-44"));
        const int id = save();
        QVERIFY(id > 0);
        const QVariantMap row = stored(id);
        QCOMPARE(row.value(QStringLiteral("empresa_codigo")).toInt(), 2);
        QCOMPARE(row.value(QStringLiteral("funcionario_nome")).toString(), QStringLiteral("DANIEL ROCHA"));
        QVERIFY(!row.value(QStringLiteral("setor")).isValid());
    }

    // The refreshers as the company and employee windows call them: browsing, the exam stays as stored.
    void refreshers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("which");
        QTest::newRow("browsing, company") << "browsing" << "company";
        QTest::newRow("browsing, employee") << "browsing" << "employee";
        QTest::newRow("editing, company") << "editing" << "company";
        QTest::newRow("adding, employee") << "adding" << "employee";
    }
    void refreshers()
    {
        QFETCH(QString, mode);
        QFETCH(QString, which);
        addExam(fullExam());
        QVERIFY(openWindow());
        if (mode == QLatin1String("adding")) {
            m_form->cmdAdd()->click();
            // The employee refresher needs a company in the new exam, as code 9 is added under
            // company 1 below.
            chooseCompany(Fixture::World::Alfa);
        } else if (mode == QLatin1String("editing")) {
            m_form->cmdUpdate()->click();
        }
        // Both rows are added after the window is open, so its lists cannot know them until a
        // refresher reads them again.
        Fixture::addCompany(4, QStringLiteral("DELTA"));
        Fixture::addEmployee(9, 1, QStringLiteral("NOVO FUNCIONARIO"), {{QStringLiteral("CPF"), QStringLiteral("909")}});
        // The call goes by window and method name, so the compiler checks neither the names nor
        // the arguments. QVariant::fromValue keeps the employee code a 16-bit number, where a
        // plain conversion would make it an int.
        if (which == QLatin1String("company"))
            QVERIFY(WindowCalls::callOpen(QStringLiteral("frmAcuidadeVisual"), "AtualizaComboEmpresaAAV", {qint32(4)}));
        else
            QVERIFY(WindowCalls::callOpen(QStringLiteral("frmAcuidadeVisual"), "AtualizaComboFuncionarioAAV",
                                          {QVariant::fromValue(qint16(9))}));
        // DELTA is in the table in all the rows, but only the company refresher reloads this list,
        // so it has 4 companies after that one and still 3 after the other.
        QCOMPARE(m_form->cboEmpresaSel()->rowCount(), which == QLatin1String("company") ? 4 : 3);
        if (mode == QLatin1String("browsing")) {
            QVERIFY(isBrowsing(m_form));
            QCOMPARE(txt(1), QStringLiteral("1"));
            QCOMPARE(txt(2), QStringLiteral("ALFA LTDA"));
            QCOMPARE(txt(4), QStringLiteral("ANA SOUZA"));
            QCOMPARE(txt(6), QStringLiteral("EXPEDIÇÃO"));
        } else if (which == QLatin1String("company")) {
            QCOMPARE(txt(1), QStringLiteral("4"));
            QCOMPARE(txt(2), QStringLiteral("DELTA LTDA"));
            // The employee boxes are not emptied.
            QCOMPARE(txt(4), QStringLiteral("ANA SOUZA"));
        } else {
            // While adding, the refresher also chooses the new employee and brings the data on
            // record, here the CPF 909.
            QCOMPARE(txt(3), QStringLiteral("9"));
            QCOMPARE(txt(4), QStringLiteral("NOVO FUNCIONARIO"));
            QCOMPARE(txt(5), QStringLiteral("909"));
        }
    }

    // AbreRegistro narrows the window to one exam, which the toolbar moves through; a new exam joins it.
    void abreRegistro()
    {
        for (int i = 1; i <= 3; ++i)
            addExam({{QStringLiteral("codigo_medico"), 1}, {QStringLiteral("funcionario_nome"), QStringLiteral("EXAME %1").arg(i)},
                     {QStringLiteral("data_exame"), QDate(2026, 1, i)}});
        const QList<int> ids = examIds();
        QVERIFY(openWindow());
        m_form->AbreRegistro(ids.at(1));
        QCOMPARE(txt(4), QStringLiteral("EXAME 2"));
        QCOMPARE(m_form->recordset()->recordCount(), 1);
        // With one exam in the recordset, last and first are the same, so neither move may bring
        // back the other exams.
        toolbar(QStringLiteral("Ultimo"));
        toolbar(QStringLiteral("Primeiro"));
        QCOMPARE(txt(4), QStringLiteral("EXAME 2"));
        // While adding, the question comes first; Yes drops the new exam and opens the one asked for.
        m_form->cmdAdd()->click();
        MessageBoxes::answer(MsgResult::Yes);
        m_form->AbreRegistro(ids.at(0));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(txt(4), QStringLiteral("EXAME 1"));
        // The new exam was dropped before it was stored, so the table still has the three inserted
        // above.
        QCOMPARE(examCount(), 3);
    }

    // "&Imprimir" of a stored exam with its doctor shows the certificate in its viewer, the window unchanged.
    void printFromTheWindow()
    {
        QVERIFY(openWindow());
        // The print needs a stored exam: emptyTable() shows that a new one is refused even with a
        // doctor chosen, so it is saved first.
        fillRequired();
        const int id = save();
        QVERIFY(id > 0);
        MessageBoxes::reset();
        m_form->btImprimirASO()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // The viewer is looked for among the main window's children, and exactly one must be there
        // after one click.
        const QList<Preview_Crystal *> previews = m_main->findChildren<Preview_Crystal *>();
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews.first()->windowTitle(), QStringLiteral("Atestado de Acuidade Visual"));
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(shownId(), id);
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so its moc output has to be included
// here, after the class, for the signals and slots code to be built.
TALVORA_TEST_MAIN(TestFrmAcuidadeVisual)
#include "tst_frmacuidadevisual.moc"
