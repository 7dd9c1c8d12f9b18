/*
 * Builds a page in code from fixed twip positions, fills four count cards and a grid of recent
 * certificates from the database, and turns clicks on plain labels into opened windows. Constant
 * tables drive the menu, the cards and the grid columns, and the loaders address them by position,
 * so table order and loader indexes must change together. The constructor creates the widgets
 * without touching the database; the first show event runs Form_Load, which places the window,
 * sets up the grid columns and then reads. Each loader swallows its own AppError, so one failed
 * query does not stop the others. Later resizes stretch just the sidebar and the grid.
 */
#include "shell/frmacessorapido.h"

#include "common/placement.h"
#include "shell/menucommands.h"

#include "common/recordset.h"
#include "common/windowregistry.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/units.h"

#include <QColor>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QSqlQuery>
#include <QTableWidget>

#include <functional>
#include <optional>

namespace talvora {

namespace {

const QColor Fundo(245, 247, 250);
const QColor CorSidebar(26, 26, 46);
const QColor CorPaginaAtual(76, 175, 80);
const QColor CinzaEscuro(51, 51, 51);

// The captions are UTF-8 bytes and must be decoded with fromUtf8; their leading spaces are the
// row's left padding.
struct MenuItem
{
    const char *caption;
    const char *window;  // "" for none
};
// The position here is the lblMenu index and the index lblMenu_Click receives. Entries with an
// empty window name need a branch of their own there, before openWindow is reached.
const MenuItem Menu[frmAcessoRapido::MenuCount] = {
    {"   Início", ""},
    {"   Funcionários", "frmFuncionarios_Pesquisar"},
    {"   ASO", "frmASO"},
    {"   Exames", "frmEXAMES"},
    {"   Riscos Ocupacionais", "frmRiscosOcupacionais"},
    {"   Relatórios", ""},
    {"   Configurações", "frmConfig"},
};
// Position of the reports entry in Menu; it must follow that entry if the table is reordered.
constexpr int MenuRelatorios = 5;

struct Card
{
    QColor colour;
    const char *caption;
};
// The order is tied to the card numbers that CarregaIndicadores passes to show(): moving a row
// here without moving its query puts a count under the wrong caption.
const Card Cards[frmAcessoRapido::CardCount] = {
    {QColor(76, 175, 80), "Funcionários"},
    {QColor(33, 150, 243), "ASOs Emitidos"},
    {QColor(255, 152, 0), "Vencimentos"},
    {QColor(156, 39, 176), "Exames Pendentes"},
};

struct Column
{
    const char *header;
    int width;  // twips
};
// CarregaUltimosASO fills cells 0 to 3 in this order. The widths add up to 8100 twips, inside the
// grid's initial 9230.
const Column Columns[] = {{"Colaborador", 3500}, {"Data", 1400}, {"Resultado", 1400}, {"Status", 1800}};

void paint(QWidget *widget, const QColor &background, const QColor &text = QColor())
{
    // A child widget does not paint its Window colour unless it fills its own background. An
    // invalid text colour keeps the inherited one.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    if (text.isValid())
        palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

void textColour(QWidget *widget, const QColor &text)
{
    // Changes the text alone, so the label stays transparent and shows the card, sidebar or page
    // behind it.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

void bold(QWidget *widget, qreal scale = 1.0)
{
    QFont font = widget->font();
    font.setBold(true);
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    widget->setFont(font);
}

// Stands in for the menu commands' shared window runner until it is in this library; replace it with that.
std::optional<qlonglong> contagem(const QString &sql, const QVariantList &params = {})
{
    // Takes the first column of the first row. No row, or a value that does not convert to an
    // integer, gives nullopt; an AppError is left to the caller.
    QSqlQuery q = Database::run(sql, params);
    if (!Database::next(q))
        return std::nullopt;
    const QVariant v = Database::readValue(q, 0);
    q.finish();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

} // namespace

frmAcessoRapido::frmAcessoRapido(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAcessoRapido"));
    setWindowTitle(QStringLiteral("Acesso Rápido"));
    paint(this, Fundo);

    picSidebar = new QWidget(this);
    picSidebar->setObjectName(QStringLiteral("picSidebar"));
    paint(picSidebar, CorSidebar);
    picSidebar->setGeometry(0, 0, twipsX(2280), twipsY(7500));

    lblLogo = new QLabel(QStringLiteral("TALVORA SISTEMAS"), picSidebar);
    lblLogo->setObjectName(QStringLiteral("lblLogo"));
    textColour(lblLogo, Qt::white);
    bold(lblLogo);
    lblLogo->move(twipsX(180), twipsY(200));
    lblLogo->adjustSize();

    for (int i = 0; i < MenuCount; ++i) {
        // Row i starts at 750 + 480 * i twips and is 480 high, so the rows touch and no strip
        // between them misses a click: row 1 covers 1230 to 1710.
        lblMenu[i] = new QLabel(QString::fromUtf8(Menu[i].caption), picSidebar);
        lblMenu[i]->setObjectName(QStringLiteral("lblMenu_%1").arg(i));
        paint(lblMenu[i], i == 0 ? CorPaginaAtual : CorSidebar, Qt::white);
        lblMenu[i]->setGeometry(0, twipsY(750 + 480 * i), twipsX(2280), twipsY(480));
        lblMenu[i]->setCursor(Qt::PointingHandCursor);
        // QLabel has no clicked signal; eventFilter recognises the click instead.
        lblMenu[i]->installEventFilter(this);
    }

    lblHeader = new QLabel(QStringLiteral("ASO"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    textColour(lblHeader, CinzaEscuro);
    bold(lblHeader, 1.8);
    lblHeader->move(twipsX(2520), twipsY(250));
    lblHeader->adjustSize();

    for (int i = 0; i < CardCount; ++i) {
        picCard[i] = new QFrame(this);
        picCard[i]->setObjectName(QStringLiteral("picCard_%1").arg(i));
        paint(picCard[i], Cards[i].colour);
        // Cards start every 2280 twips and are 2160 wide, which leaves gaps of 120; the fourth
        // runs from 9360 to 11520, within the 12000 of the page.
        picCard[i]->setGeometry(twipsX(2520 + 2280 * i), twipsY(850), twipsX(2160), twipsY(1300));
        // This zero is also what stays on the card when its count fails.
        lblCardNum[i] = new QLabel(QStringLiteral("0"), picCard[i]);
        lblCardNum[i]->setObjectName(QStringLiteral("lblCardNum_%1").arg(i));
        textColour(lblCardNum[i], Qt::white);
        bold(lblCardNum[i], 2.0);
        lblCardNum[i]->setGeometry(twipsX(150), twipsY(150), twipsX(1900), twipsY(600));
        lblCardCaption[i] = new QLabel(QString::fromUtf8(Cards[i].caption), picCard[i]);
        lblCardCaption[i]->setObjectName(QStringLiteral("lblCardCaption_%1").arg(i));
        textColour(lblCardCaption[i], Qt::white);
        lblCardCaption[i]->setGeometry(twipsX(150), twipsY(800), twipsX(1900), twipsY(350));
    }

    lblTabela = new QLabel(QStringLiteral("Ultimos ASOs Emitidos"), this);
    lblTabela->setObjectName(QStringLiteral("lblTabela"));
    textColour(lblTabela, CinzaEscuro);
    bold(lblTabela);
    lblTabela->move(twipsX(2520), twipsY(2400));
    lblTabela->adjustSize();

    grdUltimosASO = new QTableWidget(this);
    grdUltimosASO->setObjectName(QStringLiteral("grdUltimosASO"));
    grdUltimosASO->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUltimosASO->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUltimosASO->verticalHeader()->setVisible(false);
    // The 250 twips kept free at the right and bottom are the same margins that Form_Resize
    // applies.
    grdUltimosASO->setGeometry(twipsX(2520), twipsY(2820), twipsX(12000 - 2520 - 250), twipsY(7500 - 2820 - 250));

    resize(twipsX(12000), twipsY(7500));
}

int frmAcessoRapido::twipsX(int twips) const
{
    // A twip is 1/1440 inch: at 96 dpi, 2280 twips are 152 pixels. Each axis uses its own
    // resolution.
    return twipsToPixels(twips, logicalDpiX());
}

int frmAcessoRapido::twipsY(int twips) const
{
    return twipsToPixels(twips, logicalDpiY());
}

void frmAcessoRapido::showEvent(QShowEvent *event)
{
    // Show events come again whenever the window is hidden and shown; m_loaded makes the later
    // calls return at once.
    Form_Load();
    QWidget::showEvent(event);
}

void frmAcessoRapido::Form_Load()
{
    if (m_loaded)
        return;
    // Set before the work, so that a show event arriving during the load cannot start a second
    // one.
    m_loaded = true;
    // The current folder belongs to the whole process: relative paths used anywhere afterwards
    // start from the program folder.
    QDir::setCurrent(ProgramFolder::path());
    placeWindow();
    // Every failure is ignored: a card keeps its number, the grid its header.
    ConfiguraGridUltimosASO();
    CarregaIndicadores();
    // Needs the columns that ConfiguraGridUltimosASO created, since items set in a missing column
    // are not shown.
    CarregaUltimosASO();
}

void frmAcessoRapido::placeWindow()
{
    // 1000 twips above and 1000 twips left of the screen's centre.
    placeWindowOnScreen(this, 1000, 1000);
}

void frmAcessoRapido::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmAcessoRapido::Form_Resize()
{
    // Inside the MDI area the parent is the subwindow, and its minimized size must not be imposed
    // on the children. With another kind of parent the cast gives null and just the size test
    // below applies.
    const auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (sub && sub->isMinimized())
        return;
    const QSize inner = size();
    // Below this size the sidebar and grid keep their last geometry.
    if (inner.width() < twipsX(4000) || inner.height() < twipsY(3000))
        return;
    picSidebar->resize(picSidebar->width(), inner.height());
    const QRect grid = grdUltimosASO->geometry();
    // The top left corner stays put and the size takes up the rest: a page 15000 twips wide gives
    // a grid of 15000 - 2520 - 250 = 12230.
    grdUltimosASO->resize(inner.width() - grid.left() - twipsX(250), inner.height() - grid.top() - twipsY(250));
}

void frmAcessoRapido::ConfiguraGridUltimosASO()
{
    grdUltimosASO->setRowCount(0);
    grdUltimosASO->setColumnCount(int(std::size(Columns)));
    QStringList headers;
    // Latin-1 decoding fits because the headers are plain ASCII; an accented header would need
    // fromUtf8, as the captions do.
    for (const Column &c : Columns)
        headers << QString::fromLatin1(c.header);
    grdUltimosASO->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < int(std::size(Columns)); ++i)
        grdUltimosASO->setColumnWidth(i, twipsX(Columns[i].width));
}

bool frmAcessoRapido::venceEmBreve(const QDate &dataExame, const QDate &hoje)
{
    if (!dataExame.isValid() || !hoje.isValid())
        return false;
    // With today 10 March 2025, an exam of 10 March 2024 falls due today and counts, one of 9
    // April 2024 falls due on day 30 and counts, and one of 10 April 2024 does not.
    const QDate vencimento = dataExame.addYears(1);
    return vencimento >= hoje && vencimento <= hoje.addDays(30);
}

QString frmAcessoRapido::formataContagem(qlonglong value)
{
    // The sign is left out while grouping, or -123456 would become "-.123.456". Points go in from
    // the right, so an insertion does not shift the positions still to come: 1234567 becomes
    // 1234.567, then 1.234.567.
    QString digits = QString::number(value < 0 ? -value : value);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char('.'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

void frmAcessoRapido::CarregaIndicadores()
{
    // The count runs inside the try block, so a failing query leaves its own card alone and the
    // next cards are still read.
    const auto show = [this](int card, const std::function<std::optional<qlonglong>()> &count) {
        try {
            if (const auto n = count())
                lblCardNum[card]->setText(formataContagem(*n));
        } catch (const AppError &) {
        }
    };
    show(0, []() { return contagem(QStringLiteral("SELECT COUNT(*) AS Total FROM Cadastro_Funcionario")); });
    show(1, []() { return contagem(QStringLiteral("SELECT COUNT(*) AS Total FROM ASO")); });
    show(2, []() -> std::optional<qlonglong> {
        // The date rule is the program's own, not the engine's date arithmetic: the query only narrows the rows
        // to a day beyond the window on each side.
        const QDate hoje = Clock::today();
        // The extra day matters around 29 February. With today 29 January 2025, day 30 is 28
        // February 2025, and a year earlier is 28 February 2024; an exam of 29 February 2024 also
        // falls due on that day 30 and is found because the upper bound is one day later. Rows
        // that the margin lets in wrongly are dropped by venceEmBreve.
        QSqlQuery q = Database::run(QStringLiteral("SELECT data_exame FROM ASO WHERE data_exame BETWEEN ? AND ?"),
                                    {hoje.addYears(-1).addDays(-1), hoje.addDays(30).addYears(-1).addDays(1)});
        qlonglong n = 0;
        // A row that cannot be read fails the count: a number short of the table is never shown.
        while (Database::next(q)) {
            const QVariant v = Database::readValue(q, 0);
            // The column may arrive as a date with time or as something convertible to a date; a
            // value that is neither gives an invalid date, which venceEmBreve rejects.
            const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            if (venceEmBreve(d, hoje))
                ++n;
        }
        q.finish();
        return n;
    });
    show(3, []() { return contagem(QStringLiteral("SELECT COUNT(*) AS Total FROM Encaminhamento")); });
}

QString frmAcessoRapido::statusExibido(const QVariant &status)
{
    // The comparison ignores surrounding spaces but not case. Null, empty and unknown statuses all
    // end as "Pendente".
    const QString s = status.isNull() ? QString() : status.toString().trimmed();
    if (s == QLatin1String("Transmitido") || s == QLatin1String("Processado"))
        return QStringLiteral("Liberado");
    if (s == QLatin1String("Erro"))
        return QStringLiteral("Erro e-Social");
    return QStringLiteral("Pendente");
}

QColor frmAcessoRapido::corDoStatus(const QVariant &status)
{
    // The colour is chosen from the displayed text, so a text changed in statusExibido must be
    // changed here too, or its rows fall to the last colour.
    const QString shown = statusExibido(status);
    if (shown == QLatin1String("Liberado"))
        return QColor(46, 125, 50);
    if (shown == QLatin1String("Erro e-Social"))
        return QColor(198, 40, 40);
    return QColor(230, 145, 0);
}

void frmAcessoRapido::CarregaUltimosASO()
{
    // Emptied before the query, so a reload does not append to old rows.
    grdUltimosASO->setRowCount(0);
    try {
        // Certificates without an exam date come after the dated ones, on both engines.
        QSqlQuery q = Database::run(QStringLiteral("SELECT funcionario_nome, data_exame, apto, status_esocial FROM ASO "
                                                   "ORDER BY data_exame DESC NULLS LAST, id DESC LIMIT %1")
                                        .arg(UltimosASO));
        while (Database::next(q)) {
            const QVariant nome = Database::readValue(q, 0);
            const QVariant data = Database::readValue(q, 1);
            const QVariant apto = Database::readValue(q, 2);
            const QVariant status = Database::readValue(q, 3);
            const QDate d = data.typeId() == QMetaType::QDateTime ? data.toDateTime().date() : data.toDate();

            const int row = grdUltimosASO->rowCount();
            // The row must exist before its items are set; the table then owns the items and
            // deletes them.
            grdUltimosASO->insertRow(row);
            grdUltimosASO->setItem(row, 0, new QTableWidgetItem(nome.isNull() ? QString() : nome.toString()));
            grdUltimosASO->setItem(row, 1, new QTableWidgetItem(BrFormat::date(d)));
            grdUltimosASO->setItem(row, 2, new QTableWidgetItem(isTrue(apto) ? QStringLiteral("Apto") : QStringLiteral("Inapto")));
            auto *cell = new QTableWidgetItem(statusExibido(status));
            cell->setForeground(corDoStatus(status));
            grdUltimosASO->setItem(row, 3, cell);
        }
        q.finish();
    } catch (const AppError &) {
        // A failure part way through also removes the rows already added, so a partial list is not
        // taken for the full one.
        grdUltimosASO->setRowCount(0);
    }
}

void frmAcessoRapido::lblMenu_Click(int index)
{
    // Entry 0 is this page itself, so there is nothing to open.
    if (index < 0 || index >= MenuCount || index == 0)
        return;
    // Must come before openWindow, because this entry's window name is empty.
    if (index == MenuRelatorios) {
        msgBox(QStringLiteral("Selecione o relatório desejado no menu Relatórios da barra superior."), MsgButtons::Ok,
               MsgIcon::Information, QStringLiteral("Relatórios"));
        return;
    }
    try {
        MenuCommands::openWindow(QString::fromLatin1(Menu[index].window), MenuCommands::Show::Focus);
    } catch (const AppError &) {
        // A window that fails to open leaves the dashboard as it was.
    }
}

bool frmAcessoRapido::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        for (int i = 0; i < MenuCount; ++i) {
            // A click counts on release of the left button inside the label. Qt sends the release
            // to the label that was pressed, so dragging off before letting go cancels it.
            if (watched == lblMenu[i] && mouse->button() == Qt::LeftButton
                && lblMenu[i]->rect().contains(mouse->position().toPoint())) {
                lblMenu_Click(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void registerFrmAcessoRapido()
{
    // The factory makes a new page without a parent on each call.
    WindowRegistry::registerWindow(QStringLiteral("frmAcessoRapido"), []() -> QWidget * { return new frmAcessoRapido; });
}

} // namespace talvora
