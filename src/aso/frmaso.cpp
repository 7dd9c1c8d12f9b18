/*
 * Edits, checks, saves and prints one occupational health certificate (ASO) on a tabbed form. The
 * builders put every control into an array under a fixed index, and the index and column tables
 * below tie those indexes to columns of the ASO row: WriteFields copies the current row to the
 * screen through them and fieldsToRow copies the screen back. The eight complementary exams live
 * in hidden text and date boxes, and the grid is only a view rebuilt from them. Leaving a box,
 * picking a company or employee, or returning from the search window fills dependent boxes.
 * Printing reads the saved row again and adds some values from the screen.
 */
#include "aso/frmaso.h"
#include "aso/frmexamecomplementar.h"
#include "aso/rptaso.h"

#include "common/boundchooser.h"
#include "common/datacontrol.h"
#include "common/gridcolours.h"
#include "common/maskedbox.h"
#include "common/navigation.h"
#include "common/searchhandoff.h"
#include "common/windowregistry.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/values.h"
#include "registries/clinic/clinicrecord.h"
#include "foundation/principal.h"
#include "platform/database.h"
#include "shell/preview_crystal.h"
#include "shell/menucommands.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QEvent>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>

namespace talvora {

namespace {

// Runs fn and drops an AppError; other exceptions still pass through. Whatever follows the failing
// call inside fn is skipped, so callers wrap small steps, often a single column, and one
// unreadable value leaves the rest of the form filled.
template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

// Ties a control's index to a text. In the tables below the text is a column of the ASO row;
// buildTabs also uses the type for captions.
struct Column
{
    // Which array the index belongs to depends on the table: text boxes for the Texts tables,
    // check boxes for the Flags tables.
    int index;
    const char *name;
};

// The risk descriptions and the boxes beside them.
struct RiskPair
{
    // Index of the text box with the description, as taken by fieldText.
    int description;
    // Index of the tick box in m_chkRiscos.
    int box;
};
// The order here is also the order of the rows on the risks page. Boxes 3 and 6 have no
// description, so they are absent and the rules that link a text to its tick do not touch them.
const RiskPair RiskPairs[] = {{17, 0}, {28, 2}, {29, 4}, {30, 5}, {31, 1}, {34, 7}};

// Columns shown in text boxes, in the order a row is shown.
const Column IdentityTexts[] = {{14, "empresa_codigo"}, {12, "empresa_nome"}, {32, "empresa_cnpj"},
                                {10, "funcionario_codigo"}, {13, "funcionario_nome"}, {11, "documento"}};
// Kept apart from the identity texts because the department and function are the operator's:
// clearing the employee leaves them in place.
const Column JobTexts[] = {{15, "setor"}, {1, "funcao"}};
// Box 6, which asks for all risks to be printed blank, has no column here. It is not saved and
// comes back unticked whenever the form is refilled.
const Column RiskFlags[] = {{0, "agentes_fisicos"}, {1, "riscos_acidentes"}, {2, "agentes_quimicos"},
                            {3, "ausencia_riscos"}, {4, "agentes_biologicos"}, {5, "riscos_ergonomicos"},
                            {7, "riscos_psico"}};
// These columns hold the text "1" or "0", whereas the risk columns are written as the numbers 1
// and 0. Reading and writing therefore go through their own loops.
const Column ExamFlags[] = {{0, "coluna"}, {1, "mmss"}, {2, "mmii"}, {3, "equilibrio"},
                            {4, "tremor"}, {5, "circulatorio"}, {6, "exame_branco"}};
// Indexes 25 and 27 are memos and not line edits, so this table must be walked with fieldText and
// setFieldText; going straight to m_txt would miss them.
const Column PhysicalTexts[] = {{18, "peso"}, {19, "altura"}, {20, "PA"}, {21, "FC"}, {22, "segmento_cefalico"},
                                {23, "pulmao"}, {24, "coracao"}, {26, "abdomen"}, {25, "historia_ocupacional"},
                                {27, "conclusao"}};
// The same six boxes as in RiskPairs, here with their columns. A new described risk needs an entry
// in both tables, in RiskFlags, and in the lists of indexes inside CarregaRiscosEmpresa and
// btImprimirASO_Click.
const Column RiskTexts[] = {{17, "desc_fisicos"}, {28, "desc_quimicos"}, {29, "desc_biologicos"},
                            {30, "desc_ergonomicos"}, {31, "desc_acidentes"}, {34, "desc_psico"}};

// How much each text box accepts, never more than its column holds, so that nothing typed is cut or
// refused at the save; a box not listed takes any length.
struct Limit
{
    // Index of the text box, as in the Texts tables.
    int index;
    int maxLength;
};
// Box 16, the fee, is not listed and is checked as a number at the save instead. Boxes 0, 10 and
// 14 get their lengths where they are built, and the memos 25 and 27 apply their 250 characters in
// their own handler.
const Limit Limits[] = {{1, 150},  {2, 100},  {3, 100},  {4, 100},  {5, 100},  {6, 100},  {7, 100},
                        {8, 100},  {9, 100},  {11, 20},  {12, 150}, {13, 100}, {15, 50},  {17, 250},
                        {18, 10},  {19, 10},  {20, 10},  {21, 10},  {22, 150}, {23, 150}, {24, 150},
                        {25, 250}, {26, 150}, {27, 250}, {28, 250}, {29, 250}, {30, 250}, {31, 250},
                        {32, 20},  {33, 30},  {34, 250}};

// Finds the length by a plain search through Limits: limitOf(12) gives 150, while limitOf(16)
// finds no entry and gives 32767, which is QLineEdit's own default.
int limitOf(int index)
{
    for (const Limit &l : Limits) {
        if (l.index == index)
            return l.maxLength;
    }
    return 32767;
}

// Goes by the type of the value and not by its content: a date stored as text, or a Null without a
// date type, gives empty text. Callers read empty text as "no date" and leave the box cleared.
QString dateText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return BrFormat::date(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return BrFormat::date(v.toDateTime().date());
    return QString();
}

// Drops leading zeros and other number formatting: "00042" becomes "42". A value that does not
// read as a whole number, such as "12A", is shown as it stands.
QString plainCode(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? QString::number(n) : v.toString();
}

// A code given as text or number, when it reads as one.
std::optional<double> numeric(const QVariant &v)
{
    // Null is turned away first, so that a missing code is not mistaken for one that reads as a
    // number.
    if (Values::isNull(v))
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// A code given as text or number, when it is a whole number that fits 32 bits: what the lookups bind.
std::optional<qint32> wholeCode(const QVariant &v)
{
    const auto d = numeric(v);
    // The range is checked before the cast, because converting a double that does not fit into an
    // integer is undefined in C++. "12.0" passes as 12; "12.5" fails on the floor test and
    // "3000000000" on the range.
    if (!d || *d != std::floor(*d) || std::abs(*d) > 2147483647.0)
        return std::nullopt;
    return qint32(*d);
}

// The Gregorian rule: 2024 and 2000 are leap years, 1900 and 2023 are not. idadeEm needs it for
// birthdays on 29 February.
bool isLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

} // namespace

// The order matters. The builders must run first, because the connections, event filters, Tab
// order and ClearFields below all use the pointers they store. The lists of companies and doctors
// are filled next, and ClearFields then brings the form to its empty state with the first page in
// front.
frmASO::frmASO(QWidget *parent) : FormularioDocumento(parent)
{
    setObjectName(QStringLiteral("frmASO"));
    setWindowTitle(QStringLiteral("Atestado de saúde ocupacional - ASO"));
    // Without a certificate the question comes first, and then the error of the missing row.
    setPerguntaAntesDeFalharExclusao(true);

    // Only the tabs get a stretch factor, so spare height goes to them while the identification,
    // result and footer keep the height they need.
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(buildIdentificacao());
    layout->addWidget(buildTabs(), 1);
    layout->addWidget(buildResultado());
    layout->addWidget(buildRodape());

    // The row of buttons: the event at the left, the record's buttons and the prints at the right.
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, picButtons());
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_cmdGerarXMLESocial = button("cmdGerarXMLESocial", QStringLiteral("Gerar XML eSocial"));
    m_cmdFichaClinica = button("cmdFicha_Clinica", QStringLiteral("&Ficha Clínica"));
    m_btImprimirASO = button("btImprimirASO", QStringLiteral("&Imprimir ASO"));
    if (auto *strip = qobject_cast<QHBoxLayout *>(picButtons()->layout())) {
        strip->insertWidget(0, m_cmdGerarXMLESocial);
        strip->insertStretch(1, 1);
        // Looked up after the two insertions at the left, which shift every later position. With
        // the quit button then at 5, the clinical record button takes 5 and pushes quit to 6, and
        // the print button takes 6, which leaves quit last at 7.
        const int quit = strip->indexOf(cmdQuit());
        strip->insertWidget(quit, m_cmdFichaClinica);
        strip->insertWidget(quit + 1, m_btImprimirASO);
    }
    connect(m_cmdAdicionarExame, &QPushButton::clicked, this, &frmASO::cmdAdicionarExame_Click);
    connect(m_cmdExcluirExame, &QPushButton::clicked, this, &frmASO::cmdExcluirExame_Click);
    connect(m_cmdPesquisaEmpresa, &QPushButton::clicked, this, &frmASO::cmdPesquisaEmpresa_Click);
    connect(m_cmdPesquisaFuncionario, &QPushButton::clicked, this, &frmASO::cmdPesquisaFuncionario_Click);
    // Of the ten date boxes only the birth date has a rule for being left, the age, so it is the
    // only one watched here.
    m_mask[8]->installEventFilter(this);
    connect(m_btImprimirASO, &QPushButton::clicked, this, &frmASO::btImprimirASO_Click);
    connect(m_cmdFichaClinica, &QPushButton::clicked, this, &frmASO::cmdFicha_Clinica_Click);
    connect(m_cmdGerarXMLESocial, &QPushButton::clicked, this, &frmASO::cmdGerarXMLESocial_Click);

