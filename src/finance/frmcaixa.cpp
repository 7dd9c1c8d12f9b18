/*
 * Shows the certificate fees of a period in a grid and lets the operator open, delete, settle and
 * print them. Filter changes, the refresh button, Enter in a date box and window activation go
 * through `refresh`, which checks the two dates and passes them to `Preenche_Grid`; that builds
 * the query, keeps it in `m_datReceber`, reads it and hands the rows to the model. The entry
 * actions take what they need from the current row through `Row` and `TextMatrix`. A deletion or
 * settlement is followed by a new read of the kept period. `m_refreshing`, `m_retryAsked` and
 * `m_failureSaid` are shared between these paths and decide whether a refresh may start and
 * whether a failed read opens a box.
 */
#include "finance/frmcaixa.h"
#include "common/maskedbox.h"
#include "finance/caixa_listagem.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "finance/recibo_cliente.h"
#include "registries/clinic/clinicrecord.h"
#include "shell/preview_crystal.h"

#include "common/activation.h"
#include "common/boundchooser.h"
#include "common/formulariocadastro.h"
#include "common/recordset.h"
#include "common/searchhandoff.h"
#include "common/windowcalls.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/units.h"
#include "shell/menucommands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace talvora {

namespace {

const QString Atencao = QStringLiteral("Atenção!");

// One toolbar button. `key` serves as the action's object name and as the word
// `Toolbar1_ButtonClick` compares, so changing it here means changing it there as well.
struct ToolButton
{
    const char *caption;
    const char *key;
    const char *toolTip;
};
// The order is part of the behaviour: `handleFunctionKey` turns F1 to F5 into positions 1 to 5 of
// the toolbar, so moving an entry would give its key to another action. Captions and tooltips are
// read as UTF-8 but the key as Latin-1, so a key should stay plain ASCII.
const ToolButton ToolButtons[] = {
    {"Nova (F1)", "Novo", "Inserir nova receita ou despesa..."},
    {"Excluir (F2)", "Excluir", "Excluir a Receita ou Despesa selecionada..."},
    {"Baixa (F3)", "Baixa", "Efetuar Baixa/Quitação da Receita ou Despesa selecionada..."},
    {"Recibo (F4)", "Recibo", "Imprimir recibo referente a Receita ou Despesa selecionada..."},
    {"Imprimir (F5)", "Imprimir", "Imprimir relação de exames"},
};

// "Mostrar Grid" does not switch the lines off; it paints them white, which hides them against
// white cells.
const QColor GridLinesShown{128, 128, 128};
const QColor GridLinesHidden{255, 255, 255};

// The top of the grid, in twips: the toolbar and the two rows of filters stand above it.
constexpr int GridTopTwips = 2150;
constexpr int GridLeftTwips = 120;

QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setBuddy(buddy);
    return l;
}

} // namespace

