/*
 * Builds the main window's toolbar and carries out its clicks. A string key ties the parts
 * together: addButton stores it in the action, a click hands it to ToolbarPadrao_ButtonClick, and
 * that branch shows or hides the side strip, opens a window through the menu's checks, calls the
 * main window or the login, or passes the key to navega. navega looks up the active child window
 * and its recordset afresh on each click, then moves in it or hands it to the search window. The
 * pictures come from an icon engine that holds a function and calls it at the first request for
 * the icon.
 */
#include "shell/toolbarpadrao.h"

#include "shell/menucommands.h"

#include "common/datacontrol.h"
#include "common/formulariocadastro.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "foundation/frmsenha.h"
#include "platform/apperror.h"
#include "platform/messagebox.h"
#include "shell/frmpesquisa.h"
#include "shell/mdiprincipal.h"

#include <QAction>
#include <QApplication>
#include <QIconEngine>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QStyle>
#include <functional>

namespace talvora {

namespace {

// ---- pictures: drawn here, in the toolbar's own plain style ----

enum class Picture { Operator, Company, Employee, Client, Certificate, CashBook, Search };

// The pen and brush set before the switch are the defaults each picture starts from; a case that
// needs other colours changes them between shapes, so the order of calls inside a case decides
// what gets which colour.
QIcon drawNow(Picture picture)
{
    // All coordinates below are pixels in this 32 by 32 square, so a new size means new shapes
    // too. The toolbar asks for 24 by 24 and QIcon scales the picture down.
    constexpr int size = 32;
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined contents; without this fill, stray pixels could show around the
    // shapes.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2f, 0x4f, 0x7f);
    const QColor fill(0xd6, 0xe4, 0xf5);
    p.setPen(QPen(ink, 2));
    p.setBrush(fill);

    // Takes the top left corner and a scale; the figure is 18 wide and 20 high at scale 1, with
    // the head centred over the shoulders. At (4, 4) and scale 1.3 it reaches x = 27.4 and y = 30,
    // still inside the square.
    const auto person = [&p](qreal x, qreal y, qreal scale) {
        p.drawEllipse(QRectF(x + 5 * scale, y, 8 * scale, 8 * scale));
        QPainterPath body;
        body.moveTo(x, y + 20 * scale);
        body.cubicTo(x, y + 10 * scale, x + 18 * scale, y + 10 * scale, x + 18 * scale, y + 20 * scale);
        body.closeSubpath();
        p.drawPath(body);
    };
    // Windows are 3 by 3 squares set 6 apart. For QRectF(4, 8, 16, 21) the rows start at y = 11,
    // 17 and 23 and the columns at x = 7 and 13, which gives six windows.
    const auto building = [&p, &ink](const QRectF &r) {
        p.drawRect(r);
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (qreal y = r.top() + 3; y < r.bottom() - 5; y += 6)
            for (qreal x = r.left() + 3; x < r.right() - 3; x += 6)
                p.drawRect(QRectF(x, y, 3, 3));
        // Brings back the outline pen: the Company arrows are drawn after this with the same
        // painter, and with Qt::NoPen they would not appear.
        p.restore();
    };

    switch (picture) {
    case Picture::Operator:
        person(4, 4, 1.3);
        p.setBrush(QColor(0xf2, 0xc1, 0x4e));
        p.drawEllipse(QRectF(21, 19, 8, 8));  // a key's bow: the operator's access
        break;
    case Picture::Company:
        building(QRectF(4, 8, 16, 21));
        p.drawLine(QPointF(22, 12), QPointF(29, 12));
        p.drawLine(QPointF(26, 9), QPointF(29, 12));
        p.drawLine(QPointF(22, 22), QPointF(29, 22));
        p.drawLine(QPointF(22, 22), QPointF(25, 25));
        break;
    case Picture::Employee:
        person(1, 6, 1.0);
        // Painted second, so this larger figure covers part of the first one and stands in front
        // of it.
        person(12, 4, 1.2);
        break;
    case Picture::Client:
        building(QRectF(4, 4, 13, 25));
        building(QRectF(17, 12, 11, 17));
        break;
    case Picture::Certificate:
        p.drawRect(QRectF(6, 3, 20, 26));
        // Changed only after the page is drawn, so the page keeps the blue outline and just the
        // cross is red.
        p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 3));
        p.drawLine(QPointF(16, 9), QPointF(16, 21));
        p.drawLine(QPointF(10, 15), QPointF(22, 15));
        break;
    case Picture::CashBook:
        p.setBrush(QColor(0xf2, 0xc1, 0x4e));
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12, QFont::Bold));
        p.drawText(QRectF(4, 4, 24, 24), Qt::AlignCenter, QStringLiteral("$"));
        break;
    case Picture::Search:
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(4, 4, 16, 16));
        // The thick round pen comes after the lens, which keeps the thin outline; only the handle
        // uses it.
        p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        break;
    }
    return QIcon(pixmap);
}

