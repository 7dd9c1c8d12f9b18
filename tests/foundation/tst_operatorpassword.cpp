/*
 * Tests how a typed operator password is judged against the stored value, which may be a hash or
 * the older scrambled form, and how the older form is replaced by a hash in the database. check()
 * only compares and reports which form matched; replaceOldForm() then updates the row, provided it
 * still holds the value that was checked. Both the scrambler key and the hash cost are shared
 * settings, so they are fixed before the first data table is built, and init() restores the key
 * for each row.
 */
#include "foundation/modencript.h"
#include "foundation/operatorpassword.h"
#include "platform/database.h"
#include "platform/installationsettings.h"
#include "platform/passwordhash.h"
#include "platform/sqldialect.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

using namespace talvora;
using namespace talvora::test;
using Check = OperatorPassword::Check;

// QTest keeps data columns by meta-type, so Check must be declared as one before addColumn and
// QFETCH can use it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(talvora::OperatorPassword::Check)

namespace {

// Iterations for each hash. Every "hash:" row computes hashes again, so this figure largely
// decides how long the test takes.
constexpr int LowCost = 1000;

void setScramblerKey(const QString &k)
{
    InstallationSettings::setValue(QString::fromLatin1(modEncript::ChaveSetting), k);
}

// Just the columns the password check reads and writes.
void createOperatorTable()
{
    // Type names come from the dialect because the same statement runs on each engine. The Senha
    // column is as wide as the longest hash, otherwise a replaced password might not fit.
    const SqlDialect d(Database::engine());
    Database::run(QStringLiteral("CREATE TABLE Operador (CodOperador %1 PRIMARY KEY, nome %2, Senha %3, InAtivo %1)")
                      .arg(d.typeName(ColumnType::Integer), d.typeName(ColumnType::Text, 40),
                           d.typeName(ColumnType::Text, PasswordHash::MaxLength)));
}

// The password is written exactly as given, so callers pass a hash or a scrambled form, not the
// plain text.
void insertOperator(int code, const QString &nome, const QString &senha)
{
    Database::run(QStringLiteral("INSERT INTO Operador (CodOperador, nome, Senha, InAtivo) VALUES (?, ?, ?, 0)"),
                  {code, nome, senha});
}

// Gives a null string when the operator has no row.
QString storedPassword(int code)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT Senha FROM Operador WHERE CodOperador = ?"), {code});
    return q.next() ? Database::readValue(q, 0).toString() : QString();
}

} // namespace

