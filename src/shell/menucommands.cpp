/*
 * Turns one fixed table of entries into the menu bar and runs the command behind an entry, given
 * its name. buildMenuBar() walks the table in order and gives each action the entry's name, which
 * is looked up again when the action is triggered. run() makes the limited-operator refusal first,
 * then opens a window by its class through openWindow() or calls the entry's function. The same
 * limitedRefused flag feeds refusedWindows(), so when the session changes to a limited operator
 * the windows already open are closed by the rule that stops new ones.
 */
#include "shell/menucommands.h"

#include "common/formulariocadastro.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "common/windowregistry.h"
#include "foundation/frmsenha.h"
#include "foundation/frmtermossoftware.h"
#include "platform/desktop.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "shell/frmsuporte.h"
#include "shell/mdiprincipal.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

namespace talvora::MenuCommands {

namespace {

const QString Attention = QStringLiteral("Atenção!");

// The registry knows the main window only as the MainWindow interface, so the cast reaches the
// members that MDIPrincipal adds. The result is nullptr when no main window is registered or when
// it is of another class, and callers test for that.
MDIPrincipal *frame()
{
    return dynamic_cast<MDIPrincipal *>(WindowRegistry::mainWindow());
}

// ---- the commands that are not a window ----

void loginOverSession()
{
    // A correct login rewrites the session; a cancelled one changes nothing. The child windows stay open.
    FrmSenha::showOverSession();
}

// The first program found on the PATH is the only one tried: if it fails to start, the later names
// are not looked at. The notice appears only when none of the names is found.
void AbreCalculadora()
{
    for (const QString &program : calculatorPrograms()) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            continue;
        startProgram(path);  // a calculator that does not start says nothing
        return;
    }
    msgBox(QStringLiteral("Arquivo da calculadora nao encontrado!"), MsgButtons::Ok, MsgIcon::Information,
           QStringLiteral("Procura por arquivo..."));
}

void mnSuporte_Click()
{
    // Without the page's address there is nowhere to send the operator: say so, and promise nothing.
    if (MDIPrincipal::contactPageAddress().isEmpty()) {
        frmSuporte::avisaSemEndereco();
        return;
    }
    // An OK-only box: however it is closed, the page opens next.
    msgBox(Session::instance().greeting() + QStringLiteral("\rVocê será direcionado(a) para a página de suporte do desenvolvedor.\r"
                                                           "Verifique se a sua conexão com a Internet esta ativa e clique em 'OK' para continuar..."),
           MsgButtons::Ok, MsgIcon::Information, Attention);
    // Asked for only after the box is closed, so no pointer to the main window is held while the
    // box waits.
    if (MDIPrincipal *main = frame())
        main->Suporte();
}

void mnTopicosAjuda_Click()
{
    // A guide the clinic has not put in the folder opens nothing and says nothing.
    const QString path = quickGuidePath();
    // isFile() is also false for a folder of that name, so only a real file reaches the desktop.
    if (!QFileInfo(path).isFile())
        return;
    if (MDIPrincipal *main = frame())
        main->FileExecutor(0, path, QStringLiteral("Open"));  // the desktop has no owner window to give
}

void mnTermosSoftware_Click()
{
    // The dialog can do without a main window: it then simply has no parent.
    MainWindow *main = WindowRegistry::mainWindow();
    frmTermosSoftware terms(main ? main->widget() : nullptr);
    // Has to be set before exec(), which returns only when the dialog is closed.
    terms.SomenteVisualizar = true;
    terms.exec();
}

void mnSair_Click()
{
    // This calls the main window's own member of the same name, not this function again. Without a
    // main window the run is ended directly.
    if (MDIPrincipal *main = frame())
        main->mnSair_Click();
    else
        Run::end();
}

// ---- the table ----

Entry menu(const char *name, const char *caption)
{
    // Names are plain ASCII, but captions hold accented letters and are decoded as UTF-8. Read as
    // Latin-1, the "í" of "&Início" would turn into two wrong characters.
    Entry e;
    e.name = QString::fromLatin1(name);
    e.caption = QString::fromUtf8(caption);
    e.kind = Kind::Menu;
    return e;
}

// buildMenuBar() recognises a separator by its kind; the "-" caption is not used there.
Entry separator(const char *menuName, const char *name)
{
    Entry e;
    e.name = QString::fromLatin1(name);
    e.menu = QString::fromLatin1(menuName);
    e.caption = QStringLiteral("-");
    e.kind = Kind::Separator;
    return e;
}

// Leaves kind at its default, Command, and action at nullptr: run() knows a window command by its
// class name being filled in.
Entry window(const char *menuName, const char *name, const char *caption, const char *className,
             Show show = Show::Focus)
{
    Entry e;
    e.name = QString::fromLatin1(name);
    e.menu = QString::fromLatin1(menuName);
    e.caption = QString::fromUtf8(caption);
    e.window = QString::fromLatin1(className);
    e.show = show;
    return e;
}

// `command` may be nullptr. Such an entry has neither window nor function, and run() answers false
// for it.
Entry action(const char *menuName, const char *name, const char *caption, void (*command)())
{
    Entry e;
    e.name = QString::fromLatin1(name);
    e.menu = QString::fromLatin1(menuName);
    e.caption = QString::fromUtf8(caption);
    e.action = command;
    return e;
}

// Takes and returns the entry by value, as the two helpers below do, so they can be nested around
// a fresh entry: absent(limited(window(...))) sets all three flags on one row.
Entry limited(Entry e)
{
    e.limitedRefused = true;
    return e;
}

// Available, but not offered on the menu bar.
Entry notOffered(Entry e)
{
    e.offered = false;
    return e;
}

// Neither available nor offered.
Entry absent(Entry e)
{
    e.available = false;
    e.offered = false;
    return e;
}

// The order of the rows matters. A menu has to come before the entries that name it, because
// buildMenuBar() finds only menus it has already made and would put an earlier entry straight on
// the bar. Names have to be unique too: in the index of entry() a later row replaces an earlier
// one of the same name.
QList<Entry> buildTable()
{
    // The limited mark belongs to the row, not to the window class. frmCaixa stands in two rows
    // and both carry it; a further row for that class without the mark would let a limited
    // operator in through run().
    return {
        notOffered(window("", "mnInicio", "&Início", "frmAcessoRapido")),

        menu("mnSistema", "&Cadastros"),
        limited(window("mnSistema", "mnCadastros_1", "Usuários", "frmOperador")),
        window("mnSistema", "mnCadastros_2", "Clínica", "frmEmpresas"),
        separator("mnSistema", "mnCadastros_3"),
        window("mnSistema", "mnCadastros_4", "Médicos", "frmMedicos"),
        window("mnSistema", "mnCadastros_5", "Empresas", "frmClientes"),
        window("mnSistema", "mnCadastros_6", "Funcionários", "frmFuncionarios_Pesquisar"),
        notOffered(window("mnSistema", "mnCadastros_7", "Prestadoras", "frmPrestadoras")),
        notOffered(window("mnSistema", "mnCadastros_8", "Exames Complementares", "frmEXAMES")),
        window("mnSistema", "mnCadastros_9", "Riscos Ocupacionais", "frmRiscosOcupacionais"),

        menu("mnMovimento_2", "Exames"),
        absent(limited(window("mnMovimento_2", "mnFinanceiro_13", "Exames Realizados", "frmCaixa"))),
        window("mnMovimento_2", "mnFinanceiro_15", "Atestado de Saúde Ocupacional (S-2220)", "frmASO"),
        absent(window("mnMovimento_2", "mnFinanceiro_16", "Ficha Clínica Ocupacional", "frmFCO")),
        absent(action("mnMovimento_2", "mnFinanceiro_17", "Ficha Acuidade Visual", nullptr)),
        window("mnMovimento_2", "mnFinanceiro_18", "Faturamento", "frmFaturamento"),
        // The companion finance program is never started: no path reaches this entry.
        absent(action("mnMovimento_2", "mnFinanceiro_19", "Caixa", nullptr)),
        window("mnMovimento_2", "mnFinanceiro_20", "Custo dos Exames", "frmCustoExames", Show::Modal),
        window("mnMovimento_2", "mnFinanceiro_21", "Acuidade Visual", "frmAcuidadeVisual", Show::NoFocus),
        window("mnMovimento_2", "mnFinanceiro_22", "Audiometria", "frmAudiometria", Show::NoFocus),
        window("mnMovimento_2", "mnFinanceiro_23", "Encaminhamento Externo", "frmEncaminhamento"),
        window("mnMovimento_2", "mnFinanceiro_24", "Gerenciador de XML e-Social", "frmGerenciadorXML"),
        window("mnMovimento_2", "mnFinanceiro_25", "Exame Toxicologico (S-2221)", "frmExameToxicologico"),
        window("mnMovimento_2", "mnFinanceiro_26", "Acidente de Trabalho - CAT (S-2210)", "frmAcidenteTrabalho"),

        menu("mnRelatorios", "&Relatórios"),
        limited(window("mnRelatorios", "mnRelExames", "Exames Realizados", "frmCaixa")),
        notOffered(window("mnRelatorios", "recibo", "Criar Recibo", "frm_Recibo")),

        menu("mnUtilitarios", "&Utilitários"),
        action("mnUtilitarios", "mnUtil_1", "Trocar de Usuário...", loginOverSession),
        action("mnUtilitarios", "mnUtil_2", "Trocar de Empresa...", loginOverSession),
        separator("mnUtilitarios", "mnUtil_3"),
        absent(action("mnUtilitarios", "mnUtil_4", "Agenda...", notYetAvailable)),
        action("mnUtilitarios", "mnUtil_5", "Calculadora...", AbreCalculadora),
        window("mnUtilitarios", "mnUtil_6", "Calendário...", "frmCalendario"),
        separator("mnUtilitarios", "mnUtil_7"),
        window("mnUtilitarios", "mnUtil_8", "Realizar Backup...", "frmBackup"),
        window("mnUtilitarios", "mnUtil_9", "Restaurar Backup...", "frmBackup"),
        separator("mnUtilitarios", "mnUtil_10"),
        window("mnUtilitarios", "mnUtil_11", "Configuração", "frmConfig"),

        // The window menu belongs to the main window, which builds its entries.
        menu("mnJanela", "&Janela"),

        menu("mnAjuda", "&Ajuda?"),
        action("mnAjuda", "mnSuporte", "Suporte Técnico...", mnSuporte_Click),
        action("mnAjuda", "mnTopicosAjuda", "Manual do Sistema...", mnTopicosAjuda_Click),
        action("mnAjuda", "mnTermosSoftware", "Termos de Uso do Software...", mnTermosSoftware_Click),
        absent(action("mnAjuda", "mnDicas", "Dicas...", nullptr)),
        separator("mnAjuda", "mnSeparador10"),
        action("mnAjuda", "mnSobre", "Sobre...", nullptr),

        action("", "mnSair", "&Sair...", mnSair_Click),
    };
}

void giveFocus(QWidget *window)
{
    WindowCalls::giveFocus(window);
}

// Creates a new window on each call and returns when it is closed. A QDialog runs its own loop;
// any other widget gets one here.
void showModal(const QString &className, MainWindow *main)
{
    QWidget *window = WindowRegistry::create(className);
    if (!window) {
        notYetAvailable();
        return;
    }
    QWidget *owner = main ? main->widget() : nullptr;
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        // The dialog may be deleted while exec() runs, for instance if it deletes itself on
        // closing. The guard is then null, and the delete below does nothing instead of freeing it
        // twice.
        QPointer<QDialog> guard(dialog);
        // setParent() with flags keeps the dialog's own flags and adds Qt::Dialog, so it stays a
        // separate window over its owner. The form without flags would embed it in the owner.
        dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
        dialog->exec();
        delete guard.data();
        return;
    }
    // A plain window is made a modal top-level window, and the command waits for it to go.
    window->setParent(owner, Qt::Dialog);
    // Modality has to be set before show(); Qt does not apply a change to a window that is already
    // visible.
    window->setWindowModality(Qt::ApplicationModal);
    // Needed for the loop below to end: it waits for destroyed(), and a close that merely hid the
    // window would leave the command waiting.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec();
}

} // namespace

