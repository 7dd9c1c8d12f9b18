/*
 * Drives the report preview window from a report definition through to PDF output and printing.
 * The tests build a small report, attach rows, show it with Preview_Crystal::showReport, then
 * inspect the window, its CRViewer or the text of the resulting PDF. Printer dialogs and message
 * boxes are answered by callbacks and results queued before the call that raises them, so the
 * queueing order matters. init opens a fresh main window into main and cleanup discards it, which
 * makes that pointer usable only between the two.
 */
#include "common/windowregistry.h"
#include "platform/database.h"
#include "platform/report.h"
#include "shell/mdiprincipal.h"
#include "shell/preview_crystal.h"
#include "support/pdfpages.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testmain.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::test;

namespace {

// A one-page report whose detail prints one field of each row.
ReportDefinition namedReport(const QString &name, const QString &caption)
{
    // The caption goes in twice: as the definition's caption, read back later as window and
    // document title, and as the bold centred label of the header. Across the page 600 + 10701 +
    // 300 = 11601 twips, which stays within A4's 11906.
    return ReportDefinition{
        .name = name,
        .caption = caption,
        .width = 10701,
        .margins = {.left = 600, .top = 1000, .right = 300, .bottom = 500},
        .reportHeader = {QStringLiteral("Section4"), 400,
                         {ReportElement::label(QStringLiteral("Label1"), QRect(0, 0, 10701, 300), caption,
                                               ReportFont{.family = QStringLiteral("Arial"), .points = 12, .bold = true},
                                               ReportAlignment::Center)}},
        .detail = {QStringLiteral("Section1"), 300,
                   {ReportElement::field(QStringLiteral("Text1"), QRect(0, 0, 5000, 240), QStringLiteral("nome"))}},
    };
}

std::shared_ptr<ReportRows> names(const QStringList &values)
{
    // The column has to be called nome because the detail field in namedReport is bound to that
    // name. Each value becomes one row, and so one detail line on paper.
    auto rows = std::make_shared<ReportRows>(QStringList{QStringLiteral("nome")});
    for (const QString &value : values)
        rows->addRow({value});
    return rows;
}

QMdiSubWindow *frameOf(QWidget *window)
{
    // QMdiArea wraps a child widget in a QMdiSubWindow that becomes its parent. The cast gives
    // null for a parent of another type or none; window itself must not be null.
    return qobject_cast<QMdiSubWindow *>(window->parentWidget());
}

} // namespace

class TestPreviewReport : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;
    // Shared by all tests and data rows and removed with the test object, so each PDF written here
    // needs a name of its own.
    QTemporaryDir out;

