/*
 * Draws one audiometry row as a picture and stores it as a bitmap. GeraAudiograma prepares the
 * image and one painter, calls DesenhaOrelha for each ear and then adds the legend; within an ear
 * the grid comes before the two series, so that the marks lie on top. The steps share the
 * painter's pen and font, so what one leaves set is what the next starts with. Thresholds pass
 * from Registro through ValorLimiar to a pixel by FrequenciaParaX and DecibelParaY, which also
 * place the grid lines.
 */
#include "exams/modaudiograma.h"

#include "common/recordset.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/values.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSaveFile>
#include <QSqlRecord>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace talvora::modAudiograma {

namespace {

// Raised both when the temporary folder is refused and when the bitmap cannot be written; only the
// message tells the two apart.
constexpr int PathFileAccessError = 75;
constexpr int OutOfMemory = 7;

// 96 dots per inch, the offscreen default, so that the 9-point text has the same pixels on every screen.
constexpr int PontosPorMetro = 3780;

const QColor Branco(255, 255, 255);
const QColor Cinza(192, 192, 192);
const QColor Preto(0, 0, 0);
const QColor Vermelho(255, 0, 0);
const QColor Azul(0, 0, 255);

// This list and the next run parallel to the names built by colunasAerea and colunasOssea: the
// third entry here is 1000 and the third name there ends in va1k. An entry added to one side alone
// pairs the later thresholds with the wrong frequency. The grid takes its vertical lines from this
// list too.
const QList<qint16> FrequenciasAerea{250, 500, 1000, 2000, 3000, 4000, 6000, 8000};
const QList<qint16> FrequenciasOssea{500, 1000, 2000, 3000, 4000};

QStringList colunas(const char *prefixo, std::initializer_list<const char *> nomes)
{
    QStringList lista;
    for (const char *nome : nomes)
        lista.append(QString::fromLatin1(prefixo) + QString::fromLatin1(nome));
    return lista;
}

QStringList colunasAerea(const char *orelha)
{
    return colunas(orelha, {"va250", "va500", "va1k", "va2k", "va3k", "va4k", "va6k", "va8k"});
}

QStringList colunasOssea(const char *orelha)
{
    return colunas(orelha, {"vo500", "vo1k", "vo2k", "vo3k", "vo4k"});
}

// The canvas keeps a pen colour, width and style as the old picture box did: each step changes only
// what it names and leaves the rest as the step before left it.
void corCaneta(QPainter &canvas, const QColor &cor)
{
    QPen pen = canvas.pen();
    pen.setColor(cor);
    canvas.setPen(pen);
}

void larguraCaneta(QPainter &canvas, int largura)
{
    QPen pen = canvas.pen();
    pen.setWidth(largura);
    canvas.setPen(pen);
}

void estiloCaneta(QPainter &canvas, Qt::PenStyle estilo)
{
    QPen pen = canvas.pen();
    pen.setStyle(estilo);
    canvas.setPen(pen);
}

void negrito(QPainter &canvas, bool ligado)
{
    QFont fonte = canvas.font();
    fonte.setBold(ligado);
    canvas.setFont(fonte);
}

QFontMetricsF metricas(const QPainter &canvas)
{
    // Measured against the painter's device, so widths follow the resolution of the picture and
    // not that of the screen.
    return QFontMetricsF(canvas.font(), canvas.device());
}

qreal larguraTexto(const QPainter &canvas, const QString &texto)
{
    return metricas(canvas).horizontalAdvance(texto);
}

// The line height of the text "0", by which every label is centred vertically.
qreal alturaZero(const QPainter &canvas)
{
    return metricas(canvas).height();
}

// Text with its top-left corner at (x, y), in the pen's colour.
void escreve(QPainter &canvas, qreal x, qreal y, const QString &texto)
{
    // drawText takes the baseline and not the top edge, so the ascent is added to y.
    canvas.drawText(QPointF(x, y + metricas(canvas).ascent()), texto);
}

void linha(QPainter &canvas, qreal x1, qreal y1, qreal x2, qreal y2)
{
    canvas.drawLine(QLineF(x1, y1, x2, y2));
}

void retangulo(QPainter &canvas, qreal x1, qreal y1, qreal x2, qreal y2)
{
    canvas.drawRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
}

[[noreturn]] void recusaPasta(const QString &motivo, const QString &pasta)
{
    throw AppError(PathFileAccessError, motivo.arg(QDir::toNativeSeparators(pasta)));
}

} // namespace