// An icon made when it is first drawn: the toolbar is built with the main window, hidden, before the login,
// which should not wait for pictures nobody sees until the main window shows.
class DeferredIcon : public QIconEngine
{
public:
    explicit DeferredIcon(std::function<QIcon()> make) : m_make(std::move(make)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Answers without calling icon(), so asking whether the icon is null does not make the
    // picture.
    bool isNull() override { return false; }
    // Copies both the function and the icon. A clone taken before the first use makes its own
    // picture later; one taken afterwards carries the finished icon and an empty function.
    QIconEngine *clone() const override { return new DeferredIcon(*this); }

private:
    // The other methods reach the picture through here, size queries included, so any of them can
    // be the first use. The reference returned stays valid as long as this engine does.
    const QIcon &icon()
    {
        // m_make doubles as the "not made yet" flag: it is emptied once the icon is stored, so
        // each engine calls it at most once.
        if (m_make) {
            m_icon = m_make();
            m_make = nullptr;
        }
        return m_icon;
    }

    std::function<QIcon()> m_make;
    QIcon m_icon;
};

QIcon drawn(Picture picture)
{
    // QIcon takes ownership of the engine. The lambda holds the enum value by copy, since it runs
    // long after this function has returned.
    return QIcon(new DeferredIcon([picture] { return drawNow(picture); }));
}

// The application's style is asked at first use, not when the toolbar is built, so a style set in
// between is the one that counts. A later change of style does not alter an icon already made.
QIcon standard(QStyle::StandardPixmap which)
{
    return QIcon(new DeferredIcon([which] { return QApplication::style()->standardIcon(which); }));
}

// ---- the window commands ----

struct WindowCommand
{
    QString entry;          // the menu entry whose availability applies; "" for none
    QString className;      // the window it shows
    // The commands are written as positional lists, and this flag and the next are both bool:
    // swapping them still compiles but changes who is refused and whether the window gets the
    // focus.
    bool refusesLimited = false;
    bool takesFocus = false;
};

// The menu's own checks, in its order: availability, then the limited operator, then the window (or the
// notice of a window the program does not have yet).
void runWindowCommand(const WindowCommand &command)
{
    if (!command.entry.isEmpty() && !MenuCommands::isAvailable(command.entry)) {
        MenuCommands::refuseUnavailable();
        return;
    }
    // The limited operator check is called only for commands that ask for it; a true result ends
    // the command before any window opens.
    if (command.refusesLimited && MenuCommands::refuseLimitedOperator())
        return;
    MenuCommands::openWindow(command.className,
                             command.takesFocus ? MenuCommands::Show::Focus : MenuCommands::Show::NoFocus);
}

} // namespace