frmCaixa::frmCaixa(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCaixa"));
    setWindowTitle(QStringLiteral("Movimento..."));

    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("picFiltros"));
    auto *top = new QVBoxLayout(m_top);
    top->setContentsMargins(4, 0, 4, 2);
    top->setSpacing(3);

    m_toolbar = new QToolBar(m_top);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolbar->setMovable(false);
    for (const ToolButton &b : ToolButtons) {
        const QString key = QString::fromLatin1(b.key);
        QAction *action = m_toolbar->addAction(QString::fromUtf8(b.caption));
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(QString::fromUtf8(b.toolTip));
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    top->addWidget(m_toolbar);

    const auto dateBox = [this](const char *name) {
        auto *box = new QLineEdit(m_top);
        box->setObjectName(QString::fromLatin1(name));
        MaskedBox::setInputMask(box, QStringLiteral("99/99/9999; "));
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 14);
        return box;
    };
    auto *row1 = new QHBoxLayout;
    m_mebInicio = dateBox("mebInicio");
    m_mebFim = dateBox("mebFim");
    m_listMeses = new QComboBox(m_top);
    m_listMeses->setObjectName(QStringLiteral("listMeses"));
    m_listMeses->setMinimumWidth(m_listMeses->fontMetrics().horizontalAdvance(QStringLiteral("mmm/00000")) + 30);
    auto *command1 = new QPushButton(QStringLiteral("Atualizar..."), m_top);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setAutoDefault(false);
    m_command1 = command1;
    row1->addWidget(caption(QStringLiteral("Período de data para consultar:"), m_mebInicio, m_top));
    row1->addWidget(m_mebInicio);
    row1->addWidget(caption(QStringLiteral("a:"), m_mebFim, m_top));
    row1->addWidget(m_mebFim);
    row1->addSpacing(8);
    row1->addWidget(m_listMeses);
    row1->addSpacing(8);
    row1->addWidget(command1);
    row1->addStretch(1);
    top->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    m_cmbSit = new QComboBox(m_top);
    m_cmbSit->setObjectName(QStringLiteral("cmbSit"));
    m_cmbSit->addItems({QStringLiteral("Em Aberto..."), QStringLiteral("Quitado..."), QStringLiteral("Todos...")});
    // Adding items to an empty combo box selects the first one. Going back to -1 makes the choices
    // at the end of the constructor real changes that emit a signal, and lets `orderCode` answer 0
    // until then.
    m_cmbSit->setCurrentIndex(-1);
    m_cmbOrdem = new QComboBox(m_top);
    m_cmbOrdem->setObjectName(QStringLiteral("cmbOrdem"));
    m_cmbOrdem->addItems({QStringLiteral("Numero"), QStringLiteral("Data Exame"), QStringLiteral("Pagamento"),
                          QStringLiteral("Empresa"), QStringLiteral("Funcionário")});
    m_cmbOrdem->setCurrentIndex(-1);
    m_cmbCad = new BoundChooser(m_top);
    m_cmbCad->setObjectName(QStringLiteral("cmbCad"));
    m_cmbCad->setMinimumWidth(m_cmbCad->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 12);
    m_check2 = new QCheckBox(QStringLiteral("Todas Empresas"), m_top);
    m_check2->setObjectName(QStringLiteral("Check2"));
    m_check3 = new QCheckBox(QStringLiteral("Mostrar Grid"), m_top);
    m_check3->setObjectName(QStringLiteral("Check3"));
    m_check3->setChecked(true);
    row2->addWidget(caption(QStringLiteral("Situação:"), m_cmbSit, m_top));
    row2->addWidget(m_cmbSit);
    row2->addSpacing(8);
    row2->addWidget(caption(QStringLiteral("Ordenar por:"), m_cmbOrdem, m_top));
    row2->addWidget(m_cmbOrdem);
    row2->addSpacing(8);
    row2->addWidget(caption(QStringLiteral("Empresa:"), m_cmbCad, m_top));
    row2->addWidget(m_cmbCad, 1);
    row2->addSpacing(8);
    row2->addWidget(m_check2);
    row2->addWidget(m_check3);
    top->addLayout(row2);

    m_progresso = new QProgressBar(m_top);
    m_progresso->setObjectName(QStringLiteral("progresso"));
    m_progresso->setTextVisible(false);
    m_progresso->setFixedHeight(10);
    m_progresso->setVisible(false);
    top->addWidget(m_progresso);
    top->addStretch(1);

    m_model = new CashBookModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid_receita"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(
        qMax(twipsToPixels(CashBook::MinimumRowHeightTwips, logicalDpiY()), m_grid->fontMetrics().height() + 4));
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // The book's widths, widened where this font would cut a number or a date short.
    const QList<int> &widths = CashBook::columnWidths();
    const QFontMetrics metrics = m_grid->fontMetrics();
    for (int c = 0; c < CashBook::Columns; ++c) {
        int width = twipsToPixels(widths.at(c), logicalDpiX());
        if (c == 1)
            width = qMax(width, metrics.horizontalAdvance(QStringLiteral("00000")) + 12);
        else if (c == 2 || c == 3)
            width = qMax(width, metrics.horizontalAdvance(QStringLiteral("00/00/0000")) + 12);
        m_grid->setColumnWidth(c, width);
    }
    // Hidden but still needed: `MostraReciboCli` reads column 9 for the receipt, so the column
    // must stay in the model.
    m_grid->setColumnHidden(9, true);

    setMinimumSize(twipsToPixels(MinimumWidthTwips, logicalDpiX()), twipsToPixels(MinimumHeightTwips, logicalDpiY()));
    resize(minimumSize());

    // The tab order of the arrangement, top to bottom.
    const QList<QWidget *> order{m_mebInicio, m_mebFim, m_listMeses, command1, m_cmbSit, m_cmbOrdem,
                                 m_cmbCad,    m_check2, m_check3,    m_grid};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));

    // Must come before the connections below. It fills the lists and moves their current index,
    // and with the handlers already connected each of those steps could start a fill of its own.
    Form_Load();

    connect(command1, &QPushButton::clicked, this, &frmCaixa::Command1_Click);
    // `activated` reports the operator's choice even when the same month is picked again, and
    // stays silent when the program changes the index.
    connect(m_listMeses, &QComboBox::activated, this, &frmCaixa::listMeses_Click);
    connect(m_cmbSit, &QComboBox::currentIndexChanged, this, [this] { refresh(Trigger::Situacao); });
    connect(m_cmbOrdem, &QComboBox::currentIndexChanged, this, [this] {
        // Before the first fill the grid is too short to be sorted; a fill that could not be read was one.
        if (Rows() >= 3 || m_model->unread())
            refresh(Trigger::Ordem);
    });
    connect(m_cmbCad, &QComboBox::currentIndexChanged, this, &frmCaixa::cmbCad_Change);
    connect(m_check2, &QCheckBox::toggled, this, &frmCaixa::Check2_Click);
    connect(m_check3, &QCheckBox::toggled, this, &frmCaixa::Check3_Click);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { grid_receita_DblClick(); });
    // The box was checked before its signal was connected, so the handler is run once by hand to
    // give the grid its first line colour.
    Check3_Click();

    // The window opens ordered by payment date with every situation, each choice refreshing as the
    // operator's own would.
    m_cmbOrdem->setCurrentIndex(2);
    m_cmbSit->setCurrentIndex(CashBook::Todos);

    m_activation = new ActivationWatcher(this, [this] { Form_Activate(); }, [this] { Form_Deactivate(); });
}

