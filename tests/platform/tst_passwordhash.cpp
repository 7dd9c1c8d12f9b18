/*
 * Checks password hashes that carry their own scheme, iteration count and salt in the stored text.
 * Each test makes hashes with hash() and gives them back to verify(), which takes what it needs
 * from that text; most use 1000 iterations, which keeps them quick.
 */
#include "platform/passwordhash.h"
#include "support/testmain.h"

using namespace talvora;

class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void verify_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same") << "abc123" << true;
        QTest::newRow("other case") << "ABC123" << false;
        QTest::newRow("one character more") << "abc1234" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("accented") << "ação" << false;
    }
    void verify()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const QString stored = PasswordHash::hash(QStringLiteral("abc123"), 1000);
        QCOMPARE(PasswordHash::verify(typed, stored), accepted);
    }

    void storedFormIsSaltedAndSelfDescribing()
    {
        // Equal passwords must give different texts that both verify, which works only if the salt
        // is read back from the stored value.
        const QString a = PasswordHash::hash(QStringLiteral("ação"), 1000);
        const QString b = PasswordHash::hash(QStringLiteral("ação"), 1000);
        QVERIFY(PasswordHash::isHash(a));
        QVERIFY(a.startsWith(QStringLiteral("$pbkdf2-sha256$1000$")));
        QVERIFY(a != b);  // a new salt every time
        QVERIFY(PasswordHash::verify(QStringLiteral("ação"), a));
        QVERIFY(PasswordHash::verify(QStringLiteral("ação"), b));
        // Made with the default iteration count, whose text has to fit in MaxLength as well.
        QVERIFY(PasswordHash::hash(QStringLiteral("senha1")).size() <= PasswordHash::MaxLength);
    }

    void malformedValuesAreRefused_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("old scrambled value") << "xyz   ";
        QTest::newRow("prefix only") << "$pbkdf2-sha256$";
        QTest::newRow("no iterations") << "$pbkdf2-sha256$$c2FsdA==$aGFzaA==";
        QTest::newRow("short hash") << "$pbkdf2-sha256$1000$c2FsdHNhbHRzYWx0c2FsdA==$aGFzaA==";
        // verify has to answer false without working through 999999999 iterations, which would
        // stall the run.
        QTest::newRow("absurd cost") << "$pbkdf2-sha256$999999999$c2FsdA==$aGFzaA==";
    }
    void malformedValuesAreRefused()
    {
        // The password tried is the first row's text without its trailing blanks, so a fallback to
        // comparing plain text would show here.
        QFETCH(QString, stored);
        QVERIFY(!PasswordHash::verify(QStringLiteral("xyz"), stored));
    }
};

TALVORA_TEST_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
