/*
 * Edits exam invoices: a header handled through the base record form, and items written to the
 * database as soon as they are added or deleted. Showing a record fills the choosers first, since
 * the exam list depends on the provider and the employee list on the company, then reloads items
 * and total. Adding an item to an unsaved invoice saves the header first, because the item needs
 * its number. That number is read back from its text box when adding and exporting. The export
 * compares the total on screen with the stored one before it sends anything.
 */
#include "finance/frmfaturamento.h"

#include "common/boundchooser.h"
#include "common/maskedbox.h"
#include "common/recordset.h"
#include "common/session.h"
#include "finance/financeiro.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/values.h"
#include "shell/menucommands.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

namespace talvora {

namespace {

const QString Attention = QStringLiteral("Atenção!");

// The item list's columns in the statement's order, headed as the invoice has always named them.
const QStringList ItemColumns{
    QStringLiteral("Codigo"),  QStringLiteral("CodFatura"), QStringLiteral("CodColaborador"), QStringLiteral("CodExame"),
    QStringLiteral("Nome"),    QStringLiteral("Descricao"), QStringLiteral("ValorExame"),     QStringLiteral("ASO"),
    QStringLiteral("LABO"),    QStringLiteral("IMAGEM"),    QStringLiteral("AVALIACAO")};
// Positions in ItemColumns counted from zero. They must follow any change in that list, as must
// the 0 with which cmdExcluir_Click reads the item's key.
constexpr int ColNome = 4;
constexpr int ColDescricao = 5;
constexpr int ColValor = 6;

QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The invoice's items as the grid shows them, straight from the item set.
class FaturaItensModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Looks the column positions up once for each new set, so that painting a cell needs no search
    // by name. The reset calls around it make the view drop its old indexes. A null set empties
    // the model.
    void setRecordset(std::shared_ptr<Recordset> rs)
    {
        beginResetModel();
        m_rs = std::move(rs);
        m_places.clear();
        if (m_rs)
            for (const QString &column : ItemColumns)
                m_places << m_rs->fieldIndex(column);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent means a cell, and cells of a table have no children, so the answer is 0
        // there.
        return parent.isValid() || !m_rs ? 0 : m_rs->recordCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(ItemColumns.size()); }

    // The raw value, before any formatting; cmdExcluir_Click takes the item's key from here. A
    // column the set lacks gives an empty variant. The row is not checked, so callers must keep it
    // below rowCount().
    QVariant value(int row, int column) const
    {
        if (!m_rs || column < 0 || column >= m_places.size() || m_places.at(column) < 0)
            return {};
        return m_rs->valueAt(row, m_places.at(column));
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::TextAlignmentRole && index.column() == ColValor)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const QVariant v = value(index.row(), index.column());
        if (Values::isNull(v))
            return QString();
        if (index.column() == ColValor)
            return BrFormat::amount(v.toDouble());
        return Values::text(v);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ItemColumns.size())
            return ItemColumns.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    std::shared_ptr<Recordset> m_rs;
    // Runs parallel to ItemColumns: entry n is the place of that column in the record set,
    // negative when it was not found.
    QList<int> m_places;
};

frmFaturamento::frmFaturamento(QWidget *parent) : FormularioCadastro(parent)
{
    setObjectName(QStringLiteral("frmFaturamento"));
    setWindowTitle(QStringLiteral("Faturamento"));
    setRecordSource(RecordSource{QStringLiteral("SELECT * FROM Faturamento ORDER BY CodFatura"), {},
                                 QStringLiteral("Faturamento"), {QStringLiteral("CodFatura")}},
                    KeyRule::AutoNumber);
    setConfirmaSaida(false);
    buildControls();
    // cmbPrestadoras exists only after buildControls(), so this cannot move above it.
    setFirstField(cmbPrestadoras);

    // The invoice's deletion asks about the invoice, and asks even when there is none to delete.
    disconnect(cmdDelete(), &QPushButton::clicked, this, &FormularioCadastro::cmdDelete_Click);
    // The base handler is unhooked first, so that one click does not run two deletions.
    connect(cmdDelete(), &QPushButton::clicked, this, &frmFaturamento::cmdDelete_Click);
}

frmFaturamento::~frmFaturamento() = default;

