#include "aso/frmfco.h"

#include "aso/frmfcocontrols.h"
#include "aso/frmfcosections.h"
#include "common/placement.h"
#include "platform/programfolder.h"
#include "platform/units.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>

namespace talvora {

namespace {

constexpr int LeftTwips = 120;
constexpr int TopTwips = 60;

} // namespace

frmFCO::frmFCO(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFCO"));
    setWindowTitle(QString::fromUtf8("Ficha Clínica Ocupacional"));
    setFont(questionnaireFont());

    Frame1 = FcoSections::identificacao(this);

    SSTab1 = new TabRows({5, 4}, this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(FcoSections::dadosPessoais(nullptr), QStringLiteral("Dados Pessoais"));
    SSTab1->addTab(FcoSections::anamneseOcupacional(nullptr), QStringLiteral("Anamnese Ocupacional"));
    auto *historia = new QWidget;
    auto *historiaLayout = new QVBoxLayout(historia);
    historiaLayout->setContentsMargins(0, 0, 0, 0);
    m_historia = FcoSections::historiaOcupacional(historia, QStringLiteral("VSHistoria"));
    historiaLayout->addWidget(m_historia);
    historiaLayout->addStretch(1);
    SSTab1->addTab(historia, QString::fromUtf8("História Ocupacional"));
    SSTab1->addTab(FcoSections::anamneseClinica(nullptr), QString::fromUtf8("Anamnese Clínica"));
    SSTab1->addTab(FcoSections::antecedentesFamiliares(nullptr), QStringLiteral("Antecedentes Familiares"));
    SSTab1->addTab(FcoSections::habitosVida(nullptr), QString::fromUtf8("Hábitos de Vida"));
    SSTab1->addTab(FcoSections::examesClinicos(nullptr), QString::fromUtf8("Exames Clínicos"));
    SSTab1->addTab(FcoSections::conclusao(nullptr), QString::fromUtf8("Conclusão/ Diagnóstico"));
    SSTab1->addTab(FcoSections::recomendacoes(nullptr), QString::fromUtf8("Recomendações"));
    connect(m_historia->scrollBar(), &QScrollBar::valueChanged, this, &frmFCO::VSHistoria_Change);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("picBotoes"));
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);
    const auto button = [this, bar](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), m_bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(px(1100));
        bar->addWidget(b);
        return b;
    };
    // None of them has an action: the window is closed by its own close box.
    cmdNovo = button("cmdNovo", "&Novo");
    cmdEditar = button("cmdEditar", "&Editar");
    cmdApagar = button("cmdApagar", "&Apagar");
    cmdImprimir = button("cmdImprimir", "&Imprimir");
    cmdSair = button("cmdSair", "&Sair");
    m_bar->adjustSize();

    resize(px(MinimumWidthTwips), py(MinimumHeightTwips));
    arrange(height());
}

int frmFCO::px(int twips) const
{
    return twipsToPixels(twips, logicalDpiX());
}

int frmFCO::py(int twips) const
{
    return twipsToPixels(twips, logicalDpiY());
}

QWidget *frmFCO::outerWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return sub;
    return isWindow() ? this : nullptr;
}

void frmFCO::arrange(int clientHeight)
{
    const int left = px(LeftTwips);
    const int gap = py(TopTwips);
    Frame1->move(left, gap);
    Frame1->resize(qMax(Frame1->width(), px(MinimumFrameWidthTwips)), Frame1->sizeHint().height());
    const int barHeight = m_bar->sizeHint().height();
    const int barTop = qMax(0, clientHeight - barHeight - gap);
    m_bar->setGeometry(left, barTop, m_bar->sizeHint().width(), barHeight);
    const int tabTop = Frame1->geometry().bottom() + 1 + gap;
    SSTab1->move(left, tabTop);
    SSTab1->resize(qMax(SSTab1->width(), px(MinimumFrameWidthTwips)), qMax(0, barTop - gap - tabTop));
}

void frmFCO::showEvent(QShowEvent *event)
{
    Form_Load();
    QWidget::showEvent(event);
}

void frmFCO::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // The program folder becomes the current one; a failure changes nothing here.
    QDir::setCurrent(ProgramFolder::path());

    // The window opens at its least size, which the tabs are measured for, and can only grow.
    const QSize least(px(MinimumWidthTwips), py(MinimumHeightTwips));
    if (QWidget *outer = outerWindow()) {
        const QSize frame = outer == this ? QSize() : outer->size() - size();
        outer->setMinimumSize(least);
        outer->resize(least);
        arrange(least.height() - frame.height());
    }
    Form_Resize();
    placeWindowOnScreen(this, 1000, 1000);

    m_historia->reset(FcoSections::HistoriaScrollMax);
}

void frmFCO::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmFCO::Form_Resize()
{
    QWidget *outer = outerWindow();
    if (!outer || outer->isMinimized() || outer->isMaximized())
        return;
    const int width = qMax(px(MinimumFrameWidthTwips), outer->width() - px(FrameMarginTwips));
    Frame1->resize(width, Frame1->height());
    SSTab1->resize(width, SSTab1->height());
    // A size below the least one is set back to it.
    const QSize least(px(MinimumWidthTwips), py(MinimumHeightTwips));
    if (outer->width() < least.width() || outer->height() < least.height())
        outer->resize(outer->size().expandedTo(least));
}

void frmFCO::VSHistoria_Change()
{
    m_historia->Change();
}

} // namespace talvora
