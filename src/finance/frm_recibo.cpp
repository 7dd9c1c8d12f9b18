/*
 * Shows a form for a receipt typed in by hand and turns its boxes into a printed report. The
 * constructor builds the widgets; the first show fills in the company name and today's date. While
 * the figure is typed, key releases in its box pass through the event filter, which rewrites the
 * amount in words. The preview button checks the boxes and copies them into a Recibo_Avulso, while
 * the blank button shows the same report with nothing set.
 */
#include "finance/frm_recibo.h"

#include "common/maskedbox.h"
#include "common/placement.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "finance/recibo_avulso.h"
#include "foundation/principal.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "shell/preview_crystal.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace talvora {

namespace {

QLineEdit *textBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The buddy is passed in ready made, so the constructor creates the boxes before their captions.
// Plain text keeps a caption from being read as markup.
QLabel *caption(QWidget *parent, const char *name, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

frm_Recibo::frm_Recibo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_Recibo"));
    setWindowTitle(QStringLiteral("Recibo"));
    // A fixed dialog frame in the child area: no minimize or maximize button.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    lblTitulo = new QLabel(QStringLiteral("Recibo"), Frame1);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont titleFont = lblTitulo->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitulo->setFont(titleFont);

    total = textBox(Frame1, "total");
    nome = textBox(Frame1, "nome");
    valor = textBox(Frame1, "valor");
    referencia = textBox(Frame1, "referencia");
    referencia2 = textBox(Frame1, "referencia2");
    cidade = textBox(Frame1, "cidade");
    mebData = textBox(Frame1, "mebData");
    // The character after the semicolon is the mask's blank, so positions not yet typed show as
    // spaces. The mask fixes only the shape; whether the text is a real date is decided by
    // parseDate in cmdPreview_Click.
    MaskedBox::setInputMask(mebData, QStringLiteral("99/99/9999; "));
    assinatura = textBox(Frame1, "assinatura");
    cmdPreview = button(Frame1, "cmdPreview", QStringLiteral("&Recibo"));
    LaVolpeButton2 = button(Frame1, "LaVolpeButton2", QStringLiteral("&Em Branco"));
    LaVolpeButton1 = button(Frame1, "LaVolpeButton1", QStringLiteral("&Cancelar"));

    const int dpi = logicalDpiX();
    // Twips are 1/1440 inch, so 2000 of them are about 133 pixels at 96 dpi.
    total->setFixedWidth(twipsToPixels(2000, dpi));
    // Measures eleven characters, one more than a full date has, and adds 12 pixels.
    mebData->setFixedWidth(mebData->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);

    auto *grid = new QGridLayout;
    grid->addWidget(lblTitulo, 0, 0, 1, 2);
    grid->addWidget(caption(Frame1, "Label1", QStringLiteral("Valor R$:"), total), 1, 0);
    grid->addWidget(total, 1, 1, Qt::AlignLeft);
    grid->addWidget(caption(Frame1, "Label2", QStringLiteral("Recebemos do Sr.(a):"), nome), 2, 0);
    grid->addWidget(nome, 2, 1);
    grid->addWidget(caption(Frame1, "Label3", QStringLiteral("a quantia de R$:"), valor), 3, 0);
    grid->addWidget(valor, 3, 1);
    grid->addWidget(caption(Frame1, "Label4", QStringLiteral("referente ao pagamento de:"), referencia), 4, 0);
    grid->addWidget(referencia, 4, 1);
    grid->addWidget(referencia2, 5, 1);
    grid->addWidget(caption(Frame1, "Label5", QStringLiteral("cidade:"), cidade), 6, 0);
    auto *placeAndDate = new QHBoxLayout;
    placeAndDate->addWidget(cidade, 1);
    placeAndDate->addSpacing(twipsToPixels(120, dpi));
    placeAndDate->addWidget(caption(Frame1, "Label6", QStringLiteral("data de pagamento:"), mebData));
    placeAndDate->addWidget(mebData);
    grid->addLayout(placeAndDate, 6, 1);
    grid->addWidget(caption(Frame1, "Label7", QStringLiteral("assinatura:"), assinatura), 7, 0);
    grid->addWidget(assinatura, 7, 1);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdPreview);
    buttons->addWidget(LaVolpeButton2);
    buttons->addWidget(LaVolpeButton1);

    auto *frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addLayout(grid);
    frameLayout->addSpacing(twipsToPixels(120, dpi));
    frameLayout->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);

    QWidget *order[] = {total, nome, valor, referencia, referencia2, cidade, mebData, assinatura,
                        cmdPreview, LaVolpeButton2, LaVolpeButton1};
    // Links each widget to the one before it, so the loop starts at 1: eleven widgets make ten
    // links. A new box needs its place in the array to be reached in reading order.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The box is a plain QLineEdit, so the form sees its key releases only through this filter.
    total->installEventFilter(this);
    connect(cmdPreview, &QPushButton::clicked, this, &frm_Recibo::cmdPreview_Click);
    connect(LaVolpeButton2, &QPushButton::clicked, this, &frm_Recibo::LaVolpeButton2_Click);
    connect(LaVolpeButton1, &QPushButton::clicked, this, &frm_Recibo::LaVolpeButton1_Click);

    // Comes last because the height is taken from the size hint of the finished layouts. The width
    // is 560 pixels at 96 dpi.
    setFixedSize(twipsToPixels(8400, dpi), sizeHint().height());
}