// Runs once, from the constructor. The widgets belong to their Qt parents, which delete them. The
// signals are connected last, when the controls they name exist.
void frmFaturamento::buildControls()
{
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);

    auto *dados = new QGroupBox(QStringLiteral("Dados da Fatura"), body());
    dados->setObjectName(QStringLiteral("fraDados"));
    auto *grid = new QGridLayout(dados);
    // More than a display: cmbIncluir_Click and btExportFinanceiro_Click parse the invoice number
    // from this box, so its text must stay either a plain number or the text of an unsaved
    // invoice.
    txtFatura = new QLineEdit(NovaFatura, dados);
    txtFatura->setObjectName(QStringLiteral("txtFatura"));
    txtFatura->setReadOnly(true);
    txtFatura->setMaximumWidth(txtFatura->fontMetrics().horizontalAdvance(QStringLiteral("Automático00")) + 14);
    mebData = new QLineEdit(dados);
    mebData->setObjectName(QStringLiteral("mebData"));
    // The mask gives the text its shape only; whether the date exists is decided by
    // BrFormat::parseDate when the header is saved or exported.
    MaskedBox::setInputMask(mebData, QStringLiteral("99/99/9999; "));
    mebData->setMaximumWidth(mebData->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 14);
    cmbClientes = new BoundChooser(dados);
    cmbClientes->setObjectName(QStringLiteral("cmbClientes"));
    cmbPrestadoras = new BoundChooser(dados);
    cmbPrestadoras->setObjectName(QStringLiteral("cmbPrestadoras"));
    grid->addWidget(caption(QStringLiteral("Número Fatura:"), txtFatura, dados), 0, 0);
    grid->addWidget(txtFatura, 0, 1);
    grid->addWidget(caption(QStringLiteral("Data Registro:"), mebData, dados), 0, 2, Qt::AlignRight);
    grid->addWidget(mebData, 0, 3);
    grid->addWidget(caption(QStringLiteral("Prestadora:"), cmbPrestadoras, dados), 1, 0);
    grid->addWidget(cmbPrestadoras, 1, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("Empresa:"), cmbClientes, dados), 2, 0);
    grid->addWidget(cmbClientes, 2, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addWidget(dados);

    auto *entrada = new QGroupBox(QStringLiteral("Exames Realizados"), body());
    entrada->setObjectName(QStringLiteral("fraEntrada"));
    auto *itemGrid = new QGridLayout(entrada);
    cmbColaboradores = new BoundChooser(entrada);
    cmbColaboradores->setObjectName(QStringLiteral("cmbColaboradores"));
    cmbExames = new BoundChooser(entrada);
    cmbExames->setObjectName(QStringLiteral("cmbExames"));
    txtValor = new QLineEdit(entrada);
    txtValor->setObjectName(QStringLiteral("txtValor"));
    txtValor->setAlignment(Qt::AlignRight);
    txtValor->setMaximumWidth(txtValor->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000,00")) + 14);
    cmbIncluir = new QPushButton(QStringLiteral("&Incluir"), entrada);
    cmbIncluir->setObjectName(QStringLiteral("cmbIncluir"));
    // In a dialog Qt lets Enter press an auto-default button; switched off, Enter in a field does
    // not add an item by accident.
    cmbIncluir->setAutoDefault(false);
    cmdExcluir = new QPushButton(QStringLiteral("&Excluir"), entrada);
    cmdExcluir->setObjectName(QStringLiteral("cmdExcluir"));
    cmdExcluir->setAutoDefault(false);
    itemGrid->addWidget(caption(QStringLiteral("Colaborador:"), cmbColaboradores, entrada), 0, 0);
    itemGrid->addWidget(cmbColaboradores, 0, 1, 1, 3);
    itemGrid->addWidget(caption(QStringLiteral("Exame:"), cmbExames, entrada), 1, 0);
    itemGrid->addWidget(cmbExames, 1, 1);
    itemGrid->addWidget(caption(QStringLiteral("Valor Exame:"), txtValor, entrada), 1, 2, Qt::AlignRight);
    itemGrid->addWidget(txtValor, 1, 3);
    auto *itemButtons = new QHBoxLayout;
    itemButtons->addStretch(1);
    itemButtons->addWidget(cmbIncluir);
    itemButtons->addWidget(cmdExcluir);
    itemGrid->addLayout(itemButtons, 2, 0, 1, 4);
    itemGrid->setColumnStretch(1, 1);
    layout->addWidget(entrada);

    auto *lista = new QGroupBox(QStringLiteral("Exames Realizados"), body());
    lista->setObjectName(QStringLiteral("fraLista"));
    auto *listLayout = new QVBoxLayout(lista);
    gridExames = new QTableView(lista);
    gridExames->setObjectName(QStringLiteral("gridExames"));
    gridExames->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridExames->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is for looking and selecting. Items change through the two buttons, which also
    // bring the total up to date.
    gridExames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridExames->verticalHeader()->setDefaultSectionSize(gridExames->fontMetrics().height() + 6);
    m_itens = new FaturaItensModel(this);
    gridExames->setModel(m_itens);
    listLayout->addWidget(gridExames, 1);

    auto *rodape = new QHBoxLayout;
    optFaturado = new QRadioButton(QStringLiteral("Faturado"), lista);
    optFaturado->setObjectName(QStringLiteral("optFaturado"));
    optAVista = new QRadioButton(QStringLiteral("À vista"), lista);
    optAVista->setObjectName(QStringLiteral("optAVista"));
    optDeposito = new QRadioButton(QStringLiteral("Depósito"), lista);
    optDeposito->setObjectName(QStringLiteral("optDeposito"));
    // The group keeps at most one condition chosen, and its exclusivity can be lifted, which
    // ClearFields and WriteFields need in order to leave none chosen.
    m_condicao = new QButtonGroup(this);
    m_condicao->addButton(optFaturado);
    m_condicao->addButton(optAVista);
    m_condicao->addButton(optDeposito);
    txtTotalFatura = new QLineEdit(lista);
    txtTotalFatura->setObjectName(QStringLiteral("txtTotalFatura"));
    txtTotalFatura->setAlignment(Qt::AlignRight);
    // The total is the sum of the stored items, which is what the export sends: it is not typed over.
    txtTotalFatura->setReadOnly(true);
    txtTotalFatura->setMaximumWidth(txtTotalFatura->fontMetrics().horizontalAdvance(QStringLiteral("000000000,0000")) + 14);
    btExportFinanceiro = new QPushButton(QStringLiteral("&Exportar Financeiro"), lista);
    btExportFinanceiro->setObjectName(QStringLiteral("btExportFinanceiro"));
    btExportFinanceiro->setAutoDefault(false);
    rodape->addWidget(optFaturado);
    rodape->addWidget(optAVista);
    rodape->addWidget(optDeposito);
    rodape->addStretch(1);
    rodape->addWidget(caption(QStringLiteral("Total da Fatura:"), txtTotalFatura, lista));
    rodape->addWidget(txtTotalFatura);
    rodape->addWidget(btExportFinanceiro);
    listLayout->addLayout(rodape);
    layout->addWidget(lista, 1);

    cmdImprimir = new QPushButton(QStringLiteral("&Imprimir"), picButtons());
    cmdImprimir->setObjectName(QStringLiteral("cmdImprimir"));
    cmdImprimir->setAutoDefault(false);
    // Print goes in just before Quit. If Quit were not in this layout, indexOf would give -1, and
    // insertWidget then appends at the end.
    if (auto *buttons = qobject_cast<QHBoxLayout *>(picButtons()->layout()))
        buttons->insertWidget(buttons->indexOf(cmdQuit()), cmdImprimir);

    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    // The size is kept in twips, 1440 to the inch, so it follows the screen's resolution: at 96
    // dpi, 15 twips make one pixel.
    setFixedSize(twipsToPixels(WidthTwips, dpiX), twipsToPixels(HeightTwips, dpiY));

    // activated is sent when the user picks an entry, not when code sets one. WriteFields can
    // therefore restore the choosers without setting off these handlers, and has to refill the
    // dependent lists itself.
    connect(cmbPrestadoras, &QComboBox::activated, this, [this] { cmbPrestadoras_Click(); });
    connect(cmbClientes, &QComboBox::activated, this, [this] { cmbClientes_Click(); });
    connect(cmbExames, &QComboBox::activated, this, [this] { cmbExames_Click(); });
    connect(cmbIncluir, &QPushButton::clicked, this, &frmFaturamento::cmbIncluir_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &frmFaturamento::cmdExcluir_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &frmFaturamento::cmdImprimir_Click);
    connect(btExportFinanceiro, &QPushButton::clicked, this, &frmFaturamento::btExportFinanceiro_Click);
}

// ---- lists ----

void frmFaturamento::carregaListas()
{
    if (m_listsLoaded)
        return;
    // Set before the loading starts, so a failure is reported once and the later calls from
    // LockedFields, ClearFields and WriteFields do not repeat it.
    m_listsLoaded = true;
    // Opening: today's date stands until an invoice is shown.
    mebData->setText(BrFormat::date(Clock::today()));
    try {
        // Every column of the providers: the finance export copies the provider's own data.
        m_adoPrestadoras = Recordset::open(
            {QStringLiteral("SELECT * FROM Cadastro_Prestadoras ORDER BY Razao_Social"), {}, QString(), {}});
        // The chooser is filled from the set already read instead of by a second query, so the
        // export can find the chosen provider in that same set.
        QList<BoundRowsModel::Row> rows;
        const int code = m_adoPrestadoras->fieldIndex(QStringLiteral("Emp_Codigo"));
        const int name = m_adoPrestadoras->fieldIndex(QStringLiteral("Razao_Social"));
        for (int r = 0; r < m_adoPrestadoras->recordCount(); ++r)
            rows << BoundRowsModel::Row{m_adoPrestadoras->valueAt(r, code), Values::text(m_adoPrestadoras->valueAt(r, name))};
        cmbPrestadoras->setRows(rows);
        // No provider is proposed: the operator has to choose one, and validateFields insists on
        // it.
        cmbPrestadoras->setCurrentIndex(-1);
        cmbClientes->fill(QStringLiteral("SELECT Codigo, Razao_Social FROM Cadastro WHERE Categoria = 'FOR' ORDER BY Razao_Social"));
    } catch (const AppError &e) {
        MensagemErroDados(e);
    }
}

void frmFaturamento::carregaColaboradores()
{
    // An item names its employee by code and company: only the client company's employees are offered.
    try {
        // Without a usable company code the list is emptied, so that nobody from a previously
        // chosen company can be picked.
        if (const auto client = codigo(cmbClientes))
            cmbColaboradores->fill(
                QStringLiteral("SELECT Cod_Func, Nome FROM Cadastro_Funcionario WHERE Empresa = ? ORDER BY Nome"), {*client});
        else
            cmbColaboradores->clearRows();
    } catch (const AppError &e) {
        MensagemErroDados(e);
    }
}

void frmFaturamento::CarregaExames()
{
    const auto provider = codigo(cmbPrestadoras);
    // With no provider chosen the list is left as it stands.
    if (!provider)
        return;
    // Refilling may drop the selection, so the exam's code is taken before the query and set again
    // after it. This matters when WriteFields refreshes the list for another record.
    const QVariant chosen = cmbExames->boundValue();
    try {
        cmbExames->fill(QStringLiteral("SELECT CodExame, Descricao FROM Cadastro_Exames WHERE Prestadora = ? ORDER BY Descricao"),
                        {*provider});
    } catch (const AppError &e) {
        MensagemErroDados(e);
        return;
    }
    if (chosen.isValid())
        cmbExames->setBoundValue(chosen);
}

double frmFaturamento::PreencheValorExame(const QVariant &codExame)
{
    try {
        return Principal::RetornaValorSQL(QStringLiteral("SELECT VlrExame FROM Cadastro_Exames WHERE CodExame = ?"), {codExame});
    } catch (const AppError &) {
        return 0;  // an exam without a price proposes nothing
    }
}

// The common gate for chooser values: null, text that is not a number and numbers beyond 32 bits
// all give nothing. " 42 " gives 42, while 3000000000 is refused because the limit is 2147483647.
// Callers can thus treat "nothing chosen" and "not usable" alike.
std::optional<qint32> frmFaturamento::codigo(const BoundChooser *chooser)
{
    const QVariant v = chooser->boundValue();
    if (Values::isNull(v))
        return std::nullopt;
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(n);
}

// ---- the record form's members ----

void frmFaturamento::LockedFields(bool value)
{
    // This member, ClearFields and WriteFields start by making sure the lists are loaded, so it
    // does not matter which of them is called first.
    carregaListas();
    // The grid and the print button are not in this list and stay usable while the record is
    // locked. Enabling txtTotalFatura does not make it editable, since it is read-only.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbPrestadoras, cmbClientes, cmbColaboradores, cmbExames, mebData,
                                                       cmbIncluir, cmdExcluir, optFaturado, optAVista, optDeposito,
                                                       txtTotalFatura, btExportFinanceiro})
        w->setEnabled(value);
}