    QStringList columns;
    // Without a definition of the ASO table the column list stays empty and is handed on as such.
    if (const Schema::TableDef *aso = Schema::table(QStringLiteral("ASO")))
        columns = aso->columnNames();
    // What the toolbar moves through and searches, for every certificate; the rest for the one shown. The
    // stored eSocial events are the eSocial windows' to read.
    setDocumentSource(QStringLiteral("ASO"), columns, QStringLiteral("id"),
                      {QStringLiteral("id"), QStringLiteral("funcionario_nome"), QStringLiteral("empresa_nome"),
                       QStringLiteral("documento"), QStringLiteral("data_exame")},
                      QStringLiteral("data_exame NULLS FIRST, id"),
                      {QStringLiteral("xml_enviado"), QStringLiteral("xml_retorno")});
    setFirstField(m_listMedicos);

    // The filter lets eventFilter see a box being left. Entries without a line edit, such as the
    // memos' indexes, are skipped.
    for (int i = 0; i < TextCount; ++i) {
        if (QLineEdit *e = m_txt[i]) {
            installTextKeys(e);
            addEscClosingBox(e);
            e->installEventFilter(this);
        }
    }
    // The memos are not line edits, so they are not in m_txt and need their own pass; being
    // watched gives them the same leaving rule as the text boxes.
    for (QPlainTextEdit *memo : {m_memo25, m_memo27}) {
        addEscClosingBox(memo);
        memo->installEventFilter(this);
    }
    for (QLineEdit *e : m_mask) {
        installTextKeys(e);
        addEscClosingBox(e);
    }

    // The order Tab follows: the fields an operator fills for every certificate first.
    QList<QWidget *> order{m_listMedicos, m_txt[32], m_txt[15], m_txt[11], m_mask[8], m_txt[1]};
    // The options lie in two columns with the even numbers at the left, so this order goes down
    // the left column and then down the right one.
    for (int i : {0, 2, 4, 1, 3, 5})
        order << m_optExames[i];
    for (int i : {0, 2, 4, 5, 1, 3})
        order << m_chkRiscos[i];
    order << m_optApto[0] << m_optApto[1] << m_optApto[2] << m_chkTrabalhoAltura << m_chkTrabalhoConfinado << m_mask[9]
          << m_txt[33] << m_txt[16] << m_chkPago;
    for (int i : {17, 28, 29, 30, 31, 34})
        order << m_txt[i];
    order << m_chkRiscos[7] << m_chkRiscos[6] << m_grid << m_cmdAdicionarExame << m_cmdExcluirExame;
    for (int i : {18, 19, 20, 21, 22, 23, 24, 26})
        order << m_txt[i];
    for (QCheckBox *c : m_chkExame)
        order << c;
    order << m_memo25 << m_memo27 << cboEmpresaSel() << cmdNovaEmpresa() << cboFuncionarioSel()
          << cmdNovoFuncionario() << m_cmdGerarXMLESocial << cmdAdd() << cmdUpdate() << cmdDelete() << m_cmdFichaClinica
          << m_btImprimirASO << cmdQuit();
    // setTabOrder links just two widgets, so the chain is made pair by pair. A control moves in
    // the Tab order by moving its place in this list.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));

    // Before the set is read, so that showing its first certificate selects the company.
    carregaEmpresas();
    // A failed read leaves the list of doctors empty and the window still opens; validateFields
    // then refuses a save without a doctor.
    ignoringErrors([this] {
        m_listMedicos->fill(QStringLiteral("SELECT CodMedico, Nome FROM Cadastro_Medicos ORDER BY Nome"));
    });
    // Comes after the lists are filled because it also empties the choices and rebuilds the exam
    // grid.
    ClearFields();
    m_tab->setCurrentIndex(0);
}

frmASO::~frmASO() = default;

// ---- building ----

QLineEdit *frmASO::makeText(int index, int maxLength, QWidget *parent)
{
    // Stores the box in m_txt under its index, which is how the column tables, fieldText and the
    // event filter find it. An index must be below TextCount and used once, or the earlier box can
    // no longer be reached. The caller places the box in a layout or hides it.
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    e->setMaxLength(maxLength);
    m_txt[index] = e;
    return e;
}

QLineEdit *frmASO::makeDate(int index, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("MaskEdBox1_%1").arg(index));
    // In a Qt input mask a 9 stands for a digit, and the character after the semicolon fills the
    // places still empty, here a space.
    MaskedBox::setInputMask(e, QStringLiteral("99/99/9999; "));
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 14);
    // Slots 0 to 7 are the dates of the complementary exams, 8 is the birth date and 9 the date of
    // the exam.
    m_mask[index] = e;
    return e;
}

// Builds the doctor, company and employee rows. The names shown come from the choosers, while the
// names saved sit in hidden boxes next to them; code, name and chooser must therefore change
// together.
QWidget *frmASO::buildIdentificacao()
{
    auto *frame = new QGroupBox(QStringLiteral("Identificação:"), body());
    frame->setObjectName(QStringLiteral("fraIdentificacao"));
    auto *g = new QGridLayout(frame);
    g->setContentsMargins(6, 2, 6, 4);
    g->setVerticalSpacing(3);
    // The name takes its number from the labels made so far, by any of the builders. A label added
    // in the middle renumbers those after it. The list also lets LockedFields grey the labels with
    // their boxes.
    const auto label = [this, frame](const QString &text) {
        auto *l = new QLabel(text, frame);
        l->setObjectName(QStringLiteral("lblLabels_%1").arg(m_labels.size()));
        m_labels << l;
        return l;
    };
    // The operator cannot type in a code box: the choosers and the search fill it. It takes focus
    // by click only, so it can be copied from without being a Tab stop. Eleven characters hold any
    // 32-bit number, as in -2147483648.
    const auto codeBox = [this, frame](int index) {
        QLineEdit *e = makeText(index, 11, frame);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 14);
        return e;
    };
    // The search buttons are made hidden, yet the constructor connects them, so their handlers
    // work as soon as one is shown or clicked from code.
    const auto search = [frame](const char *name) {
        auto *b = new QPushButton(QStringLiteral("..."), frame);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setVisible(false);
        return b;
    };

    m_listMedicos = new BoundChooser(frame);
    m_listMedicos->setObjectName(QStringLiteral("listMedicos"));
    g->addWidget(label(QStringLiteral("Médico:")), 0, 0);
    g->addWidget(m_listMedicos, 0, 1, 1, 7);

    // The company: its code, the "+", the list (the hidden name box lies under it) and the CNPJ.
    criaEscolhas(frame);
    auto *empresa = new QHBoxLayout;
    empresa->addWidget(codeBox(14));
    empresa->addWidget(cmdNovaEmpresa());
    empresa->addWidget(cboEmpresaSel(), 1);
    // The name that goes into the row. validateFields and fieldsToRow read this hidden box and not
    // the chooser, so code that changes the company must set it too. Box 13 does the same for the
    // employee.
    makeText(12, limitOf(12), frame)->setVisible(false);
    m_cmdPesquisaEmpresa = search("cmdPesquisaEmpresa");
    g->addWidget(label(QStringLiteral("Empresa:")), 1, 0);
    g->addLayout(empresa, 1, 1, 1, 5);
    g->addWidget(label(QStringLiteral("CNPJ:")), 1, 6);
    g->addWidget(makeText(32, limitOf(32), frame), 1, 7);

    auto *funcionario = new QHBoxLayout;
    funcionario->addWidget(codeBox(10));
    funcionario->addWidget(cmdNovoFuncionario());
    funcionario->addWidget(cboFuncionarioSel(), 1);
    // Handed over here because both code boxes, 14 and 10, exist only from this point on.
    setCaixasDeCodigo(m_txt[14], m_txt[10]);
    makeText(13, limitOf(13), frame)->setVisible(false);
    m_cmdPesquisaFuncionario = search("cmdPesquisaFuncionario");
    g->addWidget(label(QStringLiteral("Funcionário:")), 2, 0);
    g->addLayout(funcionario, 2, 1, 1, 5);
    g->addWidget(label(QStringLiteral("Setor:")), 2, 6);
    g->addWidget(makeText(15, limitOf(15), frame), 2, 7);

    g->addWidget(label(QStringLiteral("CPF:")), 3, 0);
    QLineEdit *cpf = makeText(11, limitOf(11), frame);
    cpf->setFixedWidth(cpf->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000-000")) + 14);
    g->addWidget(cpf, 3, 1);
    g->addWidget(label(QStringLiteral("Nascimento:")), 3, 2);
    g->addWidget(makeDate(8, frame), 3, 3);
    g->addWidget(label(QStringLiteral("Idade:")), 3, 4);
    // The age is worked out from the birth date and has no column. Index 0 keeps it out of the
    // loop in LockedFields, which starts at 1, so it stays disabled even while a certificate is
    // edited.
    QLineEdit *idade = makeText(0, 20, frame);
    idade->setEnabled(false);
    idade->setFocusPolicy(Qt::NoFocus);
    idade->setFixedWidth(idade->fontMetrics().horizontalAdvance(QStringLiteral("000 anos")) + 14);
    g->addWidget(idade, 3, 5);
    g->addWidget(label(QStringLiteral("Função:")), 3, 6);
    g->addWidget(makeText(1, limitOf(1), frame), 3, 7);
    g->setColumnStretch(7, 1);
    return frame;
}

