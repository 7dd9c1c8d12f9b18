// The billing print and the exam-cost report over invoice fixtures, on both engines: the dialogs' defaults and
// refusals, the billing rows and their exact sums, the exam text, the header's texts, the report shown in the
// viewer and read back from its PDF, and the cost report's count times cost.

#include "common/boundchooser.h"
#include "common/session.h"
#include "finance/frmcustoexames.h"
#include "finance/frmfaturamento_imprimir.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/pageddocument.h"
#include "shell/mdiprincipal.h"
#include "shell/preview_crystal.h"

#include "finance/billingfixture.h"
#include "support/pdfpages.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::test::billing;

namespace {

// Flushes what a click leaves queued. processEvents() called outside an event loop does not carry
// out deleteLater() requests, so the DeferredDelete events are sent explicitly; the null receiver
// means those of every object.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QDate dec(int day)
{
    return QDate(2026, 12, day);
}

// The period is held twice, as dates and as the texts the reports print in their labels, and
// nothing here derives one from the other. A test that changes only inicio and fim, as
// billingRows() does for its empty period, still carries the texts of the whole month.
PeriodoFaturamento december(int provider = 1, const QString &name = QStringLiteral("CLINLAB"))
{
    PeriodoFaturamento p;
    p.prestadora = provider;
    p.nomePrestadora = name;
    p.inicio = dec(1);
    p.fim = dec(31);
    p.textoInicio = QStringLiteral("01/12/2026");
    p.textoFim = QStringLiteral("31/12/2026");
    return p;
}

// A row of a report's data source as texts: the date as dd/MM/yyyy, amounts with two decimals.
QStringList rowTexts(const ReportRows &rows, int row)
{
    QStringList texts;
    for (const QString &column : rows.columns()) {
        const QVariant v = rows.value(row, column);
        // QString::number() ignores the locale, so amounts come out with a point ("42.50"), while
        // the same amounts read back from the PDF have a comma ("42,50"). Integers and texts fall
        // through to toString(), which is why a count reads "1" and not "1.00".
        if (v.typeId() == QMetaType::QDate)
            texts << v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        else if (v.typeId() == QMetaType::Double)
            texts << QString::number(v.toDouble(), 'f', 2);
        else
            texts << v.toString();
    }
    return texts;
}

// Both dialogs are handled through their common base, so one test body can serve the two. Any name
// other than "frmCustoExames" yields the billing dialog, so a misspelt data row would quietly test
// that one.
std::unique_ptr<frmFaturamento_Periodo> makeDialog(const QString &which)
{
    if (which == QLatin1String("frmCustoExames"))
        return std::make_unique<frmCustoExames>();
    return std::make_unique<frmFaturamento_Imprimir>();
}

} // namespace

