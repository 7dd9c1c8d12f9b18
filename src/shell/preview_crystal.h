#pragma once

#include "platform/pageddocument.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QToolBar;

namespace talvora {

class Report;

// The viewer of a paged document: the pages in a print preview, with page moves, zoom, printing and
// saving as PDF. It is `CRViewer` of the report-viewer window; its callers hand it the document and set
// its zoom.
class ReportViewer : public QWidget
{
    Q_OBJECT

public:
    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // Shows the document from its first page; it is kept until another replaces it or the window closes.
    void setDocument(std::shared_ptr<const PagedDocument> document);
    std::shared_ptr<const PagedDocument> document() const { return m_document; }

    int pageCount() const;
    int currentPage() const;  // 1 to pageCount(); 0 without a document
    void setCurrentPage(int page);

    // Zoom in percent of the page's real size, or fitting the page to the viewer.
    void setZoom(int percent);
    int zoom() const;  // the present zoom in percent, whatever set it
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitWholePage();
    bool fitsWidth() const;
    bool fitsWholePage() const;

    // The print dialog, then the document on the printer chosen. A document that prints on its own paper
    // only is refused on another paper: the message asks for it, nothing prints and paperRefused() follows.
    void print();
    // Asks where to save (the file dialog), then writes the PDF; false when cancelled or not written.
    bool savePdf();
    // Writes the document as a PDF file; a file that cannot be written is said. False then.
    bool writePdf(const QString &path);

    QPrintPreviewWidget *preview() const { return m_preview; }
    QToolBar *toolbar() const { return m_toolbar; }

signals:
    void pageChanged(int page);
    // The printer chosen had another paper than the document needs; the report-viewer window closes.
    void paperRefused();

private:
    void paintRequested(QPrinter *printer);
    void refreshControls();
    void zoomChosen(int index);

    std::shared_ptr<const PagedDocument> m_document;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview = nullptr;
    QToolBar *m_toolbar = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_pageLabel = nullptr;
};

// "Visualizar...": the report-viewer window, a child window of the main window filled by its viewer at every
// size. Callers open it (or find it open), hand `CRViewer` their document and set its zoom.
class Preview_Crystal : public QWidget
{
    Q_OBJECT

public:
    explicit Preview_Crystal(QWidget *parent = nullptr);

    // Shows the window in the main window, creating it when it is not open; nullptr without a main window.
    // A window opened for a report (below) is never taken for it.
    static Preview_Crystal *open();

    // Shows the report as it stands, without waiting, in a viewer window of its own captioned with the
    // report's caption: the window still open for a report of the same name shows it again, in front;
    // otherwise a new window opens, so that two reports stand side by side. nullptr without a main window.
    static Preview_Crystal *showReport(const Report &report);
    // The name of the report the window was opened for; empty for the general viewer.
    QString reportName() const { return m_reportName; }

    ReportViewer *CRViewer = nullptr;

    QSize sizeHint() const override;  // the size it opens with

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_reportName;
};

} // namespace talvora
