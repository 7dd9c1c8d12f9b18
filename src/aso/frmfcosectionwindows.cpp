/*
 * Builds the stand-alone windows of the clinical questionnaire and registers a factory for each
 * under its class name. A derived constructor first hands its name, caption, size in twips and
 * placement flag to the common base, then builds its content and passes it to setBody, which makes
 * it fill the window. From then on the base works alone: the first show places the window if the
 * flag asks for it, and each resize refits the body. Windows with a scrolling panel also route
 * their bar's changes back to that panel. The exam window lays out its groups with a small
 * row-building helper, while most others take a ready section from FcoSections.
 */
#include "aso/frmfcosectionwindows.h"

#include "aso/frmfco.h"
#include "aso/frmfcocontrols.h"
#include "aso/frmfcosections.h"
#include "common/placement.h"
#include "common/windowregistry.h"
#include "platform/units.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace talvora {

using namespace FcoSections::QuestionnaireFields;

namespace {

// Captions with accents must go through UTF-8 decoding: "Não" is four bytes in the source but
// three characters here, and a Latin-1 conversion would show the ã as two wrong letters.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Copies each caption into a QString, so the result may outlive the braces it was written in.
// Order and repeated captions are kept.
QStringList texts(std::initializer_list<const char *> captions)
{
    QStringList list;
    for (const char *c : captions)
        list << QString::fromUtf8(c);
    return list;
}

// In pixels, unlike the window sizes, which are in twips. setBody and resizeEvent must use the
// same margin, or the body would jump at the first resize.
constexpr int Margin = 4;

} // namespace

// ---- the common shape ----

FcoSectionWindow::FcoSectionWindow(const char *className, const char *caption, QSize clientTwips, bool placeItself,
                                   QWidget *parent)
    : QWidget(parent), m_placeItself(placeItself)
{
    // The class name is plain ASCII, so Latin-1 is enough; the caption below may carry accents and
    // needs UTF-8.
    setObjectName(QString::fromLatin1(className));
    setWindowTitle(QString::fromUtf8(caption));
    // Set before the derived constructor creates any child, because the children inherit this font
    // and several widths below are computed from its metrics.
    setFont(questionnaireFont());
    // A twip is 1/1440 inch, so at 96 dpi one pixel is 15 twips: 11040 x 6165 twips becomes 736 x
    // 411 pixels. Width and height each use the resolution of their own axis.
    resize(twipsToPixels(clientTwips.width(), logicalDpiX()), twipsToPixels(clientTwips.height(), logicalDpiY()));
}

// Makes the body a child of the window, which then deletes it, and fits it at once instead of
// waiting for a resize event. A client area of 736 x 411 leaves the body 728 x 403.
void FcoSectionWindow::setBody(QWidget *body)
{
    m_body = body;
    m_body->setParent(this);
    m_body->setGeometry(rect().adjusted(Margin, Margin, -Margin, -Margin));
}

// Qt sends a show event each time the window is shown again, not just the first time, so Form_Load
// has to guard itself against repeats.
void FcoSectionWindow::showEvent(QShowEvent *event)
{
    Form_Load();
    QWidget::showEvent(event);
}

// Does its work once per window. After being hidden and shown again, the window therefore stays
// where the user moved it instead of going back to its first position.
void FcoSectionWindow::Form_Load()
{
    if (m_loaded)
        return;
    // Set before placing, so that a show event arriving during the placement finds the work
    // already done.
    m_loaded = true;
    if (m_placeItself)
        placeWindowOnScreen(this, 1000, 1000);
}

// The body sits in no layout of the window, so nothing else would make it follow a change of size.
void FcoSectionWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize can be handled before setBody has been called; there is nothing to fit then.
    if (m_body)
        m_body->setGeometry(rect().adjusted(Margin, Margin, -Margin, -Margin));
}

// ---- the sections that are tabs of the questionnaire ----

frmFCO_AnamOcupacional::frmFCO_AnamOcupacional(QWidget *parent)
    : FcoSectionWindow("frmFCO_AnamOcupacional", "Anamnese Ocupacional", QSize(11040, 6165), true, parent)
{
    setBody(FcoSections::anamneseOcupacional(this));
}

