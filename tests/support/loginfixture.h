#pragma once

#include <QString>
#include <QVariant>

// The database that the login and the terms work on: the starting database, with a few rows of a test's own.
namespace talvora::test::LoginFixture {

// The starting database on the current test database: operator 1 "ADMINISTRADOR" with the password
// "adm123", the settings row (terms not accepted, first-run set-up not done) and clinic record 1.
void createStartingDatabase();
// Writes these columns of the settings row; an invalid QVariant stores Null.
void setSettings(const QVariant &aceite, const QVariant &configInicial = QVariant(),
                 const QVariant &ferramentas = QVariant(), const QVariant &logomarca = QVariant());
// The password is stored as the program stores new ones (a hash).
void addOperator(int code, const QString &name, const QString &password, bool limited = false);
void addCompany(int code, const QString &name);

} // namespace talvora::test::LoginFixture
