/*
 * Enters and edits the employees of client companies, one employee on screen at a time, beside the
 * list of that employee's exams. The company in use is kept in m_codEmpresaAtual; with the
 * employee code it forms the key, so a change to the company list has to change that member too.
 * Rows reach the controls through WriteFields and return to the recordset through fieldsToRow,
 * after validateFields has had its say. Members that other windows may call, and the two main
 * buttons, run loadWindow first, since they can be reached before the window is shown. An open
 * addition or edit is dropped before another recordset is put in place.
 */
#include "registries/companies/frmfuncionarios.h"

#include "common/boundchooser.h"
#include "common/datacontrol.h"
#include "common/maskedbox.h"
#include "common/searchhandoff.h"
#include "common/windowcalls.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/values.h"
#include "registries/clinic/formularioempresa.h"
#include "registries/companies/employeecodelists.h"
#include "registries/companies/employeeguard.h"
#include "registries/companies/examhistory.h"
#include "common/gradelista.h"
#include "shell/menucommands.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace talvora {

namespace {

// In a Qt input mask a 0 takes an optional digit, and the character after the semicolon stands in
// the unfilled places. With a blank there, an empty date box still displays its two slashes.
const QString DateMask = QStringLiteral("00/00/0000; ");
const QString Atencao = QStringLiteral("Atenção!");
// Has no WHERE of its own: a caller appends one, beginning with a blank.
const QString FuncionarioSource = QStringLiteral("SELECT * FROM Cadastro_Funcionario");
// The condition is never true, so the query yields the columns of the table and no row. The window
// thus has an open recordset to add to while no employee is shown.
const QString Nenhum = QStringLiteral("SELECT * FROM Cadastro_Funcionario WHERE 0=1");

// The indices of the text boxes, as the window numbers them.
constexpr int TextIndices[] = {0, 1, 2, 4, 5, 6, 7, 8, 13, 14, 17, 18, 19};
// The boxes that Verifica_Vazios gives a single blank when they are empty.
constexpr int BlankWhenEmpty[] = {0, 1, 2, 4, 5, 6, 7, 8, 17, 18};

// Ties a text box to its column; index is the place in m_txtFields, not the place in the list.
struct TextColumn
{
    int index;
    const char *column;
};
// The plain text boxes shown and stored as they are, in the order of the save.
const TextColumn AsTyped[] = {{2, "nome"}, {4, "Endereco"},   {5, "Bairro"},      {6, "UF"},
                              {7, "cidade"}, {8, "Cep"},     {13, "CPF"},        {14, "rg"},
                              {17, "Ctps_Numero"}, {18, "Ctps_Serie"}, {1, "Ctps_Uf"}};

// Runs one step and drops an AppError it throws, so the step after it still runs. Other exception
// types pass through, and whatever the step had done before it failed stays done.
template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

// The text a box holds, never the null text: an empty box stores an empty text, not Null.
QString boxText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Null becomes an empty text, so the box is left blank.
QString shownText(const QVariant &value)
{
    return Values::isNull(value) ? QString() : value.toString();
}

// Takes true date and date-time values only, and drops the time of the latter. A value of another
// type, a text that looks like a date included, shows as an empty box.
QString shownDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return BrFormat::date(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return BrFormat::date(value.toDateTime().date());
    return QString();
}

// The date a date box holds, or nullopt when it holds none that exists (31/02/2000, an empty box).
std::optional<QDate> boxDate(const QLineEdit *box)
{
    // With a mask set, text() strips the blanks of unfilled places while displayText() keeps them.
    // A half-typed "1 /02/2000" therefore reaches the parser with its gap and not closed up to
    // "1/02/2000".
    return BrFormat::parseDate(box->displayText().trimmed());
}

// A box without a valid date gives an empty QVariant, the value fieldsToRow uses for a column with
// nothing to store.
QVariant dateValue(const QLineEdit *box)
{
    const auto d = boxDate(box);
    return d ? QVariant(*d) : QVariant();
}

// Returns the code kept as the item's data, not its text. No selection, index -1, gives an empty
// QVariant.
QVariant chosenCode(const QComboBox *list)
{
    return list->currentIndex() < 0 ? QVariant() : list->currentData();
}

// A whole number of a code box, a hand-off or a stored code: blanks around it allowed, leading zeros too.
std::optional<qint64> wholeNumber(const QString &text)
{
    // "007" and " 7 " both give 7. An empty text, "12a" and a number too large for 64 bits give
    // nullopt, which callers must keep apart from a real 0.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Pins a value outside 32 bits to the nearest limit, where a plain cast would wrap it: 3000000000
// becomes 2147483647, not a negative code.
qint32 clamp32(qint64 n)
{
    return qint32(std::clamp<qint64>(n, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

// The number at the end of each row tells closeEvent how to hand over the employee code: 0 calls
// the member with no argument, 16 passes a qint16, and 32 passes the code as it is.
const QList<frmFuncionarios::Refresher> &frmFuncionarios::refreshers()
{
    // Windows and members are found by these texts at run time. Renaming one of them elsewhere
    // without changing it here still compiles, but the call no longer finds its target.
    static const QList<Refresher> all{
        {"frmASO", "AtualizaComboFuncionarioASO", 16},
        {"frmAudiometria", "AtualizaComboFuncionarioAudiometria", 16},
        {"frmAcuidadeVisual", "AtualizaComboFuncionarioAAV", 16},
        {"frmEncaminhamento", "AtualizaComboFuncionarioEncaminhamento", 16},
        {"frmFuncionarios_Pesquisar", "CarregaFuncionarios", 0},
        {"frmExameToxicologico", "AtualizaComboFuncionarioTox", 32},
        {"frmAcidenteTrabalho", "AtualizaComboFuncionarioCAT", 32},
    };
    return all;
}

// Passes on EmployeeGuard's own list; no second copy is kept here that could fall out of step.
const QStringList &frmFuncionarios::documentTables()
{
    return EmployeeGuard::tabelasDependentes();
}

// Creates the controls before anything that uses their pointers: the key field, the text keys, the
// tab order and ClearFields all need them. The company list and the choice of a company wait for
// loadWindow.
frmFuncionarios::frmFuncionarios(QWidget *parent) : FormularioCadastro(parent)
{
    setObjectName(QStringLiteral("frmFuncionarios"));
    setWindowTitle(QStringLiteral("Cadastro de Funcionários"));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    buildEmpresas(body());
    layout->addWidget(m_fraEmpresas);
    buildFuncionario(body());
    layout->addWidget(m_fraFuncionario);

    m_tab = new QTabWidget(body());
    m_tab->setObjectName(QStringLiteral("SSTab1"));
    auto *pessoais = new QWidget;
    pessoais->setObjectName(QStringLiteral("tabDadosPessoais"));
    buildDadosPessoais(pessoais);
    m_tab->addTab(pessoais, QStringLiteral("Dados Pessoais"));
    auto *esocial = new QWidget;
    esocial->setObjectName(QStringLiteral("tabDadosESocial"));
    buildDadosESocial(esocial);
    m_tab->addTab(esocial, QStringLiteral("Dados e-Social"));
    layout->addWidget(m_tab);

    m_fraExames = new QGroupBox(QStringLiteral("Exames Realizados"), body());
    m_fraExames->setObjectName(QStringLiteral("fraExames"));
    auto *ge = new QVBoxLayout(m_fraExames);
    m_gridExames = new GradeLista(m_fraExames);
    m_gridExames->setObjectName(QStringLiteral("gridExames"));
    ExamHistory::ConfiguraGridExames(m_gridExames);
    ExamHistory::ligaGridExames(m_gridExames);
    ge->addWidget(m_gridExames);
    // The stretch of 1 gives the exam list the height that the boxes above it leave over.
    layout->addWidget(m_fraExames, 1);

    // A stretch put in front of the buttons pushes them to the right end of the strip. If the
    // strip has another kind of layout, the cast gives null and nothing is moved.
    if (auto *strip = qobject_cast<QHBoxLayout *>(picButtons()->layout()))
        strip->insertStretch(0, 1);

    // Both columns are needed to identify a row: newKey numbers the employees within each company,
    // so company 3 and company 7 can each have an employee 1.
    setRecordSource({Nenhum, {}, QStringLiteral("Cadastro_Funcionario"), {QStringLiteral("Cod_Func"), QStringLiteral("Empresa")}},
                    KeyRule::LastPlusOne);
    setKeyField(m_txtFields[0], nullptr, QStringLiteral("Cod_Func"), 5);
    setFirstField(m_txtFields[2]);
    // Closing never asks: what is open is dropped.
    setConfirmaSaida(false);
    // The plain text boxes alone select on entry and move with Up, Down and Enter.
    for (int i : TextIndices)
        installTextKeys(m_txtFields[i]);

    connect(m_cmdNovaEmpresa, &QPushButton::clicked, this, [this] { cmdNovaEmpresa_Click(); });
    // QComboBox emits activated only for a choice the user makes. Code that selects a company
    // through setBoundValue does not get here and has to set m_codEmpresaAtual itself.
    connect(m_cboEmpresa, &QComboBox::activated, this, [this] { cboEmpresa_Click(); });

    // The order that Tab, Enter, Down and Up follow.
    const QList<QWidget *> order{m_cboEmpresa,    m_cmdNovaEmpresa, m_txtFields[2],   m_txtFields[13],    m_txtFields[14],
                                 m_mebDataNasc,   m_txtFields[17],  m_txtFields[18],  m_txtFields[1],     m_txtFields[4],
                                 m_txtFields[5],  m_txtFields[6],   m_txtFields[7],   m_txtFields[8],     m_maskEdBox1[1],
                                 m_maskEdBox1[2], m_txtFields[19],  m_mebDataAdmissao, m_cboTpContr,      m_mebDtTermContr,
                                 m_cboCategoria,  m_txtCboCargo,    m_txtSalarioFixo, m_cboUndSalFixo,    cmdAdd(),
                                 cmdUpdate(),     cmdDelete(),      cmdQuit(),        m_gridExames};
    // Each call links a widget to the one before it, so the pairs must be set from first to last
    // for the chain to hold.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));

    // Must come before ClearFields, which selects the default category by looking it up among the
    // items loaded here.
    CarregaCategoriasESocial();
    CarregaCombosS2190();
    ClearFields();
    // The operator cannot resize the window; 12400 by 9660 twips.
    setFixedSize(twipsToPixels(12400, logicalDpiX()), twipsToPixels(9660, logicalDpiY()));
}

frmFuncionarios::~frmFuncionarios() = default;

// ---- building ----

QLabel *frmFuncionarios::label(const QString &caption, QWidget *parent, QWidget *buddy)
{
    // The number in the object name is the count of captions made so far, so the first is
    // lblLabels_0. Creating captions in another order renames them.
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QStringLiteral("lblLabels_%1").arg(m_lblLabels.size()));
    if (buddy)
        l->setBuddy(buddy);
    // Being in this list is what makes LockedFields enable and disable the caption together with
    // the boxes.
    m_lblLabels << l;
    return l;
}

// Widths are given in twips, 1440 to the inch, so they follow the screen's resolution: at 96 dpi
// the 8925 twips of the list are 595 pixels.
void frmFuncionarios::buildEmpresas(QWidget *parent)
{
    const qreal dpi = logicalDpiX();
    m_fraEmpresas = new QGroupBox(QStringLiteral("Empresas"), parent);
    m_fraEmpresas->setObjectName(QStringLiteral("fraEmpresas"));
    auto *l = new QHBoxLayout(m_fraEmpresas);
    m_cboEmpresa = new BoundChooser(m_fraEmpresas);
    m_cboEmpresa->setObjectName(QStringLiteral("cboEmpresa"));
    m_cboEmpresa->setFixedWidth(twipsToPixels(8925, dpi));
    m_cmdNovaEmpresa = new QPushButton(QStringLiteral("Cadastrar Nova"), m_fraEmpresas);
    m_cmdNovaEmpresa->setObjectName(QStringLiteral("cmdNovaEmpresa"));
    m_cmdNovaEmpresa->setAutoDefault(false);
    m_cmdNovaEmpresa->setMinimumWidth(twipsToPixels(1545, dpi));
    l->addWidget(m_cboEmpresa);
    l->addWidget(m_cmdNovaEmpresa);
    l->addStretch(1);
}

// Keeps the code, the name and the CPF outside the tabs, so they stay visible whichever page is
// open. The order of the addWidget calls is the order on screen: the code box stands between the
// caption "Nome:" and the name.
void frmFuncionarios::buildFuncionario(QWidget *parent)
{
    m_fraFuncionario = new QGroupBox(QStringLiteral("Funcionário"), parent);
    m_fraFuncionario->setObjectName(QStringLiteral("fraFuncionario"));
    auto *l = new QHBoxLayout(m_fraFuncionario);
    // Filing the box under its index is what connects it to AsTyped, TextIndices and the other
    // members. An index listed there without a box made for it would leave a pointer with no
    // widget behind it.
    const auto text = [this](int index, int maxLength) {
        auto *e = new QLineEdit(m_fraFuncionario);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        e->setMaxLength(maxLength);
        m_txtFields[index] = e;
        return e;
    };
    QLineEdit *codigo = text(0, 10);
    // The code is the window's to make: never typed, drawn as the system draws a tooltip, passed by Tab.
    QPalette palette = codigo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    codigo->setPalette(palette);
    codigo->setFocusPolicy(Qt::ClickFocus);
    codigo->setFixedWidth(codigo->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    QLineEdit *nome = text(2, 100);
    QLineEdit *cpf = text(13, 14);
    // The sample text has 15 characters against the 14 the box admits, and 12 pixels are added to
    // its measured width, so a full CPF shows without scrolling.
    cpf->setFixedWidth(cpf->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000-000")) + 12);
    l->addWidget(label(QStringLiteral("Nome:"), m_fraFuncionario, nome));
    l->addWidget(codigo);
    l->addWidget(nome, 1);
    l->addWidget(label(QStringLiteral("CPF:"), m_fraFuncionario, cpf));
    l->addWidget(cpf);
}

// Makes the boxes through two small helpers and lets addRow lay them out, one call for each line
// of the page from top to bottom.
void frmFuncionarios::buildDadosPessoais(QWidget *page)
{
    const auto text = [this, page](int index, int maxLength, const QString &widthOf = QString()) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        // A limit of 0 or less leaves Qt's own default limit in force.
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        // Without a sample text the box gets no fixed width and can grow with the window; the
        // address is the one made that way.
        if (!widthOf.isEmpty())
            e->setFixedWidth(e->fontMetrics().horizontalAdvance(widthOf) + 12);
        m_txtFields[index] = e;
        return e;
    };
    const auto masked = [page](const QString &name, const QString &mask, const QString &widthOf) {
        auto *e = new QLineEdit(page);
        e->setObjectName(name);
        MaskedBox::setInputMask(e, mask);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(widthOf) + 12);
        return e;
    };
    auto *grid = new QGridLayout(page);
    grid->setVerticalSpacing(4);
    // addRow holds this counter by reference and raises it once per line, so the order of the
    // calls alone decides the position.
    int row = 0;
    // A row: its first caption in the aligned column, then the pairs of caption and box.
    const auto addRow = [&](const QList<std::pair<QString, QWidget *>> &pairs, bool stretch = true) {
        // Only the first caption goes into grid column 0, where the captions line up. The first
        // box and all later pairs share one horizontal layout in column 1. With stretch the boxes
        // keep their widths and the space is left at the end; without it the box takes the whole
        // width.
        auto *rest = new QHBoxLayout;
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            QLabel *l = label(pairs.at(i).first, page, pairs.at(i).second);
            if (i == 0) {
                grid->addWidget(l, row, 0);
            } else {
                rest->addSpacing(10);
                rest->addWidget(l);
                rest->addSpacing(2);
            }
            rest->addWidget(pairs.at(i).second, stretch ? 0 : 1);
        }
        if (stretch)
            rest->addStretch(1);
        grid->addLayout(rest, row, 1);
        ++row;
    };

    // The masked boxes are made before the rows because addRow receives finished widgets. Index 0
    // of m_maskEdBox1 gets no box here, which is why MaskEdBox1 accepts only 1 and 2.
    m_mebDataNasc = masked(QStringLiteral("mebDataNasc"), DateMask, QStringLiteral("00/00/00000"));
    m_maskEdBox1[1] = masked(QStringLiteral("MaskEdBox1_1"), CompanyPhone::TelefoneMask, QStringLiteral("(00)00000-00000"));
    m_maskEdBox1[2] = masked(QStringLiteral("MaskEdBox1_2"), CompanyPhone::CelularMask, QStringLiteral("(00)00000-00000"));

    addRow({{QStringLiteral("RG:"), text(14, 14, QStringLiteral("00.000.000-0000"))},
            {QStringLiteral("Data Nasc.:"), m_mebDataNasc}});
    addRow({{QStringLiteral("CTPS:"), text(17, 10, QStringLiteral("00000000000"))},
            {QStringLiteral("Série:"), text(18, 5, QStringLiteral("000000"))},
            {QStringLiteral("UF:"), text(1, 2, QStringLiteral("WWW"))}});
    addRow({{QStringLiteral("Endereco:"), text(4, 100)}}, false);
    // The postal code has no limit of its own in the box; the column keeps 20 characters.
    addRow({{QStringLiteral("Bairro:"), text(5, 30, QStringLiteral("WWWWWWWWWWWWWWWWWW"))},
            {QStringLiteral("UF:"), text(6, 2, QStringLiteral("WWW"))},
            {QStringLiteral("Cidade:"), text(7, 30, QStringLiteral("WWWWWWWWWWWWWWWWWW"))},
            {QStringLiteral("CEP:"), text(8, 20, QStringLiteral("00000-0000"))}});
    addRow({{QStringLiteral("Telefone:"), m_maskEdBox1[1]}, {QStringLiteral("Celular:"), m_maskEdBox1[2]}});
    grid->setColumnStretch(1, 1);
    // After five lines the counter stands at 5, an empty row below the last one. Giving it the
    // stretch keeps the lines together at the top.
    grid->setRowStretch(row, 1);
}

// Lays out the contract data by hand, with fixed row numbers 0 to 4. A line put in between means
// renumbering those below it and the stretched row 5.
void frmFuncionarios::buildDadosESocial(QWidget *page)
{
    const auto masked = [page](const QString &name) {
        auto *e = new QLineEdit(page);
        e->setObjectName(name);
        MaskedBox::setInputMask(e, DateMask);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
        return e;
    };
    const auto list = [page](const QString &name) {
        auto *c = new QComboBox(page);
        c->setObjectName(name);
        c->setEditable(false);
        // Long texts are not measured for the box's own width; the open list shows them whole.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(12);
        return c;
    };
    auto *grid = new QGridLayout(page);
    grid->setVerticalSpacing(4);

    auto *matricula = new QLineEdit(page);
    matricula->setObjectName(QStringLiteral("txtFields_19"));
    matricula->setMaxLength(30);
    // Room for 32 average characters, a little more than the 30 the box admits.
    matricula->setFixedWidth(matricula->fontMetrics().averageCharWidth() * 32 + 12);
    m_txtFields[19] = matricula;
    grid->addWidget(label(QStringLiteral("Matrícula eSocial:"), page, matricula), 0, 0);
    auto *r0 = new QHBoxLayout;
    r0->addWidget(matricula);
    r0->addStretch(1);
    grid->addLayout(r0, 0, 1);

    m_mebDataAdmissao = masked(QStringLiteral("mebDataAdmissao"));
    m_cboTpContr = list(QStringLiteral("cboTpContr"));
    // Replaces the 12 characters that the helper sets for each list, since these texts need more
    // room.
    m_cboTpContr->setMinimumContentsLength(30);
    m_mebDtTermContr = masked(QStringLiteral("mebDtTermContr"));
    grid->addWidget(label(QStringLiteral("Admissao:"), page, m_mebDataAdmissao), 1, 0);
    auto *r1 = new QHBoxLayout;
    r1->addWidget(m_mebDataAdmissao);
    r1->addSpacing(10);
    r1->addWidget(label(QStringLiteral("Tipo Contrato:"), page, m_cboTpContr));
    r1->addSpacing(2);
    r1->addWidget(m_cboTpContr);
    r1->addSpacing(10);
    r1->addWidget(label(QStringLiteral("Termino:"), page, m_mebDtTermContr));
    r1->addSpacing(2);
    r1->addWidget(m_mebDtTermContr);
    r1->addStretch(1);
    grid->addLayout(r1, 1, 1);

    // The categories' texts are long: the list takes the whole width under its caption.
    m_cboCategoria = list(QStringLiteral("cboCategoria"));
    grid->addWidget(label(QStringLiteral("Categoria (Tabela 1 - eSocial):"), page, m_cboCategoria), 2, 0, 1, 2);
    grid->addWidget(m_cboCategoria, 3, 0, 1, 2);

    m_txtCboCargo = new QLineEdit(page);
    m_txtCboCargo->setObjectName(QStringLiteral("txtCboCargo"));
    // Matches validateFields, which accepts exactly six digits or nothing; the limit alone would
    // still let letters or a shorter code in.
    m_txtCboCargo->setMaxLength(6);
    m_txtCboCargo->setFixedWidth(m_txtCboCargo->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    m_txtSalarioFixo = new QLineEdit(page);
    m_txtSalarioFixo->setObjectName(QStringLiteral("txtSalarioFixo"));
    // The box sets no limit of its own on what is typed; validateFields decides whether the text
    // is an amount.
    m_txtSalarioFixo->setFixedWidth(m_txtSalarioFixo->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000,00")) + 12);
    m_cboUndSalFixo = list(QStringLiteral("cboUndSalFixo"));
    m_cboUndSalFixo->setMinimumContentsLength(36);
    grid->addWidget(label(QStringLiteral("CBO Cargo:"), page, m_txtCboCargo), 4, 0);
    auto *r3 = new QHBoxLayout;
    r3->addWidget(m_txtCboCargo);
    r3->addSpacing(10);
    r3->addWidget(label(QStringLiteral("Sal.Fixo:"), page, m_txtSalarioFixo));
    r3->addSpacing(2);
    r3->addWidget(m_txtSalarioFixo);
    r3->addWidget(m_cboUndSalFixo);
    r3->addStretch(1);
    grid->addLayout(r3, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
}

// ---- controls ----

QLineEdit *frmFuncionarios::txtFields(int index) const
{
    // An index outside 0 to 19 gives nullptr, so a caller with a variable index has to test the
    // result.
    return index >= 0 && index < 20 ? m_txtFields[index] : nullptr;
}

QLineEdit *frmFuncionarios::MaskEdBox1(int index) const
{
    return index == 1 || index == 2 ? m_maskEdBox1[index] : nullptr;
}

// An empty box and a text that is no number both count as 0. That cannot be confused with a code
// made by newKey, which starts at 1.
qint32 frmFuncionarios::codeBoxNumber() const
{
    const auto n = wholeNumber(m_txtFields[0]->text());
    return n ? clamp32(*n) : 0;
}

// ---- the code lists ----

void frmFuncionarios::CarregaCategoriasESocial()
{
    // Emptied first, so that a second call does not list the categories twice.
    m_cboCategoria->clear();
    for (const EmployeeCodeLists::Item &item : EmployeeCodeLists::categorias())
        m_cboCategoria->addItem(item.text, item.code);
    // The open list shows the longest text whole.
    m_cboCategoria->view()->setMinimumWidth(m_cboCategoria->view()->sizeHintForColumn(0) + 24);
}

// Fills the salary unit and contract type lists; the code goes along as item data, which is what
// the save stores.
void frmFuncionarios::CarregaCombosS2190()
{
    m_cboUndSalFixo->clear();
    for (const EmployeeCodeLists::Item &item : EmployeeCodeLists::unidadesSalario())
        m_cboUndSalFixo->addItem(item.text, item.code);
    m_cboTpContr->clear();
    for (const EmployeeCodeLists::Item &item : EmployeeCodeLists::tiposContrato())
        m_cboTpContr->addItem(item.text, item.code);
    // Qt selects the first item when one is added to an empty list that is not editable. Both
    // lists go back to no choice, or an employee with no unit or contract type would be shown, and
    // saved, with the first one.
    m_cboUndSalFixo->setCurrentIndex(-1);
    m_cboTpContr->setCurrentIndex(-1);
}

// Unlike SelecionaItemCombo, does not end with no selection on an unknown code: Null, a text that
// is no number and a code not in the list all lead to the default category. A later save stores
// the category shown.
void frmFuncionarios::SelecionaCategoria(const QVariant &code)
{
    if (const auto n = EmployeeCodeLists::wholeCode(code)) {
        for (int i = 0; i < m_cboCategoria->count(); ++i) {
            // Compared as numbers, so it makes no difference whether the column holds the code as
            // text or as a number.
            if (m_cboCategoria->itemData(i).toLongLong() == *n) {
                m_cboCategoria->setCurrentIndex(i);
                return;
            }
        }
    }
    // findData gives -1 if the default is not in the list, and the selection then stays as it was.
    const int fallback = m_cboCategoria->findData(EmployeeCodeLists::CategoriaPadrao);
    if (fallback >= 0)
        m_cboCategoria->setCurrentIndex(fallback);
}

// For codes that may be missing: selects the item with this code, or nothing at all.
void frmFuncionarios::SelecionaItemCombo(QComboBox *list, const QVariant &code)
{
    if (!list)
        return;
    // Cleared before the search, because the choice of the employee shown before would otherwise
    // remain when the new code is Null or not listed.
    list->setCurrentIndex(-1);
    const auto n = EmployeeCodeLists::wholeCode(code);
    if (!n)
        return;
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemData(i).toLongLong() == *n) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

// ---- the record members ----

void frmFuncionarios::LockedFields(bool value)
{
    // True opens the fields for entry and false closes them. The base class goes first, so the
    // settings below have the last word.
    FormularioCadastro::LockedFields(value);
    for (int i : TextIndices)
        m_txtFields[i]->setEnabled(value);
    for (QLabel *l : std::as_const(m_lblLabels))
        l->setEnabled(value);
    const QList<QWidget *> inputs{m_maskEdBox1[1], m_maskEdBox1[2], m_mebDataNasc,   m_mebDataAdmissao, m_mebDtTermContr,
                                  m_cboCategoria,  m_cboTpContr,    m_cboUndSalFixo, m_txtCboCargo,     m_txtSalarioFixo};
    for (QWidget *w : inputs)
        w->setEnabled(value);
    // The company cannot change while an employee is added or edited.
    m_cboEmpresa->setEnabled(!value);
    m_cmdNovaEmpresa->setEnabled(!value);
    // The loop above enables the code box together with the others; read-only keeps it from being
    // typed in while the rest is open.
    m_txtFields[0]->setReadOnly(true);
}

// Leaves the company list and m_codEmpresaAtual alone, so a new employee belongs to the company in
// use when the addition began. The category is the one control set to a default and not emptied.
void frmFuncionarios::ClearFields()
{
    for (int i : TextIndices)
        m_txtFields[i]->clear();
    m_mebDataNasc->clear();
    m_mebDataAdmissao->clear();
    m_mebDtTermContr->clear();
    m_maskEdBox1[1]->clear();
    m_maskEdBox1[2]->clear();
    SelecionaCategoria(EmployeeCodeLists::CategoriaPadrao);
    m_txtCboCargo->clear();
    m_txtSalarioFixo->clear();
    m_cboUndSalFixo->setCurrentIndex(-1);
    m_cboTpContr->setCurrentIndex(-1);
}

void frmFuncionarios::WriteFields()
{
    // Emptying everything first matters because the steps below skip Null values; without it they
    // would leave the previous employee's data on screen.
    ClearFields();
    const auto rsp = recordset();
    // With no current row the codes 0 and 0 go to the exam list, so the exams of the employee
    // shown before do not stay there. The company remains the one already in use.
    if (!rsp || rsp->recordCount() == 0 || rsp->isBOF() || rsp->isEOF()) {
        CarregaGridExames(0, 0);
        return;
    }
    const Recordset &r = *rsp;
    // Each control by itself: a Null or unsuitable value leaves it as ClearFields set it.
    ignoringErrors([&] {
        const QVariant code = r.value(QStringLiteral("Cod_Func"));
        if (!Values::isNull(code))
            m_txtFields[0]->setText(keyText(code));
    });
    ignoringErrors([&] {
        const QVariant empresa = r.value(QStringLiteral("Empresa"));
        if (Values::isNull(empresa))
            return;
        // List and member are set together: the list is what the operator sees, the member is what
        // newKey and fieldsToRow use.
        m_cboEmpresa->setBoundValue(empresa);
        m_codEmpresaAtual = clamp32(empresa.toLongLong());
    });
    // The guard is inside the loop, so one column that cannot be read costs only its own box.
    for (const TextColumn &c : AsTyped)
        ignoringErrors([&] { m_txtFields[c.index]->setText(shownText(r.value(QString::fromLatin1(c.column)))); });
    ignoringErrors([&] { m_maskEdBox1[1]->setText(CompanyPhone::telefoneDisplay(r.value(QStringLiteral("Telefone")))); });
    // An old eight-digit mobile gains the 9 of the current numbering; a blank one stays blank.
    ignoringErrors([&] { m_maskEdBox1[2]->setText(CompanyPhone::celularDisplay(r.value(QStringLiteral("Celular")))); });
    ignoringErrors([&] { m_mebDataNasc->setText(shownDate(r.value(QStringLiteral("data_nasc")))); });
    ignoringErrors([&] { m_txtFields[19]->setText(shownText(r.value(QStringLiteral("Matricula_eSocial")))); });
    ignoringErrors([&] { m_txtCboCargo->setText(shownText(r.value(QStringLiteral("cbo_cargo")))); });
    // A number is shown in the Brazilian format that parseAmount reads back at the save. A value
    // stored as text is shown unchanged.
    ignoringErrors([&] {
        const QVariant salario = r.value(QStringLiteral("vr_sal_fx"));
        if (!Values::isNull(salario))
            m_txtSalarioFixo->setText(Values::isNumber(salario) ? BrFormat::number(salario.toDouble()) : salario.toString());
    });
    ignoringErrors([&] { SelecionaCategoria(r.value(QStringLiteral("Categoria_eSocial"))); });
    ignoringErrors([&] { m_mebDataAdmissao->setText(shownDate(r.value(QStringLiteral("Adimissao")))); });
    ignoringErrors([&] { m_mebDtTermContr->setText(shownDate(r.value(QStringLiteral("dt_term_contr")))); });
    ignoringErrors([&] { SelecionaItemCombo(m_cboUndSalFixo, r.value(QStringLiteral("und_sal_fixo"))); });
    ignoringErrors([&] { SelecionaItemCombo(m_cboTpContr, r.value(QStringLiteral("tp_contr"))); });
    // Must stay last: it reads the code from the box and the company from the member, both of
    // which are filled above.
    CarregaGridExames(codeBoxNumber(), m_codEmpresaAtual);
}

// Runs just before a save. The blank does not get an empty name past validateFields, which trims
// the text first, and a blank code box still counts as holding no number.
void frmFuncionarios::Verifica_Vazios()
{
    for (int i : BlankWhenEmpty) {
        if (m_txtFields[i]->text().isEmpty())
            m_txtFields[i]->setText(QStringLiteral(" "));
    }
}

// Counts within m_codEmpresaAtual, so the company must be settled before an addition begins. If
// the highest code is 41 the new one is 42; if employee 41 is deleted first, 41 is given out
// again.
QVariant frmFuncionarios::newKey()
{
    // The highest code of the company plus one; the company's first employee is 1.
    const QString highest = Principal::RetornaTextoSQL(
        QStringLiteral("SELECT MAX(Cod_Func) FROM Cadastro_Funcionario WHERE Empresa = ?"), {m_codEmpresaAtual});
    // MAX over no rows is Null, which does not read as a number, and so the first employee falls
    // to the 1.
    const auto n = wholeNumber(highest);
    return n ? QVariant(*n + 1) : QVariant(1);
}

// Always returns false, so validateFields can show the message, place the focus and refuse the
// save in one statement.
bool frmFuncionarios::refuse(const QString &message, QWidget *field)
{
    msgBox(message);
    // A field on a page not shown cannot take the focus: its page comes forward first.
    for (int i = 0; i < m_tab->count(); ++i) {
        // The name and the CPF lie outside the tabs, so no page is their ancestor and the open
        // page stays as it is.
        if (m_tab->widget(i)->isAncestorOf(field))
            m_tab->setCurrentIndex(i);
    }
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

// Stops at the first failing check, so the operator sees one message at a time. Name, CPF and
// birth date are required; salary and occupation code may be empty but not malformed.
bool frmFuncionarios::validateFields()
{
    if (m_txtFields[2]->text().trimmed().isEmpty())
        return refuse(MensagemNome, m_txtFields[2]);
    if (m_txtFields[13]->text().trimmed().isEmpty())
        return refuse(MensagemCpf, m_txtFields[13]);
    // Refuses an empty box and a date that does not exist alike, since boxDate returns nullopt for
    // both.
    if (!boxDate(m_mebDataNasc))
        return refuse(MensagemDataNasc, m_mebDataNasc);
    // A salary that is not a number would reach the column as text: refused before anything is written.
    const QString salario = m_txtSalarioFixo->text().trimmed();
    // Uses the same parser as fieldsToRow, so a salary accepted here is also understood when the
    // row is filled.
    if (!salario.isEmpty() && !BrFormat::parseAmount(salario))
        return refuse(MensagemSalario, m_txtSalarioFixo);
    // The eSocial events take an occupation code of exactly six digits.
    static const QRegularExpression cbo(QStringLiteral("\\A[0-9]{6}\\z"));
    // The pattern is anchored at both ends: "123456" passes, while "12345" and "12345A" are
    // refused.
    const QString cargo = m_txtCboCargo->text().trimmed();
    if (!cargo.isEmpty() && !cbo.match(cargo).hasMatch())
        return refuse(MensagemCbo, m_txtCboCargo);
    return true;
}

// Copies the controls into the row and relies on validateFields for the required ones. The company
// comes from m_codEmpresaAtual and not from the list, so that member has to be right before the
// save.
void frmFuncionarios::fieldsToRow(Recordset &rs)
{
    const auto set = [&rs](const char *column, const QVariant &value) {
        // Each column is set under its own guard: one that raises an AppError is passed over and
        // the rest are still filled.
        ignoringErrors([&] { rs.setValue(QString::fromLatin1(column), value); });
    };
    const auto box = [this](int index) { return boxText(m_txtFields[index]->text()); };
    // The code box supplies the key; a box without a number gives an empty value, not 0.
    const auto code = wholeNumber(m_txtFields[0]->text());
    set("Cod_Func", code ? QVariant(*code) : QVariant());
    set("nome", box(2));
    set("Endereco", box(4));
    set("Bairro", box(5));
    set("UF", box(6));
    set("cidade", box(7));
    set("Cep", box(8));
    set("Telefone", m_maskEdBox1[1]->displayText());
    set("Celular", m_maskEdBox1[2]->displayText());
    set("Empresa", m_codEmpresaAtual);
    set("CPF", box(13));
    set("rg", box(14));
    set("Ctps_Numero", box(17));
    set("Ctps_Serie", box(18));
    set("Ctps_Uf", box(1));
    set("data_nasc", dateValue(m_mebDataNasc));
    set("Matricula_eSocial", boxText(m_txtFields[19]->text().trimmed()));
    set("Categoria_eSocial", chosenCode(m_cboCategoria));
    set("Adimissao", dateValue(m_mebDataAdmissao));
    // A box that is empty or holds only blanks stores no occupation code, where the plain text
    // boxes store their text even when it is empty.
    const QString cbo = m_txtCboCargo->text();
    set("cbo_cargo", cbo.trimmed().isEmpty() ? QVariant() : QVariant(cbo));
    // nullopt here means an empty box, as validateFields has turned away any other text that does
    // not parse.
    const auto salario = BrFormat::parseAmount(m_txtSalarioFixo->text().trimmed());
    set("vr_sal_fx", salario ? QVariant(*salario) : QVariant());
    set("und_sal_fixo", chosenCode(m_cboUndSalFixo));
    set("tp_contr", chosenCode(m_cboTpContr));
    set("dt_term_contr", dateValue(m_mebDtTermContr));
}

bool frmFuncionarios::deleteGuard()
{
    // Without a current row the codes cannot be read, and that failure is what the operator sees.
    const QVariant codFunc = recordset()->value(QStringLiteral("Cod_Func"));
    const QVariant empresa = recordset()->value(QStringLiteral("Empresa"));
    // Asks with both codes, because the same employee code can exist in another company. Returning
    // false, after the message, is what refuses the deletion.
    if (EmployeeGuard::funcionarioTemDocumentos(codFunc.toInt(), empresa.toInt())) {
        msgBox(MensagemExclusaoRecusada, MsgButtons::Ok, MsgIcon::Exclamation, Atencao);
        return false;
    }
    return true;
}

void frmFuncionarios::datPrimaryRS_MoveComplete()
{
    // In every mode: a new row shows empty, a cancel shows the row that was current before.
    WriteFields();
}

// WriteFields sends 0 and 0 when there is no employee to show.
void frmFuncionarios::CarregaGridExames(qint32 codFunc, qint32 codEmpresa)
{
    ExamHistory::CarregaGridExames(m_gridExames, codFunc, codEmpresa);
}

// ---- handlers ----

void frmFuncionarios::cmdAdd_Click()
{
    // Another window may call this before the first showing, when no company has been chosen yet;
    // the test below would then refuse for the wrong reason.
    loadWindow();
    // The caption tells the mode: the same button reads CaptionCancelar while a change is open. A
    // company is therefore demanded only to start an addition, never to cancel one. Zero means
    // that none is chosen.
    if (cmdAdd()->text() == CaptionNovo && m_codEmpresaAtual <= 0) {
        msgBox(MensagemSemEmpresa, MsgButtons::Ok, MsgIcon::Exclamation, Atencao);
        return;
    }
    FormularioCadastro::cmdAdd_Click();
}

void frmFuncionarios::cmdUpdate_Click()
{
    loadWindow();
    // One button with two jobs: under this caption it starts an edit, otherwise it saves what is
    // open.
    if (cmdUpdate()->text() == CaptionEditar) {
        // The employee stays in its own company, whatever the list chose since it was shown: a save must not
        // move it to another company under a code that may be taken there.
        const auto r = recordset();
        // Puts both the list and the member back to the row's own company before the base class
        // opens the edit, since LockedFields then disables the list until the edit ends.
        if (r && r->hasCurrent()) {
            ignoringErrors([&] {
                const QVariant empresa = r->value(QStringLiteral("Empresa"));
                if (Values::isNull(empresa))
                    return;
                m_cboEmpresa->setBoundValue(empresa);
                m_codEmpresaAtual = clamp32(empresa.toLongLong());
            });
        }
        FormularioCadastro::cmdUpdate_Click();
        return;
    }
    // Must precede UpdateData, so that the blanks are already in the boxes when the row is filled
    // from them.
    Verifica_Vazios();
    UpdateData();
}

void frmFuncionarios::cmdNovaEmpresa_Click()
{
    // Does nothing more when no window comes back. Otherwise the company window gets the focus and
    // its own cmdAdd_Click is called by name, which lands the operator directly in a new company.
    QWidget *clientes = MenuCommands::openWindow(QStringLiteral("frmClientes"), MenuCommands::Show::Focus);
    if (!clientes)
        return;
    WindowCalls::giveFocus(clientes);
    WindowCalls::call(clientes, "cmdAdd_Click");
}

// Changes only the company in use. The employee on screen stays, which is why cmdUpdate_Click goes
// back to the row's company before an edit.
void frmFuncionarios::cboEmpresa_Click()
{
    const QVariant code = m_cboEmpresa->boundValue();
    const auto n = EmployeeCodeLists::wholeCode(code);
    // A list with no usable code gives 0, and cmdAdd_Click then refuses to start an addition.
    m_codEmpresaAtual = n ? clamp32(*n) : 0;
}

// ---- what other windows call ----

void frmFuncionarios::dropOpenChange()
{
    // While an addition or edit is open the button cancels it. The base class version is called
    // directly, as the company test of this class has no part in a cancel.
    if (cmdAdd()->text() == CaptionCancelar)
        FormularioCadastro::cmdAdd_Click();
}

// Replaces the window's recordset; callers drop any open change first, because that change belongs
// to the old one. The key columns are repeated here as each recordset carries its own.
void frmFuncionarios::openRecordset(const QString &sql, const QVariantList &params)
{
    auto r = Recordset::create({sql, params, QStringLiteral("Cadastro_Funcionario"),
                                {QStringLiteral("Cod_Func"), QStringLiteral("Empresa")}});
    // Handed to the data control before the query runs, so if the query fails the window holds the
    // new recordset and not the rows of the previous one.
    datPrimaryRS()->setRecordset(r);
    ignoringErrors([&] { r->requery(); });
}

// Leaves the window on its company with no employee loaded: the source opened has no rows, and
// WriteFields then empties the controls and the exam list. A single employee comes in through
// CarregarFuncionario.
void frmFuncionarios::CarregaFuncionariosDaEmpresa()
{
    loadWindow();
    dropOpenChange();
    openRecordset(Nenhum, {});
    WriteFields();
}

// For use after the companies have changed: reads the list again and ends with no employee shown.
// A code of 0 or less keeps the company the window already had.
void frmFuncionarios::AtualizaComboEmpresa(qint32 codEmpresa)
{
    loadWindow();
    dropOpenChange();
    // A failed reading is passed over without a message, and the steps below still run.
    ignoringErrors([&] { m_cboEmpresa->fill(QStringLiteral("SELECT Codigo, Nome_Fantasia FROM Cadastro ORDER BY Nome_Fantasia")); });
    if (codEmpresa > 0)
        m_codEmpresaAtual = codEmpresa;
    // The list read again has nothing chosen: the company of the window is chosen in it again.
    m_cboEmpresa->setBoundValue(m_codEmpresaAtual);
    CarregaFuncionariosDaEmpresa();
}

// Brings in exactly one employee by both halves of the key, dropping whatever was being entered.
void frmFuncionarios::CarregarFuncionario(qint32 codFunc, qint32 codEmpresa)
{
    loadWindow();
    dropOpenChange();
    m_cboEmpresa->setBoundValue(codEmpresa);
    // Set before the row is read: if the employee does not exist, WriteFields leaves the company
    // untouched and the window stays on the one asked for.
    m_codEmpresaAtual = codEmpresa;
    openRecordset(FuncionarioSource + QStringLiteral(" WHERE Cod_Func = ? AND Empresa = ?"), {codFunc, codEmpresa});
    WriteFields();
}

// ---- opening and activation ----

void frmFuncionarios::loadWindow()
{
    Form_Load();
    if (m_windowLoaded)
        return;
    // Set before the loading and not after it, because CarregaFuncionariosDaEmpresa calls
    // loadWindow itself; with the flag still false the two would call each other without end.
    m_windowLoaded = true;
    // The company comes first, then the empty recordset, and last the fields are closed, so the
    // window starts out browsing.
    CarregaEmpresas();
    CarregaFuncionariosDaEmpresa();
    LockedFields(false);
}

void frmFuncionarios::CarregaEmpresas()
{
    // Covers both the list and the choice of the default company; a failure in either ends with no
    // company, shown as such in the list, and one message.
    try {
        m_cboEmpresa->fill(QStringLiteral("SELECT Codigo, Nome_Fantasia FROM Cadastro ORDER BY Nome_Fantasia"));
        EmpresaPadrao();
    } catch (const AppError &e) {
        // The window opens with no company: Novo asks for one.
        m_codEmpresaAtual = 0;
        m_cboEmpresa->setCurrentIndex(-1);
        MensagemErroDados(e);
    }
}

void frmFuncionarios::EmpresaPadrao()
{
    // The company with the most employees; among companies tied for the most, the lowest code.
    const QString busiest = Principal::RetornaTextoSQL(
        QStringLiteral("SELECT Empresa FROM Cadastro_Funcionario GROUP BY Empresa ORDER BY COUNT(*) DESC, Empresa LIMIT 1"));
    // If companies 3 and 7 have 40 employees each and company 5 has 12, company 3 is chosen. With
    // no employees at all the query gives no number and the next branch decides.
    if (const auto n = wholeNumber(busiest)) {
        m_codEmpresaAtual = clamp32(*n);
        m_cboEmpresa->setBoundValue(m_codEmpresaAtual);
    } else if (m_cboEmpresa->rowCount() > 0) {
        // The list is sorted by Nome_Fantasia, so this is the first company by name, not the one
        // with the lowest code.
        m_cboEmpresa->setCurrentIndex(0);
        const auto first = EmployeeCodeLists::wholeCode(m_cboEmpresa->boundValue());
        m_codEmpresaAtual = first ? clamp32(*first) : 0;
    } else {
        m_codEmpresaAtual = 0;
    }
}

void frmFuncionarios::Form_Activate()
{
    loadWindow();
    try {
        // A reference to the shared text and not a copy, so that clearing it below also clears it
        // for the other windows.
        QString &pick = SearchHandoff::RetornoPesquisa1;
        // A pick waits while an addition or edit is open, for an activation in which the window browses.
        if (pick.isEmpty() || cmdUpdate()->text() != CaptionEditar)
            return;
        const auto r = recordset();
        if (r && r->recordCount() > 0) {
            r->moveFirst();
            const auto codFunc = wholeNumber(pick);
            const auto empresa = wholeNumber(SearchHandoff::RetornoPesquisa2);
            const int codIndex = r->fieldIndex(QStringLiteral("Cod_Func"));
            const int empIndex = r->fieldIndex(QStringLiteral("Empresa"));
            int found = -1;
            // Without a valid employee code the loop does not run at all. Otherwise it stops at
            // the first match, and the recordset itself is not moved while searching.
            for (int row = 0; codFunc && row < r->recordCount() && found < 0; ++row) {
                const auto c = EmployeeCodeLists::wholeCode(r->valueAt(row, codIndex));
                const auto e = EmployeeCodeLists::wholeCode(r->valueAt(row, empIndex));
                // A pick that brings no company code matches on the employee code alone.
                if (c == codFunc && (!empresa || e == empresa))
                    found = row;
            }
            // Rows are numbered from 0, so recordCount() is one place past the last: a pick that
            // is not found is sent beyond the rows and not left on the first one.
            r->moveTo(found >= 0 ? found : r->recordCount());
            if (found >= 0)
                WriteFields();
        }
        // Cleared whether or not the employee was found, so that a pick is used once and does not
        // move the window again at the next activation. An AppError above skips this, and the pick
        // then remains.
        pick.clear();
        SearchHandoff::RetornoPesquisa2.clear();
    } catch (const AppError &) {
    }
    // Unlike the other record windows, this one leaves the toolbar's navigation as it finds it.
}

void frmFuncionarios::showEvent(QShowEvent *event)
{
    // Comes before the base class handles the event, so companies and controls are ready by the
    // time the window appears.
    loadWindow();
    FormularioCadastro::showEvent(event);
}

// ---- keys and closing ----

bool frmFuncionarios::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // An open drop-down list is a window of its own, so an Esc pressed there fails this test
        // and can still close the list.
        if (widget && widget->window() == window()) {
            // Esc acts in the plain text boxes only, and there closes the window in every mode.
            for (int i : TextIndices) {
                if (widget == m_txtFields[i]) {
                    cmdQuit_Click();
                    break;
                }
            }
            // Reported as handled for every widget of the window, including those where Esc has no
            // effect, so neither the widget nor the base class acts on it.
            return true;
        }
    }
    return FormularioCadastro::eventFilter(watched, event);
}

void frmFuncionarios::keyPressEvent(QKeyEvent *event)
{
    // Accepting the event keeps an Esc that arrives here from travelling on to the base class or a
    // parent; closing by Esc is decided in eventFilter alone.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    FormularioCadastro::keyPressEvent(event);
}

void frmFuncionarios::closeEvent(QCloseEvent *event)
{
    // The code shown, also one proposed for an employee that is dropped now.
    const qint32 code = codeBoxNumber();
    // The base class may still refuse the close. The code is read before it runs, because dropping
    // an open change can alter the box.
    FormularioCadastro::closeEvent(event);
    if (!event->isAccepted())
        return;
    for (const Refresher &r : refreshers()) {
        // Only windows that are open are refreshed; one that is not is skipped, not opened.
        QWidget *window = WindowCalls::openWindow(QString::fromLatin1(r.window));
        if (!window)
            continue;
        // The width chosen must be the one the member takes. With 16 bits the highest code passed
        // is 32767, so for employee 40000 those windows are not called, while the 32-bit ones
        // receive it.
        if (r.bits == 0) {
            WindowCalls::call(window, r.member);
        } else if (r.bits == 16) {
            // A code beyond the member's width is not passed on.
            if (code >= std::numeric_limits<qint16>::min() && code <= std::numeric_limits<qint16>::max())
                WindowCalls::call(window, r.member, {QVariant::fromValue(qint16(code))});
        } else {
            WindowCalls::call(window, r.member, {code});
        }
    }
}

} // namespace talvora