frmCaixa::~frmCaixa() = default;

// Counts from 1, so 3 gives "Baixa". An index outside the toolbar gives null, which
// `handleFunctionKey` tests for.
QAction *frmCaixa::toolbarButton(int index) const
{
    const QList<QAction *> actions = m_toolbar->actions();
    return index >= 1 && index <= actions.size() ? actions.at(index - 1) : nullptr;
}

QString frmCaixa::monthAbbreviation(int month)
{
    // Fixed: the locale's short names carry a dot ("dez.").
    static const char *const names[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                        "jul", "ago", "set", "out", "nov", "dez"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

// For a day in January 2027 the seven items run from "out/2026" to "abr/2027". `Form_Load` builds
// its list with the same loop, adding a date to each item, so a change of range or label has to be
// made in both places.
QStringList frmCaixa::monthItems(const QDate &today)
{
    QStringList items;
    const QDate first(today.year(), today.month(), 1);
    for (int k = -3; k <= 3; ++k) {
        const QDate d = first.addMonths(k);
        items << monthAbbreviation(d.month()) + QLatin1Char('/') + QString::number(d.year());
    }
    return items;
}

void frmCaixa::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // Changes the working directory of the whole process, so a relative file name used afterwards
    // is looked up in the program's folder.
    QDir::setCurrent(ProgramFolder::path());

    try {
        m_cmbCad->fill(QStringLiteral("SELECT Codigo, Razao_Social FROM Cadastro ORDER BY Razao_Social"));
    } catch (const AppError &) {
        // A list that cannot be read stays empty: every company is listed.
    }
    m_cmbCad->setCurrentIndex(-1);

    const QDate today = Clock::today();
    m_mebInicio->setText(BrFormat::date(today));
    m_mebFim->setText(BrFormat::date(today));

    // The window sees F1 to F5 before its controls do.
    installEventFilter(this);
    // The search also reaches nested widgets, such as the ones inside the combo boxes and the
    // grid. A control created after this point would not be covered, and F1 to F5 would not be
    // caught while it has the focus.
    const auto children = findChildren<QWidget *>();
    for (QWidget *w : children)
        w->installEventFilter(this);

    // Order 0 is what `orderCode` gives with nothing chosen. This first fill, for today alone, has
    // to be done before the constructor picks an order, because that handler looks at the state of
    // the grid before it refreshes.
    Preenche_Grid(0, today, today);

    const QDate first(today.year(), today.month(), 1);
    for (int k = -3; k <= 3; ++k) {
        const QDate d = first.addMonths(k);
        // Each item carries the first day of its month, so `listMeses_Click` works from a date and
        // does not have to take the label apart.
        m_listMeses->addItem(monthAbbreviation(d.month()) + QLatin1Char('/') + QString::number(d.year()), d);
    }
    m_listMeses->setCurrentIndex(-1);
}

// ---- activation ----

void frmCaixa::Form_Activate()
{
    Principal::HabilitaNavegacao(false);
    const bool valid = BrFormat::parseDate(m_mebInicio->text()) && BrFormat::parseDate(m_mebFim->text());
    if (!valid) {
        // The same invalid date is reported once, not again each time the window comes back to the front
        // without having been left.
        if (m_activationMessageShown)
            return;
        // Set before `refresh` runs, because the message box shown there can take the activation
        // away and give it back, which would lead through this method a second time.
        m_activationMessageShown = true;
    }
    // Valid dates read the grid again at each activation. An invalid one comes here too, the first
    // time, so that `refresh` shows the message and puts the focus in the box to be corrected.
    refresh(Trigger::Ativacao);
}

void frmCaixa::Form_Deactivate()
{
    Principal::HabilitaNavegacao(true);
    // A message box over the window does not count as leaving it.
    if (!QApplication::activeModalWidget())
        m_activationMessageShown = false;
}

void frmCaixa::closeEvent(QCloseEvent *event)
{
    // Turns the main window's buttons on again at closing, without depending on a deactivation to
    // do it.
    Principal::HabilitaNavegacao(true);
    QWidget::closeEvent(event);
}

// ---- refresh ----

qint16 frmCaixa::orderCode() const
{
    // No choice is index -1 and gives 0; "Numero" gives 1 and "Funcionário" 5. The window opens
    // with index 2, "Pagamento", which is order 3.
    return qint16(m_cmbOrdem->currentIndex() + 1);
}

// The common way in for the triggers. The start date is checked first and a bad one ends the call,
// so at most one message appears even when both dates are invalid. A bad end date takes the focus
// for each trigger; a bad start date takes it just for the refresh button, a month choice, an
// activation or a company change.
void frmCaixa::refresh(Trigger trigger)
{
    // Set while `Preenche_Grid` runs. A signal or activation that arrives meanwhile, for example
    // while its error box is open, is dropped and does not start a second fill inside the first.
    if (m_refreshing)
        return;
    // For these two triggers `report` ignores the text it is given and shows the same short
    // message, without a title, for either date.
    const bool plain = trigger == Trigger::Atualizar || trigger == Trigger::Ativacao;
    const auto report = [plain](const QString &message) {
        if (plain)
            msgBox(MensagemDataInvalida, MsgButtons::Ok, MsgIcon::None, QString());
        else
            msgBox(message, MsgButtons::Ok, MsgIcon::Information, Atencao);
    };

    const std::optional<QDate> start = BrFormat::parseDate(m_mebInicio->text());
    if (!start) {
        report(MensagemDataInicial);
        if (plain || trigger == Trigger::Empresa)
            m_mebInicio->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::optional<QDate> end = BrFormat::parseDate(m_mebFim->text());
    if (!end) {
        report(MensagemDataFinal);
        m_mebFim->setFocus(Qt::OtherFocusReason);
        return;
    }
    Preenche_Grid(orderCode(), *start, *end);
}

// Takes just the period from the kept query. Order, situation and company are read from the
// controls as they stand now, so a changed filter applies even if the date boxes were edited and
// not yet used. Without a kept query it does nothing.
void frmCaixa::refreshLastPeriod()
{
    if (m_datReceber)
        Preenche_Grid(orderCode(), m_datReceber->start, m_datReceber->end);
}

void frmCaixa::Command1_Click()
{
    // Kept apart from the trigger on purpose of the messages: choosing a month also refreshes as
    // `Atualizar`, but without this flag, so it does not repeat a read failure that was already
    // shown.
    m_retryAsked = true;
    refresh(Trigger::Atualizar);
    m_retryAsked = false;
}

void frmCaixa::listMeses_Click(int index)
{
    const QDate first = m_listMeses->itemData(index).toDate();
    if (!first.isValid())
        return;
    // Tries the possible last days from the longest down; a day the month lacks makes an invalid
    // `QDate`. For February 2027, 31, 30 and 29 fail and 28 is kept, so the boxes get 01/02/2027
    // and the 28th.
    QDate last;
    for (int day : {31, 30, 29, 28}) {
        last = QDate(first.year(), first.month(), day);
        if (last.isValid())
            break;
    }
    m_mebInicio->setText(QStringLiteral("01/") + first.toString(QStringLiteral("MM/yyyy")));
    m_mebFim->setText(BrFormat::date(last));
    refresh(Trigger::Atualizar);
}

void frmCaixa::cmbCad_Change()
{
    refresh(Trigger::Empresa);
}

void frmCaixa::Check2_Click()
{
    if (m_check2->isChecked()) {
        // Cleared quietly: the company change below refreshes once.
        const QSignalBlocker quiet(m_cmbCad);
        m_cmbCad->setCurrentIndex(-1);
    }
    // Flips the state instead of copying it from the check box. The two agree because the chooser
    // starts enabled with the box unchecked and this runs once for each toggle; an extra direct
    // call would reverse them.
    m_cmbCad->setEnabled(!m_cmbCad->isEnabled());
    cmbCad_Change();
}

void frmCaixa::Check3_Click()
{
    m_gridLineColor = m_check3->isChecked() ? GridLinesShown : GridLinesHidden;
    m_grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(m_gridLineColor.name()));
}

// ---- the fill ----

void frmCaixa::Preenche_Grid(qint16 order, const QDate &start, const QDate &end)
{
    m_refreshing = true;
    // Hiding the grid takes the keyboard focus from it, so whether it had the focus is noted here
    // and the focus is given back once the grid is visible again.
    const bool gridHadFocus = m_grid->hasFocus();
    m_grid->setVisible(false);

    CashBook::Result result;
    bool unread = false;
    try {
        const CashBook::Query q =
            CashBook::query(Database::engine(), order, start, end, m_cmbSit->currentIndex(), m_cmbCad->boundValue());
        // Kept before the read, so that a read that fails can still be repeated for the same
        // period by `refreshLastPeriod`. When that method is the caller, `start` and `end` can
        // refer into this very member, so they should not be used below this line. If building the
        // query throws, the earlier one stays.
        m_datReceber = q;
        m_progresso->setValue(0);
        // The callback reports progress during the read. The bar becomes visible with the first
        // report, so a read that reports nothing does not show it.
        result = CashBook::read(q, [this](int done, int total) {
            if (m_progresso->maximum() != total)
                m_progresso->setMaximum(total);
            m_progresso->setVisible(true);
            m_progresso->setValue(done);
        });
    } catch (const AppError &error) {
        // Entries that could not be read are no empty period and no zero total: the grid says so until a
        // fill succeeds, and the box is shown once for it (the refreshes of the opening, an activation, a
        // filter changed meanwhile add none), again only when "Atualizar..." asks anew.
        unread = true;
        // `unread()` still tells how the previous fill ended, since the model changes further
        // down. After a good fill a failure opens the box, the next one is silent, and one from
        // the refresh button opens it again. `m_failureSaid` overrules both cases.
        if ((!m_model->unread() || m_retryAsked) && !m_failureSaid)
            FormularioCadastro::MensagemErroDados(error);
    }
    m_progresso->setVisible(false);
    // A failed fill leaves a message cell spanning several columns. The span belongs to the view,
    // not to the model, so without this it would lie over the first entry of the next good fill.
    m_grid->clearSpans();
    if (unread) {
        m_model->setUnread(order);
        m_grid->setSpan(0, CashBookModel::UnreadColumn, 1, CashBook::Columns - 1 - CashBookModel::UnreadColumn);
    } else {
        m_model->setResult(std::move(result), order);
    }
    // Each fill makes the first row current, also after a deletion or settlement, so the
    // operator's earlier row is not kept and the next action applies to row 1 unless another is
    // chosen.
    setRow(1);
    m_grid->setVisible(true);
    if (gridHadFocus)
        m_grid->setFocus(Qt::OtherFocusReason);
    m_refreshing = false;
}

int frmCaixa::Rows() const
{
    return m_model->gridRows();
}

int frmCaixa::Row() const
{
    const QModelIndex current = m_grid->currentIndex();
    // The view counts rows from 0 and the book from 1, its row 0 being the headers. With no
    // current cell the result is 0, so callers have to allow for a row that is no entry.
    return current.isValid() ? current.row() + 1 : 0;
}

void frmCaixa::setRow(int row)
{
    // `Rows` includes the header row: with four rows, 1 to 3 are accepted and 3 becomes view row
    // 2. Other numbers leave the current row as it is.
    if (row < 1 || row >= Rows())
        return;
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 1;
    m_grid->setCurrentIndex(m_model->index(row - 1, column));
}

QString frmCaixa::TextMatrix(int row, int column) const
{
    return m_model->text(row, column);
}

// ---- the entry actions ----

void frmCaixa::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Novo"))
        MenuCommands::openWindow(QStringLiteral("frmASO"), MenuCommands::Show::Focus);
    else if (key == QLatin1String("Excluir"))
        Excluir_Lancamento();
    else if (key == QLatin1String("Baixa"))
        Baixa_Lancamento();
    else if (key == QLatin1String("Recibo"))
        Imprimi_Recibo();
    else if (key == QLatin1String("Imprimir"))
        Imprimi_Exames();
}

