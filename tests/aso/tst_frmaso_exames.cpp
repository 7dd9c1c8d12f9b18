// The complementary exams of a certificate: the eight slots behind the grid, adding through the dialog
// "Adicionar Exame Complementar" and removing from the grid, the first free slot, and the dialog's own rules
// (its catalogue list, refusals, default date and the ways of cancelling it).

#include "aso/frmaso.h"
#include "aso/frmexamecomplementar.h"
#include "common/boundchooser.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace talvora;
using namespace talvora::test;
using companytest::isAltering;
using companytest::isBrowsing;

namespace {

// Compared in full by the "eight" rule, so a change of wording in the window has to be made here
// too.
const QString Limit = QStringLiteral("Já foram cadastrados os 8 exames complementares permitidos neste ASO.");

// What the dialog is given to do: a description (chosen or typed) and a date, then how it is closed.
struct Answer
{
    QString description;  // typed into the exam box
    // "-" and an empty string differ: "-" keeps the proposal, while an empty string is written
    // into the box.
    QString date;         // typed into the date box; "-" leaves the proposed date
    // A word that matches none of the other four ends up at the window's own close().
    QString close = QStringLiteral("ok");  // ok, enter, esc, cancel, closeBox
};

// Answers the next "Adicionar Exame Complementar"; `seen` receives the date it proposed and its list.
void answerDialog(const Answer &answer, QString *proposed = nullptr, QStringList *listed = nullptr)
{
    // `answer` is captured by value because callers pass a temporary that is gone before the
    // dialog opens. `proposed` and `listed` are kept as plain pointers, so what they point to must
    // live until the click that opens the dialog has returned.
    whenModal([answer, proposed, listed](QWidget *modal) {
        auto *dialog = qobject_cast<frmExameComplementar *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Adicionar Exame Complementar"));
        // Read before anything is entered, so this is the dialog's own proposal and not the
        // answer.
        if (proposed)
            *proposed = dialog->mebDataExame->displayText();
        if (listed) {
            for (int i = 0; i < dialog->cboExame->count(); ++i)
                *listed << dialog->cboExame->itemText(i);
        }
        // In an editable combo box Qt may report either the box or its inner line edit as the
        // focus widget, so both count as the exam box having it.
        QVERIFY(dialog->focusWidget() == dialog->cboExame || dialog->focusWidget() == dialog->cboExame->lineEdit());
        // Sets the text in one go without key events; dialog() below types it key by key instead.
        dialog->cboExame->setEditText(answer.description);
        if (answer.date != QLatin1String("-"))
            dialog->mebDataExame->setText(answer.date);
        // Return is sent to the exam box and Esc to the date box, so those two go through the
        // dialog's key handling rather than through a button.
        if (answer.close == QLatin1String("ok"))
            dialog->cmdOK->click();
        else if (answer.close == QLatin1String("enter"))
            QTest::keyClick(dialog->cboExame->lineEdit(), Qt::Key_Return);
        else if (answer.close == QLatin1String("esc"))
            QTest::keyClick(dialog->mebDataExame, Qt::Key_Escape);
        else if (answer.close == QLatin1String("cancel"))
            dialog->cmdCancelar->click();
        else
            dialog->close();
    });
}

} // namespace

