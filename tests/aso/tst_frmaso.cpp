// The certificate window: a stored certificate shown exactly as saved, the age, browsing with the toolbar,
// opening by id (the exam history's AbreRegistro and the cash book's hand-off), Novo and Cancelar, deleting,
// the keys and the closing in each mode, the field rules and the buttons of later issues.

#include "aso/frmaso.h"
#include "common/boundchooser.h"
#include "common/esocialevents.h"
#include "common/gridcolours.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "platform/units.h"
#include "esocial/esocial.h"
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

#include <QButtonGroup>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace talvora;
using namespace talvora::test;
using companytest::dataError;
using companytest::isAltering;
using companytest::isBrowsing;
using companytest::leaveField;
using companytest::typeInto;

namespace {

// What the eSocial button answers while no event operations are installed, a state that
// laterButtons brings about.
const QString Notice = QStringLiteral("Esta função ainda não está disponível!");
// Carries the operator name that init gives to Session, so the two must change together. The
// question comes up when closing, or AbreRegistro, would drop an open addition or edit.
const QString ExitQuestion = QStringLiteral("Sr(a). ADMINISTRADOR\nDeseja sair do formulário atual?");
const QString DeleteQuestion = QStringLiteral("Deseja apagar o registro selecionado?");
// The day on which init fixes Clock, written as a date box displays it.
const QString Today = QStringLiteral("17/12/2026");

// Stores the named columns and leaves the others to the database, so a test can show how the
// window treats a certificate that lacks them.
void addCertificate(int id, const QString &funcionario, const QVariant &dataExame, const QVariantMap &more = {})
{
    QVariantMap row{{QStringLiteral("id"), id},
                    {QStringLiteral("funcionario_nome"), funcionario},
                    {QStringLiteral("data_exame"), dataExame}};
    // insert replaces a key that is already present, so an entry of more wins over the three base
    // columns.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    Fixture::insertRow(QStringLiteral("ASO"), row);
}

// Three certificates in an order that is not that of their numbers: 2 has no date and comes first, then 3
// (2024-03-01) and 1 (2024-05-10).
void threeCertificates()
{
    addCertificate(1, QStringLiteral("ANA SOUZA"), QDate(2024, 5, 10),
                   {{QStringLiteral("empresa_codigo"), 1}, {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")}});
    // The invalid QVariant stores Null. That puts this row ahead of the two dated ones, and the
    // window opens on it although its id lies between theirs.
    addCertificate(2, QStringLiteral("SEM DATA"), QVariant());
    // novoAndCancelar starts from this row. It has a doctor, the result APTO and one exam, so a
    // value that is carried over or restored can be told from an empty default.
    addCertificate(3, QStringLiteral("DANIEL ROCHA"), QDate(2024, 3, 1),
                   {{QStringLiteral("empresa_codigo"), 2}, {QStringLiteral("funcionario_codigo"), 1},
                    {QStringLiteral("codigo_medico"), 3}, {QStringLiteral("apto"), 1},
                    {QStringLiteral("exame1_descricao"), QStringLiteral("HEMOGRAMA")}});
}

// Some entries disagree with each other on purpose of the display checks: a description whose risk
// flag is 0, a slot with a date and no description, a description with blanks around it.
// status_esocial and xml_enviado are there for the edit test, where a save must leave both as they
// were.
QVariantMap fullCertificate()
{
    return {
        {QStringLiteral("codigo_medico"), 2},
        {QStringLiteral("empresa_codigo"), 1},
        {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")},
        {QStringLiteral("empresa_cnpj"), QStringLiteral("01.222.333/0001-44")},
        {QStringLiteral("funcionario_codigo"), 3},
        {QStringLiteral("funcionario_nome"), QStringLiteral("CARLA DIAS")},
        {QStringLiteral("documento"), QStringLiteral("123.456.789-00")},
        {QStringLiteral("nascimento"), QDate(1990, 3, 15)},
        {QStringLiteral("setor"), QStringLiteral("PRODUÇÃO")},
        {QStringLiteral("funcao"), QStringLiteral("OPERADORA")},
        {QStringLiteral("tipo_exame"), 4},
        {QStringLiteral("local"), QStringLiteral("SOROCABA")},
        {QStringLiteral("agentes_fisicos"), 1},
        {QStringLiteral("desc_fisicos"), QStringLiteral("RUÍDO")},
        {QStringLiteral("riscos_acidentes"), 0},
        {QStringLiteral("desc_acidentes"), QStringLiteral("GUARDADA SEM A MARCA")},
        {QStringLiteral("agentes_quimicos"), 1},
        {QStringLiteral("desc_quimicos"), QStringLiteral("SOLVENTES")},
        {QStringLiteral("riscos_psico"), 1},
        {QStringLiteral("desc_psico"), QStringLiteral("METAS")},
        {QStringLiteral("peso"), QStringLiteral("70 kg")},
        {QStringLiteral("PA"), QStringLiteral("12x8")},
        {QStringLiteral("pulmao"), QStringLiteral("NORMAL")},
        {QStringLiteral("abdomen"), QStringLiteral("FLÁCIDO")},
        {QStringLiteral("coluna"), QStringLiteral("1")},
        {QStringLiteral("mmii"), QStringLiteral("1")},
        {QStringLiteral("exame_branco"), QStringLiteral("0")},
        {QStringLiteral("historia_ocupacional"), QStringLiteral("TRABALHOU\nEM DOIS LUGARES")},
        {QStringLiteral("conclusao"), QStringLiteral("SEM ALTERAÇÕES")},
        {QStringLiteral("apto"), 1},
        {QStringLiteral("Resultado_Branco"), 0},
        {QStringLiteral("trabalho_altura"), 1},
        {QStringLiteral("exame1_descricao"), QStringLiteral("AUDIOMETRIA")},
        {QStringLiteral("exame1_data"), QDate(2024, 5, 2)},
        {QStringLiteral("exame2_descricao"), QStringLiteral(" HEMOGRAMA ")},
        {QStringLiteral("exame3_data"), QDate(2024, 5, 3)},
        {QStringLiteral("exame4_descricao"), QStringLiteral("ACUIDADE VISUAL")},
        {QStringLiteral("exame4_data"), QDate(2024, 5, 4)},
        {QStringLiteral("exame5_descricao"), QStringLiteral("GLICEMIA")},
        {QStringLiteral("valor_exame"), 1234.5},
        {QStringLiteral("med_coordenador"), QStringLiteral("DRA. BEATRIZ")},
        {QStringLiteral("status_esocial"), QStringLiteral("Transmitido")},
        {QStringLiteral("xml_enviado"), QStringLiteral("<eSocial/>")},
    };
}

} // namespace

class TestFrmASO : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // Turns null by itself when the window is destroyed, which the closing tests bring about.
    // m_main has no such guard and is reset in cleanup.
    QPointer<frmASO> m_form;

    // The session comes first because openSession fills m_main. A null result, from a failed
    // session or a window of another class, lets the QVERIFY of the caller stop the test.
    frmASO *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmASO *>(MenuCommands::openWindow(QStringLiteral("frmASO"), MenuCommands::Show::Focus));
        return m_form;
    }

    // Line edits and memos share one numbering: 15 is a line edit and 25 a memo, and both are read
    // here.
    QString txt(int index) const { return m_form->fieldText(index); }
    // displayText includes the mask, so an untouched date box reads as frmASO::EmptyDate and not
    // as an empty string.
    QString date(int index) const { return m_form->MaskEdBox1(index)->displayText(); }
    // Taken from the recordset, not from the screen. Tests therefore compare it together with a
    // box, which shows that the window followed the move.
    int shownId() const { return m_form->recordset()->value(QStringLiteral("id")).toInt(); }

    // Boxes 0 to 5 are findings and 6 is "Deixar em Branco". A result of {6} means left blank,
    // while an empty list means that no box is ticked.
    QList<int> checkedExams() const
    {
        QList<int> on;
        for (int i = 0; i < 7; ++i)
            if (m_form->chkExame(i)->isChecked())
                on << i;
        return on;
    }
    // Ticked risks in ascending order. The tests pair risk 0 with description 17, risk 2 with 28
    // and risk 7 with 34.
    QList<int> checkedRisks() const
    {
        QList<int> on;
        for (int i = 0; i < 8; ++i)
            if (m_form->chkRiscos(i)->isChecked())
                on << i;
        return on;
    }
    // -1 means that no kind is chosen. That is the state after Novo, and also what a stored kind
    // outside 0 to 5 leads to.
    int chosenKind() const
    {
        for (int i = 0; i < 6; ++i)
            if (m_form->optExames(i)->isChecked())
                return i;
        return -1;
    }
    // 0 is APTO, 1 INAPTO and 2 EM BRANCO; -1 means that none is chosen.
    int chosenResult() const
    {
        for (int i = 0; i < 3; ++i)
            if (m_form->optApto(i)->isChecked())
                return i;
        return -1;
    }

    // Calls the click handler directly with the key of a button. The key must be spelt as the
    // toolbar knows it, such as "Ultimo" without an accent.
    void toolbar(const QString &key) { m_main->toolbarPadrao()->ToolbarPadrao_ButtonClick(key); }


    // A new certificate that passes every check: doctor 3, ALFA's CARLA DIAS, as the choosers fill them.
    void fillNew()
    {
        // cmdAdd and cmdUpdate have two roles each. While browsing they start an addition or an
        // edit; while altering, cmdAdd cancels and cmdUpdate saves. The mode before a click
        // therefore decides what the click does, and the tests check it on both sides.
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        QVERIFY(m_form->listMedicos()->setBoundValue(Fixture::World::DrCarlos));
        // Code, name and document go straight into their boxes, past the two lists. The exam date
        // and the place are not set here, because Novo has already put today and CAMPINAS in them.
        m_form->setFieldText(14, QStringLiteral("1"));
        m_form->setFieldText(12, QStringLiteral("ALFA LTDA"));
        m_form->setFieldText(32, QStringLiteral("01.222.333/0001-44"));
        m_form->setFieldText(10, QStringLiteral("3"));
        m_form->setFieldText(13, QStringLiteral("CARLA DIAS"));
        m_form->setFieldText(11, QStringLiteral("123.456.789-00"));
        m_form->MaskEdBox1(8)->setText(QStringLiteral("15/03/1990"));
        // Novo leaves the kind unchosen, and a save without one is refused.
        m_form->optExames(4)->setChecked(true);
    }

    // Saves with the success message answered; the id of the row the set stays on.
    QVariantMap saveAndRead()
    {
        // Boxes of earlier steps are dropped so that the success message is box 0. Its answer has
        // to be queued before the click that shows it.
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        // Still altering means that the save was refused. The empty map lets the caller stop at
        // row.isEmpty() instead of comparing columns of a row that was not written.
        if (!isBrowsing(m_form))
            return {};
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("ASO salvo com sucesso!"));
        // The tests never choose the id of a new certificate, so it is taken from the recordset
        // after the save. The row is then read from the table, which shows what was stored and not
        // what the window still holds.
        const int id = shownId();
        return Fixture::storedRow(QStringLiteral("ASO"), {{QStringLiteral("id"), id}});
    }

    // -1 cannot be a real count, so a query without a result row is not mistaken for an empty
    // table.
    static int certificateCount()
    {
        QSqlQuery q = Database::run(QStringLiteral("SELECT COUNT(*) FROM ASO"));
        return Database::next(q) ? Database::readValue(q, 0).toInt() : -1;
    }

private slots:
    // QtTest treats rows added here as global data: the test functions below are run for each of
    // them, combined with the rows of their own.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        // On this day CARLA DIAS, born 15/03/1990, is 36. It is also the date that Novo proposes
        // and that a newly ticked "Pago?" stores.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        // Has to follow createStartingDatabase, whose row it changes. Novo proposes this city as
        // the place of the exam, which is where CAMPINAS in the tests comes from.
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET cidade = 'CAMPINAS'"));
        Fixture::buildWorld();
    }

