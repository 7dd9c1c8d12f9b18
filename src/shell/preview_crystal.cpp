/*
 * Shows a paged document in a print preview and sends it to a printer or a PDF file. setDocument()
 * keeps the document and makes the preview regenerate, which calls back paintRequested() to draw
 * the pages on the viewer's own printer. Printing and saving draw the same document again on a
 * printer made for that one job. Page moves and zoom changes end in refreshControls(), which reads
 * the state back from the preview, so that the toolbar agrees with it. Preview_Crystal wraps the
 * viewer as a child window and finds an open one again by its report name.
 */
#include "shell/preview_crystal.h"

#include "common/windowregistry.h"
#include "platform/filedialogs.h"
#include "platform/messagebox.h"
#include "platform/printdialog.h"
#include "platform/report.h"
#include "platform/units.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace talvora {

namespace {

// These two texts serve both as items of the zoom box and as what refreshControls() writes into
// it, so a shown text is found again by findText() when Enter is pressed on it.
const QString FitWidthText = QStringLiteral("Largura da página");
const QString WholePageText = QStringLiteral("Página inteira");
// A step multiplies or divides the present zoom and the result is rounded to whole percents: 100
// goes in to 125, then to 156 (156.25), and out from 100 to 80.
constexpr qreal ZoomStep = 1.25;

// The desktop theme's icon where there is one, else the style's.
QAction *toolAction(QToolBar *bar, const char *name, const QString &text, const char *themeIcon, QStyle::StandardPixmap icon)
{
    QAction *action = bar->addAction(QIcon::fromTheme(QString::fromLatin1(themeIcon), bar->style()->standardIcon(icon)), text);
    // refreshControls() looks up the page, print and PDF actions by these names, so a name changed
    // in the constructor must change there as well.
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(text);
    return action;
}

// A name for the saved copy that the file system takes as one file name.
QString fileNameFor(const QString &title)
{
    QString name = title.trimmed();
    // Characters that Windows refuses in a file name become hyphens: "Caixa: A/B" gives "Caixa-
    // A-B". A title of blanks only is empty after the trim and falls to the fixed name.
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    return name.isEmpty() ? QStringLiteral("Relatorio") : name;
}

// The viewer window still open in the main window for that report name (empty: the general viewer).
Preview_Crystal *openViewer(MainWindow *main, const QString &reportName)
{
    const QList<Preview_Crystal *> windows = main->widget()->findChildren<Preview_Crystal *>();
    for (Preview_Crystal *window : windows) {
        // Once in the main window's child area the viewer's parent is its sub-window. A hidden
        // sub-window counts as closed; isHidden() is asked and not isVisible(), because a
        // sub-window is also not visible when merely an ancestor is not shown.
        auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        if (sub && !sub->isHidden() && window->reportName() == reportName)
            return window;
    }
    return nullptr;
}

bool samePaper(const QPageSize &chosen, const QPageSize &required)
{
    // isEquivalentTo() compares the dimensions and ignores the name, so a printer that lists the
    // same sheet under a name of its own is still accepted.
    return chosen.id() == required.id() || chosen.isEquivalentTo(required);
}

void bringToFront(Preview_Crystal *window)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!sub)
        return;
    // Restored before it is activated; otherwise the window would become the active one while
    // still shrunk to its title bar.
    if (sub->isMinimized())
        sub->showNormal();
    if (QMdiArea *area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    sub->raise();
}

} // namespace