Registro::Registro(const QSqlRecord &record)
{
    // Names are lowered here and again in valor, which is what makes the lookup ignore case. Of
    // two columns with the same name the later one stays, as insert overwrites.
    for (int i = 0; i < record.count(); ++i)
        m_valores.insert(record.fieldName(i).toLower(), record.value(i));
}

Registro::Registro(const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_valores.insert(it.key().toLower(), it.value());
}

// An absent column throws, while a Null value is returned as it is and read by ValorLimiar as a
// gap. A misspelt column name therefore stops the drawing instead of leaving a hole in the curve.
QVariant Registro::valor(const QString &coluna) const
{
    const auto it = m_valores.constFind(coluna.toLower());
    if (it == m_valores.cend())
        throw RecordsetError::itemNotFound();
    return it.value();
}

std::optional<qint16> ValorLimiar(const QVariant &valor)
{
    if (Values::isNull(valor))
        return std::nullopt;
    double numero = 0;
    if (Values::isNumber(valor)) {
        numero = valor.toDouble();
    } else if (valor.typeId() == QMetaType::QString) {
        // The Brazilian form whatever the machine's locale: "25", " 12,5 ", "1.000".
        const std::optional<double> lido = BrFormat::parseAmount(valor.toString());
        if (!lido)
            return std::nullopt;
        numero = *lido;
    } else {
        return std::nullopt;
    }
    // Rounding comes before the range check: 32767,4 becomes 32767 and passes, 32767,6 becomes
    // 32768 and overflows. Halves go to the even neighbour, so 12,5 gives 12 and 13,5 gives 14.
    // The finite test is there for NaN, which both comparisons would let through to the cast.
    const double inteiro = BrFormat::roundHalfEven(numero);
    if (!std::isfinite(inteiro) || inteiro < -32768.0 || inteiro > 32767.0)
        throw AppError::overflow();
    return static_cast<qint16>(inteiro);
}

float FrequenciaParaX(qint32 frequencia, float x0, float largura)
{
    // A logarithmic axis: each doubling of the frequency takes the same width. From 250 to 8000
    // there are five doublings, so 250 falls on x0, 1000 at two fifths of the width and 8000 at
    // its end. The frequency must be above zero for the logarithm to be finite.
    return static_cast<float>(double(x0) + double(largura) * std::log(frequencia / 250.0) / std::log(8000.0 / 250.0));
}

float DecibelParaY(qint16 nivel, float y0, float altura)
{
    // Higher levels lie lower, over 130 steps from -10 at the top to 120 at the bottom. With y0 at
    // 22 and a height of 500, level 0 gives 22 + 10 * 500 / 130, about 60.5. A level beyond either
    // end is placed on the edge, so 130 lands where 120 does.
    const int limitado = qBound(-10, int(nivel), 120);
    return static_cast<float>(double(y0) + (limitado + 10) * double(altura) / 130.0);
}

QString RotuloFrequencia(qint32 frequencia)
{
    if (frequencia < 1000)
        return QString::number(frequencia);
    // Tenths only when they are not zero, with the Brazilian comma: "1K", "1,5K".
    return BrFormat::number(BrFormat::roundHalfEven(frequencia / 1000.0, 1)) + u'K';
}

// The mark is centred on (x, y) and reaches six pixels each way. The width goes back to 1
// afterwards, but the colour stays changed. The line style is not touched, so it must be solid on
// entry. A symbol other than the four draws nothing.
void DesenhaSimboloAudiograma(QPainter &canvas, float x, float y, const QString &simbolo, const QColor &cor)
{
    corCaneta(canvas, cor);
    larguraCaneta(canvas, 2);
    if (simbolo == QLatin1String("O")) {
        canvas.drawEllipse(QPointF(x, y), 6.0, 6.0);
    } else if (simbolo == QLatin1String("X")) {
        linha(canvas, x - 6, y - 6, x + 6, y + 6);
        linha(canvas, x - 6, y + 6, x + 6, y - 6);
    } else if (simbolo == QLatin1String("<")) {
        linha(canvas, x + 6, y - 6, x - 6, y);
        linha(canvas, x - 6, y, x + 6, y + 6);
    } else if (simbolo == QLatin1String(">")) {
        linha(canvas, x - 6, y - 6, x + 6, y);
        linha(canvas, x + 6, y, x - 6, y + 6);
    }
    larguraCaneta(canvas, 1);
}

