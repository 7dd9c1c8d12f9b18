#include "foundation/frmsenha.h"

#include "common/session.h"
#include "common/formulariocadastro.h"
#include "common/windowregistry.h"
#include "foundation/frmtermossoftware.h"
#include "foundation/gravalog.h"
#include "foundation/operatorpassword.h"
#include "foundation/principal.h"
#include "foundation/schemaupgrade.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/units.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

namespace talvora {

namespace {

struct RunState
{
    qint16 operadorLogado = 0;
    qint16 tentativasLogin = 0;
    std::function<void()> upgrade;
};

RunState &run()
{
    static RunState s;
    return s;
}

const char *const Attention = "Atenção!";

bool nobodyLoggedIn()
{
    return Session::instance().operatorPanelText().isEmpty();
}

// The leading number of a text, as the old program's Val read it: "" and "x" give 0.
int leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t.at(end) == QLatin1Char('-') || t.at(end) == QLatin1Char('+')))
        ++end;
    while (end < t.size() && t.at(end).isDigit())
        ++end;
    bool ok = false;
    const int n = t.left(end).toInt(&ok);
    return ok ? n : 0;
}

struct OperatorRow
{
    qint16 code = 0;
    QString name;
    QString stored;
    bool limited = false;
};

// The first operator, in stored order, whose name is the one typed (letter case aside).
std::optional<OperatorRow> findOperator(const QString &typedName)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT CodOperador, Nome, Senha, InAtivo FROM Operador ORDER BY CodOperador"));
    while (Database::next(q)) {
        const QString name = Database::readValue(q, 1).toString();
        if (name.compare(typedName, Qt::CaseInsensitive) != 0)
            continue;
        OperatorRow row;
        row.code = qint16(Database::readValue(q, 0).toInt());
        row.name = name;
        row.stored = Database::readValue(q, 2).toString();
        row.limited = Database::readValue(q, 3).toLongLong() != 0;
        return row;
    }
    return std::nullopt;
}

} // namespace

