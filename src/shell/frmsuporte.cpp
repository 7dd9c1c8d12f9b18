/*
 * Builds a fixed-size panel of two icon-and-link rows, where a left click on either half of a row
 * opens the address configured for it. The clickable parts are plain QLabels, so the panel filters
 * their events and passes a click through openChat or openTutorial to openAddress. The address is
 * read from the settings again at each click, while the tooltips are decided once, during
 * construction. Placement waits for the first show, because it moves the QMdiSubWindow that must
 * be the panel's parent by then.
 */
#include "shell/frmsuporte.h"

#include "common/windowregistry.h"
#include "platform/desktop.h"
#include "platform/installationsettings.h"
#include "platform/messagebox.h"
#include "platform/units.h"

#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>

namespace talvora {

namespace {

// A missing key and a value of blanks both come out empty, so callers need only isEmpty() to
// detect an address that is not configured.
QString setting(const char *key)
{
    return InstallationSettings::value(QString::fromLatin1(key)).toString().trimmed();
}

void openAddress(const QString &address)
{
    if (address.isEmpty()) {
        frmSuporte::avisaSemEndereco();
        return;
    }
    openDocument(address);  // a browser that does not open fails silently
}

QLabel *linkLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

QLabel *iconLabel(const QString &resource, const QString &name, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(QPixmap(resource));
    // The pixmap is not scaled to this size: a larger picture is cut at the label's edges.
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

frmSuporte::frmSuporte(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSuporte"));
    setWindowTitle(QStringLiteral("Suporte Técnico"));
    // A fixed tool-window frame in the child area: no minimize or maximize button.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    Label1 = new QLabel(QStringLiteral("Precisa de ajuda?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    Label1->setFont(big);

    Image1 = iconLabel(QStringLiteral(":/shell/chat.png"), QStringLiteral("Image1"), 50, this);
    Label2 = linkLabel(QStringLiteral("Clique aqui para Suporte On-line..."), QStringLiteral("Label2"), this);
    Image2 = iconLabel(QStringLiteral(":/shell/video.png"), QStringLiteral("Image2"), 40, this);
    Label3 = linkLabel(QStringLiteral("Assistir Tutorial / Primeiros Passos"), QStringLiteral("Label3"), this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(Image1, 1, 0);
    layout->addWidget(Label2, 1, 1);
    layout->addWidget(Image2, 2, 0, Qt::AlignHCenter);
    layout->addWidget(Label3, 2, 1);
    layout->setColumnStretch(1, 1);

    // QLabel has no click signal, hence the filter; the heading, Label1, is left out and stays
    // inert.
    for (QLabel *clickable : {Image1, Label2, Image2, Label3})
        clickable->installEventFilter(this);
    const QString notSet = semEndereco();
    if (chatAddress().isEmpty()) {
        Image1->setToolTip(notSet);
        Label2->setToolTip(notSet);
    }
    if (tutorialAddress().isEmpty()) {
        Image2->setToolTip(notSet);
        Label3->setToolTip(notSet);
    }

    const int dpi = logicalDpiX();
    // At 96 dpi a pixel is 15 twips, so this gives 301 by 177 pixels. The equal minimum and
    // maximum also make the main window treat the panel as a fixed-size child, which it never
    // leaves maximized.
    setFixedSize(twipsToPixels(4515, dpi), twipsToPixels(2655, dpi));
}

QString frmSuporte::semEndereco()
{
    return QStringLiteral("O endereço de suporte não foi configurado nesta instalação.\n"
                          "O administrador pode informá-lo em Data/talvora.ini.");
}

void frmSuporte::avisaSemEndereco()
{
    msgBox(semEndereco(), MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
}

QString frmSuporte::chatAddress()
{
    return setting(ChatKey);
}

QString frmSuporte::tutorialAddress()
{
    return setting(TutorialKey);
}

void frmSuporte::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events can come repeatedly, for instance after hiding; the flag keeps a later one from
    // moving the panel back.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmSuporte::Form_Load()
{
    // Near the lower right corner of the work area, measured on the main window's outer size.
    MainWindow *main = WindowRegistry::existingMainWindow();
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Without a main window or a surrounding frame there is nothing to measure from or move, and
    // the panel stays where it is.
    if (!main || !sub)
        return;
    const QSize outer = main->placementGeometry().size();
    const int dpi = logicalDpiX();
    // At 96 dpi 7800 twips are 520 pixels: a main window 1366 wide puts the frame at x = 846,
    // while one 400 wide would give -120, which becomes 0.
    sub->move(qMax(0, outer.width() - twipsToPixels(7800, dpi)), qMax(0, outer.height() - twipsToPixels(5000, dpi)));
}

bool frmSuporte::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because the cast is valid only for mouse events. A handled release
    // returns true and stops there; everything else goes on to the label.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Image1 || watched == Label2) {
            openChat();
            return true;
        }
        if (watched == Image2 || watched == Label3) {
            openTutorial();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmSuporte::openChat()
{
    openAddress(chatAddress());
}

void frmSuporte::openTutorial()
{
    openAddress(tutorialAddress());
}

} // namespace talvora
