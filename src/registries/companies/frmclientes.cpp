/*
 * Keeps the client companies: shows one row of Cadastro on three tabs (company, employees,
 * occupational risks), takes the edits, and starts the eSocial events for the company or a chosen
 * employee. The base form handles the record, while the overrides here fill the boxes, check them,
 * copy them to the row and guard a deletion. The code box carries the main state: while it is
 * empty the company is not stored yet, which decides its numbering, the duplicate check and
 * whether employees are read. The constructor builds the controls first, because all later set-up
 * uses them. An accepted close makes other open windows reread their company lists.
 */
#include "registries/companies/frmclientes.h"

#include "common/boundchooser.h"
#include "common/datacontrol.h"
#include "common/esocialevents.h"
#include "common/maskedbox.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "common/windowregistry.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/values.h"
#include "registries/clinic/formularioempresa.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/toolbarpadrao.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace talvora {

// The company's employees as the grid shows them: the values kept as read, turned into text when drawn, so
// that thousands of rows go in at once.
class EmployeeListModel : public QAbstractTableModel
{
public:
    static constexpr int Columns = 5;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A table has no rows below a row, and Qt's model rules ask for 0 when a valid parent is
        // passed.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : Columns; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display role has a value; alignment, colour and the other roles fall back to
        // the view's own defaults.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
            return QVariant();
        return text(index.row(), index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const headers[Columns] = {"Código", "Nome", "CPF", "Celular", "Data Nasc."};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= Columns)
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromUtf8(headers[section]);
    }

    // A cell as shown: the code without leading zeros, the birth date "dd/MM/yyyy" when it is a date, Null "".
    QString text(int row, int column) const
    {
        const QVariant &v = m_rows.at(row).at(column);
        if (Values::isNull(v))
            return QString();
        // Column 4 is the birth date. A value that is neither a date nor a date with time shows as
        // empty rather than in its raw form.
        if (column == 4) {
            if (v.typeId() == QMetaType::QDate)
                return BrFormat::date(v.toDate());
            if (v.typeId() == QMetaType::QDateTime)
                return BrFormat::date(v.toDateTime().date());
            return QString();
        }
        // Column 0 is the code: a stored "00123" shows as 123, while a value that is not a number,
        // such as "A12", shows as it is stored.
        if (column == 0) {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            return ok ? QString::number(n) : v.toString();
        }
        return v.toString();
    }

    void setRows(QList<QVariantList> rows)
    {
        // The reset makes the view drop its indexes, the current one included, so the employee
        // chosen before a reload is no longer chosen after it.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

private:
    // Each row holds exactly Columns values in the order of the SELECT in CarregaFuncionarios:
    // code, name, CPF, mobile, birth date. text() picks them by position, so the query, the
    // headers and the widths must change together.
    QList<QVariantList> m_rows;
};

namespace {

const QString Atencao = QStringLiteral("Atencao!");

// Runs fn and drops an AppError, so that one unreadable field or failed query does not stop the
// steps after it. What fn did before the error stays done, and exceptions of other types still
// pass through.
template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

bool isBlank(const QString &text)
{
    // An empty text counts as blank too, since all_of holds over nothing. Only the space is a
    // blank here: a text holding a tab is not.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char(' '); });
}

// A text box's value as stored: Null when it is empty or only blanks, otherwise the text unchanged.
QVariant textValue(const QString &text)
{
    return isBlank(text) ? QVariant() : QVariant(text);
}

QString columnText(const Recordset &rs, const QString &column)
{
    const QVariant v = rs.value(column);
    return Values::isNull(v) ? QString() : v.toString();
}

// The whole number a text begins with (after blanks), 0 when it begins with none: how the window reads a
// code box or a stored classification.
qint64 leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    qsizetype j = i;
    // isDigit alone also accepts the digits of other scripts, so the second test limits the run to
    // 0 to 9.
    while (j < text.size() && text.at(j).isDigit() && text.at(j).unicode() < 128)
        ++j;
    // Eighteen digits always fit in 64 bits and nineteen may not, so a longer run reads as 0. "
    // 12 - X" gives 12, and "A12" gives 0.
    if (j == i || j - i > 18)
        return 0;
    return text.mid(i, j - i).toLongLong();
}

// One entry of the tax classification list. The code becomes the data of the combo item, which is
// what gets searched and saved; the text is only shown.
struct ClassTrib
{
    const char *text;
    int code;
};
// The first entry is also the fallback, chosen for a cleared form and for a stored code that is
// not listed. The codes have gaps (3, 5, 13), so a position cannot stand for a code.
const ClassTrib ClassTribs[] = {
    {"01 - Empresa em Geral", 1},
    {"02 - Simples Nacional (tributacao substituida)", 2},
    {"03 - Simples Nacional (nao substituida)", 3},
    {"05 - MEI - Microempreendedor Individual", 5},
    {"13 - Empregador Pessoa Fisica", 13},
    {"15 - Empregador Domestico", 15},
    {"99 - Outra / Nao Classificada", 99},
};

// Ties the index of a text box to a name: a column of Cadastro in the first two tables below, a
// risk key in the third. Loading and saving both loop over the column tables, so an entry added
// there is read and stored without further code.
struct TextColumn
{
    int index;
    const char *column;
};
// The plain text boxes and their columns, in the order a save writes them.
const TextColumn TextColumns[] = {
    {2, "Nome_Fantasia"}, {3, "Razao_Social"}, {4, "Endereco"}, {5, "Bairro"}, {6, "UF"}, {7, "cidade"},
    {8, "Cep"}, {9, "Pais"}, {12, "Atividade"}, {13, "CGC_CPF"}, {14, "Inscrição"},
};
// These names and the keys below must keep the same box for the same risk, since one table loads
// and saves what the other fills in for a new company.
const TextColumn RiskColumns[] = {
    {19, "riscos_fisicos"}, {20, "riscos_quimicos"}, {21, "riscos_biologicos"},
    {22, "riscos_ergonomicos"}, {23, "riscos_acidentes"}, {24, "riscos_psicossociais"},
};
// The standard risk keys of Cadastro_RiscosOcupacionais, box by box.
const TextColumn RiskKeys[] = {
    {19, "Fisicos"}, {20, "Quimicos"}, {21, "Biologicos"}, {22, "Ergonomicos"}, {23, "Acidentes"}, {24, "Psicossociais"},
};