// Each slot runs once per engine row and, within that, once per data row of its own, with init()
// and cleanup() around every run. Some tests call the report functions directly on the fixture;
// the others open a main window with openSession(), press the dialog's button and look at the
// viewers and message boxes that result. Only the second kind may use m_main or viewers().
class TestFrmFaturamentoImprimir : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // Lives as long as the test object and is removed with it. PDF names are fixed per test, so
    // runs on another engine or data row reuse the same path.
    QTemporaryDir m_dir;
    // Exam keys, assigned afresh by addInvoices() before every test because the database is
    // rebuilt each time. They must not be carried from one run to the next.
    int m_hemograma = 0;
    int m_raiox = 0;
    int m_audiometria = 0;
    int m_outra = 0;

    // CLINLAB (1) bills ALFA and BETA; OUTRA (2) has an exam of its own. ALFA's ANA SOUZA and BETA's DANIEL
    // ROCHA share employee code 1.
    //   invoice date   provider client items (employee/company, exam, value)
    //   A       01/12  CLINLAB  ALFA   ANA/ALFA HEMOGRAMA 12,50; ANA/ALFA AUDIOMETRIA (ASO) 50,00;
    //                                   ANA/ALFA EXAME DA OUTRA 30,00; BRUNO/ALFA RAIO X 80,00
    //   B       31/12  CLINLAB  BETA   DANIEL/BETA HEMOGRAMA 12,50; DANIEL/BETA HEMOGRAMA 0,10; 0,20
    //   C       30/11  CLINLAB  ALFA   outside the period
    //   D       02/12  OUTRA    ALFA   another provider
    void addInvoices()
    {
        // Providers, exams, companies and employees go in before the invoices that refer to them
        // by code.
        addProvider(1, QStringLiteral("CLINLAB"));
        addProvider(2, QStringLiteral("OUTRA"));
        // The third argument is the catalogue price and the last is the cost. Billing sums use the
        // value stored on each invoice item, while the cost report uses this last figure: four
        // items at 4.0 give 16,00, whatever they were billed at.
        m_hemograma = billing::addExam(QStringLiteral("HEMOGRAMA"), 1, 12.5, QStringLiteral("LABO"), 4.0);
        m_raiox = billing::addExam(QStringLiteral("RAIO X"), 1, 80.0, QStringLiteral("IMAGEM"), 30.1);
        m_audiometria = billing::addExam(QStringLiteral("AUDIOMETRIA"), 1, 50.0, QStringLiteral("ASO"), 10.0);
        // Belongs to provider 2 but is also billed on provider 1's first invoice. The billing rows
        // count it (12,50 + 30,00 = 42,50 in the laboratory column), while provider 1's exam text
        // and cost report leave it out.
        m_outra = billing::addExam(QStringLiteral("EXAME DA OUTRA"), 2, 30.0, QStringLiteral("LABO"), 99.0);
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        Fixture::addCompany(2, QStringLiteral("BETA"));
        // Arguments are employee code, company code and name. Code 1 exists in both companies, so
        // a lookup by code alone would match two people.
        Fixture::addEmployee(1, 1, QStringLiteral("ANA SOUZA"));
        Fixture::addEmployee(2, 1, QStringLiteral("BRUNO LIMA"));
        Fixture::addEmployee(1, 2, QStringLiteral("DANIEL ROCHA"));
        // Created first, so it has the lowest key; billingRows() finds it again with
        // MIN(CodFatura).
        const int a = billing::addInvoice(1, 1, dec(1));
        billing::addItem(a, 1, 1, m_hemograma, 12.5, QStringLiteral("LABO"));
        billing::addItem(a, 1, 1, m_audiometria, 50.0, QStringLiteral("ASO"));
        billing::addItem(a, 1, 1, m_outra, 30.0, QStringLiteral("LABO"));
        billing::addItem(a, 2, 1, m_raiox, 80.0, QStringLiteral("IMAGEM"));
        const int b = billing::addInvoice(1, 2, dec(31));
        billing::addItem(b, 1, 2, m_hemograma, 12.5, QStringLiteral("LABO"));
        // Two tiny amounts added to 12,50 for the same employee and day. Neither 0.1 nor 0.2 has
        // an exact binary form, which makes the expected 12,80 a test of how the sum is formed.
        billing::addItem(b, 1, 2, m_hemograma, 0.1, QStringLiteral("LABO"));
        billing::addItem(b, 1, 2, m_hemograma, 0.2, QStringLiteral("LABO"));
        const int c = billing::addInvoice(1, 1, QDate(2026, 11, 30));
        billing::addItem(c, 1, 1, m_hemograma, 12.5, QStringLiteral("LABO"));
        const int d = billing::addInvoice(2, 1, dec(2));
        billing::addItem(d, 1, 1, m_outra, 30.0, QStringLiteral("LABO"));
    }

    // Returns the path of the written file, or a null string when writing failed, so callers can
    // check for failure with isEmpty().
    QString writePdf(const PagedDocument &document, const QString &name)
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".pdf"));
        return Pdf::write(document, path) ? path : QString();
    }

    // Finds report viewers among the main window's MDI children and passes over subwindows holding
    // anything else. It dereferences m_main, so openSession() must have succeeded in the same
    // test.
    QList<Preview_Crystal *> viewers() const
    {
        QList<Preview_Crystal *> found;
        for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList())
            if (auto *viewer = qobject_cast<Preview_Crystal *>(sub->widget()))
                found << viewer;
        return found;
    }