    void cleanup()
    {
        closeSession();
        m_main = nullptr;
    }

    // From the menu: the window browses the certificate with the earliest exam date (the undated first),
    // its inputs disabled; the set holds the list columns alone.
    void opensOnTheEarliestCertificate()
    {
        threeCertificates();
        QVERIFY(openSession(m_main));
        // Goes through the menu command instead of openWindow(), so the link from the menu entry
        // to this window is covered too.
        QVERIFY(MenuCommands::run(QStringLiteral("mnFinanceiro_15")));
        m_form = qobject_cast<frmASO *>(m_main->childWindow(QStringLiteral("frmASO")));
        QVERIFY(m_form);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Atestado de saúde ocupacional - ASO"));
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(shownId(), 2);
        QCOMPARE(txt(13), QStringLiteral("SEM DATA"));
        QCOMPARE(m_form->SSTab1()->currentIndex(), 0);
        QStringList tabs;
        for (int i = 0; i < m_form->SSTab1()->count(); ++i)
            tabs << m_form->SSTab1()->tabText(i);
        QCOMPARE(tabs, (QStringList{QStringLiteral("Tipos de Exame:"), QStringLiteral("&Riscos Ocupacionais"),
                                    QStringLiteral("*Exames Complementares"), QStringLiteral("Exame Físico"),
                                    QStringLiteral("&Historia/ Conclusão")}));
        const auto rs = m_form->recordset();
        // The set holds five columns with id first, and a certificate's other values are reached
        // as detail columns. desc_psico is one of them; xml_enviado is deliberately absent from
        // that list.
        QCOMPARE(rs->fieldCount(), 5);
        QCOMPARE(rs->fieldName(0).toLower(), QStringLiteral("id"));
        QVERIFY(!rs->detailColumns().contains(QStringLiteral("xml_enviado"), Qt::CaseInsensitive));
        QVERIFY(rs->detailColumns().contains(QStringLiteral("desc_psico"), Qt::CaseInsensitive));
        // One or two controls of each kind stand for their group: text, memo, date, list, radio
        // button, check box and button. The object name is the failure message because the loop
        // gives every control the same source position.
        for (QWidget *w : std::initializer_list<QWidget *>{m_form->txtFields(1), m_form->txtMemo(25), m_form->MaskEdBox1(9),
                                                           m_form->listMedicos(), m_form->cboEmpresaSel(),
                                                           m_form->optApto(0), m_form->chkPago(), m_form->chkRiscos(6),
                                                           m_form->cmdAdicionarExame()})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(m_form->cmdDelete()->isEnabled());
        QVERIFY(m_form->cmdGerarXMLESocial()->isEnabled());
        // The age box never takes input, the code boxes are the choosers' to fill.
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        QVERIFY(!m_form->txtFields(0)->isEnabled());
        QVERIFY(m_form->txtFields(14)->isReadOnly());
        QVERIFY(m_form->txtFields(10)->isReadOnly());
        QVERIFY(m_form->txtFields(1)->isEnabled());
        QVERIFY(m_form->cboFuncionarioSel()->isEnabled());
        // Box 12 holds the company name that gets saved, while the user works with cboEmpresaSel.
        // The save checks follow the same split: they test box 12 and put the focus on the list.
        QVERIFY(!m_form->txtFields(12)->isVisibleTo(m_form));
        QVERIFY(!m_form->findChild<QWidget *>(QStringLiteral("cmdPesquisaEmpresa"))->isVisibleTo(m_form));
        // A QLineEdit limit also cuts text that is set from code, so a stored value longer than
        // its limit would be shown shortened. The limits therefore matter for display as well as
        // for typing.
        QCOMPARE(m_form->txtFields(32)->maxLength(), 20);
        QCOMPARE(m_form->txtFields(33)->maxLength(), 30);
        QCOMPARE(m_form->txtFields(11)->maxLength(), 20);
        QCOMPARE(m_form->txtFields(5)->maxLength(), 100);
        // Cancels the edit begun above. The toolbar checks below need the window browsing again.
        m_form->cmdAdd()->click();
        QVERIFY(isBrowsing(m_form));

        // The toolbar moves in the window's order and shows each certificate.
        toolbar(QStringLiteral("Avançar"));
        // One step from the undated certificate 2 leads to 3, dated 01/03/2024, and the last is 1,
        // dated 10/05/2024. Ordering by id would give 3 as the last.
        QCOMPARE(shownId(), 3);
        QCOMPARE(txt(13), QStringLiteral("DANIEL ROCHA"));
        QCOMPARE(date(9), QStringLiteral("01/03/2024"));
        toolbar(QStringLiteral("Ultimo"));
        QCOMPARE(shownId(), 1);
        QCOMPARE(txt(12), QStringLiteral("ALFA LTDA"));
        // The list is checked by its bound code, so this shows a chosen row and not merely a
        // matching text.
        QCOMPARE(m_form->cboEmpresaSel()->boundValue().toInt(), 1);
    }

