/*
 * Draws the strip at the left of the main window: a stack of group buttons with one tree among
 * them, whose nodes run menu commands. A click on a button restacks the buttons, fills the tree
 * from that group's table and keeps the group's tag; a click or Enter on a node turns tag and key
 * into a menu entry and runs it. The marks in m_tags say which buttons stand at the top, and a
 * resize or drag works out the layout again from them and from m_paneWidth. Sizes are held in
 * twips and converted to pixels when something is placed.
 */
#include "shell/sidepane.h"

#include "platform/units.h"
#include "shell/menucommands.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

namespace talvora {

namespace {

// The marks kept in m_tags: the end of the pane at which a button is stacked.
const QString Top = QStringLiteral("TOP");
const QString Bottom = QStringLiteral("BOTTOM");

// Layout of the pane, in twips.
constexpr int PaneLeft = 40;
constexpr int PaneTop = 30;
// The pane starts 40 twips in, so 140 of these 180 lie to its right; that margin is where the
// mouse can take hold of the strip.
constexpr int StripExtra = 180;        // the strip is this much wider than the pane: the splitter margin
constexpr int PaneBelowStrip = 100;    // the pane ends this much above the strip's bottom
constexpr int TreeBelowButton = 310;
constexpr int TreeLeftOfPane = 20;
constexpr int TreeShorterThanPane = 1340;
// A drag past the inner width leaves the pane this much narrower than that width.
constexpr int DraggedBeyondInner = 50;

// The central widget of the main window: the strip at the left, the child area beside it. Laid out by
// hand, so that a strip wider than the window does not make the window grow.
class ChildAreaFrame : public QWidget
{
public:
    ChildAreaFrame(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("ChildAreaFrame")); }

    void setParts(QWidget *strip, QWidget *area)
    {
        m_strip = strip;
        m_area = area;
        area->setParent(this);
        // The strip changes its own width during a drag, and the frame gets no event for that; the
        // filter is how the child area follows.
        strip->installEventFilter(this);
        relayout();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        relayout();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // By the time a show or hide event arrives isHidden() already gives the new state, so
        // relayout() can rely on it.
        if (watched == m_strip
            && (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide))
            relayout();
        return QWidget::eventFilter(watched, event);
    }

private:
    void relayout()
    {
        if (!m_strip || !m_area)
            return;
        const int stripWidth = m_strip->isHidden() ? 0 : m_strip->width();
        // The frame decides the strip's height and place but passes its width through, since the
        // strip works that out itself. A new height raises a resize event, which comes back here
        // through the filter; that second pass finds the height right and does not set it again.
        if (m_strip->height() != height() || m_strip->pos() != QPoint(0, 0))
            m_strip->setGeometry(0, 0, m_strip->width(), height());
        // With the strip hidden the area starts at 0 and takes the whole width. A strip of 1000
        // pixels in a frame of 800 leaves the area a width of 0, not -200.
        m_area->setGeometry(stripWidth, 0, qMax(0, width() - stripWidth), height());
    }

    QWidget *m_strip = nullptr;
    QWidget *m_area = nullptr;
};

// A key without a branch of its own gets the plain file icon; that is what the groups with the
// image "talvora" show, while "menu" gives the list icon.
QIcon treeImage(const QWidget *owner, const QString &key)
{
    // ImageList1: "fechado", "aberto", "menu", "talvora1" and "talvora".
    QStyle *style = owner->style();
    if (key == QLatin1String("fechado"))
        return style->standardIcon(QStyle::SP_DirClosedIcon);
    if (key == QLatin1String("aberto"))
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    if (key == QLatin1String("menu"))
        return style->standardIcon(QStyle::SP_FileDialogListView);
    return style->standardIcon(QStyle::SP_FileIcon);
}

SidePane::Node node(const char *key, const char *entry)
{
    return {QString::fromLatin1(key), QString::fromLatin1(entry)};
}

} // namespace

