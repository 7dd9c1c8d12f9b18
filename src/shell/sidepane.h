#pragma once

#include <QString>
#include <QWidget>

class QMainWindow;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace talvora {

// The navigation pane at the left of the main window's child area: five group buttons that stack at the
// top and the bottom of the pane, the tree of the chosen group's menu entries between them, and a margin at
// the right that drags the pane wider or narrower. The strip itself is `Picture2`; hiding it hides it all.
// Positions are given in twips, as the rest of the main window's layout.
class SidePane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int GroupCount = 5;
    static constexpr int ButtonHeight = 315;  // also the sliding step

    // Puts the strip at the left of `childArea`, the main window's central widget, and returns it.
    static SidePane *install(QMainWindow *main, QWidget *childArea);

    explicit SidePane(QWidget *parent = nullptr);

    // Chooses a group (0 to 4): its tree is built and the buttons slide around it.
    void cmdButton_Click(int index);
    // A click on a tree node, by the tree's tag and the node's key.
    void Tree1_NodeClick(const QString &tag, const QString &key);

    int selectedGroup() const { return m_group; }
    // LarguraPainel: the pane's width in twips.
    int paneWidth() const { return m_paneWidth; }
    bool dragging() const { return m_dragging; }

    QWidget *picLeftPane() const { return m_pane; }
    QPushButton *cmdButton(int index) const;
    QString buttonTag(int index) const;
    QTreeWidget *Tree1() const { return m_tree; }
    QString treeTag() const { return m_treeTag; }

    // The group's caption, tooltip, tree tag and its nodes as key and menu entry.
    struct Node
    {
        QString key;
        QString entry;
    };
    struct Group
    {
        QString caption;
        QString toolTip;
        QString tag;
        QString image;
        QList<Node> nodes;
    };
    static const QList<Group> &groups();
    // The menu entry a node of that tree stands for; "" for any other tag or key.
    static QString entryOf(const QString &tag, const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DeslizaBotao(int index, int direction);
    void AjustaPainelLateral();
    void placeButton(int index, int topPixels);
    void updateNodeToolTips();
    int px(int twips) const;
    int twips(int pixels) const;
    // The main window's inner width in twips, the limit of a dragged pane.
    int innerWidthTwips() const;

    QWidget *m_pane = nullptr;
    QPushButton *m_buttons[GroupCount] = {};
    QString m_tags[GroupCount];
    QTreeWidget *m_tree = nullptr;
    QString m_treeTag;
    int m_group = 0;
    int m_paneWidth = 2500;
    bool m_dragging = false;
    bool m_shortcutsChecked = false;
};

} // namespace talvora
