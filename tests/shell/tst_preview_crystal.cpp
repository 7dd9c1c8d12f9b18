/*
 * Opens the report window within a session and drives its viewer through its actions, its zoom box
 * and prepared dialog answers. NumberedPages supplies the content: pages that print their own
 * number at a known place. The slots set it on the viewer, then compare what the viewer shows, or
 * the PDF it writes, with those known numbers and positions. The PDF is examined by the outside
 * programs pdfinfo and pdftotext, started through run(). A dialog's answer must be set before the
 * action that opens it. The main window is discarded after each row, so each slot opens the
 * preview anew.
 */
#include "common/windowregistry.h"
#include "platform/database.h"
#include "platform/pageddocument.h"
#include "platform/units.h"
#include "shell/mdiprincipal.h"
#include "shell/preview_crystal.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testmain.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>

using namespace talvora;
using namespace talvora::test;

namespace {

// Each page names itself one inch from the top left corner of the paper, in 12-point type.
class NumberedPages : public PagedDocument
{
public:
    NumberedPages(int pages, QPageLayout::Orientation orientation = QPageLayout::Portrait)
        : m_pages(pages), m_orientation(orientation)
    {
    }
    int pageCount() const override { return m_pages; }
    QPageLayout pageLayout() const override
    {
        return QPageLayout(QPageSize(QPageSize::A4), m_orientation, QMarginsF());
    }
    void paintPage(QPainter &painter, int page) const override
    {
        painter.setFont(pageFont(QStringLiteral("Liberation Sans"), 12));
        const QFontMetrics metrics(painter.font());
        // Positions are in twips, 1440 to the inch. drawText takes the baseline, so adding the
        // ascent puts the top of the text at one inch. The text has no blanks, which lets
        // pdftotext report it as one word. page counts from 0, so page 0 of three prints
        // Folha1de3.
        painter.drawText(1440, 1440 + metrics.ascent(), QStringLiteral("Folha%1de%2").arg(page + 1).arg(m_pages));
    }
    // The slash can't stand in a file name; savesAsPdf() expects the proposed name to have a
    // hyphen in its place.
    QString title() const override { return QStringLiteral("Relatório/teste"); }

private:
    int m_pages;
    QPageLayout::Orientation m_orientation;
};

// Returns an empty string if the program can't start or takes over 30 seconds, so a check for
// expected output then fails. The exit code and the error output are not looked at.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestPreviewCrystal : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;
    // Lives as long as the test object, not just one row, so rows that write files need different
    // names.
    QTemporaryDir out;

private slots:
    void init()
    {
        resetSeams();
        Database::setConnectionString(QString());
        QVERIFY(openSession(main));
    }

    void cleanup() { WindowRegistry::discardMainWindow(); }

    void opensAsOneChildWindowFilledByItsViewer()
    {
        Preview_Crystal *window = Preview_Crystal::open();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Visualizar..."));
        QCOMPARE(window->CRViewer->objectName(), QStringLiteral("CRViewer"));
        QCOMPARE(window->findChild<ReportViewer *>(QStringLiteral("CRViewer")), window->CRViewer);
        auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        QVERIFY(sub);
        // At 1440 twips to the inch and 96 dots to the inch, 6885 twips are 459 pixels and 6435
        // are 429.
        QCOMPARE(window->size(), QSize(twipsToPixels(6885, 96), twipsToPixels(6435, 96)));
        QCOMPARE(window->CRViewer->geometry(), window->rect());

        // A caller that uses the window again while it is open finds the same window and viewer.
        window->CRViewer->setDocument(std::make_shared<NumberedPages>(2));
        // open() returns the window that is already there and leaves its document alone, hence
        // still two pages.
        QCOMPARE(Preview_Crystal::open(), window);
        QCOMPARE(window->CRViewer->pageCount(), 2);

        // Resized or maximized, the viewer fills it exactly.
        sub->resize(520, 380);
        // A resize may reach the inner widgets only through the event loop, so the comparison is
        // repeated until it holds or times out.
        QTRY_COMPARE(window->CRViewer->geometry(), window->rect());
        sub->showMaximized();
        // The subwindow was 520 wide with its frame, so a wider inner window proves that
        // maximizing has taken effect before the geometry is compared.
        QTRY_VERIFY(window->width() > 520);
        QCOMPARE(window->CRViewer->geometry(), window->rect());
        sub->showNormal();
        QTRY_COMPARE(window->CRViewer->geometry(), window->rect());
    }

