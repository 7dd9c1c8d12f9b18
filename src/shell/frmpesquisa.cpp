/*
 * Lists a shared set of rows in a grid, searches one field of it and hands the chosen row back to
 * the caller. The set arrives through the data control, whose recordsetChanged signal fills the
 * model; a queued Form_Activate then prepares columns and field list once the caller has finished.
 * Grid and set follow each other: a chosen grid row moves the set, and a moved set selects its
 * row, with m_syncing breaking the circle. Closing runs Form_Unload, which writes the values in
 * SearchHandoff, and PesquisaAtiva decides there whether a row is returned.
 */
#include "shell/frmpesquisa.h"

#include "platform/values.h"
#include "common/activation.h"
#include "common/formulariocadastro.h"
#include "common/placement.h"
#include "common/searchhandoff.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/messagebox.h"
#include "platform/units.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace talvora {

namespace {

// The table the record source reads: the one it writes, or the first one its statement names.
QString sourceTable(const RecordSource &source)
{
    // A table named by the source wins. Otherwise the first word after "from" is taken, in any
    // letter case: "select * from Clientes where ..." gives "Clientes". A statement without such a
    // word gives an empty name.
    if (!source.table.isEmpty())
        return source.table;
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(source.sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The names of the set's fields as the record source spells them: PostgreSQL gives them back in lower case,
// so they come from the schema definition, or else from the statement's own text.
QStringList sourceFieldNames(const Recordset &rs)
{
    const QString table = sourceTable(rs.source());
    static const QRegularExpression identifier(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    // Each word of the statement is collected as written, keywords included; they do no harm,
    // since a word is used only when it equals a field name.
    QStringList written;
    auto it = identifier.globalMatch(rs.source().sql);
    while (it.hasNext())
        written << it.next().captured(0);

    QStringList names;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const QString driverName = rs.fieldName(f);
        QString name = driverName;
        // The schema's spelling comes first. For a column it does not know, the first word of the
        // statement that differs at most in letter case is used: with "select Nome as Cliente",
        // the driver's "cliente" becomes "Cliente". Without either, the driver's name stays.
        if (const Schema::ColumnDef *column = Schema::column(table, driverName)) {
            name = column->name;
        } else {
            for (const QString &w : std::as_const(written)) {
                if (w.compare(driverName, Qt::CaseInsensitive) == 0) {
                    name = w;
                    break;
                }
            }
        }
        // One name is added per field, found or not, so a position in this list is also the
        // field's position in the set. The headers, the combo box and moneyColumns rely on that.
        names << name;
    }
    return names;
}

// The money columns of the lists that the clinic searches, by position and name.
QList<int> moneyColumns(const QStringList &names)
{
    // Position and name must both fit. A "Valor_Total" at position 8, counted from 0, is shown as
    // money; the same name at position 5 is not.
    static const QList<QPair<int, QString>> rules{{8, QStringLiteral("Valor_Bruto")},
                                                  {10, QStringLiteral("Valor_Liquido")},
                                                  {7, QStringLiteral("Valor_Unitario")},
                                                  {8, QStringLiteral("Valor_Total")}};
    QList<int> columns;
    for (const auto &[column, name] : rules) {
        if (column < names.size() && names.at(column).compare(name, Qt::CaseInsensitive) == 0 && !columns.contains(column))
            columns << column;
    }
    return columns;
}

// Stored passwords stay out of sight: the grid leaves them blank and the field list does not offer them.
QList<int> secretColumns(const Recordset &rs)
{
    const QString table = sourceTable(rs.source());
    QList<int> columns;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        // The flag comes from the schema definition, so a column found there is recognised by the
        // table and field name, whatever its values are.
        const Schema::ColumnDef *column = Schema::column(table, rs.fieldName(f));
        if (column && column->secret)
            columns << f;
    }
    return columns;
}

// A number in its plain decimal form, with a leading blank unless it is negative: 12 gives " 12".
QString plainNumber(double d)
{
    QString text;
    // Whole numbers below 1e15 in size go through an integer, which keeps them free of an exponent
    // and well inside the 64-bit range. The rest get up to 15 significant digits, enough to hide
    // binary rounding: 0.1 + 0.2 gives " 0.3".
    if (std::floor(d) == d && std::fabs(d) < 1e15)
        text = QString::number(qlonglong(d));
    else
        text = QString::number(d, 'g', 15);
    return d < 0 ? text : QLatin1Char(' ') + text;
}

} // namespace

// ---- the grid's model ----

PesquisaModel::PesquisaModel(QObject *parent) : QAbstractTableModel(parent) {}

// Replaces the rows and headers within one model reset, so the view does not read new rows with
// old headers. The money columns belong to the former set and are dropped; Form_Activate works
// them out again.
void PesquisaModel::setRecordset(std::shared_ptr<Recordset> recordset, const QStringList &headers)
{
    beginResetModel();
    // The former set is shared and can live on with its other holders, so without this its later
    // changes would still reset this model.
    disconnect(m_rowsConnection);
    m_rs = std::move(recordset);
    m_headers = headers;
    m_money.clear();
    if (m_rs) {
        // Rows are read from the set on demand, so a change in it leaves nothing to update here
        // except the view. The reset also emits modelReset, by which the window puts the selection
        // back on the set's current row.
        m_rowsConnection = connect(m_rs.get(), &Recordset::rowsChanged, this, [this]() {
            beginResetModel();
            endResetModel();
        });
    }
    endResetModel();
}

void PesquisaModel::setSecretColumns(const QList<int> &columns)
{
    beginResetModel();
    m_secret = columns;
    endResetModel();
}

void PesquisaModel::setMoneyColumns(const QList<int> &columns)
{
    if (columns == m_money)
        return;
    // Only the text of the cells changes, so dataChanged is enough and the selection survives,
    // which a reset would lose. With no rows there is no valid index to report.
    m_money = columns;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

int PesquisaModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gives 0, as Qt expects of a flat model. Having
    // no set gives 0 too.
    return parent.isValid() || !m_rs ? 0 : m_rs->recordCount();
}

int PesquisaModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_rs ? 0 : m_rs->fieldCount();
}

