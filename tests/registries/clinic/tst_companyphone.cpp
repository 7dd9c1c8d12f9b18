// How the phone boxes of the clinic and provider windows show a stored number and what they store.

#include "registries/clinic/formularioempresa.h"
#include "support/testmain.h"

using namespace talvora;

// Checks the conversions between a phone number as stored and as its box shows it, with tables of
// values and neither window nor database. telefoneDisplay and celularDisplay take the stored value
// and give the masked text, or an empty text when the value does not fit the box. storedForm goes
// the other way, from the box's text and the box's blank mask to the text to be stored.
class TestCompanyPhone : public QObject
{
    Q_OBJECT

private slots:
    void telefoneDisplay_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("masked") << QVariant("(11)3333-4444") << "(11)3333-4444";
        QTest::newRow("partly typed") << QVariant("(11)    -    ") << "(11)    -    ";
        QTest::newRow("blank mask") << QVariant("(  )    -    ") << "(  )    -    ";
        // The mask is put around the digits: 11, 3333 and 4444 become (11)3333-4444.
        QTest::newRow("ten bare digits") << QVariant("1133334444") << "(11)3333-4444";
        QTest::newRow("eleven bare digits") << QVariant("11933334444") << "";
        QTest::newRow("eight bare digits") << QVariant("33334444") << "";
        QTest::newRow("other punctuation") << QVariant("11 3333-4444") << "";
        // Five digits before the dash make 14 characters, one more than this box's mask holds.
        QTest::newRow("mobile mask in a phone box") << QVariant("(11)93333-4444") << "";
        QTest::newRow("empty") << QVariant("") << "";
        QTest::newRow("Null") << QVariant() << "";
    }
    void telefoneDisplay()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QCOMPARE(CompanyPhone::telefoneDisplay(stored), shown);
    }

    void celularDisplay_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("masked") << QVariant("(11)98765-4321") << "(11)98765-4321";
        // The 9 goes in right after the area code, so 8765-4321 becomes 98765-4321.
        QTest::newRow("older form gets its 9") << QVariant("(11)8765-4321") << "(11)98765-4321";
        QTest::newRow("older form, partly typed") << QVariant("(21)    -    ") << "(21)9    -    ";
        // Without an area code no 9 is added; otherwise a number nobody typed would seem to have
        // been started.
        QTest::newRow("older blank form stays blank") << QVariant("(  )    -    ") << "";
        QTest::newRow("blank mask") << QVariant("(  )     -    ") << "(  )     -    ";
        // Bare digits get no mask here, unlike in telefoneDisplay.
        QTest::newRow("ten bare digits") << QVariant("1187654321") << "";
        QTest::newRow("too long") << QVariant("(11)987654-4321") << "";
        QTest::newRow("empty") << QVariant("") << "";
        QTest::newRow("Null") << QVariant() << "";
    }
    void celularDisplay()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QCOMPARE(CompanyPhone::celularDisplay(stored), shown);
    }

    void storedForm_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("stored");
        QTest::newRow("full") << "(11)3333-4444" << CompanyPhone::TelefoneBlank << "(11)3333-4444";
        QTest::newRow("one digit") << "(1 )    -    " << CompanyPhone::TelefoneBlank << "(1 )    -    ";
        QTest::newRow("no digit") << "(  )    -    " << CompanyPhone::TelefoneBlank << "(  )    -    ";
        QTest::newRow("mobile, no digit") << "(  )     -    " << CompanyPhone::CelularBlank << "(  )     -    ";
        // An empty text is stored as the blank mask passed in, here the mobile one with five
        // places before the dash.
        QTest::newRow("empty box") << "" << CompanyPhone::CelularBlank << "(  )     -    ";
    }
    void storedForm()
    {
        QFETCH(QString, display);
        QFETCH(QString, blank);
        QFETCH(QString, stored);
        QCOMPARE(CompanyPhone::storedForm(display, blank), stored);
    }
};

TALVORA_TEST_MAIN(TestCompanyPhone)
#include "tst_companyphone.moc"
