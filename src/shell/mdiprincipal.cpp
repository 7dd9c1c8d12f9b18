#include "shell/mdiprincipal.h"

#include "common/formulariocadastro.h"
#include "common/placement.h"
#include "common/session.h"
#include "common/workinflight.h"
#include "foundation/principal.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/installationsettings.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/units.h"
#include "shell/frmsuporte.h"
#include "shell/keyboardlocks.h"
#include "shell/toolbarpadrao.h"
#include "shell/menucommands.h"
#include "shell/sidepane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace talvora {

namespace {

const char *const CaptionStart = "Vorivazo Vozur Uzodedadizu ROR ";
const char *const CaptionEnd = " - Talvora Sistemas de Informática Ltda";
const char *const ContactPageKey = "Suporte/PaginaContato";

const char *const BuiltInWallpaper = ":/shell/fundo.png";

bool hasFixedSize(const QWidget *window)
{
    return window->minimumSize() == window->maximumSize();
}

// A child window that chose its own frame buttons (Qt::CustomizeWindowHint; a fixed panel without minimize
// and maximize) keeps them in the area; a window of fixed size gets the usual frame without maximize; any
// other gets the usual frame.
Qt::WindowFlags subWindowFlags(const QWidget *window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    if (flags & Qt::CustomizeWindowHint)
        return Qt::SubWindow | (flags & ~Qt::WindowFlags(Qt::WindowType_Mask));
    if (hasFixedSize(window))
        return Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
               | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    return Qt::WindowFlags();
}

// The child area maximizes the window activated after a maximized one (a maximized window closing gives the
// front to the next, which is maximized in turn, and so on to every window opened after). A window of fixed
// size cannot fill the area: maximized, it would lose its frame and title and float where the area put it.
// It stays normal, where it placed itself; a window that can grow keeps the area's rule.
class FixedSizeStaysNormal : public QObject
{
public:
    explicit FixedSizeStaysNormal(QMdiSubWindow *frame) : QObject(frame) { frame->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && watched == parent()) {
            // qobject_cast: a frame being destroyed is no longer a QMdiSubWindow.
            auto *frame = qobject_cast<QMdiSubWindow *>(watched);
            if (frame && frame->windowState() & Qt::WindowMaximized)
                frame->setWindowState(frame->windowState() & ~Qt::WindowMaximized);
        }
        return false;
    }
};

// A child window that closes itself (a button, Esc, the end of its work) calls close() on itself, which
// would only hide it inside its frame and leave the empty frame behind. Its own closing rules still decide;
// once it has agreed, the frame closes with it. When the frame is the one closing, its second close() is
// a no-op, so a window is asked once either way.
class FrameFollowsWindow : public QObject
{
public:
    FrameFollowsWindow(QWidget *window, QMdiSubWindow *frame) : QObject(window), m_frame(frame)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || watched != parent())
            return false;
        watched->event(event);  // the window's own closeEvent
        if (event->isAccepted() && m_frame)
            m_frame->close();
        return true;
    }

private:
    QPointer<QMdiSubWindow> m_frame;
};

} // namespace

WallpaperArea::WallpaperArea(QWidget *parent) : QMdiArea(parent)
{
    setBackground(Qt::white);
}

void WallpaperArea::setWallpaper(const QImage &picture)
{
    m_pendingFile.clear();
    m_picture = picture;
    viewport()->update();
}

void WallpaperArea::setWallpaperFile(const QString &path)
{
    m_pendingFile = path;
    m_picture = QImage();
    viewport()->update();
}

QImage WallpaperArea::wallpaper() const
{
    if (!m_pendingFile.isEmpty()) {
        m_picture = QImageReader(m_pendingFile).read();
        if (m_picture.isNull() && m_pendingFile != QLatin1String(BuiltInWallpaper))
            m_picture = QImageReader(QString::fromLatin1(BuiltInWallpaper)).read();
        m_pendingFile.clear();
    }
    return m_picture;
}

void WallpaperArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    const QImage picture = wallpaper();
    if (!picture.isNull())
        painter.drawImage(QPoint(0, 0), picture);
    Q_UNUSED(event);
}

