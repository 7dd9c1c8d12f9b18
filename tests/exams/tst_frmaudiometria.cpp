// The audiometry window: every box saved into its column and shown back in the same box, the save's checks,
// rows with Nulls and odd values, the keys and closing, deletion, and the company and employee choosers with
// the refreshers that the company and employee windows call.

#include "exams/frmaudiometria.h"
#include "exams/rptaudiometria.h"
#include "common/boundchooser.h"
#include "common/gradelista.h"
#include "common/recordset.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "registries/companies/examhistory.h"
#include "registries/companies/frmclientes.h"
#include "registries/companies/frmfuncionarios.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/preview_crystal.h"
#include "shell/toolbarpadrao.h"
#include "support/faults.h"
#include "support/letterheadfixture.h"
#include "support/pdfpages.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::test;
using companytest::isAltering;
using companytest::isBrowsing;
using companytest::typeInto;

namespace {

// The first line carries the name of the operator that init() starts the session with, so the two
// must change together. escapeAndLeaving() and abreRegistro() compare this text whole, line break
// included.
const QString ExitQuestion = QStringLiteral("Sr(a). ADMINISTRADOR\nDeseja sair do formulário atual?");
const QString DeleteQuestion = QStringLiteral("Deseja apagar o registro selecionado?");
const QString Table = QStringLiteral("Atestado_Audiometria");

// An exam row; the map names its columns.
void addExam(const QVariantMap &values)
{
    Fixture::insertRow(Table, values);
}

// Counts the rows straight from the table, past the window's own record set, so a refused save or
// a deletion is judged by what is stored. A count that cannot be read gives -1, which matches
// neither the 0 that saveChecks() expects nor the rows left after a deletion.
int examCount()
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT COUNT(*) FROM Atestado_Audiometria"));
    return Database::next(q) ? Database::readValue(q, 0).toInt() : -1;
}

// The ids come in ascending order, so abreRegistro() can take position 1 as its second inserted
// exam and activationTakesNothingFromTheSearch() can take the first as the older row.
QList<int> examIds()
{
    return TestDb::integers(QStringLiteral("SELECT id FROM Atestado_Audiometria ORDER BY id"));
}

} // namespace

