#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QList>
#include <QWidget>

class QButtonGroup;
class QScrollBar;
class QStackedWidget;
class QToolButton;

namespace talvora {

// The questionnaire's sections are dense: they are laid out for an 8-point face, at which each fits the
// client area its window is given.
QFont questionnaireFont();

// A check box whose caption breaks into lines when its column is narrower than the caption, as the long
// recommendations and hearing findings need. Its text() is the caption, as any check box's.
class WrapCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit WrapCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    int indicatorSpace() const;
    QRect textRect(const QRect &all) const;
};

// A panel taller than its viewport, moved by the scroll bar at the viewport's right: each unit of the bar
// moves the panel by 100 twips, from the last value to the new one. The viewport and the panel are drawn
// without a border.
class ScrollingPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TwipsPerUnit = 100;

    // `scrollBarName` is the bar's objectName; `panelTwips` and `viewportTwips` the heights in twips.
    ScrollingPanel(const QString &scrollBarName, int viewportTwips, int panelTwips, QWidget *parent = nullptr);

    QFrame *viewport() const { return m_viewport; }
    QFrame *panel() const { return m_panel; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    // The panel's top in twips from the viewport's top: 0 or below.
    int panelTopTwips() const { return m_panelTop; }

    // Puts the panel at the top of its viewport, the bar at 0 over the range 0 to `maximum`, and remembers 0.
    void reset(int maximum);
    // The change of the bar, which its window calls: moves the panel by the units between the last value
    // and the bar's value.
    void Change();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int px(int twips) const;
    void placePanel();

    QFrame *m_viewport = nullptr;
    QFrame *m_panel = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    int m_viewportTwips = 0;
    int m_panelTwips = 0;
    int m_panelTop = 0;
    int m_lastValue = 0;
};

// Tabs in rows over one page area: the tabs of a row share its width, and every row is shown at once.
class TabRows : public QWidget
{
    Q_OBJECT

public:
    // `perRow`: how many tabs each row holds, from the top.
    TabRows(const QList<int> &perRow, QWidget *parent = nullptr);

    int addTab(QWidget *page, const QString &caption);
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QString tabText(int index) const;
    QWidget *widget(int index) const;
    QToolButton *tabButton(int index) const;
    // The row a tab stands in, from 0 at the top.
    int rowOf(int index) const;

signals:
    void currentChanged(int index);

private:
    QList<int> m_perRow;
    QList<QToolButton *> m_tabs;
    QButtonGroup *m_group = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_rows = nullptr;
};

} // namespace talvora