    // Every column in its box, as stored; the company and the employee chosen in the lists; the grid lists the
    // occupied slots in slot order.
    void showsACertificateAsStored()
    {
        // The map holds funcionario_nome as well, with the same value as the argument; the exam
        // date comes from the argument alone.
        addCertificate(7, QStringLiteral("CARLA DIAS"), QDate(2024, 5, 10), fullCertificate());
        QVERIFY(openWindow());
        QCOMPARE(m_form->listMedicos()->currentText(), QStringLiteral("DRA. BEATRIZ"));
        QCOMPARE(txt(14), QStringLiteral("1"));
        QCOMPARE(txt(12), QStringLiteral("ALFA LTDA"));
        QCOMPARE(txt(32), QStringLiteral("01.222.333/0001-44"));
        QCOMPARE(txt(10), QStringLiteral("3"));
        QCOMPARE(txt(13), QStringLiteral("CARLA DIAS"));
        QCOMPARE(txt(11), QStringLiteral("123.456.789-00"));
        QCOMPARE(date(8), QStringLiteral("15/03/1990"));
        // The age today, not on the exam date.
        QCOMPARE(txt(0), QStringLiteral("36 anos"));
        QCOMPARE(txt(15), QStringLiteral("PRODUÇÃO"));
        QCOMPARE(txt(1), QStringLiteral("OPERADORA"));
        QCOMPARE(chosenKind(), 4);
        // The accident flag is 0, so its box is missing here, yet text 31 below still appears.
        // Filling the window must not apply the rule that an unticked risk empties its
        // description, or this stored text would vanish from the display and be lost at the next
        // save.
        QCOMPARE(checkedRisks(), (QList<int>{0, 2, 7}));
        QCOMPARE(txt(17), QStringLiteral("RUÍDO"));
        QCOMPARE(txt(31), QStringLiteral("GUARDADA SEM A MARCA"));
        QCOMPARE(txt(28), QStringLiteral("SOLVENTES"));
        QCOMPARE(txt(34), QStringLiteral("METAS"));
        QCOMPARE(txt(18), QStringLiteral("70 kg"));
        QCOMPARE(txt(20), QStringLiteral("12x8"));
        QCOMPARE(txt(23), QStringLiteral("NORMAL"));
        QCOMPARE(txt(26), QStringLiteral("FLÁCIDO"));
        QCOMPARE(txt(25), QStringLiteral("TRABALHOU\nEM DOIS LUGARES"));
        QCOMPARE(txt(27), QStringLiteral("SEM ALTERAÇÕES"));
        // coluna is box 0 and mmii box 2. exame_branco is stored as "0", so box 6 stays clear and
        // the findings survive.
        QCOMPARE(checkedExams(), (QList<int>{0, 2}));
        QCOMPARE(chosenResult(), 0);
        QVERIFY(m_form->chkTrabalhoAltura()->isChecked());
        QVERIFY(!m_form->chkTrabalhoConfinado()->isChecked());
        QCOMPARE(date(9), QStringLiteral("10/05/2024"));
        QCOMPARE(txt(33), QStringLiteral("SOROCABA"));
        // 1234.5 is shown with a dot for thousands, a comma for decimals and always two decimal
        // places.
        QCOMPARE(txt(16), QStringLiteral("1.234,50"));
        QVERIFY(!m_form->chkPago()->isChecked());
        QCOMPARE(m_form->cboEmpresaSel()->currentText(), QStringLiteral("ALFA LTDA"));
        // The employee list is filled for the company of the certificate. A certificate without a
        // company leaves it with no rows, as the null row of displayRules shows.
        QCOMPARE(m_form->cboFuncionarioSel()->rowCount(), 3);
        QCOMPARE(m_form->cboFuncionarioSel()->currentText(), QStringLiteral("CARLA DIAS"));

        // The slots: 1, 2, 4 and 5 are listed (3 holds a date without a description).
        QTableWidget *grid = m_form->grdExamesComplementares();
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Nº"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Exame"));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Data"));
        // The first column numbers the rows from 1 to 4, while slotOfRow gives the exam slot
        // behind each. The third row shows 3 but belongs to slot 4, so anything that leads from a
        // row back to its columns has to go through slotOfRow.
        const QList<int> expectedSlots{1, 2, 4, 5};
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(grid->item(r, 0)->text(), QString::number(r + 1));
            QCOMPARE(m_form->slotOfRow(r), expectedSlots.at(r));
            const QColor background = grid->item(r, 1)->background().color();
            // r counts from 0, so an odd r is the second or fourth row, the ones that carry the
            // even-row colour.
            if (r % 2 == 1) {
                QCOMPARE(background, GridColours::evenRow());
                QCOMPARE(grid->item(r, 2)->background().color(), GridColours::evenRow());
            } else {
                QVERIFY(background != GridColours::evenRow());
            }
        }
        // The description keeps the blanks around it, and a missing date is shown as the empty
        // mask instead of an empty cell.
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral(" HEMOGRAMA "));
        QCOMPARE(grid->item(1, 2)->text(), frmASO::EmptyDate);
        QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("ACUIDADE VISUAL"));
        QCOMPARE(grid->item(2, 2)->text(), QStringLiteral("04/05/2024"));
        QCOMPARE(grid->currentRow(), 0);
        // The current cell is in the description column and the selection spans columns 1 to 2.
        // The number column stays outside it.
        QCOMPARE(grid->currentColumn(), 1);
        QCOMPARE(grid->selectedRanges().size(), 1);
        QCOMPARE(grid->selectedRanges().first().leftColumn(), 1);
        QCOMPARE(grid->selectedRanges().first().rightColumn(), 2);
        // A click selects the whole exam, whichever cell it hit.
        m_form->SSTab1()->setCurrentIndex(2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 0)).center());
        QCOMPARE(grid->currentRow(), 2);
        QCOMPARE(grid->selectedRanges().size(), 1);
        QCOMPARE(grid->selectedRanges().first().topRow(), 2);
        QCOMPARE(grid->selectedRanges().first().leftColumn(), 1);
        QCOMPARE(grid->selectedRanges().first().rightColumn(), 2);

        // Moving to another certificate shows its exams, and only those.
        addCertificate(8, QStringLiteral("OUTRO"), QDate(2024, 6, 1), {{QStringLiteral("exame2_descricao"), QStringLiteral("RAIO X")}});
        // The row was inserted without the recordset knowing, so the set has to be read again
        // before the toolbar can reach it.
        m_form->recordset()->requery();
        toolbar(QStringLiteral("Ultimo"));
        QCOMPARE(shownId(), 8);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("RAIO X"));
        // Certificate 7 had slot 1 in the first row. Here the first row belongs to slot 2, so the
        // mapping was rebuilt along with the grid.
        QCOMPARE(m_form->slotOfRow(0), 2);
    }

    // The display rules one by one, from rows that hold only what the rule needs.
    void displayRules_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("rule");

        // The map is empty, so the certificate has just its id, name and exam date.
        QTest::newRow("null row") << QVariantMap{} << "null";
        // apto is 1 as well, but Resultado_Branco takes precedence. Both permissions must stay
        // ticked, although clicking EM BRANCO during an edit clears them.
        QTest::newRow("em branco with both permissions")
            << QVariantMap{{QStringLiteral("Resultado_Branco"), 1}, {QStringLiteral("apto"), 1},
                           {QStringLiteral("trabalho_altura"), 1}, {QStringLiteral("trabalho_confinado"), 1}}
            << "emBranco";
        QTest::newRow("inapto") << QVariantMap{{QStringLiteral("Resultado_Branco"), 0}, {QStringLiteral("apto"), 0}}
                                << "inapto";
        QTest::newRow("exame_branco with findings")
            << QVariantMap{{QStringLiteral("coluna"), QStringLiteral("1")}, {QStringLiteral("mmss"), QStringLiteral("1")},
                           {QStringLiteral("exame_branco"), QStringLiteral("1")}}
            << "exameBranco";
        QTest::newRow("findings without blank")
            << QVariantMap{{QStringLiteral("tremor"), QStringLiteral("1")}, {QStringLiteral("exame_branco"), QStringLiteral("0")}}
            << "findings";
        // There are six kinds, 0 to 5. A stored 7 leaves every option clear and must not raise an
        // error box.
        QTest::newRow("kind outside 0 to 5") << QVariantMap{{QStringLiteral("tipo_exame"), 7}} << "kind";
        QTest::newRow("fee of 0") << QVariantMap{{QStringLiteral("valor_exame"), 0}} << "fee";
        QTest::newRow("paid") << QVariantMap{{QStringLiteral("data_pagamento"), QDate(2024, 6, 1)},
                                             {QStringLiteral("valor_exame"), 80}}
                              << "paid";
        QTest::newRow("no birth date") << QVariantMap{{QStringLiteral("documento"), QStringLiteral("111.222.333-44")}}
                                       << "noBirth";
    }
    void displayRules()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QString, rule);
        addCertificate(5, QStringLiteral("FULANO"), QDate(2024, 1, 2), row);
        QVERIFY(openWindow());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        if (rule == QLatin1String("null")) {
            QCOMPARE(txt(1), QString());
            QCOMPARE(txt(0), QString());
            QCOMPARE(date(8), frmASO::EmptyDate);
            QCOMPARE(date(0), frmASO::EmptyDate);
            QCOMPARE(chosenKind(), -1);
            QCOMPARE(checkedRisks(), QList<int>());
            // No finding and no exame_branco stored: "Deixar em Branco" is ticked. The "findings"
            // row stores a 0 there and has box 6 clear.
            QCOMPARE(checkedExams(), QList<int>{6});
            QCOMPARE(chosenResult(), 1);  // INAPTO (a)
            QVERIFY(!m_form->chkPago()->isChecked());
            QCOMPARE(txt(16), QString());
            QCOMPARE(m_form->cboEmpresaSel()->currentIndex(), -1);
            QCOMPARE(m_form->cboFuncionarioSel()->rowCount(), 0);
            // Without exams the grid keeps one row. Slots count from 1, so slot 0 marks that row
            // as belonging to none.
            QCOMPARE(m_form->grdExamesComplementares()->rowCount(), 1);
            QCOMPARE(m_form->slotOfRow(0), 0);
        } else if (rule == QLatin1String("emBranco")) {
            QCOMPARE(chosenResult(), 2);
            QVERIFY(m_form->chkTrabalhoAltura()->isChecked());
            QVERIFY(m_form->chkTrabalhoConfinado()->isChecked());
        } else if (rule == QLatin1String("inapto")) {
            QCOMPARE(chosenResult(), 1);
        } else if (rule == QLatin1String("exameBranco")) {
            // "Deixar em Branco" is set after the findings and clears them.
            QCOMPARE(checkedExams(), QList<int>{6});
        } else if (rule == QLatin1String("findings")) {
            QCOMPARE(checkedExams(), QList<int>{4});
        } else if (rule == QLatin1String("kind")) {
            QCOMPARE(chosenKind(), -1);
        } else if (rule == QLatin1String("fee")) {
            // A stored 0 is shown as an amount, while Null leaves the box empty, as the null row
            // shows. Saving an empty box stores 0, so the difference does not outlast a save.
            QCOMPARE(txt(16), QStringLiteral("0,00"));
        } else if (rule == QLatin1String("paid")) {
            QVERIFY(m_form->chkPago()->isChecked());
            QCOMPARE(txt(16), QStringLiteral("80,00"));
            // "Pago?" is the one trace of the payment in the window. No line edit may show its
            // date, and the object name in the message tells which one did.
            for (QLineEdit *e : m_form->findChildren<QLineEdit *>())
                QVERIFY2(!e->displayText().contains(QStringLiteral("01/06/2024")), qPrintable(e->objectName()));
        } else if (rule == QLatin1String("noBirth")) {
            QCOMPARE(txt(11), QStringLiteral("111.222.333-44"));
            QCOMPARE(date(8), frmASO::EmptyDate);
            // The age is worked out from the birth date, so without one the box stays empty and
            // does not read "0 anos".
            QCOMPARE(txt(0), QString());
        }
    }

    void calculaIdade_data()
    {
        QTest::addColumn<QDate>("nascimento");
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<int>("idade");
        // In a common year a birthday on 29 February counts from the 28th: 2023 - 2000 is already
        // 23 on that day. 2024 has a 29th, so the 28th is still a day early and gives 24 - 1 = 23.
        QTest::newRow("29 Feb, 28 Feb of a common year") << QDate(2000, 2, 29) << QDate(2023, 2, 28) << 23;
        QTest::newRow("29 Feb, 28 Feb of a leap year") << QDate(2000, 2, 29) << QDate(2024, 2, 28) << 23;
        QTest::newRow("29 Feb, 29 Feb") << QDate(2000, 2, 29) << QDate(2024, 2, 29) << 24;
        QTest::newRow("29 Feb, 1 Mar of a common year") << QDate(2000, 2, 29) << QDate(2023, 3, 1) << 23;
        // 2100 can be divided by 100 but not by 400, so it has no 29 February and the birthday
        // counts on the 28th: 2100 - 2000 = 100.
        QTest::newRow("29 Feb, 28 Feb 2100 (not leap)") << QDate(2000, 2, 29) << QDate(2100, 2, 28) << 100;
        QTest::newRow("15 Mar, the day before") << QDate(1990, 3, 15) << QDate(2024, 3, 14) << 33;
        QTest::newRow("15 Mar, the birthday") << QDate(1990, 3, 15) << QDate(2024, 3, 15) << 34;
        // The result is not held at 0. 2024 - 2030 is -6, and nothing more is taken off because 1
        // January has passed by 15 March.
        QTest::newRow("after today") << QDate(2030, 1, 1) << QDate(2024, 3, 15) << -6;
    }
    void calculaIdade()
    {
        QFETCH(QDate, nascimento);
        QFETCH(QDate, hoje);
        QFETCH(int, idade);
        QCOMPARE(int(frmASO::idadeEm(nascimento, hoje)), idade);
        // idadeEm is given the day, whereas CalculaIdade takes it from Clock, so the clock has to
        // be moved before that call. init fixes it again for the next data row.
        Clock::setFixed(QDateTime(hoje, QTime(8, 0)));
        QCOMPARE(int(frmASO::CalculaIdade(nascimento)), idade);
    }

    // Novo keeps the doctor and the result of the row shown, dates today and places at the clinic's city,
    // ticks "Deixar em Branco"; Cancelar gives back the row shown before.
    void novoAndCancelar()
    {
        threeCertificates();
        QVERIFY(openWindow());
        toolbar(QStringLiteral("Avançar"));
        QCOMPARE(shownId(), 3);
        QCOMPARE(m_form->listMedicos()->currentText(), QStringLiteral("DR. CARLOS"));
        QCOMPARE(chosenResult(), 0);
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        // The recordset has a mode of its own. It must be in Add as well, since the save goes
        // through it and the buttons alone would not prove it.
        QCOMPARE(m_form->recordset()->editMode(), Recordset::EditMode::Add);
        QCOMPARE(m_form->listMedicos()->currentText(), QStringLiteral("DR. CARLOS"));
        QCOMPARE(chosenResult(), 0);
        QCOMPARE(date(9), Today);
        QCOMPARE(txt(33), QStringLiteral("CAMPINAS"));
        QCOMPARE(checkedExams(), QList<int>{6});
        QCOMPARE(txt(13), QString());
        QCOMPARE(txt(16), QString());
        QCOMPARE(chosenKind(), -1);
        QCOMPARE(m_form->grdExamesComplementares()->rowCount(), 1);
        QVERIFY(m_form->txtFields(1)->isEnabled());
        QCOMPARE(QApplication::focusWidget(), m_form->listMedicos());
        // The toolbar does not move during an addition.
        toolbar(QStringLiteral("Primeiro"));
        QCOMPARE(date(9), Today);

        m_form->cmdAdd()->click();
        QVERIFY(isBrowsing(m_form));
        // The addition started from certificate 3, so cancelling must return there and not to the
        // first row. Name, date and exam grid are compared because Novo had replaced them all.
        QCOMPARE(shownId(), 3);
        QCOMPARE(txt(13), QStringLiteral("DANIEL ROCHA"));
        QCOMPARE(date(9), QStringLiteral("01/03/2024"));
        QCOMPARE(m_form->grdExamesComplementares()->item(0, 1)->text(), QStringLiteral("HEMOGRAMA"));
        QVERIFY(!m_form->txtFields(1)->isEnabled());
        // Neither starting the addition nor cancelling it may write a row.
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM ASO")), QList<int>{3});

        // Editar puts the focus on the company list; Cancelar shows the stored row again.
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        typeInto(m_form->txtFields(15), QStringLiteral("MUDADO"));
        m_form->cmdAdd()->click();
        QVERIFY(isBrowsing(m_form));
        // Certificate 3 has no setor stored, so an empty box is the stored value and shows that
        // MUDADO was dropped.
        QCOMPARE(txt(15), QString());
    }

    // The remaining certificate after a deletion: the next one, or the new last one, or none.
    void deletes_data()
    {
        QTest::addColumn<int>("certificates");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("shownAfter");
        // 0 in the last column stands for no certificate left; it is not an id.
        QTest::newRow("the only") << 1 << 0 << 0;
        // The order is 2, 3, 1. One move reaches 3, and deleting it leaves 1 as the next. Two
        // moves reach 1, which is last, so deleting it falls back to 3.
        QTest::newRow("a middle one") << 3 << 1 << 1;
        QTest::newRow("the last") << 3 << 2 << 3;
    }
    void deletes()
    {
        QFETCH(int, certificates);
        QFETCH(int, moves);
        QFETCH(int, shownAfter);
        if (certificates == 1)
            addCertificate(2, QStringLiteral("UNICO"), QDate(2024, 1, 1));
        else
            threeCertificates();
        QVERIFY(openWindow());
        for (int i = 0; i < moves; ++i)
            toolbar(QStringLiteral("Avançar"));
        const int victim = shownId();
        // The answers are used in the order they are queued: Yes for the question, then Ok for the
        // notice that the record is gone.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."), DeleteQuestion, MsgButtons::YesNo);
        expectBox(1, MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("Registro excluído com sucesso!"));
        QVERIFY(TestDb::integers(QStringLiteral("SELECT id FROM ASO WHERE id = ?"), {victim}).isEmpty());
        QVERIFY(isBrowsing(m_form));
        if (shownAfter == 0) {
            QCOMPARE(m_form->recordset()->recordCount(), 0);
            QCOMPARE(txt(13), QString());
            // With no certificate left there is nothing to delete and the boxes stay disabled.
            QVERIFY(!m_form->cmdDelete()->isEnabled());
            QVERIFY(!m_form->txtFields(1)->isEnabled());
        } else {
            QCOMPARE(shownId(), shownAfter);
            // The box is compared with the recordset's own value, so a window that moved on but
            // still showed the deleted employee would fail.
            QCOMPARE(txt(13), m_form->recordset()->value(QStringLiteral("funcionario_nome")).toString());
        }
        // No answers it.
        if (shownAfter != 0) {
            MessageBoxes::answer(MsgResult::No);
            m_form->cmdDelete()->click();
            // One deletion has been made, so a refused second one must leave the count at 2 of 3.
            QCOMPARE(m_form->recordset()->recordCount(), certificates - 1);
        }
    }

    // An empty table: cleared and disabled; Editar does nothing; Apagar asks and then reports the missing row.
    void anEmptyTable()
    {
        QVERIFY(openWindow());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(txt(13), QString());
        QCOMPARE(date(9), frmASO::EmptyDate);
        QCOMPARE(m_form->cboEmpresaSel()->currentIndex(), -1);
        QVERIFY(!m_form->txtFields(1)->isEnabled());
        // Editar needs a current row. Without one the window stays browsing and raises no message.
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(MessageBoxes::shown().size(), 0);
        MessageBoxes::answer(MsgResult::No);
        // The question comes before the look at the current row, so answering No ends it with one
        // box and no error.
        m_form->cmdDelete()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        // The boxes are not reset in between. The refused question was box 0, so this second
        // attempt begins at 1.
        expectBox(1, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."), DeleteQuestion, MsgButtons::YesNo);
        expectBox(2, MsgIcon::Critical, QString(), dataError(3021, QStringLiteral("Não há registro atual.")));
    }

    // AbreRegistro narrows the set to that certificate, for the toolbar too; during an edit it asks first.
    void abreRegistro()
    {
        threeCertificates();
        QVERIFY(openWindow());
        // Called by method name, as a window that does not know the class frmASO would do. The
        // argument is given as qint32 because the type is part of what a call by name has to
        // match.
        QVERIFY(WindowCalls::call(m_form, "AbreRegistro", {qint32(1)}));
        QCOMPARE(m_form->recordset()->recordCount(), 1);
        QCOMPARE(shownId(), 1);
        QCOMPARE(txt(13), QStringLiteral("ANA SOUZA"));
        // The set now holds one row, so first and next both stay on it. Merely moving to the row
        // would let the toolbar wander off to the others.
        toolbar(QStringLiteral("Primeiro"));
        toolbar(QStringLiteral("Avançar"));
        QCOMPARE(shownId(), 1);
        QCOMPARE(txt(13), QStringLiteral("ANA SOUZA"));

        // While editing: No leaves the edit and what was typed.
        m_form->cmdUpdate()->click();
        typeInto(m_form->txtFields(15), QStringLiteral("DIGITADO"));
        MessageBoxes::answer(MsgResult::No);
        // The question has to come before anything is touched: after No the mode, the typed text
        // and the current row are as they were.
        m_form->AbreRegistro(3);
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"), ExitQuestion, MsgButtons::YesNo);
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(15), QStringLiteral("DIGITADO"));
        QCOMPARE(shownId(), 1);
        // Yes cancels it and opens the certificate.
        MessageBoxes::answer(MsgResult::Yes);
        m_form->AbreRegistro(3);
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(shownId(), 3);
        QCOMPARE(txt(13), QStringLiteral("DANIEL ROCHA"));
        // DIGITADO must not carry over to the certificate that was opened. Certificate 3 has no
        // setor, so the box is empty.
        QCOMPARE(txt(15), QString());
        QVERIFY(!m_form->txtFields(15)->isEnabled());
        // The edit has to be cancelled in the recordset too, not just on the screen. Otherwise a
        // change would stay pending on a set that has been replaced.
        QVERIFY(!m_form->recordset()->isPending());
        // An id that no certificate has leaves an empty set.
        m_form->AbreRegistro(99);
        QCOMPARE(m_form->recordset()->recordCount(), 0);
        QCOMPARE(txt(13), QString());
    }

    // The hand-off of a certificate's id: from the cash book with leading zeros and from the toolbar's search;
    // it waits while an addition or edit is open.
    void handOff()
    {
        threeCertificates();
        QVERIFY(openWindow());
        // The id arrives as text and is compared as a number: "00001" opens certificate 1.
        SearchHandoff::RetornoPesquisa1 = QStringLiteral("00001");
        m_form->Form_Activate();
        QCOMPARE(shownId(), 1);
        QCOMPARE(txt(13), QStringLiteral("ANA SOUZA"));
        // Emptied once it has been used. If it stayed, the next activation would open the same
        // certificate again over whatever the user had moved to.
        QVERIFY(SearchHandoff::RetornoPesquisa1.isEmpty());

        m_form->cmdUpdate()->click();
        SearchHandoff::RetornoPesquisa1 = QStringLiteral("3");
        // During an edit the id is neither used nor cleared, so activating the window cannot throw
        // away the work in progress.
        m_form->Form_Activate();
        QCOMPARE(shownId(), 1);
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QStringLiteral("3"));
        m_form->cmdAdd()->click();
        // After the cancel the id is still waiting, and the next activation takes it.
        m_form->Form_Activate();
        QCOMPARE(shownId(), 3);
        QCOMPARE(txt(13), QStringLiteral("DANIEL ROCHA"));
        QCOMPARE(SearchHandoff::TipoPesquisa, qint16(0));

        // The toolbar's search shares the set: the certificate picked there comes back by its id.
        toolbar(QStringLiteral("Procurar"));
        QWidget *search = m_main->childWindow(QStringLiteral("frmPesquisa"));
        QVERIFY(search);
        // The search works on the same recordset, so moving it stands for choosing the first row
        // there. The window behind follows at once, before the search is closed.
        m_form->recordset()->moveTo(0);
        QCOMPARE(txt(13), QStringLiteral("SEM DATA"));
        // Closing the search hands the id back and activates the window again, which takes it.
        QTest::keyClick(search, Qt::Key_Escape);
        // The activation that takes the id comes through the event loop, so pending events are
        // processed before the result is checked.
        QCoreApplication::processEvents();
        QVERIFY(SearchHandoff::RetornoPesquisa1.isEmpty());
        QCOMPARE(shownId(), 2);
        QCOMPARE(txt(13), QStringLiteral("SEM DATA"));
    }

    // Esc and closing in each mode.
    void escAndClosing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("answer");  // the exit question's answer, -1 when none is asked
        QTest::addColumn<bool>("closes");
        QTest::newRow("browsing, Esc") << "browse" << "esc" << -1 << true;
        // Esc depends on where the focus is. In the doctor list it just cancels, so the window
        // stays open; in a text or date box it cancels and then closes, without the exit question.
        QTest::newRow("adding, Esc in the doctor list cancels") << "add" << "escList" << -1 << false;
        QTest::newRow("editing, Esc in a text box cancels and closes") << "edit" << "escText" << -1 << true;
        QTest::newRow("adding, Esc in a date box cancels and closes") << "add" << "escDate" << -1 << true;
        // Closing the frame during a change asks first. No keeps both the window and the open
        // addition, while Yes drops the change and closes.
        QTest::newRow("adding, closing, No") << "add" << "close" << int(MsgResult::No) << false;
        QTest::newRow("editing, closing, Yes") << "edit" << "close" << int(MsgResult::Yes) << true;
        QTest::newRow("browsing, Sair") << "browse" << "quit" << -1 << true;
    }
    void escAndClosing()
    {
        QFETCH(QString, mode);
        QFETCH(QString, where);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        threeCertificates();
        QVERIFY(openWindow());
        // Guarded because closing may destroy the frame, and the check further down has to be able
        // to ask about it afterwards.
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
        if (mode == QLatin1String("add"))
            m_form->cmdAdd()->click();
        else if (mode == QLatin1String("edit"))
            m_form->cmdUpdate()->click();
        if (answer >= 0)
            MessageBoxes::answer(MsgResult(answer));
        if (where == QLatin1String("esc")) {
            QTest::keyClick(m_form, Qt::Key_Escape);
        } else if (where == QLatin1String("escList")) {
            QTest::keyClick(m_form->listMedicos(), Qt::Key_Escape);
        } else if (where == QLatin1String("escText")) {
            m_form->txtFields(15)->setFocus();
            QTest::keyClick(m_form->txtFields(15), Qt::Key_Escape);
        } else if (where == QLatin1String("escDate")) {
            m_form->MaskEdBox1(9)->setFocus();
            QTest::keyClick(m_form->MaskEdBox1(9), Qt::Key_Escape);
        } else if (where == QLatin1String("close")) {
            sub->close();
        } else if (where == QLatin1String("quit")) {
            m_form->cmdQuit()->click();
        }
        // Carries out any deletion that the closing has scheduled, so a closed window does not
        // linger into the next checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (answer >= 0)
            expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"), ExitQuestion, MsgButtons::YesNo);
        else
            QCOMPARE(MessageBoxes::shown().size(), 0);
        // Deleted and merely hidden both count as closed.
        QCOMPARE(sub.isNull() || !sub->isVisible(), closes);
        if (!closes) {
            // Staying open has two meanings: Esc in the list has ended the addition, while No to
            // the question has kept it.
            if (where == QLatin1String("escList"))
                QVERIFY(isBrowsing(m_form));
            else
                QVERIFY(isAltering(m_form));
        }
        // None of these ways out may save: an addition must not add a row.
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM ASO")), QList<int>{3});
    }

    // The reactions of the fields while a certificate is added.
    void fieldRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("upper case on leaving") << "upper";
        QTest::newRow("a description ticks and unticks its risk") << "description";
        QTest::newRow("unticking a risk empties its description") << "untick";
        QTest::newRow("filling the risks clears nothing") << "filling";
        QTest::newRow("findings against Deixar em Branco") << "findings";
        QTest::newRow("EM BRANCO clears the permissions") << "emBranco";
    }
    void fieldRules()
    {
        QFETCH(QString, rule);
        QVERIFY(openWindow());
        // The rules run when a field gains or loses the focus, and Qt gives focus events to the
        // active window alone. Without this wait the checks below would depend on the window
        // system.
        QVERIFY(m_form->isActiveWindow() || QTest::qWaitForWindowActive(m_main));
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        if (rule == QLatin1String("upper")) {
            typeInto(m_form->txtFields(15), QStringLiteral("produção ágil"));
            // Return moves on to another field, so the text is converted as it would be on leaving
            // with Tab.
            QTest::keyClick(m_form->txtFields(15), Qt::Key_Return);
            QCOMPARE(txt(15), QStringLiteral("PRODUÇÃO ÁGIL"));
            QVERIFY(!m_form->txtFields(15)->hasFocus());
            typeInto(m_form->txtFields(11), QStringLiteral("abc"));
            leaveField();
            QCOMPARE(txt(11), QStringLiteral("ABC"));
            // Tab left the CPF for the birth date, which is still empty when it is left in turn.
            QCOMPARE(QApplication::focusWidget(), m_form->MaskEdBox1(8));
            m_form->SSTab1()->setCurrentIndex(4);
            // Queued before the typing, because giving the focus to the memo takes it from the
            // empty birth date box, and that raises the message.
            MessageBoxes::answer(MsgResult::Ok);
            companytest::typeInto(m_form->txtMemo(25), QStringLiteral("história"));
            expectBox(0, MsgIcon::Information, QStringLiteral("Atenção"), QStringLiteral("Data de nascimento inválida!"));
            m_form->txtMemo(27)->setFocus();
            QCOMPARE(txt(25), QStringLiteral("HISTÓRIA"));
        } else if (rule == QLatin1String("description")) {
            m_form->SSTab1()->setCurrentIndex(1);
            QVERIFY(!m_form->chkRiscos(2)->isChecked());
            typeInto(m_form->txtFields(28), QStringLiteral("benzeno"));
            leaveField();
            // The risk follows the text when the field is left: text ticks it and an empty box
            // unticks it. The upper-case rule applies in the same step.
            QVERIFY(m_form->chkRiscos(2)->isChecked());
            QCOMPARE(txt(28), QStringLiteral("BENZENO"));
            typeInto(m_form->txtFields(28), QString());
            leaveField();
            QVERIFY(!m_form->chkRiscos(2)->isChecked());
        } else if (rule == QLatin1String("untick")) {
            m_form->SSTab1()->setCurrentIndex(1);
            typeInto(m_form->txtFields(17), QStringLiteral("RUÍDO"));
            // Typing here takes the focus from box 17, which ticks risk 0. leaveField then does
            // the same for box 34 and risk 7.
            typeInto(m_form->txtFields(34), QStringLiteral("METAS"));
            leaveField();
            QCOMPARE(checkedRisks(), (QList<int>{0, 7}));
            QTest::mouseClick(m_form->chkRiscos(0), Qt::LeftButton);
            QVERIFY(!m_form->chkRiscos(0)->isChecked());
            QCOMPARE(txt(17), QString());
            // The text of risk 7 stays because that risk is still ticked.
            QCOMPARE(txt(34), QStringLiteral("METAS"));
        } else if (rule == QLatin1String("filling")) {
            m_form->setFieldText(17, QStringLiteral("RUÍDO"));
            // The flag tells the check boxes that the window is being filled. Text 17 belongs to
            // risk 0, which is not ticked here, so a toggle without the flag would empty it.
            m_form->PreenchendoRiscos = true;
            m_form->chkRiscos(1)->setChecked(true);
            m_form->chkRiscos(1)->setChecked(false);
            m_form->PreenchendoRiscos = false;
            QCOMPARE(txt(17), QStringLiteral("RUÍDO"));
            // With the flag off, ticking risk 3 empties text 17. A toggle looks beyond its own
            // risk and clears the description of another that is not ticked.
            m_form->chkRiscos(3)->setChecked(true);
            QCOMPARE(txt(17), QString());
        } else if (rule == QLatin1String("findings")) {
            QCOMPARE(checkedExams(), QList<int>{6});
            // A finding and "Deixar em Branco" exclude each other, and the latest choice wins.
            // Findings do not exclude one another, as the next step shows with {1, 4}.
            QTest::mouseClick(m_form->chkExame(1), Qt::LeftButton);
            QCOMPARE(checkedExams(), QList<int>{1});
            m_form->chkExame(4)->setChecked(true);
            QCOMPARE(checkedExams(), (QList<int>{1, 4}));
            m_form->chkExame(4)->setChecked(false);
            m_form->chkExame(1)->setChecked(false);
            // Unticking the last finding does not bring "Deixar em Branco" back, so no box at all
            // is a state the user can reach.
            QCOMPARE(checkedExams(), QList<int>());
            m_form->chkExame(6)->setChecked(true);
            m_form->chkExame(0)->setChecked(true);
            m_form->chkExame(6)->setChecked(true);
            QCOMPARE(checkedExams(), QList<int>{6});
        } else if (rule == QLatin1String("emBranco")) {
            m_form->optApto(0)->setChecked(true);
            m_form->chkTrabalhoAltura()->setChecked(true);
            m_form->chkTrabalhoConfinado()->setChecked(true);
            // The click clears both permissions once. It does not lock them: ticking one
            // afterwards holds, and EM BRANCO with a permission is a combination that displayRules
            // also shows from a stored row.
            QTest::mouseClick(m_form->optApto(2), Qt::LeftButton);
            QVERIFY(m_form->optApto(2)->isChecked());
            QVERIFY(!m_form->chkTrabalhoAltura()->isChecked());
            QVERIFY(!m_form->chkTrabalhoConfinado()->isChecked());
            m_form->chkTrabalhoAltura()->setChecked(true);
            QVERIFY(m_form->chkTrabalhoAltura()->isChecked());
        }
    }

    // The buttons of later issues say so, and Salvar does not write yet.
    void laterButtons()
    {
        threeCertificates();
        QVERIFY(openWindow());
        // Without the eSocial library's operations, which the program installs at start.
        ESocialEvents::reset();
        for (QPushButton *b : {m_form->cmdGerarXMLESocial()}) {
            MessageBoxes::reset();
            MessageBoxes::answer(MsgResult::Ok);
            b->click();
            expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), Notice);
        }
        QCOMPARE(m_form->cmdGerarXMLESocial()->text(), QStringLiteral("Gerar XML eSocial"));
        QCOMPARE(m_form->cmdFicha_Clinica()->text(), QStringLiteral("&Ficha Clínica"));
        QCOMPARE(m_form->btImprimirASO()->text(), QStringLiteral("&Imprimir ASO"));
        // The operations are shared by the whole program, so they are put back for the tests that
        // run after this one.
        ESocial::installEvents();
    }


    // The checks in their order: the first that fails shows its text and focus, and nothing is written.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString medico = QStringLiteral("O campo 'Médico' não pode ficar vazio!");
        const QString empresa = QStringLiteral("O campo 'Empresa'não pode ficar vazio!");
        const QString nome = QStringLiteral("O campo 'Nome do funcionário' não pode ficar vazio!");
        // Each row breaks its own field and often a later one too. As one message is expected, the
        // pairs fix the order: doctor, company, employee, CPF, place, birth date, exam date, kind,
        // fee.
        QTest::newRow("doctor, company and CPF missing") << "medico empresa cpf" << medico << "listMedicos";
        QTest::newRow("company and CPF missing") << "empresa cpf" << empresa << "cboEmpresaSel";
        QTest::newRow("company name blanks") << "empresaBrancos" << empresa << "cboEmpresaSel";
        // The placeholder is text, so a check for an empty name would let it through. It has to be
        // refused by its value, and the employee placeholder likewise.
        QTest::newRow("company placeholder") << "empresaNaoCadastrada" << empresa << "cboEmpresaSel";
        // The name alone is not enough: with ALFA LTDA in box 12 and no code in box 14 the company
        // still counts as missing.
        QTest::newRow("company code empty") << "empresaCodigo" << empresa << "cboEmpresaSel";
        QTest::newRow("employee placeholder") << "funcionarioNaoEncontrado cpf" << nome << "cboFuncionarioSel";
        QTest::newRow("employee name empty") << "funcionario" << nome << "cboFuncionarioSel";
        QTest::newRow("CPF blanks") << "cpf local" << "O campo 'CPF' não pode ficar vazio!" << "txt11";
        QTest::newRow("place empty") << "local nascimento" << "O campo 'Local' não pode ficar vazio!" << "txt33";
        // The digits fit the mask, but February has no 31st, so the date has to be checked as a
        // date and not merely for being filled in.
        QTest::newRow("31/02/1990") << "nascimento3102" << "O campo 'Data de Nascimento' está incorreto!" << "mask8";
        QTest::newRow("birth left at its mask") << "nascimento tipo"
                                                << "O campo 'Data de Nascimento' está incorreto!" << "mask8";
        QTest::newRow("exam date empty") << "dataExame tipo" << "O campo 'Data do Exame' está incorreto!" << "mask9";
        // The focus column is empty because the test expects no particular control for this
        // message.
        QTest::newRow("no exam kind") << "tipo valor" << "Você precisa informar o tipo de exame!" << "";
        QTest::newRow("fee not a number") << "valor" << "O campo 'Valor do exame' deve conter um número!" << "txt16";
    }

    void saveChecks()
    {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(openWindow());
        // Begins with a certificate that would be accepted, so the refusal can come from nothing
        // but the fields spoilt below.
        fillNew();
        // contains compares whole words of the list: "empresaBrancos" does not set off the
        // "empresa" step, nor "nascimento3102" the "nascimento" one.
        const QStringList what = broken.split(QLatin1Char(' '));
        if (what.contains(QStringLiteral("medico")))
            m_form->listMedicos()->setCurrentIndex(-1);
        if (what.contains(QStringLiteral("empresa")))
            m_form->setFieldText(12, QString());
        if (what.contains(QStringLiteral("empresaBrancos")))
            m_form->setFieldText(12, QStringLiteral("   "));
        if (what.contains(QStringLiteral("empresaNaoCadastrada")))
            m_form->setFieldText(12, frmASO::EmpresaNaoCadastrada);
        if (what.contains(QStringLiteral("empresaCodigo")))
            m_form->setFieldText(14, QString());
        if (what.contains(QStringLiteral("funcionarioNaoEncontrado")))
            m_form->setFieldText(13, frmASO::FuncionarioNaoEncontrado);
        if (what.contains(QStringLiteral("funcionario")))
            m_form->setFieldText(13, QString());
        if (what.contains(QStringLiteral("cpf")))
            m_form->setFieldText(11, QStringLiteral("  "));
        if (what.contains(QStringLiteral("local")))
            m_form->setFieldText(33, QString());
        if (what.contains(QStringLiteral("nascimento")))
            m_form->MaskEdBox1(8)->clear();
        if (what.contains(QStringLiteral("nascimento3102")))
            m_form->MaskEdBox1(8)->setText(QStringLiteral("31/02/1990"));
        if (what.contains(QStringLiteral("dataExame")))
            m_form->MaskEdBox1(9)->clear();
        if (what.contains(QStringLiteral("tipo"))) {
            for (int i = 0; i < 6; ++i)
                m_form->optExames(i)->setChecked(false);
            // An exclusive group does not let its checked button be unticked, so the loop above
            // leaves kind 4 chosen. Exclusivity is lifted for the second loop and then restored,
            // so the window behaves as usual during the save.
            if (QButtonGroup *g = m_form->optExames(0)->group()) {
                g->setExclusive(false);
                for (int i = 0; i < 6; ++i)
                    m_form->optExames(i)->setChecked(false);
                g->setExclusive(true);
            }
        }
        if (what.contains(QStringLiteral("valor")))
            m_form->setFieldText(16, QStringLiteral("12,3x"));
        const int before = certificateCount();
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        // The first check that fails ends the save. With two fields broken, a second box would
        // mean that the checks went on.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::None, QString(), message);
        QVERIFY(isAltering(m_form));
        QCOMPARE(certificateCount(), before);
        // The addition stays open in the recordset as well, so the user can correct the field and
        // save again.
        QCOMPARE(m_form->recordset()->editMode(), Recordset::EditMode::Add);
        QWidget *expected = nullptr;
        if (focus == QLatin1String("listMedicos"))
            expected = m_form->listMedicos();
        else if (focus == QLatin1String("cboEmpresaSel"))
            expected = m_form->cboEmpresaSel();
        else if (focus == QLatin1String("cboFuncionarioSel"))
            expected = m_form->cboFuncionarioSel();
        else if (focus.startsWith(QLatin1String("txt")))
            expected = m_form->txtFields(focus.mid(3).toInt());
        else if (focus.startsWith(QLatin1String("mask")))
            expected = m_form->MaskEdBox1(focus.mid(4).toInt());
        if (expected)
            QCOMPARE(QApplication::focusWidget(), expected);
    }

    // Every column the window writes, read back: Null for blanks, texts untrimmed, the flags' two encodings.
    void savesEveryColumn()
    {
        QVERIFY(openWindow());
        fillNew();
        // The leading blank here and the trailing one in OPERADORA must both be stored. Box 15
        // holds blanks alone, which are stored as Null.
        m_form->setFieldText(13, QStringLiteral(" CARLA DIAS"));
        m_form->setFieldText(15, QStringLiteral("  "));
        m_form->setFieldText(1, QStringLiteral("OPERADORA "));
        // Risk 0 is ticked before its text is set and stays ticked while 7 and 6 are toggled. If
        // it were clear, those toggles would empty text 17.
        m_form->chkRiscos(0)->setChecked(true);
        m_form->setFieldText(17, QStringLiteral("RUÍDO"));
        m_form->chkRiscos(7)->setChecked(true);
        m_form->chkRiscos(6)->setChecked(true);
        // Novo had ticked "Deixar em Branco". This finding, mmii, clears it, which is why
        // exame_branco is read back as "0".
        m_form->chkExame(2)->setChecked(true);
        m_form->setFieldText(18, QStringLiteral("70 kg"));
        m_form->setFieldText(25, QStringLiteral("DUAS\nLINHAS"));
        // Descriptions and dates are numbered differently. Description boxes 2 and 3 are slots 1
        // and 2, while date boxes 1 and 2 are slots 2 and 3. Slot 1 thus gets a description alone,
        // slot 2 both and slot 3 a date alone.
        m_form->setFieldText(2, QStringLiteral("AUDIOMETRIA"));
        m_form->setFieldText(3, QStringLiteral("HEMOGRAMA"));
        m_form->MaskEdBox1(1)->setText(QStringLiteral("02/12/2026"));
        m_form->MaskEdBox1(2)->setText(QStringLiteral("03/12/2026"));
        m_form->chkTrabalhoConfinado()->setChecked(true);
        const QVariantMap row = saveAndRead();
        QVERIFY(!row.isEmpty());
        QVERIFY(m_form->recordset()->value(QStringLiteral("id")).toInt() > 0);
        QCOMPARE(row.value(QStringLiteral("codigo_medico")).toInt(), Fixture::World::DrCarlos);
        QCOMPARE(row.value(QStringLiteral("empresa_codigo")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("empresa_nome")).toString(), QStringLiteral("ALFA LTDA"));
        QCOMPARE(row.value(QStringLiteral("empresa_cnpj")).toString(), QStringLiteral("01.222.333/0001-44"));
        QCOMPARE(row.value(QStringLiteral("funcionario_codigo")).toInt(), 3);
        QCOMPARE(row.value(QStringLiteral("funcionario_nome")).toString(), QStringLiteral(" CARLA DIAS"));
        QCOMPARE(row.value(QStringLiteral("documento")).toString(), QStringLiteral("123.456.789-00"));
        QCOMPARE(row.value(QStringLiteral("nascimento")), QVariant(QDate(1990, 3, 15)));
        QVERIFY(!row.value(QStringLiteral("setor")).isValid());
        QCOMPARE(row.value(QStringLiteral("funcao")).toString(), QStringLiteral("OPERADORA "));
        QCOMPARE(row.value(QStringLiteral("tipo_exame")).toInt(), 4);
        QCOMPARE(row.value(QStringLiteral("agentes_fisicos")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("riscos_psico")).toInt(), 1);
        // toInt gives 0 for Null as well, so the isValid check that follows is what proves a
        // stored 0. An unticked risk is written, not left out.
        QCOMPARE(row.value(QStringLiteral("agentes_quimicos")).toInt(), 0);
        QVERIFY(row.value(QStringLiteral("agentes_quimicos")).isValid());
        QCOMPARE(row.value(QStringLiteral("desc_fisicos")).toString(), QStringLiteral("RUÍDO"));
        QVERIFY(!row.value(QStringLiteral("desc_quimicos")).isValid());
        // Findings are stored as the texts "1" and "0", unlike the risks, which are numbers.
        QCOMPARE(row.value(QStringLiteral("mmii")).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(QStringLiteral("coluna")).toString(), QStringLiteral("0"));
        QCOMPARE(row.value(QStringLiteral("exame_branco")).toString(), QStringLiteral("0"));
        QCOMPARE(row.value(QStringLiteral("peso")).toString(), QStringLiteral("70 kg"));
        QVERIFY(!row.value(QStringLiteral("altura")).isValid());
        QCOMPARE(row.value(QStringLiteral("historia_ocupacional")).toString(), QStringLiteral("DUAS\nLINHAS"));
        QCOMPARE(row.value(QStringLiteral("exame1_descricao")).toString(), QStringLiteral("AUDIOMETRIA"));
        // Half-filled slots are saved as they stand: the missing half is Null and the other is
        // kept, without the slots moving up.
        QVERIFY(!row.value(QStringLiteral("exame1_data")).isValid());
        QCOMPARE(row.value(QStringLiteral("exame2_data")), QVariant(QDate(2026, 12, 2)));
        QVERIFY(!row.value(QStringLiteral("exame3_descricao")).isValid());
        QCOMPARE(row.value(QStringLiteral("exame3_data")), QVariant(QDate(2026, 12, 3)));
        QCOMPARE(row.value(QStringLiteral("data_exame")), QVariant(QDate(2026, 12, 17)));
        // fillNew leaves the fee box empty, and that is stored as 0. The exam date and the place
        // below are the values that Novo proposed.
        QCOMPARE(row.value(QStringLiteral("valor_exame")).toDouble(), 0.0);
        QCOMPARE(row.value(QStringLiteral("local")).toString(), QStringLiteral("CAMPINAS"));
        QVERIFY(!row.value(QStringLiteral("data_pagamento")).isValid());
        QCOMPARE(row.value(QStringLiteral("trabalho_altura")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("trabalho_confinado")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("med_coordenador")).toString(), QStringLiteral("DRA. BEATRIZ"));
        // A new certificate must not pass for one that was already sent. Null and any other status
        // are both accepted here.
        QVERIFY(!row.value(QStringLiteral("status_esocial")).isValid()
                || row.value(QStringLiteral("status_esocial")).toString() != QStringLiteral("Transmitido"));
        QVERIFY(m_form->txtFields(1)->isEnabled() == false);
        QVERIFY(m_form->cmdDelete()->isEnabled());
    }

    void resultStates_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("apto");
        QTest::addColumn<int>("branco");
        QTest::newRow("APTO") << 0 << true << 0;
        QTest::newRow("INAPTO") << 1 << false << 0;
        QTest::newRow("EM BRANCO") << 2 << false << 1;
        // No result is stored exactly like INAPTO, with apto false and the blank flag 0, so a
        // certificate saved this way shows INAPTO when it is opened again.
        QTest::newRow("none chosen") << -1 << false << 0;
    }

    void resultStates()
    {
        QFETCH(int, option);
        QFETCH(bool, apto);
        QFETCH(int, branco);
        QVERIFY(openWindow());
        fillNew();
        // Exclusivity is lifted so that the row with option -1 can leave all three clear: i == -1
        // holds for none of them.
        QButtonGroup *g = m_form->optApto(0)->group();
        if (g)
            g->setExclusive(false);
        for (int i = 0; i < 3; ++i)
            m_form->optApto(i)->setChecked(i == option);
        if (g)
            g->setExclusive(true);
        const QVariantMap row = saveAndRead();
        QVERIFY(!row.isEmpty());
        QCOMPARE(row.value(QStringLiteral("apto")).toBool(), apto);
        QCOMPARE(row.value(QStringLiteral("resultado_branco")).toInt(), branco);
    }

    void fee_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // The dot separates thousands and the comma decimals, so the text has to be read by that
        // rule to give 1234.56.
        QTest::newRow("thousands and decimal comma") << "1.234,56" << 1234.56;
        QTest::newRow("whole") << "85" << 85.0;
        QTest::newRow("empty") << "" << 0.0;
        // Blanks count as an empty fee and give 0, whereas "12,3x" in saveChecks is refused.
        QTest::newRow("blanks") << "   " << 0.0;
    }

    void fee()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QVERIFY(openWindow());
        fillNew();
        m_form->setFieldText(16, typed);
        const QVariantMap row = saveAndRead();
        QVERIFY(!row.isEmpty());
        QCOMPARE(row.value(QStringLiteral("valor_exame")).toDouble(), stored);
    }

    // The payment date over two days: a date stored stays while "Pago?" stays ticked.
    void paymentDate_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QVariant>("expected");
        const QVariant day1 = QDate(2026, 12, 10);
        // The payment was recorded on 10/12 and the save happens on 17/12. A save that wrote today
        // whenever the box is ticked would move the date forward by a week.
        QTest::newRow("settled, still ticked") << day1 << true << day1;
        QTest::newRow("settled, cleared") << day1 << false << QVariant();
        QTest::newRow("open, ticked now") << QVariant() << true << QVariant(QDate(2026, 12, 17));
        QTest::newRow("open, left clear") << QVariant() << false << QVariant();
    }

    void paymentDate()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, ticked);
        QFETCH(QVariant, expected);
        QVariantMap more = fullCertificate();
        // Replaces or adds the key in the map; an invalid QVariant stores Null, meaning not yet
        // paid.
        more.insert(QStringLiteral("data_pagamento"), stored);
        addCertificate(7, QStringLiteral("CARLA DIAS"), QDate(2026, 12, 10), more);
        QVERIFY(openWindow());
        QCOMPARE(shownId(), 7);
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        // For the first and last rows this changes nothing, so they show that a save alone leaves
        // the payment as it was.
        m_form->chkPago()->setChecked(ticked);
        const QVariantMap row = saveAndRead();
        QVERIFY(!row.isEmpty());
        QCOMPARE(row.value(QStringLiteral("data_pagamento")), expected);
    }

    // The coordinating doctor of the company at the save.
    void coordinator_data()
    {
        QTest::addColumn<int>("empresa");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("crm");
        QTest::newRow("ALFA: DRA. BEATRIZ") << 1 << "DRA. BEATRIZ" << "CRM-SP 123";
        // Code 0, Null and a code without a doctor all end in the same stored text and an empty
        // registration.
        QTest::newRow("code 0") << 2 << "Não há médico coordenador" << "";
        QTest::newRow("Null") << 3 << "Não há médico coordenador" << "";
        QTest::newRow("deleted doctor") << 4 << "Não há médico coordenador" << "";
    }

    void coordinator()
    {
        QFETCH(int, empresa);
        QFETCH(QString, nome);
        QFETCH(QString, crm);
        // Longer than what is kept: "CRM-SP 12345678" is stored with the certificate as "CRM-SP
        // 123", its first 10 characters.
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET CRM = ? WHERE CodMedico = 2"),
                      {QStringLiteral("CRM-SP 12345678")});
        // No doctor has the code 9, so company 4 points to one that cannot be found.
        Fixture::addCompany(4, QStringLiteral("DELTA"), {{QStringLiteral("med_coordenador"), 9}});
        QVERIFY(openWindow());
        fillNew();
        // Just the code changes while the name in box 12 stays ALFA LTDA, so the coordinator has
        // to be looked up by code.
        m_form->setFieldText(14, QString::number(empresa));
        const QVariantMap row = saveAndRead();
        QVERIFY(!row.isEmpty());
        QCOMPARE(row.value(QStringLiteral("med_coordenador")).toString(), nome);
        QVERIFY(row.value(QStringLiteral("med_coordenador_crm")).isValid());  // "" and never Null
        QCOMPARE(row.value(QStringLiteral("med_coordenador_crm")).toString(), crm);
    }

    // An edit keeps the eSocial tracking; a write refused keeps the mode and shows no success.
    void editKeepsEsocialAndARefusedWriteKeepsTheMode()
    {
        addCertificate(7, QStringLiteral("CARLA DIAS"), QDate(2026, 12, 10), fullCertificate());
        QVERIFY(openWindow());
        m_form->cmdUpdate()->click();
        // One ordinary field is changed, so the save really writes the row that carries the
        // eSocial columns.
        m_form->setFieldText(15, QStringLiteral("EXPEDIÇÃO"));
        QVariantMap row = saveAndRead();
        QVERIFY(!row.isEmpty());
        QCOMPARE(row.value(QStringLiteral("setor")).toString(), QStringLiteral("EXPEDIÇÃO"));
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Transmitido"));
        QCOMPARE(row.value(QStringLiteral("xml_enviado")).toString(), QStringLiteral("<eSocial/>"));

        // Another workstation deletes it meanwhile.
        m_form->cmdUpdate()->click();
        m_form->setFieldText(15, QStringLiteral("ALMOXARIFADO"));
        // Deleted straight in the database, so the recordset still believes that the row exists
        // and the save finds nothing to update.
        Database::run(QStringLiteral("DELETE FROM ASO WHERE id = 7"));
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        // One box, and a critical one: the success message must not follow a write that failed.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::shown().at(0).icon, MsgIcon::Critical);
        QVERIFY(isAltering(m_form));
        // The typed text stays in the window, so a failed save costs the user nothing that was
        // entered.
        QCOMPARE(txt(15), QStringLiteral("ALMOXARIFADO"));
    }

    // Resizing by the border gives the fixed size back; maximising is allowed.
    void fixedSize()
    {
        QVERIFY(openWindow());
        auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
        QVERIFY(sub);
        // The size is defined in twips and converted with the horizontal resolution for the width
        // and the vertical one for the height, which may differ. It applies to the frame, not to
        // the form inside it.
        const QSize fixed(twipsToPixels(frmASO::WidthTwips, m_form->logicalDpiX()),
                          twipsToPixels(frmASO::HeightTwips, m_form->logicalDpiY()));
        QCOMPARE(sub->size(), fixed);
        // The frame has to be back at its fixed size as soon as resize returns; no events are
        // processed in between.
        sub->resize(400, 300);
        QCOMPARE(sub->size(), fixed);
        sub->showMaximized();
        QVERIFY(sub->isMaximized());
        // A maximised frame normally differs from the fixed size. The second condition covers a
        // viewport that happens to have exactly that size.
        QVERIFY(sub->size() != fixed || sub->size() == m_main->mdiArea()->viewport()->size());
    }
};

TALVORA_TEST_MAIN(TestFrmASO)
#include "tst_frmaso.moc"
