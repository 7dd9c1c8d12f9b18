/*
 * Checks the audiogram drawn from one row of hearing thresholds, and the bitmap file written along
 * with it. Most drawing tests build a row with linha, run GeraAudiograma through desenha, and look
 * for ink at places that fx and dy work out again from the layout, apart from the drawing code.
 * The pixel helpers match colours exactly, so they depend on a picture with no smoothed edges,
 * which semLimiares verifies. The file tests depend on the TEMP variable and a fixed clock; init
 * resets both before each test row, so a test may change them and leave them changed.
 */
#include "exams/modaudiograma.h"
#include "platform/apperror.h"
#include "platform/clock.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace talvora;
using namespace talvora::modAudiograma;

namespace {

// The picture's geometry, as the layout of the audiogram gives it for a 1053 x 564 canvas.
constexpr double W = 1053;
constexpr double H = 564;
constexpr double L = 0.19 * W;             // 200.07
constexpr double P = (W - L - 40) / 2;     // 406.465: margins of 10 at both edges and between the parts
// The grid leaves 34 pixels on its left for the level numbers, 22 above for the title, 42 below
// for the frequency labels and the axis text, and 4 on its right. These must agree with the
// drawing code, as every expected position below is derived from them.
constexpr double GY = 22;
constexpr double GW = P - 34 - 4;          // 373.465
constexpr double GH = H - 22 - 42;         // 500
constexpr double LegendaX = 2 * P + 30;    // 842.93
constexpr double LegendaDireita = LegendaX + L;  // 1043, ten pixels inside the right edge
constexpr double LegendaTopo = 22;

// Pixels are compared with these exact values. A shade that is only close counts as no match.
const QColor Branco(255, 255, 255);
const QColor Cinza(192, 192, 192);
const QColor Preto(0, 0, 0);
const QColor Vermelho(255, 0, 0);
const QColor Azul(0, 0, 255);

// Each frequency list runs parallel to its suffix list below: the same index gives the frequency
// and its column, as 2 gives 1000 and "va1k". An entry added to one must be added to the other at
// the same place.
const QList<int> Aerea{250, 500, 1000, 2000, 3000, 4000, 6000, 8000};
const QList<int> Ossea{500, 1000, 2000, 3000, 4000};
const QStringList SufixosAerea{"va250", "va500", "va1k", "va2k", "va3k", "va4k", "va6k", "va8k"};
const QStringList SufixosOssea{"vo500", "vo1k", "vo2k", "vo3k", "vo4k"};

// The right panel begins at the left margin of 10. The left one begins after that margin, one
// panel width and the gap of 10, hence P + 20 = 426.465.
double panelX(const QString &orelha) { return orelha == QLatin1String("od") ? 10 : P + 20; }
double gradeX(const QString &orelha) { return panelX(orelha) + 34; }
double fx(const QString &orelha, int frequencia)
{
    // The axis is logarithmic and spans five octaves, since 8000 / 250 = 32. Thus 250 falls on the
    // left edge, 8000 on the right edge, and each doubling moves a fifth of GW: 1000 is two
    // doublings up, at 0.4 GW.
    return gradeX(orelha) + GW * std::log(frequencia / 250.0) / std::log(32.0);
}
// Levels grow downwards over a span of 130, and those outside -10 to 120 are held at the edge. So
// -15 gives 22 like -10, 0 gives 22 + 10 * 500 / 130 = 60.46, and 125 gives 522 like 120.
double dy(int nivel) { return GY + (qBound(-10, nivel, 120) + 10) * GH / 130.0; }
QColor corDe(const QString &orelha) { return orelha == QLatin1String("od") ? Vermelho : Azul; }

// A row with every threshold Null, and then the values given.
QVariantMap linha(const QVariantMap &valores = {})
{
    // Every column is present even when it has no value, because a column that is absent is an
    // error of its own, as colunaAusente checks, while a Null one is just a missing threshold.
    QVariantMap m;
    for (const char *orelha : {"od_", "oe_"}) {
        for (const QString &s : SufixosAerea + SufixosOssea)
            m.insert(QString::fromLatin1(orelha) + s, QVariant());
    }
    // These come second so that they replace the Nulls under the same names. A misspelt name would
    // be added as an extra column, leaving the intended one Null.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

bool temCor(const QImage &img, int x, int y, const QColor &cor)
{
    // The bounds are tested before the pixel is read, so callers may probe points and areas that
    // reach past the picture's edge; a pixel outside matches no colour.
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && img.pixelColor(x, y) == cor;
}

// The colour somewhere within one pixel of the point.
bool perto(const QImage &img, double x, double y, const QColor &cor)
{
    // The point falls in the pixel given by its floor, and the 3 x 3 block around that pixel is
    // searched. This absorbs the rounding of fractional positions, so a line one pixel off still
    // passes.
    const int px = int(std::floor(x));
    const int py = int(std::floor(y));
    for (int j = py - 1; j <= py + 1; ++j)
        for (int i = px - 1; i <= px + 1; ++i)
            if (temCor(img, i, j, cor))
                return true;
    return false;
}

// The pixels of that colour in a rectangle, but those of the boxes left out.
int conta(const QImage &img, const QRect &area, const QColor &cor, const QList<QRect> &fora = {})
{
    // Both loops include the last row and column because QRect's bottom() and right() are
    // themselves inside the rectangle: a 17 x 17 box at 0,0 ends at 16.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            bool excluido = false;
            for (const QRect &r : fora)
                excluido = excluido || r.contains(x, y);
            if (!excluido && temCor(img, x, y, cor))
                ++n;
        }
    return n;
}

QRect gradeRect(const QString &orelha)
{
    // Built from two corner points, both of which belong to the rectangle, so the frame's own
    // position on the right and at the bottom is covered. For the right ear it starts at 44,22 and
    // its last row is 522.
    return QRect(QPoint(int(std::floor(gradeX(orelha))), int(GY)),
                 QPoint(int(std::floor(gradeX(orelha) + GW)), int(GY + GH)));
}

// The symbol's strokes are there, and the places between them are empty.
void confereSimbolo(const QImage &img, double x, double y, const QString &simbolo, const QColor &cor)
{
    // Points that must be inked and points that must be blank, as offsets from the symbol's
    // centre. The blank ones tell the shapes apart: "X" has ink in its centre and "O" does not,
    // and "<" and ">" are blank on opposite sides. Any text other than the first three is checked
    // as ">".
    QList<QPointF> tinta;
    QList<QPointF> vazio;
    if (simbolo == QLatin1String("O")) {
        tinta = {{x + 6, y}, {x - 6, y}, {x, y + 6}, {x, y - 6}};
        vazio = {{x, y}};
    } else if (simbolo == QLatin1String("X")) {
        tinta = {{x, y}, {x - 5, y - 5}, {x + 5, y + 5}, {x - 5, y + 5}, {x + 5, y - 5}};
        vazio = {{x, y - 5}, {x, y + 5}, {x - 5, y}, {x + 5, y}};
    } else if (simbolo == QLatin1String("<")) {
        tinta = {{x - 6, y}, {x + 6, y - 6}, {x + 6, y + 6}, {x, y - 3}, {x, y + 3}};
        vazio = {{x + 6, y}, {x - 6, y - 6}, {x - 6, y + 6}};
    } else {
        tinta = {{x + 6, y}, {x - 6, y - 6}, {x - 6, y + 6}, {x, y - 3}, {x, y + 3}};
        vazio = {{x - 6, y}, {x + 6, y - 6}, {x + 6, y + 6}};
    }
    // QVERIFY2 returns from this helper only, not from the test that called it. A caller that
    // should stop after a failure has to ask QTest::currentTestFailed(), as simbolo does.
    for (const QPointF &p : tinta)
        QVERIFY2(perto(img, p.x(), p.y(), cor),
                 qPrintable(QStringLiteral("no stroke of \"%1\" at %2,%3").arg(simbolo).arg(p.x()).arg(p.y())));
    for (const QPointF &p : vazio)
        QVERIFY2(!perto(img, p.x(), p.y(), cor),
                 qPrintable(QStringLiteral("\"%1\" inked at %2,%3").arg(simbolo).arg(p.x()).arg(p.y())));
}

// Of the pixels along a segment, leaving out the 10 pixels at each end where the symbols are, those with
// the colour within one pixel; and how many were looked at.
struct Amostra
{
    int comCor = 0;
    int total = 0;
};

Amostra ao_longo(const QImage &img, QPointF a, QPointF b, const QColor &cor)
{
    // Walks from a to b one pixel at a time. The closest neighbours, such as 3000 and 4000, are
    // some 30 pixels apart, so about 10 samples remain once both ends are cut. Points less than 20
    // pixels apart would give a total of 0, and a check that compares the two counts would then
    // mean nothing.
    Amostra s;
    const double comprimento = QLineF(a, b).length();
    for (double d = 10; d <= comprimento - 10; d += 1) {
        const QPointF p = a + (b - a) * (d / comprimento);
        ++s.total;
        if (perto(img, p.x(), p.y(), cor))
            ++s.comCor;
    }
    return s;
}

// The bounding box of the pixels of a colour in a rectangle; empty when there are none.
QRect tinta(const QImage &img, const QRect &area, const QColor &cor)
{
    // Starts as a null rectangle, which united() ignores, so the first matching pixel becomes the
    // box and later ones only widen it.
    QRect caixa;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (temCor(img, x, y, cor))
                caixa = caixa.united(QRect(x, y, 1, 1));
    return caixa;
}

QFont fonte(bool negrito)
{
    // Must be the same font as the one the picture is drawn with, since rotulos takes its expected
    // text boxes from this font's metrics. Without antialiasing the strokes keep the pure colour
    // that the pixel helpers look for.
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9);
    f.setBold(negrito);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

int rodada(double v) { return int(std::lround(v)); }

} // namespace

