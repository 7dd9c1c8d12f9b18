/*
 * Builds the audiometry exam form and moves its data between the controls and a row of
 * Atestado_Audiometria. The constructor creates the controls and gives the identification boxes
 * and the table's columns to DocumentoExame; WriteFields then shows the current row,
 * validateFields refuses input that cannot be stored, and fieldsToRow fills the row. Small tables
 * pair column names with control indices, and showing and saving walk the same ones, so a column
 * keeps its control in both directions. They share one numbering: left ear first, with a step per
 * ear of 13 thresholds, 4 ticks and 3 findings.
 */
#include "exams/frmaudiometria.h"

#include "common/boundchooser.h"
#include "common/maskedbox.h"
#include "exams/rptaudiometria.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/values.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace talvora {

namespace {

// Runs one step and swallows an AppError, so that the steps after it still run. Other exception
// types pass through, and what the step did before it threw stays done.
template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

// Pairs a column name with a control index. In Identidade the index is the txtFields number itself
// and the name is complete; in Marcas and Achados the index counts within one ear and the name
// still needs "oe_" or "od_" in front.
struct Column
{
    int index;
    const char *name;
};

// The identification boxes in the order a row is shown and saved.
const Column Identidade[] = {{0, "empresa_codigo"}, {1, "empresa_nome"},       {2, "empresa_cnpj"},
                             {3, "funcionario_codigo"}, {4, "funcionario_nome"}, {5, "funcionario_cpf"}};

// Headings in the same order as the first eight thresholds of each ear in limiares(); buildOrelha
// lines the two up by position alone, so a change here needs the same change there.
const char *const Frequencias[] = {"250", "500", "1k", "2k", "3k", "4k", "6k", "8k"};

// The ticks and findings of each ear, left ear first: column after its prefix and index of its control.
const Column Marcas[] = {{0, "cerumem"}, {1, "cerumem_remocao"}, {2, "passado_oto"}, {3, "dores_recente"}};
// For the right ear, "resultado" becomes column "od_resultado" and control 1 * 3 + 2 = 5, that is
// cmbMedicao_5.
const Column Achados[] = {{0, "obstrucao"}, {1, "alteracao_timpano"}, {2, "resultado"}};

// Serves both as an entry of the findings lists and as the text ClearFields puts back, so the
// default always matches an entry.
const QString Normal = QStringLiteral("Normal");

} // namespace

// The list is built on the first call and shared by every form after that. Callers address it by
// position as ear * 13 + k, with k 0 to 7 for the air thresholds and 8 to 12 for the bone ones, so
// the order of the entries is part of the contract.
const QList<frmAudiometria::Limiar> &frmAudiometria::limiares()
{
    // The second value is the txtFields number, which does not follow the order of the list:
    // position 1 * 13 + 8 = 21 is "od_vo500", whose box is txtFields_23. Use the position to find
    // an entry and its index to reach the box.
    static const QList<Limiar> all{
        {"oe_va250", 7, "Orelha Esquerda", "Via Aérea", "250"},  {"oe_va500", 6, "Orelha Esquerda", "Via Aérea", "500"},
        {"oe_va1k", 8, "Orelha Esquerda", "Via Aérea", "1k"},    {"oe_va2k", 9, "Orelha Esquerda", "Via Aérea", "2k"},
        {"oe_va3k", 10, "Orelha Esquerda", "Via Aérea", "3k"},   {"oe_va4k", 11, "Orelha Esquerda", "Via Aérea", "4k"},
        {"oe_va6k", 12, "Orelha Esquerda", "Via Aérea", "6k"},   {"oe_va8k", 13, "Orelha Esquerda", "Via Aérea", "8k"},
        {"oe_vo500", 14, "Orelha Esquerda", "Via Óssea", "500"}, {"oe_vo1k", 15, "Orelha Esquerda", "Via Óssea", "1k"},
        {"oe_vo2k", 16, "Orelha Esquerda", "Via Óssea", "2k"},   {"oe_vo3k", 17, "Orelha Esquerda", "Via Óssea", "3k"},
        {"oe_vo4k", 18, "Orelha Esquerda", "Via Óssea", "4k"},
        {"od_va250", 30, "Orelha Direita", "Via Aérea", "250"},  {"od_va500", 31, "Orelha Direita", "Via Aérea", "500"},
        {"od_va1k", 29, "Orelha Direita", "Via Aérea", "1k"},    {"od_va2k", 28, "Orelha Direita", "Via Aérea", "2k"},
        {"od_va3k", 27, "Orelha Direita", "Via Aérea", "3k"},    {"od_va4k", 26, "Orelha Direita", "Via Aérea", "4k"},
        {"od_va6k", 25, "Orelha Direita", "Via Aérea", "6k"},    {"od_va8k", 24, "Orelha Direita", "Via Aérea", "8k"},
        {"od_vo500", 23, "Orelha Direita", "Via Óssea", "500"},  {"od_vo1k", 22, "Orelha Direita", "Via Óssea", "1k"},
        {"od_vo2k", 21, "Orelha Direita", "Via Óssea", "2k"},    {"od_vo3k", 20, "Orelha Direita", "Via Óssea", "3k"},
        {"od_vo4k", 19, "Orelha Direita", "Via Óssea", "4k"},
    };
    return all;
}

