/*
 * Turns the kind of logo a test asks for into a path, creating the file where the kind needs one.
 */
#include "support/logofile.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace talvora::test {

QString logoFile(const QString &folder, const QString &kind, QSize size, QColor colour)
{
    const QDir dir(folder);
    if (kind == QLatin1String("missing"))
        return dir.filePath(QStringLiteral("nao-existe.png"));
    if (kind == QLatin1String("text")) {
        const QString path = dir.filePath(QStringLiteral("logo-quebrado.png"));
        QFile file(path);
        // Plain text under a .png name, so the file exists but does not load as a picture.
        if (!file.open(QIODevice::WriteOnly) || file.write("isto não é uma imagem") < 0)
            return QString();
        return path;
    }
    if (kind == QLatin1String("picture")) {
        // Named by size alone: a second picture of the same size in this folder replaces the
        // first, whatever its colour.
        const QString path = dir.filePath(QStringLiteral("logo-%1x%2.png").arg(size.width()).arg(size.height()));
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        return picture.save(path) ? path : QString();
    }
    // "none" ends here, as does any unknown kind.
    return QString();
}

} // namespace talvora::test
