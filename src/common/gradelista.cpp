#include "common/gradelista.h"

#include "platform/brformat.h"
#include "platform/units.h"
#include "platform/values.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace talvora {

// ---- the model ----

namespace {

// A row's texts, one entry per data column: a mark, then for a text its characters. The marks are small
// characters, so that a row of Latin-1 texts stays one byte a character in the store.
constexpr char16_t Nulo = 0;        // the cell is null
constexpr char16_t ForaDoTexto = 1; // the cell is kept in its own place (a number, a date)
constexpr char16_t Base = 2;        // a text of n characters: n + Base, then the characters
constexpr char16_t Longo = 0xFFFF;  // a text whose length needs two more characters, high and low

// Slices that the grid asks for as the operator scrolls: doubling from the first up to a pause that
// nobody notices.
constexpr int PrimeiraFatia = 512;
constexpr int MaiorFatia = 8192;

} // namespace

GradeListaModel::GradeListaModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_store.setOneByteTexts(true);
}

int GradeListaModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_visible == 0 ? 1 : m_visible;
}

int GradeListaModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size()) + 1;
}

void GradeListaModel::encode(const QVariant *cells, qsizetype count, qint64 key)
{
    const int columns = int(m_headers.size());
    // One text for every row, its room kept from row to row.
    QString &texts = m_texts;
    texts.resize(0);
    m_store.beginRow();
    const QVariant none;
    for (int c = 0; c < columns; ++c) {
        const QVariant &v = c < count ? cells[c] : none;
        const int type = v.typeId();
        if (type == QMetaType::UnknownType || Values::isNull(v)) {
            m_store.addNull();
            texts += QChar(Nulo);
        } else if (type == QMetaType::QString) {
            m_store.addNull();
            const QString &t = *static_cast<const QString *>(v.constData());
            const qsizetype n = t.size();
            if (n + Base < Longo) {
                texts += QChar(char16_t(n + Base));
            } else {
                texts += QChar(Longo);
                texts += QChar(char16_t(n >> 16));
                texts += QChar(char16_t(n & 0xFFFF));
            }
            texts += t;
        } else {
            m_store.add(v);
            texts += QChar(ForaDoTexto);
        }
    }
    if (key != 0)
        m_store.add(QVariant(key));
    else
        m_store.addNull();
    m_store.addText(texts);
    m_store.endRow();
}

void GradeListaModel::adiciona(const QVariantList &cells, qint64 key)
{
    encode(cells.constData(), cells.size(), key);
}

void GradeListaModel::adiciona(std::initializer_list<QVariant> cells, qint64 key)
{
    encode(cells.begin(), qsizetype(cells.size()), key);
}

void GradeListaModel::adiciona(const QVariant *cells, qsizetype count, qint64 key)
{
    encode(cells, count, key);
}

void GradeListaModel::adicionaAviso(const QString &texto)
{
    const QVariant cell(texto);
    encode(&cell, 1, 0);
    m_avisoLido = true;
}

QVariant GradeListaModel::value(int row, int column) const
{
    const int columns = int(m_headers.size());
    if (row < 0 || row >= m_visible || column < 1 || column > columns)
        return QVariant();
    const QString texts = m_store.look(row, columns + 1).toString();
    qsizetype i = 0;
    for (int c = 1; i < texts.size(); ++c) {
        const char16_t mark = texts.at(i++).unicode();
        if (mark == Nulo || mark == ForaDoTexto) {
            if (c == column)
                return mark == Nulo ? QVariant() : m_store.value(row, c - 1);
            continue;
        }
        qsizetype n = mark - Base;
        if (mark == Longo) {
            n = (qsizetype(texts.at(i).unicode()) << 16) | texts.at(i + 1).unicode();
            i += 2;
        }
        if (c == column)
            return texts.mid(i, n);
        i += n;
    }
    return QVariant();
}

qint64 GradeListaModel::key(int row) const
{
    if (row < 0 || row >= m_visible)
        return 0;
    return m_store.value(row, int(m_headers.size())).toLongLong();
}

QString GradeListaModel::text(int row, int column) const
{
    if (row < 0 || row >= m_visible || column < 1)
        return QString();
    const QVariant v = value(row, column);
    const Formatter &format = m_formatters.value(column - 1);
    if (format)
        return format(v);
    return Values::text(v);
}

