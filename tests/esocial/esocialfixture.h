#pragma once

// What the eSocial event tests share: the tables the events read, rows written column by column, and the
// texts of whole documents built from lines.

#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "support/testdb.h"

#include <QSqlQuery>
#include <QTest>
#include <QStringList>
#include <QVariantMap>

namespace esocialtest {

using namespace talvora;

// The tables an event reads or writes, empty.
inline void createEventTables()
{
    const QStringList names{QStringLiteral("Cadastro_Empresas"), QStringLiteral("Cadastro"),
                            QStringLiteral("Cadastro_Funcionario"), QStringLiteral("Cadastro_Medicos"),
                            QStringLiteral("Cadastro_Exames"), QStringLiteral("Config_eSocial"),
                            QStringLiteral("ASO"), QStringLiteral("Exame_Toxicologico"),
                            QStringLiteral("Acidente_Trabalho"), QStringLiteral("Registro_Preliminar"),
                            QStringLiteral("Registro_InfoEmpregador")};
    for (const QString &name : names)
        Schema::createTable(*Schema::table(name));
}

// A row with the columns named (the test's own names, never outside input), every value bound.
inline void insertRow(const QString &table, const QVariantMap &values)
{
    QStringList columns;
    QStringList marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
        params << it.value();
    }
    Database::run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                  params);
}

// Changes one row by its key column, every value bound.
inline void updateRow(const QString &table, const QString &keyColumn, const QVariant &key, const QVariantMap &values)
{
    QStringList sets;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        params << it.value();
    }
    params << key;
    Database::run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), keyColumn),
                  params);
}

// One stored value, as the program reads it.
inline QVariant valueOf(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q = Database::run(sql, params);
    return q.next() ? Database::readValue(q, 0) : QVariant();
}

// The lines of a document, each ended with CR LF.
inline QString document(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Two documents line by line, so that a difference shows the first line that differs.
inline void compareDocuments(const QString &actual, const QString &expected)
{
    const QStringList got = actual.split(QStringLiteral("\r\n"));
    const QStringList want = expected.split(QStringLiteral("\r\n"));
    for (int i = 0; i < qMin(got.size(), want.size()); ++i)
        QCOMPARE(got.at(i), want.at(i));
    QCOMPARE(got.size(), want.size());
    QCOMPARE(actual, expected);
}

// Makes every update of an event table touch no row, as when the row was deleted between the build and the
// store.
inline void makeRowVanishOnUpdate(const QString &table)
{
    if (Database::engine() == Engine::PostgreSQL) {
        Database::run(QStringLiteral("CREATE FUNCTION vanish() RETURNS trigger AS $$ BEGIN RETURN NULL; END $$ "
                                     "LANGUAGE plpgsql"));
        Database::run(QStringLiteral("CREATE TRIGGER vanish BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION vanish()")
                          .arg(table));
    } else {
        Database::run(QStringLiteral("CREATE TRIGGER vanish BEFORE UPDATE ON %1 BEGIN SELECT RAISE(IGNORE); END")
                          .arg(table));
    }
}

// Makes every update of a table fail, as when the database refuses the write.
inline void makeUpdateFail(const QString &table)
{
    if (Database::engine() == Engine::PostgreSQL) {
        Database::run(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'recusado'; "
                                     "END $$ LANGUAGE plpgsql"));
        Database::run(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION refuse()")
                          .arg(table));
    } else {
        Database::run(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'recusado'); END")
                          .arg(table));
    }
}

// Applies (fragment, replacement) pairs to a document; a fragment that does not occur exactly once fails the
// running test (the caller checks QTest::currentTestFailed()).
inline void applyEdits(QString &text, const QStringList &edits)
{
    for (int i = 0; i + 1 < edits.size(); i += 2) {
        QCOMPARE(text.count(edits.at(i)), 1);
        text.replace(edits.at(i), edits.at(i + 1));
    }
}

} // namespace esocialtest