    void pagesAndZoom()
    {
        Preview_Crystal *window = Preview_Crystal::open();
        QVERIFY(window);
        ReportViewer *viewer = window->CRViewer;
        auto *pageLabel = viewer->findChild<QLabel *>(QStringLiteral("lblPage"));
        QVERIFY(pageLabel);
        QCOMPARE(viewer->pageCount(), 0);
        QVERIFY(!viewer->findChild<QAction *>(QStringLiteral("actSavePdf"))->isEnabled());

        viewer->setDocument(std::make_shared<NumberedPages>(3));
        QCOMPARE(viewer->pageCount(), 3);
        QCOMPARE(viewer->preview()->pageCount(), 3);
        QCOMPARE(viewer->currentPage(), 1);
        QCOMPARE(pageLabel->text(), QStringLiteral("Página 1 de 3"));
        viewer->findChild<QAction *>(QStringLiteral("actLastPage"))->trigger();
        QCOMPARE(viewer->currentPage(), 3);
        viewer->findChild<QAction *>(QStringLiteral("actNextPage"))->trigger();  // stays on the last
        QCOMPARE(viewer->currentPage(), 3);
        viewer->findChild<QAction *>(QStringLiteral("actPreviousPage"))->trigger();
        QCOMPARE(viewer->currentPage(), 2);
        QCOMPARE(pageLabel->text(), QStringLiteral("Página 2 de 3"));

        auto *zoomBox = viewer->findChild<QComboBox *>(QStringLiteral("cboZoom"));
        QVERIFY(zoomBox);
        viewer->setZoom(150);
        QCOMPARE(viewer->zoom(), 150);
        QCOMPARE(viewer->preview()->zoomMode(), QPrintPreviewWidget::CustomZoom);
        QCOMPARE(zoomBox->currentText(), QStringLiteral("150%"));
        // The size of a zoom step is left open; what is required is that zooming out exactly
        // undoes zooming in.
        viewer->findChild<QAction *>(QStringLiteral("actZoomIn"))->trigger();
        QVERIFY(viewer->zoom() > 150);
        viewer->findChild<QAction *>(QStringLiteral("actZoomOut"))->trigger();
        QCOMPARE(viewer->zoom(), 150);

        // The list's fitting choices, and a percentage typed in.
        zoomBox->setCurrentIndex(zoomBox->findText(QStringLiteral("Página inteira")));
        // Setting the index from code doesn't emit activated, which Qt sends only on a user's
        // choice, so it is emitted by hand.
        emit zoomBox->activated(zoomBox->currentIndex());
        QVERIFY(viewer->fitsWholePage());
        zoomBox->setCurrentIndex(zoomBox->findText(QStringLiteral("Largura da página")));
        emit zoomBox->activated(zoomBox->currentIndex());
        QVERIFY(viewer->fitsWidth());
        zoomBox->setFocus();
        // The typed digits must replace the old text, not join it. Return commits the value, which
        // is accepted without a percent sign and shown with one.
        zoomBox->lineEdit()->selectAll();
        QTest::keyClicks(zoomBox->lineEdit(), QStringLiteral("75"));
        QTest::keyClick(zoomBox->lineEdit(), Qt::Key_Return);
        QCOMPARE(viewer->zoom(), 75);
        QCOMPARE(zoomBox->currentText(), QStringLiteral("75%"));
    }

