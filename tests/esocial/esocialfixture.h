#pragma once

// What the eSocial event tests share: the tables the events read, the clinic, company and employee the events
// are built for, rows written and read column by column, the texts of whole documents built from lines, and
// the checks that every event's procedures answer alike.

#include "esocial/limitesesocial.h"
#include "esocial/modesocial.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "support/testdb.h"
#include "support/xsdcheck.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QStringList>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <functional>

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

// The moment at which the test seams fix the clock, as the events and their keys carry it.
inline QDateTime seamsMoment()
{
    return QDateTime(QDate(2026, 12, 17), QTime(10, 30, 0));
}

// The client company the events are built for.
constexpr int CompanyCode = 5;
// Its employee.
constexpr int EmployeeCode = 3;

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

// The event tables, the clinic's record in the restricted production environment ("2") and the client
// company with a CNPJ, named `razaoSocial`, with the columns in `more` besides.
inline void seedCompany(const QString &razaoSocial, const QVariantMap &more = {})
{
    createEventTables();
    insertRow(QStringLiteral("Cadastro_Empresas"),
              {{QStringLiteral("Emp_Codigo"), 1}, {QStringLiteral("certificado_ambiente"), 2}});
    QVariantMap company{{QStringLiteral("Codigo"), CompanyCode},
                        {QStringLiteral("Razao_Social"), razaoSocial},
                        {QStringLiteral("CGC_CPF"), QStringLiteral("12.345.678/0001-95")}};
    company.insert(more);
    insertRow(QStringLiteral("Cadastro"), company);
}

// The company's employee with a CPF and an eSocial registration; the columns in `more` are added or replace
// those.
inline void insertEmployee(const QVariantMap &more = {})
{
    QVariantMap employee{{QStringLiteral("Cod_Func"), EmployeeCode},
                         {QStringLiteral("Empresa"), CompanyCode},
                         {QStringLiteral("nome"), QStringLiteral("JOÃO DA SILVA")},
                         {QStringLiteral("CPF"), QStringLiteral("111.444.777-35")},
                         {QStringLiteral("Matricula_eSocial"), QStringLiteral("MAT-0003")}};
    employee.insert(more);
    insertRow(QStringLiteral("Cadastro_Funcionario"), employee);
}