private slots:
    // Global data: Qt Test repeats every test function for each engine row added here, on top of
    // the function's own data rows.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        // Must come first: the tests count message boxes from zero and one of them fixes the
        // clock, so nothing of that may survive from the previous run.
        resetSeams();
        // The last argument is the company name that the tests expect as the report's heading.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        addInvoices();
    }

    void cleanup()
    {
        // The pointer is cleared after the session is closed, so a later test that forgets
        // openSession() meets a null pointer and not the previous run's window.
        closeSession();
        m_main = nullptr;
    }

    void dialogDefaults_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("caption");
        QTest::newRow("billing") << "frmFaturamento_Imprimir" << "Imprimir Faturamento";
        QTest::newRow("cost") << "frmCustoExames" << "Consultar Custo dos Exames";
    }

    // Opened on 15/03/2024 the period is the first of the month to today; the providers by name.
    void dialogDefaults()
    {
        QFETCH(QString, which);
        QFETCH(QString, caption);
        // The clock has to be fixed before the dialog is built, since the dialog is never shown
        // here and its default dates must already be present after construction.
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        const auto dialog = makeDialog(which);
        QCOMPARE(dialog->objectName(), which);
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(dialog->mebDataInicial->text(), QStringLiteral("01/03/2024"));
        QCOMPARE(dialog->mebDataFinal->text(), QStringLiteral("15/03/2024"));
        QCOMPARE(dialog->cmbPrestadoras->rowCount(), 2);
        QCOMPARE(dialog->cmbPrestadoras->itemText(0), QStringLiteral("CLINLAB"));
        // No provider is preselected although two are listed. The "no provider" refusal relies on
        // this, as it presses the button without touching the list.
        QCOMPARE(dialog->cmbPrestadoras->currentIndex(), -1);
        QCOMPARE(dialog->cmdImprimir->text(), QStringLiteral("&Imprimir"));
        QCOMPARE(dialog->cmdQuit->text(), QStringLiteral("&Cancelar"));
    }

    void dialogRefusals_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("provider");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The same three refusals are expected of both dialogs. 31/02/2026 is well formed but no
        // such day exists, so the check has to go beyond the shape of the text. An empty focus
        // column marks the refusal that is shown with an icon and a title.
        for (const char *which : {"frmFaturamento_Imprimir", "frmCustoExames"}) {
            const QString w = QString::fromLatin1(which);
            QTest::addRow("%s no provider", which) << w << false << "01/12/2026" << "31/12/2026"
                                                   << "Você precisa selecionar a prestadora!" << "";
            QTest::addRow("%s bad start", which) << w << true << "31/02/2026" << "31/12/2026" << "Data inválida!"
                                                 << "mebDataInicial";
            QTest::addRow("%s empty end", which) << w << true << "01/12/2026" << "" << "Data inválida!" << "mebDataFinal";
        }
    }

    // Each refusal leaves the dialog open and nothing shown.
    void dialogRefusals()
    {
        QFETCH(QString, which);
        QFETCH(bool, provider);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(openSession(m_main));
        const auto dialog = makeDialog(which);
        dialog->show();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus check below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        if (provider)
            dialog->cmbPrestadoras->setBoundValue(1);
        dialog->mebDataInicial->setText(start);
        dialog->mebDataFinal->setText(end);
        // The answer is queued before the click, because click() runs the button's handler to its
        // end, message box included, before returning.
        MessageBoxes::answer(MsgResult::Ok);
        dialog->cmdImprimir->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        if (focus.isEmpty())
            expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), message);
        else {
            expectBox(0, MsgIcon::None, QString(), message);
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        }
        QVERIFY(dialog->isVisible());
        // Rejected is 0, which is also a QDialog's result before it has ever been closed. The
        // visibility check above is what shows that the dialog stayed open.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(viewers().isEmpty());
    }

    // One row per date, label and employee, the sums exact; the first and last days included; an item whose
    // exam is another provider's counts; employees found by code and company.
    void billingRows()
    {
        // An item whose employee is found nowhere: in the exam text, in no row.
        const int a = lastKey(QStringLiteral("SELECT MIN(CodFatura) FROM Faturamento"));
        // Employee 99 does not exist. The 5,00 appears in the exam text expected below but in
        // neither the rows nor the totals, which stay at 185,30 and do not become 190,30.
        billing::addItem(a, 99, 1, m_raiox, 5.0, QStringLiteral("IMAGEM"));
        rptFatura::Totais totais;
        QString text;
        const auto rows = rptFatura::linhas(rptFatura::consultaFaturamento(), rptFatura::parametros(december()), &totais,
                                            &text, 1);
        QCOMPARE(rows->columns(), (QStringList{"DataFatura", "Prestadora", "Colaborador", "SomaDeASO", "SomaDeLABO",
                                               "SomaDeIMAGEM", "SomaDeAVALIACAO", "SomaDeValorExame"}));
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(rowTexts(*rows, 0), (QStringList{"01/12/2026", "CLINLAB / ALFA LTDA", "ANA SOUZA", "50.00", "42.50",
                                                  "0.00", "0.00", "92.50"}));
        QCOMPARE(rowTexts(*rows, 1), (QStringList{"01/12/2026", "CLINLAB / ALFA LTDA", "BRUNO LIMA", "0.00", "0.00",
                                                  "80.00", "0.00", "80.00"}));
        QCOMPARE(rowTexts(*rows, 2), (QStringList{"31/12/2026", "CLINLAB / BETA LTDA", "DANIEL ROCHA", "0.00", "12.80",
                                                  "0.00", "0.00", "12.80"}));
        // 12.5 + 0.1 + 0.2 added as doubles drifts; the sum is the exact one.
        QCOMPARE(rows->value(2, QStringLiteral("SomaDeValorExame")).toDouble(), 12.8);
        // Money counts in ten-thousandths here: 92,50 + 80,00 + 12,80 = 185,30 is 1853000 units.
        // The laboratory total is 42,50 + 12,80 = 55,30, or 553000.
        QCOMPARE(totais.valor, Money::fromUnits(1853000));
        QCOMPARE(totais.labo, Money::fromUnits(553000));

        // Equal exams are not merged: each item has its own entry, and each entry ends in a comma
        // and a space, the last one too. Within an invoice they run by description and then by
        // value, so 0,10 and 0,20 precede 12,50. The ASO item and the other provider's exam are
        // absent.
        const QString expected =
            QStringLiteral("HEMOGRAMA: 12,50, RAIO X: 5,00, RAIO X: 80,00, HEMOGRAMA: 0,10, HEMOGRAMA: 0,20, HEMOGRAMA: 12,50, ");
        QCOMPARE(rptFatura::exames(december()), expected);
        QCOMPARE(text, expected);
        QCOMPARE(rptFatura::exames(december(2, QStringLiteral("OUTRA"))), QStringLiteral("EXAME DA OUTRA: 30,00, "));

        // No invoices in the period: no rows, no exams.
        PeriodoFaturamento empty = december();
        // The 15th lies between the invoices of the 2nd and the 31st, so a one-day period there
        // matches none.
        empty.inicio = empty.fim = dec(15);
        QCOMPARE(rptFatura::linhas(rptFatura::consultaFaturamento(), rptFatura::parametros(empty), nullptr)->rowCount(), 0);
        QCOMPARE(rptFatura::exames(empty), QString());
    }

    void addressLine_data()
    {
        QTest::addColumn<QVariantList>("parts");
        QTest::addColumn<QString>("line");
        QTest::newRow("full") << QVariantList{"RUA A, 10", "CENTRO", "SANTOS", "SP"} << "RUA A, 10 - CENTRO - SANTOS/SP";
        // Spaces, an empty text and nulls all count as blank, and with every part blank the
        // separators vanish too. Once the street is filled they all stay, even around missing
        // parts, as the next row shows.
        QTest::newRow("blank") << QVariantList{"  ", "", QVariant(), QVariant()} << "";
        QTest::newRow("street only") << QVariantList{"RUA B", QVariant(), QVariant(), QVariant()} << "RUA B -  - /";
    }

    void addressLine()
    {
        QFETCH(QVariantList, parts);
        QFETCH(QString, line);
        // There is no WHERE, so every company row gets the address and the header shows it
        // whichever row it reads. An empty QVariant is bound as NULL.
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Endereco = ?, Bairro = ?, cidade = ?, UF = ?"),
                      {parts.value(0), parts.value(1), parts.value(2), parts.value(3)});
        const rptFatura report = rptFatura::monta(rptFatura::consultaFaturamento(), rptFatura::parametros(december()), december());
        QCOMPARE(report.text(QStringLiteral("Section4"), QStringLiteral("lblEndereco")), line);
        QCOMPARE(report.text(QStringLiteral("Section4"), QStringLiteral("lblEmpresa")), QStringLiteral("CLÍNICA DE TESTE"));
        QCOMPARE(report.text(QStringLiteral("Section4"), QStringLiteral("lblPrestadora")), QStringLiteral("Prestadora: CLINLAB"));
    }

    // "&Imprimir" shows the report in the viewer at 94 and closes; the PDF reads back as laid out.
    void printsIntoTheViewer()
    {
        // The PDF is read back with the Poppler tools; where they are not installed the test is
        // skipped, not failed.
        if (const QString missing = Pdf::popplerMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Endereco = 'RUA A', Bairro = 'CENTRO', cidade = 'SANTOS', UF = 'SP'"));
        QVERIFY(openSession(m_main));
        frmFaturamento_Imprimir dialog;
        dialog.show();
        // Selects by the provider's code, not by its position in the list.
        dialog.cmbPrestadoras->setBoundValue(1);
        dialog.mebDataInicial->setText(QStringLiteral("01/12/2026"));
        dialog.mebDataFinal->setText(QStringLiteral("31/12/2026"));
        dialog.cmdImprimir->click();
        // The events queued by the click are handled before the dialog's state and the main
        // window's children are examined.
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(viewers().size(), 1);
        Preview_Crystal *viewer = viewers().first();
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Visualizar..."));
        QCOMPARE(viewer->CRViewer->zoom(), frmFaturamento_Imprimir::Zoom);
        const auto document = viewer->CRViewer->document();
        QVERIFY(document);
        QCOMPARE(document->pageLayout().orientation(), QPageLayout::Landscape);

        const QString path = writePdf(*document, QStringLiteral("fatura"));
        QVERIFY(!path.isEmpty());
        QCOMPARE(Pdf::pageCount(path), 1);
        QVERIFY(Pdf::pageSize(path).width() > Pdf::pageSize(path).height());
        QStringList lines;
        for (const QString &line : Pdf::lines(path, 1))
            lines << line.simplified();
        QCOMPARE(lines.value(0), QStringLiteral("CLÍNICA DE TESTE"));
        QCOMPARE(lines.value(1), QStringLiteral("RUA A - CENTRO - SANTOS/SP"));
        QCOMPARE(lines.value(2), QStringLiteral("Prestadora: CLINLAB"));
        QCOMPARE(lines.value(3),
                 QStringLiteral("Data Prestadora / Empresa Colaborador ASO Laboratório Imagem Avaliação Total"));
        QCOMPARE(lines.value(4), QStringLiteral("01/12/2026 CLINLAB / ALFA LTDA ANA SOUZA 50,00 42,50 0,00 0,00 92,50"));
        QCOMPARE(lines.value(5), QStringLiteral("01/12/2026 CLINLAB / ALFA LTDA BRUNO LIMA 0,00 0,00 80,00 0,00 80,00"));
        QCOMPARE(lines.value(6), QStringLiteral("31/12/2026 CLINLAB / BETA LTDA DANIEL ROCHA 0,00 12,80 0,00 0,00 12,80"));
        // Column totals over the three rows: laboratory 42,50 + 12,80 = 55,30, and overall 92,50 +
        // 80,00 + 12,80 = 185,30.
        QCOMPARE(lines.value(7), QStringLiteral("Totais: 50,00 55,30 80,00 0,00 185,30"));
        // Only the start is compared, as the text goes on with the second invoice's exams. There
        // is no RAIO X at 5,00 here: that item is added by billingRows() alone.
        QVERIFY(lines.value(8).startsWith(QStringLiteral("Exames: HEMOGRAMA: 12,50, RAIO X: 80,00,")));
        QCOMPARE(lines.last(), QStringLiteral("Página 1 de 1"));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("billing") << "frmFaturamento_Imprimir";
        QTest::newRow("cost") << "frmCustoExames";
    }

    // Rows that cannot be read are said, and the dialog stays for another try.
    void failuresAreReported()
    {
        QFETCH(QString, which);
        QVERIFY(openSession(m_main));
        const auto dialog = makeDialog(which);
        dialog->show();
        dialog->cmbPrestadoras->setBoundValue(1);
        dialog->mebDataInicial->setText(QStringLiteral("01/12/2026"));
        dialog->mebDataFinal->setText(QStringLiteral("31/12/2026"));
        // Dropped only after the dialog is built and the provider chosen, so that the failure
        // arises in the button's own query and not while the list is being filled. The next init()
        // rebuilds the database.
        Database::run(QStringLiteral("DROP TABLE Faturamento_Itens"));
        MessageBoxes::answer(MsgResult::Ok);
        dialog->cmdImprimir->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        QVERIFY(MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: ")));
        QVERIFY(dialog->isVisible());
        QVERIFY(viewers().isEmpty());
    }

    // Count times cost, per description and cost; another provider's exam on the invoice left out; two
    // catalogue exams of one description and cost merged; the labels of the period and the provider.
    void costReport()
    {
        billing::addExam(QStringLiteral("HEMOGRAMA"), 1, 15.0, QStringLiteral("LABO"), 4.0);
        // Created under another description and then given the description, cost and provider of
        // the existing exam, so that two separate keys look alike to the report's grouping.
        const int twin = Fixture::addExam(QStringLiteral("HEMOGRAMA COMPLETO"), {});
        Database::run(QStringLiteral("UPDATE Cadastro_Exames SET Descricao = 'HEMOGRAMA', VlrCusto = 4, Prestadora = 1 WHERE CodExame = ?"),
                      {twin});
        // Provider 1 has a single invoice for company 2, the one dated 31/12, so this finds it
        // whatever keys the engine assigned.
        const int b = lastKey(QStringLiteral("SELECT MAX(CodFatura) FROM Faturamento WHERE CodPrestadora = 1 AND CodCliente = 2"));
        billing::addItem(b, 1, 2, twin, 12.5, QStringLiteral("LABO"));
        const auto rows = rptCustoExames::linhas(december());
        QCOMPARE(rows->columns(), (QStringList{"Descricao", "Quantidade", "Valor Unitario", "Valor Total", "CodPrestadora"}));
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(rowTexts(*rows, 0), (QStringList{"AUDIOMETRIA", "1", "10.00", "10.00", "1"}));
        // One item on the first invoice, three on the second and the twin make 5, and 5 x 4,00 =
        // 20,00. The unit cost is part of the grouping, so the differing billed values (12,50,
        // 0,10, 0,20) do not split the row.
        QCOMPARE(rowTexts(*rows, 1), (QStringList{"HEMOGRAMA", "5", "4.00", "20.00", "1"}));
        QCOMPARE(rowTexts(*rows, 2), (QStringList{"RAIO X", "1", "30.10", "30.10", "1"}));

        const rptCustoExames report = rptCustoExames::monta(december());
        QCOMPARE(report.caption(), QStringLiteral("Custo dos Exames"));
        QCOMPARE(report.text(QStringLiteral("Section4"), QStringLiteral("label3")),
                 QStringLiteral("Período de 01/12/2026 até 31/12/2026"));
        QCOMPARE(report.text(QStringLiteral("Section4"), QStringLiteral("label4")), QStringLiteral("Prestadora: CLINLAB"));
        QCOMPARE(report.definition().orientation, QPageLayout::Portrait);
    }

    // Shown in its own viewer from the dialog, read back: headers alone for a provider with nothing billed.
    void costReportPrints_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QStringList>("detail");
        // Without the twin exam that costReport() adds, HEMOGRAMA has four items: 4 x 4,00 =
        // 16,00.
        QTest::newRow("billed") << 1 << QStringList{"AUDIOMETRIA 1 10,00 10,00", "HEMOGRAMA 4 4,00 16,00", "RAIO X 1 30,10 30,10"};
        QTest::newRow("nothing billed") << 2 << QStringList{};
    }

    void costReportPrints()
    {
        QFETCH(int, provider);
        QFETCH(QStringList, detail);
        if (const QString missing = Pdf::popplerMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        // OUTRA's own invoice is dated outside this period.
        QVERIFY(openSession(m_main));
        frmCustoExames dialog;
        dialog.show();
        dialog.cmbPrestadoras->setBoundValue(provider);
        // Starting on the 3rd leaves out provider 2's only invoice, dated the 2nd. Provider 1
        // needs the 1st, the date of its first invoice, so its start is put back below.
        dialog.mebDataInicial->setText(QStringLiteral("03/12/2026"));
        dialog.mebDataFinal->setText(QStringLiteral("31/12/2026"));
        if (provider == 1)
            dialog.mebDataInicial->setText(QStringLiteral("01/12/2026"));
        dialog.cmdImprimir->click();
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(viewers().size(), 1);
        QCOMPARE(viewers().first()->windowTitle(), QStringLiteral("Custo dos Exames"));
        const QString path = writePdf(*viewers().first()->CRViewer->document(), QStringLiteral("custo"));
        QStringList lines;
        for (const QString &line : Pdf::lines(path, 1))
            lines << line.simplified();
        QCOMPARE(lines.value(0), QStringLiteral("VALOR DE CUSTOS DOS EXAMES"));
        QCOMPARE(lines.value(1), QStringLiteral("Período de %1/12/2026 até 31/12/2026").arg(provider == 1 ? "01" : "03"));
        QCOMPARE(lines.value(2), provider == 1 ? QStringLiteral("Prestadora: CLINLAB") : QStringLiteral("Prestadora: OUTRA"));
        QCOMPARE(lines.value(3), QStringLiteral("Nome do Exame Quantidade Custo Unitário Custo Total"));
        // Everything after the column headings must equal the expected rows exactly, so a totals
        // line or page footer would fail here. For provider 2 the page has to end with the
        // headings.
        QCOMPARE(lines.mid(4), detail);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included in this same
// file, after the class definition; without it the meta-object code would be missing at link time.
TALVORA_TEST_MAIN(TestFrmFaturamentoImprimir)
#include "tst_frmfaturamento_imprimir.moc"