// One row per button, in the order of the stack, and the nodes in the order the tree shows them.
// The constructor reads the rows by index up to GroupCount. A node added here also needs its
// number accepted in entryOf(), or it would appear in the tree and do nothing when clicked.
const QList<SidePane::Group> &SidePane::groups()
{
    static const QList<Group> table = {
        {QStringLiteral("&Cadastros"), QStringLiteral("Cadastros Gerais..."), QStringLiteral("Cadastros"), QStringLiteral("talvora"),
         {node("Cad1", "mnCadastros_1"), node("Cad2", "mnCadastros_2"), node("Cad4", "mnCadastros_4"),
          node("Cad5", "mnCadastros_5"), node("Cad6", "mnCadastros_6"), node("Cad7", "mnCadastros_7"),
          node("Cad8", "mnCadastros_8"), node("Cad9", "mnCadastros_9")}},
        {QStringLiteral("&Exames"), QStringLiteral("Controle Financeiro..."), QStringLiteral("Financeiro"), QStringLiteral("talvora"),
         {node("Fin15", "mnFinanceiro_15"), node("Fin16", "mnFinanceiro_16"), node("Fin17", "mnFinanceiro_17"),
          node("Fin21", "mnFinanceiro_21"), node("Fin22", "mnFinanceiro_22"), node("Fin23", "mnFinanceiro_23"),
          node("Fin25", "mnFinanceiro_25"), node("Fin26", "mnFinanceiro_26"), node("Fin24", "mnFinanceiro_24")}},
        {QStringLiteral("&Faturamento"), QStringLiteral("Controle Financeiro..."), QStringLiteral("Caixa"), QStringLiteral("talvora"),
         {node("Fin19", "mnFinanceiro_19"), node("Fin18", "mnFinanceiro_18"), node("Fin20", "mnFinanceiro_20")}},
        {QStringLiteral("&Relatórios"), QStringLiteral("Relatórios Diversos..."), QStringLiteral("Relatorios"), QStringLiteral("talvora"),
         {node("Relat1", "mnRelExames")}},
        {QStringLiteral("&Utilitários"), QStringLiteral("Utilitários do Sistema..."), QStringLiteral("Utilitarios"), QStringLiteral("menu"),
         {node("Util2", "mnUtil_2"), node("Util5", "mnUtil_5"), node("Util6", "mnUtil_6"), node("Util8", "mnUtil_8"),
          node("Util9", "mnUtil_9"), node("Util11", "mnUtil_11")}},
    };
    return table;
}

QString SidePane::entryOf(const QString &tag, const QString &key)
{
    // By the key's prefix and number within the tree's group, as the nodes were made; a node of another
    // group's table, or a number the group does not have, stands for nothing.
    const auto number = [&key](const char *prefix) -> int {
        const QString p = QString::fromLatin1(prefix);
        if (!key.startsWith(p))
            return -1;
        bool ok = false;
        const int n = key.mid(p.size()).toInt(&ok);
        // Writing the number back and comparing refuses other spellings of it: "Cad4" gives 4,
        // while "Cad04" and "Cad+4" give -1 although toInt() reads both as 4.
        return ok && QString::number(n) == key.mid(p.size()) ? n : -1;
    };
    if (tag == QLatin1String("Cadastros")) {
        const int n = number("Cad");
        // Number 3 is left out, as in the table, so "Cad3" gives an empty entry.
        if (n == 1 || n == 2 || (n >= 4 && n <= 9))
            return QStringLiteral("mnCadastros_%1").arg(n);
    } else if (tag == QLatin1String("Financeiro")) {
        const int n = number("Fin");
        if (n == 15 || n == 16 || n == 17 || (n >= 21 && n <= 26))
            return QStringLiteral("mnFinanceiro_%1").arg(n);
    } else if (tag == QLatin1String("Caixa")) {
        // Shares the prefix "Fin" with the group before, so the tag decides: "Fin18" is
        // mnFinanceiro_18 under "Caixa" and nothing under "Financeiro".
        const int n = number("Fin");
        if (n >= 18 && n <= 20)
            return QStringLiteral("mnFinanceiro_%1").arg(n);
    } else if (tag == QLatin1String("Relatorios")) {
        if (key == QLatin1String("Relat1"))
            return QStringLiteral("mnRelExames");
    } else if (tag == QLatin1String("Utilitarios")) {
        const int n = number("Util");
        if (n == 2 || n == 5 || n == 6 || n == 8 || n == 9 || n == 11)
            return QStringLiteral("mnUtil_%1").arg(n);
    }
    return QString();
}

SidePane *SidePane::install(QMainWindow *main, QWidget *childArea)
{
    // A main window deletes the central widget that another replaces, so the child area is taken
    // out first and then lives on inside the frame.
    if (main->centralWidget() == childArea)
        main->takeCentralWidget();
    auto *frame = new ChildAreaFrame(main);
    auto *strip = new SidePane(frame);
    frame->setParts(strip, childArea);
    main->setCentralWidget(frame);
    return strip;
}