ReportViewer::ReportViewer(QWidget *parent) : QWidget(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("CRViewer"));
    // Full page puts the origin at the corner of the sheet and not at the corner of the printable
    // area, so positions on the page do not depend on a printer's margins.
    m_printer->setFullPage(true);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("tbViewer"));
    m_toolbar->setIconSize(QSize(16, 16));
    QAction *first = toolAction(m_toolbar, "actFirstPage", QStringLiteral("Primeira página"), "go-first", QStyle::SP_MediaSkipBackward);
    QAction *previous = toolAction(m_toolbar, "actPreviousPage", QStringLiteral("Página anterior"), "go-previous", QStyle::SP_MediaSeekBackward);
    m_pageLabel = new QLabel(m_toolbar);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    m_toolbar->addWidget(m_pageLabel);
    QAction *next = toolAction(m_toolbar, "actNextPage", QStringLiteral("Próxima página"), "go-next", QStyle::SP_MediaSeekForward);
    QAction *last = toolAction(m_toolbar, "actLastPage", QStringLiteral("Última página"), "go-last", QStyle::SP_MediaSkipForward);
    m_toolbar->addSeparator();
    QAction *out = toolAction(m_toolbar, "actZoomOut", QStringLiteral("Diminuir"), "zoom-out", QStyle::SP_ArrowDown);
    m_zoomBox = new QComboBox(m_toolbar);
    m_zoomBox->setObjectName(QStringLiteral("cboZoom"));
    m_zoomBox->setEditable(true);
    // A typed percentage is applied but not added to the list, which keeps its fixed steps and the
    // two fitting modes.
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    for (int percent : {25, 50, 75, 100, 150, 200, 300, 400})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent);
    // Negative data marks the fitting modes, which have no percentage of their own; zoomChosen()
    // tells them apart by these values.
    m_zoomBox->addItem(FitWidthText, -1);
    m_zoomBox->addItem(WholePageText, -2);
    m_zoomBox->setMinimumContentsLength(14);
    m_toolbar->addWidget(m_zoomBox);
    QAction *in = toolAction(m_toolbar, "actZoomIn", QStringLiteral("Aumentar"), "zoom-in", QStyle::SP_ArrowUp);
    m_toolbar->addSeparator();
    QAction *printAction = toolAction(m_toolbar, "actPrint", QStringLiteral("Imprimir..."), "document-print", QStyle::SP_DialogOkButton);
    QAction *pdf = toolAction(m_toolbar, "actSavePdf", QStringLiteral("Salvar como PDF..."), "document-save-as", QStyle::SP_DialogSaveButton);

    // The preview borrows the printer and does not own it; m_printer keeps the ownership.
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    m_preview->fitToWidth();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_preview, 1);

    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportViewer::paintRequested);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &ReportViewer::refreshControls);
    connect(first, &QAction::triggered, this, [this]() { setCurrentPage(1); });
    connect(previous, &QAction::triggered, this, [this]() { setCurrentPage(currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this]() { setCurrentPage(currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this]() { setCurrentPage(pageCount()); });
    connect(in, &QAction::triggered, this, &ReportViewer::zoomIn);
    connect(out, &QAction::triggered, this, &ReportViewer::zoomOut);
    connect(m_zoomBox, &QComboBox::activated, this, &ReportViewer::zoomChosen);
    // Enter in the zoom box first looks for an item, ignoring case, so "página inteira" selects
    // the fitting mode. Otherwise the text is read as a percentage, with or without the sign: "130
    // %" gives 130. Text that is no positive whole number changes nothing, and refreshControls()
    // puts the present zoom back in the box.
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, [this]() {
        const QString text = m_zoomBox->currentText().trimmed();
        const int index = m_zoomBox->findText(text, Qt::MatchFixedString);
        if (index >= 0) {
            zoomChosen(index);
            return;
        }
        bool ok = false;
        const int percent = QString(text).remove(QLatin1Char('%')).trimmed().toInt(&ok);
        if (ok && percent > 0)
            setZoom(percent);
        else
            refreshControls();
    });
    connect(printAction, &QAction::triggered, this, &ReportViewer::print);
    connect(pdf, &QAction::triggered, this, [this]() { savePdf(); });

    refreshControls();
}

// Defined here because the header only declares QPrinter, and the unique_ptr needs the complete
// type to delete it.
ReportViewer::~ReportViewer() = default;

