/*
 * Lists the eSocial events of five tables and lets the operator send, query, view, export or clear
 * them. The filters are gathered into one object with which the grid is filled, and a row's key
 * and event code lead back to its record and table. Sending and querying run as one batch at a
 * time, held in m_lote, whose conclusion reports and reloads the list. A counter of running
 * commands makes timer ticks and batch conclusions wait until the outermost command has ended.
 */
#include "esocial/frmgerenciadorxml.h"

#include "common/activation.h"
#include "common/boundchooser.h"
#include "common/esocialevents.h"
#include "common/formulariocadastro.h"
#include "common/gradelista.h"
#include "common/maskedbox.h"
#include "common/windowregistry.h"
#include "common/workinflight.h"
#include "esocial/frmvisualizarxml.h"
#include "esocial/modesocial.h"
#include "esocial/modesocialtransmissao.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/filedialogs.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/units.h"
#include "platform/values.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTimer>
#include <optional>
#include <algorithm>

namespace talvora {

namespace {

// Design sizes in twips.
constexpr int Frame1Height = 1080;
constexpr int LabelTop = 240;
constexpr int FieldTop = 480;
constexpr int FieldHeight = 315;
constexpr int EmpresaWidth = 4500;
constexpr int FuncionarioWidth = 3300;
constexpr int DataWidth = 1100;
constexpr int StatusWidth = 2000;
constexpr int FilterButtonWidth = 1200;
constexpr int FilterButtonHeight = 360;
constexpr int FieldGap = 120;
constexpr int GridLeft = 120;
constexpr int GridTop = 360;
constexpr int GridWidth = 8775;
constexpr int GridHeight = 5600;
constexpr int CommandWidth = 1500;
constexpr int CommandHeight = 375;
constexpr int CommandStep = 480;
// 120 + 8775 + 150 + 1500 + 150 = 10695 twips: the grid, the column of commands and the margins
// around them.
constexpr int DesignWidth = GridLeft + GridWidth + 150 + CommandWidth + 150;
constexpr int DesignHeight = Frame1Height + GridTop + GridHeight + 150;

const QString Atencao = QStringLiteral("Atenção!");
const QString TituloESocial = QStringLiteral("eSocial");
const QString Confirmacao = QStringLiteral("Confirmação");
const QString SelecioneLinha = QStringLiteral("Selecione uma linha do grid.");
const QString RegistroNaoEncontrado = QStringLiteral("Registro não encontrado.");
const QString &EmTroca = ESocialEvents::TextoEmTroca;

// The grid's data columns, from 1.
enum Coluna { ColEmpresa = 1, ColFuncionario, ColDataGeracao, ColEvento, ColStatus, ColProtocolo, ColRecibo };

// The three tables whose sent events the timer asks about, in the order asked.
const QStringList TabelasConsultadas{QStringLiteral("ASO"), QStringLiteral("Exame_Toxicologico"),
                                     QStringLiteral("Acidente_Trabalho")};

// A table name cannot be bound as a parameter of a statement, so leTextoDoRegistro checks it
// against this list before putting it into the text.
const QStringList TabelasDeEvento{QStringLiteral("ASO"), QStringLiteral("Exame_Toxicologico"),
                                  QStringLiteral("Acidente_Trabalho"), QStringLiteral("Registro_Preliminar"),
                                  QStringLiteral("Registro_InfoEmpregador")};

// The nine columns that an event writes into its row; clearing them leaves the row as it was before.
const char *const ColunasDeRastreio =
    "status_esocial = NULL, xml_enviado = NULL, xml_retorno = NULL, id_evento_esocial = NULL, "
    "protocolo_esocial = NULL, nr_recibo = NULL, data_geracao_esocial = NULL, data_envio_esocial = NULL, "
    "data_processamento_esocial = NULL";

// Anything but a valid QDateTime gives an empty cell, which is how the null variant stored by
// CarregaXMLs for a row without a moment is shown.
QString momentoCell(const QVariant &v)
{
    if (v.typeId() != QMetaType::QDateTime)
        return QString();
    const QDateTime moment = v.toDateTime();
    return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// A command of the window under way. Qt keeps timers firing inside message boxes, file dialogs and the
// viewer, so a poll tick that falls due meanwhile would reload the list under the command: it is held and
// run once the outermost command has ended; so is the end of a transmission that finished meanwhile.
class frmGerenciadorXML::Comando
{
public:
    // A count rather than a flag, since a command may be entered while another is still on the
    // stack. Going 1, 2, 1 releases nothing; the drop to 0 runs what was held.
    explicit Comando(frmGerenciadorXML *form) : m_form(form) { ++m_form->m_comandos; }
    ~Comando()
    {
        // Each command declares its Comando first, so it is destroyed last, on every return path.
        // By then the command's other locals, such as a viewer, are gone, and a held conclusion or
        // tick may reload the list.
        if (--m_form->m_comandos == 0)
            m_form->depoisDosComandos();
    }
    // A copy would lower the count a second time when destroyed.
    Comando(const Comando &) = delete;
    Comando &operator=(const Comando &) = delete;

private:
    frmGerenciadorXML *m_form;
};

// Builds the controls, places them in twips, connects the signals and then loads the filters. The
// list itself is not read here: the first activation or AbreComFiltroASO does that, whichever
// comes first.
frmGerenciadorXML::frmGerenciadorXML(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGerenciadorXML"));
    setWindowTitle(QStringLiteral("Gerenciador de XML"));
    m_activation = new ActivationWatcher(this, [this] { Form_Activate(); });

    m_frame1 = new QGroupBox(QStringLiteral("Filtros"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame2 = new QGroupBox(QStringLiteral("XMLs Gerados eSocial"), this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));

    QLabel *lblEmpresa = label(QStringLiteral("Empresa:"), m_frame1);
    m_cboEmpresa = new BoundChooser(m_frame1);
    m_cboEmpresa->setObjectName(QStringLiteral("cboEmpresa"));
    m_cboEmpresa->setMinimumContentsLength(10);
    lblEmpresa->setBuddy(m_cboEmpresa);
    QLabel *lblFuncionario = label(QStringLiteral("Funcionário:"), m_frame1);
    m_cboFuncionario = new BoundChooser(m_frame1);
    m_cboFuncionario->setObjectName(QStringLiteral("cboFuncionario"));
    m_cboFuncionario->setMinimumContentsLength(10);
    lblFuncionario->setBuddy(m_cboFuncionario);
    QLabel *lblPeriodo = label(QStringLiteral("Período:"), m_frame1);
    const auto dateBox = [this](const char *name) {
        auto *box = new QLineEdit(m_frame1);
        box->setObjectName(QString::fromLatin1(name));
        // The character after the semicolon, here a space, stands in the box for each digit not
        // typed yet.
        MaskedBox::setInputMask(box, QStringLiteral("99/99/9999; "));
        box->installEventFilter(this);
        return box;
    };
    m_mebDataDe = dateBox("mebDataDe");
    m_mebDataAte = dateBox("mebDataAte");
    lblPeriodo->setBuddy(m_mebDataDe);
    QLabel *lblA = label(QStringLiteral("a"), m_frame1);
    QLabel *lblStatus = label(QStringLiteral("Status:"), m_frame1);
    m_cboStatus = new QComboBox(m_frame1);
    m_cboStatus->setObjectName(QStringLiteral("cboStatus"));
    m_cboStatus->setEditable(false);
    lblStatus->setBuddy(m_cboStatus);
    m_cmdAtualizar = button(QStringLiteral("cmdAtualizar"), QStringLiteral("Limpar"), m_frame1);
    m_cmdAtualizar->setToolTip(QStringLiteral("Atualizar"));
    m_cmdPesquisar = button(QStringLiteral("cmdPesquisar"), QStringLiteral("Atualizar"), m_frame1);
    m_cmdPesquisar->setToolTip(QStringLiteral("Pesquisar"));

    m_grid = new GradeLista(m_frame2);
    m_grid->setObjectName(QStringLiteral("grdXML"));
    m_cmdTransmitir = button(QStringLiteral("cmdTransmitir"), QStringLiteral("&Transmitir"), m_frame2);
    m_cmdTransmitirTodos = button(QStringLiteral("cmdTransmitirTodos"), QStringLiteral("&Transmitir Todos"), m_frame2);
    m_cmdConsultarRecibo = button(QStringLiteral("cmdConsultarRecibo"), QStringLiteral("&Consultar Recibo"), m_frame2);
    m_cmdVisualizar = button(QStringLiteral("cmdVisualizar"), QStringLiteral("&Visualizar XML"), m_frame2);
    m_cmdRetornoXML = button(QStringLiteral("cmdRetornoXML"), QStringLiteral("&Retorno XML"), m_frame2);
    m_cmdExportarXML = button(QStringLiteral("cmdExportarXML"), QStringLiteral("&Exportar XML"), m_frame2);
    m_cmdExcluir = button(QStringLiteral("cmdExcluir"), QStringLiteral("&Excluir"), m_frame2);

    m_lblProgresso = label(QString(), m_frame2);
    m_lblProgresso->setObjectName(QStringLiteral("lblProgresso"));
    m_lblProgresso->setWordWrap(true);
    m_lblProgresso->hide();

    m_tmrStatus = new QTimer(this);
    m_tmrStatus->setObjectName(QStringLiteral("tmrStatus"));
    m_tmrStatus->setInterval(IntervaloStatusMs);

    // This system's frame captions stand taller than the design's: the filters go below the caption and
    // the frame grows by as much. The date boxes are as wide as a whole date needs in this font.
    const int titleShift = std::max(0, twips(m_frame1->fontMetrics().height() + 2) - 150);
    // With a font 16 pixels high at 96 dpi, 18 pixels are 270 twips, so the shift is 120 and the
    // frame is 1200 high. A small font leaves the shift at 0 and the frame at 1080.
    m_frame1Height = Frame1Height + titleShift;
    // The sample text has 11 characters and a whole date 10, so the box keeps room to spare.
    // DataWidth remains the lower limit.
    const int dataWidth =
        std::max(DataWidth, twips(m_mebDataDe->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 14));
    const auto labelWidth = [this](QLabel *l) { return twips(l->fontMetrics().horizontalAdvance(l->text()) + 4); };
    // x walks from left to right as the filters take their places: the employee filter starts at
    // 120 + 4500 + 120 = 4740 and the period at 4740 + 3300 + 120 = 8160.
    int x = 120;
    place(lblEmpresa, x, LabelTop + titleShift, EmpresaWidth, 240);
    place(m_cboEmpresa, x, FieldTop + titleShift, EmpresaWidth, FieldHeight);
    x += EmpresaWidth + FieldGap;
    place(lblFuncionario, x, LabelTop + titleShift, FuncionarioWidth, 240);
    place(m_cboFuncionario, x, FieldTop + titleShift, FuncionarioWidth, FieldHeight);
    x += FuncionarioWidth + FieldGap;
    place(lblPeriodo, x, LabelTop + titleShift, 2 * dataWidth, 240);
    place(m_mebDataDe, x, FieldTop + titleShift, dataWidth, FieldHeight);
    x += dataWidth + 60;
    place(lblA, x, FieldTop + titleShift + 30, labelWidth(lblA), 240);
    x += labelWidth(lblA) + 60;
    place(m_mebDataAte, x, FieldTop + titleShift, dataWidth, FieldHeight);
    x += dataWidth + FieldGap;
    place(lblStatus, x, LabelTop + titleShift, StatusWidth, 240);
    place(m_cboStatus, x, FieldTop + titleShift, StatusWidth, FieldHeight);
    x += StatusWidth + FieldGap;
    place(m_cmdAtualizar, x, FieldTop + titleShift - 20, FilterButtonWidth, FilterButtonHeight);
    place(m_cmdPesquisar, x + FilterButtonWidth + 60, FieldTop + titleShift - 20, FilterButtonWidth, FilterButtonHeight);
    // The filter row decides this width. Even with date boxes of 1100 and nothing counted for the
    // label between them, x is 12720 here, and 12720 + 2400 + 60 + 150 = 15330 is more than the
    // 10695 of DesignWidth.
    const int frameWidth = std::max(DesignWidth, x + 2 * FilterButtonWidth + 60 + 150);
    place(m_frame1, 0, 0, frameWidth, m_frame1Height);
    place(m_frame2, 0, m_frame1Height, frameWidth, DesignHeight - Frame1Height);
    place(m_grid, GridLeft, GridTop, GridWidth, GridHeight);
    // This order is both the order on the screen from top to bottom and, further below, the order
    // in which Tab reaches the buttons.
    QPushButton *const commands[] = {m_cmdTransmitir, m_cmdTransmitirTodos, m_cmdConsultarRecibo, m_cmdVisualizar,
                                     m_cmdRetornoXML, m_cmdExportarXML, m_cmdExcluir};
    // The command buttons are as wide as the longest caption needs in this font.
    for (QPushButton *b : commands)
        m_commandWidth = std::max(m_commandWidth, twips(b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))) + 16));
    // Button i stands at 360 + i * 480, so the seventh is at 3240. The progress label follows at
    // 3720, with the height of three lines of 240.
    for (int i = 0; i < 7; ++i)
        place(commands[i], GridLeft + GridWidth + 150, GridTop + i * CommandStep, m_commandWidth, CommandHeight);
    place(m_lblProgresso, GridLeft + GridWidth + 150, GridTop + 7 * CommandStep, m_commandWidth, 3 * 240);