FrmSenha::FrmSenha(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSenha"));
    setWindowTitle(QStringLiteral("Talvora Login:"));
    setModal(true);

    auto *login = new QGroupBox(QStringLiteral("Login:"), this);
    login->setObjectName(QStringLiteral("Frame1"));
    txtSenha[0] = new QLineEdit(login);
    txtSenha[0]->setObjectName(QStringLiteral("txtSenha_0"));
    txtSenha[1] = new QLineEdit(login);
    txtSenha[1]->setObjectName(QStringLiteral("txtSenha_1"));
    txtSenha[1]->setEchoMode(QLineEdit::Password);
    txtSenha[1]->setMaxLength(OperatorPassword::MaxLength);
    // The echo is "*" for each character, as the operators know it.
    txtSenha[1]->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    ComboEmpresas = new QComboBox(login);
    ComboEmpresas->setObjectName(QStringLiteral("ComboEmpresas"));
    auto *userLabel = new QLabel(QStringLiteral("Usuário:"), login);
    auto *passwordLabel = new QLabel(QStringLiteral("Senha:"), login);
    auto *companyLabel = new QLabel(QStringLiteral("Selecione a empresa que deseja abrir:"), login);
    userLabel->setBuddy(txtSenha[0]);
    passwordLabel->setBuddy(txtSenha[1]);
    auto *loginLayout = new QGridLayout(login);
    loginLayout->addWidget(userLabel, 0, 0);
    loginLayout->addWidget(txtSenha[0], 0, 1);
    loginLayout->addWidget(passwordLabel, 1, 0);
    loginLayout->addWidget(txtSenha[1], 1, 1);
    loginLayout->addWidget(companyLabel, 2, 0, 1, 2);
    loginLayout->addWidget(ComboEmpresas, 3, 0, 1, 2);

    auto *users = new QGroupBox(QStringLiteral("Lista de Usuários:"), this);
    users->setObjectName(QStringLiteral("Frame2"));
    ListUsers1 = new QListWidget(users);
    ListUsers1->setObjectName(QStringLiteral("ListUsers1"));
    auto *usersLayout = new QVBoxLayout(users);
    usersLayout->addWidget(ListUsers1);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFixedSize(160, 90);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    CmdCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    // Enter acts as OK from the text boxes only (below); a focused button takes Enter for itself.
    cmdOK->setAutoDefault(true);
    CmdCancel->setAutoDefault(true);

    auto *left = new QVBoxLayout;
    left->addWidget(Image1, 0, Qt::AlignHCenter);
    left->addWidget(users, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(login);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(CmdCancel);
    right->addLayout(buttons);
    right->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(560, 300);

    connect(cmdOK, &QPushButton::clicked, this, &FrmSenha::cmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmSenha::reject);
    connect(ListUsers1, &QListWidget::itemClicked, this, &FrmSenha::ListUsers1_Click);
    for (QLineEdit *edit : txtSenha)
        edit->installEventFilter(this);
    ComboEmpresas->installEventFilter(this);

    Form_Load();
}

FrmSenha *FrmSenha::showFirstLogin()
{
    auto *login = new FrmSenha;
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    return login;
}

bool FrmSenha::showOverSession()
{
    MainWindow *main = WindowRegistry::mainWindow();
    FrmSenha login(main ? main->widget() : nullptr);
    return login.exec() == QDialog::Accepted;
}

qint16 FrmSenha::OperadorLogado()
{
    return run().operadorLogado;
}

qint16 FrmSenha::TentativasLogin()
{
    return run().tentativasLogin;
}

void FrmSenha::resetRun()
{
    run().operadorLogado = 0;
    run().tentativasLogin = 0;
    Session::instance().clear();
}

void FrmSenha::setUpgrade(std::function<void()> upgrade)
{
    run().upgrade = std::move(upgrade);
}

void FrmSenha::Verifica_Atualizacoes()
{
    if (run().upgrade)
        run().upgrade();
    else
        SchemaUpgrade::verificaAtualizacoes();
}

void FrmSenha::Form_Load()
{
    // Each step that fails is skipped, without a word, and the next one runs.
    QDir::setCurrent(ProgramFolder::path());
    try {
        Verifica_Atualizacoes();
    } catch (...) {
    }
    fillLists();
    applySettings();
}

void FrmSenha::fillLists()
{
    try {
        QSqlQuery q = Database::run(QStringLiteral("SELECT Nome FROM Operador ORDER BY CodOperador"));
        while (Database::next(q))
            ListUsers1->addItem(Database::readValue(q, 0).toString());
    } catch (const AppError &) {
        ListUsers1->clear();  // a list that could not be read to its end is not offered in part
    }
    try {
        QSqlQuery q = Database::run(QStringLiteral("SELECT Emp_Codigo, Nome_Fantasia FROM Cadastro_Empresas ORDER BY Emp_Codigo"));
        while (Database::next(q))
            ComboEmpresas->addItem(Database::readValue(q, 1).toString(), Database::readValue(q, 0));
    } catch (const AppError &) {
        ComboEmpresas->clear();
    }
    ComboEmpresas->setCurrentIndex(-1);  // no company is chosen until the operator chooses one
}

void FrmSenha::applySettings()
{
    try {
        QSqlQuery q = Database::run(QStringLiteral("SELECT logomarca, ferramentas FROM Utilitarios"));
        if (!Database::next(q))
            return;
        const QString logo = Database::readValue(q, 0).toString();
        if (!logo.isEmpty() && QFileInfo(logo).isFile()) {
            QImageReader reader(logo);
            const QImage picture = reader.read();
            if (!picture.isNull())
                Image1->setPixmap(QPixmap::fromImage(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
        const QVariant hide = Database::readValue(q, 1);
        if (hide.isValid())
            m_toolbarVisible = hide.toLongLong() == 0;
    } catch (const AppError &) {
    }
    if (WindowRegistry::existingMainWindow())
        preparedMainWindow();
}

MainWindow *FrmSenha::preparedMainWindow()
{
    MainWindow *main = WindowRegistry::mainWindow();
    if (main && m_toolbarVisible) {
        main->setToolbarVisible(*m_toolbarVisible);
        m_toolbarVisible.reset();
    }
    return main;
}

bool FrmSenha::event(QEvent *event)
{
    // The first login of a run is drawn before the main window exists: its menus, side pane and toolbar are
    // built just after, while the operator types, or at once when the login is accepted sooner.
    if (event->type() == QEvent::Paint && !m_drawn) {
        m_drawn = true;
        QTimer::singleShot(0, this, [this] { preparedMainWindow(); });
    }
    return QDialog::event(event);
}

void FrmSenha::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void FrmSenha::Form_Activate()
{
    // Near the lower right corner of the main window's area (the screen's, while it is still hidden or not yet
    // built).
    const MainWindow *main = WindowRegistry::existingMainWindow();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (main || screen) {
        const QRect area = main ? main->placementGeometry() : screen->availableGeometry();
        const QSize own = frameGeometry().size();
        const int dpi = logicalDpiX();
        const int top = area.y() + area.height() - own.height() - twipsToPixels(700, dpi);
        const int left = area.x() + area.width() - own.width() - twipsToPixels(400, dpi);
        move(qMax(area.x(), left), qMax(area.y(), top));
    }
    setWindowTitle(QStringLiteral("Talvora ASO ") + Run::programVersion());
    txtSenha[0]->setFocus();
}

bool FrmSenha::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtSenha[0] || watched == txtSenha[1]) {
            // Deferred, or the mouse press that gave the focus would clear the selection.
            auto *edit = static_cast<QLineEdit *>(watched);
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        } else if (watched == ComboEmpresas) {
            ComboEmpresas_GotFocus();
        }
    } else if (event->type() == QEvent::KeyPress && (watched == txtSenha[0] || watched == txtSenha[1])) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmSenha::ListUsers1_Click()
{
    if (QListWidgetItem *item = ListUsers1->currentItem())
        txtSenha[0]->setText(item->text());
    txtSenha[1]->setFocus();
}

void FrmSenha::ComboEmpresas_GotFocus()
{
    if (ComboEmpresas->currentIndex() < 0 && ComboEmpresas->count() > 0)
        ComboEmpresas->setCurrentIndex(0);
}

void FrmSenha::refuse(const QString &text, QWidget *focus)
{
    msgBox(text, MsgButtons::Ok, MsgIcon::Information, QString::fromUtf8(Attention));
    focus->setFocus();
}

void FrmSenha::cmdOK_Click()
{
    const QString user = txtSenha[0]->text().trimmed();
    if (user.isEmpty()) {
        refuse(QStringLiteral("Você deve digitar o nome do usuário!"), txtSenha[0]);
        return;
    }
    // An empty password is refused without counting as an attempt.
    if (txtSenha[1]->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("Senha inválida!"), txtSenha[1]);
        return;
    }
    if (ComboEmpresas->currentIndex() < 0 || ComboEmpresas->currentText().isEmpty()) {
        refuse(QStringLiteral("Selecione a Empresa que deseja abrir!"), ComboEmpresas);
        ComboEmpresas->showPopup();
        return;
    }

    std::optional<OperatorRow> op;
    try {
        op = findOperator(user);
    } catch (const AppError &error) {
        FormularioCadastro::MensagemErroDados(error);
        return;
    }
    if (!op) {
        refuse(QStringLiteral("Usuário não encontrado!!!"), txtSenha[0]);
        return;
    }

    const QString typed = txtSenha[1]->text();
    const OperatorPassword::Check check = OperatorPassword::check(typed, op->stored);
    if (check == OperatorPassword::Check::Wrong) {
        refuse(QStringLiteral("Senha Inválida!!!"), txtSenha[1]);
        ++run().tentativasLogin;
        if (run().tentativasLogin >= 3) {
            msgBox(QStringLiteral("Número de tentativas esgotado, Sistema paralizado!\rProcure o gerente do sistema..."),
                   MsgButtons::Ok, MsgIcon::None, QString());
            Run::end();
        }
        return;
    }
    if (check == OperatorPassword::Check::CorrectOldForm) {
        // The older stored form is replaced by a hash now that the password is known. A database that
        // refuses it keeps the older form, which the next login replaces.
        try {
            OperatorPassword::replaceOldForm(op->code, typed, op->stored);
        } catch (const AppError &) {
        }
    }
    startSession(op->code, op->name, op->limited);
}

bool FrmSenha::startSession(qint16 codOperador, const QString &nome, bool limitado)
{
    Session::instance().start(codOperador, nome, limitado, ComboEmpresas->currentData().toInt(),
                              ComboEmpresas->currentText());

    // A session log that cannot be written is said, and the session goes on: the log is a record of the
    // sessions, not a condition of them.
    try {
        if (run().operadorLogado != 0)
            Principal::GravaLog(Principal::LogSessionEnd, run().operadorLogado);
        run().operadorLogado = codOperador;
        Principal::GravaLog(Principal::LogSessionStart, codOperador);
    } catch (const AppError &error) {
        run().operadorLogado = codOperador;
        msgBox(QStringLiteral("Não foi possível registrar a sessão no arquivo de log.\r") + error.description(),
               MsgButtons::Ok, MsgIcon::Exclamation, QString::fromUtf8(Attention));
    }

    try {
        if (!frmTermosSoftware::dataAceite().isValid()) {
            frmTermosSoftware terms(this);
            terms.SomenteVisualizar = false;
            terms.exec();
            if (!frmTermosSoftware::dataAceite().isValid()) {
                Run::end();
                return false;
            }
        }
    } catch (const AppError &error) {
        FormularioCadastro::MensagemErroDados(error);
        return false;
    }

    // The main window is shown before this window closes, so that the run never finds itself without a
    // visible window in between.
    MainWindow *main = preparedMainWindow();
    if (main)
        main->showSession();
    done(QDialog::Accepted);
    if (!main)
        return true;
    main->cmdButton_Click(0);
    // The home page, under the support panel.
    main->showChild(QStringLiteral("frmAcessoRapido"));
    main->showChild(QStringLiteral("frmSuporte"));

    try {
        const QString setting = Principal::RetornaTextoSQL(QStringLiteral("SELECT config_inicial_concluida FROM Utilitarios"));
        if (leadingNumber(setting) != 1) {
            if (QWidget *wizard = main->showChild(QStringLiteral("frmCadastro_Inicial")))
                wizard->setFocus();
        }
    } catch (const AppError &error) {
        FormularioCadastro::MensagemErroDados(error);
    }
    return true;
}

void FrmSenha::reject()
{
    // Closing before anyone logged in during this run ends the program; over a running session it only
    // closes this window.
    if (nobodyLoggedIn()) {
        Run::end();
    }
    QDialog::reject();
}

} // namespace talvora
