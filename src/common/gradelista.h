#pragma once

#include "common/rowstore.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <initializer_list>

namespace talvora {

// The rows of a list grid: column 0 is the fixed, empty column; the others hold the values as read, turned
// into text only when drawn, so that a hundred thousand rows go in with one reset. With no rows the grid
// still shows one empty data row, whose key is 0.
//
// The rows lie in a compact row store, the texts of a row together in one text a byte a character where
// they fit: a list of a million employees stays within a small part of what lists of values would take.
// A list may also be read as it is needed: a reader gives the first rows, and the grid asks for more as
// the operator scrolls towards the end (canFetchMore / fetchMore).
class GradeListaModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Row
    {
        QVariantList cells;  // the data columns, from column 1
        qint64 key = 0;      // the row's own number, out of sight
    };
    using Formatter = std::function<QString(const QVariant &)>;
    // Adds up to `count` rows after the last one through adiciona(); false when no row remains to be read
    // (also after a failure, which the reader reports itself).
    using Leitor = std::function<bool(GradeListaModel &model, int count)>;

    explicit GradeListaModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void setHeaders(const QStringList &dataHeaders);
    void setRows(QList<Row> rows);
    // How a data column's value becomes its text; by default Values::text, Null as "".
    void setFormatter(int column, Formatter formatter);

    // A list read as it is needed: the rows so far are dropped and the first `primeiras` read at once.
    void setLeitor(Leitor leitor, int primeiras);
    // A list read from a place in its middle, in both directions: `acima` adds the rows above the place,
    // nearest first, and `abaixo` the place's own row and those below it, as a reader of a whole list does.
    // Up to `primeirasAcima` rows above are read first, then up to `primeiras` from the place on; the data
    // row of the place is then linhasLidas() before the second read (a row of a list read at all).
    // Gives the number of rows read above.
    int setLeitores(Leitor abaixo, int primeiras, Leitor acima, int primeirasAcima);
    // Reads up to `count` more rows now at the end; false when none remain. leTudo() reads to the end.
    bool leMais(int count);
    void leTudo();
    // The same above the first row read: the rows come in before it, and the rows read so far move down.
    bool leMaisAcima(int count);
    void leTudoAcima();
    // The next slice above, growing as fetchMore's do, as the operator scrolls up to the first row read.
    void fetchMoreAcima();
    bool temAcima() const { return m_leitorAcima && !m_lendo; }
    bool completa() const { return !m_leitor && !m_leitorAcima; }
    // For a reader: one row, seen by the grid when the reader returns.
    void adiciona(const QVariantList &cells, qint64 key = 0);
    void adiciona(std::initializer_list<QVariant> cells, qint64 key = 0);
    // The same from the reader's own `count` cells, kept from row to row: nothing copied on the way in.
    void adiciona(const QVariant *cells, qsizetype count, qint64 key = 0);
    // For a reader whose read failed: a row carrying no record whose text says so, at the end it was reading
    // towards (the top when it reads upwards); the grid spans it over the data columns.
    void adicionaAviso(const QString &texto);
    bool avisoNoTopo() const { return m_avisoNoTopo; }
    bool avisoNoFim() const { return m_avisoNoFim; }
    // Replaces or removes a data row (from 0) that has been read.
    void substitui(int row, const QVariantList &cells, qint64 key = 0);
    void remove(int row);

    int linhasLidas() const { return m_visible; }
    QVariant value(int row, int column) const;  // a data row's value in a data column (from 1), as it went in
    qint64 key(int row) const;
    QString text(int row, int column) const;

private:
    void encode(const QVariant *cells, qsizetype count, qint64 key);
    void clearRows();
    void showAdded();
    void showAddedAbove();
    bool le(bool acima, int count);