    setTabOrder(m_cboEmpresa, m_cboFuncionario);
    setTabOrder(m_cboFuncionario, m_mebDataDe);
    setTabOrder(m_mebDataDe, m_mebDataAte);
    setTabOrder(m_mebDataAte, m_cboStatus);
    setTabOrder(m_cboStatus, m_cmdAtualizar);
    setTabOrder(m_cmdAtualizar, m_cmdPesquisar);
    setTabOrder(m_cmdPesquisar, m_grid);
    // setTabOrder links two widgets at a time, so the chain is built in sequence: the grid leads
    // to the first command, and each command to the next.
    QWidget *previous = m_grid;
    for (QPushButton *b : commands) {
        setTabOrder(previous, b);
        previous = b;
    }

    // activated comes from the user's choice and not from setCurrentIndex or new rows, so the
    // loading code can move the selection without running these handlers again.
    connect(m_cboEmpresa, &QComboBox::activated, this, [this] { cboEmpresa_Click(); });
    connect(m_cboFuncionario, &QComboBox::activated, this, [this] { cboFuncionario_Click(); });
    connect(m_cmdPesquisar, &QPushButton::clicked, this, &frmGerenciadorXML::cmdPesquisar_Click);
    connect(m_cmdAtualizar, &QPushButton::clicked, this, &frmGerenciadorXML::cmdAtualizar_Click);
    connect(m_grid, &GradeLista::clicked, this, [this] { grdXML_Click(); });
    connect(m_grid, &GradeLista::doubleClicked, this, [this] { grdXML_DblClick(); });
    connect(m_cmdTransmitir, &QPushButton::clicked, this, &frmGerenciadorXML::cmdTransmitir_Click);
    connect(m_cmdTransmitirTodos, &QPushButton::clicked, this, &frmGerenciadorXML::cmdTransmitirTodos_Click);
    connect(m_cmdConsultarRecibo, &QPushButton::clicked, this, &frmGerenciadorXML::cmdConsultarRecibo_Click);
    connect(m_cmdVisualizar, &QPushButton::clicked, this, &frmGerenciadorXML::cmdVisualizar_Click);
    connect(m_cmdRetornoXML, &QPushButton::clicked, this, &frmGerenciadorXML::cmdRetornoXML_Click);
    connect(m_cmdExportarXML, &QPushButton::clicked, this, &frmGerenciadorXML::cmdExportarXML_Click);
    connect(m_cmdExcluir, &QPushButton::clicked, this, &frmGerenciadorXML::cmdExcluir_Click);
    connect(m_tmrStatus, &QTimer::timeout, this, &frmGerenciadorXML::tmrStatus_Timer);