MDIPrincipal::MDIPrincipal(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIPrincipal"));
    m_area = new WallpaperArea(this);
    m_area->setObjectName(QStringLiteral("MDIArea"));
    m_area->setWallpaperFile(QString::fromLatin1(BuiltInWallpaper));
    // A child window that closes gives the front back to the one that was active before it (the search
    // window's caller among them).
    m_area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    connect(m_area, &QMdiArea::subWindowActivated, this,
            [this] { m_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false); });
    setCentralWidget(m_area);
    m_sidePane = SidePane::install(this, m_area);

    // The side pane comes with the commands it runs.
    m_toolbar = new ToolbarPadrao(this);
    addToolBar(m_toolbar);
    Principal::setNavigationToolbar(m_toolbar);

    buildMenus();
    buildStatusBar();

    connect(&Session::instance(), &Session::changed, this, &MDIPrincipal::refreshSessionPanels);
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, [this]() {
        refreshClockPanels();
        refreshKeyPanels();
    });
    m_clock->start();
    qApp->installEventFilter(this);

    MDIForm_Load();
}

MDIPrincipal::~MDIPrincipal()
{
    Principal::setNavigationToolbar(nullptr);
    qApp->removeEventFilter(this);
    // The child windows are hidden and deleted by ~QWidget, when this object is no longer an MDIPrincipal:
    // the area then activates one child window after another, and what the area and the frames signal to
    // this window's members must not arrive any more.
    disconnect(m_area, nullptr, this, nullptr);
    for (QMdiSubWindow *sub : m_area->subWindowList())
        disconnect(sub, nullptr, this, nullptr);
}

void MDIPrincipal::MDIForm_Load()
{
    QDir::setCurrent(ProgramFolder::path());
    cmdButton_Click(0);
    setWindowTitle(QString::fromUtf8(CaptionStart) + Run::programVersion() + QString::fromUtf8(CaptionEnd));

    // A wallpaper that cannot be read leaves the built-in picture, without a word.
    QString configured;
    try {
        configured = Principal::RetornaTextoSQL(QStringLiteral("SELECT background FROM Utilitarios WHERE 1=1"));
    } catch (...) {
        configured.clear();
    }
    if (configured.isEmpty())
        return;
    // Only the file's header is read here; the picture itself when the window is first drawn.
    QImageReader reader(configured);
    if (!reader.canRead())
        return;
    m_area->setWallpaperFile(configured);
    m_wallpaperSource = configured;
}

void MDIPrincipal::buildMenus()
{
    QMenuBar *bar = menuBar();

    m_windowMenu = bar->addMenu(QStringLiteral("&Janela"));
    m_windowMenu->setObjectName(QStringLiteral("mnJanela"));
    QAction *vertical = m_windowMenu->addAction(QStringLiteral("Lado a lado &verticalmente"));
    vertical->setObjectName(QStringLiteral("mnLadoVertical"));
    connect(vertical, &QAction::triggered, this, &MDIPrincipal::tileVertically);
    QAction *horizontal = m_windowMenu->addAction(QStringLiteral("Lado a lado &horizontalmente"));
    horizontal->setObjectName(QStringLiteral("mnLadoHorizontal"));
    connect(horizontal, &QAction::triggered, this, &MDIPrincipal::tileHorizontally);
    QAction *cascadeAction = m_windowMenu->addAction(QStringLiteral("&Cascata"));
    cascadeAction->setObjectName(QStringLiteral("mnCascata"));
    connect(cascadeAction, &QAction::triggered, this, &MDIPrincipal::cascade);
    m_windowMenu->addSeparator();
    QAction *closeAll = m_windowMenu->addAction(QStringLiteral("Fechar todas"));
    closeAll->setObjectName(QStringLiteral("mnFechatudo"));
    connect(closeAll, &QAction::triggered, this, [this]() { mnFechatudo_Click(); });
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MDIPrincipal::fillWindowList);

    // The commands' menus stand around the window menu, "&Sair..." last.
    MenuCommands::buildMenuBar(this, m_windowMenu);
}