// The order Qt Test gives is relied on: initTestCase runs once and saves TEMP, init then
// overwrites it before each test and each data row, and cleanupTestCase puts the saved value back
// at the end. A slot whose name ends in _data fills the table for the slot of the same name
// without that ending.
class TstModAudiograma : public QObject
{
    Q_OBJECT

private:
    // Stands in for the user's temporary folder during the whole run; it is deleted with its
    // contents when the test object goes.
    QTemporaryDir m_temp;
    QString m_tempAntes;

    // The folder the pictures are expected in: one per effective user id, directly under TEMP. It
    // only works out the path and creates nothing.
    QString pastaEsperada() const
    {
        return QDir(m_temp.path()).filePath(QStringLiteral("talvora-%1").arg(::geteuid()));
    }

    QImage desenha(const QVariantMap &valores)
    {
        // GeraAudiograma fills the canvas passed to it and also writes a file; the path it returns
        // is dropped here because only the pixels matter. An AppError is not caught, so the values
        // given must be ones that can be drawn.
        QImage canvas;
        GeraAudiograma(Registro(linha(valores)), canvas);
        return canvas;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // Has to be read here, before the first init replaces the variable.
        m_tempAntes = qEnvironmentVariable("TEMP");
    }

    void init()
    {
        // Set again each time because pastaDoSistema and tempSemPasta leave TEMP unset or changed.
        qputenv("TEMP", QFile::encodeName(m_temp.path()));
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        // Two removals because pastaRecusada can leave a file or a link at this path instead of a
        // folder: removeRecursively clears a real folder, and QFile::remove takes away the other
        // kinds. Each test thus starts with nothing there.
        QDir(pastaEsperada()).removeRecursively();
        QFile::remove(pastaEsperada());
    }

    void cleanupTestCase()
    {
        // An empty saved value is treated as a variable that was not set.
        if (m_tempAntes.isEmpty())
            qunsetenv("TEMP");
        else
            qputenv("TEMP", QFile::encodeName(m_tempAntes));
        Clock::setFixed(QDateTime());
    }