void frmFaturamento::ClearFields()
{
    carregaListas();
    cmbPrestadoras->setCurrentIndex(-1);
    cmbClientes->setCurrentIndex(-1);
    // The employees depend on the company just cleared, so their rows go too; for the exams only
    // the selection is dropped.
    cmbColaboradores->clearRows();
    cmbExames->setCurrentIndex(-1);
    mebData->setText(BrFormat::date(Clock::today()));
    txtFatura->setText(NovaFatura);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the three are cleared and restored right after.
    m_condicao->setExclusive(false);
    optFaturado->setChecked(false);
    optAVista->setChecked(false);
    optDeposito->setChecked(false);
    m_condicao->setExclusive(true);
    txtTotalFatura->clear();
}

// Shows the current record. The order counts: the company is set before its employees are loaded,
// and the provider before CarregaExames, which reads it from the chooser. With no current record
// the controls keep what they show.
void frmFaturamento::WriteFields()
{
    carregaListas();
    const auto r = recordset();
    if (!r || r->recordCount() == 0 || !r->hasCurrent())
        return;
    // Each step by itself: one that fails leaves its control as it was.
    const auto step = [](auto &&action) {
        try {
            action();
        } catch (const AppError &) {
        }
    };
    step([&] { cmbPrestadoras->setBoundValue(r->value(QStringLiteral("CodPrestadora"))); });
    step([&] {
        cmbClientes->setBoundValue(r->value(QStringLiteral("CodCliente")));
        carregaColaboradores();
    });
    step([&] {
        const QVariant d = r->value(QStringLiteral("DataFatura"));
        // The column may arrive as a date or as a date with time, and either is brought down to
        // the day. A null date leaves the box as it was.
        if (!Values::isNull(d))
            mebData->setText(BrFormat::date(d.typeId() == QMetaType::QDateTime ? d.toDateTime().date() : d.toDate()));
    });
    step([&] { mostraNumero(); });
    step([&] {
        const QVariant c = r->value(QStringLiteral("Condicao"));
        // A null condition becomes an empty string, which matches none of the three, so the
        // buttons all end up unchecked and the previous record's choice does not linger.
        const QString condicao = Values::isNull(c) ? QString() : c.toString();
        m_condicao->setExclusive(false);
        optFaturado->setChecked(condicao == QLatin1String("Faturado"));
        // The stored words carry neither the accent nor the space of the captions: "AVista" stands
        // for "À vista". fieldsToRow writes these same spellings.
        optAVista->setChecked(condicao == QLatin1String("AVista"));
        optDeposito->setChecked(condicao == QLatin1String("Deposito"));
        m_condicao->setExclusive(true);
    });
    step([&] { CarregaExames(); });
    step([&] {
        const QVariant n = r->value(QStringLiteral("CodFatura"));
        // 0 stands for an invoice that has no number yet.
        AtualizaFaturaItens(Values::isNull(n) ? 0 : qint32(n.toLongLong()));
    });
}