void MDIPrincipal::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // Widths in characters of the status bar's font (-1: as wide as its fixed text); the last panel takes
    // what is left.
    const int widths[PanelCount] = {-1, 28, -1, 28, 4, 5, 5, 5, 4, 10, 8, 24, 0};
    const QFontMetrics metrics(bar->font());
    for (int i = 0; i < PanelCount; ++i) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i + 1));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (widths[i] > 0)
            label->setMinimumWidth(metrics.averageCharWidth() * widths[i] + 8);
        bar->addPermanentWidget(label, widths[i] == 0 ? 1 : 0);
        m_panels << label;
    }
    m_panels[0]->setText(QStringLiteral("Operador:"));
    const QString change = QStringLiteral("Clique aqui para trocar de operador");
    m_panels[0]->setToolTip(change);
    m_panels[1]->setToolTip(change);
    m_panels[2]->setText(QStringLiteral("Empresa:"));
    for (int n : {6, 7, 8, 10, 11})
        m_panels[n - 1]->setAlignment(Qt::AlignCenter);

    const QUrl contact(InstallationSettings::value(QString::fromLatin1(ContactPageKey)).toString());
    m_panels[11]->setText(contact.isValid() && !contact.host().isEmpty() ? contact.host()
                                                                         : QStringLiteral("Talvora Sistemas de Informática"));

    refreshSessionPanels();
    refreshClockPanels();
    refreshKeyPanels();
}

QLabel *MDIPrincipal::panel(int number) const
{
    return number >= 1 && number <= m_panels.size() ? m_panels.at(number - 1) : nullptr;
}

QString MDIPrincipal::panelText(int number) const
{
    const QLabel *label = panel(number);
    return label ? label->text() : QString();
}

void MDIPrincipal::refreshSessionPanels()
{
    const Session &session = Session::instance();
    const QString operatorText = session.operatorPanelText();
    m_panels[1]->setText(operatorText);
    m_panels[3]->setText(session.companyName());
    // Before the first login the code panels hold their design placeholders.
    if (operatorText.isEmpty() && session.operatorCode() == 0) {
        m_panels[4]->setText(QStringLiteral("2"));
        m_panels[8]->setText(QStringLiteral("1"));
    } else {
        m_panels[4]->setText(QString::number(session.companyCode()));
        m_panels[8]->setText(QString::number(session.operatorCode()));
    }
}

void MDIPrincipal::refreshClockPanels()
{
    const QDateTime now = Clock::now();
    m_panels[9]->setText(BrFormat::date(now.date()));
    m_panels[10]->setText(BrFormat::time(now.time()));
}

void MDIPrincipal::refreshKeyPanels()
{
    m_panels[5]->setText(QStringLiteral("INS"));
    m_panels[5]->setEnabled(m_insert);
    const KeyboardLocks::State locks = KeyboardLocks::query();
    m_panels[6]->setText(locks.numLock ? QStringLiteral("NUM") : QString());
    m_panels[6]->setEnabled(locks.numLock.value_or(false));
    m_panels[7]->setText(locks.capsLock ? QStringLiteral("CAPS") : QString());
    m_panels[7]->setEnabled(locks.capsLock.value_or(false));
}

bool MDIPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // One key press reaches the filter once per widget it passes through: count it at the receiver
        // that has the focus only.
        QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!key->isAutoRepeat() && watched == receiver) {
            if (key->key() == Qt::Key_Insert) {
                m_insert = !m_insert;
                refreshKeyPanels();
            } else if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock) {
                QTimer::singleShot(0, this, &MDIPrincipal::refreshKeyPanels);
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

int MDIPrincipal::twips(int value) const
{
    return twipsToPixels(value, logicalDpiX());
}

QRect MDIPrincipal::placementGeometry() const
{
    if (m_shown)
        return frameGeometry();
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 800, 600);
}

void MDIPrincipal::showSession()
{
    if (isVisible())
        return;
    // Without a window manager (or before it answers) maximizing does nothing: start from the whole
    // available area, so the window is never left at its small default size.
    if (QScreen *area = screen())
        setGeometry(area->availableGeometry());
    showMaximized();
    activateWindow();
}

void MDIPrincipal::showEvent(QShowEvent *event)
{
    m_shown = true;
    QMainWindow::showEvent(event);
}

void MDIPrincipal::setToolbarVisible(bool visible)
{
    m_toolbar->setVisible(visible);
}

void MDIPrincipal::cmdButton_Click(int group)
{
    m_group = group;
    if (m_sidePane)
        m_sidePane->cmdButton_Click(group);
}

void MDIPrincipal::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