// The tables whose rows carry a client company's code: while one of them names a company, its code must not
// pass to the next new company.
const char *const DependentTables[][2] = {
    {"Cadastro_Funcionario", "Empresa"},          {"ASO", "empresa_codigo"},
    {"Atestado_Clinico_Ocupacional", "empresa_codigo"}, {"Atestado_Audiometria", "empresa_codigo"},
    {"Atestado_Acuidade_Visual", "empresa_codigo"}, {"Exame_Toxicologico", "empresa_codigo"},
    {"Acidente_Trabalho", "empresa_codigo"},      {"Encaminhamento", "empresa_codigo"},
    {"Registro_Preliminar", "empresa_codigo"},    {"Registro_InfoEmpregador", "empresa_codigo"},
    {"Faturamento", "CodCliente"},
};

// The id of a stored event row, read as the 32-bit whole number it is; 0 when there is none or it cannot be read.
qint32 storedEventId(const QString &sql, const QVariantList &params)
{
    try {
        bool ok = false;
        const qint32 id = Principal::RetornaTextoSQL(sql, params).toInt(&ok);
        return ok ? id : 0;
    } catch (const AppError &) {
        return 0;
    }
}

} // namespace

// Each entry pairs a window's class with the name of its member that rereads the company list. The
// members are called by name when this window closes, so the compiler cannot notice a renamed one:
// a change there has to be made here as well.
const QList<frmClientes::Refresher> &frmClientes::refreshers()
{
    static const QList<Refresher> all{
        {"frmFuncionarios", "AtualizaComboEmpresa"},
        {"frmASO", "AtualizaComboEmpresaASO"},
        {"frmAudiometria", "AtualizaComboEmpresaAudiometria"},
        {"frmAcuidadeVisual", "AtualizaComboEmpresaAAV"},
        {"frmEncaminhamento", "AtualizaComboEmpresaEncaminhamento"},
        {"frmFuncionarios_Pesquisar", "AtualizaComboEmpresa"},
        {"frmExameToxicologico", "AtualizaComboEmpresaTox"},
        {"frmAcidenteTrabalho", "AtualizaComboEmpresaCAT"},
    };
    return all;
}

frmClientes::frmClientes(QWidget *parent) : FormularioCadastro(parent)
{
    setObjectName(QStringLiteral("frmClientes"));
    setWindowTitle(QStringLiteral("Cadastro de Empresas"));
    // CustomizeWindowHint turns off the default decorations, so only those named here appear: a
    // title, the system menu and the close button, with none to minimise or maximise.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    m_adoCadFor = new DataControl(this);
    m_adoCadFor->setObjectName(QStringLiteral("AdoCadFor"));
    // Every category: a company of another category above the highest "FOR" one would otherwise make each
    // new code a duplicate.
    m_adoCadFor->setRecordset(Recordset::create(
        {QStringLiteral("SELECT Codigo FROM Cadastro ORDER BY Codigo"), {}, QString(), {QStringLiteral("Codigo")}}));

    // The order in which the pages are added fixes their numbers, which other methods rely on: 0
    // company, 1 employees, 2 risks.
    m_tab = new QTabWidget(body());
    m_tab->setObjectName(QStringLiteral("SSTab1"));
    auto *empresa = new QWidget;
    empresa->setObjectName(QStringLiteral("tabEmpresa"));
    buildEmpresaPage(empresa);
    m_tab->addTab(empresa, QStringLiteral("Empresa"));

    auto *funcionarios = new QWidget;
    funcionarios->setObjectName(QStringLiteral("tabFuncionarios"));
    auto *fl = new QVBoxLayout(funcionarios);
    m_lblFuncionarios = new QLabel(QStringLiteral("Funcionários cadastrados nesta empresa:"), funcionarios);
    m_lblFuncionarios->setObjectName(QStringLiteral("lblFuncionarios"));
    m_employees = new EmployeeListModel(this);
    m_grid = new QTableView(funcionarios);
    m_grid->setObjectName(QStringLiteral("grdFuncionarios"));
    m_grid->setModel(m_employees);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // With a fixed mode each row takes the default height set below, and the view does not have to
    // measure the contents of long lists.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setHighlightSections(false);
    fl->addWidget(m_lblFuncionarios);
    fl->addWidget(m_grid, 1);
    m_tab->addTab(funcionarios, QStringLiteral("Funcionários"));

    auto *riscos = new QWidget;
    riscos->setObjectName(QStringLiteral("tabRiscos"));
    buildRiscosPage(riscos);
    m_tab->addTab(riscos, QStringLiteral("&Riscos Ocupacionais"));

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tab);

    // The eSocial buttons stand left of Novo; S-1000 is never shown.
    m_cmdGerarS1000 = new QPushButton(QStringLiteral("Gerar S-&1000"), picButtons());
    m_cmdGerarS1000->setObjectName(QStringLiteral("cmdGerarS1000"));
    m_cmdGerarS1000->setAutoDefault(false);
    m_cmdGerarS1000->setVisible(false);
    m_cmdGerarS2190 = new QPushButton(QStringLiteral("Gerar &S-2190"), picButtons());
    m_cmdGerarS2190->setObjectName(QStringLiteral("cmdGerarS2190"));
    m_cmdGerarS2190->setAutoDefault(false);
    // The stretch after the two buttons takes the free width, so they stay at the left end and the
    // record buttons move to the right. With any other kind of layout the buttons are not
    // inserted.
    if (auto *strip = qobject_cast<QHBoxLayout *>(picButtons()->layout())) {
        strip->insertWidget(0, m_cmdGerarS1000);
        strip->insertWidget(1, m_cmdGerarS2190);
        strip->insertStretch(2, 1);
    }

    setRecordSource({QStringLiteral("SELECT * FROM Cadastro ORDER BY Codigo"), {}, QStringLiteral("Cadastro"),
                     {QStringLiteral("Codigo")}},
                    KeyRule::LastPlusOne);
    // The boxes handed over here and in the calls below are made by buildEmpresaPage, so this part
    // cannot move above the building of the pages.
    setKeyField(m_txtFields[1], nullptr, QStringLiteral("Codigo"), 5);
    setOpensPendingRow(false);
    setFirstField(m_txtFields[2]);
    // The numbering has holes: 10, 11 and 15 to 17 have no box, and the pointer test passes over
    // them.
    for (int i = 1; i <= 24; ++i) {
        if (QLineEdit *e = m_txtFields[i]) {
            installTextKeys(e);
            addEscClosingBox(e);
            // textEdited comes from typing and not from setText. So the setText inside
            // upperCaseTyped does not call it again, and texts loaded from the database keep their
            // case.
            connect(e, &QLineEdit::textEdited, this, [this, e] { upperCaseTyped(e); });
        }
    }
    for (int i = 1; i <= 3; ++i) {
        installTextKeys(m_maskEdBox1[i]);
        addEscClosingBox(m_maskEdBox1[i]);
    }

    // The order that Tab, Enter, Down and Up follow.
    const QList<QWidget *> order{m_tab,           m_txtFields[18], m_txtFields[2],  m_txtFields[3],  m_txtFields[4],
                                 m_txtFields[5],  m_txtFields[6],  m_txtFields[7],  m_txtFields[8],  m_txtFields[9],
                                 m_txtFields[12], m_txtFields[13], m_txtFields[14], m_maskEdBox1[1], m_maskEdBox1[2],
                                 m_maskEdBox1[3], m_optionbt[1],   m_optionbt[2],   cmdAdd(),        cmdUpdate(),
                                 cmdDelete(),     cmdQuit(),       m_txtFields[1],  m_listMedicos,   m_cboClassTrib,
                                 m_txtFields[19], m_txtFields[20], m_txtFields[21], m_txtFields[22], m_txtFields[23],
                                 m_txtFields[24], m_cmdGerarS2190, m_grid};
    // Each call puts one widget right after the one before it, so the pairs must be linked from
    // the front of the list to its end.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));

    // Connected only now because adding the first page already changes the current tab, and the
    // handler would then run while the window was half built.
    connect(m_tab, &QTabWidget::currentChanged, this, &frmClientes::SSTab1_Click);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { grdFuncionarios_DblClick(); });
    connect(m_cmdGerarS2190, &QPushButton::clicked, this, &frmClientes::cmdGerarS2190_Click);
    connect(m_cmdGerarS1000, &QPushButton::clicked, this, &frmClientes::cmdGerarS1000_Click);

    // Once per opening: the doctors marked as coordinators later appear when the window is opened again.
    CarregaMedicos();
    // Comes before ClearFields, which selects the first classification only when the list already
    // has entries.
    CarregaClassTrib();
    ConfiguraGridFuncionarios();
    ClearFields();
    // Comes last, when the contents that give the size hint are in place; from here on the
    // operator cannot resize the window.
    setFixedSize(sizeHint());
}

