/*
 * Keeps the exams of one provider at a time: the provider list decides which rows fill the grid,
 * and the boxes below show or edit one exam. Three recordsets are at work: adoPrestadoras feeds
 * the list, adoExames is both the grid's rows and the cursor that edits go through, and
 * datPrimaryRS holds the exams of all providers for the search. Form_Load fills them once, from
 * whichever comes first of showing, activation or a button. The captions of cmdAdd and cmdUpdate
 * are the browsing or editing mode. The grid's selection and the position in adoExames follow each
 * other, with m_syncing breaking the loop.
 */
#include "registries/clinic/frmexames.h"

#include "common/activation.h"
#include "common/placement.h"
#include "common/datacontrol.h"
#include "common/formulariocadastro.h"
#include "common/recordset.h"
#include "common/searchhandoff.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/units.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace talvora {

namespace {

using Captions = FormularioCadastro;

// Indexes into txtFields and lblLabels. The caption and width arrays in the constructor follow the
// same order, so a new field has to enter all of them at the same place. The exam type is absent
// because it is a list, not a text box.
enum Field { Codigo, Descricao, VlrExame, VlrCusto, CodigoESocial };

// The grid's columns, in order; the provider's code is there but hidden.
const std::array<const char *, 7> GridColumns{"CodExame", "Descricao", "VlrExame", "VlrCusto",
                                               "TipoExame", "Prestadora", "Codigo_eSocial"};
// Positions in GridColumns, to be changed together with that array: formatting, alignment, widths
// and the hidden column all go by them.
constexpr int ColVlrExame = 2;
constexpr int ColVlrCusto = 3;
constexpr int ColPrestadora = 5;

const QString Attention = QStringLiteral("Atenção!");
const QString NewCode = QStringLiteral("Auto");

// Covers both a QVariant that was never given a value and a typed one holding Null.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// A provider's code as PreencheExames takes it: 16 bits, as the provider register makes them.
qint16 providerCode(const QVariant &code)
{
    // Text that is no number is a type mismatch, while a number outside 16 bits is an overflow:
    // "abc" fails the conversion, 40000 converts but exceeds 32767. The callers run this inside a
    // try block, so either one ends as a message or a skipped reload, not as a wrapped code.
    bool ok = false;
    const qlonglong n = code.toLongLong(&ok);
    if (!ok)
        throw AppError::typeMismatch();
    if (n < -32768 || n > 32767)
        throw AppError::overflow();
    return qint16(n);
}

// Takes one parameter, the provider's code. CodExame breaks ties between equal descriptions, so
// the rows keep a fixed order from one requery to the next.
QString gridSql()
{
    return QStringLiteral("SELECT CodExame, Descricao, VlrExame, VlrCusto, TipoExame, Prestadora, Codigo_eSocial "
                          "FROM Cadastro_Exames WHERE Prestadora = ? ORDER BY Descricao NULLS FIRST, CodExame");
}

} // namespace