void ReportViewer::setDocument(std::shared_ptr<const PagedDocument> document)
{
    m_document = std::move(document);
    if (m_document) {
        m_printer->setPageLayout(m_document->pageLayout());
        // Set again after the layout: a page layout carries its own mode, which would replace the
        // full-page setting made in the constructor.
        m_printer->setFullPage(true);
        m_printer->setDocName(m_document->title());
    }
    // The pages are generated first, since the move to page 1 needs the new document's pages to be
    // there. Without it a shorter or different document could open at the page where the last one
    // was left.
    m_preview->updatePreview();
    m_preview->setCurrentPage(1);
    refreshControls();
}

void ReportViewer::paintRequested(QPrinter *printer)
{
    if (!m_document)
        return;
    QPainter painter(printer);
    paintDocument(painter, *printer, *m_document);
}

int ReportViewer::pageCount() const
{
    // Without a document the count is 0 whatever the preview holds; the page moves do nothing
    // then, and refreshControls() disables their buttons.
    return m_document ? m_preview->pageCount() : 0;
}

int ReportViewer::currentPage() const
{
    return pageCount() > 0 ? m_preview->currentPage() : 0;
}

void ReportViewer::setCurrentPage(int page)
{
    const int count = pageCount();
    if (count == 0)
        return;
    // The buttons may ask for one page too far: "previous" on page 1 asks for 0 and stays on 1,
    // "next" on the last page stays there.
    m_preview->setCurrentPage(qBound(1, page, count));
    refreshControls();
}

void ReportViewer::setZoom(int percent)
{
    // Setting a factor also ends a fitting mode. The range is 5 to 1000 percent, so 2000 typed in
    // the box becomes 1000, and zooming out from 5 (to 4) stays at 5.
    m_preview->setZoomFactor(qBound(5, percent, 1000) / 100.0);
    refreshControls();
}

int ReportViewer::zoom() const
{
    return qRound(m_preview->zoomFactor() * 100);
}

void ReportViewer::zoomIn()
{
    // Starts from the factor in force even when a fitting mode set it: a page fitted at 87% goes
    // to 109%, and the fitting ends.
    setZoom(qRound(zoom() * ZoomStep));
}

void ReportViewer::zoomOut()
{
    setZoom(qRound(zoom() / ZoomStep));
}

void ReportViewer::fitToWidth()
{
    m_preview->fitToWidth();
    refreshControls();
}

void ReportViewer::fitWholePage()
{
    m_preview->fitInView();
    refreshControls();
}

bool ReportViewer::fitsWidth() const
{
    return m_preview->zoomMode() == QPrintPreviewWidget::FitToWidth;
}

bool ReportViewer::fitsWholePage() const
{
    return m_preview->zoomMode() == QPrintPreviewWidget::FitInView;
}

void ReportViewer::zoomChosen(int index)
{
    // An index without an item has no data and reads as 0, which none of the branches takes.
    const int value = m_zoomBox->itemData(index).toInt();
    if (value == -1)
        fitToWidth();
    else if (value == -2)
        fitWholePage();
    else if (value > 0)
        setZoom(value);
}

// Brings the page label, the buttons and the zoom box in line with the preview. It also runs on
// the preview's own previewChanged, so changes not started from the toolbar are shown too.
void ReportViewer::refreshControls()
{
    const int count = pageCount();
    m_pageLabel->setText(count > 0 ? QStringLiteral("Página %1 de %2").arg(currentPage()).arg(count) : QString());
    const bool hasPages = count > 0;
    for (const char *name : {"actFirstPage", "actPreviousPage", "actNextPage", "actLastPage", "actPrint", "actSavePdf"})
        if (QAction *action = m_toolbar->findChild<QAction *>(QString::fromLatin1(name)))
            action->setEnabled(hasPages);
    if (fitsWidth())
        m_zoomBox->setEditText(FitWidthText);
    else if (fitsWholePage())
        m_zoomBox->setEditText(WholePageText);
    else
        m_zoomBox->setEditText(QStringLiteral("%1%").arg(zoom()));
    // Sent at each refresh, after a zoom as well, so a receiver can get the same page number
    // repeatedly; it is 0 without a document.
    emit pageChanged(currentPage());
}