    // Form_Load.
    CarregaIconesBotoes();
    const QDate hoje = Clock::today();
    // The period is the current month. One month on and one day back gives its last day whatever
    // its length: from 1 February it is the 28th, or the 29th in a leap year.
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    m_mebDataDe->setText(BrFormat::date(primeiro));
    m_mebDataAte->setText(BrFormat::date(primeiro.addMonths(1).addDays(-1)));
    // The company filter is loaded first, because the employee query depends on CodEmpresaFiltro.
    CarregaEmpresasFiltro();
    CarregaFuncionariosFiltro();
    CarregaComboStatus();
    // The lower frame keeps its 7190 - 1080 = 6110 twips, and the window grows by what the caption
    // added to the upper one.
    resize(pixels(frameWidth), pixels(DesignHeight - Frame1Height + m_frame1Height));
    ConfiguraGridXML();
    // Started whether or not an event is waiting: the first tick that finds none stops it, and
    // ligaTimer starts it again after a successful sending.
    m_tmrStatus->start();

    // The window sees every key before the control that has the focus, so that Esc closes it from anywhere.
    const auto children = findChildren<QWidget *>();
    // Has to come after the last control is made, since findChildren returns those that exist now.
    // The date boxes already have this filter; Qt moves a filter installed twice instead of
    // calling it twice.
    for (QWidget *child : children)
        child->installEventFilter(this);
}

frmGerenciadorXML::~frmGerenciadorXML()
{
    // What is under way goes on and is recorded; only this window no longer hears of it.
    if (m_lote) {
        // Both callbacks captured this window, so a batch that outlives it must not be able to
        // call them.
        m_lote->aoAvancar = nullptr;
        m_lote->aoTerminar = nullptr;
    }
}

int frmGerenciadorXML::twips(int px) const
{
    return pixelsToTwips(px, logicalDpiX());
}

int frmGerenciadorXML::pixels(int tw) const
{
    return twipsToPixels(tw, logicalDpiX());
}

void frmGerenciadorXML::place(QWidget *w, int left, int top, int width, int height) const
{
    // All four values are in twips and are converted with this window's resolution. A width or
    // height below 0 becomes 0.
    w->setGeometry(pixels(left), pixels(top), pixels(std::max(width, 0)), pixels(std::max(height, 0)));
}

void frmGerenciadorXML::CarregaIconesBotoes()
{
    const std::pair<const char *, QPushButton *> images[] = {{"lupa.bmp", m_cmdPesquisar},
                                                             {"atualizar.bmp", m_cmdAtualizar}};
    for (const auto &[file, target] : images) {
        const QString path = ProgramFolder::file(QString::fromLatin1(file));
        // A picture that is missing, or that Qt cannot read, leaves the button with its caption
        // alone.
        if (!QFileInfo(path).isFile())
            continue;
        const QPixmap pixmap(path);
        if (!pixmap.isNull())
            target->setIcon(QIcon(pixmap));
    }
}

// ---- the filters ----

void frmGerenciadorXML::CarregaEmpresasFiltro()
{
    // Filling replaces the rows and with them the selection, so the chosen company is kept here
    // and selected again afterwards.
    const qint32 lembrado = CodEmpresaFiltro;
    try {
        m_cboEmpresa->fill(QStringLiteral("SELECT Codigo, Nome_Fantasia FROM Cadastro ORDER BY Nome_Fantasia"), {},
                           {{qint32(0), ExibirTodas}});
        m_empresasLidas = true;
    } catch (const AppError &e) {
        // An empty filter would pass for a clinic without companies: it says that it could not be read, its one
        // row standing for all companies, until "Atualizar" reads it again.
        m_empresasLidas = false;
        m_cboEmpresa->setRows({{qint32(0), EmpresasNaoLidas}});
        FormularioCadastro::MensagemErroDados(e);
    }
    m_cboEmpresa->setBoundValue(lembrado);
    CodEmpresaFiltro = lembrado;
}

void frmGerenciadorXML::CarregaFuncionariosFiltro()
{
    // Each entry is bound to the employee's code and company together: codes restart in every company.
    QList<BoundRowsModel::Row> rows{{QVariantList{qint32(0), qint32(0)}, ExibirTodos}};
    try {
        QVariantList params;
        QString sql = QStringLiteral("SELECT Cod_Func, Nome, Empresa FROM Cadastro_Funcionario");
        // 0 stands for all companies, and then the query has no condition.
        if (CodEmpresaFiltro > 0) {
            sql += QStringLiteral(" WHERE Empresa = ?");
            params << CodEmpresaFiltro;
        }
        QSqlQuery q = Database::run(sql + QStringLiteral(" ORDER BY Nome"), params);
        while (Database::next(q)) {
            const QVariant nome = Database::readValue(q, 1);
            // The pair tells employee 12 of company 3 from employee 12 of company 5, which the
            // bare code could not. A null name becomes an empty text, so the employee can still be
            // chosen.
            rows.append({QVariantList{qint32(Database::readValue(q, 0).toInt()), qint32(Database::readValue(q, 2).toInt())},
                         Values::isNull(nome) ? QString() : nome.toString()});
        }
        m_funcionariosLidos = true;
    } catch (const AppError &e) {
        // Part of the employees would pass for all of them: the filter says that it could not be read.
        m_funcionariosLidos = false;
        rows = {{QVariantList{qint32(0), qint32(0)}, FuncionariosNaoLidos}};
        FormularioCadastro::MensagemErroDados(e);
    }
    m_cboFuncionario->setRows(rows);
    m_cboFuncionario->setCurrentIndex(0);
    // The new list starts at its first entry, and both halves of the pair go back to 0 with it. An
    // employee left over from the previous company would otherwise still narrow the next search.
    CodFuncionarioFiltro = 0;
    EmpresaFuncionarioFiltro = 0;
}

void frmGerenciadorXML::CarregaComboStatus()
{
    m_cboStatus->clear();
    // The entry for all has to stay at index 0: filtroAtual sets a status only for an index above
    // 0, and then passes the caption itself as the status.
    m_cboStatus->addItems({StatusTodos, QStringLiteral("Gerado"), QStringLiteral("Transmitido"),
                           QStringLiteral("Processado"), QStringLiteral("Erro")});
    m_cboStatus->setCurrentIndex(0);
}

// Choosing a company reloads the employees, whose list depends on it, and thereby drops the chosen
// employee. The grid is left as it is until the operator asks for the search.
void frmGerenciadorXML::cboEmpresa_Click()
{
    const QVariant code = m_cboEmpresa->boundValue();
    CodEmpresaFiltro = Values::isNull(code) ? 0 : code.toInt();
    CodFuncionarioFiltro = 0;
    CarregaFuncionariosFiltro();
}

void frmGerenciadorXML::cboFuncionario_Click()
{
    // A value that is no list turns into an empty one, for which value() returns a null variant
    // and toInt() gives 0. Nothing bound therefore means all employees, without a test of the
    // size.
    const QVariantList pair = m_cboFuncionario->boundValue().toList();
    CodFuncionarioFiltro = pair.value(0).toInt();
    EmpresaFuncionarioFiltro = pair.value(1).toInt();
}

FiltroEventosXML frmGerenciadorXML::filtroAtual() const
{
    FiltroEventosXML filtro;
    filtro.codEmpresa = CodEmpresaFiltro;
    filtro.codFuncionario = CodFuncionarioFiltro;
    filtro.empresaDoFuncionario = EmpresaFuncionarioFiltro;
    // displayText() keeps the mask's separators and blanks, so each digit stays in its place: a
    // box where just the day was typed still gives 10 characters.
    filtro.dataDe = m_mebDataDe->displayText();
    filtro.dataAte = m_mebDataAte->displayText();
    if (m_cboStatus->currentIndex() > 0)
        filtro.status = m_cboStatus->currentText();
    return filtro;
}

// ---- the list ----

void frmGerenciadorXML::ConfiguraGridXML()
{
    // The titles stand in the order of Coluna, and the seven numbers after them, one for each
    // title, add up to 100. A new column needs a place in all three, and in the cells filled by
    // CarregaXMLs.
    m_grid->configura({QStringLiteral("Empresa"), QStringLiteral("Funcionário"), QStringLiteral("Data Geração"),
                       QStringLiteral("Evento"), QStringLiteral("Status"), QStringLiteral("Protocolo"),
                       QStringLiteral("Recibo")},
                      {15, 17, 13, 7, 10, 8, 30}, 300);
    // The cell holds the QDateTime and becomes text when shown. As text, 02/05 would sort before
    // 10/04 of the same year.
    m_grid->grade()->setFormatter(ColDataGeracao, momentoCell);
    AjustaColunasGridXML();
}

void frmGerenciadorXML::AjustaColunasGridXML()
{
    m_grid->ajustaColunas();
}

// Reads the list again with the current filters. Interrupted sendings are closed first, so that
// the read already finds their new state. The grid is hidden while it is set up and filled, and
// gets its visibility and focus back at the end, after a failure too.
void frmGerenciadorXML::CarregaXMLs()
{
    // A row left "Enviando" by a run that ended mid-exchange is shown as the error it is.
    modESocialTransmissao::EncerraEnviosInterrompidos();
    // Both are read before the grid is hidden, as hiding takes the focus away. isVisibleTo asks
    // whether the grid would show along with this window, so a load made before the window appears
    // does not leave the grid hidden for good.
    const bool tinhaFoco = m_grid->hasFocus();
    const bool visivel = m_grid->isVisibleTo(this);
    m_grid->setVisible(false);
    ConfiguraGridXML();
    // The events go straight from the query into the grid's rows, in one read.
    const FiltroEventosXML filtro = filtroAtual();
    // The exception is caught inside the callback and kept here, so that it does not cross the
    // grid's filling code. The message box opens once the filling has returned.
    std::optional<AppError> falha;
    m_grid->preencheLendo([&filtro, &falha](GradeListaModel &model, int) {
        try {
            // A row's cells, filled in the same places row after row.
            QVariant celulas[7];
            leEventosXML(filtro, [&model, &celulas](const EventoXML &e) {
                // A row stored without its moment still shows the one its key carries; it sorts with the rows
                // that have none.
                const QDateTime momento = e.dataGeracao.isValid() ? e.dataGeracao : modESocial::DataDoIdEvento(e.idEvento);
                // celulas[n] belongs to column n + 1 of Coluna: celulas[4] is ColStatus, which is
                // 5. The array is reused, so each row has to assign all seven cells.
                celulas[0] = e.empresaNome;
                celulas[1] = e.funcionarioNome;
                celulas[2] = momento.isValid() ? QVariant(momento) : QVariant();
                celulas[3] = e.tipoEvento;
                celulas[4] = e.status;
                celulas[5] = e.protocolo;
                // The last column has three cases: the receipt, a note of waiting for an event
                // that was transmitted and has none yet, or nothing. The empty text must be
                // assigned as well, or the receipt of the previous row would appear here.
                if (!e.recibo.trimmed().isEmpty())
                    celulas[6] = e.recibo;
                else if (e.status.trimmed() == QLatin1String("Transmitido"))
                    celulas[6] = AguardandoRetorno;
                else
                    celulas[6] = QString();
                // The id becomes the key of the row. The commands read it back from there and take
                // the table from the event column, so the two belong together.
                model.adiciona(celulas, 7, e.id);
            });
        } catch (const AppError &e) {
            falha = e;
        }
        return false;
    });
    // A list that cannot be read is no empty list, nor the part of it read before the failure: its one row
    // says so.
    if (falha) {
        FormularioCadastro::MensagemErroDados(*falha);
        m_grid->preencheNaoLida(XMLsNaoLidos);
    }
    m_grid->setVisible(visivel);
    // The focus returns to the grid only if it was there before: a reload after a poll must not
    // pull it out of a filter in which the operator is typing.
    if (tinhaFoco && visivel)
        m_grid->setFocus(Qt::OtherFocusReason);
    m_grid->viewport()->update();
}

void frmGerenciadorXML::grdXML_Click()
{
    m_grid->clique();
}

void frmGerenciadorXML::grdXML_DblClick()
{
    cmdVisualizar_Click();
}

// The inverse of TabelaDoEvento, found by trying its codes one after the other, so the pairs are
// written down once. Acidente_Trabalho gives S-2210. ASO, like a name that matches none, gives
// S-2220.
QString frmGerenciadorXML::CodigoDaTabela(const QString &tabela)
{
    for (const char *codigo : {"S-2221", "S-2210", "S-2190", "S-1000"})
        if (TabelaDoEvento(QString::fromLatin1(codigo)) == tabela)
            return QString::fromLatin1(codigo);
    return QStringLiteral("S-2220");
}

// Turns a grid row, counted from 1 below the header, into a request to send. Id and table are
// copied now, so a later reload or another selection does not change what is sent.
modESocialTransmissao::Operacao frmGerenciadorXML::envioDaLinha(int linha) const
{
    modESocialTransmissao::Operacao envio;
    envio.id = qint32(m_grid->chave(linha));
    envio.tabela = TabelaDoEvento(m_grid->texto(linha, ColEvento));
    // As the operator saw it: a row sent meanwhile by another workstation is not sent again.
    envio.conferirLido = true;
    envio.statusLido = m_grid->texto(linha, ColStatus);
    envio.protocoloLido = m_grid->texto(linha, ColProtocolo);
    return envio;
}

// Blanks around the code are ignored. A code without a branch here, S-2220 and an empty cell
// included, leads to ASO. A new kind of event needs its branch here and its code in
// CodigoDaTabela.
QString frmGerenciadorXML::TabelaDoEvento(const QString &codigo)
{
    const QString c = codigo.trimmed();
    if (c == QLatin1String("S-2221"))
        return QStringLiteral("Exame_Toxicologico");
    if (c == QLatin1String("S-2210"))
        return QStringLiteral("Acidente_Trabalho");
    if (c == QLatin1String("S-2190"))
        return QStringLiteral("Registro_Preliminar");
    if (c == QLatin1String("S-1000"))
        return QStringLiteral("Registro_InfoEmpregador");
    return QStringLiteral("ASO");
}

// Gives the key of the current row, or 0 when there is none. linhas() counts the header as row 0,
// so fewer than 2 rows means no data, and the first row of data is 1.
qint32 frmGerenciadorXML::IdSelecionado() const
{
    const int linha = m_grid->linhaAtual();
    if (m_grid->linhas() < 2 || linha < 1)
        return 0;
    return qint32(m_grid->chave(linha));
}

// Answers ASO when nothing is selected, which is also a real answer. The commands therefore test
// the id from IdSelecionado before they use this table.
QString frmGerenciadorXML::LinhaSelecionada() const
{
    const int linha = m_grid->linhaAtual();
    if (m_grid->linhas() < 2 || linha < 1)
        return QStringLiteral("ASO");
    return TabelaDoEvento(m_grid->texto(linha, ColEvento));
}

// Makes the company and employee text for the viewer's title. An unknown table, a missing row or a
// failed read gives an empty text, so the viewer still opens, with a shorter title.
QString frmGerenciadorXML::DescricaoRegistro(const QString &tabela, qint32 id)
{
    try {
        const auto texto = [](const QVariant &v) { return Values::isNull(v) ? QString() : v.toString(); };
        // An ASO row carries both names itself, so it needs no join.
        if (tabela == QLatin1String("ASO")) {
            QSqlQuery q = Database::run(QStringLiteral("SELECT empresa_nome, funcionario_nome FROM ASO WHERE id = ?"), {id});
            if (!Database::next(q))
                return QString();
            return texto(Database::readValue(q, 0)) + QStringLiteral(" / ") + texto(Database::readValue(q, 1));
        }
        if (tabela == QLatin1String("Registro_InfoEmpregador")) {
            QSqlQuery q = Database::run(QStringLiteral("SELECT c.Razao_Social FROM Registro_InfoEmpregador t "
                                                       "INNER JOIN Cadastro c ON t.empresa_codigo = c.Codigo WHERE t.id = ?"),
                                        {id});
            if (!Database::next(q))
                return QString();
            return texto(Database::readValue(q, 0)) + QStringLiteral(" (S-1000 - empregador)");
        }
        // The name goes into the statement as text, so it has to be one of these three before the
        // query below is built.
        if (tabela != QLatin1String("Exame_Toxicologico") && tabela != QLatin1String("Acidente_Trabalho")
            && tabela != QLatin1String("Registro_Preliminar"))
            return QString();
        // The employee is joined by code and company together. By code alone, a record of employee
        // 12 would match the employees numbered 12 in other companies too, and the first row read
        // could name the wrong person.
        QSqlQuery q = Database::run(QStringLiteral("SELECT c.Razao_Social, f.Nome FROM %1 t "
                                                   "INNER JOIN Cadastro c ON t.empresa_codigo = c.Codigo "
                                                   "INNER JOIN Cadastro_Funcionario f ON t.funcionario_codigo = f.Cod_Func "
                                                   "AND t.empresa_codigo = f.Empresa WHERE t.id = ?")
                                        .arg(tabela),
                                    {id});
        if (!Database::next(q))
            return QString();
        return texto(Database::readValue(q, 0)) + QStringLiteral(" / ") + texto(Database::readValue(q, 1));
    } catch (const AppError &) {
        return QString();
    }
}

// S-2220 with id 57 gives eSocial_S2220_57.xml, a proposal that the operator may change in the
// dialog.
QString frmGerenciadorXML::NomeExportacao(const QString &codigoEvento, qint32 id)
{
    return QStringLiteral("eSocial_") + QString(codigoEvento).remove(QLatin1Char('-')) + QLatin1Char('_')
           + QString::number(id) + QStringLiteral(".xml");
}

// False means that the table is not one of the five or that the row no longer exists. A row whose
// column is null gives true with an empty text, so callers can tell a missing record from one
// without that XML.
bool frmGerenciadorXML::leTextoDoRegistro(const QString &tabela, const QString &coluna, qint32 id, QString &texto)
{
    texto.clear();
    try {
        // Only the five event tables and the two text columns ever go into the statement.
        if (!TabelasDeEvento.contains(tabela))
            return false;
        QSqlQuery q = Database::run(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(coluna, tabela), {id});
        if (!Database::next(q))
            return false;
        const QVariant v = Database::readValue(q, 0);
        texto = Values::isNull(v) ? QString() : v.toString();
    } catch (const AppError &) {
        texto.clear();
    }
    return true;
}

// ---- the commands ----

void frmGerenciadorXML::leFiltrosNaoLidos()
{
    // Companies come before employees, as in the constructor. A filter that was read well is not
    // read again, because reloading the employees would lose the chosen one.
    if (!m_empresasLidas)
        CarregaEmpresasFiltro();
    if (!m_funcionariosLidos)
        CarregaFuncionariosFiltro();
}

void frmGerenciadorXML::cmdPesquisar_Click()
{
    Comando comando(this);
    leFiltrosNaoLidos();
    CarregaXMLs();
}

// Opens every filter and lists again. The date boxes end up empty, so the list is no longer held
// to the current month that the window starts with.
void frmGerenciadorXML::cmdAtualizar_Click()
{
    Comando comando(this);
    if (!m_empresasLidas)
        CarregaEmpresasFiltro();
    m_cboEmpresa->setBoundValue(qint32(0));
    CodEmpresaFiltro = 0;
    // Has to follow the reset of the company code, which the query uses. As it runs in any case,
    // it also makes up for an employee read that failed earlier.
    CarregaFuncionariosFiltro();
    m_mebDataDe->clear();
    m_mebDataAte->clear();
    m_cboStatus->setCurrentIndex(0);
    CarregaXMLs();
}

void frmGerenciadorXML::ligaTimer()
{
    // Switching it on while it runs must not put its next tick off.
    if (!m_tmrStatus->isActive())
        m_tmrStatus->start();
}

// Starts a batch and keeps the three buttons that could start another disabled until it ends.
// comando tells a batch of the operator from one of the timer: the first shows the wait cursor,
// and a tick due during it is run later instead of dropped. The caller has to check that m_lote is
// null, since it is replaced here without a test.
void frmGerenciadorXML::iniciaLote(QList<modESocialTransmissao::Operacao> operacoes, bool paraNaFalhaGeral,
                                   bool comando, const QString &verbo,
                                   std::function<void(const QList<modESocialTransmissao::Operacao> &)> conclusao)
{
    auto *lote = new modESocialTransmissao::Lote(std::move(operacoes), paraNaFalhaGeral);
    // Set before iniciar(), because aoTerminar clears it: set afterwards, it would point to a
    // finished batch if that one had ended within the call.
    m_lote = lote;
    m_loteDeComando = comando;
    for (QPushButton *b : {m_cmdTransmitir, m_cmdTransmitirTodos, m_cmdConsultarRecibo})
        b->setEnabled(false);
    if (comando)
        setCursor(Qt::WaitCursor);
    lote->aoAvancar = [this, verbo](int feitas, int total) {
        // One more than the finished ones names the operation in progress: with 2 of 5 done the
        // label reads "Transmitindo 3 de 5…".
        m_lblProgresso->setText(QStringLiteral("%1 %2 de %3…").arg(verbo).arg(feitas + 1).arg(total));
        m_lblProgresso->show();
    };
    lote->aoTerminar = [this, conclusao, lote](const QList<modESocialTransmissao::Operacao> &feitas) {
        // Cleared before the conclusion is run or stored, since depoisDosComandos lets a held tick
        // start a batch only while this is null.
        m_lote = nullptr;
        unsetCursor();
        m_lblProgresso->hide();
        for (QPushButton *b : {m_cmdTransmitir, m_cmdTransmitirTodos, m_cmdConsultarRecibo})
            b->setEnabled(true);
        // Stopped because the program is ending: its outcome is in the rows, and nobody is left to be told.
        if (lote->naSaida())
            return;
        // Stored instead of called, because a command may still have a message box or the viewer
        // open. The list of results is captured by value, as it has to outlast this callback. The
        // conclusion has a Comando of its own, so a tick during its message box is held as well.
        m_conclusaoAdiada = [this, conclusao, feitas] {
            Comando comando(this);
            conclusao(feitas);
        };
        // If a command is open, its Comando calls this when the count falls to 0.
        if (m_comandos == 0)
            depoisDosComandos();
    };
    lote->iniciar();
}

void frmGerenciadorXML::depoisDosComandos()
{
    if (m_conclusaoAdiada) {
        // Its own command ends by coming back here for a held tick.
        const std::function<void()> conclusao = std::move(m_conclusaoAdiada);
        // A moved-from std::function has an unspecified content, so it is emptied explicitly. This
        // must precede the call: the conclusion's Comando re-enters this method when it ends and
        // would otherwise find the same conclusion again.
        m_conclusaoAdiada = nullptr;
        conclusao();
        return;
    }
    // While a batch runs the tick stays held, and the end of that batch leads here again. The flag
    // is lowered first, so that the tick may be held anew.
    if (m_tickAdiado && !m_lote) {
        m_tickAdiado = false;
        tmrStatus_Timer();
    }
}

void frmGerenciadorXML::cmdTransmitir_Click()
{
    Comando comando(this);
    // Tested once, before the questions. That is enough, because ticks are held while this command
    // counts as running, so the timer cannot start a batch behind an open message box.
    if (m_lote)
        return;
    const qint32 id = IdSelecionado();
    const QString tabela = LinhaSelecionada();
    if (id == 0) {
        msgBox(SelecioneLinha, MsgButtons::Ok, MsgIcon::Exclamation, Atencao);
        return;
    }
    const int linha = m_grid->linhaAtual();
    // Taken before the questions, so the status and protocol to be compared are the ones that the
    // operator saw when pressing the button.
    modESocialTransmissao::Operacao envio = envioDaLinha(linha);
    // Another workstation may be sending it, or may have been cut off while it did: the service may hold it
    // already, so it is not sent again unasked.
    switch (modESocialTransmissao::SituacaoParaEnvio(tabela, id)) {
    case modESocialTransmissao::SituacaoEnvio::EmEnvio:
        msgBox(modESocialTransmissao::TextoEventoEmEnvio(), MsgButtons::Ok, MsgIcon::Information, TituloESocial);
        CarregaXMLs();
        return;
    case modESocialTransmissao::SituacaoEnvio::Interrompida:
        if (msgBox(modESocialTransmissao::PerguntaInterrompida, MsgButtons::YesNoDefaultNo, MsgIcon::Question, Confirmacao)
            != MsgResult::Yes)
            return;
        // Set after an explicit yes and for this row alone. cmdTransmitirTodos leaves it unset and
        // reports such rows as not sent again.
        envio.reenviarInterrompida = true;
        break;
    default:
        if (msgBox(QStringLiteral("Confirma a transmissão deste XML ao eSocial?"), MsgButtons::YesNo, MsgIcon::Question,
                   Confirmacao)
            != MsgResult::Yes)
            return;
    }
    // The conclusion runs after this method has returned, even if the batch ends at once, because
    // the command still counts as running until then. It therefore captures the window and none of
    // the locals. The list holds one operation, so first() is the one sent.
    iniciaLote({envio}, false, true, QStringLiteral("Transmitindo"),
               [this](const QList<modESocialTransmissao::Operacao> &feitas) {
                   const modESocialTransmissao::Operacao &o = feitas.first();
                   if (o.resultado) {
                       msgBox(QStringLiteral("Transmitido com sucesso!\n") + o.mensagem, MsgButtons::Ok,
                              MsgIcon::Information, TituloESocial);
                       // The event now waits for its receipt, and the poll may have stopped itself
                       // when nothing was waiting.
                       ligaTimer();
                   } else if (o.recusa != modESocialTransmissao::Operacao::Recusa::Nenhuma) {
                       // Not taken: nothing was sent, and nothing failed.
                       msgBox(o.mensagem, MsgButtons::Ok, MsgIcon::Information, TituloESocial);
                   } else {
                       // The box already says what failed: the message does not say it twice.
                       QString causa = o.mensagem;
                       const QString prefixo = QStringLiteral("Falha ao transmitir: ");
                       if (causa.startsWith(prefixo))
                           causa = causa.mid(prefixo.size());
                       msgBox(QStringLiteral("Falha ao transmitir:\n") + causa, MsgButtons::Ok, MsgIcon::Critical,
                              TituloESocial);
                   }
                   CarregaXMLs();
               });
}

void frmGerenciadorXML::cmdTransmitirTodos_Click()
{
    Comando comando(this);
    if (m_lote)
        return;
    if (msgBox(QStringLiteral("Confirma a transmissão de TODOS os XMLs listados (status 'Gerado' ou 'Erro') ao eSocial?"),
               MsgButtons::YesNo, MsgIcon::Question, Confirmacao)
        != MsgResult::Yes)
        return;
    // The rows as they were listed when the command started.
    QList<modESocialTransmissao::Operacao> envios;
    // Row 0 is the header, so the data runs from 1 to linhas() - 1. Rows are taken by the status
    // displayed, whether selected or not.
    for (int linha = 1; linha < m_grid->linhas(); ++linha) {
        const QString status = m_grid->texto(linha, ColStatus);
        if (status != QLatin1String("Gerado") && status != QLatin1String("Erro"))
            continue;
        if (m_grid->chave(linha) <= 0)
            continue;
        envios.append(envioDaLinha(linha));
    }
    // Sorts the results into attempts, rows taken by another workstation and interrupted rows; the
    // last two do not count as attempts. Of 10 results with 2 taken elsewhere, 1 interrupted and 5
    // successes, tentativas is 7 and falhas is 2. An empty list gets a message of its own.
    const auto relatorio = [this](const QList<modESocialTransmissao::Operacao> &feitas) {
        using Recusa = modESocialTransmissao::Operacao::Recusa;
        int tentativas = 0, sucessos = 0, deOutraEstacao = 0, interrompidas = 0;
        QStringList naoGravados;
        for (const modESocialTransmissao::Operacao &o : feitas) {
            if (o.recusa == Recusa::EmEnvio || o.recusa == Recusa::JaTransmitido) {
                ++deOutraEstacao;
                continue;
            }
            if (o.recusa == Recusa::Interrompida) {
                ++interrompidas;
                continue;
            }
            ++tentativas;
            if (o.resultado)
                ++sucessos;
            // Listed in addition to being counted above, with code, id and resposta1, so that the
            // operator can note down what the row did not receive.
            if (o.protocoloNaoGravado)
                naoGravados << QStringLiteral("%1 nº %2: %3").arg(CodigoDaTabela(o.tabela)).arg(o.id).arg(o.resposta1);
        }
        const int falhas = tentativas - sucessos;
        if (!feitas.isEmpty()) {
            QString texto = QStringLiteral("Transmissão concluída:");
            if (tentativas > 0 || (deOutraEstacao == 0 && interrompidas == 0))
                texto += QStringLiteral("\n%1 de %2 transmitido(s) com sucesso.").arg(sucessos).arg(tentativas);
            if (falhas >= 1)
                texto += QStringLiteral("\n%1 com falha (veja o campo Status/Protocolo de cada um).").arg(falhas);
            // Taken by another workstation since the list was read: neither sent here nor failed.
            if (deOutraEstacao >= 1)
                texto += QStringLiteral("\n%1 já transmitido(s) por outra estação.").arg(deOutraEstacao);
            if (interrompidas >= 1)
                texto += QStringLiteral("\n%1 não reenviado(s): a transmissão anterior foi interrompida (use "
                                        "\"Transmitir\" em cada um).")
                             .arg(interrompidas);
            if (!naoGravados.isEmpty())
                texto += QStringLiteral("\nProtocolo(s) não gravado(s), pois o registro foi alterado ou excluído "
                                        "durante a transmissão; anote-os:\n")
                         + naoGravados.join(QLatin1Char('\n'));
            msgBox(texto, MsgButtons::Ok, MsgIcon::Information, TituloESocial);
            if (sucessos > 0)
                ligaTimer();
        } else {
            msgBox(QStringLiteral("Nenhum XML com status 'Gerado' ou 'Erro' encontrado na lista atual."),
                   MsgButtons::Ok, MsgIcon::Information, TituloESocial);
        }
        CarregaXMLs();
    };
    // With nothing to send no batch is started. The report is called directly, and its branch for
    // an empty list tells the operator and reloads the grid.
    if (envios.isEmpty()) {
        relatorio({});
        return;
    }
    iniciaLote(envios, false, true, QStringLiteral("Transmitindo"), relatorio);
}

void frmGerenciadorXML::cmdConsultarRecibo_Click()
{
    Comando comando(this);
    if (m_lote)
        return;
    const qint32 id = IdSelecionado();
    const QString tabela = LinhaSelecionada();
    if (id == 0) {
        msgBox(SelecioneLinha, MsgButtons::Ok, MsgIcon::Exclamation, Atencao);
        return;
    }
    modESocialTransmissao::Operacao consulta;
    consulta.tipo = modESocialTransmissao::Operacao::Tipo::Consulta;
    consulta.id = id;
    consulta.tabela = tabela;
    iniciaLote({consulta}, false, true, QStringLiteral("Consultando"),
               [this](const QList<modESocialTransmissao::Operacao> &feitas) {
                   const modESocialTransmissao::Operacao &o = feitas.first();
                   // There are three outcomes: a definitive answer, no answer yet, which an empty
                   // message tells, and a failure, whose message is shown. The list is read again
                   // after each of them.
                   if (o.resultado)
                       msgBox(QStringLiteral("Processamento definitivo recebido:\n") + o.mensagem, MsgButtons::Ok,
                              MsgIcon::Information, TituloESocial);
                   else if (o.mensagem.trimmed().isEmpty())
                       msgBox(QStringLiteral("Ainda sem retorno definitivo do eSocial - continua pendente. Tente "
                                             "novamente em alguns instantes."),
                              MsgButtons::Ok, MsgIcon::Information, TituloESocial);
                   else
                       msgBox(QStringLiteral("Não foi possível consultar:\n") + o.mensagem, MsgButtons::Ok,
                              MsgIcon::Exclamation, TituloESocial);
                   CarregaXMLs();
               });
}

void frmGerenciadorXML::cmdVisualizar_Click()
{
    Comando comando(this);
    const qint32 id = IdSelecionado();
    const QString tabela = LinhaSelecionada();
    // Nothing is said without a selection, because a double click on an empty grid comes here too.
    if (id <= 0)
        return;
    QString xml;
    if (!leTextoDoRegistro(tabela, QStringLiteral("xml_enviado"), id, xml)) {
        msgBox(QStringLiteral("XML não encontrado."), MsgButtons::Ok, MsgIcon::Exclamation, Atencao);
        return;
    }
    frmVisualizarXML viewer;
    viewer.vTitulo = QStringLiteral("XML (") + tabela + QStringLiteral(") - ") + DescricaoRegistro(tabela, id);
    viewer.vConteudoXML = xml;
    viewer.exec();
}

void frmGerenciadorXML::cmdRetornoXML_Click()
{
    Comando comando(this);
    const qint32 id = IdSelecionado();
    const QString tabela = LinhaSelecionada();
    if (id <= 0)
        return;
    QString retorno;
    if (!leTextoDoRegistro(tabela, QStringLiteral("xml_retorno"), id, retorno)) {
        msgBox(RegistroNaoEncontrado, MsgButtons::Ok, MsgIcon::Exclamation, Atencao);
        return;
    }
    // A null column arrives as an empty text, so this also covers a record for which no answer was
    // ever stored.
    if (retorno.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Ainda não há nenhum retorno do eSocial para este registro (nem de envio, nem de consulta)."),
               MsgButtons::Ok, MsgIcon::Information, TituloESocial);
        return;
    }
    frmVisualizarXML viewer;
    viewer.vTitulo = QStringLiteral("Retorno eSocial (") + tabela + QStringLiteral(") - ") + DescricaoRegistro(tabela, id);
    viewer.vConteudoXML = retorno;
    viewer.exec();
}

