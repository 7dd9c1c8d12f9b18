#pragma once

#include "support/sessionfixture.h"

#include <QString>
#include <QVariant>

// The database that the login and the terms work on: the starting database (createStartingDatabase), with a
// few rows of a test's own.
namespace talvora::test::LoginFixture {

// Writes these columns of the settings row; an invalid QVariant stores Null.
void setSettings(const QVariant &aceite, const QVariant &configInicial = QVariant(),
                 const QVariant &ferramentas = QVariant(), const QVariant &logomarca = QVariant());
// The password is stored as the program stores new ones (a hash).
void addOperator(int code, const QString &name, const QString &password, bool limited = false);
void addCompany(int code, const QString &name);

} // namespace talvora::test::LoginFixture
