/*
 * Edits the system settings held in the table Utilitarios: the logo path and whether the toolbar
 * is hidden. The first show event runs Form_Load, which places the window, reads the row and
 * builds the one-node tree. cmdSalvar_Click writes the values back and closes, while
 * cmdCancelar_Click applies the checkbox to the main window's toolbar and closes without writing.
 * The row's `mensagem` has no control here, so m_mensagem carries it from loading to saving.
 */
#include "foundation/frmconfig.h"

#include "common/placement.h"
#include "common/datacontrol.h"
#include "common/formulariocadastro.h"
#include "common/windowregistry.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/filedialogs.h"
#include "platform/programfolder.h"
#include "platform/units.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace talvora {

namespace {

// Form_Load puts this key in the tree node and TreeConfig_Click compares it, so both must use the
// same value.
const QString NodeKey = QStringLiteral("mn1");
// There are 1440 twips to an inch, so this margin is 6 pixels at 96 dpi.
constexpr int PageLeftTwips = 90;

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Blank text is stored as Null; other text goes in as typed, with any blanks at its ends.
QVariant textOrNull(const QString &text)
{
    return isBlank(text) ? QVariant() : QVariant(text);
}

} // namespace

frmConfig::frmConfig(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Configurações do Sistema..."));

    datPrimaryRS = new DataControl(this);
    datPrimaryRS->setObjectName(QStringLiteral("datPrimaryRS"));

    TreeConfig = new QTreeWidget(this);
    TreeConfig->setObjectName(QStringLiteral("TreeConfig"));
    TreeConfig->setHeaderHidden(true);
    TreeConfig->setRootIsDecorated(false);
    TreeConfig->setFixedWidth(180);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));

    // The page is placed by hand inside its area, as the tree click places it.
    frameConfig = new QGroupBox(QStringLiteral("Configurações Iniciais"), Picture1);
    frameConfig->setObjectName(QStringLiteral("frameConfig"));
    frameConfig->setFlat(true);
    chkBarra = new QCheckBox(QStringLiteral("Ocultar barra de ferramentas"), frameConfig);
    chkBarra->setObjectName(QStringLiteral("chkBarra"));
    lblLogomarca = new QLabel(QStringLiteral("Logomarca da empresa:"), frameConfig);
    lblLogomarca->setObjectName(QStringLiteral("lblLogomarca"));
    txtLogomarca = new QLineEdit(frameConfig);
    txtLogomarca->setObjectName(QStringLiteral("txtLogomarca"));
    txtLogomarca->setMinimumWidth(300);
    cmdPesquisa = new QPushButton(QStringLiteral("..."), frameConfig);
    cmdPesquisa->setObjectName(QStringLiteral("cmdPesquisa"));
    cmdPesquisa->setAutoDefault(false);
    cmdPesquisa->setFixedWidth(32);
    auto *page = new QGridLayout(frameConfig);
    page->addWidget(chkBarra, 0, 0, 1, 2);
    page->addWidget(lblLogomarca, 1, 0, 1, 2);
    page->addWidget(txtLogomarca, 2, 0);
    page->addWidget(cmdPesquisa, 2, 1);
    // No layout of Picture1 manages the frame, so it must take its size from its own contents
    // first; the fixed size of Picture1 below is computed from that width and height.
    frameConfig->adjustSize();
    const int pageLeft = twipsToPixels(PageLeftTwips, logicalDpiX());
    Picture1->setFixedSize(frameConfig->width() + pageLeft + 8, frameConfig->height() + 8);

    cmdCancelar = new QPushButton(QStringLiteral("&Sair"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setAutoDefault(false);
    cmdSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    cmdSalvar->setObjectName(QStringLiteral("cmdSalvar"));
    cmdSalvar->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(TreeConfig);
    top->addWidget(Picture1, 1, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancelar);
    buttons->addWidget(cmdSalvar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    // Holds the window at the size its contents ask for, so the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The lambda drops the signal's item and column, as TreeConfig_Click asks the tree for its
    // current item.
    connect(TreeConfig, &QTreeWidget::itemClicked, this, [this] { TreeConfig_Click(); });
    connect(cmdPesquisa, &QPushButton::clicked, this, &frmConfig::cmdPesquisa_Click);
    connect(cmdSalvar, &QPushButton::clicked, this, &frmConfig::cmdSalvar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmConfig::cmdCancelar_Click);
}

frmConfig::~frmConfig() = default;

// Runs on every show, but m_loaded lets Form_Load do its work only once, so showing the window
// again keeps unsaved input.
void frmConfig::showEvent(QShowEvent *event)
{
    Form_Load();
    QWidget::showEvent(event);
}

void frmConfig::Form_Load()
{
    if (m_loaded)
        return;
    // Set before the work, so that a show event arriving during it returns at once.
    m_loaded = true;
    QDir::setCurrent(ProgramFolder::path());
    placeWindow();
    loadSettings();

    TreeConfig->clear();
    auto *node = new QTreeWidgetItem(TreeConfig, QStringList{QStringLiteral("Configurações Iniciais")});
    node->setData(0, Qt::UserRole, NodeKey);
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    frameConfig->move(twipsToPixels(PageLeftTwips, logicalDpiX()), 0);
    frameConfig->show();
}

// Stops early when the query fails or the table has no row, leaving the controls as they were
// built. In the second case cmdSalvar_Click inserts the first row.
void frmConfig::loadSettings()
{
    // A value that cannot be read leaves its control empty or unchecked.
    m_mensagem.clear();
    try {
        datPrimaryRS->setRecordset(Recordset::open({QStringLiteral("SELECT * FROM Utilitarios"), {}, QString(), {}}));
    } catch (const AppError &) {
        return;
    }
    const auto rs = datPrimaryRS->recordset();
    if (rs->recordCount() == 0)
        return;
    try {
        rs->moveFirst();
    } catch (const AppError &) {
        return;
    }
    // Each column has its own try, so a failure on one still lets the others load.
    try {
        txtLogomarca->setText(rs->value(QStringLiteral("logomarca")).toString());
    } catch (const AppError &) {
    }
    // Kept because the UPDATE in cmdSalvar_Click always sets this column: without the loaded text,
    // saving the logo would replace the message with Null.
    try {
        m_mensagem = rs->value(QStringLiteral("mensagem")).toString();
    } catch (const AppError &) {
    }
    try {
        chkBarra->setChecked(isTrue(rs->value(QStringLiteral("ferramentas"))));
    } catch (const AppError &) {
    }
}

void frmConfig::placeWindow()
{
    // Centred by the screen's size, then 1000 twips up and to the left.
    placeWindowOnScreen(this, 1000, 1000);
}

// Hides the page first, so that it stays hidden when there is no current node or its key is
// another one. Only the horizontal position is set again; the vertical one is kept.
void frmConfig::TreeConfig_Click()
{
    frameConfig->hide();
    QTreeWidgetItem *node = TreeConfig->currentItem();
    if (node && node->data(0, Qt::UserRole).toString() == NodeKey) {
        frameConfig->move(twipsToPixels(PageLeftTwips, logicalDpiX()), frameConfig->y());
        frameConfig->show();
    }
}

// An empty result leaves the present logo path alone. The working directory is set back to the
// program folder in either case, so relative paths keep resolving there.
void frmConfig::cmdPesquisa_Click()
{
    const QString chosen = chooseFileToOpen(this, QStringLiteral("Localizar logomarca da empresa..."), ProgramFolder::path(),
                                            QStringLiteral("Jpg (*.jpg)"), QStringLiteral("jpg"));
    if (!chosen.isEmpty())
        txtLogomarca->setText(chosen);
    QDir::setCurrent(ProgramFolder::path());
}

// Treats the table as holding a single row: the UPDATE has no WHERE and would change every row
// present. It chooses between UPDATE and INSERT by the count it has just read.
void frmConfig::cmdSalvar_Click()
{
    const QVariant mensagem = textOrNull(m_mensagem);
    const QVariant logomarca = textOrNull(txtLogomarca->text());
    // Written as 1 or 0, which loadSettings turns back into a tick through isTrue.
    const int ferramentas = chkBarra->isChecked() ? 1 : 0;
    try {
        // Counted now, not when the window opened: another workstation may have written the row since.
        QSqlQuery count = Database::run(QStringLiteral("SELECT COUNT(*) FROM Utilitarios"));
        // The value is read only after next() has reached a row; a result without one counts as an
        // empty table.
        const bool hasRow = Database::next(count) && Database::readValue(count, 0).toLongLong() > 0;
        // Ends the SELECT before the write to the same table on this connection.
        count.finish();
        if (hasRow)
            Database::run(QStringLiteral("UPDATE Utilitarios SET mensagem = ?, logomarca = ?, ferramentas = ?"),
                          {mensagem, logomarca, ferramentas});
        else
            Database::run(QStringLiteral("INSERT INTO Utilitarios (mensagem, logomarca, ferramentas) VALUES (?, ?, ?)"),
                          {mensagem, logomarca, ferramentas});
    } catch (const AppError &e) {
        // The window stays open with what the operator typed, to try again or leave.
        FormularioCadastro::MensagemErroDados(e);
        return;
    }
    QDir::setCurrent(ProgramFolder::path());
    closeWindow();
}

// The checkbox says "hide", hence the negation: ticked calls setToolbarVisible(false). Without a
// main window this step is left out.
void frmConfig::cmdCancelar_Click()
{
    if (MainWindow *main = WindowRegistry::existingMainWindow())
        main->setToolbarVisible(!chkBarra->isChecked());
    closeWindow();
}

// Inside an MDI area the parent is the sub-window, and closing that takes the frame away together
// with the form. Shown on its own, the form closes itself.
void frmConfig::closeWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

} // namespace talvora