void frmCaixa::grid_receita_DblClick()
{
    const int row = Row();
    if (row >= 1)
        m_grid->setCurrentIndex(m_model->index(row - 1, 1));
    // A reference to the shared variable, not a copy, so the `clear` below empties what other
    // windows would read. The number has to be in place before the window is opened.
    QString &handoff = SearchHandoff::RetornoPesquisa1;
    handoff = TextMatrix(row, 1);
    QCoreApplication::processEvents();
    QWidget *window = MenuCommands::openWindow(QStringLiteral("frmASO"), MenuCommands::Show::NoFocus);
    if (!window) {
        // Nobody took the number: it must not reach the next window that looks for a pick.
        handoff.clear();
        return;
    }
    // The window was opened without the focus. Pending events are handled first and the focus is
    // given last, so that they cannot move it elsewhere afterwards.
    QCoreApplication::processEvents();
    WindowCalls::giveFocus(window);
}

void frmCaixa::Excluir_Lancamento()
{
    const QString entry = TextMatrix(Row(), 1);
    bool numeric = false;
    const qint64 id = entry.toLongLong(&numeric);
    // Turns away a row whose column 1 holds no number, before a question is asked or the database
    // is touched.
    if (!numeric) {
        msgBox(MensagemSelecioneLinha, MsgButtons::Ok, MsgIcon::Information, Atencao);
        return;
    }
    if (msgBox(QStringLiteral("Deseja excluir o lançamento ") + entry + QStringLiteral(" ?"), MsgButtons::YesNo,
               MsgIcon::None, QStringLiteral("Confirmação de exclusão..."))
        != MsgResult::Yes)
        return;
    try {
        const std::shared_ptr<Recordset> adoAuxiliar = Recordset::open(
            {QStringLiteral("SELECT id FROM ASO WHERE id = ?"), {id}, QStringLiteral("ASO"), {QStringLiteral("id")}});
        // Deleted elsewhere since the grid was filled: there is no row to delete.
        if (adoAuxiliar->recordCount() == 0)
            throw RecordsetError::rowNotLocated();
        adoAuxiliar->moveFirst();
        adoAuxiliar->deleteCurrent();
    } catch (const AppError &error) {
        // The failure is reported first and the grid read again after it, so that the list shows
        // what the database holds now.
        FormularioCadastro::MensagemErroDados(error);
        refreshAfterSaidFailure();
        return;
    }
    // The whole period is read again instead of removing one row, because the running balance of
    // the later rows and the total depend on the deleted entry.
    refreshLastPeriod();
}