void MDIPrincipal::MDIForm_Resize()
{
    // Placing the support panel loads it again when the operator had closed it. A hidden frame (before the
    // first login) has no panel to place.
    if (!isVisible() || isMinimized())
        return;
    // An open panel is only moved: resizing the frame must not take the front from the window being worked in.
    QMdiSubWindow *sub = subWindowOf(QStringLiteral("frmSuporte"));
    if (!sub) {
        QWidget *panel = showChild(QStringLiteral("frmSuporte"));
        if (!panel)
            return;
        sub = qobject_cast<QMdiSubWindow *>(panel->parentWidget());
        if (!sub)
            return;
    }
    // Measured from the main window's outer corner; a small window or a wide side pane would put the panel
    // partly past the child area's edge, so it is kept inside.
    const QSize outer = frameGeometry().size();
    moveWithinArea(sub, QPoint(outer.width() - twips(7700), outer.height() - twips(5000)));
}

QList<QMdiSubWindow *> MDIPrincipal::openSubWindows() const
{
    QList<QMdiSubWindow *> open;
    const QList<QMdiSubWindow *> all = m_area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *sub : all)
        if (!sub->isHidden() && sub->widget())
            open << sub;
    return open;
}

QMdiSubWindow *MDIPrincipal::subWindowOf(const QString &className) const
{
    const QList<QMdiSubWindow *> open = openSubWindows();
    for (QMdiSubWindow *sub : open)
        if (sub->widget()->objectName() == className)
            return sub;
    return nullptr;
}

QWidget *MDIPrincipal::childWindow(const QString &className) const
{
    QMdiSubWindow *sub = subWindowOf(className);
    return sub ? sub->widget() : nullptr;
}

QWidget *MDIPrincipal::showChild(const QString &className)
{
    if (QMdiSubWindow *sub = subWindowOf(className)) {
        if (sub->isMinimized())
            sub->showNormal();
        m_area->setActiveSubWindow(sub);
        sub->raise();
        return sub->widget();
    }
    QWidget *window = WindowRegistry::create(className);
    if (!window)
        return nullptr;
    return addChild(window);
}

QWidget *MDIPrincipal::addChild(QWidget *window)
{
    // A window laid out by hand (no layout) gives its size by resize(): keep it, since its size hint says
    // nothing and the frame would shrink to its title bar.
    const QSize designSize = !window->layout() && window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
    QMdiSubWindow *sub = nullptr;
    if (hasFixedSize(window)) {
        // Coming to the front, a window of fixed size leaves a maximized window behind it maximized: the
        // area would otherwise restore that one and maximize this one. Connected before the area connects
        // itself, so that the area sees the option when it deactivates the others.
        // The window goes into a frame already in the area, so that what follows its frame (its activation)
        // finds the area when the window changes parent.
        sub = new QMdiSubWindow(nullptr, subWindowFlags(window));
        sub->setAttribute(Qt::WA_DeleteOnClose);
        connect(sub, &QMdiSubWindow::aboutToActivate, this,
                [this] { m_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true); });
        m_area->addSubWindow(sub);
        sub->setWidget(window);
    } else {
        sub = m_area->addSubWindow(window, subWindowFlags(window));
    }
    new FrameFollowsWindow(window, sub);
    if (hasFixedSize(window)) {
        new FixedSizeStaysNormal(sub);
        sub->adjustSize();
        sub->setFixedSize(sub->sizeHint());
    } else if (designSize.isValid()) {
        sub->ensurePolished();
        sub->resize(designSize.grownBy(sub->contentsMargins()));
    }
    sub->show();
    m_area->setActiveSubWindow(sub);
    // The area chose the frame's place beside the windows already open while the frame still had the
    // small size of an empty frame; grown to the window's size there, it can reach past the area's edge.
    // Whatever place the window had (the area's, or its own from opening or activation), it lies inside.
    keepWithinArea(sub);
    return window;
}

bool MDIPrincipal::mnFechatudo_Click()
{
    // The most recent window first, each by its own closing rules. A window that refuses stops the command
    // and stays open: asking it again would only repeat the same question.
    QSet<QMdiSubWindow *> closed;
    for (;;) {
        QMdiSubWindow *last = nullptr;
        const QList<QMdiSubWindow *> open = openSubWindows();
        for (auto it = open.crbegin(); it != open.crend(); ++it) {
            if (!closed.contains(*it)) {
                last = *it;
                break;
            }
        }
        if (!last)
            break;
        QPointer<QMdiSubWindow> guard(last);
        if (!last->close())
            return false;
        if (guard)
            closed.insert(last);
    }
    MDIForm_Resize();
    return true;
}