// Builds the five pages and fills the control arrays for exam kinds, risks, complementary exams
// and the physical exam. The pages are numbered in the order they are added, and the constructor
// opens on page 0, the exam kinds.
QWidget *frmASO::buildTabs()
{
    m_tab = new QTabWidget(body());
    m_tab->setObjectName(QStringLiteral("SSTab1"));

    // 0: the exam kinds.
    auto *tipos = new QWidget;
    auto *tl = new QGridLayout(tipos);
    m_grpExames = new QButtonGroup(this);
    const char *const kinds[] = {"Admissional", "Mudança de Risco Ocupacional", "Demissional", "Retorno do Trabalho",
                                 "Periódico", "Outros"};
    // The position in the list is the number stored in tipo_exame, so a caption must keep its
    // place: 4 means "Periódico" in every saved row. On the page, option 3 lands in row 1, column
    // 1 (3 / 2 and 3 % 2).
    for (int i = 0; i < 6; ++i) {
        m_optExames[i] = new QRadioButton(QString::fromUtf8(kinds[i]), tipos);
        m_optExames[i]->setObjectName(QStringLiteral("optExames_%1").arg(i));
        m_grpExames->addButton(m_optExames[i], i);
        tl->addWidget(m_optExames[i], i / 2, i % 2);
    }
    tl->setRowStretch(3, 1);
    m_tab->addTab(tipos, QStringLiteral("Tipos de Exame:"));

    // 1: the occupational risks, six with a description beside them.
    auto *riscos = new QWidget;
    auto *rl = new QGridLayout(riscos);
    rl->setVerticalSpacing(2);
    const char *const risks[] = {"Agentes Físicos:",   "Riscos Acidentes:",   "Agentes Químicos:",
                                 "Ausência de riscos ocupacionais específicos", "Agentes Biológicos:",
                                 "Riscos Ergonômicos:", "Imprimir todos riscos em branco (preencher manualmente).",
                                 "Riscos Psicossociais:"};
    for (int i = 0; i < 8; ++i) {
        m_chkRiscos[i] = new QCheckBox(QString::fromUtf8(risks[i]), riscos);
        m_chkRiscos[i]->setObjectName(QStringLiteral("chkRiscos_%1").arg(i));
        // toggled also fires when code calls setChecked, not just on a click. WriteFields and
        // CarregaRiscosEmpresa have to allow for that, the first by its order of steps and the
        // second with PreenchendoRiscos.
        connect(m_chkRiscos[i], &QCheckBox::toggled, this, [this, i] { chkRiscos_Click(i); });
    }
    int row = 0;
    // The pairs take rows 0 to 5; the two boxes without a description then follow in rows 6 and 7,
    // across both columns.
    for (const RiskPair &p : RiskPairs) {
        rl->addWidget(m_chkRiscos[p.box], row, 0);
        rl->addWidget(makeText(p.description, limitOf(p.description), riscos), row, 1);
        ++row;
    }
    rl->addWidget(m_chkRiscos[3], row++, 0, 1, 2);
    rl->addWidget(m_chkRiscos[6], row++, 0, 1, 2);
    rl->setColumnStretch(1, 1);
    m_tab->addTab(riscos, QStringLiteral("&Riscos Ocupacionais"));

    // 2: the complementary exams, with the eight hidden slots.
    auto *exames = new QWidget;
    auto *el = new QGridLayout(exames);
    m_grid = new QTableWidget(exames);
    m_grid->setObjectName(QStringLiteral("grdExamesComplementares"));
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("Exame"), QStringLiteral("Data")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One exam at a time, its "Exame" and "Data" cells.
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Cells and not whole rows are selectable, so that selectExamRow can leave the number cell out
    // of the highlight.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // A twip is 1/1440 inch, so at 96 dpi the grid is 520 by 140 pixels.
    // CarregaGridExamesComplementares divides this fixed width among the three columns.
    m_grid->setFixedSize(twipsToPixels(7800, logicalDpiX()), twipsToPixels(2100, logicalDpiY()));
    m_grid->verticalHeader()->setMinimumSectionSize(twipsToPixels(200, logicalDpiY()));
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    GridColours::apply(m_grid);
    connect(m_grid, &QTableWidget::cellClicked, this, [this] { grdExamesComplementares_Click(); });
    el->addWidget(m_grid, 0, 0, 3, 1, Qt::AlignTop | Qt::AlignLeft);
    m_cmdAdicionarExame = new QPushButton(QStringLiteral("&Adicionar Exame..."), exames);
    m_cmdAdicionarExame->setObjectName(QStringLiteral("cmdAdicionarExame"));
    m_cmdAdicionarExame->setAutoDefault(false);
    m_cmdExcluirExame = new QPushButton(QStringLiteral("&Excluir Exame"), exames);
    m_cmdExcluirExame->setObjectName(QStringLiteral("cmdExcluirExame"));
    m_cmdExcluirExame->setAutoDefault(false);
    el->addWidget(m_cmdAdicionarExame, 0, 1);
    el->addWidget(m_cmdExcluirExame, 1, 1);
    el->setRowStretch(2, 1);
    el->setColumnStretch(2, 1);
    // Exam k + 1 keeps its description in text box 2 + k and its date in date box k: the first
    // exam uses boxes 2 and 0, the eighth 9 and 7. Elsewhere the exams are counted from 1, and the
    // same boxes are written 1 + k and k - 1.
    for (int k = 0; k < 8; ++k) {
        makeText(2 + k, limitOf(2 + k), exames)->setVisible(false);
        makeDate(k, exames)->setVisible(false);
    }
    m_tab->addTab(exames, QStringLiteral("*Exames Complementares"));

    // 3: the physical exam.
    auto *fisico = new QWidget;
    auto *fl = new QGridLayout(fisico);
    fl->setVerticalSpacing(2);
    const auto caption = [this](const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        l->setObjectName(QStringLiteral("lblLabels_%1").arg(m_labels.size()));
        m_labels << l;
        return l;
    };
    // Here the second member of Column is a caption, not a column name.
    const Column small[] = {{18, "Peso:"}, {19, "Altura:"}, {20, "PA:"}, {21, "FC:"}};
    auto *medidas = new QHBoxLayout;
    for (const Column &c : small) {
        medidas->addWidget(caption(QString::fromUtf8(c.name), fisico));
        QLineEdit *e = makeText(c.index, limitOf(c.index), fisico);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 14);
        medidas->addWidget(e);
    }
    medidas->addStretch(1);
    fl->addLayout(medidas, 0, 0, 1, 3);
    const Column findings[] = {{22, "Segmento Cefálico:"}, {23, "Pulmão:"}, {24, "Coração:"}, {26, "Abdomen:"}};
    int r = 1;
    for (const Column &c : findings) {
        fl->addWidget(caption(QString::fromUtf8(c.name), fisico), r, 0);
        fl->addWidget(makeText(c.index, limitOf(c.index), fisico), r, 1);
        ++r;
    }
    auto *alteracoes = new QVBoxLayout;
    alteracoes->setSpacing(0);
    alteracoes->addWidget(caption(QStringLiteral("Alterações/Presçncias?:"), fisico));
    const char *const exams[] = {"Coluna Total", "MMSS", "MMII", "Equilíbrio", "Tremor", "Aparelho Circulatório",
                                 "Deixar em Branco"};
    // The last box, 6, leaves the whole physical exam blank; chkExame_Click keeps it and the other
    // six from being ticked together.
    for (int i = 0; i < 7; ++i) {
        m_chkExame[i] = new QCheckBox(QString::fromUtf8(exams[i]), fisico);
        m_chkExame[i]->setObjectName(QStringLiteral("chkExame_%1").arg(i));
        connect(m_chkExame[i], &QCheckBox::toggled, this, [this, i] { chkExame_Click(i); });
        alteracoes->addWidget(m_chkExame[i]);
    }
    QFont bold = m_chkExame[6]->font();
    bold.setBold(true);
    m_chkExame[6]->setFont(bold);
    fl->addLayout(alteracoes, 0, 2, 6, 1);
    fl->setColumnStretch(1, 1);
    fl->setRowStretch(5, 1);
    m_tab->addTab(fisico, QStringLiteral("Exame Físico"));

    // 4: the history and the conclusion.
    auto *historia = new QWidget;
    auto *hl = new QGridLayout(historia);
    const auto memo = [historia](int index) {
        auto *m = new QPlainTextEdit(historia);
        m->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        // Tab moves to the next control instead of typing a tab into the text, which keeps the Tab
        // order of the constructor working through the memos.
        m->setTabChangesFocus(true);
        // At most the column's 250 characters, typed or pasted.
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [m] {
            const QString text = m->toPlainText();
            if (text.size() > 250) {
                // setPlainText would fire textChanged again, so the memo's signals are held while
                // the text is cut. A paste that brings it to 260 characters keeps the first 250,
                // and the caret goes to the end because setPlainText puts it back at the start.
                const QSignalBlocker block(m);
                m->setPlainText(text.left(250));
                m->moveCursor(QTextCursor::End);
            }
        });
        return m;
    };
    m_memo25 = memo(25);
    m_memo27 = memo(27);
    hl->addWidget(caption(QStringLiteral("Historia Ocupacional:"), historia), 0, 0);
    hl->addWidget(m_memo25, 1, 0);
    hl->addWidget(caption(QStringLiteral("Conclusão Diagnóstico:"), historia), 0, 1);
    hl->addWidget(m_memo27, 1, 1);
    m_tab->addTab(historia, QStringLiteral("&Historia/ Conclusão"));
    return m_tab;
}

// The position of an option is its meaning throughout the form: 0 is fit, 1 unfit and 2 left
// blank. WriteFields, fieldsToRow, optApto_Click and the print all rely on these numbers.
QWidget *frmASO::buildResultado()
{
    auto *frame = new QGroupBox(QStringLiteral("Resultado: "), body());
    frame->setObjectName(QStringLiteral("fraResultado"));
    // The options in one row, the two permissions one above the other beside them.
    auto *l = new QGridLayout(frame);
    l->setContentsMargins(6, 0, 6, 0);
    l->setVerticalSpacing(0);
    m_grpApto = new QButtonGroup(this);
    const char *const results[] = {"APTO (a)", "INAPTO (a)", "EM BRANCO"};
    for (int i = 0; i < 3; ++i) {
        m_optApto[i] = new QRadioButton(QString::fromUtf8(results[i]), frame);
        m_optApto[i]->setObjectName(QStringLiteral("optApto_%1").arg(i));
        m_grpApto->addButton(m_optApto[i], i);
        // A change of option fires toggled twice, once for the option going off and once for the
        // one going on; only the second runs the rule.
        connect(m_optApto[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optApto_Click(i);
        });
        l->addWidget(m_optApto[i], 0, i, 2, 1);
    }
    m_chkTrabalhoAltura = new QCheckBox(QStringLiteral("Permissão para trabalho em altura?"), frame);
    m_chkTrabalhoAltura->setObjectName(QStringLiteral("chkTrabalhoAltura"));
    m_chkTrabalhoConfinado = new QCheckBox(QStringLiteral("Permissão para trabalho confinado?"), frame);
    m_chkTrabalhoConfinado->setObjectName(QStringLiteral("chkTrabalhoConfinado"));
    l->addWidget(m_chkTrabalhoAltura, 0, 4);
    l->addWidget(m_chkTrabalhoConfinado, 1, 4);
    l->setColumnMinimumWidth(3, 20);
    l->setColumnStretch(5, 1);
    return frame;
}

