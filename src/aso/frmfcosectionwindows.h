#pragma once

#include "aso/frmfcocontrols.h"

#include <QSize>
#include <QWidget>

namespace talvora {

// A section of the clinical questionnaire in a window of its own, with the client area the section is
// measured for. Like the questionnaire it keeps nothing.
class FcoSectionWindow : public QWidget
{
    Q_OBJECT

public:
    void Form_Load();

protected:
    // `clientTwips`: the client area in twips. `placeItself`: centred, then 1000 twips up and left, as the
    // record windows place themselves; otherwise where the main window puts it.
    FcoSectionWindow(const char *className, const char *caption, QSize clientTwips, bool placeItself,
                     QWidget *parent);

    // The section, laid over the whole client area.
    void setBody(QWidget *body);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_body = nullptr;
    bool m_placeItself = true;
    bool m_loaded = false;
};

class frmFCO_AnamOcupacional : public FcoSectionWindow
{
    Q_OBJECT
public:
    explicit frmFCO_AnamOcupacional(QWidget *parent = nullptr);
};

class frmFCO_HistOcupacional : public FcoSectionWindow
{
    Q_OBJECT
public:
    explicit frmFCO_HistOcupacional(QWidget *parent = nullptr);
    void VScroll1_Change();

private:
    ScrollingPanel *m_panel = nullptr;
};

class frmFCO_AnamneseClinica : public FcoSectionWindow
{
    Q_OBJECT
public:
    explicit frmFCO_AnamneseClinica(QWidget *parent = nullptr);
};

class frmFCO_Antecedentes : public FcoSectionWindow
{
    Q_OBJECT
public:
    explicit frmFCO_Antecedentes(QWidget *parent = nullptr);
};

class frmFCO_HabitosVida : public FcoSectionWindow
{
    Q_OBJECT
public:
    explicit frmFCO_HabitosVida(QWidget *parent = nullptr);
};

class frmFCO_ExamesClinicos : public FcoSectionWindow
{
    Q_OBJECT
public:
    explicit frmFCO_ExamesClinicos(QWidget *parent = nullptr);
};

// The auxiliary diagnostic exams: six groups of exam rows on a panel taller than its viewport.
class frmFCO_ExamesAuxilio : public FcoSectionWindow
{
    Q_OBJECT
public:
    static constexpr int ViewportTwips = 5895;
    static constexpr int PanelTwips = 20655;
    // The least whole value at which the panel's bottom reaches the viewport's.
    static constexpr int ScrollMax =
        (PanelTwips - ViewportTwips + ScrollingPanel::TwipsPerUnit - 1) / ScrollingPanel::TwipsPerUnit;

    explicit frmFCO_ExamesAuxilio(QWidget *parent = nullptr);
    void VScroll1_Change();

private:
    ScrollingPanel *m_panel = nullptr;
};

class frmFCO_Conclusao : public FcoSectionWindow
{
    Q_OBJECT
public:
    explicit frmFCO_Conclusao(QWidget *parent = nullptr);
};

// A checklist of recommendations.
class frmFCO_Recomendacoes : public FcoSectionWindow
{
    Q_OBJECT
public:
    explicit frmFCO_Recomendacoes(QWidget *parent = nullptr);
};

// Makes the questionnaire and its nine section windows known to the window registry by their class names.
void registerQuestionnaireWindows();

} // namespace talvora