// Walks the frequencies once and keeps the last present point for the next segment. With 20, Null,
// 30 and 35 in the first four columns, only 30 and 35 are joined and 20 stands as a lone mark.
// Without unir the marks are drawn alone and tracejado has no effect. If the lists differ in
// length, the surplus entries are ignored.
void PlotaSerieAudiograma(QPainter &canvas, const Registro &record, const QList<qint16> &frequencias,
                          const QStringList &colunas, float x, float y, float largura, float altura,
                          const QColor &cor, const QString &simbolo, bool unir, bool tracejado)
{
    bool anteriorPresente = false;
    QPointF anterior;
    const qsizetype total = qMin(frequencias.size(), colunas.size());
    for (qsizetype i = 0; i < total; ++i) {
        const std::optional<qint16> nivel = ValorLimiar(record.valor(colunas.at(i)));
        if (!nivel) {
            // A gap: the next present value starts a new line.
            anteriorPresente = false;
            continue;
        }
        const QPointF ponto(FrequenciaParaX(frequencias.at(i), x, largura), DecibelParaY(*nivel, y, altura));
        // The segment is drawn before the mark at its end, and the solid style is restored in
        // between, so that a dashed curve still has marks with unbroken outlines.
        if (unir && anteriorPresente) {
            corCaneta(canvas, cor);
            larguraCaneta(canvas, 2);
            estiloCaneta(canvas, tracejado ? Qt::DashLine : Qt::SolidLine);
            canvas.drawLine(QLineF(anterior, ponto));
            estiloCaneta(canvas, Qt::SolidLine);
            larguraCaneta(canvas, 1);
        }
        DesenhaSimboloAudiograma(canvas, float(ponto.x()), float(ponto.y()), simbolo, cor);
        anterior = ponto;
        anteriorPresente = true;
    }
}

void DesenhaGradeAudiograma(QPainter &canvas, float x, float y, float largura, float altura)
{
    larguraCaneta(canvas, 1);
    estiloCaneta(canvas, Qt::SolidLine);
    const qreal alturaTexto = alturaZero(canvas);

    // Fourteen lines from -10 to 120, placed by the same function as the points, so a threshold of
    // 40 falls on the line labelled 40.
    for (int nivel = -10; nivel <= 120; nivel += 10) {
        const float ny = DecibelParaY(static_cast<qint16>(nivel), y, altura);
        corCaneta(canvas, Cinza);
        linha(canvas, x, ny, x + largura, ny);
        corCaneta(canvas, Preto);
        const QString rotulo = QString::number(nivel);
        escreve(canvas, x - larguraTexto(canvas, rotulo) - 3, ny - alturaTexto / 2, rotulo);
    }

    for (const qint16 frequencia : FrequenciasAerea) {
        const float fx = FrequenciaParaX(frequencia, x, largura);
        corCaneta(canvas, Cinza);
        linha(canvas, fx, y, fx, y + altura);
        corCaneta(canvas, Preto);
        const QString rotulo = RotuloFrequencia(frequencia);
        escreve(canvas, fx - larguraTexto(canvas, rotulo) / 2, y + altura + 3, rotulo);
    }

    // The frame and the reference lines go over the grid lines.
    larguraCaneta(canvas, 2);
    corCaneta(canvas, Preto);
    retangulo(canvas, x, y, x + largura, y + altura);

    larguraCaneta(canvas, 3);
    const float y0 = DecibelParaY(0, y, altura);
    linha(canvas, x, y0, x + largura, y0);
    const float x1k = FrequenciaParaX(1000, x, largura);
    linha(canvas, x1k, y, x1k, y + altura);

    larguraCaneta(canvas, 1);
    corCaneta(canvas, Preto);
    const QString eixo = QStringLiteral("FREQUENCY HZ");
    // One row below the frequency labels: their gap of 3, their height, then 2 more.
    escreve(canvas, x + (largura - larguraTexto(canvas, eixo)) / 2, y + altura + 3 + alturaTexto + 2, eixo);
}