// The clinic's record in the production environment ("1").
inline void setProduction()
{
    Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET certificado_ambiente = 1"));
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

// Every column of the first row of a query, as the program reads them; empty when there is no row.
inline QVariantList rowValues(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q = Database::run(sql, params);
    QVariantList row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row << Database::readValue(q, i);
    return row;
}

// The columns of an event kept in its own row (ASO, Acidente_Trabalho, Exame_Toxicologico): the event as
// built and what its transmission writes, in this order.
inline QVariantList storedEvent(const QString &table, int id)
{
    return rowValues(QStringLiteral("SELECT xml_enviado, id_evento_esocial, status_esocial, data_geracao_esocial, "
                                    "protocolo_esocial, nr_recibo, xml_retorno, data_envio_esocial, "
                                    "data_processamento_esocial FROM %1 WHERE id = ?")
                         .arg(table),
                     {id});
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

// The three public procedures of an event for one record.
struct EventProcedures
{
    std::function<QString()> valida;
    std::function<QString()> monta;
    std::function<bool()> salva;
};

// A record that is not there: the validator's sentence, the builder's "ERRO: " with it, and no save.
inline void verifyNotFound(const EventProcedures &event, const QString &message)
{
    QCOMPARE(event.valida(), message);
    QCOMPARE(event.monta(), QStringLiteral("ERRO: ") + message);
    QVERIFY(!event.salva());
}

// A read that fails while validating: `lead` and the failure, no pending item; the builder passes it on after
// "ERRO: ", and nothing is saved.
inline void verifyFailedValidation(const EventProcedures &event, const QString &lead)
{
    const QString result = event.valida();
    QVERIFY2(result.startsWith(lead) && result.size() > lead.size(), qPrintable(result));
    QVERIFY(!result.endsWith(QLatin1Char(';')));
    QVERIFY(event.monta().startsWith(QStringLiteral("ERRO: ") + lead));
    QVERIFY(!event.salva());
}

// The columns that the transmission writes, as a processed event leaves them in a register row.
inline void markProcessed(const QString &table, int id, const QDateTime &sent, const QDateTime &processed)
{
    updateRow(table, QStringLiteral("id"), id,
              {{QStringLiteral("status_esocial"), QStringLiteral("Processado")},
               {QStringLiteral("protocolo_esocial"), QStringLiteral("1.2.202612.0000001")},
               {QStringLiteral("nr_recibo"), QStringLiteral("1.2.0000000000000000001")},
               {QStringLiteral("xml_retorno"), QStringLiteral("<retorno/>")},
               {QStringLiteral("data_envio_esocial"), sent},
               {QStringLiteral("data_processamento_esocial"), processed}});
}

// Those columns kept in a register row read from `first` on (protocol, receipt, return, sent, processed).
inline void compareProcessedKept(const QVariantList &row, int first, const QDateTime &sent, const QDateTime &processed)
{
    QVERIFY(row.size() >= first + 5);
    QCOMPARE(row.at(first).toString(), QStringLiteral("1.2.202612.0000001"));
    QCOMPARE(row.at(first + 1).toString(), QStringLiteral("1.2.0000000000000000001"));
    QCOMPARE(row.at(first + 2).toString(), QStringLiteral("<retorno/>"));
    QCOMPARE(row.at(first + 3).toDateTime(), sent);
    QCOMPARE(row.at(first + 4).toDateTime(), processed);
}

// One column of one row that an event reads a text from; Config_eSocial is its first row, made anew.
struct StoredText
{
    QString table;
    QString keyColumn;
    QVariant key;
    QString column;

    void store(const QString &value) const
    {
        if (table == QLatin1String("Config_eSocial")) {
            Database::run(QStringLiteral("DELETE FROM Config_eSocial"));
            insertRow(table, {{column, value}});
        } else {
            updateRow(table, keyColumn, key, {{column, value}});
        }
    }

    // False where the column's width cannot hold the text: PostgreSQL keeps the width, SQLite does not.
    bool holds(int length) const
    {
        const Schema::ColumnDef *def = Schema::column(table, column);
        return Database::engine() != Engine::PostgreSQL || !def || def->width == 0 || def->width >= length;
    }
};

} // namespace esocialtest

// Declared before any QFETCH of it below: a later declaration is an error once a use has instantiated the type.
Q_DECLARE_METATYPE(esocialtest::StoredText)

namespace esocialtest {

// The version label that every event carries in ideEvento/verProc, as stored.
inline StoredText versionText()
{
    return StoredText{QStringLiteral("Config_eSocial"), {}, {}, QStringLiteral("ver_proc")};
}

// A column of the company's employee.
inline StoredText employeeText(const char *column)
{
    return StoredText{QStringLiteral("Cadastro_Funcionario"), QStringLiteral("Cod_Func"), EmployeeCode,
                      QString::fromLatin1(column)};
}

// The row of a long-text table for the version label, worded as the event's other pending items (`item`,
// with %1 for the limit).
inline void addVersionRow(const QString &item)
{
    QTest::newRow("verProc") << QStringLiteral("ideEvento/verProc") << false << versionText() << item;
}

// The columns of a table of long texts: the element below the event (`caminho`), whether it takes digits, the
// column the text is stored in (`target`) and the pending item, "%1" standing for the limit.
inline void addLengthColumns()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<bool>("digits");
    QTest::addColumn<StoredText>("target");
    QTest::addColumn<QString>("item");
}

// A text of `length` characters that reads back as that many from the event: accented letters and an
// ampersand among them, no blank at either end (the events take none there); or only digits, for the elements
// that take a number's digits.
inline QString textOfLength(int length, bool digits)
{
    const QString pattern = digits ? QStringLiteral("1234567890") : QStringLiteral("JOÃO & CONCEIÇÃO ");
    QString text;
    while (text.size() < length)
        text += pattern;
    text.truncate(length);
    if (text.endsWith(QLatin1Char(' ')))
        text.back() = QLatin1Char('X');
    return text;
}

// The limit of one element, end to end: a text of exactly the limit in every column of `targets` leaves no
// pending item and the event built validates against `schemaFile`; a character more gives `item` (the limit
// in place of "%1") as the only pending item, the builder's "ERRO: " with it, and no save. Where a column is
// narrower than the text (PostgreSQL), the database itself refuses it.
inline void verifyLengthLimit(const EventProcedures &event, const QString &schemaFile, const QString &evento,
                              const QString &caminho, bool digits, const QList<StoredText> &targets,
                              const QString &item)
{
    const int limit = modESocial::LimiteDe(evento, caminho);
    QVERIFY(limit > 0);
    for (const int length : {limit, limit + 1}) {
        const QString value = textOfLength(length, digits);
        bool held = true;
        for (const StoredText &target : targets) {
            if (target.holds(length)) {
                target.store(value);
            } else {
                QVERIFY_THROWS_EXCEPTION(AppError, target.store(value));
                held = false;
            }
        }
        if (!held)
            return;
        if (length == limit) {
            QCOMPARE(event.valida(), QString());
            const QString xml = event.monta();
            QVERIFY2(!xml.startsWith(QLatin1String("ERRO:")), qPrintable(xml));
            QVERIFY(xml.contains(QLatin1Char('>') + (digits ? value : modESocial::EscapaXML(value)) + QLatin1Char('<')));
            TALVORA_VERIFY_SCHEMA(schemaFile, xml);
        } else {
            const QString expected = QString(item).arg(limit);
            QCOMPARE(event.valida(), expected);
            QCOMPARE(event.monta(), QStringLiteral("ERRO: ") + expected);
            QVERIFY(!event.salva());
        }
    }
}

// verifyLengthLimit for the current row of a table made by addLengthColumns(); `sameText` are further columns
// that must hold the row's text for the element to carry it.
inline void verifyLengthLimitOfRow(const EventProcedures &event, const QString &schemaFile, const QString &evento,
                                   QList<StoredText> sameText = {})
{
    QFETCH(QString, caminho);
    QFETCH(bool, digits);
    QFETCH(StoredText, target);
    QFETCH(QString, item);
    sameText.prepend(target);
    verifyLengthLimit(event, schemaFile, evento, caminho, digits, sameText, item);
}

} // namespace esocialtest

