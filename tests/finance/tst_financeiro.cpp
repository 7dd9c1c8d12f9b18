// The invoice exported to the companion finance program's file from the invoice window: both rows column by
// column on an empty file, the entry updated by a second export and by a changed condition, a provider found
// by its registration in another category, numbering after the codes already there, a refused client insert
// that stops the export, and the refusals before the question. The clinic's database runs on both engines;
// the companion file is always SQLite.

#include "common/boundchooser.h"
#include "common/recordset.h"
#include "common/session.h"
#include "finance/financeiro.h"
#include "finance/frmfaturamento.h"
#include "foundation/operatorpassword.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"

#include "finance/billingfixture.h"
#include "support/faults.h"
#include "support/otherinstance.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSemaphore>
#include <QThread>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::test::billing;

namespace {

// The box texts are compared in full, so a changed wording in the window must be changed here too.
const QString Question = QStringLiteral("Deseja exportar esta fatura para o financeiro?");
const QString Success = QStringLiteral("Fatura exportada para o financeiro com sucesso!");
const QString Failure = QStringLiteral("Não foi possivel exportar a fatura para o financeiro!");
// A connection name of its own: opening and removing it does not disturb the connection the
// program uses for the same file.
const QString Check = QStringLiteral("companion_check");
// The folder through which the other instance of exportsFromTwoInstancesAtOnce is told where the program is.
const char *const OtherInstanceVariable = "TALVORA_FINANCE_OTHER_INSTANCE";
// The number of the invoice that the other instance is to export.
const char *const OtherInvoiceVariable = "TALVORA_FINANCE_OTHER_INVOICE";

// Outside a running event loop, processEvents leaves objects given to deleteLater alive, so their
// deletion is sent separately.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The companion file read apart from the program's own connection.
class Companion
{
public:
    // SQLite can create a missing file but not its folder, hence the mkpath. The connection name
    // is fixed, so only one Companion may exist at a time: a second one would replace the first
    // one's connection. That is why tests close theirs in a block before making another.
    Companion()
    {
        QDir().mkpath(QFileInfo(Financeiro::caminho()).absolutePath());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Check);
        db.setDatabaseName(Financeiro::caminho());
        db.open();
    }
    ~Companion()
    {
        {
            // The handle must be gone before removeDatabase, which otherwise finds the connection
            // still in use; the block ends its life in time. The false keeps the lookup from
            // opening the connection again.
            QSqlDatabase db = QSqlDatabase::database(Check, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(Check);
    }
    // A copy would remove the shared connection while the other object still uses it.
    Companion(const Companion &) = delete;
    Companion &operator=(const Companion &) = delete;

    // A failed statement marks the test as failed, but QVERIFY2 returns only from this method: the
    // caller goes on with its next line.
    void run(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(Check));
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }

    // Every row of the query, each as column name (lower case) to value, plus "typeof_<column>" where asked.
    QList<QVariantMap> rows(const QString &sql)
    {
        // A query that fails gives an empty list, just like one that finds no row. Type columns
        // come only from the SQL itself, under the alias it gives, such as typeof(Codigo) AS
        // t_codigo.
        QList<QVariantMap> out;
        QSqlQuery q(QSqlDatabase::database(Check));
        if (!q.exec(sql))
            return out;
        while (q.next()) {
            QVariantMap row;
            // Lower-case keys let the tests look up a column whatever case the table was created
            // with.
            for (int c = 0; c < q.record().count(); ++c)
                row.insert(q.record().fieldName(c).toLower(), q.value(c));
            out << row;
        }
        return out;
    }
};

// Another program holding the companion file's write lock for a moment, from a thread of its own: taken at
// start, let go `releaseAfterMs` after `signal` appears (both exports waiting on it by then).
class LockHolder : public QThread
{
public:
    LockHolder(QString signal, int releaseAfterMs) : m_signal(std::move(signal)), m_releaseAfterMs(releaseAfterMs) {}
    // Released once the lock statement has run; the test waits for it before it starts any export.
    QSemaphore held;
    // Written by the thread and read by the test only after wait(), so it needs no lock. False
    // means that the signal file did not appear within 30 seconds.
    bool signalled = false;

protected:
    void run() override
    {
        const QString name = QStringLiteral("companion_holder");
        {
            // A Qt database connection may be used only in the thread that created it, so it is
            // opened, used and removed within run().
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(Financeiro::caminho());
            db.open();
            QSqlQuery q(db);
            // BEGIN IMMEDIATE takes the write lock at once, without writing anything; a plain
            // BEGIN would wait for the first write to take it.
            q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            held.release();
            signalled = waitForFile(m_signal, 30000);
            msleep(m_releaseAfterMs);
            q.exec(QStringLiteral("COMMIT"));
            // Query and connection are finished before the block ends, so that removeDatabase
            // finds nothing in use.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QString m_signal;
    int m_releaseAfterMs;
};

} // namespace

// init() gives each test one saved invoice of 92,50 and no companion file. A test opens the window
// in edit state, queues the answers to the boxes it expects, clicks the export button, then checks
// the boxes by their position and the file through a Companion. Box positions count from the start
// of the test, so a second export begins at 2.
class TestFinanceiro : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // Turns null by itself when the window is deleted, so a window that closed on opening is
    // noticed.
    QPointer<frmFaturamento> m_form;
    int m_invoice = 0;