    void savesAsPdf_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("answer");    // what the file dialog gives, in the test's folder
        QTest::addColumn<QString>("written");   // the file written
        QTest::newRow("three pages") << 3 << false << "relatorio.pdf" << "relatorio.pdf";
        // The viewer adds the suffix itself: the dialog answers paisagem and the file written is
        // paisagem.pdf.
        QTest::newRow("one landscape page, no suffix typed") << 1 << true << "paisagem" << "paisagem.pdf";
    }
    void savesAsPdf()
    {
        QFETCH(int, pages);
        QFETCH(bool, landscape);
        QFETCH(QString, answer);
        QFETCH(QString, written);
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils (pdfinfo, pdftotext) are not installed");

        Preview_Crystal *window = Preview_Crystal::open();
        QVERIFY(window);
        window->CRViewer->setDocument(
            std::make_shared<NumberedPages>(pages, landscape ? QPageLayout::Landscape : QPageLayout::Portrait));
        FileDialogs::answer(out.filePath(answer));
        window->CRViewer->findChild<QAction *>(QStringLiteral("actSavePdf"))->trigger();
        QCOMPARE(FileDialogs::shown().size(), 1);
        QCOMPARE(FileDialogs::shown().first().kind, FileDialogKind::Save);
        QVERIFY(FileDialogs::shown().first().folder.endsWith(QStringLiteral("/Relatório-teste.pdf")));
        QVERIFY(MessageBoxes::shown().isEmpty());

        const QString path = out.filePath(written);
        QVERIFY(QFileInfo::exists(path));
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))), qPrintable(info));
        // A4 in points, turned for landscape.
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        QVERIFY(size.hasMatch());
        const QSizeF points(size.captured(1).toDouble(), size.captured(2).toDouble());
        const QSizeF a4 = landscape ? QSizeF(841.89, 595.28) : QSizeF(595.28, 841.89);
        // One point of tolerance each way absorbs rounding of the page size; swapped sides would
        // be off by about 247 points.
        QVERIFY2(qAbs(points.width() - a4.width()) < 1 && qAbs(points.height() - a4.height()) < 1, qPrintable(info));

        // Every page's text, where the document drew it: one inch (72 points) from the paper's corner, 12 points high.
        const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        for (int page = 1; page <= pages; ++page) {
            const QRegularExpressionMatch word =
                QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">Folha%1de%2</word>")
                                       .arg(page)
                                       .arg(pages))
                    .match(boxes);
            QVERIFY2(word.hasMatch(), qPrintable(boxes));
            // The document drew at 1440 twips, which is 72 points. The vertical limit is wider
            // because the top of the box can depend on the ascent taken for the font.
            QVERIFY(qAbs(word.captured(1).toDouble() - 72) < 1.5);
            QVERIFY(qAbs(word.captured(2).toDouble() - 72) < 3);
            const double height = word.captured(3).toDouble() - word.captured(2).toDouble();
            // Catches text drawn at the wrong scale even when its corner is in the right place.
            QVERIFY2(height > 10 && height < 16, qPrintable(QString::number(height)));
        }
    }

    // savePdf() returns false both times, but only the failed write shows a message; cancelling is
    // no error.
    void pdfCancelledOrNotWritten()
    {
        Preview_Crystal *window = Preview_Crystal::open();
        QVERIFY(window);
        window->CRViewer->setDocument(std::make_shared<NumberedPages>(1));

        FileDialogs::answer(QString());  // cancelled
        QVERIFY(!window->CRViewer->savePdf());
        QVERIFY(MessageBoxes::shown().isEmpty());

        // The folder sem-pasta doesn't exist and is not created on the way, which is what makes
        // the write fail.
        const QString nowhere = out.filePath(QStringLiteral("sem-pasta/relatorio.pdf"));
        FileDialogs::answer(nowhere);
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!window->CRViewer->savePdf());
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().text, QStringLiteral("Não foi possível gravar o arquivo:\n") + nowhere);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Exclamation);
        QCOMPARE(MessageBoxes::last().title, QStringLiteral("Atenção!"));
        QVERIFY(!QFileInfo::exists(nowhere));
    }
};

TALVORA_TEST_MAIN(TestPreviewCrystal)
#include "tst_preview_crystal.moc"