// ---- Stored texts as the events write them ----

namespace esocialtest {

// An element of an event that carries a stored text, the columns the text is stored in, and what the event
// makes of a text that leaves nothing once the element takes it.
struct TextElement
{
    QString path;               // below the event element: "exMedOcup/aso/medico/nmMed"
    QList<StoredText> targets;  // every column that must hold the text for the element to carry it
    QString base;               // a text the element takes as it stands, with a blank inside where it can have one
    bool oneLine = true;        // false for the descriptions and observations, which keep a line break inside
    bool free = true;           // takes a quote and the characters XML reserves
    QString blankItem;          // the pending item when the element is required; "" when it is not
    QString blankValue;         // what the element holds instead, when the event has a default; "" when left out
};

} // namespace esocialtest

Q_DECLARE_METATYPE(esocialtest::TextElement)

namespace esocialtest {

// The version label of every event: "1.0.0" when the stored one leaves nothing.
inline TextElement versionElement()
{
    return {QStringLiteral("ideEvento/verProc"), {versionText()}, QStringLiteral("TALVORA 1.0"), true, true, QString(),
            QStringLiteral("1.0.0")};
}

// The texts an operator leaves in a field, each as it is stored and as the element must read it back: blanks,
// an Enter or a tab at its ends, a line break inside, only blanks, a quote, the characters XML reserves. A
// null expected text stands for a text that leaves nothing.
inline void addStoredTextRows(const QString &evento, const QList<TextElement> &elements)
{
    QTest::addColumn<QString>("evento");
    QTest::addColumn<TextElement>("element");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    for (const TextElement &e : elements) {
        const auto row = [&](const char *what, const QString &stored, const QString &expected) {
            QTest::newRow(qPrintable(e.path.section(QLatin1Char('/'), -1) + QStringLiteral(": ")
                                     + QString::fromLatin1(what)))
                << evento << e << stored << expected;
        };
        row("blanks at both ends", QStringLiteral("  ") + e.base + QStringLiteral("  "), e.base);
        row("an Enter before, a tab after", QStringLiteral("\r\n") + e.base + QStringLiteral("\t"), e.base);
        const qsizetype blank = e.base.indexOf(QLatin1Char(' '));
        if (blank > 0) {
            QString broken = e.base;
            broken.replace(blank, 1, QStringLiteral("\r\n"));
            // The service's parser reads a CR LF as one line feed.
            row("a line break inside", broken, e.oneLine ? e.base : QString(e.base).replace(blank, 1, QLatin1Char('\n')));
            QString run = e.base;
            run.replace(blank, 1, QStringLiteral("\t\r\n\r\n"));
            row("a tab and two line breaks inside", run,
                e.oneLine ? e.base : QString(e.base).replace(blank, 1, QStringLiteral("\t\n\n")));
        }
        row("only blanks", QStringLiteral(" \r\n\t "), QString());
        if (e.free) {
            row("a quote", e.base + QStringLiteral("\""), e.base + QStringLiteral("\""));
            row("each escape", QStringLiteral("&<>\"'") + e.base, QStringLiteral("&<>\"'") + e.base);
        }
    }
}

// The text of the first element at `path` (names from the root element down) of a document, as an XML parser
// reads it; null when there is none.
inline QString elementText(const QString &document, const QString &path)
{
    QXmlStreamReader reader(document);
    QStringList open;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            open << reader.name().toString();
            if (open.join(QLatin1Char('/')) == path) {
                const QString text = reader.readElementText();
                return text.isNull() ? QStringLiteral("") : text;
            }
        } else if (reader.isEndElement()) {
            open.removeLast();
        }
    }
    return QString();
}