void DesenhaOrelha(QPainter &canvas, const Registro &record, const QString &titulo, const QColor &cor,
                   bool tracejado, const QString &simboloAerea, const QString &simboloOssea,
                   const QStringList &colunasAerea, const QStringList &colunasOssea, float x, float largura,
                   float altura)
{
    // The margins hold the level labels on the left (34), the title above (22), and the frequency
    // labels and axis caption below (42). A panel about 406.5 wide in a picture 564 high leaves a
    // grid of about 368.5 by 500.
    const float gx = x + 34;
    const float gy = 22;
    const float gw = largura - 34 - 4;
    const float gh = altura - 22 - 42;

    corCaneta(canvas, cor);
    // Bold goes on before the title is measured, so that it is centred by its bold width, and off
    // again before the grid measures its labels.
    negrito(canvas, true);
    escreve(canvas, x + (largura - larguraTexto(canvas, titulo)) / 2, 0, titulo);
    negrito(canvas, false);

    DesenhaGradeAudiograma(canvas, gx, gy, gw, gh);
    PlotaSerieAudiograma(canvas, record, FrequenciasAerea, colunasAerea, gx, gy, gw, gh, cor, simboloAerea, true,
                         tracejado);
    PlotaSerieAudiograma(canvas, record, FrequenciasOssea, colunasOssea, gx, gy, gw, gh, cor, simboloOssea, false,
                         false);
}

void DesenhaLegendaAudiograma(QPainter &canvas, float x, float largura, float topo)
{
    // Half the width goes to the row names and a quarter to each ear; the rows are 20, 26, 34 and
    // 34 high. With a width of 200, c1 lies 100 and c2 150 from the left, and the symbols stand at
    // 125 and 175, the middle of their cells.
    const float c1 = x + largura / 2;
    const float c2 = x + 3 * largura / 4;
    const float direita = x + largura;
    const float r1 = topo + 20;
    const float r2 = topo + 46;
    const float r3 = topo + 80;
    const float r4 = topo + 114;

    larguraCaneta(canvas, 1);
    estiloCaneta(canvas, Qt::SolidLine);
    negrito(canvas, false);
    corCaneta(canvas, Preto);

    retangulo(canvas, x, topo, direita, r4);
    for (const float r : {r1, r2, r3})
        linha(canvas, x, r, direita, r);
    // The column lines start at r1, leaving the first row undivided.
    linha(canvas, c1, r1, c1, r4);
    linha(canvas, c2, r1, c2, r4);

    const qreal alturaTexto = alturaZero(canvas);
    const QString normal = QStringLiteral("Normal");
    escreve(canvas, c1 + (largura / 2 - larguraTexto(canvas, normal)) / 2, topo + (16 - alturaTexto) / 2, normal);

    const QString od = QStringLiteral("OD");
    const QString oe = QStringLiteral("OE");
    corCaneta(canvas, Vermelho);
    escreve(canvas, c1 + (largura / 4 - larguraTexto(canvas, od)) / 2, r1 + (20 - alturaTexto) / 2, od);
    corCaneta(canvas, Azul);
    escreve(canvas, c2 + (largura / 4 - larguraTexto(canvas, oe)) / 2, r1 + (20 - alturaTexto) / 2, oe);

    corCaneta(canvas, Preto);
    escreve(canvas, x + 3, r2 + (26 - alturaTexto) / 2, QStringLiteral("Via Aérea"));
    DesenhaSimboloAudiograma(canvas, c1 + largura / 8, (r2 + r3) / 2, QStringLiteral("O"), Vermelho);
    DesenhaSimboloAudiograma(canvas, c2 + largura / 8, (r2 + r3) / 2, QStringLiteral("X"), Azul);

    corCaneta(canvas, Preto);
    escreve(canvas, x + 3, r3 + (26 - alturaTexto) / 2, QStringLiteral("Via Óssea"));
    DesenhaSimboloAudiograma(canvas, c1 + largura / 8, (r3 + r4) / 2, QStringLiteral("<"), Vermelho);
    DesenhaSimboloAudiograma(canvas, c2 + largura / 8, (r3 + r4) / 2, QStringLiteral(">"), Azul);
}

