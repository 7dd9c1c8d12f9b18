#include "aso/frmfcocontrols.h"

#include "platform/units.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace talvora {

QFont questionnaireFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    return font;
}

// ---- WrapCheckBox ----

WrapCheckBox::WrapCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapCheckBox::indicatorSpace() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this)
           + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

QRect WrapCheckBox::textRect(const QRect &all) const
{
    return all.adjusted(indicatorSpace(), 0, 0, 0);
}

QSize WrapCheckBox::sizeHint() const
{
    // One line where there is room for it.
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    return QSize(indicatorSpace() + text.width() + 2, qMax(indicator, text.height()) + 2);
}

QSize WrapCheckBox::minimumSizeHint() const
{
    // The longest word decides how narrow it may become.
    int word = 0;
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &w : words)
        word = qMax(word, fontMetrics().horizontalAdvance(w));
    return QSize(indicatorSpace() + word + 2, sizeHint().height());
}

int WrapCheckBox::heightForWidth(int width) const
{
    const int textWidth = qMax(1, width - indicatorSpace() - 2);
    const QRect needed = fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text());
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    return qMax(indicator, needed.height()) + 2;
}

void WrapCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();  // the style draws the box alone; the caption is drawn broken into lines below
    p.drawControl(QStyle::CE_CheckBox, option);
    p.drawItemText(textRect(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, palette(), isEnabled(),
                   text(), QPalette::WindowText);
}

bool WrapCheckBox::hitButton(const QPoint &pos) const
{
    // The caption ticks the box as a check box's caption does.
    return rect().contains(pos);
}

// ---- ScrollingPanel ----

ScrollingPanel::ScrollingPanel(const QString &scrollBarName, int viewportTwips, int panelTwips, QWidget *parent)
    : QWidget(parent), m_viewportTwips(viewportTwips), m_panelTwips(panelTwips)
{
    m_viewport = new QFrame(this);
    m_viewport->setFrameShape(QFrame::NoFrame);
    m_panel = new QFrame(m_viewport);
    m_panel->setFrameShape(QFrame::NoFrame);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(scrollBarName);
    // An arrow or a click on the track moves one unit.
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(1);
    setFixedHeight(px(viewportTwips));
    m_panel->setFixedHeight(px(panelTwips));
}

int ScrollingPanel::px(int twips) const
{
    return twipsToPixels(twips, logicalDpiY());
}

void ScrollingPanel::reset(int maximum)
{
    const QSignalBlocker blocker(m_scrollBar);
    m_scrollBar->setRange(0, maximum);
    m_scrollBar->setValue(0);
    m_panelTop = 0;
    m_lastValue = 0;
    placePanel();
}

void ScrollingPanel::Change()
{
    const int value = m_scrollBar->value();
    m_panelTop += (m_lastValue - value) * TwipsPerUnit;
    m_lastValue = value;
    placePanel();
}

void ScrollingPanel::placePanel()
{
    // Kept in twips, so that going back and forth never drifts by a rounded pixel.
    m_panel->move(0, px(m_panelTop));
}

void ScrollingPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int bar = m_scrollBar->sizeHint().width();
    const int viewportWidth = qMax(0, width() - bar);
    m_viewport->setGeometry(0, 0, viewportWidth, height());
    m_scrollBar->setGeometry(viewportWidth, 0, bar, height());
    m_panel->resize(viewportWidth, m_panel->height());
}

// ---- TabRows ----

TabRows::TabRows(const QList<int> &perRow, QWidget *parent) : QWidget(parent), m_perRow(perRow)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_rows = new QWidget(this);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < perRow.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        rows->addLayout(row);
    }
    layout->addWidget(m_rows);

    auto *pageFrame = new QFrame(this);
    pageFrame->setFrameShape(QFrame::StyledPanel);
    auto *pageLayout = new QVBoxLayout(pageFrame);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    m_pages = new QStackedWidget(pageFrame);
    pageLayout->addWidget(m_pages);
    layout->addWidget(pageFrame, 1);

    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &TabRows::setCurrentIndex);
}

int TabRows::rowOf(int index) const
{
    int first = 0;
    for (int row = 0; row < m_perRow.size(); ++row) {
        first += m_perRow.at(row);
        if (index < first)
            return row;
    }
    return int(m_perRow.size()) - 1;
}

int TabRows::addTab(QWidget *page, const QString &caption)
{
    const int index = int(m_tabs.size());
    auto *tab = new QToolButton(m_rows);
    tab->setObjectName(QStringLiteral("tab_%1").arg(index));
    tab->setText(caption);
    tab->setCheckable(true);
    tab->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tab->setFocusPolicy(Qt::TabFocus);
    m_group->addButton(tab, index);
    m_tabs << tab;
    auto *rows = static_cast<QVBoxLayout *>(m_rows->layout());
    static_cast<QHBoxLayout *>(rows->itemAt(rowOf(index))->layout())->addWidget(tab);
    m_pages->addWidget(page);
    if (index == 0)
        setCurrentIndex(0);
    return index;
}

int TabRows::count() const
{
    return int(m_tabs.size());
}

int TabRows::currentIndex() const
{
    return m_pages->currentIndex();
}

void TabRows::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    m_tabs.at(index)->setChecked(true);
    if (m_pages->currentIndex() == index)
        return;
    m_pages->setCurrentIndex(index);
    emit currentChanged(index);
}

QString TabRows::tabText(int index) const
{
    return index >= 0 && index < count() ? m_tabs.at(index)->text() : QString();
}

QWidget *TabRows::widget(int index) const
{
    return m_pages->widget(index);
}

QToolButton *TabRows::tabButton(int index) const
{
    return index >= 0 && index < count() ? m_tabs.at(index) : nullptr;
}

} // namespace talvora