QVariant PesquisaModel::data(const QModelIndex &index, int role) const
{
    if (!m_rs || !index.isValid())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    // This test stands before the value is read and covers the tooltip role as well, so a secret
    // cannot show up when the mouse rests on its cell.
    if (m_secret.contains(index.column()))
        return QVariant();
    const QVariant v = m_rs->valueAt(index.row(), index.column());
    if (Values::isNull(v))
        return QVariant();
    // Both conditions are needed: a text or other non-number in a money column falls through to
    // the general text form.
    if (m_money.contains(index.column()) && Values::isNumber(v))
        return BrFormat::amount(v.toDouble());
    return Values::text(v);
}

QVariant PesquisaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // A section beyond the list gives an empty text, because value() checks the range.
    if (orientation == Qt::Horizontal)
        return m_headers.value(section);
    return QVariant();
}

// ---- the window ----

frmPesquisa::frmPesquisa(QWidget *parent) : QWidget(parent)
{
    // The watcher's callback only queues the work; Form_Activate runs later from the event loop.
    m_activation = new ActivationWatcher(this, [this] { scheduleActivation(); });
    setObjectName(QStringLiteral("frmPesquisa"));
    setWindowTitle(CaptionAtRest);

    m_data = new DataControl(this);
    m_data->setObjectName(QStringLiteral("datPrimaryRS"));

    m_gridFrame = new QFrame(this);
    m_gridFrame->setObjectName(QStringLiteral("Frame1"));
    m_gridFrame->setFrameShape(QFrame::StyledPanel);
    DataGridPesquisa = new QTableView(m_gridFrame);
    DataGridPesquisa->setObjectName(QStringLiteral("DataGridPesquisa"));
    DataGridPesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGridPesquisa->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGridPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGridPesquisa->setWordWrap(false);
    DataGridPesquisa->verticalHeader()->setDefaultSectionSize(DataGridPesquisa->fontMetrics().height() + 6);
    m_model = new PesquisaModel(this);
    // setModel also creates the grid's selection model, so it has to come before the connection to
    // currentRowChanged further down.
    DataGridPesquisa->setModel(m_model);

    m_searchBox = new QGroupBox(QStringLiteral("Pesquisar:"), this);
    m_searchBox->setObjectName(QStringLiteral("Frame2"));
    auto *grid = new QGridLayout(m_searchBox);
    auto *lblCampo = new QLabel(QStringLiteral("Qual campo deseja para pesquisar:"), m_searchBox);
    lblCampo->setObjectName(QStringLiteral("Label1"));
    cmbCampos = new QComboBox(m_searchBox);
    cmbCampos->setObjectName(QStringLiteral("cmbCampos"));
    auto *lblParametro = new QLabel(QStringLiteral("Parâmetro da pesquisa:"), m_searchBox);
    lblParametro->setObjectName(QStringLiteral("Label2"));
    txtFind = new QLineEdit(m_searchBox);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    lblCampo->setBuddy(cmbCampos);
    lblParametro->setBuddy(txtFind);

    auto *criterio = new QGroupBox(QStringLiteral("Critério para pesquisa:"), m_searchBox);
    criterio->setObjectName(QStringLiteral("Frame3"));
    auto *criterioLayout = new QVBoxLayout(criterio);
    Option1 = new QRadioButton(QStringLiteral("Somente o inicio do campo"), criterio);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Qualquer parte do campo"), criterio);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option1->setChecked(true);
    criterioLayout->addWidget(Option1);
    criterioLayout->addWidget(Option2);

    const auto makeButton = [this](const char *name, const QString &caption) {
        auto *button = new QPushButton(caption, m_searchBox);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        return button;
    };
    Proximo = makeButton("Proximo", QStringLiteral("&Pesquisar"));
    cmdNovo = makeButton("cmdNovo", QStringLiteral("&Novo"));
    cmdEditar = makeButton("cmdEditar", QStringLiteral("&Editar"));
    cmdExcluir = makeButton("cmdExcluir", QStringLiteral("&Excluir"));
    // The search offers no changes of its own: these stay disabled.
    cmdNovo->setEnabled(false);
    cmdEditar->setEnabled(false);
    cmdExcluir->setEnabled(false);

    grid->setVerticalSpacing(2);
    grid->addWidget(lblCampo, 0, 0);
    grid->addWidget(cmbCampos, 1, 0);
    grid->addWidget(lblParametro, 2, 0);
    grid->addWidget(txtFind, 3, 0);
    grid->addWidget(criterio, 0, 1, 4, 1);
    grid->addWidget(Proximo, 0, 2, 2, 1);
    grid->addWidget(cmdNovo, 2, 2, 2, 1);
    grid->addWidget(cmdEditar, 0, 3, 2, 1);
    grid->addWidget(cmdExcluir, 2, 3, 2, 1);
    grid->setColumnStretch(0, 1);

    // A new set goes to the model, and both a move in the set and a model reset end in
    // syncGridToRecordset. The opposite direction, from grid to set, is the currentRowChanged
    // connection below.
    connect(m_data, &DataControl::recordsetChanged, this, &frmPesquisa::recordsetHanded);
    connect(m_data, &DataControl::moveComplete, this, &frmPesquisa::syncGridToRecordset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &frmPesquisa::syncGridToRecordset);
    connect(DataGridPesquisa->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Clearing the current index emits the signal too, with an invalid index, which
                // must not become a move.
                if (current.isValid())
                    gridRowChosen(current.row());
            });
    connect(DataGridPesquisa, &QTableView::doubleClicked, this, &frmPesquisa::closeSearch);
    connect(cmbCampos, &QComboBox::currentIndexChanged, this, &frmPesquisa::cmbCampos_Click);
    connect(Proximo, &QPushButton::clicked, this, &frmPesquisa::Proximo_Click);

    // These two controls are filtered from the start. Form_Load installs the filter on them again,
    // which is harmless: Qt keeps one entry per filter object and merely moves it to the front.
    txtFind->installEventFilter(this);
    DataGridPesquisa->installEventFilter(this);
}