class TestOperatorPassword : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngines(); }
    void initTestCase()
    {
        OperatorPassword::setHashIterations(LowCost);
        // Qt fills a data table before it calls init(), so setting the key only there would be too
        // late for the "empty stored value" row.
        setScramblerKey(QStringLiteral("K"));  // the data tables below already scramble
    }

    void init()
    {
        resetSeams();
        setScramblerKey(QStringLiteral("K"));
        const QByteArray name(QTest::currentTestFunction());
        // Only the tests named here get a fresh database and the Operador table. A new test that
        // touches the table, or a renamed one, must be reflected in this condition.
        if (name == "oldFormIsReplacedByAHash" || name == "aRowChangedMeanwhileIsLeftAlone") {
            TALVORA_FRESH_DATABASE();
            createOperatorTable();
        }
    }

    void check_data()
    {
        QTest::addColumn<QString>("stored");  // "hash:x" a hash of x; "old:x" the scrambled form of x
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Check>("expected");
        QTest::newRow("hash, correct") << "hash:abc123" << "abc123" << Check::Correct;
        QTest::newRow("hash, blanks around the typed text") << "hash:abc123" << "  abc123 " << Check::Correct;
        QTest::newRow("hash, wrong") << "hash:abc123" << "abc124" << Check::Wrong;
        QTest::newRow("hash, other case") << "hash:abc123" << "ABC123" << Check::Wrong;
        QTest::newRow("hash, one more character") << "hash:abc123" << "abc1234" << Check::Wrong;
        // Every character of the longest password counts.
        const QString longest = QStringLiteral("clinica2024-").repeated(5) + QStringLiteral("ABCD");
        // Twelve characters five times plus four make 64. If the limit changes, this stops the
        // test before the rows below lose their meaning.
        QCOMPARE(longest.size(), OperatorPassword::MaxLength);
        QString otherEnd = longest;
        otherEnd[otherEnd.size() - 1] = QLatin1Char('E');
        QTest::newRow("hash, the longest password") << "hash:" + longest << longest << Check::Correct;
        QTest::newRow("hash, the longest with another last character") << "hash:" + longest << otherEnd << Check::Wrong;
        // The older form keeps just six characters; a hash must not inherit that cut.
        QTest::newRow("hash, its first six characters") << "hash:" + longest << longest.left(6) << Check::Wrong;
        // Stored and typed texts are the same here, yet the extra character alone makes the answer
        // Wrong.
        QTest::newRow("hash, beyond the longest") << "hash:" + longest + "Z" << longest + "Z" << Check::Wrong;
        QTest::newRow("old form, correct") << "old:ação1" << "ação1" << Check::CorrectOldForm;
        QTest::newRow("old form, blanks around the typed text") << "old:ação1" << " ação1  " << Check::CorrectOldForm;
        QTest::newRow("old form, wrong") << "old:ação1" << "acao1" << Check::Wrong;
        // The stored form holds only "abcdef". The typed text is not cut to fit it, so eight
        // characters fail where the six of the next row succeed.
        QTest::newRow("old form, longer than six never matches") << "old:abcdefgh" << "abcdefgh" << Check::Wrong;
        QTest::newRow("old form keeps six") << "old:abcdefgh" << "abcdef" << Check::CorrectOldForm;
        QTest::newRow("old form, inner blank") << "old:a b" << "a b" << Check::CorrectOldForm;
        // The typed text is what an empty password scrambles to. Scrambling it again gives an
        // empty text equal to the stored value, so comparing the two forms alone would let it in.
        QTest::newRow("empty stored value") << "" << modEncript::EncriptaSenha(QString()) << Check::Wrong;
        // The typed blanks are trimmed to nothing, and an empty password is refused even against a
        // hash made from an empty text.
        QTest::newRow("blank typed text") << "hash:" << "   " << Check::Wrong;
    }
    void check()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(Check, expected);
        // The prefixes are resolved here rather than in the table; mid(5) and mid(4) skip "hash:"
        // and "old:". A value without a prefix is used as it stands.
        if (stored.startsWith(QLatin1String("hash:")))
            stored = OperatorPassword::hash(stored.mid(5));
        else if (stored.startsWith(QLatin1String("old:")))
            stored = modEncript::EncriptaSenha(stored.mid(4));
        QCOMPARE(OperatorPassword::check(typed, stored), expected);
    }

    void oldFormNeedsTheKeyThatStoredIt()
    {
        const QString stored = modEncript::EncriptaSenha(QStringLiteral("senha1"));
        setScramblerKey(QStringLiteral("L"));
        QCOMPARE(OperatorPassword::check(QStringLiteral("senha1"), stored), Check::Wrong);
        // With an unusable key the scrambler returns null, which must count as no match. Putting
        // "K" back shows that the stored value itself was fine all along.
        setScramblerKey(QString());
        QCOMPARE(OperatorPassword::check(QStringLiteral("senha1"), stored), Check::Wrong);
        setScramblerKey(QStringLiteral("K"));
        QCOMPARE(OperatorPassword::check(QStringLiteral("senha1"), stored), Check::CorrectOldForm);
    }

    // The replacement of an older form in the database; each engine gets a fresh database.
    void oldFormIsReplacedByAHash()
    {
        const QString old = modEncript::EncriptaSenha(QStringLiteral("ação1"));
        insertOperator(1, QStringLiteral("ADMIN"), old);
        // Both operators share the same stored value, so an update that looked only at the old
        // password would change this row as well.
        insertOperator(2, QStringLiteral("Maria"), old);

        QCOMPARE(OperatorPassword::check(QStringLiteral("ação1"), storedPassword(1)), Check::CorrectOldForm);
        // The typed text carries blanks on both sides, but the check below passes without them, so
        // the hash has to be made from the trimmed text. The last argument is the value the row is
        // expected to hold still.
        QVERIFY(OperatorPassword::replaceOldForm(1, QStringLiteral(" ação1 "), old));

        const QString now = storedPassword(1);
        QVERIFY(PasswordHash::isHash(now));
        QCOMPARE(OperatorPassword::check(QStringLiteral("ação1"), now), Check::Correct);
        QCOMPARE(OperatorPassword::check(QStringLiteral("ação2"), now), Check::Wrong);
        QCOMPARE(storedPassword(2), old);  // only that operator's row
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void aRowChangedMeanwhileIsLeftAlone()
    {
        const QString old = modEncript::EncriptaSenha(QStringLiteral("velha"));
        const QString changed = OperatorPassword::hash(QStringLiteral("nova"));
        // The row already holds a hash of another password, as if it had been changed between the
        // check and the replacement. Since it no longer equals the old form, the call must return
        // false and must not bring the former password back.
        insertOperator(1, QStringLiteral("ADMIN"), changed);
        QVERIFY(!OperatorPassword::replaceOldForm(1, QStringLiteral("velha"), old));
        QCOMPARE(storedPassword(1), changed);
    }
};

TALVORA_TEST_MAIN(TestOperatorPassword)
#include "tst_operatorpassword.moc"
