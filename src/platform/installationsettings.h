#pragma once

#include <QString>
#include <QVariant>

// Settings of this installation, kept in Data/talvora.ini in the program folder (not in the database,
// so each workstation keeps its own).
namespace talvora::InstallationSettings {

QVariant value(const QString &key, const QVariant &defaultValue = QVariant());
void setValue(const QString &key, const QVariant &value);
QString filePath();

} // namespace talvora::InstallationSettings