// The table is built on the first call and never changes afterwards, so references and pointers
// into it stay good for the rest of the run.
const QList<Entry> &entries()
{
    static const QList<Entry> table = buildTable();
    return table;
}

// Looks the name up in a hash from name to row number, built once on first use. The pointer leads
// into the static table, so the caller must not delete it.
const Entry *entry(const QString &name)
{
    static const QHash<QString, int> index = []() {
        QHash<QString, int> h;
        const QList<Entry> &all = entries();
        for (int i = 0; i < all.size(); ++i)
            h.insert(all.at(i).name, i);
        return h;
    }();
    const auto it = index.constFind(name);
    return it == index.constEnd() ? nullptr : &entries().at(*it);
}

// False for unknown names, menus and separators as well. It ignores the other two flags:
// mnCadastros_7 is available although the menu bar does not offer it, and mnCadastros_1 is
// available even to a limited operator, whom run() then refuses.
bool isAvailable(const QString &name)
{
    const Entry *e = entry(name);
    return e && e->kind == Kind::Command && e->available;
}

// On true the operator has already seen the message, so the caller only has to stop.
bool refuseLimitedOperator()
{
    if (!Session::instance().isLimited())
        return false;
    msgBox(QStringLiteral("Você não tem acesso a este menu. Procurar o administrador do sistema."), MsgButtons::Ok,
           MsgIcon::Information, QStringLiteral("Atenação!"));
    return true;
}

