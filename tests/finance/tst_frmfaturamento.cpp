// The invoice window driven offscreen in a session, on both engines: opening, the record-form modes, the
// save's refusals and what it stamps, deleting invoices, and the item panel: the first item of a new invoice,
// the type columns, the value typed, deleting items, the exact total, and each item's employee found by code
// and company.

#include "common/boundchooser.h"
#include "common/recordset.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "finance/frmfaturamento.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/units.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"

#include "finance/billingfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::test::billing;

namespace {

// Works the invoice window through its own buttons and choosers and checks the result in three
// places: the widgets, the recorded message boxes and the rows of Faturamento and
// Faturamento_Itens. init() gives each case a new database filled by addWorld() with two
// providers, two clients and their exams and employees; a case adds stored invoices before
// openWindow() when it needs them. startNew() and includeItem() then follow the operator's steps,
// and captions() tells which mode the form is in. Replies to message boxes are queued before the
// click that raises them.
const QString Atgencao = QStringLiteral("Atgenção!");
// The window uses two spellings in its titles: "Atgenção!" when a save or an item is refused,
// "Atenção!" after a deletion and when there is no item to delete. The tests keep them apart.
const QString Attention = QStringLiteral("Atenção!");
const QString DeleteTitle = QStringLiteral("Confirmação de exclusão...");
// Different from the provider and client codes used here, so a stamp taken from the wrong field
// cannot pass by coincidence.
constexpr int ClinicCode = 7;

// Runs pending events and then the deferred deletions, which processEvents() alone leaves waiting
// outside an event loop. sairClosesUnasked() needs the second step to see the window gone.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Picks a row as the operator does: the choice, then the chooser's click.
void choose(BoundChooser *chooser, const QVariant &value)
{
    // QVERIFY2 returns from this helper alone: a value missing from the list fails the case and no
    // choice is signalled.
    QVERIFY2(chooser->setBoundValue(value), qPrintable(chooser->objectName() + QStringLiteral(" lacks ") + value.toString()));
    // Setting the value by code does not count as a click, so the signal is sent by hand. The
    // form's reactions, such as filling in an exam's price, hang on it.
    emit chooser->activated(chooser->currentIndex());
}

// The map is keyed by lower-case column names on both engines, and it is empty when the invoice
// does not exist, which deletesInvoices() uses as its proof of deletion.
QVariantMap invoiceRow(int invoice)
{
    return Fixture::storedRow(QStringLiteral("Faturamento"), {{QStringLiteral("CodFatura"), invoice}});
}

QVariantMap itemRow(int item)
{
    return Fixture::storedRow(QStringLiteral("Faturamento_Itens"), {{QStringLiteral("Codigo"), item}});
}

} // namespace