// The order of the addButton calls is the order on screen. keys() repeats it by hand, so a button
// added, moved or removed here needs the same change there.
ToolbarPadrao::ToolbarPadrao(MDIPrincipal *main) : QToolBar(main), m_main(main)
{
    setObjectName(QStringLiteral("ToolbarPadrao"));
    setMovable(false);
    setIconSize(QSize(24, 24));

    addButton(QStringLiteral("Menu"), QStringLiteral("Menu Lateral"), standard(QStyle::SP_FileDialogListView),
              QStringLiteral("Cliique aqui para mudar de usuário ou empresa..."));
    addButton(QStringLiteral("usuario"), QStringLiteral("Usuários"), drawn(Picture::Operator),
              QStringLiteral("Cadastro de usuários..."));
    addButton(QStringLiteral("empresa"), QStringLiteral("Empresa"), drawn(Picture::Company),
              QStringLiteral("Selecionar empresa"));
    addSeparator();
    addButton(QStringLiteral("funcionario"), QStringLiteral("Funcionários"), drawn(Picture::Employee),
              QStringLiteral("Cadastro de Funcionários"));
    addButton(QStringLiteral("cliente"), QStringLiteral("Empresas"), drawn(Picture::Client),
              QStringLiteral("Cadastro de Empresas"));
    addButton(QStringLiteral("atestado"), QStringLiteral("Atestado"), drawn(Picture::Certificate),
              QStringLiteral("Atestado Médico"));
    addButton(QStringLiteral("Caixa"), QStringLiteral("Caixa"), drawn(Picture::CashBook), QStringLiteral("Caixa"));
    addSeparator();
    addButton(QStringLiteral("suporte"), QStringLiteral("Suporte"), standard(QStyle::SP_DialogHelpButton),
              QStringLiteral("Suporte Técnico On-Line"));
    addButton(QStringLiteral("config"), QStringLiteral("Configurações"), standard(QStyle::SP_ComputerIcon),
              QStringLiteral("Configurações do Sistema"));
    addButton(QStringLiteral("backup"), QStringLiteral("Backup"), standard(QStyle::SP_DialogSaveButton),
              QStringLiteral("Gerar cópia de segurança..."));
    addSeparator();
    addButton(QStringLiteral("Procurar"), QStringLiteral("Procurar"), drawn(Picture::Search),
              QStringLiteral("Pesquisar registro no banco de dados..."));
    addButton(QStringLiteral("Primeiro"), QStringLiteral("Primeiro"), standard(QStyle::SP_MediaSkipBackward),
              QStringLiteral("Movimento para o primeiro registro do banco de dados..."));
    addButton(QStringLiteral("Voltar"), QStringLiteral("Voltar"), standard(QStyle::SP_MediaSeekBackward),
              QStringLiteral("Movimenta para o registro anterior..."));
    addButton(QStringLiteral("Avançar"), QStringLiteral("Avançar"), standard(QStyle::SP_MediaSeekForward),
              QStringLiteral("Movimenta para o próximo registro..."));
    addButton(QStringLiteral("Ultimo"), QStringLiteral("Ultimo"), standard(QStyle::SP_MediaSkipForward),
              QStringLiteral("Movimenta para o último registro banco de dados..."));

    // Until a window switches them on there is nothing to move or search.
    setNavigationEnabled(false);
}

const QStringList &ToolbarPadrao::keys()
{
    static const QStringList all{QStringLiteral("Menu"),     QStringLiteral("usuario"),  QStringLiteral("empresa"),
                                 QStringLiteral("funcionario"), QStringLiteral("cliente"), QStringLiteral("atestado"),
                                 QStringLiteral("Caixa"),    QStringLiteral("suporte"),  QStringLiteral("config"),
                                 QStringLiteral("backup"),   QStringLiteral("Procurar"), QStringLiteral("Primeiro"),
                                 QStringLiteral("Voltar"),   QStringLiteral("Avançar"),  QStringLiteral("Ultimo")};
    return all;
}

// This list has two uses: setNavigationEnabled switches these buttons, and
// ToolbarPadrao_ButtonClick sends these keys to navega. A key added here also needs a branch in
// navega, or its click does nothing.
const QStringList &ToolbarPadrao::navigationKeys()
{
    static const QStringList five{QStringLiteral("Primeiro"), QStringLiteral("Voltar"), QStringLiteral("Avançar"),
                                  QStringLiteral("Ultimo"), QStringLiteral("Procurar")};
    return five;
}

void ToolbarPadrao::addButton(const QString &key, const QString &name, const QIcon &icon, const QString &toolTip)
{
    QAction *action = addAction(icon, name);
    // The key goes into the action twice: as the object name, for lookups through Qt, and as the
    // data, which button() compares.
    action->setObjectName(key);
    action->setData(key);
    action->setToolTip(toolTip);
    // The toolbar creates the widget for an action while adding it, so this lookup has to follow
    // addAction.
    if (QWidget *widget = widgetForAction(action))
        widget->setObjectName(key);
    // The key is captured by copy because the parameter is a reference that ends with this call.
    connect(action, &QAction::triggered, this, [this, key]() { ToolbarPadrao_ButtonClick(key); });
}

// Separators are in actions() too, but they carry no data and so never match a real key. An
// unknown key gives nullptr, which callers must check.
QAction *ToolbarPadrao::button(const QString &key) const
{
    const QList<QAction *> all = actions();
    for (QAction *action : all) {
        if (action->data().toString() == key)
            return action;
    }
    return nullptr;
}

void ToolbarPadrao::setNavigationEnabled(bool enabled)
{
    for (const QString &key : navigationKeys()) {
        if (QAction *action = button(key))
            action->setEnabled(enabled);
    }
}