frmFCO_HistOcupacional::frmFCO_HistOcupacional(QWidget *parent)
    : FcoSectionWindow("frmFCO_HistOcupacional", "História Ocupacional", QSize(10905, 6180), true, parent)
{
    // setBody stretches whatever it is given over the whole window. The panel is therefore wrapped
    // in a plain widget, whose stretch at the bottom takes the spare height in its place.
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = FcoSections::historiaOcupacional(body, QStringLiteral("VScroll1"));
    layout->addWidget(m_panel);
    layout->addStretch(1);
    // Connected after m_panel is assigned, since the slot uses it without a check. No reset is
    // needed here: the section builder returns the panel already at its top.
    connect(m_panel->scrollBar(), &QScrollBar::valueChanged, this, &frmFCO_HistOcupacional::VScroll1_Change);
    setBody(body);
}

// Drops the value carried by the signal; Change takes no argument, so the panel has to find the
// position by itself.
void frmFCO_HistOcupacional::VScroll1_Change()
{
    m_panel->Change();
}

frmFCO_AnamneseClinica::frmFCO_AnamneseClinica(QWidget *parent)
    : FcoSectionWindow("frmFCO_AnamneseClinica", "Anamnese Clínica", QSize(11040, 6135), true, parent)
{
    setBody(FcoSections::anamneseClinica(this));
}

frmFCO_Antecedentes::frmFCO_Antecedentes(QWidget *parent)
    : FcoSectionWindow("frmFCO_Antecedentes", "Antecedentes Familiares", QSize(10815, 5790), true, parent)
{
    setBody(FcoSections::antecedentesFamiliares(this));
}

frmFCO_HabitosVida::frmFCO_HabitosVida(QWidget *parent)
    : FcoSectionWindow("frmFCO_HabitosVida", "Hábitos de Vida", QSize(11070, 6390), true, parent)
{
    setBody(FcoSections::habitosVida(this));
}

frmFCO_ExamesClinicos::frmFCO_ExamesClinicos(QWidget *parent)
    : FcoSectionWindow("frmFCO_ExamesClinicos", "Exames Clínicos", QSize(10920, 6330), true, parent)
{
    setBody(FcoSections::examesClinicos(this));
}

frmFCO_Conclusao::frmFCO_Conclusao(QWidget *parent)
    : FcoSectionWindow("frmFCO_Conclusao", "Conclusão/ Diagnóstico", QSize(10080, 6990), true, parent)
{
    setBody(FcoSections::conclusao(this));
}

// ---- the auxiliary diagnostic exams ----

namespace {

// The exam rows of one group under their headings: the date, the result and the conclusion, which starts
// at "Normal"; `ocupacional` puts first the list that says whether the exam is occupational.
class ExamRows
{
public:
    // Gives the frame its grid, so a frame can serve one ExamRows only. The columns are 0
    // occupational list, 1 caption, 2 date, 3 result and 4 conclusion; without the list, column 0
    // stays empty and the others keep their numbers. The widgets and the grid belong to the frame,
    // which is why this helper can be a short-lived local.
    ExamRows(QGroupBox *frame, bool ocupacional) : m_frame(frame), m_ocupacional(ocupacional)
    {
        m_grid = new QGridLayout(frame);
        m_grid->setContentsMargins(6, 2, 6, 4);
        m_grid->setHorizontalSpacing(6);
        m_grid->setVerticalSpacing(5);
        if (ocupacional)
            m_grid->addWidget(label(frame, QStringLiteral("Ocupacional:")), 0, 0);
        m_grid->addWidget(label(frame, QStringLiteral("Data:")), 0, 2);
        m_grid->addWidget(label(frame, QStringLiteral("Resultado:")), 0, 3);
        m_grid->addWidget(label(frame, u("Conclusão:")), 0, 4);
        // Every group's captions take the same width, so that the columns of the groups line up.
        m_grid->setColumnMinimumWidth(1, frame->fontMetrics().horizontalAdvance(u("Exame de acuidade visual:")) + 8);
        // The result column alone takes spare width, leaving the room for free text.
        m_grid->setColumnStretch(3, 1);
        // Row 0 holds the headings, so exams start at row 1.
        m_row = 1;
    }