SidePane::SidePane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture2"));
    // The strip shows the splitter's cursor; the pane sets the arrow again for itself, which
    // leaves the splitter's to the margin around it.
    setCursor(Qt::SplitHCursor);

    m_pane = new QWidget(this);
    m_pane->setObjectName(QStringLiteral("picLeftPane"));
    m_pane->setCursor(Qt::ArrowCursor);
    // A press on the pane itself is not a press on the splitter.
    m_pane->setAttribute(Qt::WA_NoMousePropagation);

    m_tree = new QTreeWidget(m_pane);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    m_tree->setRootIsDecorated(false);
    m_tree->installEventFilter(this);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // The key travels in the item's user data and the tag comes from m_treeTag, set when the
        // tree was filled; the two together name the entry.
        if (item)
            Tree1_NodeClick(m_treeTag, item->data(0, Qt::UserRole).toString());
    });

    const QList<Group> &all = groups();
    for (int i = 0; i < GroupCount; ++i) {
        auto *button = new QPushButton(all.at(i).caption, m_pane);
        button->setObjectName(QStringLiteral("cmdButton_%1").arg(i));
        button->setToolTip(all.at(i).toolTip);
        // The buttons stand over the tree where the two meet.
        button->raise();
        connect(button, &QPushButton::clicked, this, [this, i]() { cmdButton_Click(i); });
        m_buttons[i] = button;
        // The first button starts at the top and the others at the bottom. From then on the top
        // buttons are an unbroken run from button 0, which the loops in cmdButton_Click() rely on.
        m_tags[i] = i == 0 ? Top : Bottom;
    }
    // Comes last because a resize leads to AjustaPainelLateral(), which places the pane, the tree
    // and the buttons.
    resize(px(m_paneWidth + StripExtra), height());
}

QPushButton *SidePane::cmdButton(int index) const
{
    return index >= 0 && index < GroupCount ? m_buttons[index] : nullptr;
}

QString SidePane::buttonTag(int index) const
{
    return index >= 0 && index < GroupCount ? m_tags[index] : QString();
}

int SidePane::px(int value) const
{
    // Sums are made in twips before the conversion, so that a total is rounded once and not part
    // by part.
    return twipsToPixels(value, logicalDpiX());
}

int SidePane::twips(int pixels) const
{
    return pixelsToTwips(pixels, logicalDpiX());
}

int SidePane::innerWidthTwips() const
{
    // The width a drag is measured against is the parent's, that is, the frame with strip and
    // child area together.
    const QWidget *inner = parentWidget() ? parentWidget() : this;
    return twips(inner->width());
}

void SidePane::cmdButton_Click(int index)
{
    if (index < 0 || index >= GroupCount)
        return;
    m_group = index;
    const Group &group = groups().at(index);

    // Hidden while it is emptied, filled and moved, so that the steps between are not seen.
    m_tree->hide();
    m_tree->clear();
    m_treeTag = group.tag;
    const QIcon image = treeImage(this, group.image);
    for (const Node &n : group.nodes) {
        // Unavailable entries get no node. The tree is filled anew at each click, also on the
        // group already open, so a change in availability shows then.
        if (!MenuCommands::isAvailable(n.entry))
            continue;
        const MenuCommands::Entry *e = MenuCommands::entry(n.entry);
        auto *item = new QTreeWidgetItem(m_tree, QStringList(e->caption));
        item->setData(0, Qt::UserRole, n.key);
        item->setIcon(0, image);
    }

    // A button at the top opens its group by sending those after it down; one at the bottom comes
    // up together with those before it. With button 0 alone at the top, a click on 2 raises 2 and
    // 1 and leaves 3 and later ones below. Button 0 never moves, as neither loop reaches it.
    if (m_tags[index] == Top) {
        for (int k = index + 1; k < GroupCount; ++k)
            DeslizaBotao(k, ButtonHeight);
    } else {
        for (int k = index; k >= 1; --k)
            DeslizaBotao(k, -ButtonHeight);
    }

    // Placed after the buttons have moved, since its top is measured from the clicked button's new
    // position.
    m_tree->setGeometry(-px(TreeLeftOfPane), m_buttons[index]->y() + px(TreeBelowButton), m_pane->width(),
                        qMax(0, m_pane->height() - px(TreeShorterThanPane)));
    m_tree->show();
    updateNodeToolTips();
    m_pane->update();
    m_tree->setFocus(Qt::OtherFocusReason);
}

void SidePane::DeslizaBotao(int index, int direction)
{
    // The slide has no pause between its steps, so the button goes straight to its place in the stack.
    int top;
    // Just the sign of the direction counts: negative stacks the button from the top, otherwise
    // from the bottom.
    if (direction < 0) {
        top = px(index * ButtonHeight);
        m_tags[index] = Top;
    } else {
        // Counted from the bottom up: the last button stands one ButtonHeight above the pane's
        // lower edge, the one before it two.
        top = m_pane->height() - px((GroupCount - index) * ButtonHeight);
        m_tags[index] = Bottom;
    }
    placeButton(index, top);
}

void SidePane::placeButton(int index, int topPixels)
{
    m_buttons[index]->setGeometry(0, topPixels, m_pane->width(), px(ButtonHeight));
}