// The fee in box 16 takes text of any kind while it is typed; validateFields accepts it only when
// it is blank or reads as an amount.
QWidget *frmASO::buildRodape()
{
    auto *frame = new QGroupBox(body());
    frame->setObjectName(QStringLiteral("fraRodape"));
    auto *l = new QHBoxLayout(frame);
    l->setContentsMargins(6, 2, 6, 2);
    const auto caption = [this, frame](const QString &text) {
        auto *c = new QLabel(text, frame);
        c->setObjectName(QStringLiteral("lblLabels_%1").arg(m_labels.size()));
        m_labels << c;
        return c;
    };
    l->addWidget(caption(QStringLiteral("Data do Exame:")));
    l->addWidget(makeDate(9, frame));
    l->addWidget(caption(QStringLiteral("Local:")));
    l->addWidget(makeText(33, limitOf(33), frame), 1);
    l->addWidget(caption(QStringLiteral("Valor do exame:")));
    QLineEdit *valor = makeText(16, limitOf(16), frame);
    valor->setAlignment(Qt::AlignRight);
    valor->setFixedWidth(valor->fontMetrics().horizontalAdvance(QStringLiteral("000.000,000")) + 14);
    l->addWidget(valor);
    m_chkPago = new QCheckBox(QStringLiteral("Pago?"), frame);
    m_chkPago->setObjectName(QStringLiteral("chkPago"));
    l->addWidget(m_chkPago);
    return frame;
}

// ---- controls by index ----

QLineEdit *frmASO::txtFields(int index) const
{
    // Also null for the memos' indexes 25 and 27, which txtMemo returns; code that may meet either
    // kind should use fieldText and setFieldText.
    return index >= 0 && index < TextCount ? m_txt[index] : nullptr;
}

QPlainTextEdit *frmASO::txtMemo(int index) const
{
    return index == 25 ? m_memo25 : index == 27 ? m_memo27 : nullptr;
}

// Tries the memos before the line edits, so callers can go through the column tables without
// knowing the kind of box. An index with no box reads as empty text.
QString frmASO::fieldText(int index) const
{
    if (QPlainTextEdit *memo = txtMemo(index))
        return memo->toPlainText();
    QLineEdit *e = txtFields(index);
    return e ? e->text() : QString();
}

void frmASO::setFieldText(int index, const QString &text)
{
    if (QPlainTextEdit *memo = txtMemo(index)) {
        // setPlainText drops the undo history and moves the caret, so a memo that already shows
        // the text is left alone.
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    } else if (QLineEdit *e = txtFields(index)) {
        e->setText(text);
    }
}

// Indexes 0 to 7 are exam dates, 8 the birth date and 9 the exam's own date; anything outside the
// range gives null.
QLineEdit *frmASO::MaskEdBox1(int index) const
{
    return index >= 0 && index < DateCount ? m_mask[index] : nullptr;
}

QCheckBox *frmASO::chkRiscos(int index) const
{
    return index >= 0 && index < 8 ? m_chkRiscos[index] : nullptr;
}

QCheckBox *frmASO::chkExame(int index) const
{
    return index >= 0 && index < 7 ? m_chkExame[index] : nullptr;
}

QRadioButton *frmASO::optExames(int index) const
{
    return index >= 0 && index < 6 ? m_optExames[index] : nullptr;
}

QRadioButton *frmASO::optApto(int index) const
{
    return index >= 0 && index < 3 ? m_optApto[index] : nullptr;
}

// ---- the record form's members ----

void frmASO::LockedFields(bool editable)
{
    // Starts at 1 because box 0, the age, is never typed. The memos have no entry in m_txt and
    // follow separately. Disabling a box that has the focus sends the focus elsewhere, a case
    // focoFicaNaJanela must tell apart from the operator leaving it.
    for (int i = 1; i < TextCount; ++i) {
        if (m_txt[i])
            m_txt[i]->setEnabled(editable);
    }
    m_memo25->setEnabled(editable);
    m_memo27->setEnabled(editable);
    for (QWidget *w : std::as_const(m_labels))
        w->setEnabled(editable);
    for (QLineEdit *e : m_mask)
        e->setEnabled(editable);
    for (QCheckBox *c : m_chkExame)
        c->setEnabled(editable);
    for (QRadioButton *o : m_optExames)
        o->setEnabled(editable);
    for (QCheckBox *c : m_chkRiscos)
        c->setEnabled(editable);
    for (QRadioButton *o : m_optApto)
        o->setEnabled(editable);
    // The exam grid is not in the list, so its rows can still be selected while browsing; only the
    // buttons that add and remove exams are locked.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_cmdPesquisaEmpresa, m_cmdPesquisaFuncionario, m_cmdAdicionarExame, m_cmdExcluirExame, m_listMedicos,
             cboEmpresaSel(), cboFuncionarioSel(), cmdNovaEmpresa(), cmdNovoFuncionario(), m_chkTrabalhoAltura,
             m_chkTrabalhoConfinado, m_chkPago})
        w->setEnabled(editable);
}

// Brings the form to the state of an empty certificate. WriteFields starts from it, which is why a
// Null column needs no handling there beyond being skipped.
void frmASO::ClearFields()
{
    for (int i = 0; i < TextCount; ++i)
        setFieldText(i, QString());
    for (QLineEdit *e : m_mask)
        e->clear();
    // An exclusive group keeps one option checked: clearing them all needs it lifted meanwhile.
    m_grpExames->setExclusive(false);
    for (QRadioButton *o : m_optExames)
        o->setChecked(false);
    m_grpExames->setExclusive(true);
    // The descriptions are already empty here, so the rule that runs when a risk is unticked finds
    // nothing left to clear.
    for (QCheckBox *c : m_chkRiscos)
        c->setChecked(false);
    for (QCheckBox *c : m_chkExame)
        c->setChecked(false);
    // An empty certificate starts with the physical exam marked as left blank; ticking any of the
    // other six takes this mark away.
    m_chkExame[6]->setChecked(true);
    m_chkPago->setChecked(false);
    m_chkTrabalhoAltura->setChecked(false);
    m_chkTrabalhoConfinado->setChecked(false);
    esvaziaEscolhas();
    // Comes after the slot boxes are emptied, because the grid is drawn from them; it ends with
    // one blank row.
    CarregaGridExamesComplementares();
}

// Shows the current row, or an empty form when there is none. Each value is read in its own
// guarded step, so a column that fails or is Null leaves its box as ClearFields set it. Some steps
// depend on their order, since ticking a box runs the same rules as a click.
void frmASO::WriteFields()
{
    ClearFields();
    const auto rs = recordset();
    if (!rs || rs->recordCount() == 0 || !rs->hasCurrent())
        return;
    const Recordset &r = *rs;
    const auto value = [&r](const char *column) { return r.value(QString::fromLatin1(column)); };
    const auto text = [&](int index, const char *column) {
        ignoringErrors([&] {
            const QVariant v = value(column);
            if (!Values::isNull(v))
                setFieldText(index, Values::text(v));
        });
    };
    const auto date = [&](int index, const char *column) {
        ignoringErrors([&] {
            const QString d = dateText(value(column));
            if (!d.isEmpty())
                m_mask[index]->setText(d);
        });
    };
    const auto flag = [&](QCheckBox *box, const char *column) {
        ignoringErrors([&] {
            const QVariant v = value(column);
            if (!Values::isNull(v))
                box->setChecked(isTrue(v));
        });
    };

    ignoringErrors([&] {
        const QVariant medico = value("codigo_medico");
        if (!Values::isNull(medico))
            m_listMedicos->setBoundValue(medico);
    });
    for (const Column &c : IdentityTexts) {
        // The codes go through plainCode so that they show as bare numbers, the form fieldsToRow
        // parses back with toInt.
        if (c.index == 14 || c.index == 10) {
            ignoringErrors([&] {
                const QVariant v = value(c.name);
                if (!Values::isNull(v))
                    m_txt[c.index]->setText(plainCode(v));
            });
        } else {
            text(c.index, c.name);
        }
    }
    date(8, "nascimento");
    ignoringErrors([&] {
        const QVariant nascimento = value("nascimento");
        // The age shown is the age today and not on the day of the exam, so an old certificate
        // shows a higher one each year. Without a real date in the column the box stays empty.
        if (nascimento.typeId() == QMetaType::QDate || nascimento.typeId() == QMetaType::QDateTime) {
            const QDate d = nascimento.typeId() == QMetaType::QDate ? nascimento.toDate() : nascimento.toDateTime().date();
            m_txt[0]->setText(QString::number(CalculaIdade(d)) + QStringLiteral(" anos"));
        }
    });
    for (const Column &c : JobTexts)
        text(c.index, c.name);
    ignoringErrors([&] {
        const QVariant tipo = value("tipo_exame");
        bool ok = false;
        const int kind = tipo.toInt(&ok);
        // A Null, unreadable or out-of-range kind leaves all six options off, and validateFields
        // then asks for one before the next save.
        if (!Values::isNull(tipo) && ok && kind >= 0 && kind < 6)
            m_optExames[kind]->setChecked(true);
    });
    // The ticks go before the descriptions further down. Each tick runs chkRiscos_Click, which
    // empties the description of any box still off; with the texts already in place, ticking box 0
    // would wipe text 28 while box 2 was not yet set.
    for (const Column &c : RiskFlags)
        flag(m_chkRiscos[c.index], c.name);
    // Box 6 is ticked at this point. Ticking one of 0 to 5 takes it off, and its own column comes
    // last in the table: a stored "1" there clears the other six, while a Null leaves it as the
    // others made it.
    for (const Column &c : ExamFlags) {
        ignoringErrors([&] {
            const QVariant v = value(c.name);
            if (!Values::isNull(v))
                m_chkExame[c.index]->setChecked(v.toString().trimmed() == QLatin1String("1"));
        });
    }
    for (const Column &c : PhysicalTexts)
        text(c.index, c.name);
    for (const Column &c : RiskTexts)
        text(c.index, c.name);
    ignoringErrors([&] {
        // Unfit is what remains when nothing else holds: a blank result outweighs the fit mark,
        // and a failed read also leaves 1. With resultado_branco at 0 and apto true the result is
        // 0.
        int result = 1;
        try {
            if (isTrue(value("resultado_branco")))
                result = 2;
            else if (isTrue(value("apto")))
                result = 0;
        } catch (const AppError &) {
        }
        m_optApto[result]->setChecked(true);
    });
    // Exam 3 goes from exame3_descricao to text box 4, and in the next loop from exame3_data to
    // date box 2. The column name is held in a variable so that the pointer passed on stays valid
    // during the call.
    for (int k = 1; k <= 8; ++k) {
        const QByteArray column = QStringLiteral("exame%1_descricao").arg(k).toLatin1();
        text(1 + k, column.constData());
    }
    for (int k = 1; k <= 8; ++k) {
        const QByteArray column = QStringLiteral("exame%1_data").arg(k).toLatin1();
        date(k - 1, column.constData());
    }
    date(9, "data_exame");
    ignoringErrors([&] {
        const QVariant v = value("valor_exame");
        if (!Values::isNull(v))
            m_txt[16]->setText(BrFormat::amount(v.toDouble()));
    });
    text(33, "local");
    // Any stored payment date counts as paid. The date itself is not shown, so fieldsToRow takes
    // care not to replace it.
    ignoringErrors([&] { m_chkPago->setChecked(!Values::isNull(value("data_pagamento"))); });
    // Comes after the result is chosen, because choosing the blank option unticks both
    // permissions; set last, the stored values stand.
    flag(m_chkTrabalhoAltura, "trabalho_altura");
    flag(m_chkTrabalhoConfinado, "trabalho_confinado");

    // The stored company and employee chosen on screen without reloading anything from the registries.
    mostraEscolhidos(m_txt[14]->text(), m_txt[10]->text());
    // Needs the eight slots already filled, since the grid takes its rows from them and not from
    // the record.
    CarregaGridExamesComplementares();
}