    // Adds one exam at m_row and moves on. The order of creation is also the default tab order, so
    // the keyboard goes from the list, if present, to the date, the result and the conclusion,
    // left to right as shown.
    void add(const QString &caption)
    {
        if (m_ocupacional) {
            QComboBox *ocupacional = editableList(m_frame, texts({"Sim", "Não"}), u("Não"));
            // The cap follows the font: with an average character of 7 pixels it is 8 * 7 + 30 =
            // 86 pixels, and 100 for the conclusion below.
            ocupacional->setMaximumWidth(m_frame->fontMetrics().averageCharWidth() * 8 + 30);
            m_grid->addWidget(ocupacional, m_row, 0);
        }
        // Created before its caption, which needs it as buddy, though it stands to the right of
        // it.
        QLineEdit *data = date(m_frame);
        m_grid->addWidget(label(m_frame, caption, data), m_row, 1);
        m_grid->addWidget(data, m_row, 2);
        m_grid->addWidget(plainText(m_frame), m_row, 3);
        QComboBox *conclusao = editableList(m_frame, texts({"Normal", "Alterado"}), QStringLiteral("Normal"));
        conclusao->setMaximumWidth(m_frame->fontMetrics().averageCharWidth() * 10 + 30);
        m_grid->addWidget(conclusao, m_row, 4);
        ++m_row;
    }

    // A line that spans the columns after the captions' start.
    void addWide(QWidget *widget)
    {
        // Takes one row from column 1 to 4 and leaves column 0 free. The row is advanced after
        // use, so calls to add and addWide can be mixed in display order.
        m_grid->addWidget(widget, m_row++, 1, 1, 4);
    }

    // Uses two rows, the caption and then the box. The box is created first only because the
    // caption needs it as buddy.
    void addObservacoes()
    {
        QWidget *box = lines(m_frame, 2);
        addWide(label(m_frame, u("Observações:"), box));
        addWide(box);
    }

private:
    QGroupBox *m_frame;
    bool m_ocupacional;
    QGridLayout *m_grid = nullptr;
    int m_row = 0;
};

// Builds a group that has nothing but exam rows. Groups that need wide lines or remarks use
// ExamRows directly, since the helper is gone when this returns.
QGroupBox *examFrame(QWidget *parent, const QString &title, const QStringList &rows, bool ocupacional = false)
{
    // The full qualification is required: the local variable `frame` already hides the function of
    // that name within its own initializer.
    QGroupBox *frame = FcoSections::QuestionnaireFields::frame(parent, title);
    ExamRows exams(frame, ocupacional);
    for (const QString &caption : rows)
        exams.add(caption);
    return frame;
}

// One ear's findings, the last two indented under the sensorineural loss.
QWidget *ear(QWidget *parent, const char *normal)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    const QStringList findings = texts({"Rebaixamento auditivo nas freqüências 250Hz e/ou 6000Hz e/ou 8000Hz",
                                        "Perda auditiva condutiva", "Perda auditiva mista",
                                        "Perda auditiva sensorioneural:"});
    layout->addWidget(new WrapCheckBox(u(normal), box));
    for (const QString &finding : findings)
        layout->addWidget(new WrapCheckBox(finding, box));
    // Measured in characters so that the indent grows with the font: 28 pixels when the average is
    // 7.
    const int indent = box->fontMetrics().averageCharWidth() * 4;
    for (const char *pairo : {"sugestiva de PAIRO", "não - sugestiva de PAIRO"}) {
        // Created without a parent; addLayout below hands it to the outer layout, while the check
        // box already belongs to `box`.
        auto *line = new QHBoxLayout;
        line->addSpacing(indent);
        line->addWidget(new WrapCheckBox(u(pairo), box));
        layout->addLayout(line);
    }
    return box;
}

} // namespace