void SidePane::AjustaPainelLateral()
{
    // A minimised window has no useful size to lay out by; the pane keeps its places until the
    // next resize.
    if (window()->isMinimized())
        return;
    // The pane starts 30 twips down and is 100 shorter than the strip, so 70 stay free below it.
    // On a very low strip the height stops at 0.
    m_pane->setGeometry(px(PaneLeft), px(PaneTop), px(m_paneWidth), qMax(0, height() - px(PaneBelowStrip)));
    const int stripWidth = px(m_paneWidth + StripExtra);
    // The strip's width follows from m_paneWidth, whatever was set from outside. The resize calls
    // this method again through resizeEvent(); the width is then right, so it goes no deeper.
    if (width() != stripWidth)
        resize(stripWidth, height());

    placeButton(0, 0);
    for (int k = 1; k < GroupCount; ++k) {
        if (m_tags[k] == Top)
            placeButton(k, px(k * ButtonHeight));
        else
            placeButton(k, m_pane->height() - px((GroupCount - k) * ButtonHeight));
    }
    // The tree keeps its top: the button of the open group is stacked from the top, where its
    // place does not depend on the pane's height.
    m_tree->setGeometry(0, m_tree->y(), m_pane->width(), qMax(0, m_pane->height() - px(TreeShorterThanPane)));
    updateNodeToolTips();
}

void SidePane::updateNodeToolTips()
{
    // An entry that the pane's width cuts ("Gerenciador de XML…") shows its whole text as a tooltip; one
    // that fits needs none. The width it needs is the one the tree's delegate would draw it with.
    QStyleOptionViewItem option;
    option.initFrom(m_tree->viewport());
    option.font = m_tree->font();
    option.fontMetrics = QFontMetrics(option.font);
    const int iconSide = m_tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_tree);
    // An icon size that was never set is invalid, and the tree then draws with the style's small
    // icon size; the measure has to count the same icon.
    option.decorationSize = m_tree->iconSize().isValid() ? m_tree->iconSize() : QSize(iconSide, iconSide);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QAbstractItemModel *model = m_tree->model();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_tree->topLevelItem(i);
        const int needed = m_tree->itemDelegate()->sizeHint(option, model->index(i, 0)).width();
        const int shown = m_tree->visualItemRect(item).width();
        // The empty text also removes a tooltip left from when the pane was narrower.
        item->setToolTip(0, needed > shown ? item->text(0) : QString());
    }
}

void SidePane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    AjustaPainelLateral();
}

void SidePane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shortcutsChecked)
        return;
    // Done at the first show, when the strip already sits in its window and the menu bar can be
    // reached; later shows skip it.
    m_shortcutsChecked = true;
    // A button whose letter is also a menu's on the menu bar ("&Cadastros") would make Alt and that letter
    // ambiguous, and then neither would open: the menu keeps the key, the button keeps its caption.
    auto *main = qobject_cast<QMainWindow *>(window());
    if (!main || !main->menuBar())
        return;
    QList<QKeySequence> menuKeys;
    for (QAction *action : main->menuBar()->actions())
        if (action->isVisible())
            menuKeys << QKeySequence::mnemonic(action->text());
    for (QPushButton *button : m_buttons)
        if (!button->shortcut().isEmpty() && menuKeys.contains(button->shortcut()))
            button->setShortcut(QKeySequence());
}

void SidePane::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    event->accept();
}

void SidePane::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // The pointer's distance from the strip's left edge becomes the pane's width: at 96 dots per
    // inch, 200 pixels give 3000 twips, and the strip is then 212 pixels wide. With the button
    // held, moves keep coming from outside the strip, so the value can be negative or beyond the
    // window.
    int width = twips(qRound(event->position().x()));
    if (width < 0)
        width = 0;
    const int inner = innerWidthTwips();
    // With an inner width of 12000, a drag to 12500 gives 11950, while 11980 is taken as it is.
    if (width > inner)
        width = inner - DraggedBeyondInner;
    m_paneWidth = width;
    AjustaPainelLateral();
}

void SidePane::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    event->accept();
}

bool SidePane::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a node opens it as a click does.
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_tree->currentItem()) {
            Tree1_NodeClick(m_treeTag, m_tree->currentItem()->data(0, Qt::UserRole).toString());
            // Swallowed, so that the tree does not act on the same key press as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SidePane::Tree1_NodeClick(const QString &tag, const QString &key)
{
    // A key that its group does not know gives an empty entry, and the click does nothing.
    const QString entry = entryOf(tag, key);
    if (entry.isEmpty())
        return;
    // Asked again although the tree was filled with available entries, because that can have
    // changed since. Three groups then report the refusal; the other two stay silent.
    if (!MenuCommands::isAvailable(entry)) {
        if (tag == QLatin1String("Cadastros") || tag == QLatin1String("Financeiro") || tag == QLatin1String("Caixa"))
            MenuCommands::refuseUnavailable();
        return;
    }
    MenuCommands::run(entry);
}

} // namespace talvora