void ReportViewer::print()
{
    if (!m_document)
        return;
    // A printer of its own, so that the printer, paper and settings picked in the dialog do not
    // reach the one the preview draws on.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_document->pageLayout());
    printer.setDocName(m_document->title());
    if (!choosePrinter(this, printer))
        return;
    // A report laid out to the millimetre for its sheet would come out cut or shifted on another paper.
    const QPageSize required = m_document->pageLayout().pageSize();
    // Checked after the dialog, because the user can change the paper there although the
    // document's layout was set beforehand.
    if (m_document->paperRequired() && !samePaper(printer.pageLayout().pageSize(), required)) {
        msgBox(QStringLiteral("Você precisa mudar as configurações da impressora para papel '%1'...").arg(required.key()),
               MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
        // Preview_Crystal answers this signal by closing, so nothing is done after it.
        emit paperRefused();
        return;
    }
    if (!printDocument(printer, *m_document))
        msgBox(QStringLiteral("Não foi possível imprimir o documento."), MsgButtons::Ok, MsgIcon::Exclamation,
               QStringLiteral("Atenção!"));
}

bool ReportViewer::savePdf()
{
    if (!m_document)
        return false;
    const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                              .filePath(fileNameFor(m_document->title()) + QStringLiteral(".pdf"));
    QString path = chooseFileToSave(this, QStringLiteral("Salvar como PDF"), start, QStringLiteral("Documento PDF (*.pdf)"));
    if (path.isEmpty())
        return false;
    // The extension is added unless the name already ends in it, in either case: "mapa" and
    // "mapa.v2" get ".pdf", "mapa.PDF" stays.
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    return writePdf(path);
}

bool ReportViewer::writePdf(const QString &path)
{
    if (!m_document)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(m_document->title());
    if (!printDocument(printer, *m_document)) {
        msgBox(QStringLiteral("Não foi possível gravar o arquivo:\r") + QDir::toNativeSeparators(path), MsgButtons::Ok,
               MsgIcon::Exclamation, QStringLiteral("Atenção!"));
        return false;
    }
    return true;
}

Preview_Crystal::Preview_Crystal(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Preview_Crystal"));
    setWindowTitle(QStringLiteral("Visualizar..."));
    CRViewer = new ReportViewer(this);
    // Inside the main window the sub-window is closed, so that the frame goes together with its
    // content; a viewer standing alone closes itself.
    connect(CRViewer, &ReportViewer::paperRefused, this, [this]() {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    resize(sizeHint());
}

QSize Preview_Crystal::sizeHint() const
{
    // A twip is 1/1440 inch: at 96 dots per inch the size is 459 by 429 pixels, and it grows with
    // the screen's resolution.
    const int dpi = logicalDpiX();
    return QSize(twipsToPixels(6885, dpi), twipsToPixels(6435, dpi));
}

Preview_Crystal *Preview_Crystal::open()
{
    MainWindow *main = WindowRegistry::mainWindow();
    if (!main)
        return nullptr;
    // The empty name matches a viewer whose m_reportName was never set, which leaves out the
    // windows opened by showReport().
    if (Preview_Crystal *window = openViewer(main, QString())) {
        bringToFront(window);
        return window;
    }
    return qobject_cast<Preview_Crystal *>(main->addChild(new Preview_Crystal));
}

Preview_Crystal *Preview_Crystal::showReport(const Report &report)
{
    MainWindow *main = WindowRegistry::mainWindow();
    if (!main)
        return nullptr;
    Preview_Crystal *window = openViewer(main, report.name());
    if (window) {
        bringToFront(window);
    } else {
        window = new Preview_Crystal;
        // Named before it enters the main window, so that openViewer() can find it by its report
        // from the moment it is a child window.
        window->m_reportName = report.name();
        main->addChild(window);
    }
    window->setWindowTitle(report.caption());
    // Runs for a window found open as well: the document is replaced and shown from its first
    // page, with the caption renewed.
    window->CRViewer->setDocument(report.document());
    return window;
}

void Preview_Crystal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The viewer fills the window at every size.
    CRViewer->move(0, 0);
    CRViewer->resize(width(), height());
}

} // namespace talvora