// Passes false for the placement, so Form_Load marks this window as loaded without moving it.
// Everything is built inside the panel of m_panel, not in the body, so that it scrolls.
frmFCO_ExamesAuxilio::frmFCO_ExamesAuxilio(QWidget *parent)
    : FcoSectionWindow("frmFCO_ExamesAuxilio", "Exames de Auxílio Diagnóstico", QSize(10875, 6615), false, parent)
{
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new ScrollingPanel(QStringLiteral("VScroll1"), ViewportTwips, PanelTwips, body);
    m_panel->viewport()->setObjectName(QStringLiteral("Frame15"));
    m_panel->panel()->setObjectName(QStringLiteral("Frame16"));
    layout->addWidget(m_panel);
    layout->addStretch(1);

    QFrame *panel = m_panel->panel();
    auto *groups = new QVBoxLayout(panel);
    groups->setContentsMargins(4, 4, 4, 4);
    groups->setSpacing(10);

    groups->addWidget(examFrame(panel, QStringLiteral("Acuidade Visual"), texts({"Exame de acuidade visual:"})));

    QGroupBox *audiometria = FcoSections::QuestionnaireFields::frame(panel, QStringLiteral("Audiometria:"));
    // Used directly rather than through examFrame because wide lines follow the exam: headings in
    // row 0, the exam in row 1, the ears in row 2 and the management line in row 3.
    ExamRows audio(audiometria, false);
    audio.add(QStringLiteral("Exame de audiometria:"));
    auto *ears = new QWidget(audiometria);
    auto *earsLayout = new QHBoxLayout(ears);
    earsLayout->setContentsMargins(0, 0, 0, 0);
    // Equal stretch factors give both ears half the width, whatever the length of their captions.
    earsLayout->addWidget(ear(ears, "Ouvido Direito Normal"), 1);
    earsLayout->addWidget(ear(ears, "Ouvido Esquerdo Normal"), 1);
    audio.addWide(ears);
    auto *gerenciamento = new QWidget(audiometria);
    auto *gerenciamentoLayout = new QHBoxLayout(gerenciamento);
    gerenciamentoLayout->setContentsMargins(0, 0, 0, 0);
    QLineEdit *primeiro = plainText(gerenciamento);
    gerenciamentoLayout->addWidget(label(gerenciamento, u("Gerenciamento audiométrico:"), primeiro));
    gerenciamentoLayout->addWidget(primeiro, 1);
    gerenciamentoLayout->addWidget(plainText(gerenciamento), 1);
    audio.addWide(gerenciamento);
    groups->addWidget(audiometria);

    groups->addWidget(examFrame(panel, u("Exames Toxicológicos:"),
                                texts({"Fenol urinário:", "Ácido hipúrico urinário", "Ac metil hipúrico urinário",
                                       "ALAU urinário", "Chumbo sanguíneo", "Outros"})));
    groups->addWidget(examFrame(panel, QStringLiteral("Radiografias:"), texts({"Radiografia do Tórax", "Outras"})));

    QGroupBox *outros = FcoSections::QuestionnaireFields::frame(panel, QString());
    outros->setObjectName(QStringLiteral("fraOutrosExames"));
    ExamRows outrosExames(outros, false);
    // The three "Outros" rows are intended as separate entries: each call to add creates its own
    // boxes, and nothing looks a row up by caption.
    for (const char *exame : {"Espirometria", "ECG", "EEG", "Outros", "Outros", "Outros"})
        outrosExames.add(u(exame));
    outrosExames.addObservacoes();
    groups->addWidget(outros);

    QGroupBox *analises = FcoSections::QuestionnaireFields::frame(panel, u("Exames de Análises Clínicas:"));
    // The one group here with the occupational list, which starts at "Não" in each row. Its 13
    // exams fill rows 1 to 13 and the remarks rows 14 and 15.
    ExamRows analisesExames(analises, true);
    for (const QString &exame : texts({"Hemograma", "Glicemia", "Colesterol Total ", "LDL", "HDL", "Triglicérides", "Uréia",
                                       "Creatinina", "TGO/AST", "TGP/ALT", "Gama  GT", "Parcial de urina",
                                       "Parasitológico de fezes"}))
        analisesExames.add(exame);
    analisesExames.addObservacoes();
    groups->addWidget(analises);
    // Collects leftover panel height below the last group, so the groups are not pulled apart.
    groups->addStretch(1);

    connect(m_panel->scrollBar(), &QScrollBar::valueChanged, this, &frmFCO_ExamesAuxilio::VScroll1_Change);
    // Called once the groups are in place and the slot is connected, so a change of the bar finds
    // both ready.
    m_panel->reset(ScrollMax);
    setBody(body);
}

void frmFCO_ExamesAuxilio::VScroll1_Change()
{
    m_panel->Change();
}