void frmGerenciadorXML::cmdExportarXML_Click()
{
    Comando comando(this);
    const int linha = m_grid->linhaAtual();
    const qint32 id = IdSelecionado();
    const QString tabela = LinhaSelecionada();
    if (id <= 0)
        return;
    const QString codigo = m_grid->texto(linha, ColEvento).trimmed();
    QString xml;
    if (!leTextoDoRegistro(tabela, QStringLiteral("xml_enviado"), id, xml)) {
        msgBox(RegistroNaoEncontrado, MsgButtons::Ok, MsgIcon::Exclamation, Atencao);
        return;
    }
    if (xml.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Este registro ainda não tem XML gerado."), MsgButtons::Ok, MsgIcon::Exclamation, Atencao);
        return;
    }
    const QString caminho = chooseFileToSave(this, QString(), NomeExportacao(codigo, id),
                                             QStringLiteral("Arquivo XML (*.xml);;Todos os arquivos (*.*)"));
    if (!caminho.isEmpty()) {
        // Written whole or not at all: a file left half written would pass for an event.
        QSaveFile arquivo(caminho);
        // The size written is compared with the encoded bytes and not with the length of the text,
        // since an accented letter takes more than one byte in UTF-8.
        const QByteArray bytes = (xml + QStringLiteral("\r\n")).toUtf8();
        // The chain stops at the first failure. After a short write commit() is not reached,
        // QSaveFile discards its temporary file, and a file that already had that name keeps its
        // content.
        const bool gravado = arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size() && arquivo.commit();
        if (gravado)
            msgBox(QStringLiteral("XML exportado com sucesso!\n\nArquivo: ") + QFileInfo(caminho).absoluteFilePath(),
                   MsgButtons::Ok, MsgIcon::Information, TituloESocial);
        else
            msgBox(QStringLiteral("Não foi possível gravar o arquivo:\n") + caminho, MsgButtons::Ok, MsgIcon::Critical,
                   QStringLiteral("Erro"));
    }
    // The file dialog may have moved the current folder; the database path is relative to the program's.
    QCoreApplication::processEvents();
    // Done after a cancelled dialog too, since browsing alone can change the current folder.
    QDir::setCurrent(ProgramFolder::path());
    QCoreApplication::processEvents();
}

