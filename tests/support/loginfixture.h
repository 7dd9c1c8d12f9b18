#pragma once

#include <QString>
#include <QVariant>

// The three tables that the login and the terms read, as small as they can be: the settings row, the
// operators and the clinic records. Written on the current test database.
namespace talvora::test::LoginFixture {

void createTables();  // empty tables
void addSettingsRow(const QVariant &aceite = QVariant(), const QVariant &configInicial = QVariant(),
                    const QVariant &ferramentas = QVariant(), const QVariant &logomarca = QVariant());
// The password is stored as the program stores new ones (a hash); `stored` overrides it as given.
void addOperator(int code, const QString &name, const QString &password, bool limited = false,
                 const QVariant &stored = QVariant());
void addCompany(int code, const QString &name);

} // namespace talvora::test::LoginFixture
