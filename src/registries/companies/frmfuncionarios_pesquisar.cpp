#include "registries/companies/frmfuncionarios_pesquisar.h"

#include "common/activation.h"
#include "common/boundchooser.h"
#include "common/formulariocadastro.h"
#include "common/gradelista.h"
#include "common/windowcalls.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"
#include "platform/units.h"
#include "platform/values.h"
#include "registries/companies/employeeguard.h"
#include "shell/menucommands.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPixmap>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

// The pictures are compiled into this static library; the linker keeps them only when something refers to
// their initialiser.
static void initCompaniesResources()
{
    Q_INIT_RESOURCE(companies);
}

namespace talvora {

namespace {

// Design sizes in twips.
constexpr int Frame1Height = 680;
constexpr int NameLeft = 8655;
constexpr int NovaEmpresaWidth = 1545;
constexpr int GridLeft = 120;
constexpr int GridTop = 360;
constexpr int PictureButton = 360;
constexpr int RecordButtonWidth = 1500;
constexpr int DesignWidth = 12000;
constexpr int DesignHeight = 7200;

// Column of the employee query.
enum Column { ColCodigo, ColNome, ColRazaoSocial, ColCpf, ColCelular, ColDataNasc, ColEmpresa };

// Grid columns that the browser reads back.
constexpr int GridCodigo = 1;
constexpr int GridNome = 2;
constexpr int GridEmpresa = 3;  // holds the company's code, shown as its name

QString dateCell(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return BrFormat::date(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return BrFormat::date(v.toDateTime().date());
    return QString();
}

// A code as a plain number, without leading zeros.
QString codeCell(const QVariant &v)
{
    if (Values::isNull(v))
        return QString();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? QString::number(n) : v.toString();
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmFuncionarios_Pesquisar::frmFuncionarios_Pesquisar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFuncionarios_Pesquisar"));
    setWindowTitle(QStringLiteral("Funcionários"));
    m_activation = new ActivationWatcher(this, [this] { Form_Activate(); });

    m_frame1 = new QGroupBox(QStringLiteral("Empresas"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame2 = new QGroupBox(QStringLiteral("Funcionários"), this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));

    m_cboEmpresa = new BoundChooser(m_frame1);
    m_cboEmpresa->setObjectName(QStringLiteral("cboEmpresa"));
    m_cboEmpresa->setMinimumContentsLength(10);
    m_cmdTodasEmpresas = button(QStringLiteral("cmdTodasEmpresas"), QStringLiteral("Todas"), m_frame1);
    m_cmdNovaEmpresa = button(QStringLiteral("cmdNovaEmpresa"), QStringLiteral("Cadastrar Empresa"), m_frame1);
    m_cmdAtualizar = button(QStringLiteral("cmdAtualizar"), QString(), m_frame1);
    m_cmdAtualizar->setToolTip(QStringLiteral("Atualizar"));
    m_txtPesquisaNome = new QLineEdit(m_frame1);
    m_txtPesquisaNome->setObjectName(QStringLiteral("txtPesquisaNome"));
    m_txtPesquisaNome->setToolTip(QStringLiteral("Pesquisar por nome do funcionário"));
    m_txtPesquisaNome->installEventFilter(this);
    m_cmdPesquisarFuncionario = button(QStringLiteral("cmdPesquisarFuncionario"), QString(), m_frame1);
    m_cmdPesquisarFuncionario->setToolTip(QStringLiteral("Pesquisar Funcionário"));

    m_grid = new GradeLista(m_frame2);
    m_grid->setObjectName(QStringLiteral("grdFuncionarios"));
    m_cmdCadastrarFuncionario = button(QStringLiteral("cmdCadastrarFuncionario"), QStringLiteral("&Novo"), m_frame2);
    m_cmdEditar = button(QStringLiteral("cmdEditar"), QStringLiteral("&Editar"), m_frame2);
    m_cmdExcluir = button(QStringLiteral("cmdExcluir"), QStringLiteral("&Excluir"), m_frame2);

    // This system's fonts are wider and its frame captions taller than the design's: the controls of the
    // top frame stand below its caption, and the new-company button is as wide as its caption needs, the
    // controls to its right moved along.
    m_titleShift = std::max(0, m_frame1->fontMetrics().height() + 2 - pixels(150));
    m_captionShift =
        std::max(0, twips(m_cmdNovaEmpresa->fontMetrics().horizontalAdvance(m_cmdNovaEmpresa->text()) + 16) - NovaEmpresaWidth);

    // The design positions; the entries that follow the size are set by Form_Resize.
    placeInFrame1(m_cboEmpresa, 150, 180, 5500, 315);
    placeInFrame1(m_cmdTodasEmpresas, 5750, 180, 700, 315);
    placeInFrame1(m_cmdNovaEmpresa, 6550, 180, NovaEmpresaWidth + m_captionShift, 330);
    placeInFrame1(m_cmdAtualizar, 8195 + m_captionShift, 150, PictureButton, PictureButton);
    placeInFrame1(m_txtPesquisaNome, NameLeft + m_captionShift, 180, 2000, 315);
    placeInFrame1(m_cmdPesquisarFuncionario, NameLeft + m_captionShift + 2100, 150, PictureButton, PictureButton);
    place(m_frame1, 0, 0, DesignWidth, Frame1Height);
    place(m_frame2, 0, Frame1Height, DesignWidth, DesignHeight - Frame1Height);
    place(m_grid, GridLeft, GridTop, 8000, 4000);
    place(m_cmdCadastrarFuncionario, 10000, 360, RecordButtonWidth, 390);
    place(m_cmdEditar, 10000, 870, RecordButtonWidth, 390);
    place(m_cmdExcluir, 10000, 1380, RecordButtonWidth, 390);

    setTabOrder(m_cboEmpresa, m_cmdTodasEmpresas);
    setTabOrder(m_cmdTodasEmpresas, m_cmdNovaEmpresa);
    setTabOrder(m_cmdNovaEmpresa, m_cmdAtualizar);
    setTabOrder(m_cmdAtualizar, m_txtPesquisaNome);
    setTabOrder(m_txtPesquisaNome, m_cmdPesquisarFuncionario);
    setTabOrder(m_cmdPesquisarFuncionario, m_grid);
    setTabOrder(m_grid, m_cmdCadastrarFuncionario);
    setTabOrder(m_cmdCadastrarFuncionario, m_cmdEditar);
    setTabOrder(m_cmdEditar, m_cmdExcluir);

    connect(m_cboEmpresa, &QComboBox::activated, this, [this] { cboEmpresa_Click(); });
    connect(m_cmdTodasEmpresas, &QPushButton::clicked, this, &frmFuncionarios_Pesquisar::cmdTodasEmpresas_Click);
    connect(m_cmdNovaEmpresa, &QPushButton::clicked, this, &frmFuncionarios_Pesquisar::cmdNovaEmpresa_Click);
    connect(m_cmdAtualizar, &QPushButton::clicked, this, &frmFuncionarios_Pesquisar::cmdAtualizar_Click);
    connect(m_cmdPesquisarFuncionario, &QPushButton::clicked, this, &frmFuncionarios_Pesquisar::cmdPesquisarFuncionario_Click);
    connect(m_grid, &GradeLista::clicked, this, [this] { grdFuncionarios_Click(); });
    connect(m_grid, &GradeLista::doubleClicked, this, [this] { grdFuncionarios_DblClick(); });
    connect(m_cmdCadastrarFuncionario, &QPushButton::clicked, this, &frmFuncionarios_Pesquisar::cmdCadastrarFuncionario_Click);
    connect(m_cmdEditar, &QPushButton::clicked, this, &frmFuncionarios_Pesquisar::cmdEditar_Click);
    connect(m_cmdExcluir, &QPushButton::clicked, this, &frmFuncionarios_Pesquisar::cmdExcluir_Click);

    // Form_Load.
    CarregaImagensBotoes();
    CarregaEmpresas();
    resize(pixels(DesignWidth), pixels(DesignHeight));
    Form_Resize();
    ConfiguraGridFuncionarios();
}

frmFuncionarios_Pesquisar::~frmFuncionarios_Pesquisar() = default;

int frmFuncionarios_Pesquisar::twips(int px) const
{
    return pixelsToTwips(px, logicalDpiX());
}

int frmFuncionarios_Pesquisar::pixels(int tw) const
{
    return twipsToPixels(tw, logicalDpiX());
}

void frmFuncionarios_Pesquisar::place(QWidget *w, int left, int top, int width, int height) const
{
    w->setGeometry(pixels(left), pixels(top), pixels(std::max(width, 0)), pixels(std::max(height, 0)));
}

void frmFuncionarios_Pesquisar::placeInFrame1(QWidget *w, int left, int top, int width, int height) const
{
    place(w, left, top, width, height);
    w->move(w->x(), w->y() + m_titleShift);
}

void frmFuncionarios_Pesquisar::CarregaImagensBotoes()
{
    struct Image
    {
        const char *file;
        QPushButton *button;
        const char *builtIn;  // the picture of a button that has no caption: it is never left blank
    };
    const Image images[] = {
        {"btn_novo.bmp", m_cmdCadastrarFuncionario, nullptr},
        {"btn_editar.bmp", m_cmdEditar, nullptr},
        {"btn_excluir.bmp", m_cmdExcluir, nullptr},
        {"lupa.bmp", m_cmdPesquisarFuncionario, ":/companies/lupa.png"},
        {"atualizar.bmp", m_cmdAtualizar, ":/companies/atualizar.png"},
    };
    initCompaniesResources();
    for (const Image &image : images) {
        const QString path = ProgramFolder::file(QString::fromLatin1(image.file));
        QPixmap pixmap;
        if (QFileInfo(path).isFile())
            pixmap.load(path);
        if (pixmap.isNull() && image.builtIn)
            pixmap.load(QString::fromLatin1(image.builtIn));
        if (pixmap.isNull())
            continue;
        image.button->setIcon(QIcon(pixmap));
        if (image.button->text().isEmpty())
            image.button->setIconSize(QSize(pixels(PictureButton) - 8, pixels(PictureButton) - 8));
    }
}

// ---- the company list ----

void frmFuncionarios_Pesquisar::CarregaEmpresas()
{
    const qint32 remembered = m_filtro;
    try {
        m_cboEmpresa->fill(QStringLiteral("SELECT Codigo, Nome_Fantasia FROM Cadastro ORDER BY Nome_Fantasia"), {},
                           {{qint32(0), ExibirTodas}});
        m_empresasLidas = true;
    } catch (const AppError &e) {
        // An empty filter would pass for a clinic without companies: it says that it could not be read, its one
        // row standing for all companies, until the list is read again.
        m_empresasLidas = false;
        m_cboEmpresa->setRows({{qint32(0), EmpresasNaoLidas}});
        FormularioCadastro::MensagemErroDados(e);
    }
    m_cboEmpresa->setBoundValue(remembered < 1 ? qint32(0) : remembered);
    m_filtro = remembered;
}

void frmFuncionarios_Pesquisar::AtualizaComboEmpresa(qint32 codEmpresa)
{
    CarregaEmpresas();
    if (codEmpresa <= 0)
        return;
    m_cboEmpresa->setBoundValue(codEmpresa);
    m_filtro = codEmpresa;
    CarregaFuncionarios();
}

void frmFuncionarios_Pesquisar::cboEmpresa_Click()
{
    const QVariant code = m_cboEmpresa->boundValue();
    m_filtro = Values::isNull(code) ? 0 : code.toInt();
    CarregaFuncionarios();
}

void frmFuncionarios_Pesquisar::cmdTodasEmpresas_Click()
{
    m_cboEmpresa->setBoundValue(qint32(0));
    m_filtro = 0;
    CarregaFuncionarios();
}

// ---- the employee list ----

QString frmFuncionarios_Pesquisar::consulta(bool porEmpresa, bool porNome, Trecho trecho, bool depois, bool acima)
{
    QString sql = QStringLiteral("SELECT f.Cod_Func, f.nome, c.Razao_Social, f.CPF, f.Celular, f.data_nasc, f.Empresa "
                                 "FROM Cadastro_Funcionario f INNER JOIN Cadastro c ON c.Codigo = f.Empresa WHERE ");
    QStringList conditions;
    if (porEmpresa)
        conditions << QStringLiteral("f.Empresa = ?");
    if (porNome)
        conditions << SqlDialect(Database::engine()).containsIgnoringCase(QStringLiteral("f.nome"));
    // Every row's place is unique (a name, then the company and the code, which are the key), so a slice
    // starts right next to the last row of the one before; the condition on the name alone lets the name's
    // index find that place. Upwards the same index is read backwards.
    const QString alem = acima ? QStringLiteral("<") : QStringLiteral(">");
    const QString sentido = acima ? QStringLiteral(" DESC") : QString();
    if (trecho == Trecho::SemNome) {
        conditions << QStringLiteral("f.nome IS NULL");
        if (depois)
            conditions << QStringLiteral("(f.Empresa %1 ? OR (f.Empresa = ? AND f.Cod_Func %1 ?))").arg(alem);
        sql += conditions.join(QStringLiteral(" AND "));
        return sql + QStringLiteral(" ORDER BY f.Empresa%1, f.Cod_Func%1 LIMIT ?").arg(sentido);
    }
    conditions << QStringLiteral("f.nome IS NOT NULL");
    if (depois)
        conditions << QStringLiteral("f.nome %1= ? AND (f.nome %1 ? OR f.Empresa %1 ? OR (f.Empresa = ? AND f.Cod_Func %1 ?))")
                          .arg(alem);
    sql += conditions.join(QStringLiteral(" AND "));
    return sql + QStringLiteral(" ORDER BY f.nome%1, f.Empresa%1, f.Cod_Func%1 LIMIT ?").arg(sentido);
}

// One list being read in one direction: its conditions and where its last slice ended.
struct frmFuncionarios_Pesquisar::Leitura
{
    qint32 filtro = 0;
    QString nome;
    bool acima = false;   // upwards, from a place in the list's middle
    Trecho trecho = Trecho::SemNome;
    bool depois = false;  // a row has been read in this part: the next slice starts next to it
    QString ultimoNome;
    qint32 ultimaEmpresa = 0;
    qint32 ultimoCodigo = 0;
};

bool frmFuncionarios_Pesquisar::leFatia(Leitura &leitura, GradeListaModel &model, int count)
{
    try {
        while (count > 0) {
            QVariantList params;
            if (leitura.filtro > 0)
                params << leitura.filtro;
            if (!leitura.nome.isEmpty())
                params << leitura.nome;
            if (leitura.depois) {
                if (leitura.trecho == Trecho::ComNome)
                    params << leitura.ultimoNome << leitura.ultimoNome;
                params << leitura.ultimaEmpresa << leitura.ultimaEmpresa << leitura.ultimoCodigo;
            }
            params << count;
            QSqlQuery q = Database::run(
                consulta(leitura.filtro > 0, !leitura.nome.isEmpty(), leitura.trecho, leitura.depois, leitura.acima), params);
            Database::Rows linhas(q);
            int lidas = 0;
            // The grid's cells of a row, read into the same places row after row; the last row read stays
            // there for the next slice's start.
            enum { Codigo, Nome, Empresa, Cpf, Celular, DataNasc, Celulas };
            QVariant celulas[Celulas];
            while (linhas.next()) {
                celulas[Codigo] = linhas.value(ColCodigo);
                celulas[Nome] = linhas.value(ColNome);
                celulas[Empresa] = linhas.value(ColEmpresa);
                const qint32 codEmpresa = celulas[Empresa].toInt();
                // The company's name is kept once per company, as this list first read it: the row holds its code.
                if (!m_razaoSocial.contains(codEmpresa))
                    m_razaoSocial.insert(codEmpresa, linhas.value(ColRazaoSocial).toString());
                celulas[Cpf] = linhas.value(ColCpf);
                celulas[Celular] = linhas.value(ColCelular);
                celulas[DataNasc] = linhas.value(ColDataNasc);
                model.adiciona(celulas, Celulas);
                ++lidas;
            }
            if (lidas > 0) {
                leitura.depois = true;
                leitura.ultimoNome = celulas[Nome].toString();
                leitura.ultimaEmpresa = celulas[Empresa].toInt();
                leitura.ultimoCodigo = celulas[Codigo].toInt();
            }
            count -= lidas;
            if (count <= 0)
                return true;
            // The nameless rows come first: downwards the named ones follow them, upwards they follow the
            // named ones.
            const Trecho ultimo = leitura.acima ? Trecho::SemNome : Trecho::ComNome;
            if (leitura.trecho == ultimo)
                return false;
            leitura.trecho = ultimo;
            leitura.depois = false;
        }
        return true;
    } catch (const AppError &e) {
        // Said once; the rows read so far stay, the list reads no further, and its last row says so.
        FormularioCadastro::MensagemErroDados(e);
        model.adicionaAviso(FuncionariosNaoLidos);
        return false;
    }
}

void frmFuncionarios_Pesquisar::ConfiguraGridFuncionarios()
{
    m_grid->configura({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Empresa"), QStringLiteral("CPF"),
                       QStringLiteral("Celular"), QStringLiteral("Data Nasc.")},
                      {6, 26, 26, 16, 15, 12}, 300);
    m_grid->grade()->setFormatter(GridCodigo, codeCell);
    m_grid->grade()->setFormatter(GridEmpresa, [this](const QVariant &codigo) {
        return Values::isNull(codigo) ? QString() : m_razaoSocial.value(codigo.toInt());
    });
    m_grid->grade()->setFormatter(6, dateCell);
    AjustaColunasGridFuncionarios();
}

void frmFuncionarios_Pesquisar::AjustaColunasGridFuncionarios()
{
    m_grid->ajustaColunas();
}

void frmFuncionarios_Pesquisar::CarregaFuncionarios()
{
    // A company filter that could not be read is read again with the list.
    if (!m_empresasLidas)
        CarregaEmpresas();
    const bool drawing = m_grid->updatesEnabled();
    m_grid->setUpdatesEnabled(false);
    ConfiguraGridFuncionarios();
    m_razaoSocial.clear();
    Leitura base;
    base.filtro = m_filtro;
    base.nome = m_txtPesquisaNome->text().trimmed();
    // Back from the employee that was opened here: that row, as saved, is current again, read from its own
    // place; otherwise the list is read from its start. Either way as the grid needs it: the rows on screen
    // now, the rest as the operator scrolls.
    const Aberto aberto = std::exchange(m_aberto, Aberto{});
    if (aberto.codFunc == 0 || !posicionaEm(aberto, base)) {
        auto leitura = std::make_shared<Leitura>(base);
        m_grid->preencheLendo([this, leitura](GradeListaModel &model, int count) { return leFatia(*leitura, model, count); });
    }
    m_grid->setUpdatesEnabled(drawing);
    // The employee window's refresher and the activation that follows its closing come in the same turn of
    // events: one read serves both.
    m_lidoAgora = true;
    QTimer::singleShot(0, this, [this] { m_lidoAgora = false; });
}

bool frmFuncionarios_Pesquisar::posicionaEm(const Aberto &aberto, const Leitura &base)
{
    // The employee's place as saved now: a new name moves it.
    QVariant nome;
    try {
        QSqlQuery q = Database::run(QStringLiteral("SELECT nome FROM Cadastro_Funcionario WHERE Empresa = ? AND Cod_Func = ?"),
                                    {aberto.codEmpresa, aberto.codFunc});
        if (!Database::next(q))
            return false;
        nome = Database::readValue(q, 0);
    } catch (const AppError &) {
        // The list is read from its start, which says what fails.
        return false;
    }
    auto acima = std::make_shared<Leitura>(base);
    acima->acima = true;
    acima->trecho = Values::isNull(nome) ? Trecho::SemNome : Trecho::ComNome;
    acima->depois = true;
    acima->ultimoNome = nome.toString();
    acima->ultimaEmpresa = aberto.codEmpresa;
    acima->ultimoCodigo = aberto.codFunc;
    // Downwards from the row itself: codes are whole numbers, so the rows after the code before it.
    auto abaixo = std::make_shared<Leitura>(*acima);
    abaixo->acima = false;
    abaixo->ultimoCodigo = aberto.codFunc - 1;
    const int linha = m_grid->preencheEm(
        [this, abaixo](GradeListaModel &model, int count) { return leFatia(*abaixo, model, count); },
        [this, acima](GradeListaModel &model, int count) { return leFatia(*acima, model, count); });
    // Not listed under the filters any more (a new name without the searched text, a company gone).
    const GradeListaModel *model = m_grid->grade();
    return linha > 0 && model->value(linha - 1, GridCodigo).toInt() == aberto.codFunc
        && model->value(linha - 1, GridEmpresa).toInt() == aberto.codEmpresa;
}

void frmFuncionarios_Pesquisar::cmdPesquisarFuncionario_Click()
{
    CarregaFuncionarios();
}

void frmFuncionarios_Pesquisar::cmdAtualizar_Click()
{
    m_txtPesquisaNome->clear();
    CarregaFuncionarios();
}

bool frmFuncionarios_Pesquisar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtPesquisaNome && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CarregaFuncionarios();
            return true;  // consumed
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmFuncionarios_Pesquisar::Form_Activate()
{
    // Read again at every activation, without letting the window system run in between: a click waiting
    // there would act on the list being replaced.
    if (!m_lidoAgora)
        CarregaFuncionarios();
    m_grid->setFocus(Qt::OtherFocusReason);
}

// ---- the grid and the record buttons ----

void frmFuncionarios_Pesquisar::grdFuncionarios_Click()
{
    m_grid->clique();
}

bool frmFuncionarios_Pesquisar::funcionarioAtual(qint32 *codFunc, qint32 *codEmpresa) const
{
    const int linha = m_grid->linhaAtual();
    if (m_grid->linhas() < 2 || linha < 1)
        return false;
    bool ok = false;
    const qint32 code = m_grid->texto(linha, 1).trimmed().toInt(&ok);
    if (!ok || code == 0)
        return false;
    *codFunc = code;
    // The row's company: codes repeat across companies.
    *codEmpresa = m_grid->grade()->value(linha - 1, GridEmpresa).toInt();
    return true;
}

void frmFuncionarios_Pesquisar::grdFuncionarios_DblClick()
{
    qint32 codFunc = 0;
    qint32 codEmpresa = 0;
    if (!funcionarioAtual(&codFunc, &codEmpresa))
        return;
    m_aberto = {codFunc, codEmpresa};
    QWidget *window = MenuCommands::openWindow(QStringLiteral("frmFuncionarios"), MenuCommands::Show::NoFocus);
    if (!window)
        return;
    WindowCalls::call(window, "CarregarFuncionario", {codFunc, codEmpresa});
    WindowCalls::giveFocus(window);
}

void frmFuncionarios_Pesquisar::cmdEditar_Click()
{
    grdFuncionarios_DblClick();
}

void frmFuncionarios_Pesquisar::cmdCadastrarFuncionario_Click()
{
    if (m_filtro <= 0) {
        msgBox(MensagemSelecioneEmpresa, MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Atenção!"));
        m_cboEmpresa->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *window = MenuCommands::openWindow(QStringLiteral("frmFuncionarios"), MenuCommands::Show::Focus);
    if (!window)
        return;
    WindowCalls::call(window, "AtualizaComboEmpresa", {m_filtro});
    WindowCalls::call(window, "cmdAdd_Click");
}

void frmFuncionarios_Pesquisar::cmdNovaEmpresa_Click()
{
    QWidget *window = MenuCommands::openWindow(QStringLiteral("frmClientes"), MenuCommands::Show::Focus);
    if (!window)
        return;
    WindowCalls::call(window, "cmdAdd_Click");
}

void frmFuncionarios_Pesquisar::cmdExcluir_Click()
{
    qint32 codFunc = 0;
    qint32 codEmpresa = 0;
    if (!funcionarioAtual(&codFunc, &codEmpresa))
        return;
    const QString nome = m_grid->texto(m_grid->linhaAtual(), GridNome);
    // The employee window's guard: documents of a deleted employee would pass to the next one given the code.
    if (!EmployeeGuard::podeExcluirFuncionario(codFunc, codEmpresa))
        return;
    if (msgBox(QStringLiteral("Deseja apagar o funcionário '") + nome + QStringLiteral("'?"), MsgButtons::YesNo,
               MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."))
        != MsgResult::Yes)
        return;
    try {
        Database::run(QStringLiteral("DELETE FROM Cadastro_Funcionario WHERE Cod_Func = ? AND Empresa = ?"), {codFunc, codEmpresa});
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
    }
    CarregaFuncionarios();
}

// ---- size ----

void frmFuncionarios_Pesquisar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmFuncionarios_Pesquisar::Form_Resize()
{
    if (!m_grid)
        return;
    const int innerWidth = twips(width());
    const int innerHeight = twips(height());
    // A smaller window keeps its last layout.
    if (innerWidth < 3000 || innerHeight < 2000)
        return;
    place(m_frame1, 0, 0, innerWidth, Frame1Height);
    const int frame2Top = Frame1Height;
    const int frame2Height = innerHeight - frame2Top;
    place(m_frame2, 0, frame2Top, innerWidth, frame2Height);
    const int searchLeft = innerWidth - PictureButton - 150;
    placeInFrame1(m_cmdPesquisarFuncionario, searchLeft, 150, PictureButton, PictureButton);
    const int nameLeft = NameLeft + m_captionShift;
    placeInFrame1(m_txtPesquisaNome, nameLeft, 180, searchLeft - nameLeft - 100, 315);
    const int buttonsLeft = innerWidth - RecordButtonWidth - 150;
    place(m_cmdCadastrarFuncionario, buttonsLeft, 360, RecordButtonWidth, 390);
    place(m_cmdEditar, buttonsLeft, 870, RecordButtonWidth, 390);
    place(m_cmdExcluir, buttonsLeft, 1380, RecordButtonWidth, 390);
    place(m_grid, GridLeft, GridTop, buttonsLeft - GridLeft - 150, frame2Height - GridTop - 150);
    AjustaColunasGridFuncionarios();
}

} // namespace talvora
