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
#include <algorithm>
#include <cmath>

namespace talvora {

// ---- the model ----

int GradeListaModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_rows.isEmpty() ? 1 : int(m_rows.size());
}

int GradeListaModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size()) + 1;
}

QString GradeListaModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 1)
        return QString();
    const QVariantList &cells = m_rows.at(row).cells;
    if (column - 1 >= cells.size())
        return QString();
    const QVariant &v = cells.at(column - 1);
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
    case GradeLista::KeyRole:
        return index.row() < m_rows.size() ? m_rows.at(index.row()).key : qint64(0);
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

void GradeListaModel::setHeaders(const QStringList &dataHeaders)
{
    beginResetModel();
    m_headers = dataHeaders;
    m_rows.clear();
    endResetModel();
}

void GradeListaModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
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
    m_model->setHeaders(headers);
    const int height = std::max(toPixels(minRowHeightTwips), fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
    ajustaColunas();
    setUpdatesEnabled(drawing);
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

int GradeLista::linhaAtual() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

qint64 GradeLista::chave(int linha) const
{
    if (linha < 1 || linha > m_model->rowCount())
        return 0;
    return m_model->index(linha - 1, 0).data(KeyRole).toLongLong();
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