QString PastaAudiogramas()
{
    QString base = qEnvironmentVariable("TEMP");
    if (base.isEmpty())
        base = QDir::tempPath();
    // The user id gives each user a separate folder under a shared base. Only this last level is
    // created, so the base must exist already or mkdir fails and the call throws.
    const QString pasta = QDir(base).absoluteFilePath(QStringLiteral("talvora-%1").arg(::geteuid()));
    const QByteArray nativo = QFile::encodeName(pasta);

    // The folder lies in a place every user may write to: make it private, and trust one that is already
    // there only when it is a real folder of this user that nobody else can enter, so that nobody can plant
    // a link where the picture is written.
    if (::mkdir(nativo.constData(), S_IRWXU) != 0 && errno != EEXIST)
        recusaPasta(QStringLiteral("Não foi possível criar a pasta temporária %1: ")
                        + QString::fromLocal8Bit(std::strerror(errno)),
                    pasta);
    // lstat describes a link itself, where stat would follow it to its target and the link test
    // below could not match. A folder that already existed arrives here as well and passes the
    // same checks as a new one.
    struct stat info {};
    if (::lstat(nativo.constData(), &info) != 0)
        recusaPasta(QStringLiteral("Não foi possível ler a pasta temporária %1: ")
                        + QString::fromLocal8Bit(std::strerror(errno)),
                    pasta);
    if (S_ISLNK(info.st_mode))
        recusaPasta(QStringLiteral("A pasta temporária %1 é um link e não será usada."), pasta);
    if (!S_ISDIR(info.st_mode))
        recusaPasta(QStringLiteral("%1 não é uma pasta e não será usada como pasta temporária."), pasta);
    if (info.st_uid != ::geteuid())
        recusaPasta(QStringLiteral("A pasta temporária %1 pertence a outro usuário e não será usada."), pasta);
    // One permission bit for group or others is enough to refuse: 0700 passes, 0755 does not. The
    // mode is not corrected here.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        recusaPasta(QStringLiteral("A pasta temporária %1 está aberta a outros usuários e não será usada."),
                    pasta);
    return pasta;
}

QString GeraAudiograma(const Registro &record, QImage &canvas)
{
    canvas = QImage(LarguraAudiograma, AlturaAudiograma, QImage::Format_RGB32);
    if (canvas.isNull())
        throw AppError(OutOfMemory, QStringLiteral("Memória insuficiente"));
    // Set before the painter and its font exist, because point sizes become pixels by this
    // resolution: 9 points at 96 dpi make 12 pixels.
    canvas.setDotsPerMeterX(PontosPorMetro);
    canvas.setDotsPerMeterY(PontosPorMetro);
    canvas.fill(Branco);

    {
        // The painter ends with this block, before the picture is saved below.
        QPainter pintor(&canvas);
        // No smoothing: every line and letter falls on whole pixels, the same on every machine.
        pintor.setRenderHint(QPainter::Antialiasing, false);
        pintor.setRenderHint(QPainter::TextAntialiasing, false);
        // Without a fill, the frame drawn after the grid leaves the grid visible.
        pintor.setBrush(Qt::NoBrush);
        pintor.setPen(QPen(Preto, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        QFont fonte(QStringLiteral("Arial"));
        fonte.setPointSizeF(9);
        fonte.setBold(false);
        fonte.setStyleStrategy(QFont::NoAntialias);
        pintor.setFont(fonte);

        const float largura = float(canvas.width());
        const float altura = float(canvas.height());
        // Ten pixels before the right edge as before the left panel: a legend reaching the edge loses its right
        // side off the picture, and its right column falls on the report's frame.
        const float legenda = qMax(0.19f * largura, 150.0f);
        // The 40 is four gaps of 10: left edge, between the panels, before the legend and right
        // edge. At 1053 wide the legend takes about 200 and each panel 406.5, so OD starts at 10,
        // OE at 426.5 and the legend at 843, ending at 1043.
        const float painel = (largura - legenda - 40) / 2;

        DesenhaOrelha(pintor, record, QStringLiteral("OD"), Vermelho, false, QStringLiteral("O"), QStringLiteral("<"),
                      colunasAerea("od_"), colunasOssea("od_"), 10, painel, altura);
        DesenhaOrelha(pintor, record, QStringLiteral("OE"), Azul, true, QStringLiteral("X"), QStringLiteral(">"),
                      colunasAerea("oe_"), colunasOssea("oe_"), painel + 20, painel, altura);
        // The top of 22 matches the grid top in DesenhaOrelha, so the legend lines up with the
        // frames.
        DesenhaLegendaAudiograma(pintor, 2 * painel + 30, legenda, 22);
    }

    const QString caminho = QDir(PastaAudiogramas())
                                .filePath(QStringLiteral("audiograma_")
                                          + Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                                          + QStringLiteral(".bmp"));
    // Written whole beside its final name and then renamed, so a second print in the same second replaces
    // the first picture at once and a failure leaves no half-written file.
    QSaveFile arquivo(caminho);
    // The tests stop at the first failure, so commit, which does the rename, is reached only after
    // the whole picture was written.
    if (!arquivo.open(QIODevice::WriteOnly) || !canvas.save(&arquivo, "BMP") || !arquivo.commit())
        throw AppError(PathFileAccessError, QStringLiteral("Não foi possível gravar o audiograma em %1: %2")
                                                .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    return caminho;
}

} // namespace talvora::modAudiograma
