/*
 * One folder text serves the whole process, filled by set() or else by path() on demand.
 */
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace talvora::ProgramFolder {

namespace {
QString &stored()
{
    static QString folder;
    return folder;
}

QString withFinalSlash(QString folder)
{
    folder = QDir::fromNativeSeparators(folder);
    // An empty folder becomes "/", which path() then takes as set.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
} // namespace

QString path()
{
    // Until the application object exists nothing is stored, so a later call tries again.
    if (stored().isEmpty() && QCoreApplication::instance())
        stored() = withFinalSlash(QCoreApplication::applicationDirPath());
    return stored();
}

void set(const QString &folder)
{
    stored() = withFinalSlash(folder);
}

QString file(const QString &relative)
{
    return path() + relative;
}

} // namespace talvora::ProgramFolder