frmPesquisa::~frmPesquisa() = default;

// ---- the text forms of the hand-off ----

std::optional<QString> frmPesquisa::firstFieldText(const QVariant &value)
{
    if (Values::isNull(value))
        return std::nullopt;
    // Numbers get the plain form with its leading blank, so a numeric code 7 and a stored text
    // "007" both come back as " 7".
    if (Values::isNumber(value))
        return plainNumber(value.toDouble());
    if (value.typeId() != QMetaType::QString)
        return Values::text(value);
    const QString text = value.toString();
    // A text made only of a number is handed back as that number: a code stored with leading zeros or
    // blanks still finds its record.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)(,\\d+)?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (m.hasMatch()) {
        // Without a decimal part the digits are read as an integer: "007" gives " 7" and "-05"
        // gives "-5". A run of digits too long for 64 bits fails the conversion, and the text is
        // returned unchanged at the end.
        if (m.captured(2).isEmpty()) {
            bool ok = false;
            const qlonglong n = m.captured(1).toLongLong(&ok);
            if (ok)
                return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
        } else if (const auto amount = BrFormat::parseAmount(text.trimmed())) {
            // A text with a decimal comma is handed back with a point: "12,50", read as 12.5,
            // gives " 12.5".
            return plainNumber(*amount);
        }
    }
    return text;
}