    void valorLimiar_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("esperado");  // -1000: missing; 99999: overflow

        const int ausente = -1000;
        const int estouro = 99999;
        QTest::newRow("whole number") << QVariant(25) << 25;
        QTest::newRow("long long") << QVariant(qlonglong(-5)) << -5;
        QTest::newRow("double") << QVariant(40.0) << 40;
        // Halves go to the even neighbour: 12.5 gives 12, while 13.5 gives 14. Ordinary rounding
        // away from zero would give 13 for the first and break this row.
        QTest::newRow("half down to even") << QVariant(12.5) << 12;
        QTest::newRow("half up to even") << QVariant(13.5) << 14;
        QTest::newRow("negative half") << QVariant(-12.5) << -12;
        QTest::newRow("below half") << QVariant(12.49) << 12;
        QTest::newRow("text number") << QVariant(QStringLiteral("25")) << 25;
        QTest::newRow("text with spaces") << QVariant(QStringLiteral("  55 ")) << 55;
        // Text is read with a comma as the decimal mark and a dot between groups, so "12,5" is
        // twelve and a half and "1.000" is one thousand.
        QTest::newRow("text decimal comma half") << QVariant(QStringLiteral("12,5")) << 12;
        QTest::newRow("text decimal comma half up") << QVariant(QStringLiteral("13,5")) << 14;
        QTest::newRow("text negative") << QVariant(QStringLiteral("-10")) << -10;
        QTest::newRow("text dot is a group mark") << QVariant(QStringLiteral("1.000")) << 1000;
        QTest::newRow("null") << QVariant() << ausente;
        // A Null that carries a type, as an empty numeric database field does, must count as
        // missing just like an invalid QVariant.
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<double>()) << ausente;
        QTest::newRow("empty text") << QVariant(QString()) << ausente;
        QTest::newRow("spaces") << QVariant(QStringLiteral("   ")) << ausente;
        QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << ausente;
        // Text has to be a number as a whole; leading digits alone are not enough, and the result
        // is a missing value, not an error.
        QTest::newRow("number with unit") << QVariant(QStringLiteral("25dB")) << ausente;
        QTest::newRow("date") << QVariant(QDate(2024, 1, 1)) << ausente;
        QTest::newRow("top of range") << QVariant(32767.0) << 32767;
        QTest::newRow("bottom of range") << QVariant(-32768) << -32768;
        // The range is judged after rounding. -32768.5 rounds to the even -32768 and is accepted,
        // whereas 32767.5 rounds to 32768, one above the largest 16-bit value, and overflows.
        QTest::newRow("half below range to even") << QVariant(-32768.5) << -32768;
        QTest::newRow("half above range") << QVariant(32767.5) << estouro;
        QTest::newRow("beyond range") << QVariant(40000) << estouro;
        QTest::newRow("below range") << QVariant(-32769) << estouro;
        QTest::newRow("text beyond range") << QVariant(QStringLiteral("40000")) << estouro;
        QTest::newRow("huge") << QVariant(1e300) << estouro;
    }
    void valorLimiar()
    {
        QFETCH(QVariant, valor);
        QFETCH(int, esperado);
        // Overflow is the one outcome reported by an exception. The branch returns on its own so
        // that the call further down, which has no handler, is not made with such a value.
        if (esperado == 99999) {
            try {
                ValorLimiar(valor);
                QFAIL("no overflow");
            } catch (const AppError &e) {
                QCOMPARE(e.number(), 6);
            }
            return;
        }
        const std::optional<qint16> lido = ValorLimiar(valor);
        if (esperado == -1000) {
            QVERIFY(!lido.has_value());
        } else {
            QVERIFY(lido.has_value());
            QCOMPARE(int(*lido), esperado);
        }
    }

    void rotuloFrequencia_data()
    {
        QTest::addColumn<int>("frequencia");
        QTest::addColumn<QString>("rotulo");
        QTest::newRow("250") << 250 << "250";
        QTest::newRow("500") << 500 << "500";
        // From 1000 upwards the label is in thousands with a K, and a fraction takes a comma. 1500
        // is not in the lists above, but it is the row that exercises the fraction.
        QTest::newRow("1000") << 1000 << "1K";
        QTest::newRow("1500") << 1500 << "1,5K";
        QTest::newRow("8000") << 8000 << "8K";
    }
    void rotuloFrequencia()
    {
        QFETCH(int, frequencia);
        QFETCH(QString, rotulo);
        QCOMPARE(RotuloFrequencia(frequencia), rotulo);
    }

    // Every threshold column alone: its symbol at its point, in its colour, and nothing else of that colour
    // in its panel's grid.
    void simbolo_data()
    {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("simbolo");
        QTest::addColumn<QString>("orelha");

        // Each value list runs parallel to its level list and to the frequencies. Between them
        // they cover both clamped ends (-15 to -10, 125 to 120), numeric text, spaces, and halves
        // rounded to even (12.5 to 12, "13,5" to 14), so the drawing is tied to the same
        // conversion as ValorLimiar.
        const QList<QVariant> aerea{-15, 0, QStringLiteral("25"), 12.5, 40.0, QStringLiteral(" 55 "), 90, 125};
        const QList<int> nivelAerea{-10, 0, 25, 12, 40, 55, 90, 120};
        const QList<QVariant> ossea{5, QStringLiteral("13,5"), 30, 60, -10};
        const QList<int> nivelOssea{5, 14, 30, 60, -10};
        for (const QString &orelha : {QStringLiteral("od"), QStringLiteral("oe")}) {
            const bool direita = orelha == QLatin1String("od");
            for (int i = 0; i < Aerea.size(); ++i) {
                const QString coluna = orelha + u'_' + SufixosAerea.at(i);
                QTest::newRow(qPrintable(coluna)) << coluna << aerea.at(i) << fx(orelha, Aerea.at(i))
                                                  << dy(nivelAerea.at(i)) << (direita ? "O" : "X") << orelha;
            }
            for (int i = 0; i < Ossea.size(); ++i) {
                const QString coluna = orelha + u'_' + SufixosOssea.at(i);
                QTest::newRow(qPrintable(coluna)) << coluna << ossea.at(i) << fx(orelha, Ossea.at(i))
                                                  << dy(nivelOssea.at(i)) << (direita ? "<" : ">") << orelha;
            }
        }
    }
    void simbolo()
    {
        QFETCH(QString, coluna);
        QFETCH(QVariant, valor);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, simbolo);
        QFETCH(QString, orelha);

        const QImage img = desenha({{coluna, valor}});
        const QColor cor = corDe(orelha);
        confereSimbolo(img, x, y, simbolo, cor);
        // A failed check inside confereSimbolo ended only that helper, so the test must leave here
        // by itself.
        if (QTest::currentTestFailed())
            return;
        // A box of 8 pixels on every side of the centre, enough for strokes that reach 6 pixels
        // plus the pen. The grid is widened by the same 8 because a symbol at 250 Hz or at level
        // -10 sits on the edge and spills over it.
        const QRect caixa(rodada(x) - 8, rodada(y) - 8, 17, 17);
        QVERIFY(conta(img, caixa, cor) > 0);
        QCOMPARE(conta(img, gradeRect(orelha).adjusted(-8, -8, 8, 8), cor, {caixa}), 0);
        // The other ear's panel has no symbol at all.
        const QString outra = orelha == QLatin1String("od") ? QStringLiteral("oe") : QStringLiteral("od");
        QCOMPARE(conta(img, gradeRect(outra).adjusted(-8, -8, 8, 8), corDe(outra)), 0);
    }

    // Lines join only neighbours that are both present; the left ear's line is dashed, the right ear's solid.
    void segmentos_data()
    {
        QTest::addColumn<QString>("orelha");
        QTest::addColumn<QString>("via");           // "va" or "vo"
        QTest::addColumn<QVariantList>("valores");  // per frequency of the series; Null: missing
        QTest::addColumn<QList<int>>("unidos");     // indices i whose point is joined to i + 1

        const QVariant n;
        QTest::newRow("right air all present") << "od" << "va"
                                               << QVariantList{10, 20, 35, 50, 65, 80, 95, 110}
                                               << QList<int>{0, 1, 2, 3, 4, 5, 6};
        QTest::newRow("left air all present") << "oe" << "va"
                                              << QVariantList{110, 95, 80, 65, 50, 35, 20, 10}
                                              << QList<int>{0, 1, 2, 3, 4, 5, 6};
        // With index 4 missing, both joins that touch it go: 3 to 4 and 4 to 5. The remaining
        // starts are 0, 1, 2, 5 and 6, and no line may bridge 2000 to 4000.
        QTest::newRow("right air without 3000") << "od" << "va"
                                                << QVariantList{10, 20, 35, 50, n, 80, 95, 110}
                                                << QList<int>{0, 1, 2, 5, 6};
        // Text that is no number and empty text break the line just as a Null does. Here indices 2
        // and 5 are missing, which leaves the pairs 0-1, 3-4 and 6-7.
        QTest::newRow("left air text gap") << "oe" << "va"
                                           << QVariantList{30, 30, QStringLiteral("x"), 30, 30, QString(), 30, 30}
                                           << QList<int>{0, 3, 6};
        QTest::newRow("lone value") << "od" << "va" << QVariantList{n, n, n, 40, n, n, n, n} << QList<int>{};
        // Bone thresholds are never joined, even when all are present, so the list of joins stays
        // empty for both ears.
        QTest::newRow("right bone all present") << "od" << "vo" << QVariantList{10, 20, 30, 40, 50} << QList<int>{};
        QTest::newRow("left bone all present") << "oe" << "vo" << QVariantList{50, 40, 30, 20, 10} << QList<int>{};
    }
    void segmentos()
    {
        QFETCH(QString, orelha);
        QFETCH(QString, via);
        QFETCH(QVariantList, valores);
        QFETCH(QList<int>, unidos);

        const QStringList &sufixos = via == QLatin1String("va") ? SufixosAerea : SufixosOssea;
        const QList<int> &frequencias = via == QLatin1String("va") ? Aerea : Ossea;
        QVariantMap m;
        for (int i = 0; i < valores.size(); ++i)
            m.insert(orelha + u'_' + sufixos.at(i), valores.at(i));
        const QImage img = desenha(m);
        const QColor cor = corDe(orelha);

        // ValorLimiar decides here too which values count as missing, so a text such as "x" leaves
        // no point. The list keeps one entry per frequency, and its indices still match those in
        // unidos.
        QList<std::optional<QPointF>> pontos;
        for (int i = 0; i < valores.size(); ++i) {
            const std::optional<qint16> nivel = ValorLimiar(valores.at(i));
            pontos.append(nivel ? std::optional<QPointF>(QPointF(fx(orelha, frequencias.at(i)), dy(*nivel)))
                                : std::nullopt);
        }
        // Every pair of present points in order, neighbours or across a gap.
        for (int i = 0; i < pontos.size(); ++i) {
            if (!pontos.at(i))
                continue;
            // Finds the next present point. In the row without 3000, i = 3 gives j = 5, and since
            // that is no neighbour the stretch between them must hold no ink at all.
            int j = i + 1;
            while (j < pontos.size() && !pontos.at(j))
                ++j;
            // No present point follows, so no later i could form a pair either.
            if (j >= pontos.size())
                break;
            const Amostra s = ao_longo(img, *pontos.at(i), *pontos.at(j), cor);
            const QString par = QStringLiteral("%1-%2").arg(frequencias.at(i)).arg(frequencias.at(j));
            if (unidos.contains(i) && j == i + 1) {
                if (orelha == QLatin1String("od")) {
                    QVERIFY2(s.comCor == s.total, qPrintable(par + QStringLiteral(": solid line broken")));
                } else {
                    // A dashed line must show ink on at least half of the samples and miss on at
                    // least one. The count is generous, since perto also accepts samples in a gap
                    // that lie within a pixel of a dash.
                    QVERIFY2(s.comCor >= s.total / 2, qPrintable(par + QStringLiteral(": no dashed line")));
                    QVERIFY2(s.comCor < s.total, qPrintable(par + QStringLiteral(": line not dashed")));
                }
            } else {
                QVERIFY2(s.comCor == 0,
                         qPrintable(par + QStringLiteral(": joined, %1 of %2").arg(s.comCor).arg(s.total)));
            }
        }
    }

    // Pen widths and colours across a line: the count of its pixels on a scan through it.
    void larguras_data()
    {
        QTest::addColumn<bool>("vertical");  // scan down a column, else along a row
        QTest::addColumn<double>("fixo");    // the column or row scanned
        QTest::addColumn<double>("meio");    // where the line is expected
        QTest::addColumn<QColor>("cor");
        QTest::addColumn<int>("largura");

        for (const QString &orelha : {QStringLiteral("od"), QStringLiteral("oe")}) {
            // The scans stay clear of other lines. Column gx + 100 lies between the 500 Hz line at
            // 0.2 GW and the 1000 Hz line at 0.4 GW; row GY + 120 is 142, between level 20 at
            // 137.4 and level 30 at 175.8.
            const double gx = gradeX(orelha);
            const QByteArray o = orelha.toLatin1();
            QTest::addRow("%s 0 dB line", o.constData()) << true << gx + 100 << dy(0) << Preto << 3;
            QTest::addRow("%s 10 dB grid line", o.constData()) << true << gx + 100 << dy(10) << Cinza << 1;
            // The frame runs along the same place as this grid line and must cover it: the scan
            // finds two black pixels.
            QTest::addRow("%s 120 dB grid line under the frame", o.constData())
                << true << gx + 100 << dy(120) << Preto << 2;
            QTest::addRow("%s frame top", o.constData()) << true << gx + 100 << GY << Preto << 2;
            QTest::addRow("%s 1000 Hz line", o.constData()) << false << GY + 120 << fx(orelha, 1000) << Preto << 3;
            QTest::addRow("%s 500 Hz grid line", o.constData()) << false << GY + 120 << fx(orelha, 500) << Cinza << 1;
            QTest::addRow("%s 4000 Hz grid line", o.constData()) << false << GY + 120 << fx(orelha, 4000) << Cinza << 1;
            QTest::addRow("%s frame right", o.constData()) << false << GY + 120 << gx + GW << Preto << 2;
        }
        const double c1 = LegendaX + L / 2;
        QTest::newRow("legend top") << true << LegendaX + 20 << LegendaTopo << Preto << 1;
        QTest::newRow("legend header line") << true << LegendaX + 20 << LegendaTopo + 20 << Preto << 1;
        QTest::newRow("legend bottom") << true << LegendaX + 20 << LegendaTopo + 114 << Preto << 1;
        QTest::newRow("legend column line") << false << LegendaTopo + 30 << c1 << Preto << 1;
        QTest::newRow("legend left side") << false << LegendaTopo + 30 << LegendaX << Preto << 1;
    }
    void larguras()
    {
        QFETCH(bool, vertical);
        QFETCH(double, fixo);
        QFETCH(double, meio);
        QFETCH(QColor, cor);
        QFETCH(int, largura);

        const QImage img = desenha({});
        const int f = int(std::floor(fixo));
        const int m = int(std::floor(meio));
        // Eleven pixels long and one wide, centred on the expected line. It must stay short enough
        // to hold a single line: the legend's top and header lines are only 20 apart.
        const QRect faixa = vertical ? QRect(f, m - 5, 1, 11) : QRect(m - 5, f, 11, 1);
        QCOMPARE(conta(img, faixa, cor), largura);
        // The line is where it should be: its pixels touch the expected place.
        QVERIFY(vertical ? perto(img, f, meio, cor) : perto(img, meio, f, cor));
    }

    // Where the texts stand: each text's ink lies in the box that its measured size gives at its place.
    void rotulos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QColor>("cor");
        QTest::addColumn<bool>("negrito");
        QTest::addColumn<QString>("ancora");  // how the left edge is found: "right", "centre" or "left"
        QTest::addColumn<double>("x");        // the anchor's x
        QTest::addColumn<double>("largura");  // for "centre" within a width: the width (0 centres on x)
        // "top"; "centre-on" a line at y; "middle" of a row starting at y; "below-labels" of the frequencies
        QTest::addColumn<QString>("vertical");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("altura");   // for "middle": the height of the row

        for (const QString &orelha : {QStringLiteral("od"), QStringLiteral("oe")}) {
            const double gx = gradeX(orelha);
            const QByteArray o = orelha.toLatin1();
            // A title is centred over its whole panel, which is P wide, while the axis text below
            // is centred over the grid alone.
            QTest::addRow("%s title", o.constData()) << orelha.toUpper() << corDe(orelha) << true << "centre"
                                                     << panelX(orelha) << P << "top" << 0.0 << 0.0;
            for (int nivel : {-10, 0, 50, 120})
                QTest::addRow("%s level %d", o.constData(), nivel)
                    << QString::number(nivel) << Preto << false << "right" << gx - 3 << 0.0 << "centre-on" << dy(nivel)
                    << 0.0;
            const QStringList rotulos{"250", "500", "1K", "2K", "3K", "4K", "6K", "8K"};
            for (int i = 0; i < Aerea.size(); ++i)
                QTest::addRow("%s frequency %d", o.constData(), Aerea.at(i))
                    << rotulos.at(i) << Preto << false << "centre" << fx(orelha, Aerea.at(i)) << 0.0 << "top"
                    << GY + GH + 3 << 0.0;
            QTest::addRow("%s axis", o.constData()) << "FREQUENCY HZ" << Preto << false << "centre" << gx << GW
                                                    << "below-labels" << GY + GH + 3 << 0.0;
        }
        const double c1 = LegendaX + L / 2;
        const double c2 = LegendaX + 3 * L / 4;
        // The header text spans both ear columns, hence the width L / 2, while each ear's name has
        // a column of L / 4. The heights given are those of the box the text is centred in, not of
        // the ruled row: the header's is 16 in a row of 20.
        QTest::newRow("legend Normal") << "Normal" << Preto << false << "centre" << c1 << L / 2 << "middle"
                                       << LegendaTopo << 16.0;
        QTest::newRow("legend OD") << "OD" << Vermelho << false << "centre" << c1 << L / 4 << "middle"
                                   << LegendaTopo + 20 << 20.0;
        QTest::newRow("legend OE") << "OE" << Azul << false << "centre" << c2 << L / 4 << "middle"
                                   << LegendaTopo + 20 << 20.0;
        QTest::newRow("legend air") << QStringLiteral("Via Aérea") << Preto << false << "left" << LegendaX + 3 << 0.0
                                    << "middle" << LegendaTopo + 46 << 26.0;
        QTest::newRow("legend bone") << QStringLiteral("Via Óssea") << Preto << false << "left" << LegendaX + 3
                                     << 0.0 << "middle" << LegendaTopo + 80 << 26.0;
    }
    void rotulos()
    {
        QFETCH(QString, texto);
        QFETCH(QColor, cor);
        QFETCH(bool, negrito);
        QFETCH(QString, ancora);
        QFETCH(double, x);
        QFETCH(double, largura);
        QFETCH(QString, vertical);
        QFETCH(double, y);
        QFETCH(double, altura);

        const QImage img = desenha({});
        // The metrics are taken against the picture itself, so that the 9-point font is measured
        // at the picture's own resolution and not at the screen's. The cast is needed because the
        // constructor takes a non-const paint device.
        const QFontMetricsF medida(fonte(negrito), const_cast<QImage *>(&img));
        const double w = medida.horizontalAdvance(texto);
        // Vertical places are always worked out from the height of the normal font, even when the
        // text checked is bold; h, from the text's own font, only bounds its box.
        const double h0 = QFontMetricsF(fonte(false), const_cast<QImage *>(&img)).height();
        const double h = medida.height();

        double esquerda = x;
        if (ancora == QLatin1String("right"))
            esquerda = x - w;
        else if (ancora == QLatin1String("centre"))
            esquerda = largura > 0 ? x + (largura - w) / 2 : x - w / 2;
        double topo = y;
        if (vertical == QLatin1String("centre-on"))
            topo = y - h0 / 2;
        else if (vertical == QLatin1String("middle"))
            topo = y + (altura - h0) / 2;
        else if (vertical == QLatin1String("below-labels"))
            topo = y + h0 + 2;

        // The box of the text widened by one pixel, in whole pixels that lie inside it.
        const QRect area(QPoint(int(std::ceil(esquerda - 1)), int(std::ceil(qMax(0.0, topo - 1)))),
                         QPoint(int(std::floor(esquerda + w + 1)), int(std::floor(topo + h + 1))));
        // Finding some ink would not be enough, since a cut or shifted text leaves some too. The
        // limits below ask that it start near the left edge, reach almost the full advance, come
        // down to the baseline, and begin in the upper half.
        const QRect ink = tinta(img, area, cor);
        QVERIFY2(!ink.isEmpty(), qPrintable(QStringLiteral("no \"%1\" at %2,%3").arg(texto).arg(esquerda).arg(topo)));
        QVERIFY2(ink.left() <= esquerda + 2, qPrintable(QStringLiteral("left %1 vs %2").arg(ink.left()).arg(esquerda)));
        QVERIFY2(ink.right() >= esquerda + w - 3,
                 qPrintable(QStringLiteral("right %1 vs %2").arg(ink.right()).arg(esquerda + w)));
        QVERIFY2(ink.bottom() >= topo + medida.ascent() - 2,
                 qPrintable(QStringLiteral("baseline %1 vs %2").arg(ink.bottom()).arg(topo + medida.ascent())));
        QVERIFY2(ink.top() <= topo + h / 2, qPrintable(QStringLiteral("top %1 vs %2").arg(ink.top()).arg(topo)));
    }

    // The legend's symbols in its cells, the legend whole inside the picture with the margin the panels have.
    void legenda()
    {
        const QImage img = desenha({});
        // The two ear columns fill the right half of the legend, each L / 4 wide, so c1 + L / 8
        // and c2 + L / 8 are their centres. The symbol rows run from 68 to 102 and from 102 to
        // 136, which puts the centres at 85 and 119.
        const double c1 = LegendaX + L / 2;
        const double c2 = LegendaX + 3 * L / 4;
        const double aerea = (LegendaTopo + 46 + LegendaTopo + 80) / 2;
        const double ossea = (LegendaTopo + 80 + LegendaTopo + 114) / 2;
        confereSimbolo(img, c1 + L / 8, aerea, QStringLiteral("O"), Vermelho);
        confereSimbolo(img, c2 + L / 8, aerea, QStringLiteral("X"), Azul);
        confereSimbolo(img, c1 + L / 8, ossea, QStringLiteral("<"), Vermelho);
        confereSimbolo(img, c2 + L / 8, ossea, QStringLiteral(">"), Azul);

        QCOMPARE(L, 200.07);
        // Rounded because the value is a sum of fractions in floating point and need not come out
        // as exactly 1043.
        QCOMPARE(qRound(LegendaDireita), 1043);
        // The five horizontal lines of the table; each has to reach both its right and its left
        // end.
        for (int linhaY : {22, 42, 68, 102, 136}) {
            QVERIFY2(perto(img, LegendaDireita - 1, linhaY, Preto), qPrintable(QString::number(linhaY)));
            QVERIFY(perto(img, std::ceil(LegendaX), linhaY, Preto));
        }
        // Its right side is drawn, down the whole table, and nothing lies between it and the picture's edge.
        QVERIFY(perto(img, LegendaDireita, LegendaTopo + 30, Preto));
        QVERIFY(perto(img, LegendaDireita, LegendaTopo + 100, Preto));
        QCOMPARE(conta(img, QRect(int(LegendaDireita) + 2, 0, int(W) - int(LegendaDireita) - 2, int(H)), Preto), 0);
        // The header row has no column lines; the rows below have two.
        QVERIFY(!perto(img, c1, 39, Preto));
        QVERIFY(!perto(img, c2, 39, Preto));
        QVERIFY(perto(img, c2, 120, Preto));
        // Nothing right of the left-ear panel but the legend: the margin between them is white.
        QCOMPARE(conta(img, QRect(int(std::ceil(2 * P + 22)), 140, 6, 300), Preto), 0);
    }

    // A row with no threshold: titles, grids and legend, and no symbol or line of either ear in the grids.
    void semLimiares()
    {
        const QImage img = desenha({});
        QCOMPARE(img.size(), QSize(1053, 564));
        QCOMPARE(img.format(), QImage::Format_RGB32);
        // 3780 dots per metre is 96 per inch, which makes the 9-point text 12 pixels high in
        // nominal size. Another resolution would change the size of the texts against the fixed
        // layout.
        QCOMPARE(img.dotsPerMeterX(), 3780);
        QCOMPARE(img.dotsPerMeterY(), 3780);
        for (const QString &orelha : {QStringLiteral("od"), QStringLiteral("oe")}) {
            // Widened at the sides and below but not at the top, because the titles above the grid
            // are drawn in the ears' own colours. They are looked for separately in the first 15
            // rows.
            const QRect grade = gradeRect(orelha).adjusted(-8, 0, 8, 8);
            QCOMPARE(conta(img, grade, Vermelho), 0);
            QCOMPARE(conta(img, grade, Azul), 0);
            QVERIFY(conta(img, grade, Cinza) > 0);
        }
        QVERIFY(conta(img, QRect(0, 0, int(W), 15), Vermelho) > 0);
        QVERIFY(conta(img, QRect(0, 0, int(W), 15), Azul) > 0);
        // Only the five colours of the audiogram appear.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c != Branco && c != Cinza && c != Preto && c != Vermelho && c != Azul)
                    QFAIL(qPrintable(QStringLiteral("colour %1 at %2,%3").arg(c.name()).arg(x).arg(y)));
            }
    }

    // The row as the database gives it: names in lower or mixed case, from a QSqlRecord.
    void registroSql()
    {
        // The fields are typed but hold no value, so they are Null, and their names are in upper
        // case while linha's are in lower case; the lookup must therefore ignore case.
        QSqlRecord r;
        for (const QString &nome : linha().keys()) {
            QSqlField campo(nome.toUpper(), QMetaType(QMetaType::Double));
            r.append(campo);
        }
        // Zero is a real threshold and must be drawn on the 0 dB line. Code that took 0 for a
        // missing value would leave the symbol out and fail here.
        r.setValue(QStringLiteral("OD_VA1K"), 0.0);
        QImage canvas;
        GeraAudiograma(Registro(r), canvas);
        confereSimbolo(canvas, fx(QStringLiteral("od"), 1000), dy(0), QStringLiteral("O"), Vermelho);
    }

    void colunaAusente()
    {
        // A column taken out altogether is not the same as a Null one: it raises error 3265, even
        // though the other twenty-five columns are there.
        QVariantMap m = linha();
        m.remove(QStringLiteral("oe_vo2k"));
        QImage canvas;
        try {
            GeraAudiograma(Registro(m), canvas);
            QFAIL("no error for a missing column");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), 3265);
        }
        // The error must come before anything is written. The folder itself may exist already, but
        // then it has to be empty.
        QVERIFY(!QFileInfo::exists(pastaEsperada()) || QDir(pastaEsperada()).isEmpty());
    }

    void limiarForaDaFaixa()
    {
        QImage canvas;
        try {
            // 40000 is not drawn at the bottom of the grid as 125 would be. Holding a level to 120
            // applies only to values that fit in 16 bits; the conversion fails first, with error
            // 6.
            GeraAudiograma(Registro(linha({{QStringLiteral("od_va4k"), 40000}})), canvas);
            QFAIL("no error for a threshold beyond the 16-bit range");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), 6);
        }
        QVERIFY(!QFileInfo::exists(pastaEsperada()) || QDir(pastaEsperada()).isEmpty());
    }

    void arquivo()
    {
        QImage canvas;
        const QString caminho = GeraAudiograma(Registro(linha({{QStringLiteral("od_va250"), 20}})), canvas);
        // The name carries the fixed clock's date and time, here 2024-03-05 14:07:09, down to the
        // second.
        QCOMPARE(caminho, QDir(pastaEsperada()).filePath(QStringLiteral("audiograma_20240305_140709.bmp")));

        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes.left(2), QByteArray("BM"));
        // In a bitmap file the header of 14 bytes is followed by the information header, whose
        // 16-bit depth field lies 14 bytes in, at offset 28. It is stored low byte first, so this
        // one byte holds the 24.
        QCOMPARE(int(quint8(bytes.at(28))), 24);  // bits per pixel
        QImageReader leitor(caminho);
        QCOMPARE(leitor.format(), QByteArray("bmp"));
        const QImage lida = leitor.read();
        QCOMPARE(lida.size(), QSize(1053, 564));
        // The file has 24 bits per pixel and the canvas 32, so the picture read back is converted
        // first; QImage's comparison would otherwise see different formats.
        QCOMPARE(lida.convertToFormat(QImage::Format_RGB32), canvas);

        struct stat info {};
        // lstat does not follow links, so this also proves that the path is a real folder. The
        // mask 07777 takes in the setuid, setgid and sticky bits, all of which must be clear as
        // well.
        QCOMPARE(::lstat(QFile::encodeName(pastaEsperada()).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(int(info.st_mode & 07777), 0700);
        QCOMPARE(info.st_uid, ::geteuid());
    }

    void mesmoSegundo()
    {
        QImage primeira;
        const QString a = GeraAudiograma(Registro(linha({{QStringLiteral("od_va250"), 20}})), primeira);
        // 800 milliseconds later is still the same second, so the second picture gets the same
        // name and replaces the first. Another ear and level make sure that the two pictures
        // differ.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 800)));
        QImage segunda;
        const QString b = GeraAudiograma(Registro(linha({{QStringLiteral("oe_va8k"), 70}})), segunda);
        QCOMPARE(a, b);
        QVERIFY(primeira != segunda);
        // Hidden and system entries are listed too, so that a working file left behind by the
        // replacement would show up.
        QCOMPARE(QDir(pastaEsperada()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("audiograma_20240305_140709.bmp")});
        QCOMPARE(QImage(b).convertToFormat(QImage::Format_RGB32), segunda);

        // The next second is another file, and the first is kept.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 10)));
        QImage terceira;
        GeraAudiograma(Registro(linha()), terceira);
        QCOMPARE(QDir(pastaEsperada()).entryList(QDir::Files).size(), 2);
    }

    void pastaDoSistema()
    {
        // Created before TMPDIR is changed, so that its own place does not depend on the value
        // under test.
        QTemporaryDir sistema;
        QVERIFY(sistema.isValid());
        const QByteArray tmpdirAntes = qgetenv("TMPDIR");
        // With no TEMP the folder must be looked for under the system's temporary path, which Qt
        // takes from TMPDIR on Unix. TEMP needs no restoring here, as init sets it again.
        qunsetenv("TEMP");
        qputenv("TMPDIR", QFile::encodeName(sistema.path()));
        QImage canvas;
        QString caminho;
        try {
            caminho = GeraAudiograma(Registro(linha()), canvas);
        } catch (const AppError &e) {
            QFAIL(qPrintable(e.description()));
        }
        // A null array means that the variable was not set, which differs from one set to empty
        // text; each is put back as it was.
        if (tmpdirAntes.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdirAntes);
        QCOMPARE(QFileInfo(caminho).absolutePath(),
                 QDir(sistema.path()).filePath(QStringLiteral("talvora-%1").arg(::geteuid())));
        QVERIFY(QFileInfo::exists(caminho));
    }

    void tempSemPasta()
    {
        // Two levels deep and neither exists. The call must fail with error 75, name the folder in
        // its message, and not create the missing parents.
        const QString inexistente = QDir(m_temp.path()).filePath(QStringLiteral("nao/existe"));
        qputenv("TEMP", QFile::encodeName(inexistente));
        QImage canvas;
        try {
            GeraAudiograma(Registro(linha()), canvas);
            QFAIL("written into a folder that does not exist");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), 75);
            QVERIFY2(e.description().contains(inexistente), qPrintable(e.description()));
        }
        QVERIFY(!QFileInfo::exists(inexistente));
    }

    // A folder that is not this user's own private one is refused and nothing is written.
    void pastaRecusada_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("planted link") << "link";
        QTest::newRow("link to nowhere") << "dangling";
        QTest::newRow("foreign owner") << "foreign";
        QTest::newRow("open to others") << "open";
        QTest::newRow("open to the group") << "group";
        QTest::newRow("a file") << "file";
    }
    void pastaRecusada()
    {
        QFETCH(QString, caso);
        QTemporaryDir alvo;
        QVERIFY(alvo.isValid());
        const QString pasta = pastaEsperada();
        const QByteArray nativo = QFile::encodeName(pasta);
        if (caso == QLatin1String("link")) {
            // The link leads to a folder that is private and belongs to this user, so what has to
            // be refused is the link itself, whatever it points to.
            QVERIFY(QFile::link(alvo.path(), pasta));
        } else if (caso == QLatin1String("dangling")) {
            QVERIFY(QFile::link(QDir(alvo.path()).filePath(QStringLiteral("nada")), pasta));
        } else if (caso == QLatin1String("foreign")) {
            // Only root may give a folder away, so the row is skipped for other users. 65534
            // merely has to be an id other than the effective one.
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            QCOMPARE(::mkdir(nativo.constData(), 0700), 0);
            QCOMPARE(::chown(nativo.constData(), 65534, 65534), 0);
        } else if (caso == QLatin1String("open") || caso == QLatin1String("group")) {
            QCOMPARE(::mkdir(nativo.constData(), 0700), 0);
            // The mode is set in a second step because mkdir applies the umask: with a umask of
            // 022, asking for 0777 would yield 0755 and the case would not be the one meant.
            QCOMPARE(::chmod(nativo.constData(), caso == QLatin1String("open") ? 0777 : 0750), 0);
        } else {
            QFile f(pasta);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        QImage canvas;
        try {
            GeraAudiograma(Registro(linha()), canvas);
            QFAIL("an unsafe folder was used");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), 75);
            QVERIFY2(e.description().contains(pasta), qPrintable(e.description()));
        }
        // Nothing may have been written through the link into its target.
        QVERIFY(QDir(alvo.path()).isEmpty());
        // isDir() follows links, so links are excluded to keep this check to a real folder at the
        // path.
        if (QFileInfo(pasta).isDir() && !QFileInfo(pasta).isSymLink())
            QVERIFY(QDir(pasta).isEmpty());
        // One of the two calls clears whatever the case made: remove takes a file or a link, rmdir
        // an empty folder. If a check above has returned early, the next init clears the path
        // instead.
        QFile::remove(pasta);
        QDir().rmdir(pasta);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// generates for it has to be included after the class, as the next line does.
TALVORA_TEST_MAIN(TstModAudiograma)
#include "tst_modaudiograma.moc"