QVariant GradeListaModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), column);
    case Qt::BackgroundRole:
        if (column == 0)
            return QApplication::palette().color(QPalette::Button);
        // Grid rows 2, 4, ... are model rows 1, 3, ...
        if (index.row() % 2 == 1)
            return GradeLista::EvenRows;
        return QVariant();
    case GradeLista::KeyRole: return key(index.row());
    default: return QVariant();
    }
}

QVariant GradeListaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section >= 1 && section <= m_headers.size() ? m_headers.at(section - 1) : QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GradeListaModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The fixed column is never part of a selection.
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void GradeListaModel::clearRows()
{
    ++m_geracao;
    m_lendo = false;
    m_leitor = nullptr;
    m_leitorAcima = nullptr;
    m_avisoLido = m_avisoNoTopo = m_avisoNoFim = false;
    m_store = RowStore(int(m_headers.size()) + 2);
    m_store.setOneByteTexts(true);
    m_visible = 0;
}

void GradeListaModel::setHeaders(const QStringList &dataHeaders)
{
    beginResetModel();
    m_headers = dataHeaders;
    clearRows();
    endResetModel();
}

void GradeListaModel::setRows(QList<Row> rows)
{
    beginResetModel();
    clearRows();
    for (const Row &row : rows)
        encode(row.cells.constData(), row.cells.size(), row.key);
    m_visible = int(m_store.size());
    endResetModel();
}

void GradeListaModel::setLeitor(Leitor leitor, int primeiras)
{
    setLeitores(std::move(leitor), primeiras, nullptr, 0);
}

int GradeListaModel::setLeitores(Leitor abaixo, int primeiras, Leitor acima, int primeirasAcima)
{
    beginResetModel();
    clearRows();
    m_leitor = std::move(abaixo);
    m_leitorAcima = std::move(acima);
    m_fatia = PrimeiraFatia;
    m_fatiaAcima = PrimeiraFatia;
    endResetModel();
    // Above first, so that the place's row is the first one the second read adds.
    if (m_leitorAcima)
        leMaisAcima(std::max(primeirasAcima, 1));
    const int acimaLidas = m_visible;
    leMais(std::max(primeiras, 1));
    return acimaLidas;
}

// The rows a reader added join the list: the empty row of an empty list becomes the first of them.
void GradeListaModel::showAdded()
{
    const int total = int(m_store.size());
    if (total <= m_visible)
        return;
    if (m_visible == 0) {
        if (total > 1) {
            beginInsertRows(QModelIndex(), 1, total - 1);
            m_visible = total;
            endInsertRows();
        } else {
            m_visible = total;
        }
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
        return;
    }
    beginInsertRows(QModelIndex(), m_visible, total - 1);
    m_visible = total;
    endInsertRows();
}

// The rows an upward reader added, nearest first after the rows read so far, become the first rows.
void GradeListaModel::showAddedAbove()
{
    const int added = int(m_store.size()) - m_visible;
    if (added <= 0)
        return;
    if (m_visible == 0) {
        m_store.moveLastToFront(added);
        showAdded();
        return;
    }
    beginInsertRows(QModelIndex(), 0, added - 1);
    m_store.moveLastToFront(added);
    m_visible += added;
    endInsertRows();
}

bool GradeListaModel::le(bool acima, int count)
{
    Leitor &lado = acima ? m_leitorAcima : m_leitor;
    if (!lado || m_lendo)
        return false;
    m_lendo = true;
    // The reader is kept aside while it runs: a message it shows lets the operator start another list
    // meanwhile, which this one's end must leave alone.
    const Leitor leitor = lado;
    const quint64 geracao = m_geracao;
    const bool mais = leitor(*this, count);
    if (geracao != m_geracao)
        return false;
    m_lendo = false;
    if (!mais)
        (acima ? m_leitorAcima : m_leitor) = nullptr;
    // Known before the rows join the views, so that the grid sees the notice among them.
    if (std::exchange(m_avisoLido, false))
        (acima ? m_avisoNoTopo : m_avisoNoFim) = true;
    if (acima)
        showAddedAbove();
    else
        showAdded();
    return mais;
}

bool GradeListaModel::leMais(int count)
{
    return le(false, count);
}

bool GradeListaModel::leMaisAcima(int count)
{
    return le(true, count);
}

// Every row that remains, asked for at once: a reader then runs one query over them instead of one per
// slice, each started anew.
void GradeListaModel::leTudo()
{
    while (leMais(std::numeric_limits<int>::max())) {
    }
}

void GradeListaModel::leTudoAcima()
{
    while (leMaisAcima(std::numeric_limits<int>::max())) {
    }
}