// Empties the nine columns of ColunasDeRastreio with an UPDATE. The record itself is not deleted,
// whichever of the five tables it is in, and the list is read again so that the grid shows the
// result.
void frmGerenciadorXML::cmdExcluir_Click()
{
    Comando comando(this);
    const qint32 id = IdSelecionado();
    const QString tabela = LinhaSelecionada();
    if (id == 0) {
        msgBox(SelecioneLinha, MsgButtons::Ok, MsgIcon::Exclamation, Atencao);
        return;
    }
    // Clearing a row whose exchange runs would throw away the answer on its way (an accepted batch's
    // protocol): asked again after the question, since a "Transmitir Todos" may have reached it meanwhile.
    const auto emTroca = [&] {
        if (!modESocialTransmissao::EventoEmTroca(tabela, id))
            return false;
        msgBox(EmTroca, MsgButtons::Ok, MsgIcon::Information, Atencao);
        return true;
    };
    if (emTroca())
        return;
    if (msgBox(QStringLiteral("Deseja realmente excluir o XML selecionado?\nO exame (ASO) não será apagado - só os "
                              "dados do eSocial gerados para ele."),
               MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."))
        != MsgResult::Yes)
        return;
    if (emTroca())
        return;
    try {
        Database::run(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(tabela, QLatin1String(ColunasDeRastreio)), {id});
    } catch (const AppError &) {
        // Nothing is said; the list read again shows what the row holds.
    }
    CarregaXMLs();
}

// The grid's own calls count rows from 1, below the header, while model indexes count from 0: row
// 5 is index 4.
void frmGerenciadorXML::selecionaLinhaNoTopo(int linha)
{
    m_grid->setCurrentIndex(m_grid->grade()->index(linha - 1, 1));
    m_grid->selecionaLinha(linha);
    m_grid->scrollTo(m_grid->grade()->index(linha - 1, 1), QAbstractItemView::PositionAtTop);
}

// Opens every filter before reading, since the current month set in the constructor could hide the
// wanted record. If the id is not in the list, the list stays as loaded and no row is selected
// here.
void frmGerenciadorXML::AbreComFiltroASO(qint32 id)
{
    if (!m_empresasLidas)
        CarregaEmpresasFiltro();
    m_cboEmpresa->setBoundValue(qint32(0));
    CodEmpresaFiltro = 0;
    CarregaFuncionariosFiltro();
    m_mebDataDe->clear();
    m_mebDataAte->clear();
    m_cboStatus->setCurrentIndex(0);
    CarregaXMLs();
    // The caller opened the window a moment ago: its first activation must not load the list once more.
    m_listaCarregada = true;
    const GradeListaModel *grade = m_grid->grade();
    for (int r = 0; r < grade->linhasLidas(); ++r) {
        if (grade->key(r) == id) {
            selecionaLinhaNoTopo(r + 1);
            return;
        }
    }
}

// ---- the status poll ----

void frmGerenciadorXML::tmrStatus_Timer()
{
    if (WorkInFlight::leaving())
        return;  // the program is ending: no exchange starts now
    // A flag is enough: several ticks that fall due during a long command are made up for by one,
    // since a single tick asks about every waiting event.
    if (m_comandos > 0) {
        m_tickAdiado = true;
        return;
    }
    // One tick at a time; a tick due during a command's transmission runs after it.
    if (m_lote) {
        // A tick that meets the poll's own batch is dropped, because that batch is asking already
        // and the next interval comes by itself.
        if (m_loteDeComando)
            m_tickAdiado = true;
        return;
    }
    QList<modESocialTransmissao::Operacao> consultas;
    for (const QString &tabela : TabelasConsultadas) {
        try {
            QSqlQuery q = Database::run(QStringLiteral("SELECT id FROM %1 WHERE status_esocial = ? ORDER BY id").arg(tabela),
                                        {QStringLiteral("Transmitido")});
            while (Database::next(q)) {
                modESocialTransmissao::Operacao consulta;
                consulta.tipo = modESocialTransmissao::Operacao::Tipo::Consulta;
                consulta.id = qint32(Database::readValue(q, 0).toInt());
                consulta.tabela = tabela;
                consultas.append(consulta);
            }
        } catch (const AppError &) {
            continue;  // that table is passed over this time
        }
    }
    // With nothing to ask, the timer stops instead of querying the database at each interval.
    // ligaTimer starts it again after the next successful sending.
    if (consultas.isEmpty()) {
        m_tmrStatus->stop();
        return;
    }
    // An unreachable service costs one attempt: the rest wait for the next tick.
    iniciaLote(consultas, true, false, QStringLiteral("Consultando o eSocial:"),
               [this](const QList<modESocialTransmissao::Operacao> &feitas) {
                   // The list is reloaded when at least one query brought a definitive answer. A
                   // poll without news leaves the grid, its selection and its scroll position
                   // alone.
                   if (std::any_of(feitas.cbegin(), feitas.cend(),
                                   [](const modESocialTransmissao::Operacao &o) { return o.resultado; }))
                       CarregaXMLs();
               });
}

// ---- activation, keys and size ----

void frmGerenciadorXML::Form_Activate()
{
    if (m_listaCarregada)
        return;
    // Raised before the load, because a message box or processEvents() can let another activation
    // in while the first is still working, and it would load the list a second time.
    m_listaCarregada = true;
    CarregaXMLs();
    // Lets queued events of the opening window run first, so that the focus given to the grid
    // below comes after them.
    QCoreApplication::processEvents();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void frmGerenciadorXML::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag limits this to the first showing: a window that the operator has restored to a
    // smaller size is not maximized again when it is shown later.
    if (m_maximizado)
        return;
    m_maximizado = true;
    // The window opens maximized; its frame is being shown right now, so it is maximized just after.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        QTimer::singleShot(0, sub, [sub] { sub->showMaximized(); });
}

// As a child of the main window this widget sits inside a QMdiSubWindow, which has to close
// together with it. Without such a parent the widget is closed directly.
void frmGerenciadorXML::fechaJanela()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// Sees the events of every child before the child does. Returning true consumes a key, so the
// control with the focus does not act on it as well, while other events go on to their control.
bool frmGerenciadorXML::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *widget = qobject_cast<QWidget *>(watched);
        // The comparison of windows leaves Esc to what opens as a window of its own, such as the
        // drop-down list of a combo box: there it closes the list and not this window.
        if (key == Qt::Key_Escape && widget && widget->window() == window()) {
            fechaJanela();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == m_mebDataDe || watched == m_mebDataAte)) {
            cmdPesquisar_Click();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && (watched == m_mebDataDe || watched == m_mebDataAte)) {
        // Deferred: the mouse press that gave the focus would clear an immediate selection.
        QTimer::singleShot(0, static_cast<QLineEdit *>(watched), &QLineEdit::selectAll);
    }
    return QWidget::eventFilter(watched, event);
}