// Only shows the message; the caller has to have found the entry unavailable beforehand.
void refuseUnavailable()
{
    msgBox(Session::instance().greeting() + QStringLiteral("\rVocê não tem permissão para acessar este menu!\r"
                                                           "Verifique suas permissões de acesso junto ao administrador do sistema..."),
           MsgButtons::Ok, MsgIcon::Information, Attention);
}

// Without parameters or result it also fits Entry::action, and the row mnUtil_4 uses it that way.
void notYetAvailable()
{
    msgBox(QStringLiteral("Esta função ainda não está disponível!"), MsgButtons::Ok, MsgIcon::Information, Attention);
}

QWidget *openWindow(const QString &className, Show show)
{
    MainWindow *main = WindowRegistry::mainWindow();
    // A missing main window gets the same notice as an unknown class, since there is nothing to
    // show the window in.
    if (!WindowRegistry::isRegistered(className) || !main) {
        notYetAvailable();
        return nullptr;
    }
    // A modal window does not go through showChild(), so it does not become a child window. It is
    // gone when showModal() returns, which leaves no pointer to hand back.
    if (show == Show::Modal) {
        showModal(className, main);
        return nullptr;
    }
    QWidget *window = main->showChild(className);
    if (!window) {
        notYetAvailable();
        return nullptr;
    }
    if (show == Show::Focus)
        giveFocus(window);
    return window;
}