// Unlike the first field, a text made of digits gets no number treatment of its own here; the
// value goes straight to Values::text.
std::optional<QString> frmPesquisa::secondFieldText(const QVariant &value)
{
    if (Values::isNull(value))
        return std::nullopt;
    return Values::text(value);
}

bool frmPesquisa::matches(const QVariant &value, const QString &text, bool startOnly)
{
    if (Values::isNull(value))
        return false;
    const QString field = value.toString();
    // With "ana", startOnly accepts "Ana Paula" but not "Mariana"; without it both match. An empty
    // text would match every value that is not Null, which is why Proximo_Click refuses a blank
    // one first.
    return startOnly ? field.startsWith(text, Qt::CaseInsensitive) : field.contains(text, Qt::CaseInsensitive);
}

// ---- loading, layout and activation ----

void frmPesquisa::Form_Load()
{
    // Both showEvent and Form_Activate call this, and whichever comes first does the work. Later
    // calls return here, so a window that the user has moved or resized keeps its place.
    if (m_loaded)
        return;
    m_loaded = true;
    // The window sees every key before its controls do (Esc closes it from any of them).
    const auto children = findChildren<QWidget *>();
    for (QWidget *w : children)
        w->installEventFilter(this);

    QMdiSubWindow *sub = subWindow();
    // Outside a child area there is no frame to size or place; the key filters above are installed
    // all the same.
    if (!sub || !sub->mdiArea())
        return;
    const qreal dpi = logicalDpiX();
    const auto tw = [dpi](int twips) { return twipsToPixels(twips, dpi); };
    // Asked for 9000 × 5000, kept at least 11800 × 6900 by the layout rule.
    const QSize minimum(tw(11800), tw(6900));
    sub->setMinimumSize(minimum);
    sub->resize(qMax(tw(9000), minimum.width()), qMax(tw(5000), minimum.height()));

    // Centred on the main window's outer size, 1000 twips up and to the left, within the child area.
    QMdiArea *area = sub->mdiArea();
    const QSize outer = area->window()->frameGeometry().size();
    const QSize own = sub->size();
    const int top = (outer.height() - own.height()) / 2 - tw(1000);
    // With an outer width of 1200 and an own width of 800 pixels, left is 200 less the pixels of
    // 1000 twips. A window wider than the main one gives a negative value, and the point goes
    // through moveWithinArea in each case.
    const int left = (outer.width() - own.width()) / 2 - tw(1000);
    moveWithinArea(sub, QPoint(left, top));
}

// Places the grid frame and the search box by hand from the window's present size; the controls
// inside the search box have a layout of their own. The grid takes the height that is left after
// 2550 twips.
void frmPesquisa::layoutControls()
{
    const qreal dpi = logicalDpiX();
    const auto tw = [dpi](int twips) { return twipsToPixels(twips, dpi); };
    const int margin = tw(60);
    // A very small window would make these differences negative, so each size is held at 0 or
    // more.
    const int frameWidth = qMax(0, width() - tw(250));
    const int frameHeight = qMax(0, height() - tw(2550));
    m_gridFrame->setGeometry(margin, margin, frameWidth, frameHeight);
    DataGridPesquisa->setGeometry(tw(165), tw(165), qMax(0, frameWidth - tw(330)), qMax(0, frameHeight - tw(330)));
    // The frame ends 60 twips below its own height because of the top margin, so the box starts
    // about 140 twips under it. Of the 2550 twips kept free, some 2290 remain for the box.
    const int boxTop = frameHeight + tw(200);
    m_searchBox->setGeometry(margin, boxTop, qMax(0, frameWidth - tw(70)), qMax(0, height() - boxTop - margin));
}