// Keys are compared exactly, including case and accents; a key that matches no branch is ignored.
void ToolbarPadrao::ToolbarPadrao_ButtonClick(const QString &key)
{
    // isHidden() reads the strip's own flag, while isVisible() would also be false whenever a
    // parent is not showing, and the toggle would then go the wrong way.
    if (key == QStringLiteral("Menu")) {
        // The side pane's strip, shown when hidden and hidden when shown.
        if (auto *strip = m_main->findChild<QWidget *>(QStringLiteral("Picture2")))
            strip->setHidden(!strip->isHidden());
    } else if (key == QStringLiteral("Caixa")) {
        // The empty entry skips the availability check, so only the limited operator check can
        // stop this command.
        runWindowCommand({QString(), QStringLiteral("frmCaixa"), true, true});
    } else if (key == QStringLiteral("cliente")) {
        runWindowCommand({QStringLiteral("mnCadastros_5"), QStringLiteral("frmClientes"), false, false});
    } else if (key == QStringLiteral("funcionario")) {
        runWindowCommand({QStringLiteral("mnCadastros_6"), QStringLiteral("frmFuncionarios_Pesquisar"), false, false});
    } else if (key == QStringLiteral("atestado")) {
        runWindowCommand({QStringLiteral("mnFinanceiro_15"), QStringLiteral("frmASO"), false, false});
    } else if (key == QStringLiteral("empresa")) {
        // Checked before any window is closed, so a refused command leaves the operator's open
        // windows as they were.
        if (!MenuCommands::isAvailable(QStringLiteral("mnUtil_2"))) {
            MenuCommands::refuseUnavailable();
            return;
        }
        // Every child window closes first, each by its own rules; one that stays open keeps the session
        // as it is, and the login does not open over it.
        if (!m_main->mnFechatudo_Click())
            return;
        FrmSenha::showOverSession();
    } else if (key == QStringLiteral("usuario")) {
        runWindowCommand({QStringLiteral("mnCadastros_1"), QStringLiteral("frmOperador"), true, false});
    } else if (key == QStringLiteral("suporte")) {
        m_main->Suporte();
    } else if (key == QStringLiteral("config")) {
        runWindowCommand({QStringLiteral("mnUtil_11"), QStringLiteral("frmCadastro_Inicial"), false, true});
    } else if (key == QStringLiteral("backup")) {
        runWindowCommand({QStringLiteral("mnUtil_8"), QStringLiteral("frmBackup"), false, false});
    } else if (navigationKeys().contains(key)) {
        navega(key);
    }
}

QWidget *ToolbarPadrao::activeChild() const
{
    QMdiSubWindow *sub = m_main->mdiArea()->currentSubWindow();
    // A hidden subwindow can still be the current one; it counts as no active child, so the
    // navigation buttons do not act on a window the operator cannot see.
    return sub && !sub->isHidden() ? sub->widget() : nullptr;
}

// Leaves without a message when there is no active child, no `datPrimaryRS`, no recordset or no
// rows, so the branches below can rely on at least one row.
void ToolbarPadrao::navega(const QString &key)
{
    QWidget *window = activeChild();
    if (!window)
        return;
    // An addition or edit is open: nothing moves, and nothing is said.
    if (FormularioCadastro::incluindoOuEditando(window))
        return;
    auto *data = window->findChild<DataControl *>(QStringLiteral("datPrimaryRS"));
    const std::shared_ptr<Recordset> rs = data ? data->recordset() : nullptr;
    if (!rs || rs->recordCount() == 0)
        return;
    try {
        if (key == QStringLiteral("Primeiro")) {
            rs->moveFirst();
        } else if (key == QStringLiteral("Voltar")) {
            // Stepping back from the first row lands before it, so moveFirst returns to it: on row
            // 1 of 3, the click ends on row 1 again.
            rs->movePrevious();
            if (rs->isBOF())
                rs->moveFirst();
        } else if (key == QStringLiteral("Avançar")) {
            // The mirror case: from row 3 of 3 the step goes past the end, and movePrevious brings
            // it back to row 3.
            rs->moveNext();
            if (rs->isEOF())
                rs->movePrevious();
        } else if (key == QStringLiteral("Ultimo")) {
            rs->moveLast();
        } else if (key == QStringLiteral("Procurar")) {
            const QString title = window->windowTitle();
            // Set before showChild, so it is already true while the search window is being built
            // and shown.
            SearchHandoff::PesquisaAtiva = true;
            QWidget *search = m_main->showChild(QStringLiteral("frmPesquisa"));
            if (!search)
                return;
            // The search window receives the same shared recordset the active window uses, not a
            // new query.
            if (auto *searchData = search->findChild<DataControl *>(QStringLiteral("datPrimaryRS")))
                searchData->setRecordset(rs);
            // If the search window was itself the active child, both titles are equal and the
            // prefix is not added a second time.
            if (search->windowTitle() != title)
                search->setWindowTitle(frmPesquisa::CaptionPrefix + title);
            search->setFocus(Qt::OtherFocusReason);
        }
    } catch (const AppError &) {
        // A set that refuses a move (another window holds an open edit on it) stays where it is.
    }
}

} // namespace talvora