class TestFrmASOExames : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // Turns null by itself once the window is destroyed, which is why cleanup() has to reset just
    // m_main.
    QPointer<frmASO> m_form;

    // Returns null when the session does not open or when the window that comes up is not a
    // frmASO, so callers wrap the call in QVERIFY before they use m_form.
    frmASO *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmASO *>(MenuCommands::openWindow(QStringLiteral("frmASO"), MenuCommands::Show::Focus));
        return m_form;
    }

    // Asks the form anew each time and needs m_form to be set, so openWindow() must have succeeded
    // first.
    QTableWidget *grid() const { return m_form->grdExamesComplementares(); }

    // The grid as "number:slot:description:date" per listed row.
    QStringList listed() const
    {
        QStringList rows;
        for (int r = 0; r < grid()->rowCount(); ++r) {
            // Slot 0 marks a row that holds no exam, such as the single blank row of an empty
            // grid; it is left out of the result.
            if (m_form->slotOfRow(r) == 0)
                continue;
            // Row number and slot part ways as soon as there is a gap: with slot 3 empty, the exam
            // of slot 4 reads "3:4:A4:01/05/2024". Description and date go in through one arg()
            // call, so a "%4" inside a description would not be replaced by the date.
            rows << QStringLiteral("%1:%2:%3:%4")
                        .arg(grid()->item(r, 0)->text())
                        .arg(m_form->slotOfRow(r))
                        .arg(grid()->item(r, 1)->text(), grid()->item(r, 2)->text());
        }
        return rows;
    }

    // A stored certificate whose slots hold `held` (slot number to description and date), opened for editing.
    void editCertificate(const QMap<int, std::pair<QVariant, QVariant>> &held)
    {
        // Complete, so that it saves again.
        QVariantMap row{{QStringLiteral("id"), 1},
                        {QStringLiteral("data_exame"), QDate(2024, 5, 10)},
                        {QStringLiteral("codigo_medico"), Fixture::World::DrCarlos},
                        {QStringLiteral("empresa_codigo"), Fixture::World::Alfa},
                        {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")},
                        {QStringLiteral("funcionario_codigo"), 3},
                        {QStringLiteral("funcionario_nome"), QStringLiteral("CARLA DIAS")},
                        {QStringLiteral("documento"), QStringLiteral("123")},
                        {QStringLiteral("nascimento"), QDate(1990, 3, 15)},
                        {QStringLiteral("local"), QStringLiteral("CAMPINAS")},
                        {QStringLiteral("tipo_exame"), 4}};
        // Key 2 fills exame2_descricao and exame2_data. Slots missing from `held` get no column in
        // the row, and a null QVariant is how a test gives a slot just one of its two halves.
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            row.insert(QStringLiteral("exame%1_descricao").arg(it.key()), it.value().first);
            row.insert(QStringLiteral("exame%1_data").arg(it.key()), it.value().second);
        }
        // Stored before the window opens, because the test afterwards just presses the edit button
        // and picks no certificate.
        Fixture::insertRow(QStringLiteral("ASO"), row);
        QVERIFY(openWindow());
        // Both buttons are dead while browsing and come alive with editing; each rule that starts
        // here checks both sides of that switch.
        QVERIFY(!m_form->cmdAdicionarExame()->isEnabled());
        QVERIFY(!m_form->cmdExcluirExame()->isEnabled());
        // This button starts the edit, and pressed again while altering it saves, as the
        // "descriptionOnly" rule does.
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        QVERIFY(m_form->cmdAdicionarExame()->isEnabled());
        QVERIFY(m_form->cmdExcluirExame()->isEnabled());
    }

    void selectRow(int row)
    {
        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the table, whose header would shift it. Column 1 is the description.
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(grid()->currentRow(), row);
    }