void frmPesquisa::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void frmPesquisa::showEvent(QShowEvent *event)
{
    // The size and place are settled here before the window is first painted.
    Form_Load();
    QWidget::showEvent(event);
}

QMdiSubWindow *frmPesquisa::subWindow() const
{
    // QMdiArea makes the child window the parent of the widget it holds. Shown on its own, the
    // widget has another parent or none, and the result is null.
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

void frmPesquisa::scheduleActivation()
{
    // The caller shows the window first and hands it the rows and the caption after: the activation runs
    // once the caller's steps are done, as the window system's own activation would.
    if (m_activationPending)
        return;
    // Several activations before the event loop runs again are folded into one call.
    m_activationPending = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // Lowered before Form_Activate, which may stay in a message box for a while; an
            // activation that arrives meanwhile can then be queued.
            m_activationPending = false;
            // The user may have gone to another child window since the call was queued; then
            // nothing is done.
            if (m_activation->mdiArea() && m_activation->mdiArea()->currentSubWindow() == subWindow())
                Form_Activate();
        },
        Qt::QueuedConnection);
}

void frmPesquisa::recordsetHanded()
{
    const auto rs = m_data->recordset();
    m_fieldNames = rs ? sourceFieldNames(*rs) : QStringList();
    // The old field position means nothing in the new set. Until Form_Activate chooses a field,
    // Proximo_Click finds -1 and asks for one.
    m_field = -1;
    m_model->setRecordset(rs, m_fieldNames);
}

// Runs at each activation, not just the first, so the field list is rebuilt and its default chosen
// again whenever the user comes back to the window.
void frmPesquisa::Form_Activate()
{
    Form_Load();
    DataGridPesquisa->setFocus(Qt::OtherFocusReason);
    const auto rs = m_data->recordset();
    if (!rs || rs->recordCount() == 0) {
        msgBox(QStringLiteral("Não há registros para exibir!"), MsgButtons::Ok, MsgIcon::None);
        // The flag must fall before the window closes: Form_Unload then clears RetornoPesquisa1
        // instead of looking for a row to return.
        SearchHandoff::PesquisaAtiva = false;
        closeSearch();
        return;
    }
    // A handed set is not read again: its rows and order stay as the caller has them.
    m_fieldNames = sourceFieldNames(*rs);
    m_model->setMoneyColumns(moneyColumns(m_fieldNames));
    const QList<int> secret = secretColumns(*rs);
    m_model->setSecretColumns(secret);
    // Every column is set, not just the secret ones, so a column hidden for an earlier set becomes
    // visible again.
    for (int f = 0; f < m_model->columnCount(); ++f)
        DataGridPesquisa->setColumnHidden(f, secret.contains(f));

    {
        // Clearing and filling the list would emit currentIndexChanged for passing states. With
        // the signals held back, cmbCampos_Click is called once by hand after the block.
        const QSignalBlocker blocker(cmbCampos);
        cmbCampos->clear();
        cmbCampos->addItems(m_fieldNames);
        // The list keeps one entry per field, so that an entry's position is its field; a secret one is
        // there but cannot be chosen.
        if (auto *items = qobject_cast<QStandardItemModel *>(cmbCampos->model()))
            for (int f : secret)
                if (QStandardItem *item = items->item(f))
                    item->setEnabled(false);
        // The second field is the default, as in "CodCliente, Nome", where 1 selects "Nome". A
        // list that starts with "CodFunc" uses that field, and a lone field of another name leaves
        // nothing chosen.
        int chosen = -1;
        if (!m_fieldNames.isEmpty() && m_fieldNames.first().compare(QStringLiteral("CodFunc"), Qt::CaseInsensitive) == 0)
            chosen = 0;
        else if (m_fieldNames.size() > 1)
            chosen = 1;
        cmbCampos->setCurrentIndex(chosen);
    }
    cmbCampos_Click();
    syncGridToRecordset();
    txtFind->setFocus(Qt::OtherFocusReason);
}

void frmPesquisa::cmbCampos_Click()
{
    // The chosen field is where the search looks; the rows keep the order they were handed in.
    m_field = cmbCampos->currentIndex();
}

// ---- the grid and the shared current row ----