// Qt Test repeats every case for each engine added in initTestCase_data(), and within that for
// each row of the case's own _data function, with init() and cleanup() around every run.
class TestFrmFaturamento : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // Becomes null when the window is destroyed, so a case can check that closing really deleted
    // it.
    QPointer<frmFaturamento> m_form;
    // Provider 1 CLINLAB with AUDIOMETRIA (ASO, 50), HEMOGRAMA (LABO, 12.5), RAIO X (IMAGEM, 80); provider 2
    // OUTRA with its own exam; clients 1 ALFA (employees 1 ANA SOUZA, 2 BRUNO LIMA) and 2 BETA (employee 1
    // DANIEL ROCHA, whose code ALFA's ANA SOUZA shares).
    int m_audiometria = 0;
    int m_hemograma = 0;
    int m_raiox = 0;
    int m_outra = 0;

    void addWorld()
    {
        addProvider(1, QStringLiteral("CLINLAB"));
        addProvider(2, QStringLiteral("OUTRA"));
        // addExam() returns the code the database gave the exam. The codes are kept in members
        // because the cases have to choose and compare by them.
        m_audiometria = addExam(QStringLiteral("AUDIOMETRIA"), 1, 50.0, QStringLiteral("ASO"));
        m_hemograma = addExam(QStringLiteral("HEMOGRAMA"), 1, 12.5, QStringLiteral("LABO"));
        m_raiox = addExam(QStringLiteral("RAIO X"), 1, 80.0, QStringLiteral("IMAGEM"));
        // Belongs to the second provider, so it must stay out of the exam list of a CLINLAB
        // invoice.
        m_outra = addExam(QStringLiteral("EXAME DA OUTRA"), 2, 30.0, QStringLiteral("LABO"));
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        Fixture::addCompany(2, QStringLiteral("BETA"));
        Fixture::addEmployee(1, 1, QStringLiteral("ANA SOUZA"));
        Fixture::addEmployee(2, 1, QStringLiteral("BRUNO LIMA"));
        // The employee's code comes first and the company second. Code 1 exists in both companies
        // on purpose, so a lookup by code alone would find two people.
        Fixture::addEmployee(1, 2, QStringLiteral("DANIEL ROCHA"));
    }

    // Null when the session or the window does not open, so callers check it with QVERIFY before
    // using m_form.
    frmFaturamento *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmFaturamento *>(
            MenuCommands::openWindow(QStringLiteral("frmFaturamento"), MenuCommands::Show::Focus));
        settle();
        return m_form;
    }

    // The two buttons change their text with the mode: "&Novo" and "&Editar" while browsing,
    // "&Cancelar" and "&Salvar" while a record is open for editing. The pair therefore tells
    // whether a save went through or was refused.
    QStringList captions() const { return {m_form->cmdAdd()->text(), m_form->cmdUpdate()->text()}; }

    // Reads the displayed text of one column from the model, so formatted values come back as
    // shown, 12.5 as "12,50".
    QStringList listed(int column) const
    {
        QStringList texts;
        auto *model = m_form->gridExames->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, column).data().toString();
        return texts;
    }

    // A new invoice of CLINLAB for `client`, its number still "Automático".
    void startNew(int client)
    {
        // The same button cancels when an edit is open, so this helper has to start from browsing
        // mode.
        m_form->cmdAdd()->click();
        choose(m_form->cmbPrestadoras, 1);
        choose(m_form->cmbClientes, client);
    }

    // The default value is a null string and means that the price filled in by the exam is kept.
    // An empty but non-null string would be typed into the box. The exam is chosen first, because
    // its choice overwrites txtValor.
    void includeItem(int employee, int exam, const QString &value = QString())
    {
        choose(m_form->cmbColaboradores, employee);
        choose(m_form->cmbExames, exam);
        if (!value.isNull())
            m_form->txtValor->setText(value);
        m_form->cmbIncluir->click();
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, ClinicCode, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        // Comes last, since the tables must exist before the sample records go in.
        addWorld();
    }

    void cleanup()
    {
        closeSession();
        // The raw pointer is cleared by hand after the session closes, as nothing else resets it.
        m_main = nullptr;
    }

    void opensWithoutInvoices()
    {
        QVERIFY(openWindow());
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Faturamento"));
        QCOMPARE(m_form->txtFatura->text(), frmFaturamento::NovaFatura);
        QCOMPARE(m_form->mebData->text(), Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(m_form->cmbPrestadoras->currentIndex(), -1);
        QCOMPARE(m_form->cmbClientes->currentIndex(), -1);
        QCOMPARE(m_form->cmbPrestadoras->rowCount(), 2);
        QCOMPARE(m_form->cmbClientes->itemText(0), QStringLiteral("ALFA LTDA"));
        // While browsing the header choosers are locked, but the item value and the print button
        // stay usable.
        QVERIFY(!m_form->cmbPrestadoras->isEnabled());
        QVERIFY(!m_form->btExportFinanceiro->isEnabled());
        QVERIFY(m_form->txtValor->isEnabled());
        QVERIFY(m_form->cmdImprimir->isEnabled());
        // The fixed size is kept in twips, 1/1440 of an inch, and converted with the screen's own
        // resolution for each direction.
        QCOMPARE(m_form->size(), QSize(twipsToPixels(frmFaturamento::WidthTwips, m_form->logicalDpiX()),
                                       twipsToPixels(frmFaturamento::HeightTwips, m_form->logicalDpiY())));

        // Editar does nothing; Apagar asks, then fails on the empty set.
        m_form->cmdUpdate()->click();
        // The captions have not changed, so with no invoice to edit the form stayed in browsing
        // mode.
        QCOMPARE(captions(), (QStringList{"&Novo", "&Editar"}));
        // Two replies: Yes for the question, then Ok for the error box that follows when there is
        // no current record to delete.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        expectBox(0, MsgIcon::Question, DeleteTitle, QStringLiteral("Deseja apagar a fatura selecionada?"), MsgButtons::YesNo);
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        QVERIFY(MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: 3021\n")));
    }

    void opensOnTheFirstInvoice()
    {
        const int first = addInvoice(1, 2, QDate(2026, 12, 3), QStringLiteral("AVista"));
        // Employee 1 of company 2, so the list must show DANIEL ROCHA and not ANA SOUZA, who has
        // the same code in company 1.
        billing::addItem(first, 1, 2, m_hemograma, 12.5, QStringLiteral("LABO"));
        billing::addItem(first, 1, 2, m_raiox, 80.0, QStringLiteral("IMAGEM"));
        addInvoice(2, 1, QDate(2026, 12, 4));
        QVERIFY(openWindow());
        // The number is shown padded to five digits, so invoice 1 reads 00001.
        QCOMPARE(m_form->txtFatura->text(), QStringLiteral("%1").arg(first, 5, 10, QLatin1Char('0')));
        QCOMPARE(m_form->cmbPrestadoras->currentText(), QStringLiteral("CLINLAB"));
        QCOMPARE(m_form->cmbClientes->currentText(), QStringLiteral("BETA LTDA"));
        QCOMPARE(m_form->mebData->text(), QStringLiteral("03/12/2026"));
        QVERIFY(m_form->optAVista->isChecked());
        QVERIFY(!m_form->optFaturado->isChecked());
        // The choosers follow the invoice: three exams of CLINLAB out of the four stored, and the
        // single employee of BETA out of three.
        QCOMPARE(m_form->cmbExames->rowCount(), 3);
        QCOMPARE(m_form->cmbColaboradores->rowCount(), 1);
        QCOMPARE(listed(4), (QStringList{"DANIEL ROCHA", "DANIEL ROCHA"}));
        QCOMPARE(listed(5), (QStringList{"HEMOGRAMA", "RAIO X"}));
        QCOMPARE(listed(6), (QStringList{"12,50", "80,00"}));
        // 12,50 and 80,00, the two items of this invoice.
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("92,50"));

        // The list: four hidden columns, the three shown at their widths, four hidden; headed as named.
        const QStringList headers{"Codigo", "CodFatura", "CodColaborador", "CodExame", "Nome", "Descricao",
                                  "ValorExame", "ASO", "LABO", "IMAGEM", "AVALIACAO"};
        auto *model = m_form->gridExames->model();
        QCOMPARE(model->columnCount(), headers.size());
        for (int c = 0; c < headers.size(); ++c) {
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), headers.at(c));
            // Columns 4, 5 and 6 are visible. The keys before them and the type columns after them
            // stay in the model but are hidden.
            QCOMPARE(m_form->gridExames->isColumnHidden(c), c < 4 || c > 6);
        }
        const int dpi = m_form->logicalDpiX();
        QCOMPARE(m_form->gridExames->columnWidth(4), twipsToPixels(4000, dpi));
        QCOMPARE(m_form->gridExames->columnWidth(6), twipsToPixels(2000, dpi));

        // The last invoice by the record moves: no items, a zero total, no condition.
        m_form->recordset()->moveLast();
        QCOMPARE(m_form->cmbPrestadoras->currentText(), QStringLiteral("OUTRA"));
        QCOMPARE(m_form->gridExames->model()->rowCount(), 0);
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("0,00"));
        // This invoice was stored without a condition, so no option may stay on from the invoice
        // shown before.
        QVERIFY(!m_form->optAVista->isChecked() && !m_form->optFaturado->isChecked() && !m_form->optDeposito->isChecked());
    }

    void novoThenCancelar()
    {
        const int first = addInvoice(1, 1, QDate(2026, 12, 3));
        billing::addItem(first, 1, 1, m_hemograma, 12.5);
        QVERIFY(openWindow());
        // An invoice is on screen at this point, so the empty fields below show that Novo cleared
        // it, its items and total included.
        m_form->cmdAdd()->click();
        QCOMPARE(captions(), (QStringList{"&Cancelar", "&Salvar"}));
        QCOMPARE(m_form->modo(), FormularioCadastro::Modo::ModoInclusao);
        QVERIFY(!m_form->cmdDelete()->isEnabled());
        QCOMPARE(m_form->txtFatura->text(), frmFaturamento::NovaFatura);
        QCOMPARE(m_form->cmbPrestadoras->currentIndex(), -1);
        QCOMPARE(m_form->gridExames->model()->rowCount(), 0);
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("0,00"));
        QVERIFY(m_form->cmbPrestadoras->isEnabled());
        // The cast gives both sides of QCOMPARE the same pointer type, which the macro requires.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_form->cmbPrestadoras));

        // The same button, now captioned "&Cancelar". It must bring back the invoice shown before,
        // with its items, and write nothing.
        m_form->cmdAdd()->click();
        QCOMPARE(captions(), (QStringList{"&Novo", "&Editar"}));
        QCOMPARE(count(QStringLiteral("Faturamento")), 1);
        QCOMPARE(m_form->txtFatura->text(), QStringLiteral("%1").arg(first, 5, 10, QLatin1Char('0')));
        QCOMPARE(m_form->cmbPrestadoras->currentText(), QStringLiteral("CLINLAB"));
        QCOMPARE(listed(5), QStringList{"HEMOGRAMA"});
        QVERIFY(!m_form->cmbPrestadoras->isEnabled());
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // A 0 for the provider or the client means that none is chosen. Each row leaves out or spoils
    // a single field, so the message and the focus point to that field.
    void saveRefusals_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        const int info = int(MsgIcon::Information);
        QTest::newRow("no provider") << 0 << 1 << "03/12/2026" << info << Atgencao << "Selecione a prestadora!" << "cmbPrestadoras";
        QTest::newRow("no client") << 1 << 0 << "03/12/2026" << info << Atgencao << "Selecione a empresa!" << "cmbClientes";
        QTest::newRow("no date") << 1 << 1 << "" << int(MsgIcon::None) << "" << "Data inválida!" << "mebData";
        // Shaped like a date, but February has no 31st, so the text must also be checked against
        // the calendar.
        QTest::newRow("no such day") << 1 << 1 << "31/02/2026" << int(MsgIcon::None) << "" << "Data inválida!" << "mebData";
    }

    void saveRefusals()
    {
        QFETCH(int, provider);
        QFETCH(int, client);
        QFETCH(QString, date);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(openWindow());
        // The focus can be read through QApplication only while a window is active.
        m_form->activateWindow();
        m_form->cmdAdd()->click();
        if (provider)
            choose(m_form->cmbPrestadoras, provider);
        if (client)
            choose(m_form->cmbClientes, client);
        // Typed after Novo, since starting a record sets up the fields anew. An empty string here
        // stands for a date the operator erased.
        m_form->mebData->setText(date);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        expectBox(0, MsgIcon(icon), title, message);
        QCOMPARE(captions(), (QStringList{"&Cancelar", "&Salvar"}));
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // The refusal comes before anything is written, and the form stays in editing mode as the
        // captions show.
        QCOMPARE(count(QStringLiteral("Faturamento")), 0);
    }

    // A new invoice saved with no condition keeps Null and the session's clinic; a later save with no option
    // on leaves a stored condition as it is, whatever its text.
    void savesAndStamps()
    {
        QVERIFY(openWindow());
        startNew(2);
        m_form->mebData->setText(QStringLiteral("05/12/2026"));
        m_form->cmdUpdate()->click();
        QCOMPARE(captions(), (QStringList{"&Novo", "&Editar"}));
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // The table was empty, so the highest number is the invoice just saved.
        const int invoice = lastKey(QStringLiteral("SELECT MAX(CodFatura) FROM Faturamento"));
        QCOMPARE(m_form->txtFatura->text(), QStringLiteral("%1").arg(invoice, 5, 10, QLatin1Char('0')));
        QVariantMap row = invoiceRow(invoice);
        QCOMPARE(row.value(QStringLiteral("codprestadora")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("codcliente")).toInt(), 2);
        QCOMPARE(row.value(QStringLiteral("datafatura")).toDate(), QDate(2026, 12, 5));
        QCOMPARE(row.value(QStringLiteral("empresa")).toInt(), ClinicCode);
        // An invalid variant is how a Null column comes back, so this tells Null apart from an
        // empty text.
        QVERIFY(!row.value(QStringLiteral("condicao")).isValid());

        // Another clinic's session edits it: the clinic is stamped again, the condition chosen is written.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 9, QStringLiteral("OUTRA CLÍNICA"));
        m_form->cmdUpdate()->click();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_form->cmbPrestadoras));
        m_form->optDeposito->click();
        m_form->cmdUpdate()->click();
        row = invoiceRow(invoice);
        QCOMPARE(row.value(QStringLiteral("empresa")).toInt(), 9);
        QCOMPARE(row.value(QStringLiteral("condicao")).toString(), QStringLiteral("Deposito"));

        // A condition the options do not show stays through a save with none on.
        Database::run(QStringLiteral("UPDATE Faturamento SET Condicao = 'Boleto' WHERE CodFatura = ?"), {invoice});
        m_form->recordset()->requery();
        QVERIFY(!m_form->optDeposito->isChecked());
        m_form->cmdUpdate()->click();
        m_form->mebData->setText(QStringLiteral("06/12/2026"));
        m_form->cmdUpdate()->click();
        row = invoiceRow(invoice);
        QCOMPARE(row.value(QStringLiteral("condicao")).toString(), QStringLiteral("Boleto"));
        // The changed date proves that the save really wrote the row, so the condition above was
        // left alone and not merely missed by a save that did nothing.
        QCOMPARE(row.value(QStringLiteral("datafatura")).toDate(), QDate(2026, 12, 6));
    }

    // A save the database refuses (another workstation deleted the invoice meanwhile) is said, and the edit
    // stays open with what was typed.
    void refusedSaveKeepsTheEdit()
    {
        const int invoice = addInvoice(1, 1, QDate(2026, 12, 3));
        QVERIFY(openWindow());
        m_form->cmdUpdate()->click();
        m_form->mebData->setText(QStringLiteral("09/12/2026"));
        // The row disappears while the edit is open, so the update finds no record to change and
        // the database error has to reach the operator.
        Database::run(QStringLiteral("DELETE FROM Faturamento WHERE CodFatura = ?"), {invoice});
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        QVERIFY(MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: -2147217864\n")));
        // Still in editing mode with the typed date and unlocked fields, so nothing the operator
        // entered is lost.
        QCOMPARE(captions(), (QStringList{"&Cancelar", "&Salvar"}));
        QCOMPARE(m_form->mebData->text(), QStringLiteral("09/12/2026"));
        QVERIFY(m_form->cmbPrestadoras->isEnabled());
    }

    // "&Sair" closes at once in any mode, asking nothing and saving nothing.
    void sairClosesUnasked()
    {
        QVERIFY(openWindow());
        startNew(1);
        // A guarded pointer to the frame too, so that both the form and its MDI frame are seen to
        // be destroyed.
        QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
        m_form->cmdQuit()->click();
        // The deletion is deferred; without this step both pointers would still be set.
        settle();
        QVERIFY(!m_form);
        QVERIFY(!frame);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(count(QStringLiteral("Faturamento")), 0);
    }

    void deletesInvoices_data()
    {
        QTest::addColumn<int>("invoices");
        QTest::newRow("the only one") << 1;
        QTest::newRow("the first of two") << 2;
    }

    void deletesInvoices()
    {
        QFETCH(int, invoices);
        const int first = addInvoice(1, 1, QDate(2026, 12, 3));
        const int item = billing::addItem(first, 1, 1, m_hemograma, 12.5);
        // 0 stands for no second invoice and selects the branch of checks further down.
        const int second = invoices > 1 ? addInvoice(2, 2, QDate(2026, 12, 4)) : 0;
        QVERIFY(openWindow());
        // No comes first and must leave the count unchanged. Its question is box 0, which is why
        // the boxes checked below start at 1.
        MessageBoxes::answer(MsgResult::No);
        m_form->cmdDelete()->click();
        QCOMPARE(count(QStringLiteral("Faturamento")), invoices);

        // Yes answers the question and Ok the notice of success after it.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        expectBox(1, MsgIcon::Question, DeleteTitle, QStringLiteral("Deseja apagar a fatura selecionada?"), MsgButtons::YesNo);
        expectBox(2, MsgIcon::Information, Attention, QStringLiteral("Registro excluído com sucesso!"));
        QVERIFY(invoiceRow(first).isEmpty());
        // The items stay where they were: the number is never given again.
        QCOMPARE(itemRow(item).value(QStringLiteral("codfatura")).toInt(), first);
        // The item still exists in the table, yet the list is empty, since the form has moved off
        // the deleted invoice.
        QCOMPARE(m_form->gridExames->model()->rowCount(), 0);
        if (second) {
            // With another invoice left the form moves to it; with none it falls back to the empty
            // state and locks Apagar.
            QVERIFY(m_form->cmdDelete()->isEnabled());
            QCOMPARE(m_form->txtFatura->text(), QStringLiteral("%1").arg(second, 5, 10, QLatin1Char('0')));
            QCOMPARE(m_form->cmbPrestadoras->currentText(), QStringLiteral("OUTRA"));
        } else {
            QVERIFY(!m_form->cmdDelete()->isEnabled());
            QCOMPARE(m_form->txtFatura->text(), frmFaturamento::NovaFatura);
            QCOMPARE(m_form->cmbPrestadoras->currentIndex(), -1);
            // A new invoice after it takes a new number.
            startNew(1);
            m_form->cmdUpdate()->click();
            // The table was empty again before this save, so a number worked out from the highest
            // stored row would have come back as the deleted one and joined its leftover items.
            QVERIFY(lastKey(QStringLiteral("SELECT MAX(CodFatura) FROM Faturamento")) > first);
            QVERIFY(m_form->cmdDelete()->isEnabled());
        }
    }

    // The first item of a new invoice saves its header: the number appears, the mode stays, and the later
    // Salvar updates that same row.
    void firstItemOfANewInvoice()
    {
        QVERIFY(openWindow());
        startNew(1);
        choose(m_form->cmbColaboradores, 2);
        choose(m_form->cmbExames, m_hemograma);
        // Choosing the exam filled in its catalogue price of 12.5.
        QCOMPARE(m_form->txtValor->text(), QStringLiteral("12,50"));
        m_form->cmbIncluir->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        const int invoice = lastKey(QStringLiteral("SELECT MAX(CodFatura) FROM Faturamento"));
        QVERIFY(invoice > 0);
        QCOMPARE(m_form->txtFatura->text(), QStringLiteral("%1").arg(invoice, 5, 10, QLatin1Char('0')));
        // The header is already stored, but the form still counts as being in the middle of the
        // entry.
        QCOMPARE(captions(), (QStringList{"&Cancelar", "&Salvar"}));
        QVERIFY(m_form->cmbIncluir->isEnabled());
        QCOMPARE(listed(4), QStringList{"BRUNO LIMA"});
        QCOMPARE(listed(5), QStringList{"HEMOGRAMA"});
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("12,50"));
        const QVariantMap item = Fixture::storedRow(QStringLiteral("Faturamento_Itens"), {{QStringLiteral("CodFatura"), invoice}});
        QCOMPARE(item.value(QStringLiteral("codcolaborador")).toInt(), 2);
        // The item stores the employee's company beside the code, since the code alone does not
        // identify a person.
        QCOMPARE(item.value(QStringLiteral("empresacolaborador")).toInt(), 1);
        QCOMPARE(item.value(QStringLiteral("codexame")).toInt(), m_hemograma);

        // A second item does not save the header again; Salvar then updates the one row.
        includeItem(1, m_raiox);
        QCOMPARE(count(QStringLiteral("Faturamento")), 1);
        m_form->optFaturado->click();
        m_form->cmdUpdate()->click();
        QCOMPARE(captions(), (QStringList{"&Novo", "&Editar"}));
        QCOMPARE(count(QStringLiteral("Faturamento")), 1);
        QCOMPARE(invoiceRow(invoice).value(QStringLiteral("condicao")).toString(), QStringLiteral("Faturado"));
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("92,50"));

        // Cancelar after a first item leaves the saved header and its item.
        startNew(2);
        includeItem(1, m_audiometria);
        m_form->cmdAdd()->click();
        // The header was written with its first item, so cancelling has no unsaved record to drop,
        // and the form stays on that invoice with its item listed.
        QCOMPARE(count(QStringLiteral("Faturamento")), 2);
        QCOMPARE(listed(4), QStringList{"DANIEL ROCHA"});
    }

    // One thing is wrong in each row. "doze" is a number in words and must be refused just like an
    // empty box.
    void itemChecks_data()
    {
        QTest::addColumn<bool>("employee");
        QTest::addColumn<bool>("exam");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no employee") << false << true << "1,00" << "Selecione o colaborador!" << "cmbColaboradores";
        QTest::newRow("no exam") << true << false << "1,00" << "Selecione o exame!" << "cmbExames";
        QTest::newRow("no amount") << true << true << "doze" << "O campo 'Valor Exame' deve conter um número!" << "txtValor";
        QTest::newRow("empty value") << true << true << "" << "O campo 'Valor Exame' deve conter um número!" << "txtValor";
    }

    // Nothing is saved, not even a new invoice's header, when an item is refused.
    void itemChecks()
    {
        QFETCH(bool, employee);
        QFETCH(bool, exam);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(openWindow());
        m_form->activateWindow();
        startNew(1);
        if (employee)
            choose(m_form->cmbColaboradores, 1);
        if (exam)
            choose(m_form->cmbExames, m_raiox);
        // Set after the exam, because choosing it would overwrite the text with the price.
        m_form->txtValor->setText(value);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmbIncluir->click();
        expectBox(0, MsgIcon::Information, Atgencao, message);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(count(QStringLiteral("Faturamento")), 0);
        QCOMPARE(count(QStringLiteral("Faturamento_Itens")), 0);
        // The number is still the placeholder, so the header was not saved on the way to the
        // refusal.
        QCOMPARE(m_form->txtFatura->text(), frmFaturamento::NovaFatura);
    }

    // The type has to match exactly. A different case, a trailing blank, an empty text or Null all
    // fall to AVALIACAO, the column for whatever is not one of the other three.
    void typeColumns_data()
    {
        QTest::addColumn<QVariant>("tipo");
        QTest::addColumn<QString>("column");
        QTest::newRow("ASO") << QVariant(QStringLiteral("ASO")) << "ASO";
        QTest::newRow("LABO") << QVariant(QStringLiteral("LABO")) << "LABO";
        QTest::newRow("IMAGEM") << QVariant(QStringLiteral("IMAGEM")) << "IMAGEM";
        QTest::newRow("AVALIACAO") << QVariant(QStringLiteral("AVALIACAO")) << "AVALIACAO";
        QTest::newRow("lower case") << QVariant(QStringLiteral("aso")) << "AVALIACAO";
        QTest::newRow("with a blank") << QVariant(QStringLiteral("LABO ")) << "AVALIACAO";
        QTest::newRow("empty") << QVariant(QString()) << "AVALIACAO";
        QTest::newRow("Null") << QVariant() << "AVALIACAO";
    }

    // The value goes to ValorExame and to exactly one type column; the other three keep their zero.
    void typeColumns()
    {
        QFETCH(QVariant, tipo);
        QFETCH(QString, column);
        // Added before the window opens, so that the exam chooser has it when the provider is
        // picked.
        const int exam = addExam(QStringLiteral("EXAME DO TIPO"), 1, 10.0, tipo);
        QVERIFY(openWindow());
        startNew(1);
        // Typed the Brazilian way, with a dot for thousands and a comma for decimals, so it must
        // be stored as 1234.56. The total shows it back without the thousands dot.
        includeItem(1, exam, QStringLiteral("1.234,56"));
        QCOMPARE(MessageBoxes::shown().size(), 0);
        const QVariantMap item = Fixture::storedRow(QStringLiteral("Faturamento_Itens"), {{QStringLiteral("CodExame"), exam}});
        QCOMPARE(item.value(QStringLiteral("valorexame")).toDouble(), 1234.56);
        // The stored row has lower-case keys, hence toLower(). Checking all four columns also
        // catches a value written twice.
        for (const QString &c : {QStringLiteral("ASO"), QStringLiteral("LABO"), QStringLiteral("IMAGEM"), QStringLiteral("AVALIACAO")})
            QCOMPARE(item.value(c.toLower()).toDouble(), c == column ? 1234.56 : 0.0);
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("1234,56"));
    }

    void deletesItemsDownToZero()
    {
        const int invoice = addInvoice(1, 1, QDate(2026, 12, 3));
        billing::addItem(invoice, 1, 1, m_hemograma, 12.5);
        billing::addItem(invoice, 2, 1, m_raiox, 80.0);
        QVERIFY(openWindow());
        m_form->cmdUpdate()->click();
        // The current item is the last one; No keeps it.
        m_form->gridExames->setCurrentIndex(m_form->gridExames->model()->index(1, 4));
        MessageBoxes::answer(MsgResult::No);
        m_form->cmdExcluir->click();
        expectBox(0, MsgIcon::Question, DeleteTitle, QStringLiteral("Deseja apagar o exame RAIO X?"), MsgButtons::YesNo);
        QCOMPARE(count(QStringLiteral("Faturamento_Itens")), 2);

        MessageBoxes::answer(MsgResult::Yes);
        m_form->cmdExcluir->click();
        QCOMPARE(listed(5), QStringList{"HEMOGRAMA"});
        // The deleted row was the last, so the selection has to step back to row 0. The next click
        // on Excluir works on that row without a new choice.
        QCOMPARE(m_form->gridExames->currentIndex().row(), 0);
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("12,50"));

        MessageBoxes::answer(MsgResult::Yes);
        m_form->cmdExcluir->click();
        expectBox(2, MsgIcon::Question, DeleteTitle, QStringLiteral("Deseja apagar o exame HEMOGRAMA?"), MsgButtons::YesNo);
        QCOMPARE(m_form->gridExames->model()->rowCount(), 0);
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("0,00"));
        QCOMPARE(count(QStringLiteral("Faturamento_Itens")), 0);

        // With no item left there is no question to ask, just a notice, so a single Ok is queued.
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdExcluir->click();
        expectBox(3, MsgIcon::Information, Attention, QStringLiteral("Não há exames para excluir!"));
    }

    // Items whose exam left the catalogue, or whose employee cannot be found, still count in the total.
    void unjoinableItemsCountedNotListed()
    {
        const int invoice = addInvoice(1, 1, QDate(2026, 12, 3));
        billing::addItem(invoice, 1, 1, m_hemograma, 12.5);
        billing::addItem(invoice, 1, 1, m_raiox, 80.0);
        // There is no employee 99, so this item cannot be joined to a name, while the RAIO X item
        // loses its exam in the next statement.
        billing::addItem(invoice, 99, 1, m_hemograma, 1.0);
        Database::run(QStringLiteral("DELETE FROM Cadastro_Exames WHERE CodExame = ?"), {m_raiox});
        QVERIFY(openWindow());
        QCOMPARE(listed(5), QStringList{"HEMOGRAMA"});
        // 12,50 + 80,00 + 1,00. The total comes from the stored items and not from the rows
        // listed, of which there is one.
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("93,50"));
    }

    void totalsAreExact_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("total");
        // In binary floating point 0.1 + 0.2 gives 0.30000000000000004.
        QTest::newRow("tenths") << QList<double>{0.1, 0.2} << "0,30";
        // Ten additions of 0.1 as doubles end just below 1, at 0.9999999999999999.
        QTest::newRow("many cents") << QList<double>{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1} << "1,00";
        // Cents must survive beside a large amount: 1000000000 + 0,07 + 0,01.
        QTest::newRow("large and small") << QList<double>{1e9, 0.07, 0.01} << "1000000000,08";
        // A third decimal is kept and shown, 1,005 + 2,01 = 3,015, and not rounded to cents.
        QTest::newRow("third decimal") << QList<double>{1.005, 2.01} << "3,015";
        // Negative values are subtracted: 10 - 2,35 = 7,65.
        QTest::newRow("a refund") << QList<double>{10.0, -2.35} << "7,65";
    }

    void totalsAreExact()
    {
        QFETCH(QList<double>, values);
        QFETCH(QString, total);
        const int invoice = addInvoice(1, 1, QDate(2026, 12, 3));
        for (double v : values)
            billing::addItem(invoice, 1, 1, m_hemograma, v);
        QVERIFY(openWindow());
        QCOMPARE(m_form->txtTotalFatura->text(), total);
    }

    // Employee codes start again in every company: the item keeps the one of the company it was added under.
    void employeeByCodeAndCompany()
    {
        QVERIFY(openWindow());
        startNew(2);
        QCOMPARE(m_form->cmbColaboradores->rowCount(), 1);
        QCOMPARE(m_form->cmbColaboradores->itemText(0), QStringLiteral("DANIEL ROCHA"));
        // Changing the client must reload the employee list, from BETA's single name to ALFA's
        // two.
        choose(m_form->cmbClientes, 1);
        QCOMPARE(m_form->cmbColaboradores->rowCount(), 2);
        QCOMPARE(m_form->cmbColaboradores->itemText(0), QStringLiteral("ANA SOUZA"));
        // Code 1 is chosen while ALFA is the client, so the item records company 1 along with it.
        includeItem(1, m_hemograma);
        QCOMPARE(listed(4), QStringList{"ANA SOUZA"});
        m_form->cmdUpdate()->click();

        // The client changes afterwards: the item still names ALFA's employee 1, once.
        m_form->cmdUpdate()->click();
        // The same code 1 now means DANIEL ROCHA in the chooser, but the stored item must not
        // follow.
        choose(m_form->cmbClientes, 2);
        QCOMPARE(m_form->cmbColaboradores->itemText(0), QStringLiteral("DANIEL ROCHA"));
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // One row and not two: a join on the code alone would list the item once for ANA SOUZA and
        // once for DANIEL ROCHA.
        QCOMPARE(listed(4), QStringList{"ANA SOUZA"});

        // An item recorded without the company takes the invoice's client's employee.
        const int invoice = lastKey(QStringLiteral("SELECT MAX(CodFatura) FROM Faturamento"));
        // The Null company makes the lookup fall back on the invoice's client, by now BETA, whose
        // employee 1 is DANIEL ROCHA.
        billing::addItem(invoice, 1, QVariant(), m_raiox, 80.0, QStringLiteral("IMAGEM"));
        // The item was added behind the form's back, so the list is reloaded by hand.
        m_form->AtualizaFaturaItens(invoice);
        QCOMPARE(listed(4), (QStringList{"ANA SOUZA", "DANIEL ROCHA"}));
    }

    // "&Imprimir" opens the print dialog, and reaches it whatever the mode.
    void printOpensTheDialog()
    {
        QVERIFY(openWindow());
        // Static so that the factory, a lambda without captures, can set it. It is reset on the
        // next line because the case runs again for the other engine.
        static bool opened = false;
        opened = false;
        WindowRegistry::registerWindow(QStringLiteral("frmFaturamento_Imprimir"), []() -> QWidget * {
            opened = true;
            auto *dialog = new QDialog;
            // Fires as soon as the dialog's event loop runs and closes it, since no operator is
            // there to do so and a modal dialog would otherwise wait for ever.
            QTimer::singleShot(0, dialog, &QDialog::reject);
            return dialog;
        });
        m_form->cmdAdd()->click();
        m_form->cmdImprimir->click();
        QVERIFY(opened);
        // The new record begun before printing is still open, so printing did not save or cancel
        // it.
        QCOMPARE(captions(), (QStringList{"&Cancelar", "&Salvar"}));
    }
};

// The class is declared with Q_OBJECT in this .cpp file, so the moc output is included after it.
TALVORA_TEST_MAIN(TestFrmFaturamento)
#include "tst_frmfaturamento.moc"
