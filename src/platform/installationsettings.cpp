/*
 * Reads and writes single settings in an INI file, with a QSettings opened for each call, so no
 * settings object is held between calls.
 */
#include "platform/installationsettings.h"

#include "platform/programfolder.h"

#include <QDir>
#include <QSettings>

namespace talvora::InstallationSettings {

QString filePath()
{
    return ProgramFolder::file(QStringLiteral("Data/talvora.ini"));
}

QVariant value(const QString &key, const QVariant &defaultValue)
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(key, defaultValue);
}

void setValue(const QString &key, const QVariant &value)
{
    QDir().mkpath(ProgramFolder::file(QStringLiteral("Data")));
    QSettings settings(filePath(), QSettings::IniFormat);
    // Reaches the disk at the latest when `settings` is destroyed on return.
    settings.setValue(key, value);
}

} // namespace talvora::InstallationSettings
