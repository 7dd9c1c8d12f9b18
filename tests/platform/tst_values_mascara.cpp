// Masked values as the documents print them: a box left as its mask prints nothing, and the telephones are
// joined only between the numbers that were given.

#include "platform/values.h"

#include <QtTest>

using namespace talvora;

class TstValuesMascara : public QObject
{
    Q_OBJECT

private slots:
    void unlessOnlyMask_data()
    {
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QString>("printed");
        QTest::newRow("telephone mask") << QStringLiteral("(  )    -    ") << QString();
        QTest::newRow("mobile mask") << QStringLiteral("(  )     -    ") << QString();
        QTest::newRow("CEP mask") << QStringLiteral("     -   ") << QString();
        QTest::newRow("date mask") << QStringLiteral("  /  /    ") << QString();
        // A mask whose blanks were taken away still counts as empty, as only its separators are
        // left.
        QTest::newRow("date mask without its blanks") << QStringLiteral("//") << QString();
        QTest::newRow("time mask") << QStringLiteral("  :  ") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("telephone") << QStringLiteral("(11)3285-1234") << QStringLiteral("(11)3285-1234");
        // The area code alone makes it filled, and the value comes back as it was, blanks and
        // separators included.
        QTest::newRow("half a telephone") << QStringLiteral("(11)    -    ") << QStringLiteral("(11)    -    ");
        QTest::newRow("date") << QStringLiteral("03/02/2024") << QStringLiteral("03/02/2024");
        QTest::newRow("CEP") << QStringLiteral("01310-100") << QStringLiteral("01310-100");
        // Letters count as content just as digits do.
        QTest::newRow("a word") << QStringLiteral("SEM") << QStringLiteral("SEM");
    }

    void unlessOnlyMask()
    {
        QFETCH(QString, masked);
        QFETCH(QString, printed);
        // QString compares null and empty as equal, so either passes for a box that prints
        // nothing.
        QCOMPARE(Values::unlessOnlyMask(masked), printed);
    }

    void joinFilled_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("printed");
        const QString phone = QStringLiteral("(11)3285-1234");
        const QString mobile = QStringLiteral("(11)98765-4321");
        const QString noPhone = QStringLiteral("(  )    -    ");
        // One blank more before the hyphen than in the telephone mask, so the decision cannot rest
        // on one fixed mask.
        const QString noMobile = QStringLiteral("(  )     -    ");
        QTest::newRow("both") << QStringList{phone, mobile} << phone + QStringLiteral(" | ") + mobile;
        // The separator goes between two filled numbers only, so none trails after a lone
        // telephone or leads before a lone mobile.
        QTest::newRow("no mobile") << QStringList{phone, noMobile} << phone;
        QTest::newRow("no telephone") << QStringList{noPhone, mobile} << mobile;
        QTest::newRow("neither") << QStringList{noPhone, noMobile} << QString();
        // A null string is left out in the same way as an untouched mask.
        QTest::newRow("Null mobile") << QStringList{phone, QString()} << phone;
    }

    void joinFilled()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QString, printed);
        QCOMPARE(Values::joinFilled(numbers, QStringLiteral(" | ")), printed);
    }
};

QTEST_APPLESS_MAIN(TstValuesMascara)
#include "tst_values_mascara.moc"