void frmCaixa::refreshAfterSaidFailure()
{
    // The grid is read again all the same; what stops that read (the same lock, the same server) was said
    // already, and the grid says it could not be read.
    m_failureSaid = true;
    refreshLastPeriod();
    m_failureSaid = false;
}

void frmCaixa::Baixa_Lancamento()
{
    const int row = Row();
    const QString entry = TextMatrix(row, 1);
    bool numeric = false;
    qint64 id = entry.toLongLong(&numeric);
    if (!numeric)
        id = 0;
    // This is the date as of the last fill, not a fresh reading from the database.
    const QString paid = TextMatrix(row, 3).trimmed();
    // A payment date already recorded is replaced only when the operator says so.
    if (id != 0 && !paid.isEmpty()) {
        const QString question = QStringLiteral("O lançamento ") + entry + QStringLiteral(" já foi quitado em ") + paid
                                 + QStringLiteral(".\rDeseja trocar a data de pagamento para hoje?");
        if (msgBox(question, MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Confirmação")) != MsgResult::Yes)
            return;
    }
    // Stays false both when `ExecutaSQL` throws and when it returns false. Either way the refresh
    // at the end is treated as one that follows a reported failure and adds no box of its own.
    bool settled = false;
    try {
        settled = Principal::ExecutaSQL(QStringLiteral("UPDATE ASO SET data_pagamento = ? WHERE id = ?"), {Clock::today(), id});
    } catch (const AppError &error) {
        FormularioCadastro::MensagemErroDados(error);
    }
    if (settled)
        refreshLastPeriod();
    else
        refreshAfterSaidFailure();
}

void frmCaixa::Imprimi_Recibo()
{
    const QString attention = QStringLiteral("Atenção!");
    QString logo;
    try {
        logo = Principal::RetornaTextoSQL(QStringLiteral("SELECT logomarca FROM Utilitarios"));
    } catch (const AppError &error) {
        FormularioCadastro::MensagemErroDados(error);
        return;
    }
    // An empty path passes, so a clinic without a logo can still print receipts; a path whose file
    // is missing stops here.
    if (!logo.isEmpty() && !QFileInfo::exists(logo)) {
        msgBox(QStringLiteral("O arquivo da logomarca não foi encontrado!\r Verifique no menu Utilitários - "
                              "Configuração se o local da logomarca está correto."),
               MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção"));
        return;
    }
    const int row = Row();
    // The settlement is judged by the payment date shown in column 3. A row without a readable
    // date there gets no receipt.
    if (!BrFormat::parseDate(TextMatrix(row, 3).trimmed())) {
        msgBox(QStringLiteral("Este recibo não está quitado!"), MsgButtons::Ok, MsgIcon::Information, attention);
        return;
    }
    if (m_model->entries().isEmpty()) {
        msgBox(QStringLiteral("Não há nada para exibir!"), MsgButtons::Ok, MsgIcon::Information, attention);
        return;
    }
    MostraReciboCli(TextMatrix(row, 1).toInt());
}

// `entry` selects the certificate read as data source, while the printed texts come from the
// current row. The two must be the same entry, so a caller has to make that row current first, as
// `Imprimi_Recibo` does by passing its column 1.
void frmCaixa::MostraReciboCli(qint32 entry)
{
    // The texts come from the grid row and the clinic record at this moment; the certificate row is the
    // data source. The viewer shows the new receipt in place of one still open.
    const int row = Row();
    const ReciboClienteLinha linha{TextMatrix(row, 1), TextMatrix(row, 3), TextMatrix(row, 4), TextMatrix(row, 5),
                                   TextMatrix(row, 6), TextMatrix(row, 7), TextMatrix(row, 9)};
    try {
        const QString logo = Principal::RetornaTextoSQL(QStringLiteral("SELECT logomarca FROM Utilitarios"));
        Recibo_Cliente report(linha, firstClinicRecord(), logo);
        report.setDataSource(readReportRows(QStringLiteral("SELECT * FROM ASO WHERE id = ?"), {entry}));
        Preview_Crystal::showReport(report);
    } catch (const AppError &error) {
        FormularioCadastro::MensagemErroDados(error);
    }
}

void frmCaixa::Imprimi_Exames()
{
    // A query is kept even when its read failed or found nothing, so having one does not mean that
    // there are rows; both are tested.
    if (!m_datReceber || m_model->entries().isEmpty()) {
        msgBox(QStringLiteral("Não há nada para exibir!"), MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
        return;
    }
    // The header tells the period and situation of the fill whose rows it heads, not what the boxes hold
    // now; the rows are read again, so that changes since the fill are listed.
    const CashBook::Query &q = *m_datReceber;
    // A fill made before a situation was chosen carries -1 and gets an empty text; 1 gives
    // "Quitado...".
    const QString situation = q.situation >= 0 ? m_cmbSit->itemText(q.situation) : QString();
    try {
        const Caixa_Listagem report = Caixa_Listagem::ofFill(q, situation);
        // A listing still open shows the new one in its place.
        Preview_Crystal::showReport(report);
    } catch (const AppError &error) {
        FormularioCadastro::MensagemErroDados(error);
    }
}

// ---- keys and size ----

bool frmCaixa::handleFunctionKey(int key)
{
    if (key < Qt::Key_F1 || key > Qt::Key_F5)
        return false;
    // F3 minus F1 plus 1 is 3, the "Baixa" button. Triggering the action takes the same path as a
    // click on it.
    if (QAction *button = toolbarButton(key - Qt::Key_F1 + 1))
        button->trigger();
    return true;
}

bool frmCaixa::eventFilter(QObject *watched, QEvent *event)
{
    const bool dateBox = watched == m_mebInicio || watched == m_mebFim;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Once, where the key arrives: a key the control passes on reaches the window's filter again.
        if (watched == QApplication::focusWidget() && handleFunctionKey(key->key()))
            return false;  // the control still gets the key
        // Enter in a date box refreshes and goes no further, since true stops the event here. The
        // function keys above return false and still reach the control.
        if (dateBox && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            refresh(Trigger::Enter);
            return true;
        }
    } else if (dateBox && event->type() == QEvent::FocusIn) {
        auto *box = static_cast<QLineEdit *>(watched);
        // Put off until the pending events are done, because a mouse click that gives the focus
        // also places the cursor and would undo a selection made right now. With `box` as context,
        // the call is dropped if the box is gone by then.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return QWidget::eventFilter(watched, event);
}

void frmCaixa::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void frmCaixa::layoutControls()
{
    // At the minimum size of 12300 by 7000 twips the grid is 11750 wide and 4500 high. It starts
    // at 120 and 2150, which leaves 430 to its right and 350 below. `qMax` keeps a very small
    // window from giving a negative size.
    const int top = twipsToPixels(GridTopTwips, logicalDpiY());
    m_top->setGeometry(0, 0, width(), top);
    m_grid->setGeometry(twipsToPixels(GridLeftTwips, logicalDpiX()), top,
                        qMax(0, width() - twipsToPixels(GridWidthMarginTwips, logicalDpiX())),
                        qMax(0, height() - twipsToPixels(GridHeightMarginTwips, logicalDpiY())));
}

} // namespace talvora