// Needs an open record set. Without a number the box keeps its text.
void frmFaturamento::mostraNumero()
{
    const QVariant n = recordset()->value(QStringLiteral("CodFatura"));
    if (Values::isNull(n))
        return;
    // Padded with zeros to five digits: 42 shows as 00042, and 123456 is shown whole. Reading it
    // back in base 10 ignores the zeros.
    txtFatura->setText(QStringLiteral("%1").arg(n.toLongLong(), 5, 10, QLatin1Char('0')));
}

// Stops at the first problem, says what it is and puts the focus on that control. fieldsToRow
// relies on these three checks, so a field that becomes required there must be tested here as
// well.
bool frmFaturamento::validateFields()
{
    if (!codigo(cmbPrestadoras)) {
        msgBox(QStringLiteral("Selecione a prestadora!"), MsgButtons::Ok, MsgIcon::Information, Atgencao);
        cmbPrestadoras->setFocus();
        return false;
    }
    if (!codigo(cmbClientes)) {
        msgBox(QStringLiteral("Selecione a empresa!"), MsgButtons::Ok, MsgIcon::Information, Atgencao);
        cmbClientes->setFocus();
        return false;
    }
    if (!BrFormat::parseDate(mebData->text())) {
        msgBox(QStringLiteral("Data inválida!"));
        mebData->setFocus();
        return false;
    }
    return true;
}