// Each test starts from the fresh database and fixed clock of init(), opens the window, drives it
// through its own buttons and handlers, then compares two sides: the boxes through txt() and the
// table through stored(). Answers to message boxes are queued before the click that raises them,
// because the click returns only after the box has been answered. The _data slots feed the slot of
// the same name, one run for each row.
class TestFrmAudiometria : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // A guarded pointer, because tests close the window and the session while this member is still
    // set. It turns null by itself when the form is destroyed, whereas m_main is a plain pointer
    // and cleanup() has to clear it.
    QPointer<frmAudiometria> m_form;

    // Starts the session and opens the window in one step. Null comes back when the session does
    // not start or the opened window is not of this class, so callers wrap the call in QVERIFY and
    // stop before touching m_form.
    frmAudiometria *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmAudiometria *>(
            MenuCommands::openWindow(QStringLiteral("frmAudiometria"), MenuCommands::Show::Focus));
        return m_form;
    }

    QString txt(int index) const { return m_form->fieldText(index); }
    // Reads the row again from the table by its id instead of asking the form's record set, so a
    // value that reached the screen but not the database is noticed.
    QVariantMap stored(int id) const { return Fixture::storedRow(Table, {{QStringLiteral("id"), id}}); }
    int shownId() const { return m_form->recordset()->value(QStringLiteral("id")).toInt(); }
    // Calls the toolbar's handler with the button's key, without a mouse click, so the result does
    // not depend on whether the button is enabled or visible at that moment.
    void toolbar(const QString &key) { m_main->toolbarPadrao()->ToolbarPadrao_ButtonClick(key); }

    // Sets the list to the code and then runs its click handler, which is the step the tests count
    // on to fill boxes 0 to 2 and to load that company's employees. The QVERIFY returns from this
    // helper alone, so callers still check the boxes they need.
    void chooseCompany(int code)
    {
        QVERIFY(m_form->cboEmpresaSel()->setBoundValue(code));
        m_form->cboEmpresaSel_Click();
    }
    // Works on the employees of the company chosen before, so chooseCompany() has to run first.
    // Code 1 exists in several companies, and the same code gives a different person after a
    // different company.
    void chooseEmployee(int code)
    {
        QVERIFY(m_form->cboFuncionarioSel()->setBoundValue(code));
        m_form->cboFuncionarioSel_Click();
    }

    // "&Novo" and what every save needs: doctor 3, ALFA's ANA SOUZA (with her CPF), an exam type, an opinion.
    void fillRequired()
    {
        // The window must be in an altering mode before the lists and boxes are filled, since
        // while browsing they are locked. The same button cancels when it is clicked again during
        // an edit, so calling this helper twice in a row would throw the first filling away.
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        QVERIFY(m_form->listMedicos()->setBoundValue(Fixture::World::DrCarlos));
        // The company goes before the employee: choosing a company empties the employee, so the
        // other order would leave the required employee missing and the save refused.
        chooseCompany(Fixture::World::Alfa);
        chooseEmployee(1);
        m_form->listTipoExame()->setEditText(QStringLiteral("Admissional"));
        // Box 32 is the audiological opinion, stored in parecer_audiologico. The text is already
        // in upper case, so the conversion made on leaving a box cannot change it during a test.
        m_form->setFieldText(32, QStringLiteral("LIMIARES NORMAIS"));
    }

    // Saves and expects no message; the id the set stays on.
    int save()
    {
        // Messages of earlier steps are dropped first, so that the test below sees the messages of
        // this save alone.
        MessageBoxes::reset();
        m_form->cmdUpdate()->click();
        // A refused save shows up in one of two ways, a message or a form still in the altering
        // mode, and both give -1. Callers test for an id above 0, or compare with the id they
        // expect to stay on.
        if (!MessageBoxes::shown().isEmpty() || !isBrowsing(m_form))
            return -1;
        return shownId();
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        // The exam date is taken from this clock at the save, so the tests can expect 17/12/2026
        // exactly. newRowDefaultsAndCutType() moves the clock on to tell an edit's date from the
        // first one.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        // This operator name reappears in the leaving question, see ExitQuestion.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Fixture::buildWorld();
        // Employee 1 of company 1 gets a birth date here because choosing the employee copies it
        // into the form. controlMap() expects it back as 09/04/1985 on the screen and as a date in
        // the row.
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET Data_Nasc = ? WHERE Empresa = 1 AND Cod_Func = 1"),
                      {QDate(1985, 4, 9)});
    }

    void cleanup()
    {
        // The session is closed after every test, passed or failed, and the plain pointer is
        // cleared so that the next test cannot reach the old main window through it.
        closeSession();
        m_main = nullptr;
    }

    // From the menu, over an empty table: the caption, every box empty and locked, the defaults of the lists,
    // the print button enabled, and "&Editar" doing nothing.
    void opensEmpty()
    {
        // The session is opened here without openWindow(), since this test has to reach the window
        // through its menu command and then find it among the main window's children.
        QVERIFY(openSession(m_main));
        QVERIFY(MenuCommands::run(QStringLiteral("mnFinanceiro_22")));
        m_form = qobject_cast<frmAudiometria *>(m_main->childWindow(QStringLiteral("frmAudiometria")));
        QVERIFY(m_form);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Exame Audiometria"));
        QVERIFY(isBrowsing(m_form));
        // The boxes are looked up by object name, numbered 0 to 35 with 34 left out. Other tests
        // and the form's index-based accessors rely on these numbers, so the gap is checked as
        // well as the boxes.
        for (int i = 0; i <= 35; ++i) {
            if (i == 34)
                QVERIFY(!m_form->findChild<QWidget *>(QStringLiteral("txtFields_34")));
            else
                QVERIFY2(m_form->findChild<QWidget *>(QStringLiteral("txtFields_%1").arg(i)), qPrintable(QString::number(i)));
        }
        for (int i = 0; i < 39; ++i)
            QVERIFY2(m_form->findChild<QWidget *>(QStringLiteral("lblLabels_%1").arg(i)), qPrintable(QString::number(i)));
        QCOMPARE(txt(0), QString());
        QCOMPARE(txt(32), QString());
        QCOMPARE(m_form->mebDataNasc()->displayText(), frmAudiometria::EmptyDate);
        // The six finding lists start on "Normal" rather than empty, and that is also the text a
        // new row stores when nobody touches them.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(m_form->cmbMedicao(i)->currentText(), QStringLiteral("Normal"));
        // Option 1 is the twelve-month choice and is the default. Its label reads "12 Meses",
        // while the text stored for it is "1 Ano", as newRowDefaultsAndCutType() shows.
        QVERIFY(m_form->Option1(1)->isChecked());
        QCOMPARE(m_form->Option1(1)->text(), QStringLiteral("12 Meses"));
        QVERIFY(!m_form->txtFields(7)->isEnabled());
        QVERIFY(!m_form->listMedicos()->isEnabled());
        QVERIFY(!m_form->findChild<QWidget *>(QStringLiteral("lblLabels_0"))->isEnabled());
        QVERIFY(m_form->cmdImprimir()->isEnabled());
        QCOMPARE(m_form->cmdImprimir()->text(), QStringLiteral("&Imprimir"));
        // Read-only is a separate property from the disabled state checked above. Box 1, the
        // company's name, is filled by the chooser and stays closed to typing even in an edit,
        // whereas box 5, the CPF, may be typed over.
        QVERIFY(m_form->txtFields(1)->isReadOnly());
        QVERIFY(!m_form->txtFields(5)->isReadOnly());
        // The limits fit the punctuated forms: a CNPJ such as 00.000.000/0000-00 takes 18
        // characters and a CPF such as 111.111.111-11 takes 14.
        QCOMPARE(m_form->txtFields(2)->maxLength(), 18);
        QCOMPARE(m_form->txtFields(5)->maxLength(), 14);
        // With no row to edit, this button must neither enter the altering mode nor raise a
        // message.
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // In the add modes the print button stays as it was.
        m_form->cmdAdd()->click();
        QVERIFY(m_form->cmdImprimir()->isEnabled());
        // Adding puts the focus on the company list. A window that is not active cannot hold the
        // keyboard focus, so the test accepts that case instead of failing on desktops that do not
        // activate it.
        QVERIFY(m_form->cboEmpresaSel()->hasFocus() || !m_form->isActiveWindow());
    }

    // The control map: a distinct value typed in each box is saved into its column and comes back into the
    // same box, both ears, every threshold, tick and finding.
    void controlMap()
    {
        QVERIFY(openWindow());
        fillRequired();
        // The form's own table pairs each threshold box with its column, so the loops here follow
        // it when a threshold is added. The box number is limiares.at(k).index, not k.
        const auto &limiares = frmAudiometria::limiares();
        // Each box gets a different number: k = 0 types "1,5", k = 1 types "2,5" and so on. Two
        // crossed columns would therefore show as a wrong value. The decimal comma is what the
        // operator types, and the column must hold 1.5.
        for (int k = 0; k < limiares.size(); ++k)
            m_form->setFieldText(limiares.at(k).index, QString::number(k + 1) + QStringLiteral(",5"));
        // The pattern differs between the ears: boxes 0 to 3 are the left one and 4 to 7 the right
        // one. The left has only its second box ticked, the right its first and third, so ears
        // swapped by mistake would not pass.
        for (int i : {1, 4, 6})
            m_form->chkMedicao(i)->setChecked(true);
        for (int i = 0; i < 6; ++i)
            m_form->cmbMedicao(i)->setEditText(QStringLiteral("ACHADO %1").arg(i));
        m_form->setFieldText(33, QStringLiteral("MONTAGEM"));
        m_form->setFieldText(35, QStringLiteral("SOLDADOR"));
        // Option 0 is chosen because it is not the default. A save that ignored the option would
        // store "1 Ano" instead of the "6 Meses" expected below.
        m_form->Option1(0)->setChecked(true);
        const int id = save();
        QVERIFY(id > 0);

        const QVariantMap row = stored(id);
        // Comparing doubles with == is exact here, since k + 1.5 is a multiple of one half and has
        // an exact binary form.
        for (int k = 0; k < limiares.size(); ++k)
            QVERIFY2(row.value(QString::fromLatin1(limiares.at(k).column)).toDouble() == k + 1.5, limiares.at(k).column);
        // The position in this array is the index given to chkMedicao(), so the order of the names
        // is the mapping being tested. The findings array below works the same way with
        // cmbMedicao().
        const char *const ticks[] = {"oe_cerumem", "oe_cerumem_remocao", "oe_passado_oto", "oe_dores_recente",
                                     "od_cerumem", "od_cerumem_remocao", "od_passado_oto", "od_dores_recente"};
        for (int i = 0; i < 8; ++i)
            QVERIFY2(row.value(QString::fromLatin1(ticks[i])).toInt() == (i == 1 || i == 4 || i == 6 ? 1 : 0), ticks[i]);
        const char *const findings[] = {"oe_obstrucao", "oe_alteracao_timpano", "oe_resultado",
                                        "od_obstrucao", "od_alteracao_timpano", "od_resultado"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(row.value(QString::fromLatin1(findings[i])).toString(), QStringLiteral("ACHADO %1").arg(i));
        QCOMPARE(row.value(QStringLiteral("empresa_codigo")).toInt(), 1);
        // The exam keeps its own copies of the company's and employee's names and numbers next to
        // their codes. refreshers() checks that these copies survive later changes in the
        // registers.
        QCOMPARE(row.value(QStringLiteral("empresa_nome")).toString(), QStringLiteral("ALFA LTDA"));
        QCOMPARE(row.value(QStringLiteral("empresa_cnpj")).toString(), Fixture::companyCnpj(1));
        QCOMPARE(row.value(QStringLiteral("funcionario_codigo")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("funcionario_nome")).toString(), QStringLiteral("ANA SOUZA"));
        QCOMPARE(row.value(QStringLiteral("funcionario_cpf")).toString(), QStringLiteral("111.111.111-11"));
        QCOMPARE(row.value(QStringLiteral("funcionario_datanasc")).toDate(), QDate(1985, 4, 9));
        QCOMPARE(row.value(QStringLiteral("medico_codigo")).toInt(), 3);
        QCOMPARE(row.value(QStringLiteral("funcionario_setor")).toString(), QStringLiteral("MONTAGEM"));
        QCOMPARE(row.value(QStringLiteral("funcionario_funcao")).toString(), QStringLiteral("SOLDADOR"));
        QCOMPARE(row.value(QStringLiteral("tipo_exame")).toString(), QStringLiteral("Admissional"));
        QCOMPARE(row.value(QStringLiteral("parecer_audiologico")).toString(), QStringLiteral("LIMIARES NORMAIS"));
        QCOMPARE(row.value(QStringLiteral("proximo_exame")).toString(), QStringLiteral("6 Meses"));
        // Nothing in the test sets the exam date, so this is the day of the fixed clock.
        QCOMPARE(row.value(QStringLiteral("data_exame")).toDate(), QDate(2026, 12, 17));

        // Shown again from the database, in a window opened anew.
        closeSession();
        QVERIFY(openWindow());
        // The table holds a single exam, so the new window stands on it without being moved. From
        // here on the values come from the database, because the form that was typed into is gone.
        QCOMPARE(shownId(), id);
        // The numbers return with the decimal comma, so 1.5 in the column is shown again as "1,5",
        // the text that was typed.
        for (int k = 0; k < limiares.size(); ++k)
            QCOMPARE(txt(limiares.at(k).index), QString::number(k + 1) + QStringLiteral(",5"));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(m_form->chkMedicao(i)->isChecked(), i == 1 || i == 4 || i == 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(m_form->cmbMedicao(i)->currentText(), QStringLiteral("ACHADO %1").arg(i));
        QCOMPARE(txt(0), QStringLiteral("1"));
        QCOMPARE(txt(1), QStringLiteral("ALFA LTDA"));
        QCOMPARE(txt(2), Fixture::companyCnpj(1));
        QCOMPARE(txt(3), QStringLiteral("1"));
        QCOMPARE(txt(4), QStringLiteral("ANA SOUZA"));
        QCOMPARE(txt(5), QStringLiteral("111.111.111-11"));
        QCOMPARE(m_form->mebDataNasc()->displayText(), QStringLiteral("09/04/1985"));
        QCOMPARE(m_form->listMedicos()->currentText(), QStringLiteral("DR. CARLOS"));
        QCOMPARE(txt(33), QStringLiteral("MONTAGEM"));
        QCOMPARE(txt(35), QStringLiteral("SOLDADOR"));
        QCOMPARE(m_form->listTipoExame()->currentText(), QStringLiteral("Admissional"));
        QCOMPARE(txt(32), QStringLiteral("LIMIARES NORMAIS"));
        QVERIFY(m_form->Option1(0)->isChecked());
        // The choosers show the registers' names found by the stored codes, while boxes 1 and 4
        // above show the copies kept in the exam row.
        QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("ALFA LTDA"));
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("ANA SOUZA"));
        // The doctor the print reads follows the row.
        QCOMPARE(m_form->adoMedicos()->value(QStringLiteral("CodMedico")).toInt(), 3);
    }

    // The checks in order, each with its message, icon, title and focus; nothing is written and the mode stays.
    void saveChecks_data()
    {
        // The scene names how far saveChecks() fills the form and what it then spoils. The focus
        // column holds the object name of the control that must have the focus after the message.
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("information");
        QTest::addColumn<QString>("focus");

        // The first three scenes each go one step further, so they also pin the order of the
        // checks: with nothing filled in, the doctor's message must win over those for company and
        // employee.
        QTest::newRow("nothing chosen") << "none" << "O campo 'Médico' não pode ficar vazio!" << false << "listMedicos";
        QTest::newRow("doctor only") << "doctor" << "O campo 'Empresa'não pode ficar vazio!" << false << "cboEmpresaSel";
        QTest::newRow("no employee") << "company" << "O campo 'funcionário' não pode ficar vazio!" << false
                                     << "cboFuncionarioSel";
        // Blanks alone count as empty in this box, in the exam type and in the opinion. A plain
        // test for an empty text would let the three spaces through.
        QTest::newRow("CPF of spaces") << "cpf" << "O campo 'CPF' não pode ficar vazio!" << false << "txtFields_5";
        QTest::newRow("exam type of spaces") << "tipo" << "Você precisa selecionar o tipo de exame!" << true
                                             << "listTipoExame";
        QTest::newRow("opinion of spaces") << "parecer" << "Você precisa informar o parecer audiológico!" << false
                                           << "txtFields_32";
        // The message names ear, conduction and frequency, so one box of each kind is tried: 30
        // for the right ear by air and 15 for the left ear by bone.
        QTest::newRow("right 250 not a number")
            << "od250" << "O campo 'Orelha Direita - Via Aérea 250' deve conter um número!" << false << "txtFields_30";
        QTest::newRow("left bone 1k not a number")
            << "oe_vo1k" << "O campo 'Orelha Esquerda - Via Óssea 1k' deve conter um número!" << false << "txtFields_15";
        // The date has the full length and valid digits, but February has no day 31, so the check
        // has to look at the calendar and not just at the mask.
        QTest::newRow("impossible birth date")
            << "birth" << "O campo 'Nasc.' deve conter uma data válida!" << false << "mebDataNasc";
        // "12/05" fills day and month and leaves the year open. This must be refused, unlike a
        // date box left wholly empty, which newRowDefaultsAndCutType() saves without a message.
        QTest::newRow("half-typed birth date")
            << "halfBirth" << "O campo 'Nasc.' deve conter uma data válida!" << false << "mebDataNasc";
    }
    void saveChecks()
    {
        QFETCH(QString, scene);
        QFETCH(QString, message);
        QFETCH(bool, information);
        QFETCH(QString, focus);
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        // The next three conditions fill the form step by step. "none" fills nothing, "doctor"
        // stops after the doctor, "company" stops after the company, and the remaining scenes get
        // a complete form.
        if (scene != QLatin1String("none"))
            QVERIFY(m_form->listMedicos()->setBoundValue(Fixture::World::DrCarlos));
        if (scene != QLatin1String("none") && scene != QLatin1String("doctor"))
            chooseCompany(Fixture::World::Alfa);
        if (scene != QLatin1String("none") && scene != QLatin1String("doctor") && scene != QLatin1String("company")) {
            chooseEmployee(1);
            m_form->listTipoExame()->setEditText(QStringLiteral("Outros"));
            m_form->setFieldText(32, QStringLiteral("OK"));
        }
        // Exactly one value is spoiled in a form that would otherwise pass, so the message that
        // follows can come from that value alone.
        if (scene == QLatin1String("cpf"))
            m_form->setFieldText(5, QStringLiteral("   "));
        else if (scene == QLatin1String("tipo"))
            m_form->listTipoExame()->setEditText(QStringLiteral("  "));
        else if (scene == QLatin1String("parecer"))
            m_form->setFieldText(32, QStringLiteral("  "));
        else if (scene == QLatin1String("od250"))
            m_form->setFieldText(30, QStringLiteral("20 dB"));
        else if (scene == QLatin1String("oe_vo1k"))
            m_form->setFieldText(15, QStringLiteral("x"));
        else if (scene == QLatin1String("birth"))
            m_form->mebDataNasc()->setText(QStringLiteral("31/02/1990"));
        else if (scene == QLatin1String("halfBirth"))
            m_form->mebDataNasc()->setText(QStringLiteral("12/05"));
        // The CPF box is remembered as it stood before the save. In the "cpf" scene it holds three
        // blanks, and a check that trimmed the box itself instead of a copy would be noticed
        // below.
        const QString cpfTyped = txt(5);

        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        // One message and no more: the first failed check ends the save, so a form with several
        // empty fields does not raise a chain of boxes.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        // The exam type's message is the one with a title and the information icon. The others
        // appear with neither, and the scene's "information" flag selects between the two.
        expectBox(0, information ? MsgIcon::Information : MsgIcon::None, information ? QStringLiteral("Atenção!") : QString(),
                  message);
        QVERIFY(isAltering(m_form));
        // The table was empty before, so a count of 0 shows that no partial row was written ahead
        // of the refusal.
        QCOMPARE(examCount(), 0);
        QCOMPARE(txt(5), cpfTyped);
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    }

    // A new row saved with only what is required: the defaults, the cut exam type shown and saved again
    // unchanged, today's date as a date, no threshold and no birth date.
    void newRowDefaultsAndCutType_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedType");
        // The column takes 15 characters. "Retorno ao Trabalho" has 19, so "Retorno ao Trab" is
        // what remains, and it no longer equals the entry offered in the list.
        QTest::newRow("Retorno ao Trabalho") << "Retorno ao Trabalho" << "Retorno ao Trab";
        QTest::newRow("Mudança de Risco") << "Mudança de Risco" << "Mudança de Risc";
        QTest::newRow("typed, 20 characters") << "EXAME COMPLEMENTAR X" << "EXAME COMPLEMENT";
    }
    void newRowDefaultsAndCutType()
    {
        QFETCH(QString, typed);
        QFETCH(QString, storedType);
        QVERIFY(openWindow());
        fillRequired();
        // fillRequired() chose an employee who has a birth date, which the form copied. The box
        // has to be cleared afterwards for the row to be saved without one.
        m_form->mebDataNasc()->clear();
        m_form->listTipoExame()->setEditText(typed);
        const int id = save();
        QVERIFY(id > 0);
        // The screen keeps what was typed.
        QCOMPARE(m_form->listTipoExame()->currentText(), typed);
        QVariantMap row = stored(id);
        QCOMPARE(row.value(QStringLiteral("tipo_exame")).toString(), storedType.left(15));
        for (const char *c : {"oe_obstrucao", "oe_alteracao_timpano", "oe_resultado", "od_obstrucao", "od_alteracao_timpano",
                              "od_resultado"})
            QCOMPARE(row.value(QString::fromLatin1(c)).toString(), QStringLiteral("Normal"));
        // An unticked box is stored as 0. An empty threshold or birth date is stored as Null
        // instead, which shows below as an invalid value.
        for (const char *c : {"oe_cerumem", "oe_cerumem_remocao", "oe_passado_oto", "oe_dores_recente", "od_cerumem",
                              "od_cerumem_remocao", "od_passado_oto", "od_dores_recente"})
            QCOMPARE(row.value(QString::fromLatin1(c)), QVariant(0));
        QCOMPARE(row.value(QStringLiteral("proximo_exame")).toString(), QStringLiteral("1 Ano"));
        QVERIFY(!row.value(QStringLiteral("od_va250")).isValid());
        QVERIFY(!row.value(QStringLiteral("funcionario_datanasc")).isValid());
        QCOMPARE(row.value(QStringLiteral("data_exame")), QVariant(QDate(2026, 12, 17)));

        // Shown again, the cut text stands in the list; saved again, the same text is stored.
        m_form->AbreRegistro(id);
        // Until the exam was loaded again the list still showed the longer typed text. Now it must
        // show the cut text even though that is no entry of the list, or the next save would lose
        // the type.
        QCOMPARE(m_form->listTipoExame()->currentText(), storedType.left(15));
        // The clock moves to another day before the edit, as otherwise the old and the new exam
        // date could not be told apart.
        Clock::setFixed(QDateTime(QDate(2027, 1, 5), QTime(9, 0)));
        // cmdUpdate has two roles. While browsing it starts the edit, and while altering it saves,
        // so this click and the one inside save() together make one edit.
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        QCOMPARE(save(), id);
        row = stored(id);
        QCOMPARE(row.value(QStringLiteral("tipo_exame")).toString(), storedType.left(15));
        // The exam's date moves to the day of the edit.
        QCOMPARE(row.value(QStringLiteral("data_exame")), QVariant(QDate(2027, 1, 5)));
    }

    // Erasing a stored threshold or birth date erases it in the row: the screen and the printed audiogram
    // then agree.
    void erasingStoredValues()
    {
        // The first six columns are what the save requires, so that the edit below is not refused.
        // The other three are the values under test: two to erase and one to leave alone. The CPF
        // "1" passes since the save needs it only to be non-blank.
        addExam({{QStringLiteral("medico_codigo"), 3}, {QStringLiteral("empresa_codigo"), 1},
                 {QStringLiteral("funcionario_codigo"), 1}, {QStringLiteral("funcionario_cpf"), QStringLiteral("1")},
                 {QStringLiteral("tipo_exame"), QStringLiteral("Outros")},
                 {QStringLiteral("parecer_audiologico"), QStringLiteral("X")}, {QStringLiteral("oe_va250"), 25},
                 {QStringLiteral("od_vo4k"), 40}, {QStringLiteral("funcionario_datanasc"), QDate(1970, 1, 2)}});
        QVERIFY(openWindow());
        QCOMPARE(txt(7), QStringLiteral("25"));
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        m_form->setFieldText(7, QString());
        m_form->mebDataNasc()->clear();
        const int id = save();
        QVERIFY(id > 0);
        const QVariantMap row = stored(id);
        QVERIFY(!row.value(QStringLiteral("oe_va250")).isValid());
        QVERIFY(!row.value(QStringLiteral("funcionario_datanasc")).isValid());
        // The right ear's threshold was not touched and must survive. This tells an erased box
        // from a save that clears every threshold.
        QCOMPARE(row.value(QStringLiteral("od_vo4k")).toInt(), 40);
    }

    // A save the database refuses (the row was deleted at another workstation meanwhile) shows the data
    // error and keeps the mode and what was typed.
    void failedWriteKeepsModeAndValues()
    {
        addExam({{QStringLiteral("medico_codigo"), 3}, {QStringLiteral("empresa_codigo"), 1},
                 {QStringLiteral("funcionario_codigo"), 1}, {QStringLiteral("funcionario_cpf"), QStringLiteral("1")},
                 {QStringLiteral("tipo_exame"), QStringLiteral("Outros")},
                 {QStringLiteral("parecer_audiologico"), QStringLiteral("X")}});
        QVERIFY(openWindow());
        // The edit begins and the values are typed while the row still exists. Deleting it earlier
        // would leave the window nothing to edit and the write would not be reached.
        m_form->cmdUpdate()->click();
        m_form->setFieldText(9, QStringLiteral("35"));
        m_form->setFieldText(32, QStringLiteral("ALTERADO"));
        {
            // The inner block ends the other workstation's object before the save is tried, so the
            // row is already gone and nothing of that connection is left when the window writes.
            OtherWorkstation other;
            other.exec(QStringLiteral("DELETE FROM Atestado_Audiometria"));
        }
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.title, QString());
        // Only the beginning with its number and the closing sentence are compared. The
        // description between them is left open, so the test does not depend on its wording.
        QVERIFY2(box.text.startsWith(QStringLiteral("Código do Erro: -2147217864\nDescrição: ")), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("\nSe o erro persistir contate o desenvolvedor do software...")));
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(9), QStringLiteral("35"));
        QCOMPARE(txt(32), QStringLiteral("ALTERADO"));
    }

    // WriteFields over odd rows: each column that cannot be shown leaves its control cleared, the rest show.
    void writeFields_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("rule");
        // The row names one column, with Null, and leaves the others out. It differs from the
        // "empty table" case, where no row exists at all, but both must leave the form looking the
        // same.
        QTest::newRow("all Null") << QVariantMap{{QStringLiteral("funcionario_nome"), QVariant()}} << "null";
        // Only the value 1 ticks a box. Of the three stored values, -1 for box 0 and 2 for box 2
        // leave them unticked, and the 1 for box 7 ticks it, so the expected list is just 7.
        QTest::newRow("ticks -1, 2 and 1")
            << QVariantMap{{QStringLiteral("oe_cerumem"), -1}, {QStringLiteral("oe_passado_oto"), 2},
                           {QStringLiteral("od_dores_recente"), 1}, {QStringLiteral("parecer_audiologico"), QVariant()},
                           {QStringLiteral("od_va8k"), 55}}
            << "ticks";
        // Blanks around the text are ignored, so this still selects the six-month option.
        QTest::newRow("6 Meses with blanks") << QVariantMap{{QStringLiteral("proximo_exame"), QStringLiteral(" 6 Meses ")}}
                                             << "six";
        QTest::newRow("1 Ano") << QVariantMap{{QStringLiteral("proximo_exame"), QStringLiteral("1 Ano")}} << "twelve";
        // Letter case counts. "6 MESES" is not taken for "6 Meses" and falls to the twelve-month
        // option, as does a Null.
        QTest::newRow("another text") << QVariantMap{{QStringLiteral("proximo_exame"), QStringLiteral("6 MESES")}}
                                      << "twelve";
        QTest::newRow("empty table") << QVariantMap{} << "empty";
    }
    void writeFields()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QString, rule);
        if (rule != QLatin1String("empty"))
            addExam(row);
        QVERIFY(openWindow());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // Checked before the controls, so that an empty form caused by a row that was not read is
        // not mistaken for one caused by Null columns.
        QCOMPARE(m_form->recordset()->recordCount(), rule == QLatin1String("empty") ? 0 : 1);
        if (rule == QLatin1String("null") || rule == QLatin1String("empty")) {
            // The loop runs through 34 too, although no such box exists: asking for its text must
            // give an empty text.
            for (int i = 0; i <= 35; ++i)
                QVERIFY2(txt(i).isEmpty(), qPrintable(QString::number(i)));
            QCOMPARE(m_form->mebDataNasc()->displayText(), frmAudiometria::EmptyDate);
            for (int i = 0; i < 8; ++i)
                QVERIFY(!m_form->chkMedicao(i)->isChecked());
            for (int i = 0; i < 6; ++i)
                QCOMPARE(m_form->cmbMedicao(i)->currentText(), QStringLiteral("Normal"));
            QVERIFY(m_form->Option1(1)->isChecked());
            // No doctor and no company may be picked when the codes are Null. An index of -1 means
            // that nothing is selected, whereas index 0 would be the first entry.
            QCOMPARE(m_form->listMedicos()->currentIndex(), -1);
            QCOMPARE(m_form->cboEmpresaSel()->currentIndex(), -1);
        } else if (rule == QLatin1String("ticks")) {
            QList<int> ticked;
            for (int i = 0; i < 8; ++i)
                if (m_form->chkMedicao(i)->isChecked())
                    ticked << i;
            QCOMPARE(ticked, QList<int>{7});
            QCOMPARE(txt(32), QString());
            // Box 24 is od_va8k. Its value must appear although other columns of the same row were
            // odd or Null.
            QCOMPARE(txt(24), QStringLiteral("55"));
        } else if (rule == QLatin1String("six")) {
            QVERIFY(m_form->Option1(0)->isChecked());
        } else if (rule == QLatin1String("twelve")) {
            QVERIFY(m_form->Option1(1)->isChecked());
        }
        // The loading flag has to be down once the window is open, whatever the row held. A load
        // that stopped halfway on an odd column could otherwise leave it set.
        QVERIFY(!m_form->CarregandoRegistro);
    }

    // Esc, the leaving question and the pointer, in each mode and place.
    void escapeAndLeaving_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("answer");  // the leaving question's answer, -1 when none is asked
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("rows");    // rows stored afterwards

        // Esc in a text box or in the opinion closes the window at once, without the leaving
        // question, even in the middle of adding.
        QTest::newRow("adding, Esc in a text box") << "adding" << "text" << -1 << true << 1;
        QTest::newRow("adding, Esc in the opinion") << "adding" << "memo" << -1 << true << 1;
        // In a list or in the birth date, Esc ends the adding and leaves the window open. While
        // browsing there is nothing to cancel, so the same key in a list closes the window.
        QTest::newRow("adding, Esc in a list") << "adding" << "list" << -1 << false << 1;
        QTest::newRow("adding, Esc in the birth date") << "adding" << "date" << -1 << false << 1;
        QTest::newRow("browsing, Esc in a list") << "browsing" << "list" << -1 << true << 1;
        // cmdQuit asks before leaving an edit, and No keeps both the mode and the typed text.
        // While browsing it closes without a question.
        QTest::newRow("editing, Sair answered No") << "editing" << "quit" << int(MsgResult::No) << false << 1;
        QTest::newRow("editing, Sair answered Yes") << "editing" << "quit" << int(MsgResult::Yes) << true << 1;
        QTest::newRow("browsing, Sair") << "browsing" << "quit" << -1 << true << 1;
    }
    void escapeAndLeaving()
    {
        QFETCH(QString, mode);
        QFETCH(QString, where);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, rows);
        // This one stored row explains the count of 1 in every scene: nothing typed later may be
        // added to it. Its name is also what must reappear after a cancel.
        addExam({{QStringLiteral("funcionario_nome"), QStringLiteral("GUARDADO")}, {QStringLiteral("funcionario_setor"), QStringLiteral("A")}});
        QVERIFY(openWindow());
        // The surrounding subwindow is taken before anything closes, because the form cannot be
        // asked for its parent afterwards. The guarded pointer turns null if the subwindow is
        // destroyed.
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
        QVERIFY(sub);
        if (mode == QLatin1String("adding"))
            m_form->cmdAdd()->click();
        else if (mode == QLatin1String("editing"))
            m_form->cmdUpdate()->click();
        if (mode != QLatin1String("browsing")) {
            QVERIFY(isAltering(m_form));
            m_form->setFieldText(33, QStringLiteral("DIGITADO"));
        }
        // A waiting pointer is put on beforehand, so that the check after cmdQuit can show that
        // leaving really removed it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (answer >= 0)
            MessageBoxes::answer(MsgResult(answer));
        // "list" is the fallback, and a "quit" scene lands there too without using the target. The
        // casts give the branches one common type, which the conditional expression needs.
        QWidget *target = where == QLatin1String("text")   ? static_cast<QWidget *>(m_form->txtFields(33))
                          : where == QLatin1String("memo") ? static_cast<QWidget *>(m_form->txtMemo())
                          : where == QLatin1String("date") ? static_cast<QWidget *>(m_form->mebDataNasc())
                                                           : static_cast<QWidget *>(m_form->listTipoExame());
        if (where == QLatin1String("quit")) {
            m_form->cmdQuit()->click();
        } else {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
        }
        // A window deleted with deleteLater() goes away only when its deferred event is handled.
        // No event loop runs between these lines, so the event is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (answer >= 0)
            expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"), ExitQuestion, MsgButtons::YesNo);
        else
            QCOMPARE(MessageBoxes::shown().size(), 0);
        // Either outcome counts as closed: the subwindow is destroyed, or it still exists but is
        // hidden.
        QCOMPARE(sub.isNull() || !sub->isVisible(), closes);
        // The pointer is the default one afterwards, whatever the answer.
        if (where == QLatin1String("quit"))
            QVERIFY(!QApplication::overrideCursor());
        // Override cursors form a stack for the whole application. Emptying it keeps the pointer
        // set above from reaching the next scene, since Esc is not required to remove it.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        QCOMPARE(examCount(), rows);
        if (!closes) {
            if (answer == int(MsgResult::No)) {
                QVERIFY(isAltering(m_form));
                QCOMPARE(txt(33), QStringLiteral("DIGITADO"));
            } else {
                // Esc in a list only cancelled: the stored row is shown again.
                QVERIFY(isBrowsing(m_form));
                QCOMPARE(txt(4), QStringLiteral("GUARDADO"));
            }
        }
    }

    // Leaving a text box turns it to upper case, and the save stores it so.
    void upperCaseOnLeaving()
    {
        QVERIFY(openWindow());
        // The conversion happens when a box loses the focus, and focus changes arrive dependably
        // only in an active window.
        QVERIFY(m_form->isActiveWindow() || QTest::qWaitForWindowActive(m_main));
        fillRequired();
        typeInto(m_form->txtFields(33), QStringLiteral("produção"));
        // While the focus stays in the box the text remains as typed. Only the Tab that follows
        // may change it, accented letters included, so "produção" becomes "PRODUÇÃO".
        QCOMPARE(txt(33), QStringLiteral("produção"));
        QTest::keyClick(m_form->txtFields(33), Qt::Key_Tab);
        QCOMPARE(txt(33), QStringLiteral("PRODUÇÃO"));
        m_form->txtMemo()->setFocus();
        // The opinion is set while it has the focus, so moving on to box 35 is what triggers the
        // conversion.
        m_form->setFieldText(32, QStringLiteral("sem perdas"));
        m_form->txtFields(35)->setFocus();
        QCOMPARE(txt(32), QStringLiteral("SEM PERDAS"));
        const int id = save();
        QVERIFY(id > 0);
        QCOMPARE(stored(id).value(QStringLiteral("funcionario_setor")).toString(), QStringLiteral("PRODUÇÃO"));
    }

    // Up, Down and Enter move through the boxes in the tab order, the opinion included (Enter never
    // breaks its line); entering a box selects its text.
    void keysMoveThroughTheBoxes_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        // The next box after 33 is 35, because no box 34 exists.
        QTest::newRow("Down in Setor") << "txtFields_33" << int(Qt::Key_Down) << "txtFields_35";
        QTest::newRow("Enter in Setor") << "txtFields_33" << int(Qt::Key_Return) << "txtFields_35";
        QTest::newRow("Up in Função") << "txtFields_35" << int(Qt::Key_Up) << "txtFields_33";
        // The order on the screen is not the order of the numbers: from box 7 the next stop is box
        // 6. The expected names follow the tab order.
        QTest::newRow("Enter in the left 250") << "txtFields_7" << int(Qt::Key_Return) << "txtFields_6";
        // The opinion is the last box before the buttons, so Enter leaves it for cmdAdd and must
        // not insert a line break.
        QTest::newRow("Enter in the opinion") << "txtFields_32" << int(Qt::Key_Return) << "cmdAdd";
        QTest::newRow("Up in the opinion") << "txtFields_32" << int(Qt::Key_Up) << "cmbMedicao_5";
    }
    void keysMoveThroughTheBoxes()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QVERIFY(openWindow());
        QVERIFY(m_form->isActiveWindow() || QTest::qWaitForWindowActive(m_main));
        fillRequired();
        auto *box = m_form->findChild<QWidget *>(from);
        QVERIFY(box);
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // The selection is checked for single-line boxes. The opinion is a plain text edit, so the
        // cast gives null there and this part is skipped.
        if (auto *edit = qobject_cast<QLineEdit *>(box)) {
            edit->setText(QStringLiteral("ABC"));
            // The focus goes to a button and comes back, because the selection is made on
            // entering. Setting the text in a box that already has the focus would select nothing.
            m_form->cmdAdd()->setFocus();
            box->setFocus();
            QTRY_COMPARE(edit->selectedText(), QStringLiteral("ABC"));
        }
        // Kept just before the key so that the last comparison can show that neither Enter nor an
        // arrow altered the opinion, whichever box the key was pressed in.
        const QString opinion = txt(32);
        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), to);
        QCOMPARE(txt(32), opinion);
    }

    // Each activation switches the main window's navigation and search buttons on.
    void activationSwitchesNavigationOn()
    {
        QVERIFY(openWindow());
        // One button of the navigation group and one for searching are switched off by hand first.
        // Otherwise the state left by opening the window would satisfy the check without any
        // activation.
        m_main->toolbarPadrao()->button(QStringLiteral("Primeiro"))->setEnabled(false);
        m_main->toolbarPadrao()->button(QStringLiteral("Procurar"))->setEnabled(false);
        m_form->Form_Activate();
        QVERIFY(m_main->toolbarPadrao()->button(QStringLiteral("Primeiro"))->isEnabled());
        QVERIFY(m_main->toolbarPadrao()->button(QStringLiteral("Procurar"))->isEnabled());
    }

    // Deletion of the only, the last and a middle row, and on an empty table.
    void deletion_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("at");      // the row shown when deleting
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("the only row") << 1 << 0 << "";
        // After a deletion the following row is shown, or the preceding one when there is none.
        // With three rows, deleting position 2 shows "EXAME 2" and deleting position 1 shows
        // "EXAME 3".
        QTest::newRow("the last row") << 3 << 2 << "EXAME 2";
        QTest::newRow("a middle row") << 3 << 1 << "EXAME 3";
        QTest::newRow("empty table") << 0 << -1 << "";
    }
    void deletion()
    {
        QFETCH(int, rows);
        QFETCH(int, at);
        QFETCH(QString, shownAfter);
        for (int i = 1; i <= rows; ++i)
            addExam({{QStringLiteral("funcionario_nome"), QStringLiteral("EXAME %1").arg(i)}});
        QVERIFY(openWindow());
        // Positions count from 0, so 2 is the third exam. The empty table passes -1 and is not
        // moved.
        if (at >= 0)
            m_form->recordset()->moveTo(at);
        // Two answers are queued in the order of the boxes: Yes for the question, then Ok for the
        // message that follows, be it the success notice or the error.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."), DeleteQuestion, MsgButtons::YesNo);
        // With an empty table the question still comes first, and the error about the missing
        // current row takes the place of the success message. The later checks assume that a row
        // was removed, so the test ends here.
        if (rows == 0) {
            expectBox(1, MsgIcon::Critical, QString(),
                      companytest::dataError(3021, QStringLiteral("Não há registro atual.")));
            return;
        }
        expectBox(1, MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("Registro excluído com sucesso!"));
        QCOMPARE(examCount(), rows - 1);
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(txt(4), shownAfter);
        // Deleting stays possible only while a row remains, so the button is off after the only
        // row is gone and on when there were three.
        QCOMPARE(m_form->cmdDelete()->isEnabled(), rows > 1);
        QVERIFY(!m_form->txtFields(33)->isEnabled());
    }

    // Employees share codes across companies: the employee chosen is the chosen company's; choosing
    // another company, or clicking the company list again, empties the employee.
    void choosers()
    {
        // This employee is given code 1, which company 1 and company 2 use as well. A lookup by
        // code alone, without the company, could bring back the wrong name, CPF and birth date.
        Fixture::addEmployee(1, Fixture::World::Gama, QStringLiteral("ZÉ DA GAMA"),
                             {{QStringLiteral("CPF"), QStringLiteral("999.999.999-99")},
                              {QStringLiteral("Data_Nasc"), QDate(1999, 9, 9)}});
        QVERIFY(openWindow());
        QVERIFY(m_form->isActiveWindow() || QTest::qWaitForWindowActive(m_main));
        m_form->cmdAdd()->click();
        chooseCompany(Fixture::World::Gama);
        QCOMPARE(txt(0), QStringLiteral("3"));
        QCOMPARE(txt(1), QStringLiteral("GAMA LTDA"));
        QCOMPARE(txt(2), Fixture::companyCnpj(3));
        // The list holds the one employee of company 3, which shows that it is narrowed to the
        // chosen company.
        QCOMPARE(m_form->cboFuncionarioSel()->rowCount(), 1);
        chooseEmployee(1);
        QCOMPARE(txt(3), QStringLiteral("1"));
        QCOMPARE(txt(4), QStringLiteral("ZÉ DA GAMA"));
        QCOMPARE(txt(5), QStringLiteral("999.999.999-99"));
        QCOMPARE(m_form->mebDataNasc()->displayText(), QStringLiteral("09/09/1999"));

        // A click on the company list, even only to open it, runs the choice again.
        QTest::mouseClick(m_form->cboEmpresaSel(), Qt::LeftButton);
        // The popup is closed again so that the key pressed later goes to the box itself and not
        // to an open list.
        m_form->cboEmpresaSel()->hidePopup();
        // The company stays as it was, while code, name, CPF and birth date of the employee are
        // emptied, although the same company was in effect chosen again.
        QCOMPARE(txt(0), QStringLiteral("3"));
        QCOMPARE(txt(3), QString());
        QCOMPARE(txt(4), QString());
        QCOMPARE(txt(5), QString());
        QCOMPARE(m_form->mebDataNasc()->displayText(), frmAudiometria::EmptyDate);
        QCOMPARE(m_form->cboFuncionarioSel()->currentIndex(), -1);

        // Picking another company from the list by the keyboard runs it with that company.
        m_form->cboEmpresaSel()->setFocus();
        // The arrow key changes the selection without a call to the handler from the test. The
        // expected code is read from the list itself, so the check does not depend on the order of
        // the companies.
        QTest::keyClick(m_form->cboEmpresaSel(), Qt::Key_Up);
        QCOMPARE(txt(0), QString::number(m_form->cboEmpresaSel()->boundValue().toInt()));
        chooseCompany(Fixture::World::Beta);
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QString());
        QCOMPARE(m_form->cboFuncionarioSel()->rowCount(), 2);
        chooseEmployee(1);
        QCOMPARE(txt(4), QStringLiteral("DANIEL ROCHA"));
        // This employee has no CPF in the register. The box must be empty rather than keep the
        // number of an employee chosen before.
        QCOMPARE(txt(5), QString());
    }

    // The refreshers in each mode: browsing, the stored exam stays as stored (the lists re-read); adding or
    // editing, the company or employee is chosen.
    void refreshers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("which");
        QTest::newRow("browsing, company") << "browsing" << "company";
        QTest::newRow("browsing, employee") << "browsing" << "employee";
        QTest::newRow("adding, company") << "adding" << "company";
        QTest::newRow("editing, employee") << "editing" << "employee";
        QTest::newRow("editing, code 0") << "editing" << "zero";
    }
    void refreshers()
    {
        QFETCH(QString, mode);
        QFETCH(QString, which);
        // The names stored in the exam differ on purpose from those in the registers for the same
        // codes. Whether a box shows the stored copy or a value read again can thus be seen from
        // the text.
        addExam({{QStringLiteral("medico_codigo"), 1}, {QStringLiteral("empresa_codigo"), 1},
                 {QStringLiteral("empresa_nome"), QStringLiteral("ALFA ANTIGA")}, {QStringLiteral("funcionario_codigo"), 2},
                 {QStringLiteral("funcionario_nome"), QStringLiteral("BRUNO GUARDADO")},
                 {QStringLiteral("funcionario_cpf"), QStringLiteral("222")}, {QStringLiteral("tipo_exame"), QStringLiteral("Outros")},
                 {QStringLiteral("parecer_audiologico"), QStringLiteral("X")}});
        QVERIFY(openWindow());
        if (mode == QLatin1String("adding")) {
            m_form->cmdAdd()->click();
        } else if (mode == QLatin1String("editing")) {
            m_form->cmdUpdate()->click();
        }
        // A company added meanwhile appears in the list.
        Fixture::addCompany(4, QStringLiteral("DELTA"));
        // The new employee belongs to company 1, the company of the stored exam, so that the
        // employee refresher can find code 9 in the list it reads.
        Fixture::addEmployee(9, 1, QStringLiteral("NOVO FUNCIONARIO"), {{QStringLiteral("CPF"), QStringLiteral("909")}});
        // As the company and employee windows call them when they close.
        if (which == QLatin1String("company"))
            QVERIFY(WindowCalls::callOpen(QStringLiteral("frmAudiometria"), "AtualizaComboEmpresaAudiometria", {qint32(4)}));
        else if (which == QLatin1String("employee"))
            QVERIFY(WindowCalls::callOpen(QStringLiteral("frmAudiometria"), "AtualizaComboFuncionarioAudiometria",
                                          {QVariant::fromValue(qint16(9))}));
        else
            QVERIFY(WindowCalls::callOpen(QStringLiteral("frmAudiometria"), "AtualizaComboEmpresaAudiometria", {qint32(0)}));
        // Only the company refresher reads the company list again.
        QCOMPARE(m_form->cboEmpresaSel()->rowCount(), which == QLatin1String("employee") ? 3 : 4);
        QCOMPARE(MessageBoxes::shown().size(), 0);

        // A stored exam being viewed must not take over the code that was passed. The boxes keep
        // company 1 and employee 2 with their old names, although both lists were read again.
        if (mode == QLatin1String("browsing")) {
            QVERIFY(isBrowsing(m_form));
            QCOMPARE(txt(0), QStringLiteral("1"));
            QCOMPARE(txt(1), QStringLiteral("ALFA ANTIGA"));
            QCOMPARE(txt(3), QStringLiteral("2"));
            QCOMPARE(txt(4), QStringLiteral("BRUNO GUARDADO"));
            QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("ALFA LTDA"));
            // Four entries include the employee added a moment ago, and this holds for both
            // refreshers: the company one reads the employee list again as well.
            QCOMPARE(m_form->cboFuncionarioSel()->rowCount(), 4);
            // Editar and Salvar store the exam as it was.
            m_form->cmdUpdate()->click();
            // The click above started the edit and save() completes it. A refresh that had
            // silently changed a box would reach the table here.
            QVERIFY(save() > 0);
            const QVariantMap row = stored(examIds().first());
            QCOMPARE(row.value(QStringLiteral("empresa_nome")).toString(), QStringLiteral("ALFA ANTIGA"));
            QCOMPARE(row.value(QStringLiteral("funcionario_codigo")).toInt(), 2);
        } else if (which == QLatin1String("company")) {
            // While adding, the company passed in is chosen as if picked from the list, so its
            // code and name fill the boxes.
            QCOMPARE(txt(0), QStringLiteral("4"));
            QCOMPARE(txt(1), QStringLiteral("DELTA LTDA"));
            QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("DELTA LTDA"));
        } else if (which == QLatin1String("employee")) {
            QCOMPARE(txt(3), QStringLiteral("9"));
            QCOMPARE(txt(4), QStringLiteral("NOVO FUNCIONARIO"));
            QCOMPARE(txt(5), QStringLiteral("909"));
            QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("NOVO FUNCIONARIO"));
        } else {
            // Re-reading alone keeps the company being edited chosen.
            QCOMPARE(txt(1), QStringLiteral("ALFA ANTIGA"));
            QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("ALFA LTDA"));
            QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("BRUNO LIMA"));
        }
    }

    // The company and employee windows, when they close, reach this window's refreshers.
    void closingRegisterWindowsReachThisWindow()
    {
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        chooseCompany(Fixture::World::Alfa);
        auto *clientes = qobject_cast<frmClientes *>(
            MenuCommands::openWindow(QStringLiteral("frmClientes"), MenuCommands::Show::Focus));
        QVERIFY(clientes);
        // The company window is moved to company 2 because the record it stands on when it closes
        // is the one handed over. Company 1 is already chosen in the exam, so it would prove
        // nothing.
        QVERIFY(clientes->recordset()->findKey(Fixture::World::Beta));
        clientes->cmdQuit()->click();
        QCoreApplication::processEvents();
        // Closing finishes in two steps. Ordinary events are handled first, then the deferred
        // deletions, which processEvents() does not deliver.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(txt(0), QStringLiteral("2"));
        QCOMPARE(txt(1), QStringLiteral("BETA LTDA"));

        auto *funcionarios = qobject_cast<frmFuncionarios *>(
            MenuCommands::openWindow(QStringLiteral("frmFuncionarios"), MenuCommands::Show::Focus));
        QVERIFY(funcionarios);
        // Employee 2 is loaded for company 2, which the exam form has just received. The employee
        // refresher works within the form's current company, so the two steps cannot be swapped.
        funcionarios->CarregarFuncionario(2, Fixture::World::Beta);
        funcionarios->cmdQuit()->click();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(txt(3), QStringLiteral("2"));
        QCOMPARE(txt(4), QStringLiteral("ELISA MOURA"));
        // Being refreshed from outside must not end the adding that was under way.
        QVERIFY(isAltering(m_form));
    }

    // AbreRegistro narrows the set to one exam, which the toolbar then moves through; during an edit it
    // asks first. The exam history opens an exam through it.
    void abreRegistro()
    {
        for (int i = 1; i <= 3; ++i)
            addExam({{QStringLiteral("funcionario_nome"), QStringLiteral("EXAME %1").arg(i)},
                     {QStringLiteral("empresa_codigo"), 1}, {QStringLiteral("funcionario_codigo"), 1},
                     {QStringLiteral("data_exame"), QDate(2026, 1, i)}});
        // Taken after the inserts, so ids.at(1) is "EXAME 2". The last exam is shown first, and
        // the later change to "EXAME 2" is therefore visible.
        const QList<int> ids = examIds();
        QVERIFY(openWindow());
        toolbar(QStringLiteral("Ultimo"));
        QCOMPARE(txt(4), QStringLiteral("EXAME 3"));

        m_form->cmdUpdate()->click();
        // Answering No must leave the edit going and the set with its three rows: the question
        // comes before the set is narrowed.
        MessageBoxes::answer(MsgResult::No);
        m_form->AbreRegistro(ids.at(1));
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"), ExitQuestion, MsgButtons::YesNo);
        QVERIFY(isAltering(m_form));
        QCOMPARE(m_form->recordset()->recordCount(), 3);

        // From the employee's exam history, by a double click on the exam.
        MessageBoxes::reset();
        // The form is still in the edit that No preserved, so opening from the history raises the
        // question again, and this time the answer is Yes.
        MessageBoxes::answer(MsgResult::Yes);
        GradeLista grid;
        ExamHistory::CarregaGridExames(&grid, 1, 1);
        int line = -1;
        for (int l = 1; l < grid.linhas(); ++l)
            if (grid.chave(l) == ids.at(1))
                line = l;
        QVERIFY(line > 0);
        grid.selecionaLinha(line);
        ExamHistory::gridExames_DblClick(&grid);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QVERIFY(isBrowsing(m_form));
        // The set now holds one row, so first and next have nowhere else to go and "EXAME 2" stays
        // on the screen.
        QCOMPARE(m_form->recordset()->recordCount(), 1);
        QCOMPARE(txt(4), QStringLiteral("EXAME 2"));
        toolbar(QStringLiteral("Primeiro"));
        toolbar(QStringLiteral("Avançar"));
        QCOMPARE(txt(4), QStringLiteral("EXAME 2"));

        // An id no row has leaves the window empty.
        m_form->AbreRegistro(999);
        QCOMPARE(m_form->recordset()->recordCount(), 0);
        QCOMPARE(txt(4), QString());
        QVERIFY(isBrowsing(m_form));
    }

    // The toolbar's search moves this window's own set; activating the window again changes nothing.
    void activationTakesNothingFromTheSearch()
    {
        addExam({{QStringLiteral("funcionario_nome"), QStringLiteral("PRIMEIRO")}});
        addExam({{QStringLiteral("funcionario_nome"), QStringLiteral("SEGUNDO")}});
        QVERIFY(openWindow());
        // An id pointing at the first row is left in the search's shared return value while the
        // window stands on the last row. If activation read that value, the form would jump back
        // to "PRIMEIRO".
        SearchHandoff::RetornoPesquisa1 = QString::number(examIds().first());
        m_form->recordset()->moveLast();
        QCOMPARE(txt(4), QStringLiteral("SEGUNDO"));
        m_form->Form_Activate();
        QCOMPARE(txt(4), QStringLiteral("SEGUNDO"));
    }

    // "&Imprimir" prints the stored exam with the doctor chosen in the list; a new exam not saved yet and a
    // list without a doctor are refused, and nothing is shown.
    void printFromTheWindow()
    {
        QTemporaryDir temp;  // where the audiogram's picture goes
        // The variable has to be set before the print, because the audiogram's picture is written
        // there. The directory is removed when the test ends.
        qputenv("TEMP", QFile::encodeName(temp.path()));
        QVERIFY(openWindow());
        fillRequired();
        QVERIFY(save() > 0);
        // The viewers are searched for on each call rather than kept in a list, as the test
        // deletes them and a stored pointer would outlive its window.
        const auto previews = [this] { return m_main->findChildren<Preview_Crystal *>(); };

        MessageBoxes::reset();
        m_form->cmdImprimir()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(previews().size(), 1);
        QCOMPARE(previews().first()->windowTitle(), QStringLiteral("Audiometria Ocupacional"));
        // The viewer is closed and deleted at once, so the later count of 0 means that the refused
        // print opened nothing.
        previews().first()->close();
        delete previews().first();

        m_form->cmdAdd()->click();
        // A doctor is chosen so that the refusal can only come from the exam not being saved yet.
        QVERIFY(m_form->listMedicos()->setBoundValue(Fixture::World::DrCarlos));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdImprimir()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("Não há dados para imprimir! Clique no botão 'Novo' para preencher o exame!"));
        QVERIFY(isAltering(m_form));
        QCOMPARE(previews().size(), 0);
        m_form->cmdAdd()->click();  // "&Cancelar"
        qunsetenv("TEMP");
    }

    // The logo is the one the settings name when the print is made, not when the window opened: one set
    // afterwards prints, and one emptied afterwards prints no more.
    void printsTheLogoSetNow()
    {
        // Reading the PDF back needs the Poppler tools. Without them the test is skipped with the
        // reason instead of failing.
        if (const QString missing = Pdf::popplerMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QTemporaryDir temp;  // where the audiogram's picture and the PDFs go
        qputenv("TEMP", QFile::encodeName(temp.path()));
        QVERIFY(openWindow());
        fillRequired();
        QVERIFY(save() > 0);
        // The place of the logo is taken from the report's own layout, so moving the image there
        // needs no change here.
        const QRectF area =
            Pdf::elementArea(rptAudiometria::layout(), QStringLiteral("Section2"), QStringLiteral("Image1"));
        // Sets the logo, prints, writes the viewer to a PDF and reports what the logo's area
        // shows. An empty answer means that the logo was found whole. Other answers are short
        // texts, which a failed comparison then displays.
        auto printed = [&](const QString &logo, const QString &name) {
            Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = ?"), {logo});
            m_form->cmdImprimir()->click();
            const QList<Preview_Crystal *> shown = m_main->findChildren<Preview_Crystal *>();
            const QString pdf = temp.filePath(name);
            // Exactly one viewer has to be open and its PDF written before the page is examined.
            // The check runs from left to right, so first() is not called on an empty list.
            const QString seen = shown.size() == 1 && shown.first()->CRViewer->writePdf(pdf) ? Letterhead::wholeLogo(pdf, area)
                                                                                  : QStringLiteral("no viewer");
            // The viewers are removed before returning, because the next call counts them again
            // and would find two.
            for (Preview_Crystal *viewer : shown) {
                viewer->close();
                delete viewer;
            }
            return seen;
        };
        // Both prints come from the same open window: first with a logo set after it opened, then
        // with that logo taken away. A logo remembered at opening would fail the first, one
        // remembered from the first print would fail the second.
        QCOMPARE(printed(Letterhead::recommendedLogo(temp.path()), QStringLiteral("com.pdf")), QString());
        QCOMPARE(printed(QString(), QStringLiteral("sem.pdf")), QStringLiteral("no logo on the page"));
        QCOMPARE(MessageBoxes::shown().size(), 0);
        qunsetenv("TEMP");
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// generates for it is included after the class, where its definition is known.
TALVORA_TEST_MAIN(TestFrmAudiometria)
#include "tst_frmaudiometria.moc"