private slots:
    void init()
    {
        // Resetting comes before the session opens, so answers queued or boxes recorded by an
        // earlier test cannot count in this one. If the QVERIFY below fails, Qt Test skips the
        // test function.
        resetSeams();
        Database::setConnectionString(QString());
        QVERIFY(openSession(main));
    }

    void cleanup() { WindowRegistry::discardMainWindow(); }

    void eachReportHasItsOwnViewerReusedWhileOpen()
    {
        Report certificate(namedReport(QStringLiteral("rptASO"), QStringLiteral("ASO - Atestado de Saúde Ocupacional")));
        certificate.setDataSource(names({QStringLiteral("MARIA")}));
        Preview_Crystal *first = Preview_Crystal::showReport(certificate);
        QVERIFY(first);
        QCOMPARE(first->objectName(), QStringLiteral("Preview_Crystal"));
        QCOMPARE(first->windowTitle(), QStringLiteral("ASO - Atestado de Saúde Ocupacional"));
        QCOMPARE(first->reportName(), QStringLiteral("rptASO"));
        QVERIFY(frameOf(first) && frameOf(first)->isVisible());
        QCOMPARE(first->CRViewer->pageCount(), 1);
        QCOMPARE(first->CRViewer->document()->title(), QStringLiteral("ASO - Atestado de Saúde Ocupacional"));

        // Another report stands beside it in a window of its own, in front.
        Report record(namedReport(QStringLiteral("rptFichaClinica"), QStringLiteral("Ficha Clínica")));
        record.setDataSource(names({QStringLiteral("JOSE")}));
        Preview_Crystal *second = Preview_Crystal::showReport(record);
        QVERIFY(second && second != first);
        QCOMPARE(second->windowTitle(), QStringLiteral("Ficha Clínica"));
        // Taken while the first window still exists; the area outlives it and serves the later
        // checks on which window is active.
        QMdiArea *area = frameOf(first)->mdiArea();
        QCOMPARE(area->activeSubWindow(), frameOf(second));

        // The next print of the first report comes back to its window, in front, with the new document.
        certificate.setDataSource(names({QStringLiteral("ANA")}));
        // Minimizing first makes reuse do more than find the window: showReport must also restore
        // it and bring it in front of the second report's.
        frameOf(first)->showMinimized();
        QCOMPARE(Preview_Crystal::showReport(certificate), first);
        QVERIFY(!frameOf(first)->isMinimized());
        QCOMPARE(area->activeSubWindow(), frameOf(first));
        // Three calls to showReport so far, but two viewers, since the third call reused one.
        QCOMPARE(main->findChildren<Preview_Crystal *>().size(), 2);

        // The general viewer is never one of them, nor do they take it.
        Preview_Crystal *general = Preview_Crystal::open();
        QVERIFY(general && general != first && general != second);
        // An empty report name is what tells the general viewer from those tied to a report.
        QVERIFY(general->reportName().isEmpty());
        QCOMPARE(Preview_Crystal::open(), general);
        Report third(namedReport(QStringLiteral("rptOutro"), QStringLiteral("Outro")));
        Preview_Crystal *other = Preview_Crystal::showReport(third);
        QVERIFY(other != general);
        QCOMPARE(general->windowTitle(), QStringLiteral("Visualizar..."));

        // Once closed, the report's next print opens a new window.
        frameOf(first)->close();
        // The window goes away through the event loop after the close, hence the polling. first
        // may already be deleted here, so it is only compared as a pointer and never dereferenced.
        QTRY_VERIFY(!main->findChildren<Preview_Crystal *>().contains(first));
        Preview_Crystal *again = Preview_Crystal::showReport(certificate);
        QVERIFY(again);
        // again is not compared with first: the freed address may be handed out again, and
        // equality would prove nothing.
        QVERIFY(again != second && again != general && again != other);
        QCOMPARE(again->reportName(), QStringLiteral("rptASO"));
    }

    void theViewerSavesTheReportAsPdf()
    {
        // popplerMissing gives the reason as text, empty when the tools can be used; without them
        // the PDF cannot be read back, so the test is skipped, not failed.
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        Report certificate(namedReport(QStringLiteral("rptASO"), QStringLiteral("Atestado")));
        certificate.setDataSource(names({QStringLiteral("MARIA")}));
        Preview_Crystal *window = Preview_Crystal::showReport(certificate);
        QVERIFY(window);
        // The same window receives different rows before saving, so the file must hold ANA and
        // JOSE and no trace of MARIA, the document shown first.
        certificate.setDataSource(names({QStringLiteral("ANA"), QStringLiteral("JOSE")}));
        QCOMPARE(Preview_Crystal::showReport(certificate), window);

        const QString path = out.filePath(QStringLiteral("atestado.pdf"));
        QVERIFY(window->CRViewer->writePdf(path));
        QCOMPARE(Pdf::pageCount(path), 1);
        const QList<Pdf::Word> words = Pdf::words(path);
        QVERIFY(Pdf::find(words, QStringLiteral("MARIA")).isEmpty());
        // The second row's field one detail (300 twips, 15 points) below the first, both 30 points from the
        // paper's left and under the 400-twip report header below the top margin of 1000.
        const QList<Pdf::Word> ana = Pdf::find(words, QStringLiteral("ANA"));
        const QList<Pdf::Word> jose = Pdf::find(words, QStringLiteral("JOSE"));
        QCOMPARE(ana.size(), 1);
        QCOMPARE(jose.size(), 1);
        QVERIFY(qAbs(ana.first().box.left() - 30) < 1.5);
        // Margin and header give 1000 + 400 = 1400 twips, and at 20 twips to the point that is 70.
        // The 3 points of slack below leave room for the word's box starting lower than its field.
        QVERIFY(ana.first().box.top() > 70 - 0.5 && ana.first().box.top() < 70 + 3);
        QVERIFY(qAbs(jose.first().box.top() - ana.first().box.top() - 15) < 0.5);
        QCOMPARE(Pdf::lines(path, 1).first().trimmed(), QStringLiteral("Atestado"));
    }

    void aReportForA4RefusesAnotherPaper_data()
    {
        QTest::addColumn<bool>("paperRequired");
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("printed");
        // Only a report that requires its paper and meets another size is refused; the last row
        // shows that Letter alone is no reason.
        QTest::newRow("A4 report on A4") << true << int(QPageSize::A4) << true;
        QTest::newRow("A4 report on Letter") << true << int(QPageSize::Letter) << false;
        QTest::newRow("A4 report on Legal") << true << int(QPageSize::Legal) << false;
        QTest::newRow("any-paper report on Letter") << false << int(QPageSize::Letter) << true;
    }
    void aReportForA4RefusesAnotherPaper()
    {
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        QFETCH(bool, paperRequired);
        QFETCH(int, paper);
        QFETCH(bool, printed);
        ReportDefinition definition = namedReport(QStringLiteral("Caixa_Listagem"), QStringLiteral("Listagem Caixa..."));
        // Must be set before the Report is built from the definition.
        definition.paperRequired = paperRequired;
        Report report(definition);
        report.setDataSource(names({QStringLiteral("MARIA")}));
        Preview_Crystal *window = Preview_Crystal::showReport(report);
        QVERIFY(window);
        QCOMPARE(window->CRViewer->document()->paperRequired(), paperRequired);
        // A QPointer turns null when the frame is deleted, which lets the refused rows watch the
        // window go without touching a dangling pointer.
        QPointer<QMdiSubWindow> frame = frameOf(window);

        // The operator picks a printer with that paper; here it prints into a file.
        const QString path = out.filePath(QStringLiteral("impresso-%1.pdf").arg(QTest::currentDataTag()));
        // The lambda captures path and paper by reference, which holds because print() runs within
        // their scope. Returning true stands for accepting the dialog.
        PrintDialogs::answer([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
            return true;
        });
        // Queued only for a refusal; the printed rows expect no box at all.
        if (!printed)
            MessageBoxes::answer(MsgResult::Ok);
        window->CRViewer->print();
        QCOMPARE(PrintDialogs::shown(), 1);

        if (printed) {
            QVERIFY(MessageBoxes::shown().isEmpty());
            QVERIFY(frame && frame->isVisible());
            // Printed on the report's own paper, its text where the layout puts it.
            QCOMPARE(Pdf::pageCount(path), 1);
            // 841.89 points is A4's height. In the Letter row the printer was set to 792 points,
            // so this shows the report's paper winning over the printer's.
            QVERIFY(qAbs(Pdf::pageSize(path).height() - 841.89) < 1);
            QCOMPARE(Pdf::find(Pdf::words(path), QStringLiteral("MARIA")).size(), 1);
        } else {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                      QStringLiteral("Você precisa mudar as configurações da impressora para papel 'A4'..."));
            QVERIFY(!QFile::exists(path));
            // The refusal also closes the preview, and its deletion may come later, so the check
            // polls; window is afterwards used only as a pointer value.
            QTRY_VERIFY(!frame);
            QVERIFY(!main->findChildren<Preview_Crystal *>().contains(window));
        }
    }

    void aCancelledPrintDialogPrintsNothing()
    {
        ReportDefinition definition = namedReport(QStringLiteral("Recibo_Cliente"), QStringLiteral("Recibo Fornecedor"));
        definition.paperRequired = true;
        Report report(definition);
        Preview_Crystal *window = Preview_Crystal::showReport(report);
        QVERIFY(window);
        // Letter is set and the dialog then cancelled, on a report that requires its paper.
        // Cancelling has to win: a paper check made regardless would raise the box and close the
        // window.
        PrintDialogs::answer([](QPrinter &printer) {
            printer.setPageSize(QPageSize(QPageSize::Letter));
            return false;
        });
        window->CRViewer->print();
        QCOMPARE(PrintDialogs::shown(), 1);
        QVERIFY(MessageBoxes::shown().isEmpty());
        QVERIFY(frameOf(window)->isVisible());
    }
};

// Q_OBJECT in a .cpp file needs its generated .moc included after the class, as done below.
TALVORA_TEST_MAIN(TestPreviewReport)
#include "tst_preview_report.moc"