// Call it only after validateFields has returned true: both codes and the date are dereferenced
// without another test, and an empty optional there is undefined behaviour.
void frmFaturamento::fieldsToRow(Recordset &rs)
{
    rs.setValue(QStringLiteral("CodPrestadora"), *codigo(cmbPrestadoras));
    rs.setValue(QStringLiteral("CodCliente"), *codigo(cmbClientes));
    rs.setValue(QStringLiteral("DataFatura"), *BrFormat::parseDate(mebData->text()));
    // The company of the session, not the client company chosen on the form, which goes to
    // CodCliente.
    rs.setValue(QStringLiteral("Empresa"), Session::instance().companyCode());
    // With no condition chosen the stored one stays, Null included.
    if (optFaturado->isChecked())
        rs.setValue(QStringLiteral("Condicao"), QStringLiteral("Faturado"));
    else if (optAVista->isChecked())
        rs.setValue(QStringLiteral("Condicao"), QStringLiteral("AVista"));
    else if (optDeposito->isChecked())
        rs.setValue(QStringLiteral("Condicao"), QStringLiteral("Deposito"));
}

bool frmFaturamento::UpdateData()
{
    if (!FormularioCadastro::UpdateData())
        return false;
    try {
        // The number is shown after the base has saved. Failing to show it does not undo the save,
        // so the answer is still true.
        mostraNumero();
    } catch (const AppError &) {
    }
    return true;
}

// Saves the header on behalf of the first item. False means nothing should be added: the operator
// has already been told why, either by validateFields or by the error message.
bool frmFaturamento::salvaCabecalho()
{
    if (!validateFields())
        return false;
    Recordset &r = *recordset();
    try {
        // A record already being added is used as it is; calling addNew again would begin another
        // one.
        if (r.editMode() != Recordset::EditMode::Add)
            r.addNew();
        fieldsToRow(r);
        r.update();
        // After the update, so that the number can be read from the saved row; cmbIncluir_Click
        // then takes it from the box.
        mostraNumero();
    } catch (const AppError &e) {
        MensagemErroDados(e);
        return false;
    }
    return true;
}

void frmFaturamento::datPrimaryRS_MoveComplete()
{
    // Opening shows the first invoice itself once the set is read.
    if (isLoading())
        return;
    const auto r = recordset();
    if (!r || !r->hasCurrent())
        return;
    try {
        // A record without a number is a new one: its item list is emptied, and the header
        // controls are left alone so that they keep what has been entered.
        if (Values::isNull(r->value(QStringLiteral("CodFatura"))))
            AtualizaFaturaItens(0);
        else
            WriteFields();  // lists the invoice's items and total too
    } catch (const AppError &) {
    }
}

// ---- the item list ----

