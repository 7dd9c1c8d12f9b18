// The list grid: the width rule, the header and one empty row of an empty grid, the fill with its keys,
// painted even rows and first row selected, and the click rule.

#include "common/gradelista.h"
#include "platform/units.h"
#include "support/testmain.h"

#include <QBrush>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>

using namespace talvora;

namespace {

QList<GradeListaModel::Row> rowsOf(int count)
{
    QList<GradeListaModel::Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({{QStringLiteral("A%1").arg(i), i * 10, QVariant()}, qint64(100 + i)});
    return rows;
}

} // namespace

class TestGradeLista : public QObject
{
    Q_OBJECT

    // A grid of three data columns, shown, `widthTwips` wide.
    std::unique_ptr<GradeLista> grid(int widthTwips = 7500)
    {
        auto g = std::make_unique<GradeLista>();
        g->resize(twipsToPixels(widthTwips, g->logicalDpiX()), 200);
        g->configura({QStringLiteral("Um"), QStringLiteral("Dois"), QStringLiteral("Três")}, {20, 30, 50}, 250);
        g->show();
        return g;
    }

    QList<int> selectedColumns(GradeLista *g) const
    {
        QList<int> columns;
        for (int c = 0; c < g->grade()->columnCount(); ++c)
            if (g->selectionModel()->isSelected(g->grade()->index(g->linhaAtual() - 1, c)))
                columns << c;
        return columns;
    }

private slots:
    void widthRule_data()
    {
        QTest::addColumn<double>("gridWidth");
        QTest::addColumn<QList<int>>("shares");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("widths");  // empty: the data columns keep theirs
        QTest::newRow("whole shares") << 3450.0 << QList<int>{12, 15, 33, 25, 15} << 3000 << QList<int>{360, 450, 990, 750, 450};
        // 3025 * 6 % = 181.5 goes up to the even 182, 3025 * 26 % = 786.5 down to the even 786.
        QTest::newRow("halves to the even neighbour") << 3475.0 << QList<int>{6, 26, 26, 16, 15, 12} << 3025
                                                      << QList<int>{182, 786, 786, 484, 454, 363};
        // The available width itself: 3012.5 becomes 3012, 3013.5 becomes 3014.
        QTest::newRow("available half down") << 3462.5 << QList<int>{100} << 3012 << QList<int>{3012};
        QTest::newRow("available half up") << 3463.5 << QList<int>{100} << 3014 << QList<int>{3014};
        QTest::newRow("just below 3000") << 3449.0 << QList<int>{50, 50} << 2999 << QList<int>{};
        QTest::newRow("narrow") << 1000.0 << QList<int>{50, 50} << 550 << QList<int>{};
    }
    void widthRule()
    {
        QFETCH(double, gridWidth);
        QFETCH(QList<int>, shares);
        QFETCH(int, available);
        QFETCH(QList<int>, widths);
        QCOMPARE(GradeLista::larguraDisponivel(gridWidth), available);
        QCOMPARE(GradeLista::largurasColunas(gridWidth, shares), widths);
    }

    // On a real grid: the fixed column 200 twips, the data columns by their shares; a grid that shrinks
    // below the rule's threshold keeps the widths it had.
    void columnsFollowTheGrid()
    {
        auto g = grid(6450);  // available 6000
        QCOMPARE(g->largura(0), 195);  // 200 twips is 13.3 pixels: 13 pixels
        QCOMPARE(g->largura(1), 1200);
        QCOMPARE(g->largura(2), 1800);
        QCOMPARE(g->largura(3), 3000);
        g->resize(twipsToPixels(3000, g->logicalDpiX()), 200);
        g->ajustaColunas();
        QCOMPARE(g->largura(1), 1200);
        QCOMPARE(g->largura(3), 3000);
    }

    // Configured and empty: the headers, one empty data row holding key 0, selected across the data columns.
    void emptyGrid()
    {
        auto g = grid();
        g->preenche({});
        QCOMPARE(g->grade()->headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(g->grade()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Três"));
        QCOMPARE(g->linhas(), 2);
        QCOMPARE(g->chave(1), qint64(0));
        QCOMPARE(g->texto(1, 1), QString());
        QCOMPARE(g->linhaAtual(), 1);
        QCOMPARE(selectedColumns(g.get()), (QList<int>{1, 2, 3}));
        QCOMPARE(g->font().family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(g->font().pointSizeF(), 8.25);
        QVERIFY(g->verticalHeader()->defaultSectionSize() >= twipsToPixels(250, g->logicalDpiX()));
    }

    // Filled: rows from 1 with their keys, even rows light yellow and odd ones plain, the fixed column in
    // the button colour, grey text, row 1 selected.
    void fill()
    {
        auto g = grid();
        g->preenche(rowsOf(3));
        QCOMPARE(g->linhas(), 4);
        QCOMPARE(g->texto(1, 1), QStringLiteral("A1"));
        QCOMPARE(g->texto(3, 2), QStringLiteral("30"));
        QCOMPARE(g->texto(3, 3), QString());
        QCOMPARE(g->chave(2), qint64(102));
        const auto background = [&](int row, int column) {
            return g->grade()->index(row - 1, column).data(Qt::BackgroundRole);
        };
        QCOMPARE(background(2, 1).value<QColor>(), QColor(255, 255, 192));
        QCOMPARE(background(2, 3).value<QColor>(), QColor(255, 255, 192));
        QVERIFY(!background(1, 1).isValid());
        QVERIFY(!background(3, 2).isValid());
        QCOMPARE(background(2, 0).value<QColor>(), g->palette().color(QPalette::Button));
        QCOMPARE(g->palette().color(QPalette::Text), QColor(128, 128, 128));
        // Drawn: silver grid lines between the cells, light yellow inside row 2.
        const QImage drawn = g->viewport()->grab().toImage();
        const int line = g->columnViewportPosition(1) + g->columnWidth(1) - 1;
        const int middle2 = g->rowViewportPosition(1) + g->rowHeight(1) / 2;
        QCOMPARE(QColor(drawn.pixel(line, middle2)), QColor(192, 192, 192));
        QCOMPARE(QColor(drawn.pixel(line - 3, middle2)), QColor(255, 255, 192));
        QCOMPARE(g->linhaAtual(), 1);
        QCOMPARE(selectedColumns(g.get()), (QList<int>{1, 2, 3}));

        // A later fill with fewer rows selects row 1 again.
        g->selecionaLinha(3);
        g->preenche(rowsOf(2));
        QCOMPARE(g->linhaAtual(), 1);
    }

    // A click selects the clicked row across the data columns; the fixed column never shows as selected.
    void click()
    {
        auto g = grid();
        g->preenche(rowsOf(3));
        const QRect cell = g->visualRect(g->grade()->index(2, 2));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        g->clique();
        QCOMPARE(g->linhaAtual(), 3);
        QCOMPARE(selectedColumns(g.get()), (QList<int>{1, 2, 3}));
        // With no current row, the click rule takes row 1.
        g->selectionModel()->clear();
        g->setCurrentIndex(QModelIndex());
        g->clique();
        QCOMPARE(g->linhaAtual(), 1);
        QCOMPARE(selectedColumns(g.get()), (QList<int>{1, 2, 3}));
    }
};

TALVORA_TEST_MAIN(TestGradeLista)
#include "tst_gradelista.moc"