    // Invoice of CLINLAB (provider 1) for ALFA on 03/12/2026, "Faturado", items of 12,50 and 80,00.
    void addInvoice()
    {
        addProvider(1, QStringLiteral("CLINLAB"));
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        Fixture::addEmployee(1, 1, QStringLiteral("ANA SOUZA"));
        const int exam = billing::addExam(QStringLiteral("HEMOGRAMA"), 1, 12.5, QStringLiteral("LABO"));
        // The member addInvoice hides the fixture's function of that name, so the namespace must
        // be written out; without it the call would look for the member, which takes no arguments.
        m_invoice = billing::addInvoice(1, 1, QDate(2026, 12, 3), QStringLiteral("Faturado"));
        billing::addItem(m_invoice, 1, 1, exam, 12.5, QStringLiteral("LABO"));
        // Both items use the same exam and employee and differ in their amount, which lets other
        // tests pick this one by ValorExame = 80. Together they make 92,50.
        billing::addItem(m_invoice, 1, 1, exam, 80.0, QStringLiteral("LABO"));
    }

    // The window on the invoice, editing it: the export button works while an invoice is added or edited.
    bool openEditing()
    {
        // The session comes first, then the window through the menu command, then the pending
        // events, and only then the click on edit. False stands for a session or window that did
        // not open, or an export button still disabled.
        if (!openSession(m_main))
            return false;
        m_form = qobject_cast<frmFaturamento *>(
            MenuCommands::openWindow(QStringLiteral("frmFaturamento"), MenuCommands::Show::Focus));
        settle();
        if (!m_form)
            return false;
        m_form->cmdUpdate()->click();
        return m_form->btExportFinanceiro->isEnabled();
    }

    void exportAnswering(MsgResult answer)
    {
        // The click runs the whole export with its boxes, so the answers must be queued before it.
        // Yes leads to one more box, answered Ok; No ends at the question. Tests that expect
        // further boxes queue their answers themselves.
        MessageBoxes::answer(answer);
        if (answer == MsgResult::Yes)
            MessageBoxes::answer(MsgResult::Ok);
        m_form->btExportFinanceiro->click();
    }

    // Five digits with leading zeros: invoice 7 gives "00007".
    QString number() const { return QStringLiteral("%1").arg(m_invoice, 5, 10, QLatin1Char('0')); }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    // The work of hashing a password grows with the iteration count; it is set once, before the
    // first test opens its session.
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        // The whole folder goes, so no entry of an earlier test is found again, and a test can
        // tell from a missing file that nothing was exported.
        QDir(QFileInfo(Financeiro::caminho()).absolutePath()).removeRecursively();
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        // Comes last, as it needs the tables of the starting database.
        addInvoice();
    }

    void cleanup()
    {
        closeSession();
        // The pointer is cleared after the session closes, so the next test does not start with a
        // main window of the last one.
        m_main = nullptr;
    }

    void exportsToAnEmptyFile()
    {
        QVERIFY(openEditing());
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("92,50"));
        exportAnswering(MsgResult::Yes);
        // Box 0 is the question and box 1 the result; each export that runs to its end adds such a
        // pair.
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"), Question, MsgButtons::YesNo);
        expectBox(1, MsgIcon::Information, QStringLiteral("Confirmação"), Success);
        // Checked before the Companion is made, because opening the path with SQLite can create
        // the file.
        QVERIFY(QFileInfo::exists(QDir(ProgramFolder::path()).filePath(QStringLiteral("Financeiro/Dados.db"))));