QString frmFaturamento::itensSql()
{
    // An item's employee is the one of that code in the company recorded with the item, or in the invoice's
    // client company for an item recorded without it.
    return QStringLiteral(
        "SELECT i.Codigo, i.CodFatura, i.CodColaborador, i.CodExame, c.Nome, e.Descricao, i.ValorExame, i.ASO, "
        "i.LABO, i.IMAGEM, i.AVALIACAO "
        "FROM Faturamento_Itens i "
        "INNER JOIN Faturamento f ON f.CodFatura = i.CodFatura "
        "INNER JOIN Cadastro_Exames e ON e.CodExame = i.CodExame "
        "INNER JOIN Cadastro_Funcionario c ON c.Cod_Func = i.CodColaborador "
        "AND c.Empresa = COALESCE(i.EmpresaColaborador, f.CodCliente) "
        "WHERE i.CodFatura = ? ORDER BY i.Codigo");
}

// Reads the item table alone, without the inner joins of the list, so an item counts even when its
// exam or employee finds no match. The sum is kept in Money, which avoids the drift of adding
// doubles.
Money frmFaturamento::totalDaFatura(qint32 fatura)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT ValorExame FROM Faturamento_Itens WHERE CodFatura = ?"), {fatura});
    Money total;
    while (Database::next(q)) {
        const QVariant v = Database::readValue(q, 0);
        // An item without a value adds nothing: 10,50, null and 4,50 make 15,00.
        if (Values::isNull(v))
            continue;
        const auto m = Money::fromDouble(v.toDouble());
        if (!m)
            throw AppError::overflow();
        // checkedAdd gives nothing when the sum does not fit, and the total is then refused rather
        // than shown wrong.
        const auto sum = total.checkedAdd(*m);
        if (!sum)
            throw AppError::overflow();
        total = *sum;
    }
    return total;
}

// The one place where list and total are refreshed, so that they stay in step. Adding, deleting,
// moving to a record and a refused export come through here.
void frmFaturamento::AtualizaFaturaItens(qint32 fatura)
{
    try {
        m_adoFaturaItens = Recordset::open({itensSql(), {fatura}, QString(), {}});
        m_itens->setRecordset(m_adoFaturaItens);
        const int dpi = logicalDpiX();
        // Name, description and value stay visible. The hidden columns still hold their data,
        // among them the key that deletion needs.
        for (int c = 0; c < ItemColumns.size(); ++c)
            gridExames->setColumnHidden(c, c != ColNome && c != ColDescricao && c != ColValor);
        // Widths in twips: 4000 is about 267 pixels at 96 dpi.
        gridExames->setColumnWidth(ColNome, twipsToPixels(4000, dpi));
        gridExames->setColumnWidth(ColDescricao, twipsToPixels(4000, dpi));
        gridExames->setColumnWidth(ColValor, twipsToPixels(2000, dpi));
        if (m_itens->rowCount() > 0)
            gridExames->setCurrentIndex(m_itens->index(0, ColNome));
        // The export parses this text back and compares it with the stored total, so the
        // comparison depends on the text losing no digits.
        txtTotalFatura->setText(BrFormat::amountShortest(totalDaFatura(fatura)));
    } catch (const AppError &e) {
        MensagemErroDados(e);
    }
}

// ---- the item panel ----

void frmFaturamento::cmbPrestadoras_Click()
{
    CarregaExames();
}

void frmFaturamento::cmbClientes_Click()
{
    carregaColaboradores();
}

void frmFaturamento::cmbExames_Click()
{
    // Choosing an exam replaces whatever stood in the value box with the price on file. It is a
    // proposal, which the operator may type over before adding the item.
    if (const auto exam = codigo(cmbExames))
        txtValor->setText(BrFormat::amount(PreencheValorExame(*exam)));
}

// The result is put into the text of the INSERT, because a column name cannot be a bound
// parameter. It can be one of four fixed names whatever the database holds: "LABO" stays "LABO",
// while an unknown, empty or lower-case type gives "AVALIACAO".
QString frmFaturamento::colunaDoTipo(const QString &tipoExame)
{
    if (tipoExame == QLatin1String("ASO") || tipoExame == QLatin1String("LABO") || tipoExame == QLatin1String("IMAGEM"))
        return tipoExame;
    return QStringLiteral("AVALIACAO");
}