void GradeListaModel::fetchMoreAcima()
{
    leMaisAcima(m_fatiaAcima);
    m_fatiaAcima = std::min(m_fatiaAcima * 2, MaiorFatia);
}

bool GradeListaModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_leitor && !m_lendo;
}

void GradeListaModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    leMais(m_fatia);
    m_fatia = std::min(m_fatia * 2, MaiorFatia);
}

void GradeListaModel::substitui(int row, const QVariantList &cells, qint64 key)
{
    if (row < 0 || row >= m_visible)
        return;
    // Encoded as the last row, then moved into place.
    encode(cells.constData(), cells.size(), key);
    const qsizetype last = m_store.size() - 1;
    m_store.replace(row, m_store.row(last));
    m_store.removeAt(last);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GradeListaModel::remove(int row)
{
    if (row < 0 || row >= m_visible)
        return;
    if (m_visible == 1) {
        // The list keeps its one empty row.
        m_store.removeAt(row);
        m_visible = 0;
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_store.removeAt(row);
    --m_visible;
    endRemoveRows();
}

void GradeListaModel::setFormatter(int column, Formatter formatter)
{
    if (column < 1)
        return;
    while (m_formatters.size() < column)
        m_formatters.append(Formatter());
    m_formatters[column - 1] = std::move(formatter);
}

// ---- the grid ----

namespace {

// The program's style with silver grid lines. A style sheet would do the same, but it sends every cell's
// painting through the sheet's rules, which a list of thousands of rows feels.
class GridLineStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Table_GridLineColor)
            return int(GradeLista::GridLines.rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *gridLineStyle()
{
    // One for every grid, released with the application.
    static QPointer<GridLineStyle> style;
    if (!style) {
        style = new GridLineStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

GradeLista::GradeLista(QWidget *parent) : QTableView(parent), m_model(new GradeListaModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(1);  // the fixed column is narrower than the style's least
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setStyle(gridLineStyle());
    // A notice among rows a reader has just added spans the data columns, whichever end it came in at.
    // (The first rows of a list fill the empty row of an empty one: a change of data, not an insertion.)
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &GradeLista::marcaAvisos);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &GradeLista::marcaAvisos);
    // Scrolled up to the first row read of a list read from its middle: the rows above it come in.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_posicionando && value == verticalScrollBar()->minimum() && m_model->temAcima())
            leAcima(false);
    });
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(8.25);
    setFont(f);
    aplicaCores();
}

int GradeLista::toPixels(int twips) const
{
    return twipsToPixels(twips, logicalDpiX());
}

void GradeLista::aplicaCores()
{
    // A palette set again would make the grid polish itself anew.
    if (palette().color(QPalette::Text) != DataText) {
        QPalette p = palette();
        p.setColor(QPalette::Text, DataText);
        setPalette(p);
    }
}

int GradeLista::arredonda(double twips)
{
    return int(BrFormat::roundHalfEven(twips));
}

int GradeLista::larguraDisponivel(double gridWidthTwips)
{
    return arredonda(gridWidthTwips - 250 - FixedColumnTwips);
}

QList<int> GradeLista::largurasColunas(double gridWidthTwips, const QList<int> &shares)
{
    const int available = larguraDisponivel(gridWidthTwips);
    QList<int> widths;
    if (available < 3000)
        return widths;
    for (int share : shares)
        widths << arredonda(double(available) * share / 100.0);
    return widths;
}

void GradeLista::ajustaColunas()
{
    setColumnWidth(0, toPixels(FixedColumnTwips));
    const double widthTwips = double(width()) * TwipsPerInch / logicalDpiX();
    const QList<int> widths = largurasColunas(widthTwips, m_shares);
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidth(c + 1, toPixels(widths.at(c)));
}

int GradeLista::largura(int coluna) const
{
    return pixelsToTwips(columnWidth(coluna), logicalDpiX());
}

void GradeLista::configura(const QStringList &headers, const QList<int> &shares, int minRowHeightTwips)
{
    const bool drawing = updatesEnabled();
    setUpdatesEnabled(false);
    m_shares = shares;
    clearSpans();
    m_model->setHeaders(headers);
    const int height = std::max(toPixels(minRowHeightTwips), fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
    ajustaColunas();
    setUpdatesEnabled(drawing);
}

int GradeLista::linhasVisiveis() const
{
    const int altura = std::max(verticalHeader()->defaultSectionSize(), 1);
    return std::max(viewport()->height(), height()) / altura + 1;
}

void GradeLista::preencheLendo(GradeListaModel::Leitor leitor)
{
    const bool drawing = updatesEnabled();
    setUpdatesEnabled(false);
    // A screenful and as much again, so that the first page down reads nothing.
    m_model->setLeitor(std::move(leitor), 2 * linhasVisiveis());
    aplicaCores();
    selecionaLinha(1);
    setUpdatesEnabled(drawing);
    viewport()->update();
}

int GradeLista::preencheEm(GradeListaModel::Leitor abaixo, GradeListaModel::Leitor acima)
{
    const bool drawing = updatesEnabled();
    setUpdatesEnabled(false);
    m_posicionando = true;
    const int tela = linhasVisiveis();
    const int acimaLidas = m_model->setLeitores(std::move(abaixo), 2 * tela, std::move(acima), tela);
    aplicaCores();
    const int linha = acimaLidas < m_model->linhasLidas() ? acimaLidas + 1 : 0;
    if (linha > 0) {
        selecionaLinha(linha);
        centraLinha(linha);
    }
    m_posicionando = false;
    setUpdatesEnabled(drawing);
    viewport()->update();
    return linha;
}

void GradeLista::centraLinha(int linha)
{
    // The rows just read are laid out now, so that the scroll bar can reach the row.
    executeDelayedItemsLayout();
    updateGeometries();
    scrollTo(m_model->index(linha - 1, 1), QAbstractItemView::PositionAtCenter);
}

void GradeLista::leAcima(bool tudo)
{
    const QPersistentModelIndex topo = indexAt(QPoint(0, 0));
    const int antes = m_model->rowCount();
    if (tudo)
        m_model->leTudoAcima();
    else
        m_model->fetchMoreAcima();
    if (m_model->rowCount() == antes || !topo.isValid())
        return;
    const bool posicionando = m_posicionando;
    m_posicionando = true;
    executeDelayedItemsLayout();
    updateGeometries();
    scrollTo(topo, QAbstractItemView::PositionAtTop);
    m_posicionando = posicionando;
}

QModelIndex GradeLista::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+End goes to the last row of the whole list, not of the rows read so far; Ctrl+Home to its first.
    if (cursorAction == MoveEnd && (modifiers & Qt::ControlModifier))
        m_model->leTudo();
    if (m_model->temAcima()) {
        if (cursorAction == MoveHome && (modifiers & Qt::ControlModifier))
            leAcima(true);
        else if ((cursorAction == MoveUp || cursorAction == MovePageUp || cursorAction == MovePrevious)
                 && currentIndex().row() < linhasVisiveis())
            leAcima(false);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void GradeLista::preenche(QList<GradeListaModel::Row> rows)
{
    const bool drawing = updatesEnabled();
    setUpdatesEnabled(false);
    m_model->setRows(std::move(rows));
    aplicaCores();
    selecionaLinha(1);
    setUpdatesEnabled(drawing);
    viewport()->update();
}

void GradeLista::preencheNaoLida(const QString &texto)
{
    preenche({GradeListaModel::Row{{texto}, 0}});
    destacaAviso(1);
}

void GradeLista::marcaAvisos()
{
    if (m_model->avisoNoTopo())
        destacaAviso(1);
    if (m_model->avisoNoFim())
        destacaAviso(m_model->linhasLidas());
}

void GradeLista::destacaAviso(int linha)
{
    if (linha >= 1 && linha <= m_model->rowCount() && m_model->columnCount() > 2)
        setSpan(linha - 1, 1, 1, m_model->columnCount() - 1);
}

int GradeLista::linhaAtual() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

qint64 GradeLista::chave(int linha) const
{
    if (linha < 1 || linha > m_model->rowCount())
        return 0;
    return m_model->key(linha - 1);
}

QString GradeLista::texto(int linha, int coluna) const
{
    return m_model->text(linha - 1, coluna);
}

void GradeLista::selecionaLinha(int linha)
{
    const int columns = m_model->columnCount();
    if (linha < 1 || linha > m_model->rowCount() || columns < 2)
        return;
    QItemSelectionModel *selection = selectionModel();
    const QModelIndex first = m_model->index(linha - 1, 1);
    // The current cell stays where the operator put it when it is on that row.
    const QModelIndex current = selection->currentIndex();
    if (!current.isValid() || current.row() != linha - 1 || current.column() < 1)
        selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selection->select(QItemSelection(first, m_model->index(linha - 1, columns - 1)), QItemSelectionModel::ClearAndSelect);
}

void GradeLista::clique()
{
    if (linhas() < 2)
        return;
    selecionaLinha(std::max(linhaAtual(), 1));
}

} // namespace talvora