// True means that the entry has a command, not that it ran: a refused limited operator also gives
// true, as does a window that could not be opened.
bool run(const QString &name)
{
    const Entry *e = entry(name);
    if (!e || e->kind != Kind::Command || (e->window.isEmpty() && !e->action))
        return false;
    // The flag has to be tested first, because refuseLimitedOperator() shows its box as soon as
    // the operator is limited, whatever the entry.
    if (e->limitedRefused && refuseLimitedOperator())
        return true;
    if (!e->window.isEmpty())
        openWindow(e->window, e->show);
    else
        e->action();
    return true;
}

// Goes by the limited mark alone, so rows that are not available count too. frmCaixa is marked in
// two rows but listed once, which gives frmOperador and frmCaixa.
QStringList refusedWindows()
{
    QStringList classes;
    for (const Entry &e : entries())
        if (e.limitedRefused && !e.window.isEmpty() && !classes.contains(e.window))
            classes << e.window;
    return classes;
}

void closeRefusedWindows(MainWindow *main)
{
    if (!main)
        return;
    for (const QString &className : refusedWindows()) {
        // The class is looked up again after each round, until no window of it is found.
        while (QWidget *window = main->childWindow(className)) {
            // What the previous operator left open there is not the new operator's to see or to save.
            if (FormularioCadastro::incluindoOuEditando(window)) {
                if (auto *cancel = window->findChild<QPushButton *>(QStringLiteral("cmdAdd")))
                    cancel->click();
            }
            // childWindow() may give the widget inside a subwindow. In that case the subwindow is
            // closed, so that no empty frame stays behind.
            auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
            QWidget *outer = sub ? static_cast<QWidget *>(sub) : window;
            QPointer<QWidget> guard(outer);
            // close() is false when the window ignores the close event. The guard tells whether it
            // still exists at that point.
            if (!outer->close() && guard) {
                // A window that still refuses goes anyway: the access right holds.
                outer->hide();
                // Deletion waits for the event loop, as code of this window may still be on the
                // call stack; hiding it first takes it from view at once.
                outer->deleteLater();
            }
        }
    }
}

