/*
 * Builds a modal dialog that shows one text in a read-only box with a closing button below it. The
 * constructor places both controls from sizes in twips, converted with the widget's own logical
 * DPI. The first show event runs Form_Load, which takes the caption and the text from the public
 * fields, so the caller must have set them by then. Each resize event stretches the box and keeps
 * the button at the lower right corner, and the event filter on both controls turns Esc into a
 * rejection.
 */
#include "esocial/frmvisualizarxml.h"

#include "common/placement.h"
#include "platform/report.h"
#include "platform/units.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace talvora {

namespace {

constexpr int MarginTwips = 120;
constexpr int TextWidthTwips = 8010;
constexpr int TextHeightTwips = 4695;
constexpr int ButtonLeftTwips = 6900;
constexpr int ButtonTopTwips = 4980;
constexpr int ButtonWidthTwips = 1215;
constexpr int ButtonHeightTwips = 375;
// Moved this far up and to the left of the screen's centre.
constexpr int OffsetTwips = 1000;

} // namespace

frmVisualizarXML::frmVisualizarXML(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVisualizarXML"));
    setWindowTitle(QStringLiteral("Visualizar XML"));
    setModal(true);
    setSizeGripEnabled(true);
    // Closing only hides the dialog; whoever created it, or its parent, still owns it after exec()
    // returns.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // A twip is 1/1440 inch, so at 96 dpi 15 of them make a pixel: the margin of 120 becomes 8
    // pixels.
    const qreal dx = logicalDpiX();
    const qreal dy = logicalDpiY();
    auto px = [dx](int twips) { return twipsToPixels(twips, dx); };
    auto py = [dy](int twips) { return twipsToPixels(twips, dy); };

    txtXML = new QPlainTextEdit(this);
    txtXML->setObjectName(QStringLiteral("txtXML"));
    txtXML->setReadOnly(true);
    txtXML->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtXML->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // With no horizontal scroll bar, a long run without blanks has to break anywhere, or its end
    // could not be read.
    txtXML->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txtXML->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtXML->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The program's one mapping of the Windows families to those installed here.
    QFont mono(reportFontFamily(QStringLiteral("Courier New")));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSizeF(8.25);
    txtXML->setFont(mono);
    txtXML->setGeometry(px(MarginTwips), py(MarginTwips), px(TextWidthTwips), py(TextHeightTwips));

    cmdFechar = new QPushButton(QStringLiteral("Fechar"), this);
    cmdFechar->setObjectName(QStringLiteral("cmdFechar"));
    cmdFechar->setAutoDefault(false);
    cmdFechar->setGeometry(px(ButtonLeftTwips), py(ButtonTopTwips), px(ButtonWidthTwips), py(ButtonHeightTwips));

    setTabOrder(txtXML, cmdFechar);
    // Comes after both controls exist, because the resize event leads to Form_Resize, which uses
    // their pointers.
    resize(px(ClientWidthTwips), py(ClientHeightTwips));

    // The window sees every key first, so Esc closes it wherever the focus is.
    txtXML->installEventFilter(this);
    cmdFechar->installEventFilter(this);

    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::accept);
}

void frmVisualizarXML::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    // QDialog's handler centres a dialog that has not been moved yet, so Form_Load places the
    // window before it.
    QDialog::showEvent(event);
}

void frmVisualizarXML::Form_Load()
{
    if (!vTitulo.trimmed().isEmpty())
        setWindowTitle(vTitulo);
    if (vConteudoXML.trimmed().isEmpty())
        txtXML->setPlainText(QStringLiteral("(XML vazio ou não encontrado.)"));
    else
        txtXML->setPlainText(vConteudoXML);
    QTextCursor cursor = txtXML->textCursor();
    cursor.movePosition(QTextCursor::Start);
    txtXML->setTextCursor(cursor);
    txtXML->setFocus();
    placeWindowOnScreen(this, OffsetTwips, OffsetTwips);
}

void frmVisualizarXML::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmVisualizarXML::Form_Resize()
{
    const qreal dx = logicalDpiX();
    const qreal dy = logicalDpiY();
    // Below this inner size the controls stay where they are.
    if (width() < twipsToPixels(MinimumLayoutWidthTwips, dx) || height() < twipsToPixels(MinimumLayoutHeightTwips, dy))
        return;
    const int margin = twipsToPixels(MarginTwips, dx);
    const int marginY = twipsToPixels(MarginTwips, dy);
    const int buttonHeight = cmdFechar->height();
    // At the design size the box gets 8250 - 240 = 8010 twips of width and 5460 - 375 - 360 = 4725
    // of height; the three margins lie above the box, between it and the button, and below the
    // button.
    txtXML->resize(width() - twipsToPixels(2 * MarginTwips, dx),
                   height() - buttonHeight - twipsToPixels(3 * MarginTwips, dy));
    cmdFechar->move(width() - cmdFechar->width() - margin, height() - buttonHeight - marginY);
}

bool frmVisualizarXML::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because the cast to QKeyEvent holds only for key events.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Esc ends exec() with Rejected, the button with Accepted; returning true keeps the key
        // from the control.
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace talvora