void frmGerenciadorXML::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmGerenciadorXML::Form_Resize()
{
    // A resize that arrives before the constructor has made the grid finds nothing to lay out.
    if (!m_grid)
        return;
    const int innerWidth = twips(width());
    const int innerHeight = twips(height());
    // A smaller window keeps its last layout.
    if (innerWidth < 3000 || innerHeight < 2000)
        return;
    place(m_frame1, 0, 0, innerWidth, m_frame1Height);
    const int frame2Height = innerHeight - m_frame1Height;
    place(m_frame2, 0, m_frame1Height, innerWidth, frame2Height);
    // With 12000 twips inside and commands 1500 wide, the buttons start at 12000 - 1500 - 150 =
    // 10350, and the grid gets 10350 - 120 - 150 = 10080.
    const int buttonsLeft = innerWidth - m_commandWidth - 150;
    QPushButton *const commands[] = {m_cmdTransmitir, m_cmdTransmitirTodos, m_cmdConsultarRecibo, m_cmdVisualizar,
                                     m_cmdRetornoXML, m_cmdExportarXML, m_cmdExcluir};
    // The buttons keep the height and the row given in the constructor and move sideways only, to
    // stay at the right edge.
    for (QPushButton *b : commands)
        b->move(pixels(buttonsLeft), b->y());
    m_lblProgresso->move(pixels(buttonsLeft), m_lblProgresso->y());
    place(m_grid, GridLeft, GridTop, buttonsLeft - GridLeft - 150, frame2Height - GridTop - 150);
    // Comes last, because the columns share out the width that the grid has just been given.
    AjustaColunasGridXML();
}

// Has to run before the window is asked for by this name, since an unregistered name gives no
// window. The factory makes it without a parent and leaves it to the caller to put it in its
// place.
void registerGerenciadorXMLWindow()
{
    WindowRegistry::registerWindow(QStringLiteral("frmGerenciadorXML"), []() -> QWidget * { return new frmGerenciadorXML; });
}

} // namespace talvora