    QStringList m_headers;  // the data columns' headers
    RowStore m_store;       // per row: the non-text cells, the key, then the row's texts in one
    QString m_texts;        // the row being added's texts
    int m_visible = 0;      // rows the views know of; a reader's rows join when it returns
    Leitor m_leitor;
    Leitor m_leitorAcima;   // a list read from its middle: the rows above the first one read
    int m_fatia = 0;        // rows the next fetchMore asks for: doubling up to a limit
    int m_fatiaAcima = 0;   // the same upwards
    bool m_lendo = false;
    bool m_avisoLido = false;    // the reader that runs added a notice
    bool m_avisoNoTopo = false;  // the first row is a notice of a failed read upwards
    bool m_avisoNoFim = false;   // the last row is a notice of a failed read
    quint64 m_geracao = 0;  // a new list or new rows: a reader of the old one comes back to nothing
    QList<Formatter> m_formatters;  // by data column (index column - 1)
};

// The read-only list grid of the employee history and browser: a header row and a fixed first column of
// 200 twips, grey DejaVu Sans data text on silver grid lines, even data rows light yellow, a key carried by
// each row, and columns shared out of the grid's width by the width rule.
//
// Rows are numbered as the operator counts them: row 0 is the header, data rows from 1.
class GradeLista : public QTableView
{
    Q_OBJECT

public:
    static constexpr int KeyRole = Qt::UserRole + 1;
    static constexpr int FixedColumnTwips = 200;
    static inline const QColor DataText = QColor(128, 128, 128);
    static inline const QColor GridLines = QColor(192, 192, 192);
    static inline const QColor EvenRows = QColor(255, 255, 192);

    explicit GradeLista(QWidget *parent = nullptr);

    GradeListaModel *grade() const { return m_model; }

    // Configure: the headers of the data columns, each one's share of the available width in per cent, the
    // least row height; then the header and one empty data row, and the widths by the rule.
    void configura(const QStringList &headers, const QList<int> &shares, int minRowHeightTwips);
    // The width rule alone, as the owner runs it again when its window is resized.
    void ajustaColunas();
    // Fill: the rows from row 1, then the fixed colours, row 1 selected across the data columns, one repaint.
    void preenche(QList<GradeListaModel::Row> rows);
    // The same with a list read as it is needed: as many rows as the grid shows, and a slice more, at once.
    void preencheLendo(GradeListaModel::Leitor leitor);
    // A list that could not be read says so: one row, carrying no record, whose text spans the data columns.
    void preencheNaoLida(const QString &texto);
    // Data row `linha` (from 1) is such a notice: its first data cell spans the data columns.
    void destacaAviso(int linha);
    // The same from a place in the list's middle (GradeListaModel::setLeitores): a screenful above it and
    // two from it on, the place's row selected and in the middle of the grid; the rest either way as the
    // operator scrolls. Gives that row (from 1), 0 when nothing was read from the place on.
    int preencheEm(GradeListaModel::Leitor abaixo, GradeListaModel::Leitor acima);
    // The number of rows that fill the grid's height.
    int linhasVisiveis() const;

    // The width rule as numbers: the available width of a grid `gridWidthTwips` wide (taken to the nearest
    // whole twip, a half to the even neighbour) and each data column's share of it; empty when the available
    // width is below 3000 twips, where the data columns keep the widths they have.
    static int larguraDisponivel(double gridWidthTwips);
    static QList<int> largurasColunas(double gridWidthTwips, const QList<int> &shares);
    static int arredonda(double twips);  // to the nearest whole twip, a half to the even neighbour

    int linhas() const { return m_model->rowCount() + 1; }  // the header included, as "fewer than two rows"
    int linhaAtual() const;  // the current row, 0 when none (the header)
    qint64 chave(int linha) const;
    QString texto(int linha, int coluna) const;
    int largura(int coluna) const;  // in twips
    // Makes `linha` current and selects it from column 1 to the last.
    void selecionaLinha(int linha);
    // The click rule: with data rows, the current row (row 1 when none) selected across the data columns.
    void clique();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void aplicaCores();
    int toPixels(int twips) const;
    // Reads a slice above the first row read (or every row above), the rows on screen staying in place.
    void leAcima(bool tudo);
    void centraLinha(int linha);
    void marcaAvisos();

    GradeListaModel *m_model;
    QList<int> m_shares;
    bool m_posicionando = false;  // the grid is being filled: its scroll bar's moves read nothing
};

} // namespace talvora