namespace {

// The windows that the arrangement commands move: open and not minimized.
QList<QMdiSubWindow *> arrangeable(const QList<QMdiSubWindow *> &open)
{
    QList<QMdiSubWindow *> list;
    for (QMdiSubWindow *sub : open)
        if (!sub->isMinimized())
            list << sub;
    return list;
}

void place(QMdiSubWindow *sub, const QRect &cell)
{
    if (sub->isMaximized())
        sub->showNormal();
    if (sub->minimumSize() == sub->maximumSize())
        sub->move(cell.topLeft());  // a fixed window keeps its size
    else
        sub->setGeometry(cell);
}

} // namespace

void MDIPrincipal::tileVertically()
{
    tile(Qt::Horizontal);
}

void MDIPrincipal::tileHorizontally()
{
    tile(Qt::Vertical);
}

// Equal cells across the child area: side by side (Qt::Horizontal) or one above the other (Qt::Vertical).
void MDIPrincipal::tile(Qt::Orientation direction)
{
    const QList<QMdiSubWindow *> list = arrangeable(openSubWindows());
    if (list.isEmpty())
        return;
    const QRect area = m_area->viewport()->rect();
    const int n = int(list.size());
    for (int i = 0; i < n; ++i) {
        if (direction == Qt::Horizontal) {
            const int left = area.left() + area.width() * i / n;
            const int right = area.left() + area.width() * (i + 1) / n;
            place(list.at(i), QRect(left, area.top(), right - left, area.height()));
        } else {
            const int top = area.top() + area.height() * i / n;
            const int bottom = area.top() + area.height() * (i + 1) / n;
            place(list.at(i), QRect(area.left(), top, area.width(), bottom - top));
        }
    }
}

void MDIPrincipal::cascade()
{
    m_area->cascadeSubWindows();
}

void MDIPrincipal::fillWindowList()
{
    for (QAction *action : std::as_const(m_windowListActions)) {
        m_windowMenu->removeAction(action);
        action->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> open = openSubWindows();
    if (open.isEmpty())
        return;
    m_windowListActions << m_windowMenu->addSeparator();
    int number = 1;
    for (QMdiSubWindow *sub : open) {
        QAction *action = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(sub->windowTitle()));
        action->setCheckable(true);
        action->setChecked(sub == m_area->activeSubWindow());
        QPointer<QMdiSubWindow> target(sub);
        connect(action, &QAction::triggered, this, [this, target]() {
            if (target) {
                if (target->isMinimized())
                    target->showNormal();
                m_area->setActiveSubWindow(target);
            }
        });
        m_windowListActions << action;
    }
}

bool MDIPrincipal::closeWindowsBeingEdited()
{
    // The most recent first, as "Fechar todas" goes; only windows with an open addition or edit are asked,
    // so a No leaves every other window as it was.
    const QList<QMdiSubWindow *> open = openSubWindows();
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (FormularioCadastro::incluindoOuEditando((*it)->widget()) && !(*it)->close())
            return false;
    }
    return true;
}

void MDIPrincipal::mnSair_Click()
{
    // An open addition or edit is not lost without its window's question; with none, the run ends at once.
    if (!closeWindowsBeingEdited())
        return;
    Run::end();
}

void MDIPrincipal::closeEvent(QCloseEvent *event)
{
    // The close box closes the child windows first, each by its own rules, those with an open addition or
    // edit before any other; one that refuses keeps the main window open.
    if (!closeWindowsBeingEdited()) {
        event->ignore();
        return;
    }
    const QList<QMdiSubWindow *> open = openSubWindows();
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (!(*it)->close()) {
            event->ignore();
            return;
        }
    }
    // The manager window may be closed, but an exchange it started runs on until its answer is recorded.
    WorkInFlight::finishBeforeLeaving();
    event->accept();
}

void MDIPrincipal::FileExecutor(qint32 ownerWindow, const QString &path, const QString &verb, const QVariant &unused1,
                                const QVariant &unused2)
{
    Q_UNUSED(ownerWindow);
    Q_UNUSED(verb);  // the desktop opens a document only one way
    Q_UNUSED(unused1);
    Q_UNUSED(unused2);
    if (path.isEmpty())
        return;
    openDocument(path);
}

QString MDIPrincipal::contactPageAddress()
{
    return InstallationSettings::value(QString::fromLatin1(ContactPageKey)).toString().trimmed();
}

void MDIPrincipal::Suporte()
{
    const QString address = contactPageAddress();
    if (address.isEmpty()) {
        frmSuporte::avisaSemEndereco();
        return;
    }
    openDocument(address);
}

} // namespace talvora