void frmFaturamento::cmbIncluir_Click()
{
    Form_Load();
    // Returns nothing, so that each check below can show its message, set the focus and leave in
    // one statement.
    const auto refuse = [](const QString &text, QWidget *focus) {
        msgBox(text, MsgButtons::Ok, MsgIcon::Information, Atgencao);
        focus->setFocus();
    };
    if (!codigo(cmbPrestadoras))
        return refuse(QStringLiteral("Selecione a prestadora!"), cmbPrestadoras);
    const auto client = codigo(cmbClientes);
    if (!client)
        return refuse(QStringLiteral("Selecione a empresa!"), cmbClientes);
    const auto employee = codigo(cmbColaboradores);
    if (!employee)
        return refuse(QStringLiteral("Selecione o colaborador!"), cmbColaboradores);
    const auto exam = codigo(cmbExames);
    if (!exam)
        return refuse(QStringLiteral("Selecione o exame!"), cmbExames);
    // Read digit by digit, so that the value stored is the one typed.
    const auto value = Money::parse(txtValor->text());
    if (!value)
        return refuse(QStringLiteral("O campo 'Valor Exame' deve conter um número!"), txtValor);

    // A new invoice gets its header saved, and so its number, with its first item; the mode stays.
    const auto r = recordset();
    if (!r)
        return;
    try {
        // No current record, or one without a number, means the header is not stored yet.
        if (!r->hasCurrent() || Values::isNull(r->value(QStringLiteral("CodFatura")))) {
            if (!salvaCabecalho())
                return;
        }
    } catch (const AppError &e) {
        MensagemErroDados(e);
        return;
    }
    bool ok = false;
    // Read from the box because mostraNumero has just put a new invoice's number there: "00042"
    // gives 42.
    const qint32 fatura = txtFatura->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    try {
        const QString tipo =
            Principal::RetornaTextoSQL(QStringLiteral("SELECT TipoExame FROM Cadastro_Exames WHERE CodExame = ?"), {*exam});
        const QString coluna = colunaDoTipo(tipo);
        const double amount = value->toDouble();
        // The amount goes in twice, once as the item's value and once in the column of its type:
        // an exam of type LABO at 35,00 stores 35 in both ValorExame and LABO. The company is
        // stored with the employee because the item list matches an employee by code and company
        // together.
        Database::run(QStringLiteral("INSERT INTO Faturamento_Itens (CodFatura, CodColaborador, EmpresaColaborador, "
                                     "CodExame, ValorExame, %1) VALUES (?, ?, ?, ?, ?, ?)")
                          .arg(coluna),
                      {fatura, *employee, *client, *exam, amount, amount});
    } catch (const AppError &e) {
        MensagemErroDados(e);
        return;
    }
    AtualizaFaturaItens(fatura);
}