// ---- the recommendations ----

frmFCO_Recomendacoes::frmFCO_Recomendacoes(QWidget *parent)
    : FcoSectionWindow("frmFCO_Recomendacoes", "Recomendações", QSize(11040, 8550), true, parent)
{
    // Builds its own list instead of calling FcoSections::recomendacoes, so a caption edited here
    // changes this window only.
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    QGroupBox *frame = FcoSections::QuestionnaireFields::frame(body, u("Anamnese Clínica:"));
    auto *twoColumns = new QHBoxLayout(frame);
    twoColumns->setContentsMargins(6, 2, 6, 4);
    twoColumns->setSpacing(12);
    // One list per column, left to right; the loop below makes as many columns as there are lists.
    const QStringList columns[] = {
        texts({"Seguir orientações sobre hábitos saudáveis de vida de acordo  com folhetos explicativos recebidos",
               "Medir a pressão arterial com mais freqüência", "Praticar exercícios físicos regularmente",
               "Aumentar a atividade física gradativamente, até chegar a pelo menos, 30 minutos ao dia , 5 dias na semana",
               "Reduzir a ingestão de sal", "Reduzir a ingestão de gorduras", "Reduzir a ingestão de doces, massas, pães, bolos",
               "Aumentar a ingestão de vegetais, frutas e fibras", "Usar medicação conforme prescrição médica",
               "Repetir exames", "Evitar o hábito de fumar", "Abandonar o hábito de fumar",
               "Reduzir o consumo de bebidas alcoólicas", "Não ingerir bebidas alcoólicas", "Aumentar a ingestão de líquidos",
               "Fazer controle da glicemia"}),
        texts({"Evitar contato com animais domésticos", "Evitar contato com poeira doméstica",
               "Não realizar esforço físico intenso", "Usar protetor auricular em ambientes ruidosos",
               "Usar máscara em atividades com exposição a poeiras", "Usar luvas de proteção", "Usar óculos de segurança",
               "Fazer acompanhamento médico", "Evitar exposição ao sol", "Uso de protetor solar", "Outras"}),
    };
    // Each column runs down on its own: a caption of two lines moves only its own column.
    for (const QStringList &captions : columns) {
        auto *column = new QVBoxLayout;
        column->setSpacing(6);
        for (const QString &caption : captions)
            column->addWidget(new WrapCheckBox(caption, frame));
        // Keeps the captions at the top. Without it the right column, with 11 entries against 16,
        // would spread over the full height.
        column->addStretch(1);
        twoColumns->addLayout(column, 1);
    }
    layout->addWidget(frame);
    setBody(body);
}

// ---- the registry ----

void registerQuestionnaireWindows()
{
    // Only stores the factory under its name; a window is built when the factory is called. For
    // the section windows the name equals the object name set by their constructor, so the two
    // should be changed together.
    const auto add = [](const char *name, WindowRegistry::Factory factory) {
        WindowRegistry::registerWindow(QString::fromLatin1(name), std::move(factory));
    };
    // The factories pass no parent, so each call returns a new top-level window that no parent
    // will delete.
    add("frmFCO", []() -> QWidget * { return new frmFCO; });
    add("frmFCO_AnamOcupacional", []() -> QWidget * { return new frmFCO_AnamOcupacional; });
    add("frmFCO_HistOcupacional", []() -> QWidget * { return new frmFCO_HistOcupacional; });
    add("frmFCO_AnamneseClinica", []() -> QWidget * { return new frmFCO_AnamneseClinica; });
    add("frmFCO_Antecedentes", []() -> QWidget * { return new frmFCO_Antecedentes; });
    add("frmFCO_HabitosVida", []() -> QWidget * { return new frmFCO_HabitosVida; });
    add("frmFCO_ExamesClinicos", []() -> QWidget * { return new frmFCO_ExamesClinicos; });
    add("frmFCO_ExamesAuxilio", []() -> QWidget * { return new frmFCO_ExamesAuxilio; });
    add("frmFCO_Conclusao", []() -> QWidget * { return new frmFCO_Conclusao; });
    add("frmFCO_Recomendacoes", []() -> QWidget * { return new frmFCO_Recomendacoes; });
}

} // namespace talvora