// The current row of a table made by addStoredTextRows, through an event's procedures: a text that leaves
// something is carried as `expected` in an event that validates against `schemaFile` and is stored; one that
// leaves nothing gives the element's pending item (and no event), its default, or no element at all.
inline void verifyStoredText(const EventProcedures &event, const QString &schemaFile)
{
    QFETCH(QString, evento);
    QFETCH(TextElement, element);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    for (const StoredText &target : element.targets) {
        if (!target.holds(int(stored.size())))
            QSKIP("the column is narrower than the text on this engine, which refuses it");
        target.store(stored);
    }
    if (expected.isNull() && !element.blankItem.isEmpty()) {
        QCOMPARE(event.valida(), element.blankItem);
        QCOMPARE(event.monta(), QStringLiteral("ERRO: ") + element.blankItem);
        QVERIFY(!event.salva());
        return;
    }
    const QString pending = event.valida();
    QVERIFY2(pending.isEmpty(), qPrintable(pending));
    const QString xml = event.monta();
    QVERIFY2(!xml.startsWith(QLatin1String("ERRO:")), qPrintable(xml));
    TALVORA_VERIFY_SCHEMA(schemaFile, xml);
    const QString read = elementText(xml, QStringLiteral("eSocial/") + evento + QLatin1Char('/') + element.path);
    if (!expected.isNull())
        QCOMPARE(read, expected);
    else if (!element.blankValue.isEmpty())
        QCOMPARE(read, element.blankValue);
    else
        QVERIFY2(read.isNull(), qPrintable(read));
    QVERIFY(event.salva());
}

// A value that is not free text, through an event's procedures: without `item` the element at `path` (below
// the event element `evento`) holds `written`, the event validates against `schemaFile` and is stored; with one,
// it is the only pending item, the builder gives it after "ERRO: ", nothing is saved and `nothingStored` holds.
inline void verifyConstrainedValue(const EventProcedures &event, const QString &schemaFile, const QString &evento,
                                   const QString &path, const QString &written, const QString &item,
                                   const std::function<bool()> &nothingStored)
{
    QCOMPARE(event.valida(), item);
    const QString xml = event.monta();
    if (item.isEmpty()) {
        QCOMPARE(elementText(xml, QStringLiteral("eSocial/") + evento + QLatin1Char('/') + path), written);
        TALVORA_VERIFY_SCHEMA(schemaFile, xml);
        QVERIFY(event.salva());
        return;
    }
    QCOMPARE(xml, QStringLiteral("ERRO: ") + item);
    QVERIFY(!event.salva());
    QVERIFY(nothingStored());
}

// The columns of a table of constrained values stored in one column each: the column, the value stored, the
// element below the event, what it holds, and the pending item ("" when the value is taken).
inline void addConstrainedColumns()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("item");
}

// verifyConstrainedValue for the current row of a table made by addConstrainedColumns(), the value stored
// by `store`.
inline void verifyConstrainedValueOfRow(const EventProcedures &event, const QString &schemaFile, const QString &evento,
                                        const std::function<void(const QString &, const QString &)> &store,
                                        const std::function<bool()> &nothingStored)
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, path);
    QFETCH(QString, written);
    QFETCH(QString, item);
    store(column, stored);
    verifyConstrainedValue(event, schemaFile, evento, path, written, item, nothingStored);
}

} // namespace esocialtest