        Companion file;
        // SQLite can store a value of another type than its column declares, and toInt would turn
        // the text "1" into 1 as well. typeof shows what was really stored.
        const auto clients = file.rows(QStringLiteral("SELECT *, typeof(Codigo) AS t_codigo FROM Cadastro"));
        QCOMPARE(clients.size(), 1);
        const QVariantMap client = clients.first();
        QCOMPARE(client.value(QStringLiteral("codigo")).toInt(), 1);
        QCOMPARE(client.value(QStringLiteral("t_codigo")).toString(), QStringLiteral("integer"));
        QCOMPARE(client.value(QStringLiteral("categoria")).toString(), QStringLiteral("CLI"));
        QCOMPARE(client.value(QStringLiteral("empresa")).toInt(), 1);
        QCOMPARE(client.value(QStringLiteral("nome_fantasia")).toString(), QStringLiteral("CLINLAB FANTASIA"));
        QCOMPARE(client.value(QStringLiteral("razao_social")).toString(), QStringLiteral("CLINLAB"));
        QCOMPARE(client.value(QStringLiteral("endereco")).toString(), QStringLiteral("RUA DA PRESTADORA 1"));
        QCOMPARE(client.value(QStringLiteral("cgc_cpf")).toString(), QStringLiteral("01.000.000/0001-00"));
        // Seven columns of the table and the typeof column.
        QCOMPARE(client.size(), 8);  // the seven columns the export writes, and nothing more