void frmFaturamento::cmdExcluir_Click()
{
    if (m_itens->rowCount() == 0) {
        msgBox(QStringLiteral("Não há exames para excluir!"), MsgButtons::Ok, MsgIcon::Information, Attention);
        return;
    }
    // With no current cell the row is -1, which becomes the first one; the question that follows
    // names the exam, so the operator sees which item is meant.
    const int row = qMax(0, gridExames->currentIndex().row());
    if (msgBox(QStringLiteral("Deseja apagar o exame ") + Values::text(m_itens->value(row, ColDescricao)) + QLatin1Char('?'),
               MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."))
        != MsgResult::Yes)
        return;
    try {
        // Deletes by the item's own key, so the same exam entered twice loses just the chosen
        // entry. A failure is reported, and the list is read again all the same.
        Principal::ExecutaSQL(QStringLiteral("DELETE FROM Faturamento_Itens WHERE Codigo = ?"), {m_itens->value(row, 0)});
    } catch (const AppError &e) {
        MensagemErroDados(e);
    }
    qint32 fatura = 0;
    try {
        const QVariant n = recordset()->value(QStringLiteral("CodFatura"));
        fatura = Values::isNull(n) ? 0 : qint32(n.toLongLong());
    } catch (const AppError &) {
    }
    // Reloading moves the selection to the first row, so it is set again below. After deleting the
    // last of three items, row 2, two are left and min(2, 1) selects row 1.
    AtualizaFaturaItens(fatura);
    // The list keeps its place, or stands on its last item when it was past the end.
    if (m_itens->rowCount() > 0)
        gridExames->setCurrentIndex(m_itens->index(qMin(row, m_itens->rowCount() - 1), ColNome));
}

// ---- the invoice's buttons ----

void frmFaturamento::cmdDelete_Click()
{
    Form_Load();
    if (msgBox(QStringLiteral("Deseja apagar a fatura selecionada?"), MsgButtons::YesNo, MsgIcon::Question,
               QStringLiteral("Confirmação de exclusão..."))
        != MsgResult::Yes)
        return;
    try {
        const auto r = recordset();
        // Thrown so that a missing set takes the same path to the operator as a failed deletion.
        if (!r)
            throw RecordsetError::noCurrentRecord();
        // The items stay in their table: an invoice number is never given again, so no later invoice shows them.
        r->deleteCurrent();
        // With the last invoice gone there is nothing to show: the controls are locked and
        // blanked, and the items are emptied separately because ClearFields does not touch the
        // grid.
        if (r->recordCount() == 0) {
            LockedFields(false);
            ClearFields();
            AtualizaFaturaItens(0);
            cmdDelete()->setEnabled(false);
        } else {
            // Leaves the deleted row for the one after it, or for the last one when the deleted
            // row stood at the end.
            r->moveNext();
            if (r->isEOF())
                r->moveLast();
        }
        msgBox(QStringLiteral("Registro excluído com sucesso!"), MsgButtons::Ok, MsgIcon::Information, Attention);
    } catch (const AppError &e) {
        MensagemErroDados(e);
    }
}

void frmFaturamento::cmdImprimir_Click()
{
    MenuCommands::openWindow(QStringLiteral("frmFaturamento_Imprimir"), MenuCommands::Show::Modal);
}

void frmFaturamento::btExportFinanceiro_Click()
{
    // What the export needs, checked before it asks.
    bool numbered = false;
    // An invoice not yet saved has no number in the box, so the text does not parse and the export
    // stops here.
    const qint32 fatura = txtFatura->text().trimmed().toInt(&numbered);
    if (!numbered) {
        msgBox(QStringLiteral("Salve a fatura antes de exportar para o financeiro!"), MsgButtons::Ok, MsgIcon::Information,
               Attention);
        return;
    }
    // Stays negative both when no provider is chosen and when the chosen one is not in the loaded
    // set; the same message serves both cases.
    int providerRow = -1;
    if (const auto provider = codigo(cmbPrestadoras); provider && m_adoPrestadoras)
        providerRow = m_adoPrestadoras->indexOf(QStringLiteral("Emp_Codigo"), *provider);
    if (providerRow < 0) {
        msgBox(QStringLiteral("Selecione a prestadora!"), MsgButtons::Ok, MsgIcon::Information, Atgencao);
        cmbPrestadoras->setFocus();
        return;
    }
    const auto data = BrFormat::parseDate(mebData->text());
    if (!data) {
        msgBox(QStringLiteral("Data inválida!"));
        mebData->setFocus();
        return;
    }
    // The total as the operator sees it, kept for the comparison with the stored one below.
    const auto total = Money::parse(txtTotalFatura->text());
    if (!total) {
        msgBox(QStringLiteral("O campo 'Total da Fatura' deve conter um número!"), MsgButtons::Ok, MsgIcon::Information,
               Atgencao);
        txtTotalFatura->setFocus();
        return;
    }
    if (msgBox(QStringLiteral("Deseja exportar esta fatura para o financeiro?"), MsgButtons::YesNo, MsgIcon::Question,
               QStringLiteral("Confirmação"))
        != MsgResult::Yes)
        return;

    const auto falhou = [] {
        msgBox(QStringLiteral("Não foi possivel exportar a fatura para o financeiro!"), MsgButtons::Ok, MsgIcon::Critical,
               QStringLiteral("Erro"));
    };
    // What is exported is what is stored: another workstation may have added or deleted items since the
    // window read them. A total that changed is shown, and the operator checks it before exporting it.
    Money guardado;
    try {
        guardado = totalDaFatura(fatura);
    } catch (const AppError &e) {
        msgBox(e.description());
        return falhou();
    }
    // If the screen says 100,00 and the table now adds up to 135,00, the list and box are
    // refreshed and nothing is sent. The next click compares against the new figure and goes
    // through if it still holds.
    if (guardado != *total) {
        AtualizaFaturaItens(fatura);
        msgBox(QStringLiteral("O total da fatura foi alterado por outra estação: R$ %1. Confira os itens e exporte "
                              "novamente.")
                   .arg(BrFormat::amount(guardado)),
               MsgButtons::Ok, MsgIcon::Information, Attention);
        return;
    }
    // Reads one column of the chosen provider from the set loaded with the lists, so the export
    // carries the provider's data as it stood then.
    const auto coluna = [this, providerRow](const char *name) {
        return m_adoPrestadoras->valueAt(providerRow, m_adoPrestadoras->fieldIndex(QString::fromLatin1(name)));
    };
    // Decides both the payment date and the situation. Only "Faturado" leaves the invoice open; "À
    // vista", "Depósito" and no choice at all count as settled.
    const bool faturado = optFaturado->isChecked();
    Financeiro::Exportacao exportacao;
    exportacao.nomeFantasia = coluna("Nome_Fantasia");
    exportacao.razaoSocial = coluna("Razao_Social");
    exportacao.endereco = coluna("Endereco");
    exportacao.cnpj = coluna("CGC_CPF");
    exportacao.fatura = fatura;
    exportacao.numDoc = txtFatura->text().trimmed();
    exportacao.data = *data;
    // An open invoice gets a null of type date, not an empty string, so the parameter keeps its
    // type. A settled one counts as paid on the invoice's own date.
    exportacao.pagamento = faturado ? QVariant(QMetaType::fromType<QDate>()) : QVariant(*data);
    // The figure just read from the table, which at this point equals the one on screen.
    exportacao.valor = guardado.toDouble();
    exportacao.situacao = faturado ? QStringLiteral("Aberto") : QStringLiteral("Quitado");
    if (!Financeiro::ExportaFatura(exportacao))
        return falhou();
    msgBox(QStringLiteral("Fatura exportada para o financeiro com sucesso!"), MsgButtons::Ok, MsgIcon::Information,
           QStringLiteral("Confirmação"));
}

} // namespace talvora