frmClientes::~frmClientes() = default;

// The small functions at the top make a control, name it and file it in m_txtFields, m_maskEdBox1
// or m_captions. Locking, clearing, loading and saving reach the controls only through these
// arrays, so a box made without them would take no part in the record.
void frmClientes::buildEmpresaPage(QWidget *page)
{
    const auto caption = [this](const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        m_captions << l;
        return l;
    };
    const auto text = [this](int index, int maxLength, QWidget *parent) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        // The limit holds for setText as well as for typing: a stored text longer than this is cut
        // when it is loaded, and the next save would store the shortened one. It should therefore
        // not be set below what the column may hold.
        e->setMaxLength(maxLength);
        m_txtFields[index] = e;
        return e;
    };
    const auto mask = [this](int index, const QString &inputMask, QWidget *parent) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("MaskEdBox1_%1").arg(index));
        MaskedBox::setInputMask(e, inputMask);
        m_maskEdBox1[index] = e;
        return e;
    };

    auto *grid = new QGridLayout(page);

    // Left: the code and date, then the names, the address and the activity.
    auto *fraDados = new QGroupBox(page);
    fraDados->setObjectName(QStringLiteral("fraDados"));
    auto *g = new QGridLayout(fraDados);
    // Puts a label in column col and its control in the next one. A span of 3 stretches the
    // control over columns 1 to 3, below the second label and box of the shorter rows.
    const auto row = [&](int r, int col, const QString &label, QWidget *w, int span = 1) {
        QLabel *l = caption(label, fraDados);
        l->setBuddy(w);
        g->addWidget(l, r, col);
        g->addWidget(w, r, col + 1, 1, span);
    };
    QLineEdit *codigo = text(1, 5, fraDados);
    // The code is the window's to make: never typed, drawn as the system draws a tooltip, passed by Tab.
    QPalette palette = codigo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    codigo->setPalette(palette);
    codigo->setFocusPolicy(Qt::ClickFocus);
    codigo->setFixedWidth(codigo->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    row(0, 0, QStringLiteral("Código:"), codigo);
    QLineEdit *data = text(18, 15, fraDados);
    data->setFixedWidth(data->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    row(0, 2, QStringLiteral("Data do Cadastro:"), data);
    row(1, 0, QStringLiteral("Fantasia:"), text(2, 50, fraDados), 3);
    row(2, 0, QStringLiteral("Razao Social:"), text(3, 50, fraDados), 3);
    row(3, 0, QStringLiteral("Endereco:"), text(4, 250, fraDados), 3);
    row(4, 0, QStringLiteral("Bairro:"), text(5, 40, fraDados));
    QLineEdit *uf = text(6, 2, fraDados);
    uf->setFixedWidth(uf->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 12);
    row(4, 2, QStringLiteral("UF:"), uf);
    row(5, 0, QStringLiteral("Cidade:"), text(7, 40, fraDados));
    row(5, 2, QStringLiteral("Cep:"), text(8, 9, fraDados));
    row(6, 0, QStringLiteral("País:"), text(9, 20, fraDados));
    row(7, 0, QStringLiteral("Atividade:"), text(12, 50, fraDados), 3);
    g->setColumnStretch(1, 1);
    // Covers three grid rows, to stand beside the three group boxes on the right: registration,
    // phones and status.
    grid->addWidget(fraDados, 0, 0, 3, 1);

    // Right: the registration, the phones, the status.
    auto *fraDocumento = new QGroupBox(page);
    fraDocumento->setObjectName(QStringLiteral("fraDocumento"));
    auto *gd = new QGridLayout(fraDocumento);
    QLabel *l13 = caption(QStringLiteral("CNPJ/CPF:"), fraDocumento);
    QLineEdit *cnpj = text(13, 20, fraDocumento);
    cnpj->setMinimumWidth(cnpj->fontMetrics().horizontalAdvance(QStringLiteral("00.000.000/0000-000")) + 12);
    l13->setBuddy(cnpj);
    gd->addWidget(l13, 0, 0);
    gd->addWidget(cnpj, 0, 1);
    QLabel *l14 = caption(QStringLiteral("Inscrição:"), fraDocumento);
    QLineEdit *inscricao = text(14, 20, fraDocumento);
    l14->setBuddy(inscricao);
    gd->addWidget(l14, 1, 0);
    gd->addWidget(inscricao, 1, 1);
    grid->addWidget(fraDocumento, 0, 1);

    auto *fraFones = new QGroupBox(page);
    fraFones->setObjectName(QStringLiteral("fraFones"));
    auto *gf = new QGridLayout(fraFones);
    // The empty first entry lets the captions share the indexes of the masked boxes: 1 telephone,
    // 2 mobile, 3 fax.
    const QString captions[] = {QString(), QStringLiteral("Telefone:"), QStringLiteral("Celular:"), QStringLiteral("Fax:")};
    for (int i = 1; i <= 3; ++i) {
        QLabel *l = caption(captions[i], fraFones);
        // Only the mobile box has a mask of its own, while telephone and fax share the other.
        // Loading and saving must pair each box with the display and blank forms of the same mask.
        QLineEdit *e = mask(i, i == 2 ? CompanyPhone::CelularMask : CompanyPhone::TelefoneMask, fraFones);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("(00)00000-00000")) + 12);
        l->setBuddy(e);
        gf->addWidget(l, i - 1, 0);
        gf->addWidget(e, i - 1, 1);
    }
    grid->addWidget(fraFones, 1, 1);

    auto *fraSituacao = new QGroupBox(page);
    fraSituacao->setObjectName(QStringLiteral("fraSituacao"));
    auto *gs = new QHBoxLayout(fraSituacao);
    // Both buttons have the same parent, which makes them exclusive: checking one unchecks the
    // other, so the save needs to read only the first.
    m_optionbt[1] = new QRadioButton(QStringLiteral("Ativo"), fraSituacao);
    m_optionbt[1]->setObjectName(QStringLiteral("Optionbt_1"));
    m_optionbt[2] = new QRadioButton(QStringLiteral("Inativo"), fraSituacao);
    m_optionbt[2]->setObjectName(QStringLiteral("Optionbt_2"));
    gs->addWidget(m_optionbt[1]);
    gs->addWidget(m_optionbt[2]);
    gs->addStretch();
    grid->addWidget(fraSituacao, 2, 1);

    auto *fraMedico = new QGroupBox(QStringLiteral("Médico Coordenador"), page);
    fraMedico->setObjectName(QStringLiteral("fraMedico"));
    auto *gm = new QHBoxLayout(fraMedico);
    m_listMedicos = new BoundChooser(fraMedico);
    m_listMedicos->setObjectName(QStringLiteral("listMedicos"));
    gm->addWidget(m_listMedicos);
    grid->addWidget(fraMedico, 3, 0, 1, 2);

    auto *fraESocial = new QGroupBox(QStringLiteral("e-Social (S-1000)"), page);
    fraESocial->setObjectName(QStringLiteral("fraESocial"));
    auto *ge = new QHBoxLayout(fraESocial);
    auto *lblClassTrib = new QLabel(QStringLiteral("Classif. Tribut.:"), fraESocial);
    lblClassTrib->setObjectName(QStringLiteral("lblClassTrib"));
    m_cboClassTrib = new QComboBox(fraESocial);
    m_cboClassTrib->setObjectName(QStringLiteral("cboClassTrib"));
    m_cboClassTrib->setEditable(false);
    lblClassTrib->setBuddy(m_cboClassTrib);
    ge->addWidget(lblClassTrib);
    ge->addWidget(m_cboClassTrib, 1);
    grid->addWidget(fraESocial, 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
}