void frm_Recibo::showEvent(QShowEvent *event)
{
    // A show event can come more than once in a window's life; Form_Load itself ignores the later
    // ones.
    Form_Load();
    QWidget::showEvent(event);
}

void frm_Recibo::Form_Load()
{
    if (m_loaded)
        return;
    // Set before the remaining steps, so a show event raised while the window is being placed
    // cannot run them again. Later shows also leave a signature or date the user has changed
    // alone.
    m_loaded = true;
    placeWindowOnMainWindow(this, 1000);
    assinatura->setText(Session::instance().companyName());
    mebData->setText(BrFormat::date(Clock::today()));
}

bool frm_Recibo::eventFilter(QObject *watched, QEvent *event)
{
    // Key release is used because the box already holds the new text by then; at key press it
    // would still hold the old one. The event is only observed and goes on to the box.
    if (watched == total && event->type() == QEvent::KeyRelease)
        total_KeyUp();
    return QWidget::eventFilter(watched, event);
}

// The test asks whether an amount was parsed, not whether it is nonzero, so a parsed 0 gets its
// words too. Words edited by hand in the valor box are replaced at the next key release here, even
// that of an arrow key.
void frm_Recibo::total_KeyUp()
{
    // A text that is not an amount (yet) leaves the last words standing.
    if (BrFormat::parseAmount(total->text()))
        valor->setText(Principal::ValorPorExtenso(total->text()));
}

void frm_Recibo::cmdPreview_Click()
{
    // The figure must be an amount: the words beside it were written from the last amount typed, and a
    // figure that is not one would print beside words that say something else.
    const std::optional<double> amount = BrFormat::parseAmount(total->text());
    // Empty when the text is not a date, which the check below treats like an empty box.
    const std::optional<QDate> date = BrFormat::parseDate(mebData->text());
    // referencia2 and assinatura are not tested, so a receipt can be shown without them. An
    // infinite or NaN amount is refused along with text that is not a number.
    if (nome->text().isEmpty() || valor->text().isEmpty() || total->text().isEmpty() || referencia->text().isEmpty()
        || cidade->text().isEmpty() || !date || !amount || !std::isfinite(*amount)) {
        msgBox(QStringLiteral("Todos os campos são de preenchimento obrigatorio!"), MsgButtons::Ok, MsgIcon::None, QString());
        return;
    }
    Recibo_Avulso report;
    // Formatted from the parsed number, not copied from the box, so the figure has two decimals
    // however it was typed.
    report.setText(QStringLiteral("txtvalor"), BrFormat::formatNumber(*amount, QStringLiteral("##,##0.00")));
    report.setText(QStringLiteral("txtnome"), nome->text());
    report.setText(QStringLiteral("txtquantia"), valor->text());
    report.setText(QStringLiteral("txtreferencia"), referencia->text());
    report.setText(QStringLiteral("txtreferencia2"), referencia2->text());
    report.setText(QStringLiteral("txtcidade"), cidade->text());
    // The report has separate places for day, month and year, so one date is split by three
    // patterns: 5 March 2024 gives "05", the month's name and "2024". Midnight only completes the
    // QDateTime and is not printed.
    const QDateTime day(*date, QTime(0, 0));
    report.setText(QStringLiteral("txtdia"), BrFormat::formatDate(day, QStringLiteral("dd")));
    report.setText(QStringLiteral("txtmes"), BrFormat::formatDate(day, QStringLiteral("MMMM")));
    report.setText(QStringLiteral("txtano"), BrFormat::formatDate(day, QStringLiteral("yyyy")));
    report.setText(QStringLiteral("txtassinatura"), assinatura->text());
    Preview_Crystal::showReport(report);
}

void frm_Recibo::LaVolpeButton2_Click()
{
    // Skips the check and reads no box, so it works however little of the form is filled in.
    Preview_Crystal::showReport(Recibo_Avulso());
}

void frm_Recibo::LaVolpeButton1_Click()
{
    // Inside the main window's child area the form sits in a subwindow, which has to be closed as
    // the frame around it. With any other parent, or none, the form closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void registerFreeReceiptWindow()
{
    // The name is the key the window is registered under and matches the object name set in the
    // constructor.
    WindowRegistry::registerWindow(QStringLiteral("frm_Recibo"), []() -> QWidget * { return new frm_Recibo; });
}

} // namespace talvora
