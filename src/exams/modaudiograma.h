#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class QImage;
class QPainter;
class QSqlRecord;

// The audiogram of one audiometry exam: both ears and the legend drawn on an in-memory picture of
// 1053 x 564 pixels, saved as a bitmap for the printed report. It reads only the row it is handed.
namespace talvora::modAudiograma {

// The row to draw, read by column name without regard to case (PostgreSQL gives the names in lower case).
class Registro
{
public:
    Registro() = default;
    explicit Registro(const QSqlRecord &record);
    explicit Registro(const QVariantMap &values);

    // Throws AppError 3265 for a column the row does not have.
    QVariant valor(const QString &coluna) const;

private:
    QHash<QString, QVariant> m_valores;  // keyed by the lower-case column name
};

inline constexpr int LarguraAudiograma = 1053;
inline constexpr int AlturaAudiograma = 564;

// Draws the audiogram of `record` on `canvas` (made anew: 1053 x 564, RGB32, white, 96 dpi), saves it as a
// BMP file in the user's private temporary folder and returns the file's path. Throws AppError on any
// failure (a missing column, a threshold beyond the 16-bit range, a folder that is not safe or not
// writable); nothing is shown here.
QString GeraAudiograma(const Registro &record, QImage &canvas);

// A threshold as the audiogram reads it: a number, or a text that reads as one in the Brazilian form,
// rounded half to even to a whole number of decibels; nullopt when missing (Null, empty or not a number).
// Throws AppError 6 when the rounded value lies beyond the 16-bit range.
std::optional<qint16> ValorLimiar(const QVariant &valor);

// The folder the bitmaps go to: "talvora-<uid>" inside TEMP when set, else inside the system's temporary
// folder; created private (0700) when missing. Throws AppError when it cannot be created, or when it is a
// link, not a folder, belongs to another user or is open to others.
QString PastaAudiogramas();

// The steps of the drawing, called by GeraAudiograma and by the tests that draw one part alone. The canvas
// is a painter on the picture; each step sets the pen colour, width and style it needs itself.
void DesenhaOrelha(QPainter &canvas, const Registro &record, const QString &titulo, const QColor &cor,
                   bool tracejado, const QString &simboloAerea, const QString &simboloOssea,
                   const QStringList &colunasAerea, const QStringList &colunasOssea, float x, float largura,
                   float altura);
void DesenhaGradeAudiograma(QPainter &canvas, float x, float y, float largura, float altura);
void PlotaSerieAudiograma(QPainter &canvas, const Registro &record, const QList<qint16> &frequencias,
                          const QStringList &colunas, float x, float y, float largura, float altura,
                          const QColor &cor, const QString &simbolo, bool unir, bool tracejado);
void DesenhaSimboloAudiograma(QPainter &canvas, float x, float y, const QString &simbolo, const QColor &cor);
void DesenhaLegendaAudiograma(QPainter &canvas, float x, float largura, float topo);
float FrequenciaParaX(qint32 frequencia, float x0, float largura);
float DecibelParaY(qint16 nivel, float y0, float altura);
QString RotuloFrequencia(qint32 frequencia);

} // namespace talvora::modAudiograma