// The boxes take the indexes 19 to 24 in the order of the captions, and this order must match the
// risk tables at the top. For instance i = 3 makes box 22, which is saved in riscos_ergonomicos
// and filled for a new company from the key Ergonomicos.
void frmClientes::buildRiscosPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    const char *const captions[] = {"Riscos Físicos:",     "Riscos Químicos:",     "Riscos Biológicos:",
                                    "Riscos Ergonômicos:", "Riscos de Acidentes:", "Riscos Psicossociais:"};
    for (int i = 0; i < 6; ++i) {
        auto *l = new QLabel(QString::fromUtf8(captions[i]), page);
        m_captions << l;
        auto *e = new QLineEdit(page);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(19 + i));
        e->setMaxLength(250);
        m_txtFields[19 + i] = e;
        l->setBuddy(e);
        grid->addWidget(l, i, 0);
        grid->addWidget(e, i, 1);
    }
    grid->setColumnStretch(1, 1);
    // Row 6 is empty and takes the spare height, so the six boxes stay together at the top of the
    // page.
    grid->setRowStretch(6, 1);
}

// ---- controls ----

QLineEdit *frmClientes::txtFields(int index) const
{
    // Gives null outside 1 to 24 and also for a number inside that range without a box, such as
    // 10, so the result must be tested before use.
    return index >= 1 && index <= 24 ? m_txtFields[index] : nullptr;
}

QLineEdit *frmClientes::MaskEdBox1(int index) const
{
    return index >= 1 && index <= 3 ? m_maskEdBox1[index] : nullptr;
}

QRadioButton *frmClientes::Optionbt(int index) const
{
    return index == 1 || index == 2 ? m_optionbt[index] : nullptr;
}

qint32 frmClientes::companyCode() const
{
    // An empty box reads as 0 and "00012" as 12. Callers that must tell an unsaved company from a
    // stored one test the box itself.
    return qint32(std::clamp<qint64>(leadingNumber(m_txtFields[1]->text()), 0, 2147483647));
}