private slots:
    // Global data in Qt Test: for each row added here, every test below runs once with each of its
    // own rows.
    void initTestCase_data() { TestDb::addEngines(); }

    // Runs once before the first init(), so the count already holds when the sessions and
    // databases of the tests are made.
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        // The tests count message boxes from index 0, so nothing an earlier test showed or queued
        // may reach them.
        resetSeams();
        SearchHandoff::reset();
        // Fixes "today" at 17/12/2026, the date that dialog() and catalogueRows() expect as the
        // proposal for a certificate without an exam date.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        // The order counts: a fresh database, then its starting content, then the world whose
        // doctor and company codes editCertificate() writes into its row.
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Fixture::buildWorld();
    }

    void cleanup()
    {
        // The session is closed first and the pointer cleared after it, so no later test starts
        // with the main window of this one.
        closeSession();
        m_main = nullptr;
    }

    // The slots under the grid's two buttons, from certificates that show each rule.
    void slotRules_data()
    {
        // The rule name picks the branch in slotRules(). A name without a branch of its own would
        // run the last one, the empty certificate.
        QTest::addColumn<QString>("rule");
        QTest::newRow("a middle slot removed and refilled") << "middle";
        QTest::newRow("eight full") << "eight";
        QTest::newRow("a date without a description") << "dateOnly";
        QTest::newRow("a description without a date") << "descriptionOnly";
        QTest::newRow("removal answered No") << "no";
        QTest::newRow("nothing to remove") << "empty";
    }
    void slotRules()
    {
        QFETCH(QString, rule);
        const QDate d(2024, 5, 1);
        if (rule == QLatin1String("middle")) {
            editCertificate({{1, {QStringLiteral("A1"), d}}, {2, {QStringLiteral("A2"), d}}, {3, {QStringLiteral("A3"), d}},
                             {4, {QStringLiteral("A4"), d}}, {5, {QStringLiteral("A5"), d}}});
            // Slots 1 to 5 are taken, so the first free one is 6.
            QCOMPARE(m_form->ProximoExameLivre(), 6);
            // Rows count from 0 and slots from 1: row 2 is the third exam, A3 in slot 3.
            selectRow(2);
            // The answer is queued before the click, since the question is asked and answered
            // inside it.
            MessageBoxes::answer(MsgResult::Yes);
            m_form->cmdExcluirExame()->click();
            expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."), QStringLiteral("Deseja excluir o exame 'A3'?"),
                      MsgButtons::YesNo);
            // Removing empties slot 3 and moves nothing: A4 and A5 stay in slots 4 and 5, while
            // their row numbers close up to 3 and 4.
            QCOMPARE(listed(), (QStringList{QStringLiteral("1:1:A1:01/05/2024"), QStringLiteral("2:2:A2:01/05/2024"),
                                            QStringLiteral("3:4:A4:01/05/2024"), QStringLiteral("4:5:A5:01/05/2024")}));
            // The description of slot n is field n + 1 and its date is mask box n - 1, so slot 3
            // is field 4 and box 2.
            QCOMPARE(m_form->fieldText(4), QString());
            QCOMPARE(m_form->MaskEdBox1(2)->displayText(), frmASO::EmptyDate);
            // The gap is found before the untouched end: 3, no longer 6.
            QCOMPARE(m_form->ProximoExameLivre(), 3);
            // The new exam takes slot 3 and is therefore listed between A2 and A4, not at the end.
            answerDialog({QStringLiteral("RAIO X"), QStringLiteral("03/06/2024")});
            m_form->cmdAdicionarExame()->click();
            QCOMPARE(listed(), (QStringList{QStringLiteral("1:1:A1:01/05/2024"), QStringLiteral("2:2:A2:01/05/2024"),
                                            QStringLiteral("3:3:RAIO X:03/06/2024"), QStringLiteral("4:4:A4:01/05/2024"),
                                            QStringLiteral("5:5:A5:01/05/2024")}));
            // After adding, the current row is the first one, not the row of the new exam.
            QCOMPARE(grid()->currentRow(), 0);
        } else if (rule == QLatin1String("eight")) {
            QMap<int, std::pair<QVariant, QVariant>> all;
            // Slots run from 1 to 8, as the stored column names do. The dates are null, which
            // shows that a description alone fills a slot.
            for (int k = 1; k <= 8; ++k)
                all.insert(k, {QStringLiteral("E%1").arg(k), QVariant()});
            editCertificate(all);
            QCOMPARE(grid()->rowCount(), 8);
            QCOMPARE(grid()->item(7, 0)->text(), QStringLiteral("8"));
            // 0 means that no slot is free.
            QCOMPARE(m_form->ProximoExameLivre(), 0);
            MessageBoxes::answer(MsgResult::Ok);
            // With no free slot the message comes instead of the dialog: one box, no modal window
            // left, and still eight rows.
            m_form->cmdAdicionarExame()->click();
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Exclamation, QStringLiteral("Atenção!"), Limit);
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(grid()->rowCount(), 8);
        } else if (rule == QLatin1String("dateOnly")) {
            // Slot 1 has a date but no description, so it is neither listed nor counted as taken.
            editCertificate({{1, {QVariant(), d}}, {2, {QStringLiteral("A2"), d}}});
            QCOMPARE(listed(), QStringList{QStringLiteral("1:2:A2:01/05/2024")});
            QCOMPARE(m_form->ProximoExameLivre(), 1);
            // The new exam goes into slot 1 and its date replaces the leftover one: 09/09/2024
            // instead of 01/05/2024.
            answerDialog({QStringLiteral("NOVO"), QStringLiteral("09/09/2024")});
            m_form->cmdAdicionarExame()->click();
            QCOMPARE(listed(), (QStringList{QStringLiteral("1:1:NOVO:09/09/2024"), QStringLiteral("2:2:A2:01/05/2024")}));
        } else if (rule == QLatin1String("descriptionOnly")) {
            // A description without a date does take its slot. The blanks around it stay as
            // stored; trimming happens to what is typed in the dialog.
            editCertificate({{2, {QStringLiteral(" SEM DATA "), QVariant()}}});
            QCOMPARE(listed(), QStringList{QStringLiteral("1:2: SEM DATA :") + frmASO::EmptyDate});
            MessageBoxes::answer(MsgResult::Ok);
            m_form->cmdUpdate()->click();
            expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("ASO salvo com sucesso!"));
            QVERIFY(isBrowsing(m_form));
            // Reading the row back shows that saving an untouched slot keeps its blanks and turns
            // the empty date mask into no value at all.
            const QVariantMap row = Fixture::storedRow(QStringLiteral("ASO"), {{QStringLiteral("id"), 1}});
            QCOMPARE(row.value(QStringLiteral("exame2_descricao")).toString(), QStringLiteral(" SEM DATA "));
            QVERIFY(!row.value(QStringLiteral("exame2_data")).isValid());
        } else if (rule == QLatin1String("no")) {
            // No row is clicked beforehand; the one box counted below shows that the question
            // still came, and the answer No keeps the exam.
            editCertificate({{1, {QStringLiteral("A1"), d}}});
            MessageBoxes::answer(MsgResult::No);
            m_form->cmdExcluirExame()->click();
            QCOMPARE(MessageBoxes::shown().size(), 1);
            QCOMPARE(listed(), QStringList{QStringLiteral("1:1:A1:01/05/2024")});
        } else {
            // An empty grid still has one row, whose slot is 0; the remove button then asks
            // nothing and the first free slot is 1.
            editCertificate({});
            QCOMPARE(grid()->rowCount(), 1);
            QCOMPARE(m_form->slotOfRow(0), 0);
            m_form->cmdExcluirExame()->click();
            QCOMPARE(MessageBoxes::shown().size(), 0);
            QCOMPARE(m_form->ProximoExameLivre(), 1);
        }
    }

    // What the dialog hands back, and what it refuses before it does.
    void dialog_data()
    {
        QTest::addColumn<QString>("examDate");     // the certificate's exam date when the dialog opens
        // The description is typed key by key, blanks included; "-" in the date column leaves the
        // proposed date alone.
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("refusal");      // the message of OK, "" for none
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("stored");       // the slot's description afterwards, "" for none
        QTest::addColumn<QString>("storedDate");

        QTest::newRow("catalogue exam, proposed date is the exam date")
            << "10/05/2024" << "HEMOGRAMA" << "-" << "ok" << "" << "10/05/2024" << "HEMOGRAMA" << "10/05/2024";
        // Without an exam date the proposal falls back to the clock, which init() holds at
        // 17/12/2026.
        QTest::newRow("no exam date: today proposed")
            << "" << "HEMOGRAMA" << "-" << "ok" << "" << "17/12/2026" << "HEMOGRAMA" << "17/12/2026";
        // Just the outer blanks go: "  RAIO X  " becomes "RAIO X", with the inner one kept.
        QTest::newRow("typed, blanks at the ends dropped, Enter")
            << "10/05/2024" << "  RAIO X  " << "01/02/2024" << "enter" << "" << "10/05/2024" << "RAIO X" << "01/02/2024";
        // 120 characters are cut to 100 without a message.
        QTest::newRow("longer than the slot") << "10/05/2024" << QString(120, QLatin1Char('X')) << "-" << "ok" << ""
                                              << "10/05/2024" << QString(100, QLatin1Char('X')) << "10/05/2024";
        // Three blanks count as no description, so OK refuses.
        QTest::newRow("blank description") << "10/05/2024" << "   " << "-" << "ok" << "Informe a descrição do exame!"
                                           << "10/05/2024" << "" << "";
        // 31/02/2024 fills the mask completely and is still refused, so the check is on the
        // calendar and not on the mask alone.
        QTest::newRow("impossible date") << "10/05/2024" << "HEMOGRAMA" << "31/02/2024" << "ok"
                                         << "A data do exame está inválida!" << "10/05/2024" << "" << "";
        QTest::newRow("empty date") << "10/05/2024" << "HEMOGRAMA" << "" << "ok" << "A data do exame está inválida!"
                                    << "10/05/2024" << "" << "";
        // The three ways of cancelling have the same outcome: no message, and slot 1 stays empty.
        QTest::newRow("Esc") << "10/05/2024" << "HEMOGRAMA" << "-" << "esc" << "" << "10/05/2024" << "" << "";
        QTest::newRow("Cancelar") << "10/05/2024" << "HEMOGRAMA" << "-" << "cancel" << "" << "10/05/2024" << "" << "";
        QTest::newRow("close box") << "10/05/2024" << "HEMOGRAMA" << "-" << "closeBox" << "" << "10/05/2024" << "" << "";
    }
    void dialog()
    {
        QFETCH(QString, examDate);
        QFETCH(QString, description);
        QFETCH(QString, date);
        QFETCH(QString, close);
        QFETCH(QString, refusal);
        QFETCH(QString, proposed);
        QFETCH(QString, stored);
        QFETCH(QString, storedDate);
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        // Mask box 9 holds the certificate's exam date. It must be filled before the dialog opens,
        // since the proposal is made from it.
        m_form->MaskEdBox1(9)->setText(examDate);

        // Filled by the handler and compared after the click: the handler runs while
        // cmdAdicionarExame's click is still in progress, so capturing these locals by reference
        // holds.
        QString seenDate;
        QStringList seenList;
        bool stayedOpen = false;
        QWidget *refusedFocus = nullptr;
        QWidget *expectedFocus = nullptr;
        whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<frmExameComplementar *>(modal);
            QVERIFY(dialog);
            seenDate = dialog->mebDataExame->displayText();
            for (int i = 0; i < dialog->cboExame->count(); ++i)
                seenList << dialog->cboExame->itemText(i);
            // The list is filled but nothing is chosen in advance.
            QCOMPARE(dialog->cboExame->currentText(), QString());
            dialog->cboExame->setFocus();
            // Typed as an operator would, so the box's own handling of keys takes part in the
            // result.
            QTest::keyClicks(dialog->cboExame->lineEdit(), description);
            if (date != QLatin1String("-")) {
                dialog->mebDataExame->clear();
                dialog->mebDataExame->setText(date);
            }
            // A refusing OK leaves the dialog open, so visibility and focus are noted here while
            // it still exists, and Cancelar then ends it. Without that the outer click would not
            // return.
            if (!refusal.isEmpty()) {
                MessageBoxes::answer(MsgResult::Ok);
                dialog->cmdOK->click();
                stayedOpen = dialog->isVisible();
                refusedFocus = dialog->focusWidget();
                expectedFocus = dialog->mebDataExame;
                // A blank description sends the focus to the exam box, reported either as the box
                // or as its line edit; otherwise the date is at fault and the date box has it.
                if (description.trimmed().isEmpty() && refusedFocus == dialog->cboExame)
                    expectedFocus = dialog->cboExame;
                else if (description.trimmed().isEmpty())
                    expectedFocus = dialog->cboExame->lineEdit();
                dialog->cmdCancelar->click();
                return;
            }
            // Here Esc goes to the exam box, whereas answerDialog() sends it to the date box.
            if (close == QLatin1String("ok"))
                dialog->cmdOK->click();
            else if (close == QLatin1String("enter"))
                QTest::keyClick(dialog->cboExame->lineEdit(), Qt::Key_Return);
            else if (close == QLatin1String("esc"))
                QTest::keyClick(dialog->cboExame->lineEdit(), Qt::Key_Escape);
            else if (close == QLatin1String("cancel"))
                dialog->cmdCancelar->click();
            else
                dialog->close();
        });
        m_form->cmdAdicionarExame()->click();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(seenDate, proposed);
        // Compared for each data row, so the list is the same whether the dialog is accepted,
        // refused or cancelled.
        QCOMPARE(seenList, (QStringList{QStringLiteral("ACUIDADE VISUAL"), QStringLiteral("AUDIOMETRIA"), QStringLiteral("HEMOGRAMA")}));
        if (!refusal.isEmpty()) {
            QVERIFY(stayedOpen);
            QCOMPARE(refusedFocus, expectedFocus);
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Exclamation, QStringLiteral("Atenção!"), refusal);
        } else {
            QCOMPARE(MessageBoxes::shown().size(), 0);
        }
        // Slot 1 is field 2 and mask box 0. An empty `storedDate` means the blank mask, not an
        // empty text.
        QCOMPARE(m_form->fieldText(2), stored);
        QCOMPARE(m_form->MaskEdBox1(0)->displayText(), storedDate.isEmpty() ? frmASO::EmptyDate : storedDate);
        QCOMPARE(m_form->slotOfRow(0), stored.isEmpty() ? 0 : 1);
        // The dialog is gone once used.
        QVERIFY(!m_form->findChild<frmExameComplementar *>());
    }

    // The catalogue lists a description once per row, as it holds them (one per provider); an empty
    // catalogue still takes a typed exam.
    void catalogueRows()
    {
        // The world already has one HEMOGRAMA; this second row belongs to provider 2, and the list
        // then shows the name twice.
        Fixture::addExam(QStringLiteral("HEMOGRAMA"), {{QStringLiteral("Prestadora"), 2}});
        QVERIFY(openWindow());
        m_form->cmdAdd()->click();
        QStringList seen;
        answerDialog({QStringLiteral("HEMOGRAMA"), QStringLiteral("-")}, nullptr, &seen);
        m_form->cmdAdicionarExame()->click();
        QCOMPARE(seen, (QStringList{QStringLiteral("ACUIDADE VISUAL"), QStringLiteral("AUDIOMETRIA"), QStringLiteral("HEMOGRAMA"),
                                    QStringLiteral("HEMOGRAMA")}));

        // Deleted while the window stays open: the next dialog comes up with an empty list, so the
        // catalogue is read again at each opening.
        Database::run(QStringLiteral("DELETE FROM Cadastro_Exames"));
        seen.clear();
        answerDialog({QStringLiteral("ELETROCARDIOGRAMA"), QStringLiteral("-")}, nullptr, &seen);
        m_form->cmdAdicionarExame()->click();
        QVERIFY(seen.isEmpty());
        // The first exam took slot 1, so this one is in slot 2: field 3 and mask box 1. No exam
        // date was entered, hence today's date.
        QCOMPARE(m_form->fieldText(3), QStringLiteral("ELETROCARDIOGRAMA"));
        QCOMPARE(m_form->MaskEdBox1(1)->displayText(), QStringLiteral("17/12/2026"));
    }
};

// The class has Q_OBJECT and is declared in a .cpp, so its .moc is included below, after the
// class; without it the program would not link.
TALVORA_TEST_MAIN(TestFrmASOExames)
#include "tst_frmaso_exames.moc"