// The order of the steps matters: the boxes must exist before they are handed to setIdentificacao,
// registered as text boxes or put in the tab order, and the columns are set before the lists are
// loaded and the form is cleared.
frmAudiometria::frmAudiometria(QWidget *parent) : DocumentoExame(parent)
{
    setObjectName(QStringLiteral("frmAudiometria"));
    setWindowTitle(QStringLiteral("Exame Audiometria"));
    // Twips are 1/1440 inch, so width and height are converted with their own resolution; at 96
    // dpi, 15 twips make one pixel.
    setFixedSize(twipsToPixels(WidthTwips, logicalDpiX()), twipsToPixels(HeightTwips, logicalDpiY()));

    QWidget *area = body();
    // Goes ahead of the layout code, which places the lists and "+" buttons that DocumentoExame
    // hands out.
    criaChoosers(area);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    // The company row: its code, the "+", the list (the name box lies under the "+" and the list) and the CNPJ.
    auto *ident = new QGridLayout;
    ident->setVerticalSpacing(3);
    // The box accepts 11 characters but is only as wide as seven digits plus 12 pixels for frame
    // and margins; a longer code scrolls inside it.
    const auto codeBox = [this, area](int index) {
        QLineEdit *e = makeText(index, 11, area);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
        return e;
    };
    ident->addWidget(makeLabel(QStringLiteral("Empresa:"), area), 0, 0);
    ident->addWidget(codeBox(0), 0, 1);
    auto *empresa = new QHBoxLayout;
    empresa->addWidget(cmdNovaEmpresa());
    empresa->addWidget(cboEmpresaSel(), 1);
    ident->addLayout(empresa, 0, 2, 1, 3);
    // Hidden and in no layout, yet still needed: fieldsToRow saves empresa_nome from this box, and
    // setIdentificacao receives it. The employee's name in box 4 works the same way.
    makeText(1, 100, area)->setVisible(false);
    ident->addWidget(makeLabel(QStringLiteral("CNPJ:"), area), 0, 5);
    ident->addWidget(makeText(2, 18, area), 0, 6, 1, 3);

    ident->addWidget(makeLabel(QStringLiteral("Funcionário"), area), 1, 0);
    ident->addWidget(codeBox(3), 1, 1);
    auto *funcionario = new QHBoxLayout;
    funcionario->addWidget(cmdNovoFuncionario());
    funcionario->addWidget(cboFuncionarioSel(), 1);
    ident->addLayout(funcionario, 1, 2, 1, 3);
    makeText(4, 100, area)->setVisible(false);
    ident->addWidget(makeLabel(QStringLiteral("CPF:"), area), 1, 5);
    QLineEdit *cpf = makeText(5, 14, area);
    // The sample text is one digit longer than a full CPF, 15 characters against 14, so the last
    // digit is not cut off. The birth date below is measured the same way.
    cpf->setFixedWidth(cpf->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000-000")) + 12);
    ident->addWidget(cpf, 1, 6);
    ident->addWidget(makeLabel(QStringLiteral("Nasc.:"), area), 1, 7);
    m_mebDataNasc = new QLineEdit(area);
    m_mebDataNasc->setObjectName(QStringLiteral("mebDataNasc"));
    MaskedBox::setInputMask(m_mebDataNasc, QStringLiteral("99/99/9999; "));
    m_mebDataNasc->setFixedWidth(m_mebDataNasc->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    ident->addWidget(m_mebDataNasc, 1, 8);

    ident->addWidget(makeLabel(QStringLiteral("Setor:"), area), 2, 0);
    ident->addWidget(makeText(33, 100, area), 2, 1, 1, 4);
    ident->addWidget(makeLabel(QStringLiteral("Função:"), area), 2, 5);
    ident->addWidget(makeText(35, 100, area), 2, 6, 1, 3);

    ident->addWidget(makeLabel(QStringLiteral("Médico:"), area), 3, 0);
    ident->addWidget(listMedicos(), 3, 1, 1, 4);
    ident->addWidget(makeLabel(QStringLiteral("Exame:"), area), 3, 5);
    m_listTipoExame = new QComboBox(area);
    m_listTipoExame->setObjectName(QStringLiteral("listTipoExame"));
    // Being editable lets WriteFields show a stored text that is no entry of the list. That does
    // happen: fieldsToRow keeps 15 characters, so "Retorno ao Trabalho" is stored and shown again
    // as "Retorno ao Trab".
    m_listTipoExame->setEditable(true);
    // Without this, Enter on a typed text would add it to the list.
    m_listTipoExame->setInsertPolicy(QComboBox::NoInsert);
    m_listTipoExame->addItems({QStringLiteral("Admissional"), QStringLiteral("Demissional"), QStringLiteral("Periódico"),
                               QStringLiteral("Mudança de Risco"), QStringLiteral("Retorno ao Trabalho"),
                               QStringLiteral("Outros")});
    // Adding entries to an empty combo box selects the first one. Taking that selection back
    // leaves the text empty, so validateFields can tell that no type was chosen.
    m_listTipoExame->setCurrentIndex(-1);
    ident->addWidget(m_listTipoExame, 3, 6, 1, 3);
    ident->setColumnStretch(2, 1);
    ident->setColumnStretch(6, 1);
    layout->addLayout(ident);

    auto *orelhas = new QHBoxLayout;
    orelhas->addWidget(buildOrelha(true, area));
    orelhas->addWidget(buildOrelha(false, area));
    layout->addLayout(orelhas, 1);

    layout->addWidget(makeLabel(QStringLiteral("Parecer Audiológico:"), area));
    m_parecer = new QPlainTextEdit(area);
    m_parecer->setObjectName(QStringLiteral("txtFields_32"));
    // A plain text edit otherwise takes Tab as a character, and the tab order set below would stop
    // here.
    m_parecer->setTabChangesFocus(true);
    m_parecer->setFixedHeight(twipsToPixels(765, logicalDpiY()));
    layout->addWidget(m_parecer);

    auto *proximo = new QHBoxLayout;
    proximo->addWidget(makeLabel(QStringLiteral("Próximo Exame:"), area));
    // The group is exclusive: checking one button unchecks the other, which is why the code
    // elsewhere only ever checks one and never unchecks.
    m_grpProximo = new QButtonGroup(this);
    const char *const intervalos[] = {"6 Meses", "12 Meses"};
    for (int i = 0; i < 2; ++i) {
        m_opt[i] = new QRadioButton(QString::fromUtf8(intervalos[i]), area);
        m_opt[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        m_grpProximo->addButton(m_opt[i], i);
        proximo->addWidget(m_opt[i]);
    }
    proximo->addStretch(1);
    layout->addLayout(proximo);

    // The audiogram's drawing surface: never on screen, handed to the print.
    m_picAudiograma = new QLabel(this);
    m_picAudiograma->setObjectName(QStringLiteral("picAudiograma"));
    m_picAudiograma->setFixedSize(1053, 564);
    m_picAudiograma->setStyleSheet(QStringLiteral("background: white"));
    m_picAudiograma->setVisible(false);

    // The record's buttons at the right end of the bar, the print before "&Sair".
    m_cmdImprimir = new QPushButton(QStringLiteral("&Imprimir"), picButtons());
    m_cmdImprimir->setObjectName(QStringLiteral("cmdImprimir"));
    // In a Qt dialog an auto-default button answers Enter, but here Enter in a code box looks up a
    // company or employee and must not start a print.
    m_cmdImprimir->setAutoDefault(false);
    connect(m_cmdImprimir, &QPushButton::clicked, this, &frmAudiometria::cmdImprimir_Click);
    picButtons()->setFixedHeight(twipsToPixels(510, logicalDpiY()));
    // The stretch goes in first, and the position of the quit button is asked for afterwards, so
    // the index already counts the stretch. With a layout of another kind the button would simply
    // not be placed in it.
    if (auto *strip = qobject_cast<QHBoxLayout *>(picButtons()->layout())) {
        strip->insertStretch(0, 1);
        strip->insertWidget(strip->indexOf(cmdQuit()), m_cmdImprimir);
    }

    // Tells DocumentoExame which boxes hold the company and the employee. The pointers refer to
    // the boxes made above, so this cannot move ahead of the makeText calls.
    Identificacao boxes;
    boxes.codigoEmpresa = m_txt[0];
    boxes.nomeEmpresa = m_txt[1];
    boxes.cnpj = m_txt[2];
    boxes.codigoFuncionario = m_txt[3];
    boxes.nomeFuncionario = m_txt[4];
    boxes.cpf = m_txt[5];
    boxes.nascimento = m_mebDataNasc;
    setIdentificacao(boxes);

    // Slots 32 and 34 hold no line edit: 32 is the opinion, a QPlainTextEdit registered separately
    // below, and 34 is not used by this form. Every walk over m_txt needs this null test.
    for (QLineEdit *e : m_txt) {
        if (e)
            addTextBox(e);
    }
    addTextBox(m_parecer);
    // The birth date has the window's keys alone: Esc there cancels, or closes when nothing is open.
    m_mebDataNasc->installEventFilter(this);

    // The tab order: the identification, the doctor, each ear's thresholds, ticks and findings, the opinion,
    // the buttons, then the exam type, the interval, the lists and their "+".
    QList<QWidget *> order{m_txt[0], m_txt[1], m_txt[2], m_txt[3], m_txt[4], m_txt[5], m_mebDataNasc, m_txt[33],
                           m_txt[35], listMedicos()};
    // Follows the order of limiares(), not the box numbers, so Tab moves from the lowest to the
    // highest frequency, first by air and then by bone.
    for (int ear = 0; ear < 2; ++ear) {
        for (int k = 0; k < 13; ++k)
            order << m_txt[limiares().at(ear * 13 + k).index];
        for (int k = 0; k < 4; ++k)
            order << m_chk[ear * 4 + k];
        for (int k = 0; k < 3; ++k)
            order << m_cmb[ear * 3 + k];
    }
    order << m_parecer << cmdAdd() << cmdUpdate() << cmdDelete() << m_cmdImprimir << cmdQuit() << m_listTipoExame
          << m_opt[0] << m_opt[1] << cboFuncionarioSel() << cboEmpresaSel() << cmdNovoFuncionario() << cmdNovaEmpresa();
    // The "+" were made right behind the button bar, at the start of the window's focus chain. Skipping the
    // controls that take no focus, the chain wraps from its last control straight to the company "+", so
    // setTabOrder finds that pair in order and leaves the "+" at the start; inside the main window, where the
    // chain does not wrap, Tab would never reach it. The bar counts as a stop while the order is set.
    const Qt::FocusPolicy barPolicy = picButtons()->focusPolicy();
    picButtons()->setFocusPolicy(Qt::TabFocus);
    // Each call places one control right behind the one before it, so the pairs have to be linked
    // from first to last.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    // The bar was a stop for the calls above alone; without this step Tab would land on the bar
    // itself.
    picButtons()->setFocusPolicy(barPolicy);

    QStringList columns;
    // The column list comes from the schema, so it follows the table's definition. If the table is
    // not found there, the list stays empty.
    if (const Schema::TableDef *table = Schema::table(QStringLiteral("Atestado_Audiometria")))
        columns = table->columnNames();
    // What the toolbar moves through and its search shows, for every exam; the rest for the one shown.
    setDocumentSource(QStringLiteral("Atestado_Audiometria"), columns, QStringLiteral("id"),
                      {QStringLiteral("id"), QStringLiteral("funcionario_nome"), QStringLiteral("empresa_nome"),
                       QStringLiteral("funcionario_cpf"), QStringLiteral("tipo_exame"), QStringLiteral("data_exame")},
                      QStringLiteral("id"));

    carregaListas();
    // Gives a newly opened form its defaults, such as "Normal" findings and the 12-month interval.
    // Inside a constructor the virtual call runs this class's version, even for a derived form.
    ClearFields();
}

frmAudiometria::~frmAudiometria() = default;

// ---- building ----

QLineEdit *frmAudiometria::makeText(int index, int maxLength, QWidget *parent)
{
    // Makes one numbered box, enters it in m_txt and leaves its placement to the caller.
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    // Zero means no limit of its own; the thresholds use it and keep the default of QLineEdit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    // The identification comes from the registries: codes, names and the CNPJ are not typed.
    if (index <= 4)
        e->setReadOnly(true);
    // Registry data stands out in tooltip colours. Text and background are set together, so they
    // stay readable under any system theme. The CPF, box 5, has these colours too but can be typed
    // in, since the read-only rule stops at 4.
    if (index == 1 || index == 2 || index == 4 || index == 5) {
        QPalette palette = e->palette();
        palette.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
        palette.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
        e->setPalette(palette);
    }
    // From here on the box is cleared, locked and read through m_txt. A second call with the same
    // index would replace the pointer and leave the first box out of all that.
    m_txt[index] = e;
    return e;
}

// Numbers the captions in order of creation, so "Empresa:" is lblLabels_0 and the "CNPJ:" after it
// lblLabels_1; a caption added in between renumbers those behind it. Being in m_labels is what
// makes LockedFields grey a caption along with the controls.
QLabel *frmAudiometria::makeLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("lblLabels_%1").arg(m_labels.size()));
    m_labels << l;
    return l;
}

// Builds the frame of one ear and fills that ear's part of m_txt, m_chk and m_cmb. The constructor
// has to call it for both ears before it sets the tab order, which reads all of those slots.
QWidget *frmAudiometria::buildOrelha(bool esquerda, QWidget *parent)
{
    auto *frame = new QGroupBox(esquerda ? QStringLiteral("Medição Orelha Esquerda:") : QStringLiteral("Medição Orelha Direita:"),
                                parent);
    frame->setObjectName(esquerda ? QStringLiteral("fraOrelhaEsquerda") : QStringLiteral("fraOrelhaDireita"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(4);
    // The factor behind each index in this method: 0 for the left ear, 1 for the right, as in
    // WriteFields and fieldsToRow.
    const int ear = esquerda ? 0 : 1;

    // The thresholds under their frequency headings; the row captions keep their whole width.
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(2);
    g->setVerticalSpacing(2);
    g->addWidget(makeLabel(QStringLiteral("Frequência:"), frame), 0, 0);
    for (int f = 0; f < 8; ++f) {
        QLabel *heading = makeLabel(QString::fromLatin1(Frequencias[f]), frame);
        heading->setAlignment(Qt::AlignCenter);
        g->addWidget(heading, 0, 1 + f);
    }
    g->addWidget(makeLabel(QStringLiteral("Via Aérea:"), frame), 1, 0);
    g->addWidget(makeLabel(QStringLiteral("Via Óssea:"), frame), 2, 0);
    // Heading f stands in column 1 + f, and an air box k in the same column. Bone has no 250
    // threshold, so k = 8 goes to column 2 under "500" and k = 12 to column 6 under "4k".
    for (int k = 0; k < 13; ++k) {
        const Limiar &l = limiares().at(ear * 13 + k);
        QLineEdit *box = makeText(l.index, 0, frame);
        box->setAlignment(Qt::AlignCenter);
        // An explicit minimum replaces the wider one a line edit asks for by itself, so eight
        // boxes and a caption can fit in half the window.
        box->setMinimumWidth(10);
        // The bone row starts under "500".
        if (k < 8)
            g->addWidget(box, 1, 1 + k);
        else
            g->addWidget(box, 2, 2 + (k - 8));
    }
    for (int c = 1; c <= 8; ++c)
        g->setColumnStretch(c, 1);
    column->addLayout(g);

    auto *t = new QGridLayout;
    t->setVerticalSpacing(2);
    // The captions must keep the order of Marcas, because box and column are matched by position.
    const char *const ticks[] = {"Cerumem", "Já fez remoção cerumem", "Passado Otológico", "Dores no ovido recente"};
    for (int k = 0; k < 4; ++k) {
        auto *box = new QCheckBox(QString::fromUtf8(ticks[k]), frame);
        box->setObjectName(QStringLiteral("chkMedicao_%1").arg(ear * 4 + k));
        m_chk[ear * 4 + k] = box;
        // Fills two columns downwards: 0 and 1 in the first, 2 and 3 in the second.
        t->addWidget(box, k % 2, k / 2);
    }
    column->addLayout(t);

    auto *f = new QGridLayout;
    f->setVerticalSpacing(2);
    // In the order of Achados, which uses the position as the index of the list.
    const char *const findings[] = {"Obstrução Canal Auditivo Externo:", "Alteração na membrana Timpânica:", "Resultado:"};
    for (int k = 0; k < 3; ++k) {
        f->addWidget(makeLabel(QString::fromUtf8(findings[k]), frame), k, 0);
        auto *list = new QComboBox(frame);
        list->setObjectName(QStringLiteral("cmbMedicao_%1").arg(ear * 3 + k));
        // Findings may be free text: fieldsToRow saves the text shown, whether or not it is an
        // entry of the list.
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        list->addItems({Normal, QStringLiteral("Alterado")});
        m_cmb[ear * 3 + k] = list;
        f->addWidget(list, k, 1);
    }
    f->setColumnStretch(1, 1);
    column->addLayout(f);
    column->addStretch(1);
    return frame;
}

// ---- controls by index ----

QLineEdit *frmAudiometria::txtFields(int index) const
{
    // A null result is also possible inside the range, for 32 and 34, so callers have to test the
    // pointer.
    return index >= 0 && index <= 35 ? m_txt[index] : nullptr;
}

// Reads a field by its number whatever kind of control holds it, which lets validateFields and
// fieldsToRow treat the opinion, 32, like the line edits. A number without a control gives an
// empty text.
QString frmAudiometria::fieldText(int index) const
{
    if (index == 32)
        return m_parecer->toPlainText();
    QLineEdit *e = txtFields(index);
    return e ? e->text() : QString();
}

// The counterpart of fieldText: 32 goes to the opinion, and a number without a control is ignored.
void frmAudiometria::setFieldText(int index, const QString &text)
{
    if (index == 32)
        m_parecer->setPlainText(text);
    else if (QLineEdit *e = txtFields(index))
        e->setText(text);
}

// The left ear has 0 to 3 and the right ear 4 to 7; outside that range the result is null.
QCheckBox *frmAudiometria::chkMedicao(int index) const
{
    return index >= 0 && index < 8 ? m_chk[index] : nullptr;
}

// The left ear has 0 to 2 and the right ear 3 to 5; outside that range the result is null.
QComboBox *frmAudiometria::cmbMedicao(int index) const
{
    return index >= 0 && index < 6 ? m_cmb[index] : nullptr;
}

// 0 is the 6-month interval and 1 the 12-month one; other numbers give null.
QRadioButton *frmAudiometria::Option1(int index) const
{
    return index >= 0 && index < 2 ? m_opt[index] : nullptr;
}

// ---- the record form's members ----

void frmAudiometria::LockedFields(bool editable)
{
    // Despite the method's name, true unlocks: the flag goes straight to setEnabled. The button
    // bar, with the print button, is not touched here.
    for (QLineEdit *e : m_txt) {
        if (e)
            e->setEnabled(editable);
    }
    m_parecer->setEnabled(editable);
    for (QLabel *l : std::as_const(m_labels))
        l->setEnabled(editable);
    for (QComboBox *c : m_cmb)
        c->setEnabled(editable);
    for (QCheckBox *c : m_chk)
        c->setEnabled(editable);
    for (QRadioButton *o : m_opt)
        o->setEnabled(editable);
    // The controls are of different classes, so the list names QWidget pointers as its type; the
    // compiler could not deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{m_mebDataNasc, listMedicos(), m_listTipoExame, cboEmpresaSel(),
                                                       cboFuncionarioSel(), cmdNovaEmpresa(), cmdNovoFuncionario()})
        w->setEnabled(editable);
}

// Also the first step of WriteFields, so what is set here is what a Null column shows.
void frmAudiometria::ClearFields()
{
    for (QLineEdit *e : m_txt) {
        if (e)
            e->clear();
    }
    m_parecer->clear();
    for (QCheckBox *c : m_chk)
        c->setChecked(false);
    // Changes the text without touching the selected entry. That is enough, because an editable
    // list returns its text as currentText(), which is what fieldsToRow saves.
    for (QComboBox *c : m_cmb)
        c->setEditText(Normal);
    // One of the two intervals is always checked, so clearing means going back to the second, 12
    // months.
    m_opt[1]->setChecked(true);
    m_mebDataNasc->clear();
    esvaziaEscolhas();
}

// Shows the current row. It clears first, so nothing of the previous exam remains in a box whose
// column is Null, and with no current row the form simply stays cleared.
void frmAudiometria::WriteFields()
{
    ClearFields();
    const auto rs = recordset();
    if (!rs || !rs->hasCurrent())
        return;
    const Recordset &r = *rs;
    const auto value = [&r](const char *column) { return r.value(QString::fromLatin1(column)); };
    // Each step by itself: a Null column, or a value its control cannot take, leaves the control cleared.
    const auto step = [](auto fn) { ignoringErrors(fn); };

    for (const Column &c : Identidade) {
        step([&] {
            const QVariant v = value(c.name);
            if (Values::isNull(v))
                return;
            // The two codes, boxes 0 and 3, go through plainCode, since they are read back as
            // numbers by codigo() on saving and on Enter.
            m_txt[c.index]->setText(c.index == 0 || c.index == 3 ? plainCode(v) : Values::text(v));
        });
    }
    step([&] {
        const QString d = dateText(value("funcionario_datanasc"));
        if (!d.isEmpty())
            m_mebDataNasc->setText(d);
    });
    // The list is set before the doctor is looked up, and both share one step: if the list refuses
    // the value, the lookup is skipped too.
    step([&] {
        const QVariant medico = value("medico_codigo");
        if (Values::isNull(medico))
            return;
        listMedicos()->setBoundValue(medico);
        if (const auto code = codigo(medico))
            PesquisaMedico(*code);
    });
    for (const Column &c : {Column{33, "funcionario_setor"}, Column{35, "funcionario_funcao"}}) {
        step([&] {
            const QVariant v = value(c.name);
            if (!Values::isNull(v))
                m_txt[c.index]->setText(Values::text(v));
        });
    }
    step([&] {
        const QVariant v = value("tipo_exame");
        if (!Values::isNull(v))
            m_listTipoExame->setEditText(Values::text(v));
    });
    // Thresholds, ticks and findings of one ear at a time; the prefix is used for the last two,
    // while limiares() already holds complete column names.
    for (int ear = 0; ear < 2; ++ear) {
        const QString prefix = ear == 0 ? QStringLiteral("oe_") : QStringLiteral("od_");
        for (int k = 0; k < 13; ++k) {
            const Limiar &l = limiares().at(ear * 13 + k);
            step([&] {
                const QVariant v = value(l.column);
                if (Values::isNull(v))
                    return;
                // A numeric value is written in the Brazilian format; a stored text that is no
                // number is shown as it stands, and validateFields will refuse it on the next
                // save.
                bool ok = false;
                const double d = v.toDouble(&ok);
                m_txt[l.index]->setText(ok ? BrFormat::number(d) : Values::text(v));
            });
        }
        for (const Column &c : Marcas) {
            step([&] {
                const QVariant v = r.value(prefix + QString::fromLatin1(c.name));
                bool ok = false;
                const int tick = v.toInt(&ok);
                // Only 1 is ticked: a yes/no column's -1 is a value the box cannot take.
                m_chk[ear * 4 + c.index]->setChecked(!Values::isNull(v) && ok && tick == 1);
            });
        }
        for (const Column &c : Achados) {
            step([&] {
                const QVariant v = r.value(prefix + QString::fromLatin1(c.name));
                if (!Values::isNull(v))
                    m_cmb[ear * 3 + c.index]->setEditText(Values::text(v));
            });
        }
    }
    step([&] {
        const QVariant v = value("parecer_audiologico");
        if (!Values::isNull(v))
            m_parecer->setPlainText(Values::text(v));
    });
    // Anything other than "6 Meses", Null included, selects the second button. fieldsToRow stores
    // that choice as "1 Ano", not as the button's caption, and it comes back here through this
    // default.
    step([&] {
        const QVariant v = value("proximo_exame");
        const bool seis = !Values::isNull(v) && Values::text(v).trimmed() == QLatin1String("6 Meses");
        m_opt[seis ? 0 : 1]->setChecked(true);
    });

    // Comes last, when the company and employee boxes already hold the values of the row.
    mostraEscolhidos();
}

// Checks from top to bottom and stops at the first refusal, so the user sees one message at a
// time. fieldsToRow relies on the last two checks: it stores numbers and a date without testing
// them again.
bool frmAudiometria::validateFields()
{
    // Shows the message first and moves the focus once it is closed, then returns false so that a
    // check can refuse in a single statement.
    const auto refuse = [](const QString &text, QWidget *focus, MsgIcon icon = MsgIcon::None,
                           const QString &title = QString()) {
        msgBox(text, MsgButtons::Ok, icon, title);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // Spaces alone count as blank. This holds for the opinion as well, since fieldText covers 32.
    const auto blank = [this](int index) { return fieldText(index).trimmed().isEmpty(); };
    if (listMedicos()->currentText().isEmpty())
        return refuse(QStringLiteral("O campo 'Médico' não pode ficar vazio!"), listMedicos());
    // The code box decides, but it is read-only, so the focus goes to the list where a company can
    // be chosen. The employee below is handled alike.
    if (blank(0))
        return refuse(QStringLiteral("O campo 'Empresa'não pode ficar vazio!"), cboEmpresaSel());
    if (blank(3))
        return refuse(QStringLiteral("O campo 'funcionário' não pode ficar vazio!"), cboFuncionarioSel());
    if (blank(5))
        return refuse(QStringLiteral("O campo 'CPF' não pode ficar vazio!"), m_txt[5]);
    if (m_listTipoExame->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("Você precisa selecionar o tipo de exame!"), m_listTipoExame, MsgIcon::Information,
                      QStringLiteral("Atenção!"));
    if (blank(32))
        return refuse(QStringLiteral("Você precisa informar o parecer audiológico!"), m_parecer);
    // A threshold or birth date that cannot be stored is refused, rather than left out of the save while
    // the screen shows it: the printed audiogram would otherwise disagree with what the operator sees.
    for (const Limiar &l : limiares()) {
        // A blank threshold is allowed and means not measured; it is saved as Null. The message
        // names ear, path and frequency, for example "Orelha Direita - Via Óssea 500", because the
        // boxes have no caption of their own.
        if (!blank(l.index) && !numero(fieldText(l.index)))
            return refuse(QStringLiteral("O campo '") + QString::fromUtf8(l.orelha) + QStringLiteral(" - ")
                              + QString::fromUtf8(l.via) + QLatin1Char(' ') + QString::fromLatin1(l.frequencia)
                              + QStringLiteral("' deve conter um número!"),
                          m_txt[l.index]);
    }
    // The helper has three outcomes: no value for a blank box, which is accepted, a valid date,
    // and an invalid date, which is refused here.
    if (const auto nascimento = dataDaCaixa(m_mebDataNasc); nascimento && !nascimento->isValid())
        return refuse(QStringLiteral("O campo 'Nasc.' deve conter uma data válida!"), m_mebDataNasc);
    return true;
}

// Copies the controls into the row it is given and leaves storing it to the caller. It expects
// validateFields to have passed. Each call also sets data_exame to the current day, replacing the
// date the row had.
void frmAudiometria::fieldsToRow(Recordset &rs)
{
    const auto set = [&rs](const QString &column, const QVariant &value) { rs.setValue(column, value); };
    for (const Column &c : Identidade) {
        // Codes are stored as numbers, or as Null when the box holds none; the names, CNPJ and CPF
        // are stored as text, even when empty.
        if (c.index == 0 || c.index == 3) {
            const auto code = codigo(fieldText(c.index));
            set(QString::fromLatin1(c.name), code ? QVariant(*code) : QVariant());
        } else {
            set(QString::fromLatin1(c.name), fieldText(c.index));
        }
    }
    set(QStringLiteral("medico_codigo"), listMedicos()->boundValue());
    set(QStringLiteral("funcionario_setor"), fieldText(33));
    set(QStringLiteral("funcionario_funcao"), fieldText(35));
    // A blank date box stores no date: an exam whose birth date was erased must not keep the old one.
    const auto nascimento = dataDaCaixa(m_mebDataNasc);
    set(QStringLiteral("funcionario_datanasc"), nascimento ? QVariant(*nascimento) : QVariant());
    set(QStringLiteral("tipo_exame"), m_listTipoExame->currentText().left(15));
    // Mirrors the loop in WriteFields: the same tables and the same index arithmetic, so a change
    // on one side has to be made on the other.
    for (int ear = 0; ear < 2; ++ear) {
        const QString prefix = ear == 0 ? QStringLiteral("oe_") : QStringLiteral("od_");
        for (int k = 0; k < 13; ++k) {
            const Limiar &l = limiares().at(ear * 13 + k);
            // An erased threshold is erased in the row too, so the audiogram does not draw it.
            const auto n = numero(fieldText(l.index));
            set(QString::fromLatin1(l.column), n ? QVariant(*n) : QVariant());
        }
        // Ticks are written as 1 and 0, and WriteFields shows a tick for 1 alone; another value
        // for "yes" would come back unticked.
        for (const Column &c : Marcas)
            set(prefix + QString::fromLatin1(c.name), m_chk[ear * 4 + c.index]->isChecked() ? 1 : 0);
        for (const Column &c : Achados)
            set(prefix + QString::fromLatin1(c.name), m_cmb[ear * 3 + c.index]->currentText());
    }
    set(QStringLiteral("parecer_audiologico"), fieldText(32));
    set(QStringLiteral("data_exame"), Clock::today());
    set(QStringLiteral("proximo_exame"), m_opt[0]->isChecked() ? QStringLiteral("6 Meses") : QStringLiteral("1 Ano"));
}

// A new exam starts with the choice of the company; an existing one already has its company and
// employee, so editing starts at the doctor.
void frmAudiometria::focusFirstField(bool adding)
{
    if (adding)
        cboEmpresaSel()->setFocus(Qt::OtherFocusReason);
    else
        listMedicos()->setFocus(Qt::OtherFocusReason);
}

// Loads the employee or the company whose code stands in the box. Text that gives no code does
// nothing, with no message.
void frmAudiometria::txtFields_KeyPress_Enter(int index)
{
    const auto code = codigo(fieldText(index));
    if (!code)
        return;
    if (index == 3)
        CarregaFuncionario(*code);
    else if (index == 0)
        CarregaEmpresa(*code);
}

bool frmAudiometria::eventFilter(QObject *watched, QEvent *event)
{
    // The key is not consumed: after the lookup, Enter still reaches the handling in
    // DocumentoExame like every other key. Return and the keypad's Enter are separate keys in Qt,
    // so both are tested.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_txt[0])
                txtFields_KeyPress_Enter(0);
            else if (watched == m_txt[3])
                txtFields_KeyPress_Enter(3);
        }
    }
    return DocumentoExame::eventFilter(watched, event);
}

// ---- refreshers ----

void frmAudiometria::AtualizaComboEmpresaAudiometria(qint32 codigo)
{
    // Inside this method the parameter hides the codigo() function used elsewhere in the class.
    // The employee's refresher below has the same name clash.
    atualizaComboEmpresa(codigo);
}

void frmAudiometria::AtualizaComboFuncionarioAudiometria(qint32 codigo)
{
    atualizaComboFuncionario(codigo);
}

// Reloads the form and then prints the current exam. The recordset is fetched after Form_Load, so
// that id and doctor are both read from the state it leaves.
void frmAudiometria::cmdImprimir_Click()
{
    Form_Load();
    const auto rs = recordset();
    // Stays empty when there is no current row or the row is still being added, and is passed on
    // in that state; ImprimeAudiometria has to deal with an exam that has no id.
    QVariant id;
    if (rs && rs->hasCurrent() && rs->editMode() != Recordset::EditMode::Add)
        id = rs->value(QStringLiteral("id"));
    ImprimeAudiometria(this, id, listMedicos()->boundValue(), logomarca());
}

} // namespace talvora
