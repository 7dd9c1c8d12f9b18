// The list grid: the width rule, the header and one empty row of an empty grid, the fill with its keys,
// painted even rows and first row selected, and the click rule.

#include "common/gradelista.h"
#include "platform/units.h"
#include "support/testmain.h"

#include <QBrush>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QScrollBar>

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

    // Every cell comes back as it went in, whatever its kind, texts beside numbers, nulls and dates.
    void cellsKeptAsTheyCame_data()
    {
        QTest::addColumn<QVariantList>("cells");
        QTest::newRow("texts, number, null") << QVariantList{QStringLiteral("JOSÉ D'ÁVILA"), 7, QVariant()};
        QTest::newRow("empty texts") << QVariantList{QStringLiteral(""), QStringLiteral(""), QStringLiteral("x")};
        QTest::newRow("beyond one byte") << QVariantList{QStringLiteral("€ 10"), QDate(1980, 2, 29), QStringLiteral("Ŝ")};
        QTest::newRow("long text between") << QVariantList{1.5, QString(70000, QLatin1Char('y')), QStringLiteral("fim")};
        QTest::newRow("all null") << QVariantList{QVariant(), QVariant(), QVariant()};
        QTest::newRow("fewer cells") << QVariantList{QStringLiteral("só um")};
    }
    void cellsKeptAsTheyCame()
    {
        QFETCH(QVariantList, cells);
        auto g = grid();
        g->preenche({{cells, 42}, {{QStringLiteral("outra")}, 0}});
        for (int c = 1; c <= 3; ++c) {
            const QVariant expected = cells.value(c - 1);
            QCOMPARE(g->grade()->value(0, c), expected);
            QCOMPARE(g->grade()->value(0, c).typeId(), expected.typeId());
        }
        QCOMPARE(g->chave(1), qint64(42));
        QCOMPARE(g->texto(2, 1), QStringLiteral("outra"));
        QCOMPARE(g->chave(2), qint64(0));
    }

    // A list read as it is needed: a screenful and a slice more at first, more as the view reaches the end
    // of what it has, the rest at Ctrl+End; rows replaced and removed in place.
    void readAsNeeded()
    {
        auto g = grid();
        constexpr int Total = 5000;
        int next = 1;
        int reads = 0;
        g->preencheLendo([&](GradeListaModel &model, int count) {
            ++reads;
            for (; count > 0 && next <= Total; --count, ++next)
                model.adiciona({QStringLiteral("NOME %1").arg(next), next, QDate(2000, 1, 1).addDays(next)}, next);
            return next <= Total;
        });
        const int first = g->linhas() - 1;
        QVERIFY(first >= g->linhasVisiveis() && first < 200);
        QCOMPARE(reads, 1);
        QCOMPARE(g->linhaAtual(), 1);
        QCOMPARE(g->texto(1, 1), QStringLiteral("NOME 1"));
        QVERIFY(g->grade()->canFetchMore(QModelIndex()));
        // The view asks for more when its end comes into sight.
        g->verticalScrollBar()->setValue(g->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QVERIFY(g->linhas() - 1 > first);
        QVERIFY(g->linhas() - 1 < Total);
        g->setFocus();
        QTest::keyClick(g.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(g->linhas() - 1, Total);
        QCOMPARE(g->linhaAtual(), Total);
        QVERIFY(!g->grade()->canFetchMore(QModelIndex()));
        QCOMPARE(g->texto(Total, 1), QStringLiteral("NOME 5000"));
        QCOMPARE(g->grade()->value(Total - 1, 3), QVariant(QDate(2000, 1, 1).addDays(Total)));
        QCOMPARE(g->chave(Total), qint64(Total));

        g->grade()->substitui(1, {QStringLiteral("NOVO"), QVariant(), QDate(1999, 1, 1)}, 7);
        QCOMPARE(g->texto(2, 1), QStringLiteral("NOVO"));
        QCOMPARE(g->texto(2, 2), QString());
        QCOMPARE(g->chave(2), qint64(7));
        QCOMPARE(g->texto(3, 1), QStringLiteral("NOME 3"));
        g->grade()->remove(0);
        QCOMPARE(g->linhas() - 1, Total - 1);
        QCOMPARE(g->texto(1, 1), QStringLiteral("NOVO"));
        QCOMPARE(g->texto(Total - 1, 1), QStringLiteral("NOME 5000"));

        // A list that ends at once is the empty list, its one row there to select.
        g->preencheLendo([](GradeListaModel &, int) { return false; });
        QCOMPARE(g->linhas(), 2);
        QCOMPARE(g->texto(1, 1), QString());
        QCOMPARE(g->linhaAtual(), 1);
        QVERIFY(!g->grade()->canFetchMore(QModelIndex()));
    }

    // A list read from a place in its middle: that row current and on screen with a few rows around it;
    // then the rows above come in as the operator scrolls up (the scroll bar at its top, Up, Page Up,
    // Ctrl+Home) and the rows below as he scrolls down, the current row staying his, and in the end every
    // row once, in order.
    void readFromTheMiddle_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("way");
        QTest::newRow("first row") << 1 << "scroll bar";
        QTest::newRow("near the top") << 5 << "keys";
        QTest::newRow("middle, scroll bar") << 2500 << "scroll bar";
        QTest::newRow("middle, keys") << 2500 << "keys";
        QTest::newRow("last slice") << 4700 << "page up";
        QTest::newRow("last row") << 5000 << "scroll bar";
    }
    void readFromTheMiddle()
    {
        QFETCH(int, place);
        QFETCH(QString, way);
        auto g = grid();
        constexpr int Total = 5000;
        int below = place;     // the next row down to give
        int above = place - 1; // the next row up to give
        int readAbove = 0;
        const auto row = [](GradeListaModel &model, int n) {
            model.adiciona({QStringLiteral("NOME %1").arg(n), n, QVariant()}, n);
        };
        const int linha = g->preencheEm(
            [&](GradeListaModel &model, int count) {
                for (; count > 0 && below <= Total; --count)
                    row(model, below++);
                return below <= Total;
            },
            [&](GradeListaModel &model, int count) {
                ++readAbove;
                for (; count > 0 && above >= 1; --count)
                    row(model, above--);
                return above >= 1;
            });
        QCOMPARE(readAbove, 1);
        QVERIFY(linha >= 1);
        QCOMPARE(g->linhaAtual(), linha);
        QCOMPARE(g->chave(linha), qint64(place));
        QCOMPARE(g->texto(linha, 1), QStringLiteral("NOME %1").arg(place));
        QCOMPARE(g->chave(1), qint64(place - linha + 1));
        QVERIFY(g->visualRect(g->currentIndex()).intersects(g->viewport()->rect()));
        QVERIFY2(g->linhas() - 1 <= 3 * g->linhasVisiveis() + 1, qPrintable(QString::number(g->linhas())));

        // Up to the first row of the list.
        for (int guard = 0; g->chave(1) > 1; ++guard) {
            QVERIFY(guard < Total);
            const qint64 top = g->chave(1);
            if (way == QLatin1String("scroll bar")) {
                g->verticalScrollBar()->setValue(g->verticalScrollBar()->minimum());
                QCoreApplication::processEvents();
            } else {
                g->setFocus();
                g->selecionaLinha(1);
                QTest::keyClick(g.get(), way == QLatin1String("keys") ? Qt::Key_Up : Qt::Key_PageUp);
            }
            QVERIFY2(g->chave(1) < top, qPrintable(QString::number(top)));
        }
        QVERIFY(!g->grade()->temAcima());
        // Scrolling moves no selection: the row that was current still is.
        if (way == QLatin1String("scroll bar"))
            QCOMPARE(g->chave(g->linhaAtual()), qint64(place));
        g->setFocus();
        QTest::keyClick(g.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(g->linhas() - 1, Total);
        for (int r = 1; r <= Total; ++r)
            if (g->chave(r) != r)
                QFAIL(qPrintable(QStringLiteral("row %1 holds %2").arg(r).arg(g->chave(r))));
    }

    // Ctrl+Home from a place in the middle reads every row above; an empty place is no row.
    void readFromTheMiddleHomeAndEmpty()
    {
        auto g = grid();
        int above = 299;
        int below = 300;
        const int linha = g->preencheEm(
            [&](GradeListaModel &model, int count) {
                for (; count > 0 && below <= 400; --count, ++below)
                    model.adiciona({QString::number(below)}, below);
                return below <= 400;
            },
            [&](GradeListaModel &model, int count) {
                for (; count > 0 && above >= 1; --count, --above)
                    model.adiciona({QString::number(above)}, above);
                return above >= 1;
            });
        QCOMPARE(g->chave(linha), qint64(300));
        g->setFocus();
        QTest::keyClick(g.get(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(g->linhaAtual(), 1);
        QCOMPARE(g->chave(1), qint64(1));
        QCOMPARE(g->chave(300), qint64(300));
        QVERIFY(!g->grade()->temAcima());

        // Nothing from the place on: no row of the place, the rows above still listed.
        const int vazia = g->preencheEm([](GradeListaModel &, int) { return false; },
                                        [](GradeListaModel &model, int) {
                                            model.adiciona({QStringLiteral("acima")}, 9);
                                            return false;
                                        });
        QCOMPARE(vazia, 0);
        QCOMPARE(g->linhas(), 2);
        QCOMPARE(g->chave(1), qint64(9));
    }

    // A read that fails leaves a notice at the end it was reading towards, spanning the data columns: at its
    // first slice, at a later one, and upwards from a place in the middle.
    void noticeOfAFailedRead_data()
    {
        QTest::addColumn<int>("falhaAbaixo");  // the call of the downward reader that fails; 0 none
        QTest::addColumn<bool>("falhaAcima");
        QTest::addColumn<int>("linhaDoAviso");  // 0: the last row
        QTest::newRow("first slice") << 1 << false << 1;
        QTest::newRow("a later slice") << 2 << false << 0;
        QTest::newRow("upwards") << 0 << true << 1;
    }

    void noticeOfAFailedRead()
    {
        QFETCH(int, falhaAbaixo);
        QFETCH(bool, falhaAcima);
        QFETCH(int, linhaDoAviso);
        auto g = grid();
        const QString aviso = QStringLiteral("Não foi possível ler; clique em \"Atualizar\".");
        int chamadas = 0;
        int below = 1;
        const auto abaixo = [&](GradeListaModel &model, int count) {
            if (++chamadas == falhaAbaixo) {
                model.adicionaAviso(aviso);
                return false;
            }
            for (; count > 0 && below <= 500; --count, ++below)
                model.adiciona({QString::number(below)}, below);
            return below <= 500;
        };
        if (falhaAcima) {
            g->preencheEm(abaixo, [&](GradeListaModel &model, int) {
                model.adicionaAviso(aviso);
                return false;
            });
        } else {
            g->preencheLendo(abaixo);
            if (falhaAbaixo > 1)
                g->grade()->leMais(10);
        }
        const int linha = linhaDoAviso > 0 ? linhaDoAviso : g->linhas() - 1;
        QCOMPARE(g->texto(linha, 1), aviso);
        QCOMPARE(g->chave(linha), qint64(0));
        QCOMPARE(g->columnSpan(linha - 1, 1), 3);
        // Nothing more is read past it.
        QVERIFY(!g->grade()->leMais(10) || falhaAcima);
        QCOMPARE(g->texto(linha, 1), aviso);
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