void frmPesquisa::syncGridToRecordset()
{
    const auto rs = m_data->recordset();
    QItemSelectionModel *selection = DataGridPesquisa->selectionModel();
    // While this is set, gridRowChosen ignores the selection changes made below; otherwise each
    // would be sent back to the set as a new move.
    m_syncing = true;
    const int row = rs ? rs->position() : -1;
    // A set that stands past its last row, as after a failed search, has no row to show, so the
    // selection is cleared instead.
    const bool onRow = rs && (rs->hasCurrent() || rs->isPending()) && row >= 0 && row < m_model->rowCount();
    if (onRow) {
        // The column the user was in is kept, so the grid does not scroll sideways at each move.
        // It is limited to the last column, and to 0 when there are no columns.
        const int column = qMax(0, DataGridPesquisa->currentIndex().column());
        const QModelIndex index = m_model->index(row, qMin(column, qMax(0, m_model->columnCount() - 1)));
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        DataGridPesquisa->scrollTo(index);
    } else {
        selection->clearSelection();
        selection->clearCurrentIndex();
    }
    m_syncing = false;
}

void frmPesquisa::gridRowChosen(int row)
{
    if (m_syncing)
        return;
    const auto rs = m_data->recordset();
    // Choosing the row where the set already stands is no move. The hasCurrent test still lets a
    // click through when the position is the same but no row is current.
    if (!rs || (row == rs->position() && rs->hasCurrent()))
        return;
    moveShared(row);
}

// Moves the row shared with the caller and tells whether it worked. The position may equal the
// record count, which puts the set past its last row.
bool frmPesquisa::moveShared(int position)
{
    const auto rs = m_data->recordset();
    if (!rs)
        return false;
    try {
        rs->moveTo(position);
        return true;
    } catch (const AppError &error) {
        // The asking window has an addition or edit open on the shared row: the row stays where it is.
        FormularioCadastro::MensagemErroDados(error);
        // Deferred because this can run inside the grid's own selection change; once that is
        // finished, the grid goes back to the row the set kept.
        QTimer::singleShot(0, this, &frmPesquisa::syncGridToRecordset);
        return false;
    }
}

// ---- searching ----

bool frmPesquisa::isTextField(int field) const
{
    const auto rs = m_data->recordset();
    if (!rs || field < 0 || field >= rs->fieldCount())
        return false;
    // The declared type decides when the schema knows the column, even if the set holds no value
    // in it.
    if (const Schema::ColumnDef *column = Schema::column(sourceTable(rs->source()), rs->fieldName(field)))
        return column->type == ColumnType::Text || column->type == ColumnType::Memo;
    // A column the definition does not know is judged by what it holds.
    for (int r = 0; r < rs->recordCount(); ++r) {
        const QVariant v = rs->valueAt(r, field);
        // The first value that is not Null settles the question. A column with nothing but Nulls
        // counts as text, so the search runs and ends with the "not found" message.
        if (!Values::isNull(v))
            return v.typeId() == QMetaType::QString;
    }
    return true;
}

int frmPesquisa::findFrom(int field, const QString &text, bool startOnly, int from) const
{
    const auto rs = m_data->recordset();
    if (!rs)
        return -1;
    // The predicate captures by reference, so it is valid only during this call. The caller takes
    // a negative result as no match.
    return rs->findRow(field, from, [&](const QVariant &v) { return matches(v, text, startOnly); });
}