void frmClientes::upperCaseTyped(QLineEdit *edit)
{
    const QString t = edit->text();
    const QString upper = t.toUpper();
    // setText clears the undo history and the selection, so it is avoided when the typed text is
    // in capitals already.
    if (upper == t)
        return;
    // setText moves the cursor to the end, so its place is kept and put back: an "a" typed inside
    // "AC" gives "AaC" with the cursor at 2, and after the change "AAC" still has it at 2. The
    // qMin keeps the place within the text.
    const int cursor = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(qMin(cursor, int(upper.size())));
}

// ---- the record form's members ----

void frmClientes::LockedFields(bool value)
{
    // The value goes straight to setEnabled, so true opens the fields and false locks them. The
    // employee grid is not touched here, because opening an employee and generating the S-2190
    // depend on a row chosen in it.
    FormularioCadastro::LockedFields(value);
    ignoringErrors([&] {
        for (QLineEdit *e : m_txtFields)
            if (e)
                e->setEnabled(value);
        for (QLabel *l : std::as_const(m_captions))
            l->setEnabled(value);
        m_lblFuncionarios->setEnabled(value);
        for (int i = 1; i <= 3; ++i)
            m_maskEdBox1[i]->setEnabled(value);
        m_listMedicos->setEnabled(value);
        m_cboClassTrib->setEnabled(value);
        m_optionbt[1]->setEnabled(value);
        m_optionbt[2]->setEnabled(value);
    });
}

// Sets what a blank record shows: no texts, BRASIL as the country, no doctor, the first
// classification, active, and no employees. WriteFields starts from this state and lays the stored
// values over it.
void frmClientes::ClearFields()
{
    for (QLineEdit *e : m_txtFields)
        if (e)
            e->clear();
    // A cleared masked box shows its blank mask text.
    for (int i = 1; i <= 3; ++i)
        m_maskEdBox1[i]->clear();
    m_listMedicos->setBoundValue(0);
    m_txtFields[9]->setText(QStringLiteral("BRASIL"));
    if (m_cboClassTrib->count() > 0)
        m_cboClassTrib->setCurrentIndex(0);
    m_optionbt[1]->setChecked(true);
    // Empties the grid as well, so the employees of one company do not remain beside the data of
    // the next.
    ConfiguraGridFuncionarios();
}

void frmClientes::WriteFields()
{
    ClearFields();
    const auto rsp = recordset();
    // With no row to show, the cleared form is the result.
    if (!rsp || rsp->recordCount() == 0)
        return;
    const Recordset &r = *rsp;
    // Each control by itself: a Null or unsuitable value leaves it as ClearFields set it.
    ignoringErrors([&] {
        const QVariant code = r.value(QStringLiteral("Codigo"));
        if (!Values::isNull(code))
            m_txtFields[1]->setText(keyText(code));
    });
    for (const TextColumn &c : TextColumns) {
        ignoringErrors([&] {
            const QVariant v = r.value(QString::fromUtf8(c.column));
            if (!Values::isNull(v))
                m_txtFields[c.index]->setText(v.toString());
        });
        // The classification goes with box 13, as in the save. A Null arrives here as an empty
        // text, reads as 0, is not found in the list and so selects the first entry.
        if (c.index == 13)
            ignoringErrors([&] { SelecionaClassTrib(columnText(r, QStringLiteral("classTrib"))); });
    }
    ignoringErrors([&] { m_maskEdBox1[1]->setText(CompanyPhone::telefoneDisplay(r.value(QStringLiteral("Telefone")))); });
    ignoringErrors([&] { m_maskEdBox1[2]->setText(CompanyPhone::celularDisplay(r.value(QStringLiteral("Celular")))); });
    ignoringErrors([&] { m_maskEdBox1[3]->setText(CompanyPhone::telefoneDisplay(r.value(QStringLiteral("fax")))); });
    ignoringErrors([&] {
        if (isTrue(r.value(QStringLiteral("Ativo"))))
            m_optionbt[1]->setChecked(true);
        else
            m_optionbt[2]->setChecked(true);
    });
    ignoringErrors([&] {
        // A doctor deleted, or no longer a coordinator, is not in the list: the company shows none, and a
        // save stores none, as shown.
        const QVariant medico = r.value(QStringLiteral("med_coordenador"));
        if (Values::isNull(medico) || !m_listMedicos->setBoundValue(medico))
            m_listMedicos->setBoundValue(0);
    });
    ignoringErrors([&] {
        const QVariant d = r.value(QStringLiteral("data_cadastro"));
        // The date may come as a plain date or as one with a time, of which only the day is shown.
        // A value of another type, Null included, leaves the box empty.
        if (d.typeId() == QMetaType::QDate)
            m_txtFields[18]->setText(BrFormat::date(d.toDate()));
        else if (d.typeId() == QMetaType::QDateTime)
            m_txtFields[18]->setText(BrFormat::date(d.toDateTime().date()));
    });
    for (const TextColumn &c : RiskColumns)
        ignoringErrors([&] { m_txtFields[c.index]->setText(columnText(r, QString::fromUtf8(c.column))); });
    // Stands at the end because it takes the company from the code box, which has been filled
    // above.
    CarregaFuncionarios();
}

QVariant frmClientes::newKey()
{
    // Novo only empties the code box: the save numbers the company.
    return QVariant();
}

void frmClientes::novoDefaults()
{
    CarregaRiscosPadrao();
    m_txtFields[18]->setText(BrFormat::date(Clock::today()));
    // The empty code box is what marks the company as new for UpdateData, validateFields and
    // fieldsToRow. With a number left in it, the save would skip the duplicate check and give the
    // row no new code.
    m_txtFields[1]->clear();
    m_optionbt[1]->setChecked(true);
    m_listMedicos->setBoundValue(0);
}

bool frmClientes::UpdateData()
{
    // Noted before the base class saves, so that nothing done to the box during the save can
    // change the answer.
    const bool adding = m_txtFields[1]->text().trimmed().isEmpty();
    if (!FormularioCadastro::UpdateData())
        return false;
    // The new company's code reaches the box only once the row is stored: a refused save leaves it empty,
    // and the next Salvar adds the company again.
    if (adding)
        ignoringErrors([&] { m_txtFields[1]->setText(keyText(recordset()->value(QStringLiteral("Codigo")))); });
    // Needs the code box filled just above: for a company added now, the query has to run with its
    // new number.
    CarregaFuncionarios();
    return true;
}