// Gives the path whether or not the file exists; mnTopicosAjuda_Click() makes that check.
QString quickGuidePath()
{
    return ProgramFolder::file(QStringLiteral("GuiaRapido.pdf"));
}

QStringList calculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

// `windowMenu` has to carry the object name mnJanela, the name of its row in the table. With
// another name a second window menu would be made and every entry would land in front of the one
// passed in.
void buildMenuBar(MDIPrincipal *main, QMenu *windowMenu)
{
    QMenuBar *bar = main->menuBar();
    // The menus before the window menu go in front of it; the rest follow it.
    QAction *before = windowMenu->menuAction();
    bool afterWindowMenu = false;
    QHash<QString, QMenu *> menus;

    // Each insertion goes directly in front of the window menu, hence behind the one before it, so
    // the table's order is kept: mnSistema, mnMovimento_2, mnRelatorios, mnUtilitarios, the window
    // menu, then mnAjuda and mnSair.
    const auto place = [&](QAction *action) {
        if (afterWindowMenu)
            bar->addAction(action);
        else
            bar->insertAction(before, action);
    };

    for (const Entry &e : entries()) {
        if (e.kind == Kind::Menu) {
            if (e.name == windowMenu->objectName()) {
                afterWindowMenu = true;
                continue;
            }
            auto *menu = new QMenu(e.caption, bar);
            menu->setObjectName(e.name);
            // The suffix keeps the menu and its action apart in a search by object name: mnSistema
            // is the menu, mnSistema_menu its action.
            menu->menuAction()->setObjectName(e.name + QStringLiteral("_menu"));
            place(menu->menuAction());
            menus.insert(e.name, menu);
            continue;
        }
        // nullptr when the entry names no menu, as mnInicio and mnSair do; those go on the bar
        // itself.
        QMenu *menu = menus.value(e.menu);
        QAction *action = nullptr;
        if (e.kind == Kind::Separator) {
            action = new QAction(menu ? static_cast<QObject *>(menu) : bar);
            action->setSeparator(true);
        } else {
            action = new QAction(e.caption, menu ? static_cast<QObject *>(menu) : bar);
            const QString name = e.name;
            // An entry that is not offered is not shown, and its command does not run from the menu bar.
            QObject::connect(action, &QAction::triggered, main, [name]() {
                const Entry *chosen = entry(name);
                if (chosen && chosen->offered)
                    run(name);
            });
        }
        action->setObjectName(e.name);
        // An entry that is not offered still gets its action, only hidden, so it can be found by
        // object name.
        action->setVisible(e.offered);
        if (menu)
            menu->addAction(action);
        else
            place(action);
    }

    // An access right holds on every path: a limited operator who logs in over a session in which a refused
    // window is open does not find it open.
    QObject::connect(&Session::instance(), &Session::changed, main, [main]() {
        if (Session::instance().isLimited())
            closeRefusedWindows(main);
    });
}

} // namespace talvora::MenuCommands