// The provider's exams as the grid shows them, straight from the grid's recordset.
class frmEXAMES::GridModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The swap has to happen between begin and end, so that the view drops its indexes into the
    // old rows before it asks for the new ones. The selection is lost on the way; setGridRecordset
    // puts it back.
    void setRecordset(std::shared_ptr<Recordset> rs)
    {
        beginResetModel();
        m_rs = std::move(rs);
        endResetModel();
    }
    // For rows that changed inside the same recordset. The view forgets its current row here, so
    // the caller must sync the selection afterwards.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    // A table has no child rows, so a valid parent answers 0, as does a model that has no
    // recordset yet.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_rs ? 0 : m_rs->recordCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(GridColumns.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_rs || !index.isValid())
            return {};
        const int column = index.column();
        if (role == Qt::TextAlignmentRole && (column == 0 || column == ColVlrExame || column == ColVlrCusto))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // The column is looked up by name, so the order of the SELECT list need not match
        // GridColumns, but each name there must be among the selected columns.
        const QVariant v = m_rs->valueAt(index.row(), m_rs->fieldIndex(QString::fromLatin1(GridColumns[column])));
        // Tested before the amounts are formatted: a Null turned into a double would be 0 and show
        // as a price.
        if (isNull(v))
            return QString();
        if (column == ColVlrExame || column == ColVlrCusto)
            return BrFormat::amount(v.toDouble());
        return v.toString();
    }

    // The column names themselves are the headings. Row headers fall through to the base class,
    // which numbers them from 1.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(GridColumns.size()))
            return QString::fromLatin1(GridColumns[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    // The same object that adoExames holds, shared so that the grid draws the very rows that are
    // being moved through and edited.
    std::shared_ptr<Recordset> m_rs;
};

frmEXAMES::frmEXAMES(QWidget *parent) : QWidget(parent)
{
    m_activation = new ActivationWatcher(this, [this] { Form_Activate(); });
    setObjectName(QStringLiteral("frmEXAMES"));
    setWindowTitle(QStringLiteral("Cadastro de Exames"));

    datPrimaryRS = new DataControl(this);
    datPrimaryRS->setObjectName(QStringLiteral("datPrimaryRS"));
    adoExames = new DataControl(this);
    adoExames->setObjectName(QStringLiteral("adoExames"));
    adoPrestadoras = new DataControl(this);
    adoPrestadoras->setObjectName(QStringLiteral("adoPrestadoras"));

    lblPrestadora = new QLabel(QStringLiteral("Prestadora:"), this);
    lblPrestadora->setObjectName(QStringLiteral("lblPrestadora"));
    cmbPrestadoras = new QComboBox(this);
    cmbPrestadoras->setObjectName(QStringLiteral("cmbPrestadoras"));
    cmbPrestadoras->setEditable(false);

    gridExames = new QTableView(this);
    gridExames->setObjectName(QStringLiteral("gridExames"));
    // Editing goes through the boxes below, where UpdateData checks the values before they reach
    // the recordset.
    gridExames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridExames->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridExames->setSelectionMode(QAbstractItemView::SingleSelection);
    gridExames->verticalHeader()->setDefaultSectionSize(20);
    m_model = new GridModel(gridExames);
    gridExames->setModel(m_model);

    const std::array<QString, 5> captions{QStringLiteral("Codigo:"), QStringLiteral("Descrição:"),
                                          QStringLiteral("Valor Exame:"), QStringLiteral("Valor Custo:"),
                                          QStringLiteral("Código eSocial:")};
    // Maximum lengths in the order of Field. They bind text set by code as well as typing, and the
    // 4 of the last box is what UpdateData's length check relies on.
    const std::array<int, 5> widths{6, 50, 50, 50, 4};
    for (int i = 0; i < 5; ++i) {
        lblLabels[i] = new QLabel(captions[i], this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        txtFields[i]->setMaxLength(widths[i]);
        // eventFilter selects a box's text when it gains focus and reformats the two amounts when
        // they lose it.
        txtFields[i]->installEventFilter(this);
    }
    // The database numbers the exams: the code is only shown.
    txtFields[Codigo]->setReadOnly(true);
    lblTipoExame = new QLabel(QStringLiteral("Tipo Exame:"), this);
    lblTipoExame->setObjectName(QStringLiteral("lblTipoExame"));
    cmbTipoExame = new QComboBox(this);
    cmbTipoExame->setObjectName(QStringLiteral("cmbTipoExame"));
    cmbTipoExame->setEditable(false);
    cmbTipoExame->addItems({QStringLiteral("ASO"), QStringLiteral("LABO"), QStringLiteral("IMAGEM"),
                            QStringLiteral("AVALIACAO")});
    // Adding items to an empty list selects the first one; this takes the choice back, so that no
    // type is shown until an exam gives one.
    cmbTipoExame->setCurrentIndex(-1);

    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    auto *buttons = new QHBoxLayout(picButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    const auto makeButton = [this, buttons](const char *name, const QString &caption) {
        auto *button = new QPushButton(caption, picButtons);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    cmdAdd = makeButton("cmdAdd", Captions::CaptionNovo);
    cmdUpdate = makeButton("cmdUpdate", Captions::CaptionEditar);
    cmdDelete = makeButton("cmdDelete", Captions::CaptionApagar);
    cmdQuit = makeButton("cmdQuit", Captions::CaptionSair);

    auto *providerRow = new QHBoxLayout;
    providerRow->addWidget(lblPrestadora);
    providerRow->addWidget(cmbPrestadoras, 1);
    auto *fields = new QGridLayout;
    fields->addWidget(lblLabels[Codigo], 0, 0);
    fields->addWidget(txtFields[Codigo], 0, 1);
    fields->addWidget(lblLabels[Descricao], 1, 0);
    fields->addWidget(txtFields[Descricao], 1, 1, 1, 3);
    fields->addWidget(lblLabels[VlrExame], 2, 0);
    fields->addWidget(txtFields[VlrExame], 2, 1);
    fields->addWidget(lblLabels[VlrCusto], 2, 2);
    fields->addWidget(txtFields[VlrCusto], 2, 3);
    fields->addWidget(lblTipoExame, 3, 0);
    fields->addWidget(cmbTipoExame, 3, 1);
    fields->addWidget(lblLabels[CodigoESocial], 3, 2);
    fields->addWidget(txtFields[CodigoESocial], 3, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(providerRow);
    layout->addWidget(gridExames, 1);
    layout->addLayout(fields);
    layout->addWidget(picButtons);
    resize(760, 480);

    connect(cmdAdd, &QPushButton::clicked, this, &frmEXAMES::cmdAdd_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmEXAMES::cmdUpdate_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmEXAMES::cmdDelete_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &frmEXAMES::cmdQuit_Click);
    // The operator's choice only: filling the list or selecting an exam's provider in code reloads nothing.
    connect(cmbPrestadoras, &QComboBox::activated, this, [this] { cmbPrestadoras_Click(); });
    connect(gridExames, &QTableView::doubleClicked, this, [this] { gridExames_DblClick(); });
    // setModel gave the view its selection model, so this connection has to come after it. A
    // current index that was cleared arrives as row -1.
    connect(gridExames->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { gridRowChosen(current.isValid() ? current.row() : -1); });
}

frmEXAMES::~frmEXAMES() = default;

// ---- the public members ----

void frmEXAMES::ClearFields()
{
    // Only the text boxes are emptied. The provider chosen stays, and a new exam is saved under
    // it.
    for (QLineEdit *edit : txtFields)
        edit->clear();
}

// The query runs before anything is replaced: if it throws, the old rows, m_gridLoaded and
// m_gridProvider still agree with each other. m_gridProvider is what UpdateData and cancelar()
// compare with the list to learn whether the grid shows another provider.
void frmEXAMES::PreencheExames(qint16 prestadora)
{
    setGridRecordset(Recordset::open({gridSql(), {int(prestadora)}, QStringLiteral("Cadastro_Exames"),
                                      {QStringLiteral("CodExame")}}));
    m_gridLoaded = true;
    m_gridProvider = int(prestadora);
    FormataGridExames();
}

void frmEXAMES::FormataGridExames()
{
    // Twips are 1/1440 of an inch, so the widths follow the screen's resolution: at 96 dpi, 3000
    // twips are 200 pixels and 1200 are 80.
    const qreal dpi = logicalDpiX();
    gridExames->setColumnWidth(1, twipsToPixels(3000, dpi));
    gridExames->setColumnWidth(ColVlrExame, twipsToPixels(1200, dpi));
    gridExames->setColumnWidth(ColVlrCusto, twipsToPixels(1200, dpi));
    gridExames->setColumnHidden(ColPrestadora, true);
}

void frmEXAMES::LockedFields(bool value)
{
    // Despite the name, true enables the boxes and false disables them. The code box stays
    // read-only even when enabled.
    for (int i = 0; i < 5; ++i) {
        txtFields[i]->setEnabled(value);
        lblLabels[i]->setEnabled(value);
    }
    cmbTipoExame->setEnabled(value);
}

// Shows the exam on which datPrimaryRS stands, not the grid's row; showRow then brings the
// provider list and the grid to that same exam.
void frmEXAMES::WriteFields()
{
    // Without a current row nothing of a cancelled addition may stay on screen.
    ClearFields();
    const auto rs = datPrimaryRS->recordset();
    if (!rs || !rs->hasCurrent())
        return;
    showRow(*rs, true);
}

// withProvider is true when the exam comes from datPrimaryRS and the list and grid must follow it.
// editar() passes false because its row belongs to the grid: reloading there would replace the
// recordset while its edit is open.
void frmEXAMES::showRow(const Recordset &rs, bool withProvider)
{
    // Each value by itself: one that cannot be shown leaves its field empty.
    const auto text = [&rs](const char *column) {
        try {
            const QVariant v = rs.value(QString::fromLatin1(column));
            return isNull(v) ? QString() : v.toString();
        } catch (const AppError &) {
            return QString();
        }
    };
    const auto amount = [&rs](const char *column) {
        try {
            const QVariant v = rs.value(QString::fromLatin1(column));
            return isNull(v) ? QString() : BrFormat::amountShortest(v.toDouble());
        } catch (const AppError &) {
            return QString();
        }
    };
    txtFields[Codigo]->setText(text("CodExame"));
    txtFields[Descricao]->setText(text("Descricao"));
    txtFields[VlrExame]->setText(amount("VlrExame"));
    txtFields[VlrCusto]->setText(amount("VlrCusto"));
    txtFields[CodigoESocial]->setText(text("Codigo_eSocial"));
    // A stored type that is not one of the four leaves the list without a choice.
    cmbTipoExame->setCurrentIndex(cmbTipoExame->findText(text("TipoExame"), Qt::MatchExactly));
    if (!withProvider)
        return;
    // A failure from here on leaves the fields already filled and gives up on moving the grid,
    // without a message.
    try {
        const QVariant provider = rs.value(QStringLiteral("Prestadora"));
        if (isNull(provider))
            return;
        const QVariant exam = rs.value(QStringLiteral("CodExame"));
        // Selecting in code does not emit activated, so the grid has to be loaded by the call that
        // follows.
        selectProvider(provider);
        PreencheExames(providerCode(provider));
        // The grid stands on the exam shown, so that Editar and Apagar act on it.
        grid().findKey(exam);
    } catch (const AppError &) {
    }
}

// Returns false in all cases, so that a check can show its message, put the focus on the field at
// fault and leave UpdateData in one statement.
bool frmEXAMES::refuse(const QString &text, QWidget *field)
{
    msgBox(text);
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

// The checks run first and stop at the first failure, so no value reaches the recordset unless all
// of them pass. Returns true once the row is stored, even if the reload after it fails.
bool frmEXAMES::UpdateData()
{
    // A new exam passes this check because its box holds "Auto". The text is not written to the
    // row; the database gives the number.
    if (txtFields[Codigo]->text().trimmed().isEmpty())
        return refuse(QStringLiteral("O campo 'Codigo' não pode ficar vazio!"), txtFields[Codigo]);
    if (txtFields[Descricao]->text().trimmed().isEmpty())
        return refuse(QStringLiteral("O campo 'Descrição' não pode ficar vazio!"), txtFields[Descricao]);
    if (txtFields[VlrExame]->text().trimmed().isEmpty())
        return refuse(QStringLiteral("O campo 'Valor do Exame' não pode ficar vazio!"), txtFields[VlrExame]);
    // The parsed number is what gets stored, so the text in the box may be in any form that
    // parseAmount accepts.
    const auto vlrExame = BrFormat::parseAmount(txtFields[VlrExame]->text());
    if (!vlrExame)
        return refuse(QStringLiteral("O campo 'Valor do Exame' deve conter um número!"), txtFields[VlrExame]);
    if (txtFields[VlrCusto]->text().trimmed().isEmpty())
        return refuse(QStringLiteral("O campo 'Custo do Exame' não pode ficar vazio!"), txtFields[VlrCusto]);
    const auto vlrCusto = BrFormat::parseAmount(txtFields[VlrCusto]->text());
    if (!vlrCusto)
        return refuse(QStringLiteral("O campo 'Custo do Exame' deve conter um número!"), txtFields[VlrCusto]);
    // Empty is allowed and is stored as Null. The box holds at most 4 characters, so a trimmed
    // length of 4 means there were no spaces around the code, and the untrimmed text saved below
    // is the same.
    const QString eSocial = txtFields[CodigoESocial]->text().trimmed();
    if (!eSocial.isEmpty() && eSocial.size() != 4)
        return refuse(QStringLiteral("O campo 'Código eSocial' deve ter 4 dígitos (Tabela 27 do eSocial) ou ficar vazio!"),
                      txtFields[CodigoESocial]);
    const QVariant provider = chosenProvider();
    if (!provider.isValid())
        return refuse(QStringLiteral("O campo 'Prestadora' não pode ficar vazio!"), cmbPrestadoras);

    // This reference is good only until PreencheExames puts another recordset in place, which is
    // why the reload below asks grid() again instead of using rs.
    Recordset &rs = grid();
    QVariant saved;
    try {
        rs.setValue(QStringLiteral("Descricao"), txtFields[Descricao]->text());
        rs.setValue(QStringLiteral("VlrExame"), *vlrExame);
        rs.setValue(QStringLiteral("VlrCusto"), *vlrCusto);
        rs.setValue(QStringLiteral("Codigo_eSocial"), eSocial.isEmpty() ? QVariant() : QVariant(txtFields[CodigoESocial]->text()));
        rs.setValue(QStringLiteral("Prestadora"), provider);
        // No type chosen is an empty text, not Null: billing books each item under the column its type names.
        rs.setValue(QStringLiteral("TipoExame"), cmbTipoExame->currentIndex() < 0 ? QStringLiteral("") : cmbTipoExame->currentText());
        rs.update();
        // Read after update(), since a new exam has no number before the database stores it.
        saved = rs.value(QStringLiteral("CodExame"));
    } catch (const AppError &e) {
        // The typed values and the pending row stay, to be corrected and saved again, or cancelled.
        FormularioCadastro::MensagemErroDados(e);
        return false;
    }

    // The row is stored: whatever happens while reloading, the window is back to browsing.
    try {
        // With provider 3 in the grid and the exam saved under 3, the query is just run again. If
        // it was saved under 5, the rows of 5 are opened and the saved exam is looked up among
        // them.
        if (Recordset::sameValue(provider, m_gridProvider)) {
            rs.requery();
        } else {
            // The exam went to the provider chosen while it was open: show that provider's exams.
            PreencheExames(providerCode(provider));
            grid().findKey(saved);
        }
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
    }
    // Replaces "Auto" with the number the new exam received.
    txtFields[Codigo]->setText(isNull(saved) ? QString() : saved.toString());
    refreshPrimary();
    FormataGridExames();
    LockedFields(false);
    setModoConsulta();
    return true;
}

// ---- handlers ----

void frmEXAMES::cmdAdd_Click()
{
    // Does nothing after the first run; it lets the button work even if the window was not shown
    // or activated before.
    Form_Load();
    if (cmdAdd->text() == Captions::CaptionNovo)
        novo();
    else if (cmdAdd->text() == Captions::CaptionCancelar)
        cancelar();
}

void frmEXAMES::novo()
{
    // Without a provider there would be nothing to save the exam under, so the addition is refused
    // before the recordset is touched.
    if (!chosenProvider().isValid()) {
        msgBox(QStringLiteral("Você precisa selecionar a prestadora!"), MsgButtons::Ok, MsgIcon::Information, Attention);
        return;
    }
    Recordset &rs = grid();
    try {
        if (rs.recordCount() > 0)
            rs.moveLast();
        LockedFields(true);
        ClearFields();
        rs.addNew();
        // A placeholder that also satisfies UpdateData's check for an empty code.
        txtFields[Codigo]->setText(NewCode);
        txtFields[Descricao]->setFocus(Qt::OtherFocusReason);
        // Comes last, so the captions change only once the new row is really open.
        setModoAlteracao();
    } catch (const AppError &e) {
        // The window stays browsing: no new row is left open behind captions that say otherwise.
        if (rs.editMode() == Recordset::EditMode::Add)
            rs.cancelUpdate();
        LockedFields(false);
        FormularioCadastro::MensagemErroDados(e);
    }
}

void frmEXAMES::cancelar()
{
    const QVariant provider = chosenProvider();
    if (!provider.isValid()) {
        msgBox(QStringLiteral("Você precisa selecionar a prestadora!"), MsgButtons::Ok, MsgIcon::Information, Attention);
        return;
    }
    try {
        // Goes first: if it throws, the captions still say that an exam is open, and the operator
        // can try again.
        grid().cancelUpdate();
        setModoConsulta();
        LockedFields(false);
        // This may select another provider, that of the exam on which datPrimaryRS stands, so the
        // list is asked again below instead of reusing the value read at the top.
        WriteFields();
        // A provider chosen while the exam was open, and no exam to show: the grid follows the list.
        if (const QVariant chosen = chosenProvider(); chosen.isValid() && !Recordset::sameValue(chosen, m_gridProvider))
            PreencheExames(providerCode(chosen));
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
    }
}

void frmEXAMES::cmdUpdate_Click()
{
    Form_Load();
    // False until some provider's exams have been loaded. It is needed because grid() would
    // otherwise create a recordset by itself and hide the fact that there was none.
    if (!m_gridLoaded) {
        msgBox(QStringLiteral("É preciso selecionar um exame para editar!"), MsgButtons::Ok, MsgIcon::Information,
               Attention);
        return;
    }
    // UpdateData's result is not needed here: it reports its own errors and changes the mode
    // itself when it succeeds.
    if (cmdUpdate->text() == Captions::CaptionEditar)
        editar();
    else
        UpdateData();
}

void frmEXAMES::editar()
{
    Recordset &rs = grid();
    if (rs.recordCount() == 0)
        return;
    try {
        // The row stays current until the save or the cancel.
        rs.beginEdit();
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
        return;
    }
    // After beginEdit, so a row that cannot be opened leaves the window browsing with its fields
    // disabled.
    setModoAlteracao();
    LockedFields(true);
    txtFields[Descricao]->setFocus(Qt::OtherFocusReason);
    showRow(rs, false);
}

void frmEXAMES::cmdDelete_Click()
{
    Form_Load();
    if (!chosenProvider().isValid()) {
        msgBox(QStringLiteral("Você precisa selecionar um exame para excluir!"), MsgButtons::Ok, MsgIcon::Information,
               Attention);
        return;
    }
    try {
        Recordset &rs = grid();
        // Read before the question so that the message can name the exam; a Null description just
        // leaves the name out.
        const QVariant descricao = rs.value(QStringLiteral("Descricao"));
        if (msgBox(QStringLiteral("Deseja apagar o exame ") + (isNull(descricao) ? QString() : descricao.toString()),
                   MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."))
            != MsgResult::Yes)
            return;
        rs.deleteCurrent();
        if (rs.recordCount() == 0) {
            cmdDelete->setEnabled(false);
        } else {
            // Leaves the deleted row for the one after it. If that runs past the end, as when the
            // last exam was deleted, the new last one becomes current.
            rs.moveNext();
            if (rs.isEOF())
                rs.moveLast();
        }
        refreshPrimary();
        msgBox(QStringLiteral("Registro excluído com sucesso!"), MsgButtons::Ok, MsgIcon::Information, Attention);
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
    }
}

void frmEXAMES::cmdQuit_Click()
{
    // Inside the main window the parent is the MDI frame, which has to be closed itself or it
    // would stay behind empty. On its own, the window closes directly.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void frmEXAMES::cmbPrestadoras_Click()
{
    const QVariant provider = chosenProvider();
    if (!provider.isValid())
        return;
    // An open exam keeps its row: reloading the grid under it would save the fields over another exam.
    // The provider chosen now is the one the exam is saved under.
    if (alterando())
        return;
    try {
        PreencheExames(providerCode(provider));
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
    }
}

void frmEXAMES::gridExames_DblClick()
{
    // Acts as the button does at that moment: it starts an edit while browsing and saves when an
    // exam is open.
    cmdUpdate_Click();
}

// ---- opening and activation ----

void frmEXAMES::Form_Load()
{
    if (m_loaded)
        return;
    // Set before the work, so that a call arriving during the loading returns at once and a failed
    // load is not repeated on the next click.
    m_loaded = true;
    // The working folder belongs to the whole process, so relative paths used anywhere are
    // resolved from the program's folder from here on.
    QDir::setCurrent(ProgramFolder::path());
    placeWindow();
    try {
        loadProviders();
        if (cmbPrestadoras->count() > 0) {
            // Chosen in code, which does not run cmbPrestadoras_Click, hence the explicit load of
            // the first provider's exams.
            cmbPrestadoras->setCurrentIndex(0);
            const QVariant provider = chosenProvider();
            if (provider.isValid())
                PreencheExames(providerCode(provider));
        }
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
    }
    // A separate try, so that a failure with the providers or the grid does not keep the full exam
    // list from being opened.
    try {
        datPrimaryRS->setRecordset(Recordset::open(
            {QStringLiteral("SELECT CodExame, Descricao, VlrExame, VlrCusto, TipoExame, Prestadora, Codigo_eSocial "
                            "FROM Cadastro_Exames ORDER BY CodExame"),
             {}, QStringLiteral("Cadastro_Exames"), {QStringLiteral("CodExame")}}));
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
    }
    LockedFields(false);
    ClearFields();
    txtFields[Codigo]->setText(NewCode);
}

void frmEXAMES::loadProviders()
{
    // Opened before the list is cleared: if the query fails, the old entries and the choice
    // remain.
    adoPrestadoras->setRecordset(Recordset::open(
        {QStringLiteral("SELECT Emp_Codigo, Razao_Social FROM Cadastro_Prestadoras ORDER BY Razao_Social NULLS FIRST, Emp_Codigo"),
         {}, QString(), {}}));
    const auto rs = adoPrestadoras->recordset();
    cmbPrestadoras->clear();
    for (int row = 0; row < rs->recordCount(); ++row) {
        const QVariant name = rs->valueAt(row, 1);
        // The provider's code travels as the item's data, because the position in the list changes
        // with the names.
        cmbPrestadoras->addItem(isNull(name) ? QString() : name.toString(), rs->valueAt(row, 0));
    }
    // The first item added became current by itself. The callers decide what is selected, so the
    // list is handed over without a choice.
    cmbPrestadoras->setCurrentIndex(-1);
}

void frmEXAMES::Form_Activate()
{
    // Must be read before Form_Load sets the flag. When this activation does the loading, the
    // providers have just been read and are not read again.
    const bool opening = !m_loaded;
    Form_Load();
    if (!opening)
        refreshProviders();
    // The search's pick is taken while browsing; an open exam keeps it for a later activation.
    try {
        // A reference to the shared value, so clearing it below consumes the pick for the whole
        // program, whether or not the exam was found.
        QString &pick = SearchHandoff::RetornoPesquisa1;
        if (!pick.isEmpty() && cmdUpdate->text() == Captions::CaptionEditar) {
            const auto rs = datPrimaryRS->recordset();
            if (rs && rs->recordCount() > 0 && rs->findKey(pick))
                WriteFields();
            pick.clear();
        }
    } catch (const AppError &) {
    }
}

void frmEXAMES::refreshProviders()
{
    // A provider added or renamed in the provider register while this window was open is offered on the
    // way back; the provider chosen stays chosen, and its exams stay in the grid.
    try {
        // Remembered by code and not by position, since a renamed or added provider can shift the
        // order. If the provider no longer exists, selectProvider leaves the list without a
        // choice.
        const QVariant chosen = cmbPrestadoras->currentIndex() >= 0 ? cmbPrestadoras->currentData() : QVariant();
        loadProviders();
        if (chosen.isValid()) {
            selectProvider(chosen);
        } else if (cmbPrestadoras->count() > 0 && !alterando()) {
            // Nothing was chosen (there was no provider): the first is chosen, as at opening.
            cmbPrestadoras->setCurrentIndex(0);
            const QVariant provider = chosenProvider();
            if (provider.isValid())
                PreencheExames(providerCode(provider));
        }
    } catch (const AppError &) {
    }
}

void frmEXAMES::placeWindow()
{
    // Centred by the screen's size, then 1000 twips up and to the left.
    placeWindowOnScreen(this, 1000, 1000);
}

// ---- the grid and its recordset ----

Recordset &frmEXAMES::grid()
{
    // Gives callers a recordset to work with even before any provider was loaded. m_gridLoaded
    // stays false in that case.
    if (!adoExames->recordset())
        setGridRecordset(Recordset::create({gridSql(), {}, QStringLiteral("Cadastro_Exames"), {QStringLiteral("CodExame")}}));
    return *adoExames->recordset();
}

void frmEXAMES::setGridRecordset(const std::shared_ptr<Recordset> &rs)
{
    // The old recordset may outlive the swap in another holder; while connected, its signals would
    // go on resetting the grid for rows it no longer shows.
    if (const auto old = adoExames->recordset())
        disconnect(old.get(), nullptr, this, nullptr);
    // The data control and the model must receive the same recordset before the sync at the end,
    // which takes the position from one and the index from the other. rs must not be null, as its
    // signals are connected below.
    adoExames->setRecordset(rs);
    m_model->setRecordset(rs);
    // The reset drops the view's current row, so the sync has to follow it. A mere move keeps the
    // rows and needs the sync alone.
    connect(rs.get(), &Recordset::rowsChanged, this, [this] {
        m_model->reset();
        syncGridToRecordset();
    });
    connect(rs.get(), &Recordset::moveComplete, this, [this] { syncGridToRecordset(); });
    syncGridToRecordset();
}

void frmEXAMES::syncGridToRecordset()
{
    const auto rs = adoExames->recordset();
    // Selecting a row below makes the view report a new current row; gridRowChosen sees the flag
    // and does not move the recordset in answer. The former value comes back on every way out, so
    // nested calls are fine.
    const QScopedValueRollback<bool> guard(m_syncing, true);
    // A row being added has no place in the grid yet, so nothing is highlighted, just as when
    // there is no current row.
    if (!rs || !rs->hasCurrent() || rs->editMode() == Recordset::EditMode::Add) {
        gridExames->selectionModel()->clearCurrentIndex();
        gridExames->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(rs->position(), 1);
    gridExames->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    gridExames->scrollTo(index);
}

void frmEXAMES::gridRowChosen(int row)
{
    if (m_syncing)
        return;
    const auto rs = adoExames->recordset();
    if (!rs)
        return;
    try {
        // Row -1, from a cleared selection, leaves the recordset where it is, and a row that is
        // already current causes no second move.
        if (row >= 0 && row != rs->position())
            rs->moveTo(row);
    } catch (const AppError &) {
        // An open exam keeps its row: the grid goes back to it.
        syncGridToRecordset();
    }
}

void frmEXAMES::refreshPrimary()
{
    // The toolbar and the search see the exams as they are now; the screen does not follow its moves.
    if (const auto rs = datPrimaryRS->recordset()) {
        // A failure is passed over in silence because the exam has already been stored or deleted
        // when this runs.
        try {
            rs->requery();
        } catch (const AppError &) {
        }
    }
}

// ---- providers, modes ----

QVariant frmEXAMES::chosenProvider() const
{
    // An invalid result means no usable choice: nothing selected, or a code that is Null or not a
    // whole number. Callers test isValid(); the 16-bit range is checked later, by providerCode.
    if (cmbPrestadoras->currentIndex() < 0)
        return {};
    const QVariant code = cmbPrestadoras->currentData();
    bool ok = false;
    const int n = code.toInt(&ok);
    if (isNull(code) || !ok)
        return {};
    return n;
}

void frmEXAMES::selectProvider(const QVariant &code)
{
    // The first match ends the search. Without a match the index stays -1, which clears the choice
    // instead of leaving a wrong provider selected.
    int found = -1;
    for (int i = 0; i < cmbPrestadoras->count() && found < 0; ++i) {
        if (Recordset::sameValue(cmbPrestadoras->itemData(i), code))
            found = i;
    }
    cmbPrestadoras->setCurrentIndex(found);
}

bool frmEXAMES::alterando() const
{
    // No variable holds the mode: the caption is the mode, so setting it anywhere but in the two
    // methods below would change how the handlers behave.
    return cmdAdd->text() == Captions::CaptionCancelar;
}

void frmEXAMES::setModoConsulta()
{
    cmdAdd->setText(Captions::CaptionNovo);
    cmdUpdate->setText(Captions::CaptionEditar);
    cmdDelete->setEnabled(true);
}

void frmEXAMES::setModoAlteracao()
{
    // Both captions have to change together, since some handlers read the one and some the other.
    // Apagar is off so that the open row cannot be deleted.
    cmdUpdate->setText(Captions::CaptionSalvar);
    cmdAdd->setText(Captions::CaptionCancelar);
    cmdDelete->setEnabled(false);
}

// ---- events ----

bool frmEXAMES::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && std::find(txtFields.begin(), txtFields.end(), edit) != txtFields.end()) {
        if (event->type() == QEvent::FocusIn) {
            // Deferred: the mouse press that gave the focus would clear an immediate selection.
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut && (edit == txtFields[VlrExame] || edit == txtFields[VlrCusto])) {
            // Text that is not an amount stays as typed, so the operator can correct it;
            // UpdateData refuses it if it is still there at the save.
            if (const auto value = BrFormat::parseAmount(edit->text()))
                edit->setText(BrFormat::amountShortest(*value));
        }
    }
    // The event goes on to the box in all cases; the filter only adds to the normal handling.
    return QWidget::eventFilter(watched, event);
}

void frmEXAMES::showEvent(QShowEvent *event)
{
    // Before the base class, so the window is placed and filled by the time it appears.
    Form_Load();
    QWidget::showEvent(event);
}

void frmEXAMES::closeEvent(QCloseEvent *event)
{
    // Closes at once in any mode; nothing open is saved.
    if (const auto rs = adoExames->recordset(); rs && rs->isPending())
        rs->cancelUpdate();
    event->accept();
}

} // namespace talvora