bool frmASO::UpdateData()
{
    // The message appears only when the base class reports that the save went through; otherwise
    // its false is passed on with no message from here.
    if (!FormularioDocumento::UpdateData())
        return false;
    msgBox(QStringLiteral("ASO salvo com sucesso!"), MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
    return true;
}

// Stops at the first rule that fails, shows its message, puts the focus on the field where one is
// given, and returns false. The order of the checks is therefore the order in which the operator
// meets the messages.
bool frmASO::validateFields()
{
    const auto refuse = [](const QString &text, QWidget *field) {
        msgBox(text);
        if (field)
            field->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // Spaces count as empty, here and in fieldsToRow.
    const auto blank = [this](int index) { return fieldText(index).trimmed().isEmpty(); };
    // The choosers leave these in the name boxes when a code finds nothing: no company or employee chosen.
    const auto chosen = [&](int code, int name, const QString &placeholder) {
        // A code alone is not enough. When company 99 is not found, box 14 still holds 99 and box
        // 12 holds the placeholder text, so the name is compared with it.
        return !blank(code) && !blank(name) && fieldText(name) != placeholder;
    };
    if (m_listMedicos->currentIndex() < 0 || m_listMedicos->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("O campo 'Médico' não pode ficar vazio!"), m_listMedicos);
    if (!chosen(14, 12, EmpresaNaoCadastrada))
        return refuse(QStringLiteral("O campo 'Empresa'não pode ficar vazio!"), cboEmpresaSel());
    if (!chosen(10, 13, FuncionarioNaoEncontrado))
        return refuse(QStringLiteral("O campo 'Nome do funcionário' não pode ficar vazio!"), cboFuncionarioSel());
    if (blank(11))
        return refuse(QStringLiteral("O campo 'CPF' não pode ficar vazio!"), m_txt[11]);
    if (blank(33))
        return refuse(QStringLiteral("O campo 'Local' não pode ficar vazio!"), m_txt[33]);
    if (!BrFormat::parseDate(m_mask[8]->text()))
        return refuse(QStringLiteral("O campo 'Data de Nascimento' está incorreto!"), m_mask[8]);
    if (!BrFormat::parseDate(m_mask[9]->text()))
        return refuse(QStringLiteral("O campo 'Data do Exame' está incorreto!"), m_mask[9]);
    // No field is given to take the focus, because the options may lie on a page that is not in
    // front.
    if (std::none_of(std::begin(m_optExames), std::end(m_optExames), [](QRadioButton *o) { return o->isChecked(); }))
        return refuse(QStringLiteral("Você precisa informar o tipo de exame!"), nullptr);
    // A fee that is no number would otherwise be stored as 0 without a word, and the cash book would show it.
    if (!blank(16) && !BrFormat::parseAmount(fieldText(16)))
        return refuse(QStringLiteral("O campo 'Valor do exame' deve conter um número!"), m_txt[16]);
    return true;
}

// The counterpart of WriteFields, through the same tables, so a column added to a table is both
// shown and saved. Values that cannot be read become Null here without a message; refusing them is
// the task of validateFields.
void frmASO::fieldsToRow(Recordset &rs)
{
    // Blank text is stored as Null, but other text goes in as typed, with any spaces around it.
    const auto textRule = [this](int index) {
        const QString t = fieldText(index);
        return t.trimmed().isEmpty() ? QVariant() : QVariant(t);
    };
    // An incomplete or impossible date is stored as Null. For the dates of the complementary exams
    // that is the outcome, since validateFields checks only boxes 8 and 9.
    const auto dateRule = [this](int index) {
        const auto d = BrFormat::parseDate(m_mask[index]->text());
        return d ? QVariant(*d) : QVariant();
    };
    const auto set = [&rs](const char *column, const QVariant &value) {
        rs.setValue(QString::fromLatin1(column), value);
    };

    set("codigo_medico", m_listMedicos->boundValue());
    for (const Column &c : IdentityTexts) {
        if (c.index == 14 || c.index == 10) {
            // The code boxes hold digits; a code is stored as the number it is.
            bool ok = false;
            // Empty text makes toInt fail, so the column gets Null and not 0.
            const qint32 code = fieldText(c.index).trimmed().toInt(&ok);
            set(c.name, ok ? QVariant(code) : QVariant());
        } else {
            set(c.name, textRule(c.index));
        }
    }
    set("nascimento", dateRule(8));
    for (const Column &c : JobTexts)
        set(c.name, textRule(c.index));
    // With no option chosen the column is not touched at all; validateFields asks for one.
    for (int i = 0; i < 6; ++i) {
        if (m_optExames[i]->isChecked())
            set("tipo_exame", i);
    }
    for (const Column &c : RiskFlags)
        set(c.name, m_chkRiscos[c.index]->isChecked() ? 1 : 0);
    // Text and not a number, matching the comparison with "1" in WriteFields.
    for (const Column &c : ExamFlags)
        set(c.name, m_chkExame[c.index]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (const Column &c : PhysicalTexts)
        set(c.name, textRule(c.index));
    for (const Column &c : RiskTexts)
        set(c.name, textRule(c.index));
    set("apto", m_optApto[0]->isChecked());
    set("resultado_branco", m_optApto[2]->isChecked() ? 1 : 0);
    // All eight slots are written, the empty ones as Null, so an exam removed on screen also
    // leaves the row.
    for (int k = 1; k <= 8; ++k)
        set(QStringLiteral("exame%1_descricao").arg(k).toLatin1().constData(), textRule(1 + k));
    for (int k = 1; k <= 8; ++k)
        set(QStringLiteral("exame%1_data").arg(k).toLatin1().constData(), dateRule(k - 1));
    set("data_exame", dateRule(9));
    set("valor_exame", BrFormat::parseAmount(fieldText(16)).value_or(0.0));
    set("local", fieldText(33));
    // The box shows only whether the certificate is paid: a date already stored (the cash book's settlement)
    // stays while it is ticked, and only a certificate ticked now takes today's.
    if (!m_chkPago->isChecked()) {
        set("data_pagamento", QVariant());
    } else {
        // A row being added has no stored date to keep, so it counts as not paid before and takes
        // today's. With a certificate settled on the 10th and edited on the 20th, the 10th stays;
        // saved once unticked, that date is gone and a later tick stores the day of that save.
        QVariant stored;
        if (rs.editMode() != Recordset::EditMode::Add)
            stored = rs.value(QStringLiteral("data_pagamento"));
        if (Values::isNull(stored))
            set("data_pagamento", Clock::today());
    }
    set("trabalho_altura", m_chkTrabalhoAltura->isChecked() ? 1 : 0);
    set("trabalho_confinado", m_chkTrabalhoConfinado->isChecked() ? 1 : 0);
    // Not wrapped in ignoringErrors: an AppError raised by the lookup goes on to the caller
    // instead of being dropped here.
    const auto coordenador = medicoCoordenador();
    set("med_coordenador", coordenador.first);
    set("med_coordenador_crm", coordenador.second);
}

// Goes from the company code on screen to that company's row, and from the doctor's code there to
// the name and CRM number. A missing link on the way gives the fixed text that there is no
// coordinating doctor, with an empty CRM.
QPair<QString, QString> frmASO::medicoCoordenador() const
{
    const QPair<QString, QString> none{QStringLiteral("Não há médico coordenador"), QString(QLatin1String(""))};
    bool ok = false;
    const qint32 empresa = fieldText(14).trimmed().toInt(&ok);
    if (!ok)
        return none;
    // The company's doctor of this moment, so that a certificate saved again names the current one.
    QSqlQuery company = Database::run(QStringLiteral("SELECT med_coordenador FROM Cadastro WHERE Codigo = ?"), {empresa});
    const QVariant code = Database::next(company) ? Database::readValue(company, 0) : QVariant();
    // Ends the first query before the second one starts, so that its statement does not stay open;
    // the code has already been copied out.
    company.finish();
    const auto medico = numeric(code);
    // Zero and negative codes mean that no doctor is set. The upper limit keeps the cast to 32
    // bits below within range.
    if (!medico || *medico <= 0 || *medico > 2147483647.0)
        return none;
    QSqlQuery doctor = Database::run(QStringLiteral("SELECT nome, CRM FROM Cadastro_Medicos WHERE CodMedico = ?"),
                                     {qint32(*medico)});
    if (!Database::next(doctor))
        return none;
    const QVariant nome = Database::readValue(doctor, 0);
    const QVariant crm = Database::readValue(doctor, 1);
    // A doctor who is found but has no name gives a null name, not the fallback text. A CRM longer
    // than ten characters is cut to its first ten.
    return {Values::isNull(nome) ? QString() : Values::text(nome),
            Values::isNull(crm) ? QString(QLatin1String("")) : Values::text(crm).left(10)};
}

// Fills in what a new certificate most often needs: today as the exam date and the clinic's city
// as the place. If the clinic's record cannot be read the place stays as it was, and
// validateFields asks for it when blank.
void frmASO::novoDefaults()
{
    m_mask[9]->setText(BrFormat::date(Clock::today()));
    ignoringErrors([this] {
        if (const auto clinic = firstClinicRecord())
            m_txt[33]->setText(clinic->cidade);
    });
}

void frmASO::focusFirstField(bool adding)
{
    // A new certificate starts at the doctor; an existing one goes to the company list, under the
    // flag below.
    if (adding) {
        m_listMedicos->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Receiving the focus must not reload the company shown.
    CarregandoRegistro = true;
    cboEmpresaSel()->setFocus(Qt::OtherFocusReason);
    CarregandoRegistro = false;
}

void frmASO::datPrimaryRS_MoveComplete()
{
    // The load shows its first certificate itself; a new row and a cancelled one are the buttons' to show.
    if (isLoading())
        return;
    ignoringErrors([this] {
        const auto rs = recordset();
        if (!rs || rs->recordCount() == 0 || rs->isPending())
            return;
        // The button's caption serves as the mode. Under any other caption a new row or an edit is
        // open, and refilling the form would overwrite what the operator has typed.
        if (cmdAdd()->text() == CaptionNovo)
            WriteFields();
    });
}

// Runs each time the window comes to the front, and so also on the return from the search window.
// TipoPesquisa says what was searched: 1 a company, 2 an employee, anything else a certificate id.
// The pick arrives in RetornoPesquisa1.
void frmASO::Form_Activate()
{
    // Comes before the search result is handled, since that part looks for the certificate in the
    // recordset.
    Form_Load();
    using namespace SearchHandoff;
    ignoringErrors([this] {
        if ((TipoPesquisa == 1 || TipoPesquisa == 2) && !incluindoOuEditando(this)) {
            // A company or employee pick is for a certificate being written; a stored one stays as saved.
            RetornoPesquisa1.clear();
        } else if (TipoPesquisa == 1) {
            // The picked company's name as the search listed it, its CNPJ from its row; the risks and the
            // lists stay as they are.
            const QString pick = RetornoPesquisa1;
            // The pick is copied and cleared before it is used, so that a failure further on
            // cannot make the next activation apply it again.
            RetornoPesquisa1.clear();
            setFieldText(14, pick);
            if (!pick.isEmpty()) {
                setFieldText(12, RetornoPesquisa2);
                // The pick is text and is bound as a whole number. One that does not read as such
                // keeps its code and name on screen but brings no CNPJ.
                if (const auto code = wholeCode(pick)) {
                    QSqlQuery q = Database::run(QStringLiteral("SELECT CGC_CPF FROM Cadastro WHERE Codigo = ?"), {*code});
                    if (Database::next(q)) {
                        const QVariant cnpj = Database::readValue(q, 0);
                        if (!Values::isNull(cnpj))
                            setFieldText(32, Values::text(cnpj));
                    }
                }
            }
        } else if (TipoPesquisa == 2) {
            const QString pick = RetornoPesquisa1;
            RetornoPesquisa1.clear();
            if (!pick.isEmpty()) {
                // The code goes in before the lookup, which clears the employee's other boxes but
                // leaves this one; the lookup also needs the company in box 14 and does nothing
                // without it.
                setFieldText(10, pick);
                if (const auto code = wholeCode(pick))
                    CarregaFuncionarioASO(*code);
            }
        } else if (!RetornoPesquisa1.isEmpty() && cmdUpdate()->text() == CaptionEditar) {
            // A certificate's id, from the toolbar's search or the cash book (with leading zeros). While an
            // addition or edit is open it waits for an activation in which the window browses.
            const QString pick = RetornoPesquisa1;
            RetornoPesquisa1.clear();
            const auto rs = recordset();
            bool ok = false;
            // Reading it as a number drops the leading zeros, so "000042" looks for id 42.
            const qlonglong id = pick.trimmed().toLongLong(&ok);
            if (rs && rs->recordCount() > 0) {
                // An unreadable or unknown id gives -1, and the window then goes to its first
                // certificate.
                const int row = ok ? rs->indexOf(QStringLiteral("id"), id) : -1;
                if (row >= 0)
                    rs->moveTo(row);
                else
                    rs->moveFirst();
            }
        }
    });
    // Outside the guarded part, so the kind of search is reset and navigation is switched on again
    // even when applying the pick failed.
    TipoPesquisa = 0;
    Navigation::enable(true);
}

// ---- choosers ----

void frmASO::carregaDadosDaEmpresa(const QVariant &empresa)
{
    // Reads the code from box 14, while the risks go by the argument; the caller must have put the
    // same company in both.
    CarregaEmpresaASO();
    // The save reads the company's coordinating doctor from its row itself.
    CarregaRiscosEmpresa(empresa);
}

void frmASO::carregaDadosDoFuncionario(qint32 codigo)
{
    CarregaFuncionarioASO(codigo);
}

void frmASO::esvaziaFuncionario()
{
    // The employee belongs to the company named before, and the age is that employee's as much as the CPF
    // and the birth date are. The department and function are the operator's.
    FormularioDocumento::esvaziaFuncionario();
    // The base class clears its part first; this removes the employee's name, CPF, birth date and
    // age, which only this window shows.
    limpaDadosDoFuncionario();
}

// Leaves the code in box 10 alone. CarregaFuncionarioASO relies on that: when nobody is found, the
// code stays visible beside the placeholder name.
void frmASO::limpaDadosDoFuncionario()
{
    setFieldText(13, QString());
    setFieldText(11, QString());
    m_mask[8]->clear();
    setFieldText(0, QString());
}

// Loads the name and CNPJ for the code in box 14. An empty code changes nothing, so a name already
// there is kept.
void frmASO::CarregaEmpresaASO()
{
    if (fieldText(14).trimmed().isEmpty())
        return;
    // The old name goes before the read, so that a failed read cannot leave it standing beside
    // another company's code; the blank name then stops the save.
    setFieldText(12, QString());
    ignoringErrors([this] {
        const auto code = Values::codigo(fieldText(14));
        const auto empresa = code ? leEmpresa(*code) : std::nullopt;
        if (!empresa) {
            // validateFields knows this text and refuses to save while it stands in the name box.
            setFieldText(12, EmpresaNaoCadastrada);
            return;
        }
        if (!Values::isNull(empresa->nome))
            setFieldText(12, Values::text(empresa->nome));
        if (!Values::isNull(empresa->cnpj))
            setFieldText(32, Values::text(empresa->cnpj));
    });
}

// Replaces all six risk descriptions with the company's own and ticks the boxes to match. A code
// that is not a whole number, or a company that is not found, leaves the risks as they are.
void frmASO::CarregaRiscosEmpresa(const QVariant &codigo)
{
    const auto code = wholeCode(codigo);
    if (!code)
        return;
    ignoringErrors([&] {
        QSqlQuery q = Database::run(QStringLiteral("SELECT riscos_fisicos, riscos_quimicos, riscos_biologicos, "
                                                   "riscos_ergonomicos, riscos_acidentes, riscos_psicossociais "
                                                   "FROM Cadastro WHERE Codigo = ?"),
                                    {*code});
        if (!Database::next(q))
            return;
        // In the order of the columns above; what the operator typed there is replaced.
        const int boxes[] = {17, 28, 29, 30, 31, 34};
        for (int i = 0; i < 6; ++i) {
            // The position in the SELECT decides the box: column 0, riscos_fisicos, goes to box 17
            // and column 5 to box 34. The two lists must change together; a Null empties its box.
            const QVariant v = Database::readValue(q, i);
            setFieldText(boxes[i], Values::isNull(v) ? QString() : Values::text(v));
        }
        // Silences chkRiscos_Click during the loop. For a company with physical and chemical
        // risks, ticking box 0 would otherwise empty text 28, because box 2 is still off at that
        // moment.
        PreenchendoRiscos = true;
        for (const RiskPair &p : RiskPairs)
            m_chkRiscos[p.box]->setChecked(!fieldText(p.description).isEmpty());
        PreenchendoRiscos = false;
    });
    // Repeated outside the guarded part because an AppError jumps over the reset above. Left true,
    // the flag would stop unticked risks from clearing their descriptions.
    PreenchendoRiscos = false;
}

// Loads an employee of the company in box 14 and does nothing while that box is empty. The lookup
// takes both codes, so the same employee code under another company is a different search.
void frmASO::CarregaFuncionarioASO(qint32 codigo)
{
    if (fieldText(14).trimmed().isEmpty())
        return;
    // The age goes with the birth date it was counted from: an employee without one shows none.
    limpaDadosDoFuncionario();
    ignoringErrors([&] {
        const auto funcionario = leFuncionario(codigo, fieldText(14));
        if (!funcionario) {
            // The same device as for the company: the save is refused while this text stands as
            // the name.
            setFieldText(13, FuncionarioNaoEncontrado);
            return;
        }
        if (!Values::isNull(funcionario->codigo))
            setFieldText(10, plainCode(funcionario->codigo));
        if (!Values::isNull(funcionario->nome))
            setFieldText(13, Values::text(funcionario->nome));
        if (!Values::isNull(funcionario->cpf))
            setFieldText(11, Values::text(funcionario->cpf));
        const QVariant nascimento = funcionario->nascimento;
        const QString data = dateText(nascimento);
        // Date and age are set together or not at all, so the age can never belong to another
        // birth date.
        if (!data.isEmpty()) {
            m_mask[8]->setText(data);
            const QDate d = nascimento.typeId() == QMetaType::QDate ? nascimento.toDate() : nascimento.toDateTime().date();
            setFieldText(0, QString::number(CalculaIdade(d)) + QStringLiteral(" anos"));
        }
    });
}

void frmASO::AtualizaComboEmpresaASO(qint32 codigo)
{
    atualizaComboEmpresa(codigo);
}

void frmASO::AtualizaComboFuncionarioASO(qint16 codigo)
{
    atualizaComboFuncionario(codigo);
}

// Opens the shared search window on the given rows. The result does not come back from here:
// Form_Activate collects it when this window is in front again, using the kind noted in
// TipoPesquisa.
void frmASO::abrePesquisa(qint16 tipo, const QString &sql, const QString &caption)
{
    using namespace SearchHandoff;
    PesquisaAtiva = true;
    TipoPesquisa = tipo;
    ignoringErrors([&] {
        // The rows are read before the window is asked for, so a failed query opens no search
        // window.
        const auto rows = Recordset::open({sql, {}, QString(), {}});
        MainWindow *main = WindowRegistry::existingMainWindow();
        // Without a main window there is nowhere to show the search, and the method ends quietly.
        QWidget *search = main ? main->showChild(QStringLiteral("frmPesquisa")) : nullptr;
        if (!search)
            return;
        if (auto *data = search->findChild<DataControl *>(QStringLiteral("datPrimaryRS")))
            data->setRecordset(rows);
        search->setWindowTitle(QStringLiteral("Pesquisa banco de dados: ") + caption);
        search->setFocus(Qt::OtherFocusReason);
    });
}

void frmASO::cmdPesquisaEmpresa_Click()
{
    // The 1 must agree with the company branch in Form_Activate.
    abrePesquisa(1, QStringLiteral("SELECT Codigo, Razao_Social, Endereco, Cidade, Telefone, CGC_CPF FROM Cadastro"),
                 QStringLiteral("Cadastro de Empresas..."));
}

void frmASO::cmdPesquisaFuncionario_Click()
{
    // The 2 must agree with the employee branch in Form_Activate.
    abrePesquisa(2,
                 QStringLiteral("SELECT Cod_Func, Nome, Endereco, Cidade, Telefone, Celular FROM Cadastro_Funcionario "
                                "ORDER BY Nome"),
                 QStringLiteral("Cadastro de Funcionários..."));
}

void frmASO::MaskEdBox1_LostFocus(int index)
{
    if (index != 8)
        return;
    const auto nascimento = BrFormat::parseDate(m_mask[8]->text());
    // A wrong date is only reported: the age shown before stays and the operator may move on, but
    // validateFields does not let the certificate be saved.
    if (!nascimento) {
        msgBox(QStringLiteral("Data de nascimento inválida!"), MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção"));
        return;
    }
    setFieldText(0, QString::number(CalculaIdade(*nascimento)) + QStringLiteral(" anos"));
}

qint16 frmASO::CalculaIdade(const QDate &nascimento)
{
    return idadeEm(nascimento, Clock::today());
}

// Whole years completed on the day `hoje`. Someone born on 15/08/1990 is 33 on 14/08/2024 and 34 a
// day later. Taking the day as an argument keeps the rule independent of the clock.
qint16 frmASO::idadeEm(const QDate &nascimento, const QDate &hoje)
{
    int idade = hoje.year() - nascimento.year();
    const bool before = hoje.month() < nascimento.month()
                        || (hoje.month() == nascimento.month() && hoje.day() < nascimento.day());
    // Born on 29 February: in a common year the birthday counts as reached on 28 February.
    const bool leapBirthday = nascimento.month() == 2 && nascimento.day() == 29 && hoje.month() == 2
                              && hoje.day() == 28 && !isLeapYear(hoje.year());
    if (before && !leapBirthday)
        --idade;
    return qint16(idade);
}

// ---- complementary exams ----

void frmASO::CarregaGridExamesComplementares()
{
    // Rebuilds the grid from the hidden slot boxes. It has to be called after every change to
    // them, as nothing else keeps the two in step.
    m_grid->clearContents();
    m_grid->setRowCount(1);
    const int dpi = m_grid->logicalDpiX();
    const int width = pixelsToTwips(m_grid->width(), dpi);
    m_grid->setColumnWidth(0, twipsToPixels(450, dpi));
    // The description takes what the other columns leave: at a width of 7800 twips, 7800 - 450 -
    // 1400 - 250 = 5700. qMax keeps a narrow grid from giving a negative width.
    m_grid->setColumnWidth(1, twipsToPixels(qMax(0, width - 450 - 1400 - 250), dpi));
    m_grid->setColumnWidth(2, twipsToPixels(1400, dpi));
    int n = 0;
    for (int k = 1; k <= 8; ++k) {
        const QString descricao = m_txt[1 + k]->text();
        if (descricao.trimmed().isEmpty())
            continue;
        ++n;
        if (m_grid->rowCount() < n)
            m_grid->setRowCount(n);
        auto *number = new QTableWidgetItem(QString::number(n));
        // The row's number counts only the slots in use, so the slot itself is kept with the item.
        // With slots 1 and 3 filled, the second row shows 2 but carries 3, and removal must act on
        // 3.
        number->setData(Qt::UserRole, k);
        number->setBackground(GridColours::fixedBackground());
        number->setForeground(GridColours::fixedText());
        m_grid->setItem(n - 1, 0, number);
        m_grid->setItem(n - 1, 1, new QTableWidgetItem(descricao));
        m_grid->setItem(n - 1, 2, new QTableWidgetItem(m_mask[k - 1]->displayText()));
        GridColours::paintRow(m_grid, n, 1);
    }
    // The one remaining row gets an item without a slot, which slotOfRow reads as 0, so removing
    // an exam does nothing there.
    if (n == 0) {
        auto *empty = new QTableWidgetItem;
        empty->setBackground(GridColours::fixedBackground());
        m_grid->setItem(0, 0, empty);
    }
    selectExamRow(0);
}

void frmASO::selectExamRow(int row)
{
    // The old selection is cleared first, because setRangeSelected adds to what is selected. The
    // highlight covers "Exame" and "Data" and leaves out the number.
    m_grid->clearSelection();
    m_grid->setCurrentCell(row, 1);
    m_grid->setRangeSelected(QTableWidgetSelectionRange(row, 1, row, 2), true);
}

// Gives 0 for a row without an exam, including row -1 when no cell is current. Real slots start at
// 1, so 0 is free to mean none.
int frmASO::slotOfRow(int row) const
{
    const QTableWidgetItem *item = m_grid->item(row, 0);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// A slot is free when its description is blank, whatever its date box holds. The lowest one is
// returned, or 0 when all eight are taken.
int frmASO::ProximoExameLivre() const
{
    for (int k = 1; k <= 8; ++k) {
        if (m_txt[1 + k]->text().trimmed().isEmpty())
            return k;
    }
    return 0;
}

void frmASO::cmdAdicionarExame_Click()
{
    const int k = ProximoExameLivre();
    if (k == 0) {
        msgBox(QStringLiteral("Já foram cadastrados os 8 exames complementares permitidos neste ASO."), MsgButtons::Ok,
               MsgIcon::Exclamation, QStringLiteral("Atenção!"));
        return;
    }
    frmExameComplementar dialog(this);
    // Offers the certificate's exam date as the starting date for the new exam.
    dialog.DataPadrao = m_mask[9]->displayText();
    // Set to false before the dialog runs because the flag, and not the result of exec, decides
    // below whether the exam is taken.
    dialog.Confirmado = false;
    dialog.exec();
    if (!dialog.Confirmado)
        return;
    // Description and date go to the same slot k, found before the dialog opened; the grid is then
    // drawn again to show them.
    m_txt[1 + k]->setText(dialog.DescricaoExame);
    m_mask[k - 1]->setText(dialog.DataExame);
    CarregaGridExamesComplementares();
}

void frmASO::cmdExcluirExame_Click()
{
    const int k = slotOfRow(m_grid->currentRow());
    if (k == 0)
        return;
    if (msgBox(QStringLiteral("Deseja excluir o exame '") + m_txt[1 + k]->text().trimmed() + QStringLiteral("'?"),
               MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."))
        != MsgResult::Yes)
        return;
    // The other exams keep their slots; the next one added takes the lowest free slot.
    m_txt[1 + k]->clear();
    // The date must go with the description: fieldsToRow saves the two separately, so a date left
    // behind would be stored for an exam that no longer exists.
    m_mask[k - 1]->clear();
    CarregaGridExamesComplementares();
}

void frmASO::grdExamesComplementares_Click()
{
    // Clicking any cell, the number included, selects the whole exam; qMax covers the case of no
    // current cell.
    selectExamRow(qMax(0, m_grid->currentRow()));
}

// ---- field rules ----

void frmASO::txtFields_LostFocus(int index)
{
    // Everything typed is kept in capitals, the memos included. The box is written only when
    // something changed, so leaving a field untouched does not disturb it.
    const QString text = fieldText(index);
    const QString upper = text.toUpper();
    if (upper != text)
        setFieldText(index, upper);
    // The code boxes: the employee or company they name, loaded again (an empty or unreadable code finds none).
    if (index == 10)
        CarregaFuncionarioASO(wholeCode(fieldText(10)).value_or(0));
    if (index == 14)
        CarregaEmpresaASO();
    // Typing a description ticks its risk and emptying it takes the tick away. With text in box
    // 17, box 0 is ticked.
    for (const RiskPair &p : RiskPairs) {
        if (p.description == index)
            m_chkRiscos[p.box]->setChecked(!fieldText(index).isEmpty());
    }
}

// The index is not needed, as all pairs are checked on each change: a description may stand only
// beside a ticked box. The flag keeps the rule off while CarregaRiscosEmpresa sets several boxes
// in a row.
void frmASO::chkRiscos_Click(int /*index*/)
{
    if (PreenchendoRiscos)
        return;
    for (const RiskPair &p : RiskPairs) {
        if (!m_chkRiscos[p.box]->isChecked() && !fieldText(p.description).isEmpty())
            setFieldText(p.description, QString());
    }
}

void frmASO::chkExame_Click(int index)
{
    // The setChecked(false) calls below fire this handler again for the boxes they change; this
    // return ends those calls at once, so the two branches do not chase each other.
    if (!m_chkExame[index]->isChecked())
        return;
    if (index == 6) {
        for (int i = 0; i < 6; ++i)
            m_chkExame[i]->setChecked(false);
    } else {
        m_chkExame[6]->setChecked(false);
    }
}

void frmASO::optApto_Click(int /*index*/)
{
    // A result left blank for filling in by hand carries no permissions, so both are taken off.
    if (m_optApto[2]->isChecked()) {
        m_chkTrabalhoAltura->setChecked(false);
        m_chkTrabalhoConfinado->setChecked(false);
    }
}

// Decides whether a loss of focus means that the operator moved on to another control of this
// window. Only then may the rules for leaving a box run.
bool frmASO::focoFicaNaJanela(QObject *watched, QEvent *event) const
{
    if (event->type() != QEvent::FocusOut)
        return false;
    // A box disabled while it has the focus (the window leaving its addition or edit) passes the focus on
    // without the operator leaving it.
    if (auto *box = qobject_cast<QWidget *>(watched); !box || !box->isEnabled())
        return false;
    const auto *focus = static_cast<QFocusEvent *>(event);
    // These reasons mean that another window became active or a menu or list opened; the box gets
    // the focus back afterwards and has not really been left.
    if (focus->reason() == Qt::ActiveWindowFocusReason || focus->reason() == Qt::PopupFocusReason)
        return false;
    // Qt names the new focus before it tells the old one.
    QWidget *now = QApplication::focusWidget();
    // No focus widget, or one outside this form, does not count as moving on.
    return now && now != watched && isAncestorOf(now);
}

bool frmASO::eventFilter(QObject *watched, QEvent *event)
{
    // A box left for another control reacts; a box left because a message box or another window came to the
    // front does not, or the reaction would run again (and show its message twice) when the focus comes back.
    if (focoFicaNaJanela(watched, event)) {
        if (watched == cboEmpresaSel()) {
            cboEmpresaSel_Validate();
        } else if (watched == m_mask[8]) {
            MaskEdBox1_LostFocus(8);
        } else {
            for (int i = 0; i < TextCount; ++i) {
                // Line edits match by their pointer, memos through txtMemo, which is null for
                // every index but theirs. The loop ends at the first match, as a box has one
                // index.
                if (watched == m_txt[i] || (watched == txtMemo(i) && watched)) {
                    txtFields_LostFocus(i);
                    break;
                }
            }
        }
    }
    // The event is handed on even after a rule has run, so the box still handles its own loss of
    // focus and the base class sees every event.
    return FormularioDocumento::eventFilter(watched, event);
}

// ---- size ----

void frmASO::resizeEvent(QResizeEvent *event)
{
    FormularioDocumento::resizeEvent(event);
    Form_Resize();
}

// Brings the surrounding subwindow back to its fixed size after any resize, except while it is
// minimized or maximized. Before the form sits in a subwindow the cast gives null and nothing
// happens.
void frmASO::Form_Resize()
{
    auto *outer = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!outer || outer->isMinimized() || outer->isMaximized())
        return;
    const QSize fixed(twipsToPixels(WidthTwips, logicalDpiX()), twipsToPixels(HeightTwips, logicalDpiY()));
    // The comparison ends the loop: resize leads back here through resizeEvent, and the second
    // time the sizes agree.
    if (outer->size() != fixed)
        outer->resize(fixed);
}

void registerAsoWindows()
{
    // The factory makes a new form without a parent each time it is called, under the name by
    // which the registry knows it.
    WindowRegistry::registerWindow(QStringLiteral("frmASO"), []() -> QWidget * { return new frmASO; });
}

} // namespace talvora

namespace talvora {

// Prints in two parts: the body comes from the stored row, while the age, exam kind, result,
// doctor, risks, place and letterhead are set as texts from the screen and from lookups. The
// checks come first, so nothing is built for a certificate that cannot be printed.
void frmASO::btImprimirASO_Click()
{
    const QString atencao = QStringLiteral("Atenção");
    // While the button reads CaptionSalvar an addition or edit is open, and the stored row would
    // not match the screen.
    if (cmdUpdate()->text() == CaptionSalvar) {
        msgBox(QStringLiteral("Você precisa salvar o ASO antes de imprimir!"), MsgButtons::Ok, MsgIcon::Information, atencao);
        return;
    }
    if (m_listMedicos->currentText().isEmpty()) {
        msgBox(QStringLiteral("Você precisa selecionar o médico!"), MsgButtons::Ok, MsgIcon::Information, atencao);
        return;
    }
    try {
        const QString logo = Principal::RetornaTextoSQL(QStringLiteral("SELECT logomarca FROM Utilitarios"));
        // An empty path means that no logo is set and printing goes on; a path whose file is
        // missing stops it with a hint to the setting.
        if (!logo.isEmpty() && !QFileInfo::exists(logo)) {
            msgBox(QStringLiteral("O arquivo da logomarca não foi encontrado!\r Verifique no menu Utilitários - "
                                  "Configuração se o local da logomarca está correto."),
                   MsgButtons::Ok, MsgIcon::Information, atencao);
            return;
        }

        RiscosMarcados riscos;
        // The text box for each risk box, by box number: box 1 takes its description from 31 and
        // box 2 from 28. Boxes 3 and 6 have none, marked -1. The pairs must agree with RiskPairs.
        const int descricoes[8] = {17, 31, 28, -1, 29, 30, -1, 34};
        for (int i = 0; i < 8; ++i) {
            riscos.marcado[i] = m_chkRiscos[i]->isChecked();
            if (descricoes[i] >= 0)
                riscos.descricao[i] = fieldText(descricoes[i]);
        }
        const QString textoDosRiscos = textoRiscos(riscos);

        // The certificate as saved, read again by its id: the body's fields print the stored row.
        const auto rs = recordset();
        if (!rs || !rs->hasCurrent()) {
            MensagemErroDados(RecordsetError::noCurrentRecord());
            return;
        }
        QSqlQuery query = Database::run(QStringLiteral("SELECT * FROM ASO WHERE id = ?"), {rs->value(QStringLiteral("id"))});
        // Names and values are both taken in the query's own column order, so position c means the
        // same column in each.
        QStringList columns;
        for (int c = 0; c < query.record().count(); ++c)
            columns << query.record().fieldName(c);
        auto rows = std::make_shared<ReportRows>(columns);
        // The row may have gone since the recordset was loaded; the same message appears as for no
        // current record.
        if (!Database::next(query)) {
            MensagemErroDados(RecordsetError::noCurrentRecord());
            return;
        }
        QVariantList values;
        for (int c = 0; c < columns.size(); ++c)
            values << Database::readValue(query, c);
        rows->addRow(values);

        rptASO *report = rptASO::forPrint(logo);
        // A null report is taken as a logo that could not be loaded, for instance a file that
        // exists but is no readable picture.
        if (!report) {
            msgBox(QStringLiteral("Não foi possível carregar a logomarca:\n") + logo, MsgButtons::Ok, MsgIcon::Critical,
                   QStringLiteral("Erro"));
            return;
        }
        report->setDataSource(rows);

        // Without a clinic record an empty one is used, so the certificate still prints, with a
        // blank letterhead.
        const ClinicRecord clinic = firstClinicRecord().value_or(ClinicRecord{});
        report->setLetterhead(clinic);

        report->setText(QStringLiteral("Label6"), fieldText(0));

        // -1 stands for no option chosen and is passed on as such; the same holds for the result
        // below.
        int kind = -1;
        for (int i = 0; i < 6; ++i)
            if (m_optExames[i]->isChecked())
                kind = i;
        report->markExamKind(kind);

        int resultado = -1;
        for (int i = 0; i < 3; ++i)
            if (m_optApto[i]->isChecked())
                resultado = i;
        const LinhasAptidao linhas =
            linhasAptidao(resultado, m_chkTrabalhoAltura->isChecked(), m_chkTrabalhoConfinado->isChecked());
        report->setText(QStringLiteral("lblApto"), linhas.apto);
        report->setText(QStringLiteral("lblTrabalhoAltura"), linhas.altura);
        report->setText(QStringLiteral("lblTrabalhoConfinado"), linhas.confinado);

        const QVariant medico = m_listMedicos->boundValue();
        report->setText(QStringLiteral("lblMedico"), m_listMedicos->currentText());
        report->setText(QStringLiteral("lblCRM"),
                        QStringLiteral("CRM - ")
                            + Principal::RetornaTextoSQL(QStringLiteral("SELECT CRM FROM Cadastro_Medicos WHERE CodMedico = ?"), {medico})
                            + QStringLiteral(" - CPF: ")
                            + Principal::RetornaTextoSQL(QStringLiteral("SELECT cpf_medico FROM Cadastro_Medicos WHERE CodMedico = ?"),
                                                         {medico}));

        report->setText(QStringLiteral("lblRiscos"), textoDosRiscos);

        // The place typed on the certificate comes first and the clinic's city only fills in for
        // an empty one. When the exam date does not read as a date, the line ends after the comma.
        const QString local = fieldText(33).isEmpty() ? clinic.cidade : fieldText(33);
        const std::optional<QDate> exame = BrFormat::parseDate(m_mask[9]->text());
        report->setText(QStringLiteral("lblLocal"), local + QStringLiteral(", ") + (exame ? BrFormat::date(*exame) : QString()));

        Preview_Crystal::showReport(*report);
    } catch (const AppError &error) {
        // Errors from any step above, the lookups included, end in one message, and no preview
        // opens if they come before it.
        MensagemErroDados(error);
    }
}

} // namespace talvora