        const auto entries = file.rows(QStringLiteral(
            "SELECT *, typeof(Numero) AS t_numero, typeof(NumDoc) AS t_numdoc, typeof(Valor_Bruto) AS t_valor, "
            "typeof(Fatura) AS t_fatura, typeof(Data_Pagamento) AS t_pagamento FROM Movimento"));
        QCOMPARE(entries.size(), 1);
        const QVariantMap e = entries.first();
        QCOMPARE(e.value(QStringLiteral("numero")).toInt(), 1);
        QCOMPARE(e.value(QStringLiteral("t_numero")).toString(), QStringLiteral("integer"));
        QCOMPARE(e.value(QStringLiteral("numdoc")).toString(), number());
        // As a number the document would lose its leading zeros, so it must be stored as text,
        // while Fatura holds the same invoice as an integer.
        QCOMPARE(e.value(QStringLiteral("t_numdoc")).toString(), QStringLiteral("text"));
        QCOMPARE(e.value(QStringLiteral("parcela")).toInt(), 1);
        QCOMPARE(e.value(QStringLiteral("mov")).toString(), QStringLiteral("RECEBER"));
        QCOMPARE(e.value(QStringLiteral("empresa")).toInt(), 1);
        QCOMPARE(e.value(QStringLiteral("data_emissao")).toString(), QStringLiteral("2026-12-03"));
        QCOMPARE(e.value(QStringLiteral("data_vencimento")).toString(), QStringLiteral("2026-12-03"));
        // An open entry has a real null as its payment date, not an empty text.
        QCOMPARE(e.value(QStringLiteral("t_pagamento")).toString(), QStringLiteral("null"));
        QCOMPARE(e.value(QStringLiteral("valor_bruto")).toDouble(), 92.5);
        QCOMPARE(e.value(QStringLiteral("t_valor")).toString(), QStringLiteral("real"));
        QCOMPARE(e.value(QStringLiteral("valor_liquido")).toDouble(), 92.5);
        QCOMPARE(e.value(QStringLiteral("banco")).toInt(), 1);
        QCOMPARE(e.value(QStringLiteral("tipo")).toString(), QStringLiteral("FAT"));
        QCOMPARE(e.value(QStringLiteral("historico")).toString(), QStringLiteral("Valor recebido fatura ") + number());
        QCOMPARE(e.value(QStringLiteral("situacao")).toString(), QStringLiteral("Aberto"));
        QCOMPARE(e.value(QStringLiteral("codigo")).toInt(), 1);
        QCOMPARE(e.value(QStringLiteral("fatura")).toInt(), m_invoice);
        QCOMPARE(e.value(QStringLiteral("t_fatura")).toString(), QStringLiteral("integer"));
        // Sixteen columns of the table and five typeof columns.
        QCOMPARE(e.size(), 16 + 5);
    }

    // A second export updates the one entry and keeps its number, and a condition other than "Faturado"
    // settles it on the invoice date. The total is the stored items' sum: the box takes no typing.
    void exportsAgainAsAnUpdate()
    {
        QVERIFY(openEditing());
        QVERIFY(m_form->txtTotalFatura->isReadOnly());
        exportAnswering(MsgResult::Yes);
        {
            Companion file;
            // An entry of another invoice raises the highest number to 5. If the second export
            // added an entry instead of updating, it would get number 6, and the check for number
            // 1 would fail.
            file.run(QStringLiteral("INSERT INTO Movimento (Numero, Mov, Fatura) VALUES (5, 'RECEBER', 999)"));
        }
        // The invoice is still being edited, so the next export uses the condition now chosen.
        m_form->optAVista->click();
        exportAnswering(MsgResult::Yes);
        // Boxes 0 and 1 belong to the first export, 2 and 3 to this one.
        expectBox(3, MsgIcon::Information, QStringLiteral("Confirmação"), Success);
        Companion file;
        const auto entries = file.rows(QStringLiteral("SELECT * FROM Movimento WHERE Fatura = %1").arg(m_invoice));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value(QStringLiteral("numero")).toInt(), 1);
        QCOMPARE(entries.first().value(QStringLiteral("situacao")).toString(), QStringLiteral("Quitado"));
        QCOMPARE(entries.first().value(QStringLiteral("data_pagamento")).toString(), QStringLiteral("2026-12-03"));
        QCOMPARE(entries.first().value(QStringLiteral("valor_bruto")).toDouble(), 92.5);
        QCOMPARE(file.rows(QStringLiteral("SELECT * FROM Cadastro")).size(), 1);
        // No answer No: nothing written.
        exportAnswering(MsgResult::No);
        // Two exports with two boxes each, and the question answered No.
        QCOMPARE(MessageBoxes::shown().size(), 5);
    }

    // Another workstation adds an item after this one showed the invoice: the export sends nothing, shows
    // the stored items and their total, and says so; exported again, the stored total is what it records.
    void itemAddedByAnotherWorkstation()
    {
        QVERIFY(openEditing());
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("92,50"));
        QCOMPARE(m_form->adoFaturaItens()->recordCount(), 2);
        {
            OtherWorkstation other;
            // Copies the item of 80,00 with the amount 30,25, so the stored total becomes 92,50 +
            // 30,25 = 122,75 while the window still shows 92,50.
            other.exec(QStringLiteral("INSERT INTO Faturamento_Itens (CodFatura, CodColaborador, EmpresaColaborador, "
                                      "CodExame, ValorExame, LABO) "
                                      "SELECT CodFatura, CodColaborador, EmpresaColaborador, CodExame, 30.25, 30.25 "
                                      "FROM Faturamento_Itens WHERE CodFatura = ? AND ValorExame = 80"),
                       {m_invoice});
        }
        MessageBoxes::answer(MsgResult::Yes);
        // The Ok is for the notice about the changed total, which takes the place of the success
        // box.
        MessageBoxes::answer(MsgResult::Ok);
        m_form->btExportFinanceiro->click();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        expectBox(1, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("O total da fatura foi alterado por outra estação: R$ 122,75. Confira os itens e exporte "
                                 "novamente."));
        // The export stops before the companion file is even created.
        QVERIFY(!QFileInfo::exists(Financeiro::caminho()));
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("122,75"));
        QCOMPARE(m_form->adoFaturaItens()->recordCount(), 3);
        // The invoice stays in edit state, so the user can check the items and export again at
        // once.
        QVERIFY(m_form->btExportFinanceiro->isEnabled());

        // The window now shows the stored total, 122,75, so the same click goes through.
        exportAnswering(MsgResult::Yes);
        expectBox(3, MsgIcon::Information, QStringLiteral("Confirmação"), Success);
        Companion file;
        const auto entries = file.rows(QStringLiteral("SELECT * FROM Movimento WHERE Fatura = %1").arg(m_invoice));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value(QStringLiteral("valor_bruto")).toDouble(), 122.75);
        QCOMPARE(entries.first().value(QStringLiteral("valor_liquido")).toDouble(), 122.75);
    }

    // "&Editar" reads the items and their total again: a change made since the invoice was shown is seen.
    void editReadsTheItemsAgain()
    {
        // Opens the window without openEditing(), which would already click edit: the item has to
        // be deleted between showing the invoice and editing it.
        if (!openSession(m_main))
            QFAIL("no session");
        m_form = qobject_cast<frmFaturamento *>(
            MenuCommands::openWindow(QStringLiteral("frmFaturamento"), MenuCommands::Show::Focus));
        settle();
        QVERIFY(m_form);
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("92,50"));
        {
            OtherWorkstation other;
            other.exec(QStringLiteral("DELETE FROM Faturamento_Itens WHERE CodFatura = ? AND ValorExame = 80"), {m_invoice});
        }
        m_form->cmdUpdate()->click();
        // Only the item of 12,50 is left of the 92,50 shown before.
        QCOMPARE(m_form->txtTotalFatura->text(), QStringLiteral("12,50"));
        QCOMPARE(m_form->adoFaturaItens()->recordCount(), 1);
        exportAnswering(MsgResult::Yes);
        // Success directly after the question: the total shown agrees with the stored one, so no
        // notice of a change comes between.
        expectBox(1, MsgIcon::Information, QStringLiteral("Confirmação"), Success);
    }

    // The companion file held by another program, or not a database at all: the box names the file and the
    // cause in Portuguese, then the export's failure; nothing is written.
    void companionFileFaults_data()
    {
        // The fault selects the preparation in the test; %1 in the sentence is replaced there by
        // the path of the file.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("locked by another connection")
            << "locked"
            << "O arquivo %1 está em uso por outra estação ou outro programa e não pôde ser gravado agora; aguarde alguns "
               "instantes e tente novamente.";
        QTest::newRow("not a database") << "junk" << "O arquivo %1 não é um banco de dados válido ou está danificado.";
    }
    void companionFileFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, sentence);
        std::unique_ptr<Companion> holder;
        if (fault == QLatin1String("locked")) {
            // SELECT 1 reads no table; the call is made for the file and the tables it leaves,
            // which the row counts at the end need.
            Financeiro::VerificaRegistroFinanceiro(QStringLiteral("SELECT 1"));
            holder = std::make_unique<Companion>();
            // The write lock lasts as long as this transaction, so the holder must outlive the
            // export.
            holder->run(QStringLiteral("BEGIN IMMEDIATE"));
        } else {
            QDir().mkpath(QFileInfo(Financeiro::caminho()).absolutePath());
            QFile junk(Financeiro::caminho());
            QVERIFY(junk.open(QIODevice::WriteOnly));
            // 4096 bytes without the header that every SQLite file starts with, so SQLite refuses
            // it as a database.
            junk.write(QByteArray(4096, 'x'));
        }
        QVERIFY(openEditing());
        // Yes to the question, then Ok to the cause and Ok to the failure.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->btExportFinanceiro->click();
        QCOMPARE(MessageBoxes::shown().size(), 3);
        expectBox(1, MsgIcon::None, QString(), sentence.arg(QDir::toNativeSeparators(Financeiro::caminho())));
        expectBox(2, MsgIcon::Critical, QStringLiteral("Erro"), Failure);
        // Only the locked file can be read afterwards. The transaction is ended first, then both
        // tables must still be empty.
        if (holder) {
            holder->run(QStringLiteral("ROLLBACK"));
            QCOMPARE(holder->rows(QStringLiteral("SELECT * FROM Movimento")).size(), 0);
            QCOMPARE(holder->rows(QStringLiteral("SELECT * FROM Cadastro")).size(), 0);
        }
    }

    // Two instances of the program in one program folder export one invoice while another program holds the
    // companion file for a moment: both wait, both succeed, and the file has one client and one receivable
    // (the later export updates it). The other instance is this test program run again as a process.
    void exportsFromTwoInstancesAtOnce_data()
    {
        QTest::addColumn<bool>("exportedBefore");
        QTest::newRow("first export") << false;
        QTest::newRow("exported before") << true;
    }
    void exportsFromTwoInstancesAtOnce()
    {
        QFETCH(bool, exportedBefore);
        QVERIFY(openEditing());
        // Counts the boxes shown before the race, so the positions checked later hold for both
        // data rows.
        int boxes = 0;
        if (exportedBefore) {
            exportAnswering(MsgResult::Yes);
            boxes = 2;
        } else {
            Financeiro::VerificaRegistroFinanceiro(QStringLiteral("SELECT 1"));  // an empty file with its tables
        }
        const QString ready = ProgramFolder::file(QStringLiteral("outra-instancia-exportando"));
        const QString result = ProgramFolder::file(QStringLiteral("outra-instancia-resultado"));
        // A file left by an earlier run would be taken for the signal or the result of this one.
        QFile::remove(ready);
        QFile::remove(result);
        // The holder needs a thread of its own, because this thread will be blocked inside its
        // export while the lock is held. The 700 ms count from the moment the other instance
        // signals.
        LockHolder holder(ready, 700);
        holder.start();
        // Neither export may start before the lock is taken, or one of them could finish without
        // having waited.
        QVERIFY(holder.held.tryAcquire(1, 20000));

        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child process gets the program folder and the invoice number through its
        // environment.
        environment.insert(QString::fromLatin1(OtherInstanceVariable), ProgramFolder::path());
        environment.insert(QString::fromLatin1(OtherInvoiceVariable), QString::number(m_invoice));
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        // The function name as argument makes the child run that single test function.
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("otherInstanceExports")});
        // The other instance writes this file directly before its export, so by now it is about to
        // meet the lock.
        QVERIFY(waitForFile(ready, 30000));
        exportAnswering(MsgResult::Yes);  // waits for the holder, then races the other instance
        QVERIFY(other.waitForFinished(60000));
        QVERIFY(holder.wait(60000));
        // Shows that the lock was let go because of the signal and not because 30 seconds had
        // passed.
        QVERIFY(holder.signalled);
        QCOMPARE(other.exitCode(), 0);
        QFile otherResult(result);
        QVERIFY(otherResult.open(QIODevice::ReadOnly));
        // The exit code alone does not prove an export, as a skipped test also ends with 0; the
        // text is written only after the export returned.
        QCOMPARE(otherResult.readAll(), QByteArray("exportada"));
        QCOMPARE(MessageBoxes::shown().size(), boxes + 2);
        expectBox(boxes + 1, MsgIcon::Information, QStringLiteral("Confirmação"), Success);

        Companion file;
        const auto clients = file.rows(QStringLiteral("SELECT * FROM Cadastro"));
        // The counts and codes are the same for both data rows: whichever export comes later finds
        // the client and the entry and updates them, so both numbers stay 1.
        QCOMPARE(clients.size(), 1);
        QCOMPARE(clients.first().value(QStringLiteral("codigo")).toInt(), 1);
        const auto entries = file.rows(QStringLiteral("SELECT * FROM Movimento"));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value(QStringLiteral("numero")).toInt(), 1);
        QCOMPARE(entries.first().value(QStringLiteral("fatura")).toInt(), m_invoice);
        QCOMPARE(entries.first().value(QStringLiteral("codigo")).toInt(), 1);
        QCOMPARE(entries.first().value(QStringLiteral("valor_bruto")).toDouble(), 92.5);
    }

    // The other instance of exportsFromTwoInstancesAtOnce: the export of the invoice window with the values it
    // shows, in the program folder of the first instance.
    void otherInstanceExports()
    {
        // In an ordinary run the variable is empty and the test is skipped. In the child process
        // it would run once per engine, so the engine check limits it to a single export.
        const QString folder = qEnvironmentVariable(OtherInstanceVariable);
        QFETCH_GLOBAL(QString, engine);
        if (folder.isEmpty() || engine != QLatin1String("sqlite"))
            QSKIP("the other instance of exportsFromTwoInstancesAtOnce");
        const QString own = ProgramFolder::path();
        // Changed only now, after init() has removed the companion folder: under the first
        // instance's folder, init() would have deleted the file both instances share. The old
        // folder is set back at the end, before cleanup() runs.
        ProgramFolder::set(folder);
        // The same values the window holds for the invoice of addInvoice(), so the file ends up
        // alike whichever instance writes last.
        Financeiro::Exportacao e;
        e.nomeFantasia = QStringLiteral("CLINLAB FANTASIA");
        e.razaoSocial = QStringLiteral("CLINLAB");
        e.endereco = QStringLiteral("RUA DA PRESTADORA 1");
        e.cnpj = QStringLiteral("01.000.000/0001-00");
        e.fatura = qEnvironmentVariableIntValue(OtherInvoiceVariable);
        e.numDoc = QStringLiteral("%1").arg(e.fatura, 5, 10, QLatin1Char('0'));
        e.data = QDate(2026, 12, 3);
        // A null of type date, for an entry not yet paid.
        e.pagamento = QVariant(QMetaType::fromType<QDate>());
        e.valor = 92.5;
        e.situacao = QStringLiteral("Aberto");
        // Must come before the export: the holder lets go of the lock only after this file
        // appears, and the export waits for that lock.
        touch(ProgramFolder::file(QStringLiteral("outra-instancia-exportando")));
        const bool exported = Financeiro::ExportaFatura(e);
        touch(ProgramFolder::file(QStringLiteral("outra-instancia-resultado")), exported ? "exportada" : "falhou");
        ProgramFolder::set(own);
    }

    // An export on a full disk says so and leaves nothing it made: no file, and no folder where there was none.
    // A folder that was there stays.
    void fullDiskLeavesNoFile_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("finance folder on the full disk") << true;
        QTest::newRow("program folder on the full disk") << false;
    }
    void fullDiskLeavesNoFile()
    {
        QFETCH(bool, folderThere);
        QVERIFY(openEditing());
        const QString own = ProgramFolder::path();
        // The full disk is mounted either on the companion folder itself or on a new folder that
        // then serves as program folder and has no companion folder in it.
        const QString disk = folderThere ? QFileInfo(Financeiro::caminho()).absolutePath()
                                         : ProgramFolder::file(QStringLiteral("disco-cheio"));
        FullDisk full(disk);
        if (!full.mounted())
            QSKIP(qPrintable(full.why()));
        // A failed check returns from the test at once, so the program folder is set back by a
        // destructor. Being declared after the full disk, it is destroyed first, and the folder is
        // restored before the disk goes.
        struct Restore
        {
            QString folder;
            ~Restore() { ProgramFolder::set(folder); }
        } restore{own};
        if (!folderThere)
            ProgramFolder::set(disk);
        // Read after the change of folder, since the path follows the program folder.
        const QString file = Financeiro::caminho();
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->btExportFinanceiro->click();
        QCOMPARE(MessageBoxes::shown().size(), 3);
        expectBox(1, MsgIcon::None, QString(),
                  QStringLiteral("Não há espaço livre no disco para gravar o arquivo %1 (o disco está cheio ou o arquivo "
                                 "chegou ao tamanho máximo permitido).")
                      .arg(QDir::toNativeSeparators(file)));
        expectBox(2, MsgIcon::Critical, QStringLiteral("Erro"), Failure);
        QVERIFY(!QFileInfo::exists(file));
        // The journal that SQLite keeps beside the file during a transaction must be gone too.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
        // Only a folder that existed before the export may remain.
        QCOMPARE(QFileInfo::exists(QFileInfo(file).absolutePath()), folderThere);
    }

    void findsAndNumbers_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("clients");
        QTest::addColumn<int>("entry");

        // The provider's registration already stands under code 7 in category FOR. The export uses
        // that client and adds none, so there is still one client, and the first entry gets number
        // 1.
        QTest::newRow("registration in another category")
            << "INSERT INTO Cadastro (Codigo, Categoria, CGC_CPF) VALUES (7, 'FOR', '01.000.000/0001-00');" << 7 << 1 << 1;
        // Numbers continue within their own kind: the highest CLI code is 4, so the client gets 5
        // despite FOR 60, and the highest RECEBER number is 9, so the entry gets 10 despite PAGAR
        // 70. Two clients and the new one make 3.
        QTest::newRow("after the highest client and entry")
            << "INSERT INTO Cadastro (Codigo, Categoria, CGC_CPF) VALUES (4, 'CLI', '1'), (60, 'FOR', '2');"
               "INSERT INTO Movimento (Numero, Mov, Fatura) VALUES (9, 'RECEBER', 500), (70, 'PAGAR', 501);"
            << 5 << 3 << 10;
    }

    void findsAndNumbers()
    {
        QFETCH(QString, existing);
        QFETCH(int, client);
        QFETCH(int, clients);
        QFETCH(int, entry);
        {
            Financeiro::VerificaRegistroFinanceiro(QStringLiteral("SELECT 1"));  // the file and its tables
            Companion file;
            // Qt's SQLite driver runs one statement per exec, so the text is split at the
            // semicolons; the empty part after the last one is skipped.
            for (const QString &sql : existing.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                file.run(sql);
        }
        QVERIFY(openEditing());
        exportAnswering(MsgResult::Yes);
        expectBox(1, MsgIcon::Information, QStringLiteral("Confirmação"), Success);
        Companion file;
        QCOMPARE(file.rows(QStringLiteral("SELECT * FROM Cadastro")).size(), clients);
        const auto entries = file.rows(QStringLiteral("SELECT * FROM Movimento WHERE Fatura = %1").arg(m_invoice));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value(QStringLiteral("codigo")).toInt(), client);
        QCOMPARE(entries.first().value(QStringLiteral("numero")).toInt(), entry);
    }

    // A client that cannot be added stops the export: no entry under a code nobody has.
    void refusedClientStopsTheExport()
    {
        {
            Financeiro::VerificaRegistroFinanceiro(QStringLiteral("SELECT 1"));
            Companion file;
            // The trigger makes the database itself refuse each new client, and its text must turn
            // up in the message box.
            file.run(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON Cadastro BEGIN SELECT RAISE(ABORT, 'cliente recusado'); END"));
        }
        QVERIFY(openEditing());
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->btExportFinanceiro->click();
        QCOMPARE(MessageBoxes::shown().size(), 3);
        QCOMPARE(MessageBoxes::shown().at(1).icon, MsgIcon::None);
        QVERIFY(MessageBoxes::shown().at(1).text.contains(QStringLiteral("cliente recusado")));
        expectBox(2, MsgIcon::Critical, QStringLiteral("Erro"), Failure);
        Companion file;
        // Neither the entry nor the client may be there after the refusal.
        QCOMPARE(file.rows(QStringLiteral("SELECT * FROM Movimento")).size(), 0);
        QCOMPARE(file.rows(QStringLiteral("SELECT * FROM Cadastro")).size(), 0);
    }

    void refusalsBeforeTheQuestion_data()
    {
        // Each setup spoils one thing on an invoice that could otherwise be exported, so the
        // message can only come from that one check.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("not saved") << "novo" << "Atenção!" << "Salve a fatura antes de exportar para o financeiro!";
        QTest::newRow("no provider") << "provider" << "Atgenção!" << "Selecione a prestadora!";
        QTest::newRow("no date") << "date" << "" << "Data inválida!";
        QTest::newRow("total no amount") << "total" << "Atgenção!" << "O campo 'Total da Fatura' deve conter um número!";
    }

    void refusalsBeforeTheQuestion()
    {
        QFETCH(QString, setup);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QVERIFY(openEditing());
        if (setup == QLatin1String("novo")) {
            m_form->cmdAdd()->click();  // cancels the edit
            m_form->cmdAdd()->click();  // a new invoice
            QCOMPARE(m_form->txtFatura->text(), frmFaturamento::NovaFatura);
        } else if (setup == QLatin1String("provider")) {
            // Index -1 means that no provider is chosen.
            m_form->cmbPrestadoras->setCurrentIndex(-1);
        } else if (setup == QLatin1String("date")) {
            // December has no day 32, so the text has the form of a date without being one.
            m_form->mebData->setText(QStringLiteral("32/12/2026"));
        } else {
            // The box is read-only, which stops typing but not setText.
            m_form->txtTotalFatura->setText(QStringLiteral("noventa"));
        }
        // One answer is enough: the refusal comes in place of the question, so just one box
        // appears.
        MessageBoxes::answer(MsgResult::Ok);
        m_form->btExportFinanceiro->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().title, title);
        QCOMPARE(MessageBoxes::last().text, message);
        // A refusal leaves the companion file uncreated.
        QVERIFY(!QFileInfo::exists(Financeiro::caminho()));
    }
};

// As the class with Q_OBJECT is declared in this source file, its moc output is included after it.
TALVORA_TEST_MAIN(TestFinanceiro)
#include "tst_financeiro.moc"