bool frmClientes::validateFields()
{
    try {
        // Rereads the codes before anything is checked, so that a new company is numbered after
        // rows added elsewhere since this window was opened. If they cannot be read, the save is
        // refused.
        m_adoCadFor->recordset()->requery();
    } catch (const AppError &e) {
        MensagemErroDados(e);
        return false;
    }
    // Checked in this order, with only the first blank one reported: with boxes 2 and 13 both
    // empty, the operator sees the message for box 2, and the one for 13 at a later try.
    const QList<std::pair<int, QString>> required{
        {2, MensagemFantasia},
        {3, MensagemRazaoSocial},
        {4, MensagemEndereco},
        {13, MensagemCgcCpf},
    };
    for (const auto &[index, message] : required) {
        if (isBlank(m_txtFields[index]->text())) {
            msgBox(message, MsgButtons::Ok, MsgIcon::None, QString());
            // The first page has to come forward before the focus is set, since a box on a hidden
            // page cannot take the keyboard.
            m_tab->setCurrentIndex(0);
            m_txtFields[index]->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // A stored company skips the check below, which would find the company's own row and refuse
    // every later save.
    if (!m_txtFields[1]->text().trimmed().isEmpty())
        return true;
    // A new company: the registration exactly as typed must not be stored already.
    try {
        if (Principal::RetornaInteiroSQL(
                QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM Cadastro WHERE CGC_CPF = ?) THEN 1 ELSE 0 END"),
                {m_txtFields[13]->text()})
            != 0) {
            msgBox(MensagemCnpjRepetido, MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
            return false;
        }
    } catch (const AppError &e) {
        // A check that the database cannot answer counts as a refusal, so nothing is stored on an
        // unknown result.
        MensagemErroDados(e);
        return false;
    }
    return true;
}

void frmClientes::fieldsToRow(Recordset &rs)
{
    const QString code = m_txtFields[1]->text().trimmed();
    if (code.isEmpty()) {
        // The highest code of every row read at this save, plus one; beyond 32767 the overflow error.
        const Recordset &ado = *m_adoCadFor->recordset();
        // The rows are ordered by code, so the last one holds the highest: after 41 comes 42, and
        // an empty table starts at 1. The 16-bit type of the result is where the upper limit comes
        // from.
        const qint16 next = ado.recordCount() == 0 ? qint16(1) : lastPlusOne(ado.valueAt(ado.recordCount() - 1, 0));
        rs.setValue(QStringLiteral("Codigo"), int(next));
    }
    const auto text = [this](int index) { return textValue(m_txtFields[index]->text()); };
    const auto d = BrFormat::parseDate(m_txtFields[18]->text().trimmed());
    // An empty date box, or a text that does not read as a date, stores Null.
    rs.setValue(QStringLiteral("data_cadastro"), d ? QVariant(*d) : QVariant());
    for (const TextColumn &c : TextColumns) {
        if (c.index == 13) {
            // No doctor is stored as 0, not as Null. Loading shows both in the same way, because
            // the list's entry for none has the key 0.
            const QVariant medico = m_listMedicos->boundValue();
            rs.setValue(QStringLiteral("med_coordenador"), Values::isNull(medico) ? QVariant(0) : medico);
        }
        rs.setValue(QString::fromUtf8(c.column), text(c.index));
        if (c.index == 13) {
            const int classTrib = m_cboClassTrib->currentData().toInt();
            // Written with two digits, so 3 is stored as "03"; SelecionaClassTrib reads the number
            // back and finds 3 again.
            rs.setValue(QStringLiteral("classTrib"), QStringLiteral("%1").arg(classTrib, 2, 10, QLatin1Char('0')));
        }
    }
    // displayText keeps the blanks of the mask, which text() strips. The blank form passed beside
    // it must belong to the box's own mask: the mobile one for box 2, the telephone one for boxes
    // 1 and 3.
    rs.setValue(QStringLiteral("Telefone"), CompanyPhone::storedForm(m_maskEdBox1[1]->displayText(), CompanyPhone::TelefoneBlank));
    rs.setValue(QStringLiteral("Celular"), CompanyPhone::storedForm(m_maskEdBox1[2]->displayText(), CompanyPhone::CelularBlank));
    rs.setValue(QStringLiteral("fax"), CompanyPhone::storedForm(m_maskEdBox1[3]->displayText(), CompanyPhone::TelefoneBlank));
    for (const TextColumn &c : RiskColumns)
        rs.setValue(QString::fromUtf8(c.column), text(c.index));
    // This is the company of the session, not the client company being edited; the latter's number
    // is in Codigo.
    rs.setValue(QStringLiteral("Empresa"), Session::instance().companyCode());
    rs.setValue(QStringLiteral("Categoria"), QStringLiteral("FOR"));
    rs.setValue(QStringLiteral("Ativo"), m_optionbt[1]->isChecked() ? 1 : 0);
}

bool frmClientes::deleteGuard()
{
    // Without a current row the code cannot be read, and that failure is what the operator sees.
    const QVariant code = recordset()->value(QStringLiteral("Codigo"));
    // Builds one EXISTS per table and joins them with OR, so a single query answers for all
    // eleven. The code is added once per table to keep values and placeholders equal in number.
    // Table and column names come from the constant list, since a placeholder can stand only for a
    // value.
    QStringList exists;
    QVariantList params;
    for (const auto &t : DependentTables) {
        exists << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)").arg(QString::fromLatin1(t[0]), QString::fromLatin1(t[1]));
        params << code;
    }
    // Whether one row exists is all that matters, so no count can overflow.
    const QString sql =
        QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(exists.join(QStringLiteral(" OR ")));
    // Unlike in validateFields, nothing is caught here: when the query fails, the error goes on to
    // the caller and no answer is given.
    if (Principal::RetornaInteiroSQL(sql, params) != 0) {
        msgBox(MensagemExclusaoRecusada, MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Atenção!"));
        return false;
    }
    return true;
}

// ---- lists ----

void frmClientes::CarregaRiscosPadrao()
{
    // A failed read leaves the remaining boxes as they were, and the new record goes on without
    // the standard texts.
    ignoringErrors([this] {
        QSqlQuery q = Database::run(QStringLiteral("SELECT risco, descricao FROM Cadastro_RiscosOcupacionais"));
        while (Database::next(q)) {
            const QString risco = Database::readValue(q, 0).toString();
            const QVariant descricao = Database::readValue(q, 1);
            for (const TextColumn &k : RiskKeys) {
                // The key must match to the letter, so "fisicos" fills no box and an unknown key
                // is passed over. If a key occurs twice, the row read last decides.
                if (risco == QString::fromLatin1(k.column))
                    m_txtFields[k.index]->setText(Values::isNull(descricao) ? QString() : descricao.toString());
            }
        }
    });
}

void frmClientes::CarregaClassTrib()
{
    m_cboClassTrib->clear();
    // The code is attached as the item's data, so the search and the save do not depend on the
    // wording of the text.
    for (const ClassTrib &c : ClassTribs)
        m_cboClassTrib->addItem(QString::fromLatin1(c.text), c.code);
    m_cboClassTrib->setCurrentIndex(0);
}

void frmClientes::SelecionaClassTrib(const QString &classTrib)
{
    const qint64 code = leadingNumber(classTrib);
    // Keeps the conversion to int in range: 4294967297 would otherwise wrap to 1 and pick a real
    // entry. The bounds -1 and 1000 are not listed codes, so a value pushed to them is still not
    // found.
    const int index = m_cboClassTrib->findData(int(std::clamp<qint64>(code, -1, 1000)));
    // "03" and "3" both select the third entry, while an unlisted "04" selects the first.
    m_cboClassTrib->setCurrentIndex(index >= 0 ? index : 0);
}

void frmClientes::CarregaMedicos()
{
    // The key 0 of this entry is the value that ClearFields, novoDefaults and WriteFields set to
    // show that no doctor is chosen.
    const QList<BoundRowsModel::Row> none{{0, SemMedicoCoordenador}};
    try {
        m_listMedicos->fill(QStringLiteral("SELECT CodMedico, Nome FROM Cadastro_Medicos WHERE coordenador = 1 ORDER BY Nome"),
                            {}, none);
    } catch (const AppError &) {
        // The list keeps the entry for none.
    }
    m_listMedicos->setBoundValue(0);
}

void frmClientes::ConfiguraGridFuncionarios()
{
    // Setting up the grid also empties it, and both ClearFields and CarregaFuncionarios rely on
    // that.
    m_employees->setRows({});
    // The widths are in twips, 1440 to the inch, so at 96 dots per inch 15 of them make a pixel;
    // the conversion follows the screen's own resolution.
    const int widths[EmployeeListModel::Columns] = {700, 2900, 1550, 1550, 1150};
    for (int c = 0; c < EmployeeListModel::Columns; ++c)
        m_grid->setColumnWidth(c, twipsToPixels(widths[c], m_grid->logicalDpiX()));
}

void frmClientes::CarregaFuncionarios()
{
    ConfiguraGridFuncionarios();
    // A company not stored yet has no code to search by, and the query would otherwise run with 0.
    if (m_txtFields[1]->text().trimmed().isEmpty())
        return;
    try {
        QSqlQuery q = Database::run(QStringLiteral("SELECT Cod_Func, Nome, CPF, Celular, Data_Nasc FROM Cadastro_Funcionario "
                                                   "WHERE Empresa = ? ORDER BY Nome"),
                                    {companyCode()});
        // The rows are gathered apart and handed to the model only when all have been read, so an
        // error halfway leaves the grid empty and not partly filled.
        QList<QVariantList> rows;
        while (Database::next(q)) {
            QVariantList row;
            row.reserve(EmployeeListModel::Columns);
            for (int c = 0; c < EmployeeListModel::Columns; ++c)
                row << Database::readValue(q, c);
            rows << row;
        }
        m_employees->setRows(std::move(rows));
    } catch (const AppError &) {
        // The grid stays empty.
    }
}

// ---- tabs and the employee grid ----

void frmClientes::SSTab1_Click(int index)
{
    if (index == 1) {
        // Read again at each visit to the page, so that employees stored meanwhile in their own
        // window appear.
        CarregaFuncionarios();
        return;
    }
    // Outside adding and editing, the focus stays where it is. Otherwise it goes to the trade name
    // on the first page or to the first risk on the third.
    if (!incluindoOuEditando(this))
        return;
    if (index == 0)
        m_txtFields[2]->setFocus(Qt::OtherFocusReason);
    else if (index == 2)
        m_txtFields[19]->setFocus(Qt::OtherFocusReason);
}

// The flag tells two cases apart that both return 0: no row chosen, for which the S-2190 button
// shows a message, and a row whose code reads as 0, for which it does nothing. The pointer is
// written without a test, so it must not be null.
qint32 frmClientes::chosenEmployee(bool *chosen) const
{
    const QModelIndex current = m_grid->currentIndex();
    *chosen = current.isValid() && m_employees->rowCount() > 0;
    if (!*chosen)
        return 0;
    return qint32(std::clamp<qint64>(leadingNumber(m_employees->text(current.row(), 0)), 0, 2147483647));
}

void frmClientes::grdFuncionarios_DblClick()
{
    bool chosen = false;
    const qint32 employee = chosenEmployee(&chosen);
    if (!chosen || employee == 0)
        return;
    // Both codes are passed on because an employee is identified by the pair: the same employee
    // code can occur in another company.
    const qint32 company = companyCode();
    // The window is opened without the focus, then loads the employee, and only at the end
    // receives the focus.
    QWidget *window = MenuCommands::openWindow(QStringLiteral("frmFuncionarios"), MenuCommands::Show::NoFocus);
    if (!window)
        return;
    WindowCalls::call(window, "CarregarFuncionario", {employee, company});
    WindowCalls::giveFocus(window);
}

void frmClientes::showXmlManager(qint32 id)
{
    QWidget *manager = MenuCommands::openWindow(QStringLiteral("frmGerenciadorXML"), MenuCommands::Show::NoFocus);
    if (!manager)
        return;
    WindowCalls::call(manager, "AbreComFiltroASO", {id});
    WindowCalls::giveFocus(manager);
}

// ---- the eSocial buttons ----

void frmClientes::cmdGerarS2190_Click()
{
    // The steps depend on their order: an employee is chosen, the event functions exist, no send
    // is under way, no data is missing, the XML is stored, and the manager opens on its row. Each
    // failure returns at once, so a later step can count on the earlier ones.
    bool chosen = false;
    const qint32 employee = chosenEmployee(&chosen);
    if (!chosen) {
        msgBox(QStringLiteral("Selecione um funcionario na lista antes de gerar o S-2190."), MsgButtons::Ok,
               MsgIcon::Exclamation, Atencao);
        return;
    }
    if (employee == 0)
        return;
    const qint32 company = companyCode();
    const ESocialEvents::Operations &events = ESocialEvents::operations();
    // Either function may be unset and must not be called then. Both are tested before the first
    // is used, so the operator is not asked to complete data for an XML that could not be stored.
    if (!events.ValidaS2190 || !events.SalvaXMLS2190) {
        MenuCommands::notYetAvailable();
        return;
    }
    // An event being sent keeps its row until the answer is in it.
    const QString preliminar = QStringLiteral(
        "SELECT id FROM Registro_Preliminar WHERE funcionario_codigo = ? AND empresa_codigo = ? ORDER BY id");
    // Looks up the row's id anew at each call, so the second use below also sees a row that was
    // created after the first. With no row yet, the id passed is 0.
    const auto emTroca = [&] {
        return ESocialEvents::recusaEmTroca(QStringLiteral("Registro_Preliminar"),
                                            storedEventId(preliminar, {employee, company}));
    };
    if (emTroca())
        return;
    const QString pending = events.ValidaS2190(employee, company);
    if (!pending.isEmpty()) {
        // The missing items come in one text parted by semicolons, and "CPF;Nome" is shown on two
        // lines. replace() changes its text in place, so it works on a copy of the constant one.
        msgBox(QStringLiteral("Existem pendencias antes de gerar o XML:\n\n") + QString(pending).replace(QLatin1Char(';'), QLatin1Char('\n'))
                   + QStringLiteral("\n\nPreencha esses campos no cadastro do funcionario (aba Dados eSocial)."),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Pendencias"));
        return;
    }
    if (!events.SalvaXMLS2190(employee, company)) {
        // A send that took the row since the check above is what refused the store.
        if (emTroca())
            return;
        msgBox(QStringLiteral("Nao foi possivel gerar o XML. Verifique os dados do funcionario e tente novamente."),
               MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Erro"));
        return;
    }
    // The id is read again after the store, because the row may not have existed before it.
    showXmlManager(storedEventId(preliminar, {employee, company}));
    msgBox(QStringLiteral("XML do S-2190 gerado com sucesso! Ja esta disponivel no Gerenciador de XML e-Social para transmitir."),
           MsgButtons::Ok, MsgIcon::Information, Atencao);
}

void frmClientes::cmdGerarS1000_Click()
{
    // The event is built from the company's stored row, and an empty code box means there is none
    // yet.
    if (m_txtFields[1]->text().trimmed().isEmpty()) {
        msgBox(QStringLiteral("Salve o cadastro da empresa antes de gerar o S-1000."), MsgButtons::Ok,
               MsgIcon::Exclamation, Atencao);
        return;
    }
    const qint32 company = companyCode();
    const ESocialEvents::Operations &events = ESocialEvents::operations();
    if (!events.SalvaXMLS1000) {
        MenuCommands::notYetAvailable();
        return;
    }
    // An event being sent keeps its row until the answer is in it.
    const auto emTroca = [&] {
        return ESocialEvents::recusaEmTroca(
            QStringLiteral("Registro_InfoEmpregador"),
            storedEventId(QStringLiteral("SELECT id FROM Registro_InfoEmpregador WHERE empresa_codigo = ? ORDER BY id"), {company}));
    };
    if (emTroca())
        return;
    QString refusal;
    // The text receives the reason for a refusal. It stays empty when the failure has no words of
    // its own, and only then is a send in progress looked for.
    if (!events.SalvaXMLS1000(company, &refusal)) {
        // A send that began since the check above is what kept the row: say so rather than a general failure.
        if (refusal.isEmpty() && emTroca())
            return;
        // The builder names what it refused (the company, its CNPJ/CPF, the process version); a failure to store
        // has no words of its own.
        msgBox(refusal.isEmpty()
                   ? QStringLiteral("Nao foi possivel gerar o XML. Verifique o CNPJ/CPF da empresa e tente novamente.")
                   : refusal,
               MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Erro"));
        return;
    }
    showXmlManager(storedEventId(QStringLiteral("SELECT id FROM Registro_InfoEmpregador WHERE empresa_codigo = ? ORDER BY id"), {company}));
    msgBox(QStringLiteral("XML do S-1000 gerado com sucesso! Ja esta disponivel no Gerenciador de XML e-Social para transmitir.\n\n"
                          "Envie este evento ANTES do S-2190/S-2210/S-2220 dos funcionarios desta empresa."),
           MsgButtons::Ok, MsgIcon::Information, Atencao);
}

// ---- closing ----

void frmClientes::closeEvent(QCloseEvent *event)
{
    // The base form decides whether the window may close and leaves its answer in the event, so it
    // has to run before the answer is read below.
    FormularioCadastro::closeEvent(event);
    if (event->isAccepted()) {
        // The company lists of the open windows are read again, and the company shown here is chosen in them.
        const qint32 code = companyCode();
        for (const Refresher &r : refreshers())
            WindowCalls::callOpen(QString::fromLatin1(r.window), r.member, {code});
    }
    // Also when the closing was refused.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // The main window may be absent or of another class; the cast then gives null and the closing
    // goes on without a toolbar to enable.
    if (auto *main = dynamic_cast<MDIPrincipal *>(WindowRegistry::existingMainWindow()))
        if (ToolbarPadrao *toolbar = main->toolbarPadrao())
            toolbar->setEnabled(true);
}

} // namespace talvora