void frmPesquisa::Proximo_Click()
{
    const QString text = txtFind->text();
    // Blanks are trimmed for this test alone. The search uses the text as typed, so a trailing
    // blank must be present in the field too.
    if (text.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Você precisa informar um parâmetro para pesquisar!"), MsgButtons::Ok, MsgIcon::Information,
               QStringLiteral("Atenção!"));
        txtFind->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_field < 0) {
        msgBox(QStringLiteral("Você precisa selecionar um campo para pesquisar!"), MsgButtons::Ok, MsgIcon::Information);
        cmbCampos->setFocus(Qt::OtherFocusReason);
        return;
    }
    // With the focus in the grid, Enter accepts the row that was found, by way of eventFilter.
    DataGridPesquisa->setFocus(Qt::OtherFocusReason);
    const auto rs = m_data->recordset();
    if (!rs)
        return;
    if (!isTextField(m_field)) {
        msgBox(QStringLiteral("Registro não encontrado! Tente pesquisar por textos"), MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    // A row being added or edited blocks the move, so the search is refused before it looks at any
    // row.
    if (rs->isPending()) {
        FormularioCadastro::MensagemErroDados(RecordsetError::notAllowed());
        return;
    }
    const bool startOnly = Option1->isChecked();
    // From the row after the current one, so that each press steps to the next match.
    int from = rs->position() + 1;
    for (;;) {
        const int row = findFrom(m_field, text, startOnly, from);
        if (row >= 0) {
            moveShared(row);
            return;
        }
        // Nothing found leaves the set past its last row.
        if (!moveShared(rs->recordCount()))
            return;
        msgBox(QStringLiteral("Não foi encontrado nenhum registro com o texto '") + text + QStringLiteral("'!"),
               MsgButtons::Ok, MsgIcon::Information);
        if (msgBox(QStringLiteral("Deseja pesquisar do início do banco de dados?"), MsgButtons::YesNo, MsgIcon::Question,
                   QStringLiteral("Confirmação..."))
            != MsgResult::Yes)
            return;
        // The count is read again because the message boxes let other events run in between.
        if (rs->recordCount() == 0 || !moveShared(0))
            return;
        DataGridPesquisa->setFocus(Qt::OtherFocusReason);
        // The set already stands on row 0, yet that row has not been compared in this pass, so the
        // search starts at 0 and not at position + 1. The loop ends with a match, an answer other
        // than Yes or a refused move.
        from = 0;
    }
}

// ---- keys and closing ----

bool frmPesquisa::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // A control in a separate window, such as the open list of the combo box, keeps its own
        // Esc, which closes just that list.
        if (key->key() == Qt::Key_Escape && widget && widget->window() == window()) {
            closeSearch();
            return true;
        }
        if (watched == DataGridPesquisa && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            closeSearch();
            return true;
        }
        if (watched == txtFind) {
            // Every letter typed into the text to find is its capital.
            const QString typed = key->text();
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            // Shortcuts such as Ctrl+V and keys without a printable character pass through, as do
            // digits, which have no capital. Typing "ã" inserts "Ã" at the cursor, replacing any
            // selected text, and the original key is swallowed so that it is not entered twice.
            if (plain && !typed.isEmpty() && typed.at(0).isPrint() && typed != typed.toUpper()) {
                txtFind->insert(typed.toUpper());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmPesquisa::keyPressEvent(QKeyEvent *event)
{
    // The filter watches the child controls, so Esc pressed while the window itself has the focus
    // is handled here.
    if (event->key() == Qt::Key_Escape) {
        closeSearch();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmPesquisa::closeSearch()
{
    // Closing the frame closes the widget it holds as well, so both branches lead to closeEvent
    // and the hand-back.
    if (QMdiSubWindow *sub = subWindow())
        sub->close();
    else
        close();
}

void frmPesquisa::closeEvent(QCloseEvent *event)
{
    // The hand-back is done before the close is accepted, so the values are ready by the time the
    // window is gone.
    Form_Unload();
    event->accept();
}

void frmPesquisa::Form_Unload()
{
    using namespace SearchHandoff;
    // No caller is waiting for a row, so the first value is emptied, lest an earlier result be
    // taken for a new one. RetornoPesquisa2 is left as it was.
    if (!PesquisaAtiva) {
        RetornoPesquisa1.clear();
        return;
    }
    // The row under the cursor: the caller's current row, unless a search ended past the last row.
    if (const auto rs = m_data->recordset(); rs && rs->recordCount() > 0) {
        const int row = rs->position();
        // The same test as in syncGridToRecordset, so the row returned is the one marked in the
        // grid.
        if ((rs->hasCurrent() || rs->isPending()) && row >= 0 && row < rs->recordCount()) {
            if (const auto first = firstFieldText(rs->valueAt(row, 0)))
                RetornoPesquisa1 = *first;
            // A set with a single field has no second value to give, and RetornoPesquisa2 keeps
            // its content.
            if (rs->fieldCount() > 1) {
                if (const auto second = secondFieldText(rs->valueAt(row, 1)))
                    RetornoPesquisa2 = *second;
            }
        }
    }
    // Lowered whether or not a row was returned, so the request counts as answered after one
    // closing.
    PesquisaAtiva = false;
}

} // namespace talvora
