#pragma once

#include <QWidget>

class QGroupBox;
class QPushButton;

namespace talvora {

class ScrollingPanel;
class TabRows;

// The occupational clinical questionnaire on screen: the worker's identification over nine tabs of
// sections. It keeps nothing: no table is read or written, and every field starts empty or at its initial
// text each time the window opens. The buttons of its bottom bar have no action.
class frmFCO : public QWidget
{
    Q_OBJECT

public:
    // The least outer size, and the least width of the identification frame and the tabs, in twips.
    static constexpr int MinimumWidthTwips = 12500;
    static constexpr int MinimumHeightTwips = 9450;
    static constexpr int MinimumFrameWidthTwips = 11500;
    // The frame and the tabs are as wide as the window less this.
    static constexpr int FrameMarginTwips = 1000;

    explicit frmFCO(QWidget *parent = nullptr);

    void Form_Load();
    void Form_Resize();
    void VSHistoria_Change();

    QGroupBox *Frame1 = nullptr;
    TabRows *SSTab1 = nullptr;
    QPushButton *cmdNovo = nullptr;
    QPushButton *cmdEditar = nullptr;
    QPushButton *cmdApagar = nullptr;
    QPushButton *cmdImprimir = nullptr;
    QPushButton *cmdSair = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int px(int twips) const;
    int py(int twips) const;
    // The window as the operator moves and sizes it: its frame in the main window, or itself.
    QWidget *outerWindow();
    // Stacks the frame, the tabs and the bar in a client area of that height.
    void arrange(int clientHeight);

    ScrollingPanel *m_historia = nullptr;
    QWidget *m_bar = nullptr;
    bool m_loaded = false;
};

} // namespace talvora
