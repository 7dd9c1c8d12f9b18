/*
 * Pins down the small functions that give the eSocial events their texts, dates, numbers,
 * identifiers and XML frame, then the few that read the database. Each table of rows feeds the
 * test of the same name, which calls the function under test and compares the result with the
 * row's expected value. A fresh database is asked for before every row, so tests that read tables
 * first create them and insert what they need, and no row depends on an earlier one. The functions
 * build on one another: cleaned text goes on to the escaping, the employer's number into the
 * event's Id, and the key written for an event is read back for its moment.
 */
#include "esocial/modesocial.h"
#include "esocial/modesocialtransmissao.h"
#include "esocialfixture.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

using namespace talvora;
using namespace talvora::modESocial;
using namespace talvora::test;
using namespace esocialtest;

// Qt Test finds the tests through the private slots, and pairs a slot with its rows by the _data
// ending. A slot renamed without its partner loses its rows, and its QFETCH then has nothing to
// fetch.
class TestModESocial : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global to the class: Qt Test runs every test once for each pairing of a
    // global row with one of the test's own rows. The tests that only handle text are therefore
    // repeated for each engine too.
    void initTestCase_data() { TestDb::addEngines(); }

    // Qt Test calls this before each row, not just once a test. That is why a test may insert the
    // same keys for every row, and why the tests without a table can count on finding none left
    // over.
    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
    }

    // Two jobs are checked together: the five reserved characters become entities, and characters
    // that XML 1.0 does not allow are dropped. A null and an empty QString compare as equal, so
    // the null row asks only for a text without characters.
    void escapaXML_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QString() << QString();
        QTest::newRow("plain, accents kept") << QStringLiteral("Ação Médica Ltda.") << QStringLiteral("Ação Médica Ltda.");
        QTest::newRow("ampersand") << QStringLiteral("A&B") << QStringLiteral("A&amp;B");
        QTest::newRow("angle brackets") << QStringLiteral("<x>") << QStringLiteral("&lt;x&gt;");
        QTest::newRow("quotes") << QStringLiteral("\"O'Neil\"") << QStringLiteral("&quot;O&apos;Neil&quot;");
        // The function does not look for text that is already escaped: the ampersand of the entity
        // is replaced like any other, giving &amp;amp;. Text must therefore pass through it
        // exactly once.
        QTest::newRow("an entity escaped again") << QStringLiteral("&amp;") << QStringLiteral("&amp;amp;");
        // U+0001, U+001F and U+000B go, while tab, LF and CR stay, since those three are the only
        // characters below the blank that XML 1.0 allows.
        QTest::newRow("control characters dropped, tab and line ends kept")
            << QStringLiteral("a\u0001b\tc\nd\re\u001Ff\u000Bg") << QStringLiteral("ab\tc\nd\refg");
        QTest::newRow("non-characters dropped") << QString(QChar(0xFFFE)) + QStringLiteral("x") + QChar(0xFFFF)
                                                << QStringLiteral("x");
        // U+1F600 is held as two UTF-16 units, D83D and DE00. A filter judging each unit alone
        // would drop both, so a high unit has to be looked at together with the low one after it.
        QTest::newRow("a pair of surrogates kept") << QStringLiteral("a\U0001F600b") << QStringLiteral("a\U0001F600b");
        // The half pair is built from a QChar because a string literal cannot name a surrogate. On
        // its own it stands for no character and could not be written as UTF-8.
        QTest::newRow("a lone surrogate dropped") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")
                                                  << QStringLiteral("ab");
    }
    void escapaXML()
    {
        QFETCH(QString, texto);
        QFETCH(QString, expected);
        QCOMPARE(EscapaXML(texto), expected);
    }

    // A stored text as the elements take it: free text keeps its lines, a name, a code or a version stands on
    // one; none begins or ends with a blank; a text that leaves nothing is not filled.
    void textoESocial_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("asText");     // TipoTexto::Texto
        QTest::addColumn<QString>("oneLine");    // Nome, Codigo and Versao
        QTest::newRow("null") << QString() << QString() << QString();
        QTest::newRow("as it stands") << QStringLiteral("QUEDA NO PÁTIO") << QStringLiteral("QUEDA NO PÁTIO")
                                      << QStringLiteral("QUEDA NO PÁTIO");
        QTest::newRow("blanks at both ends") << QStringLiteral("  QUEDA NO PATIO  ") << QStringLiteral("QUEDA NO PATIO")
                                             << QStringLiteral("QUEDA NO PATIO");
        QTest::newRow("Enter and tab at both ends") << QStringLiteral("\r\n\tQUEDA\t\r\n") << QStringLiteral("QUEDA")
                                                    << QStringLiteral("QUEDA");
        // A no-break space counts as a blank at the ends, as it does for QString::trimmed;
        // trimming only ASCII blanks would leave it in front of the name.
        QTest::newRow("no-break space at the start") << QStringLiteral("\u00A0QUEDA") << QStringLiteral("QUEDA")
                                                     << QStringLiteral("QUEDA");
        // The CR and the LF together become one blank, not two; only free text keeps the pair as
        // it was stored.
        QTest::newRow("CR LF inside") << QStringLiteral("JOSÉ\r\nDA SILVA") << QStringLiteral("JOSÉ\r\nDA SILVA")
                                      << QStringLiteral("JOSÉ DA SILVA");
        QTest::newRow("a lone CR, a lone LF") << QStringLiteral("A\rB\nC") << QStringLiteral("A\rB\nC")
                                              << QStringLiteral("A B C");
        // Six characters in a row, two tabs and two CR LF pairs, give a single blank in the
        // one-line form.
        QTest::newRow("a run of breaks and tabs is one blank") << QStringLiteral("A\t\r\n\r\n\tB")
                                                               << QStringLiteral("A\t\r\n\r\n\tB") << QStringLiteral("A B");
        // Only tabs and line breaks are run together. The break turns into one blank and the
        // blanks on either side stay, so the one-line form has three blanks between A and B.
        QTest::newRow("blanks beside a break are kept") << QStringLiteral("A \r\n B") << QStringLiteral("A \r\n B")
                                                        << QStringLiteral("A   B");
        QTest::newRow("only blanks and breaks") << QStringLiteral(" \r\n\t ") << QString() << QString();
        // The order matters here. Trimming first would find U+0001 and U+001F at the ends and
        // stop, and dropping them afterwards would leave a blank on each side of AB.
        QTest::newRow("characters XML cannot carry dropped first") << QStringLiteral("\u0001 A\u0002B \u001F")
                                                                   << QStringLiteral("AB") << QStringLiteral("AB");
        QTest::newRow("only characters XML cannot carry") << QStringLiteral("\u0001\u0002") << QString() << QString();
        // Dropping U+0001 first brings CR and LF side by side, so they count as one run and give
        // one blank. Replacing the breaks first would see two runs and give two.
        QTest::newRow("a break between dropped characters") << QStringLiteral("A\r\u0001\nB")
                                                            << QStringLiteral("A\r\nB") << QStringLiteral("A B");
        // The cleaning leaves the reserved characters alone; if it escaped them as well, the later
        // call to EscapaXML would escape them twice.
        QTest::newRow("reserved characters kept for the escaping") << QStringLiteral(" \"A&B\" <'C'> ")
                                                                   << QStringLiteral("\"A&B\" <'C'>")
                                                                   << QStringLiteral("\"A&B\" <'C'>");
        QTest::newRow("outside the basic plane") << QStringLiteral(" \U0001F600 ") << QStringLiteral("\U0001F600")
                                                 << QStringLiteral("\U0001F600");
    }
    void textoESocial()
    {
        QFETCH(QString, texto);
        QFETCH(QString, asText);
        QFETCH(QString, oneLine);
        QCOMPARE(TextoESocial(texto, TipoTexto::Texto), asText);
        // The three one-line kinds must give the same text, so one expected column serves them
        // all. A kind that comes to need its own form needs its own column here.
        for (const TipoTexto tipo : {TipoTexto::Nome, TipoTexto::Codigo, TipoTexto::Versao})
            QCOMPARE(TextoESocial(texto, tipo), oneLine);
        // Whether a text counts as filled is settled on its cleaned form, so a field holding only
        // blanks, breaks or forbidden characters is as good as empty.
        QCOMPARE(TextoPreenchido(texto), !asText.isEmpty());
        // Ties the two steps together: clean first, then escape. For the row with reserved
        // characters the expected text is &quot;A&amp;B&quot; &lt;&apos;C&apos;&gt;, without the
        // blanks at its ends.
        QCOMPARE(TextoXML(texto, TipoTexto::Nome), EscapaXML(oneLine));
    }

    // The value comes as a QVariant because it may be a date, a date with a time, or text typed
    // day first. What gives no real date comes out as an empty text, never as an error or a
    // default day.
    void dataESocial_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << QStringLiteral("2024-03-05");
        // The time is cut off, not rounded: a second before midnight on the 31st still belongs to
        // the 31st.
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)))
                                       << QStringLiteral("2024-12-31");
        QTest::newRow("day-first text") << QVariant(QStringLiteral("05/03/2024")) << QStringLiteral("2024-03-05");
        QTest::newRow("short day-first text") << QVariant(QStringLiteral("5/3/2024")) << QStringLiteral("2024-03-05");
        QTest::newRow("text with blanks") << QVariant(QStringLiteral(" 25/03/2024 ")) << QStringLiteral("2024-03-25");
        // A day that does not exist gives nothing and is not carried into March, unlike the moment
        // read from a stored key, where day 32 moves on to the next month.
        QTest::newRow("no such day") << QVariant(QStringLiteral("31/02/2024")) << QString();
        QTest::newRow("empty text") << QVariant(QString()) << QString();
        QTest::newRow("null") << QVariant() << QString();
        // What an input mask leaves when nobody typed a date: slashes and blanks, which count as
        // no date.
        QTest::newRow("mask left blank") << QVariant(QStringLiteral("  /  /    ")) << QString();
        QTest::newRow("invalid date") << QVariant(QDate()) << QString();
        // A bare number is not taken as a count of days, though it could be turned into one.
        QTest::newRow("a number") << QVariant(45000) << QString();
    }
    void dataESocial()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, expected);
        QCOMPARE(DataESocial(valor), expected);
    }

    void digitosESocial_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cpf") << QStringLiteral("529.982.247-25") << QStringLiteral("52998224725");
        QTest::newRow("crm with letters") << QStringLiteral("CRM-SP 12.345") << QStringLiteral("12345");
        QTest::newRow("punctuation only") << QStringLiteral("..-/") << QString();
        QTest::newRow("null") << QString() << QString();
        // U+0661 and U+FF12 are digits to QChar::isDigit, but only 0 to 9 may stay, so the test
        // for a digit has to be by range.
        QTest::newRow("other digit scripts dropped") << QStringLiteral("1\u0661\uFF12") << QStringLiteral("1");
    }
    void digitosESocial()
    {
        QFETCH(QString, texto);
        QFETCH(QString, expected);
        QCOMPARE(DigitosESocial(texto), expected);
    }

    // The spellings of Brazil, in either case and with blanks around them, and a text left empty
    // all give 105. Everything else is handed back for others to judge.
    void codigoPaisESocial_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QStringLiteral("105");
        QTest::newRow("BR") << QStringLiteral("BR") << QStringLiteral("105");
        QTest::newRow("bra") << QStringLiteral("bra") << QStringLiteral("105");
        QTest::newRow("brasil with blanks") << QStringLiteral("  brasil ") << QStringLiteral("105");
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("105");
        // Blanks are ignored only for the comparison. A text that does not match comes back
        // exactly as given, with its own blanks and case.
        QTest::newRow("another country untouched") << QStringLiteral(" Argentina ") << QStringLiteral(" Argentina ");
        QTest::newRow("a code") << QStringLiteral("063") << QStringLiteral("063");
    }
    void codigoPaisESocial()
    {
        QFETCH(QString, texto);
        QFETCH(QString, expected);
        QCOMPARE(CodigoPaisESocial(texto), expected);
    }

    // The forms in which the events write a state, a disease code and a council number.
    void valueForms_data()
    {
        // One text goes through three functions, so each row shows where they part. The last
        // column holds the complaint about a council number and is empty when there is nothing to
        // complain of.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("cid");
        QTest::addColumn<QString>("conselho");
        QTest::newRow("upper case") << "SP" << "SP" << "SP" << "X sem números: SP;";
        // The state and the disease code are trimmed and put in upper case; the complaint quotes
        // the text trimmed but in the case it was typed.
        QTest::newRow("lower case among blanks") << " sp\t" << "SP" << "SP" << "X sem números: sp;";
        // The point is taken out of the disease code, S52.5 becoming S525, while the state's form
        // keeps it. One digit is already enough for the council number to pass.
        QTest::newRow("a CID as printed") << "s52.5" << "S52.5" << "S525" << "";
        // The disease code's form drops the point but not a hyphen or a blank inside the text, so
        // text that is no code stays recognisable as such.
        QTest::newRow("a council's name and number") << "CRM-SP 1234" << "CRM-SP 1234" << "CRM-SP 1234" << "";
        QTest::newRow("a council's name alone") << " CRM-SP " << "CRM-SP" << "CRM-SP" << "X sem números: CRM-SP;";
        // A text that holds only blanks is reported as not filled, not as one without digits: the
        // two cases have separate messages.
        QTest::newRow("blanks") << " \r\n " << "" << "" << "X não preenchido;";
        QTest::newRow("null") << QString() << "" << "" << "X não preenchido;";
    }

    void valueForms()
    {
        QFETCH(QString, texto);
        QFETCH(QString, uf);
        QFETCH(QString, cid);
        QFETCH(QString, conselho);
        QCOMPARE(UFESocial(texto), uf);
        QCOMPARE(CIDESocial(texto), cid);
        // The second argument is the label that opens the message, which is why the expected items
        // begin with X.
        QCOMPARE(ItemNumeroConselho(texto, QStringLiteral("X")), conselho);
    }

    // Text is read as far as it makes a number, with a comma standing for the decimal point, and
    // written with a point and two decimals. Nothing readable gives 0.00, so the result alone
    // cannot tell a missing amount from a zero one.
    void decimalESocial_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma decimal") << QVariant(QStringLiteral("1500,5")) << QStringLiteral("1500.50");
        // With the comma turned into a point the text reads 1.500.75. The number ends before the
        // second point, at 1.500, and is written 1.50: grouped amounts must not be passed in as
        // text.
        QTest::newRow("grouped amount stops at the second point") << QVariant(QStringLiteral("1.500,75"))
                                                                  << QStringLiteral("1.50");
        QTest::newRow("empty") << QVariant(QString()) << QStringLiteral("0.00");
        QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << QStringLiteral("0.00");
        QTest::newRow("null") << QVariant() << QStringLiteral("0.00");
        QTest::newRow("leading number") << QVariant(QStringLiteral("  12abc")) << QStringLiteral("12.00");
        QTest::newRow("whole number") << QVariant(2500) << QStringLiteral("2500.00");
        QTest::newRow("double") << QVariant(1500.5) << QStringLiteral("1500.50");
        // The double nearest to 2.675 lies slightly below it, so plain formatting to two decimals
        // would give 2.67. The expected 2.68 needs the rounding to work on the decimal digits as
        // written.
        QTest::newRow("double tie as written") << QVariant(2.675) << QStringLiteral("2.68");
        QTest::newRow("text tie away from zero") << QVariant(QStringLiteral("2,675")) << QStringLiteral("2.68");
        QTest::newRow("negative tie away from zero") << QVariant(QStringLiteral("-2,675")) << QStringLiteral("-2.68");
        // Rounding must be done in one step: 0.0049 taken first to 0.005 and then to two decimals
        // would become 0.01.
        QTest::newRow("below the tie") << QVariant(QStringLiteral("0,0049")) << QStringLiteral("0.00");
        // The carry runs through every nine and adds a digit in front: 9.999 becomes 10.00.
        QTest::newRow("carry through nines") << QVariant(QStringLiteral("9,999")) << QStringLiteral("10.00");
        QTest::newRow("point first") << QVariant(QStringLiteral(".5")) << QStringLiteral("0.50");
        QTest::newRow("exponent") << QVariant(QStringLiteral("1e3")) << QStringLiteral("1000.00");
        // The sign has to be dropped after the rounding, when the digits have become zero;
        // otherwise the text would be -0.00.
        QTest::newRow("negative that rounds to zero") << QVariant(QStringLiteral("-0,001")) << QStringLiteral("0.00");
        QTest::newRow("leading zeros") << QVariant(QStringLiteral("007,5")) << QStringLiteral("7.50");
    }
    void decimalESocial()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, expected);
        QCOMPARE(DecimalESocial(valor), expected);
    }

    // The number at the front of a text comes back as text in its shortest form: no leading zeros,
    // no trailing zeros after the decimal mark, and 0 when the text does not begin with a number.
    void numeroInicialESocial_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a code") << QStringLiteral("753030000") << QStringLiteral("753030000");
        QTest::newRow("leading zero") << QStringLiteral("0753030000") << QStringLiteral("753030000");
        QTest::newRow("blanks before") << QStringLiteral("  702005000") << QStringLiteral("702005000");
        QTest::newRow("a code with its description") << QStringLiteral("15 dias") << QStringLiteral("15");
        QTest::newRow("empty") << QString() << QStringLiteral("0");
        QTest::newRow("letters") << QStringLiteral("S501") << QStringLiteral("0");
        QTest::newRow("zeros") << QStringLiteral("000") << QStringLiteral("0");
        // The point read is written back as a comma and the last zero goes. This differs from
        // DecimalESocial, which writes a point and always two decimals.
        QTest::newRow("a fraction") << QStringLiteral("2.50") << QStringLiteral("2,5");
        QTest::newRow("a fraction below one") << QStringLiteral(".05") << QStringLiteral("0,05");
        QTest::newRow("a point with nothing after it") << QStringLiteral("7.") << QStringLiteral("7");
        QTest::newRow("exponent") << QStringLiteral("12e3") << QStringLiteral("12000");
        QTest::newRow("negative") << QStringLiteral("-4") << QStringLiteral("-4");
        QTest::newRow("negative zero") << QStringLiteral("-0") << QStringLiteral("0");
        // Only a point is read as the decimal mark. The function's own output is therefore not fit
        // to be its input: 2,5 read again would give 2.
        QTest::newRow("comma ends the number") << QStringLiteral("3,7") << QStringLiteral("3");
    }
    void numeroInicialESocial()
    {
        QFETCH(QString, texto);
        QFETCH(QString, expected);
        QCOMPARE(NumeroInicialESocial(texto), expected);
    }

    // The position of the exam type in the program's list is turned into the event's code, and the
    // two orders differ: 1 gives 3 while 3 gives 2. A number outside 0 to 5 gives -1, which is no
    // code, so a caller must test for it before writing.
    void tipoExameESocial_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("expected");
        QTest::newRow("Admissional") << 0 << 0;
        QTest::newRow("Mudança") << 1 << 3;
        QTest::newRow("Demissional") << 2 << 9;
        QTest::newRow("Retorno") << 3 << 2;
        QTest::newRow("Periódico") << 4 << 1;
        QTest::newRow("Outros") << 5 << 4;
        QTest::newRow("6") << 6 << -1;
        QTest::newRow("-1") << -1 << -1;
    }
    void tipoExameESocial()
    {
        QFETCH(int, tipo);
        QFETCH(int, expected);
        // The rows hold int because QFETCH needs the column's exact type; the cast gives the
        // function the 16-bit value it takes.
        QCOMPARE(TipoExameESocial(qint16(tipo)), expected);
    }

    void categoriaExigeCTPS_data()
    {
        QTest::addColumn<int>("categoria");
        QTest::addColumn<bool>("expected");
        // 100 and 199 here, with 99 and 200 in the list of refused ones, mark the two ends of the
        // first range.
        for (int c : {100, 101, 199, 301, 302, 303, 304, 306, 307, 309, 310, 312})
            QTest::addRow("%d", c) << c << true;
        // 305, 308 and 311 lie among accepted categories, so the three hundreds have to be tested
        // one by one and not as a range.
        for (int c : {0, 99, 200, 305, 308, 311, 313, 401, 901})
            QTest::addRow("%d", c) << c << false;
    }
    void categoriaExigeCTPS()
    {
        QFETCH(int, categoria);
        QFETCH(bool, expected);
        QCOMPARE(CategoriaExigeCTPS(categoria), expected);
    }

    // The moment is the last fourteen characters, read as year, month, day, hour, minute and
    // second; what stands before them does not matter. All fourteen must be digits, but their
    // values may overflow and are then carried over.
    void dataDoIdEvento_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime march5(QDate(2024, 3, 5), QTime(14, 30, 0));
        QTest::newRow("stored key") << QStringLiteral("ASO_7_20240305143000") << march5;
        QTest::newRow("just the moment") << QStringLiteral("20240305143000") << march5;
        QTest::newRow("two key numbers") << QStringLiteral("ADMPRELIM_3_5_20240305143000") << march5;
        QTest::newRow("13 characters") << QStringLiteral("2024030514300") << QDateTime();
        QTest::newRow("a letter") << QStringLiteral("ASO_7_2024030514300A") << QDateTime();
        // The last fourteen characters are a minus sign and thirteen digits. A conversion to an
        // integer would accept the sign, so each character has to be checked.
        QTest::newRow("a sign") << QStringLiteral("ASO_7_-2024030514300") << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
        QTest::newRow("month 13") << QStringLiteral("20241305000000") << QDateTime(QDate(2025, 1, 5), QTime(0, 0));
        // Month 0 counts as the month before January, so 15/00/2024 is 15 December 2023.
        QTest::newRow("month 0") << QStringLiteral("20240015000000") << QDateTime(QDate(2023, 12, 15), QTime(0, 0));
        QTest::newRow("day 32") << QStringLiteral("20240132000000") << QDateTime(QDate(2024, 2, 1), QTime(0, 0));
        // Day 0 is the day before the first: for March 2024 that is 29 February, as the year is a
        // leap year.
        QTest::newRow("day 0") << QStringLiteral("20240300000000") << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
        QTest::newRow("hour 24") << QStringLiteral("20240305240000") << QDateTime(QDate(2024, 3, 6), QTime(0, 0));
        // The carries add up: minute 60 after 23 h moves to midnight of 1 January 2025, and second
        // 60 then adds one minute, giving 00:01:00.
        QTest::newRow("minute and second 60") << QStringLiteral("20241231236060")
                                              << QDateTime(QDate(2025, 1, 1), QTime(0, 1, 0));
        // The calendar of QDate has no year 0, so there is no date to start the carrying from.
        QTest::newRow("year 0") << QStringLiteral("00000101000000") << QDateTime();
    }
    void dataDoIdEvento()
    {
        QFETCH(QString, chave);
        QFETCH(QDateTime, expected);
        const QDateTime got = DataDoIdEvento(chave);
        // Validity is compared first, so a row that expects no moment is settled here and the
        // moments themselves are compared only when there is one.
        QCOMPARE(got.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(got, expected);
    }

    // Of the lengths tried, only eleven digits give type 2 with the whole number kept. The others
    // give type 1 and at most the first eight digits. The number for the Id is that same number
    // filled with zeros on the right up to fourteen, so 1234567 becomes 12345670000000.
    void employer_data()
    {
        QTest::addColumn<QString>("cgcCpf");
        QTest::addColumn<QString>("tpInsc");
        QTest::addColumn<QString>("nrInsc");
        QTest::addColumn<QString>("numeroId");
        QTest::newRow("cpf with dots and dash") << QStringLiteral("529.982.247-25") << QStringLiteral("2")
                                                << QStringLiteral("52998224725") << QStringLiteral("52998224725000");
        QTest::newRow("cnpj with punctuation") << QStringLiteral("12.345.678/0001-95") << QStringLiteral("1")
                                               << QStringLiteral("12345678") << QStringLiteral("12345678000000");
        QTest::newRow("empty") << QString() << QStringLiteral("1") << QString() << QStringLiteral("00000000000000");
        QTest::newRow("punctuation only") << QStringLiteral("../-") << QStringLiteral("1") << QString()
                                          << QStringLiteral("00000000000000");
        QTest::newRow("12 digits, a cnpj") << QStringLiteral("123456789012") << QStringLiteral("1")
                                           << QStringLiteral("12345678") << QStringLiteral("12345678000000");
        QTest::newRow("fewer than 8 digits") << QStringLiteral("1234567") << QStringLiteral("1")
                                             << QStringLiteral("1234567") << QStringLiteral("12345670000000");
        QTest::newRow("15 digits") << QStringLiteral("123456789012345") << QStringLiteral("1")
                                   << QStringLiteral("12345678") << QStringLiteral("12345678000000");
    }
    void employer()
    {
        QFETCH(QString, cgcCpf);
        QFETCH(QString, tpInsc);
        QFETCH(QString, nrInsc);
        QFETCH(QString, numeroId);
        const Empregador e = IdentificaEmpregador(cgcCpf);
        QCOMPARE(e.tpInsc, tpInsc);
        QCOMPARE(e.nrInsc, nrInsc);
        QCOMPARE(e.numeroId, numeroId);
    }

    void eventId_data()
    {
        QTest::addColumn<QString>("cgcCpf");
        // The column is a qlonglong, so the rows need the LL ending: Qt Test refuses a value whose
        // type is not the column's.
        QTest::addColumn<qlonglong>("sequencia");
        QTest::addColumn<QString>("expected");
        const QString moment = QStringLiteral("20240305143000");
        QTest::newRow("cnpj, record 1") << QStringLiteral("12.345.678/0001-95") << 1LL
                                        << QStringLiteral("ID112345678000000") + moment + QStringLiteral("00001");
        QTest::newRow("cpf, five digits") << QStringLiteral("529.982.247-25") << 98765LL
                                          << QStringLiteral("ID252998224725000") + moment + QStringLiteral("98765");
        // Only the last five digits of 123456 are used, 23456, so that a larger record number does
        // not lengthen the Id.
        QTest::newRow("six-digit record keeps its last five") << QStringLiteral("12345678000195") << 123456LL
                                                              << QStringLiteral("ID112345678000000") + moment
                                                                     + QStringLiteral("23456");
        QTest::newRow("no number") << QString() << 7LL
                                   << QStringLiteral("ID100000000000000") + moment + QStringLiteral("00007");
    }
    void eventId()
    {
        QFETCH(QString, cgcCpf);
        QFETCH(qlonglong, sequencia);
        QFETCH(QString, expected);
        const QString id = IdEvento(IdentificaEmpregador(cgcCpf), QDateTime(QDate(2024, 3, 5), QTime(14, 30)), sequencia);
        QCOMPARE(id, expected);
        // The length is fixed whatever the input: 2 for the letters, 1 for the type, 14 for the
        // employer, 14 for the moment and 5 for the sequence make 36.
        QCOMPARE(id.size(), 36);
    }

    // The prefix brings its own underscore; the key numbers and the moment follow, parted by one
    // each. Parts of the moment below ten keep their zero, so 9:05:07 is written 090507 and the
    // last fourteen characters can be read back.
    void storedKey()
    {
        const QDateTime moment(QDate(2026, 12, 17), QTime(9, 5, 7));
        QCOMPARE(ChaveEvento(QStringLiteral("ASO_"), {7}, moment), QStringLiteral("ASO_7_20261217090507"));
        QCOMPARE(ChaveEvento(QStringLiteral("ADMPRELIM_"), {3, 123456}, moment),
                 QStringLiteral("ADMPRELIM_3_123456_20261217090507"));
        // The way back gives the same moment because this one has whole seconds; the key has no
        // room for milliseconds.
        QCOMPARE(DataDoIdEvento(ChaveEvento(QStringLiteral("TOX_"), {12}, moment)), moment);
    }

    // The whole document is compared, so the order of the blocks, the indentation and the line
    // ends are all held fixed. The event's name appears in the namespace, in the opening element
    // and in the closing one, and has to be the same in all three.
    void frame()
    {
        CabecalhoEvento header;
        header.evento = QStringLiteral("evtToxic");
        header.id = QStringLiteral("ID1");
        header.tpAmb = 1;
        // The ampersand shows that the version is escaped on its way into the header.
        header.verProc = QStringLiteral("A&B");
        header.empregador = IdentificaEmpregador(QStringLiteral("529.982.247-25"));
        TextoEvento x;
        AbreEvento(x, header);
        // The first argument is the depth, two blanks to each level: 2 puts the block beside
        // ideEmpregador and 3 puts its leaf one level further in.
        x.abre(2, QStringLiteral("bloco"));
        // An empty value still writes its element, as an opening and a closing tag. Leaving an
        // optional element out is up to the caller.
        x.folha(3, QStringLiteral("vazio"), QString());
        x.fecha(2, QStringLiteral("bloco"));
        // The closing call is given the name again, and comes after every block opened in between
        // has been closed.
        FechaEvento(x, header.evento);
        QCOMPARE(x.texto(), document({
                                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                                QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/evtToxic/v_S_01_03_00\">"),
                                QStringLiteral("  <evtToxic Id=\"ID1\">"),
                                QStringLiteral("    <ideEvento>"),
                                QStringLiteral("      <indRetif>1</indRetif>"),
                                QStringLiteral("      <tpAmb>1</tpAmb>"),
                                QStringLiteral("      <procEmi>1</procEmi>"),
                                QStringLiteral("      <verProc>A&amp;B</verProc>"),
                                QStringLiteral("    </ideEvento>"),
                                QStringLiteral("    <ideEmpregador>"),
                                QStringLiteral("      <tpInsc>2</tpInsc>"),
                                QStringLiteral("      <nrInsc>52998224725</nrInsc>"),
                                QStringLiteral("    </ideEmpregador>"),
                                QStringLiteral("    <bloco>"),
                                QStringLiteral("      <vazio></vazio>"),
                                QStringLiteral("    </bloco>"),
                                QStringLiteral("  </evtToxic>"),
                                QStringLiteral("</eSocial>"),
                            }));
    }

    // ---- the procedures that read the database

    void codigoESocialExame_data()
    {
        // These rows are descriptions to look up; the catalogue they are looked up in is inserted
        // by the test itself, so a new row here often needs a new record there.
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << QStringLiteral("HEMOGRAMA COMPLETO") << QStringLiteral("0693");
        // The catalogue holds this description in capitals, so the comparison must fold accented
        // letters too. Folding only A to Z would leave ç and ã different from Ç and Ã.
        QTest::newRow("other case, accents included") << QStringLiteral("avaliação da acuidade visual")
                                                      << QStringLiteral("0296");
        QTest::newRow("lowest code of two rows") << QStringLiteral("AUDIOMETRIA") << QStringLiteral("0281");
        // Quotes are part of the description on both sides: nothing is removed before comparing.
        QTest::newRow("quotes the catalogue does not hold") << QStringLiteral("AUDIO\"METRIA\"") << QString();
        QTest::newRow("quotes the catalogue holds too") << QStringLiteral("RAIO-X \"PA\"") << QStringLiteral("0800");
        QTest::newRow("the catalogue's quotes left out") << QStringLiteral("RAIO-X PA") << QString();
        // The record holds 6.59 and the result is 659: only the digits of the stored code are
        // returned.
        QTest::newRow("stored code with punctuation") << QStringLiteral("GLICEMIA") << QStringLiteral("659");
        QTest::newRow("null code") << QStringLiteral("ECG") << QString();
        QTest::newRow("not in the catalogue") << QStringLiteral("ESPIROMETRIA") << QString();
        // Some databases ignore blanks at the end when they compare texts; the expected empty
        // result requires the extra blank to make a difference on every engine.
        QTest::newRow("blanks count") << QStringLiteral("HEMOGRAMA COMPLETO ") << QString();
        // Put into the statement as text, this would close the quotes and add a condition that is
        // true for every record, and some code would come back. As a bound value it is just a
        // description nobody registered.
        QTest::newRow("bound, not pasted") << QStringLiteral("x' OR '1'='1") << QString();
    }
    void codigoESocialExame()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, expected);
        // The tables are made again for every row, since init asks for a new database before each
        // of them.
        createEventTables();
        // Inserted out of key order: the row with the lower key wins whatever the database returns first.
        insertRow(QStringLiteral("Cadastro_Exames"), {{QStringLiteral("CodExame"), 9},
                                                      {QStringLiteral("Descricao"), QStringLiteral("AUDIOMETRIA")},
                                                      {QStringLiteral("Codigo_eSocial"), QStringLiteral("0282")}});
        // Same description as the record before in another case, with the lower key 4, so the
        // search for AUDIOMETRIA matches both and must settle on 0281.
        insertRow(QStringLiteral("Cadastro_Exames"), {{QStringLiteral("CodExame"), 4},
                                                      {QStringLiteral("Descricao"), QStringLiteral("audiometria")},
                                                      {QStringLiteral("Codigo_eSocial"), QStringLiteral("0281")}});
        insertRow(QStringLiteral("Cadastro_Exames"), {{QStringLiteral("CodExame"), 5},
                                                      {QStringLiteral("Descricao"), QStringLiteral("HEMOGRAMA COMPLETO")},
                                                      {QStringLiteral("Codigo_eSocial"), QStringLiteral("0693")}});
        insertRow(QStringLiteral("Cadastro_Exames"), {{QStringLiteral("CodExame"), 6},
                                                      {QStringLiteral("Descricao"), QStringLiteral("AVALIAÇÃO DA ACUIDADE VISUAL")},
                                                      {QStringLiteral("Codigo_eSocial"), QStringLiteral("0296")}});
        insertRow(QStringLiteral("Cadastro_Exames"), {{QStringLiteral("CodExame"), 7},
                                                      {QStringLiteral("Descricao"), QStringLiteral("RAIO-X \"PA\"")},
                                                      {QStringLiteral("Codigo_eSocial"), QStringLiteral("0800")}});
        insertRow(QStringLiteral("Cadastro_Exames"), {{QStringLiteral("CodExame"), 8},
                                                      {QStringLiteral("Descricao"), QStringLiteral("GLICEMIA")},
                                                      {QStringLiteral("Codigo_eSocial"), QStringLiteral("6.59")}});
        insertRow(QStringLiteral("Cadastro_Exames"), {{QStringLiteral("CodExame"), 10},
                                                      {QStringLiteral("Descricao"), QStringLiteral("ECG")},
                                                      {QStringLiteral("Codigo_eSocial"), QVariant()}});
        QCOMPARE(CodigoESocialExame(descricao), expected);
    }

    // createEventTables is left out on purpose, so the query meets no catalogue table.
    void codigoESocialExameWithoutCatalogue()
    {
        // A failing read gives "", never an error.
        QCOMPARE(CodigoESocialExame(QStringLiteral("HEMOGRAMA COMPLETO")), QString());
    }

    // The value 2 stands in for whatever cannot be read: no clinic, a null field or no table. A
    // number that is stored is returned as it is, even 7, so this function does not check that it
    // is a known environment.
    void obterAmbiente_data()
    {
        QTest::addColumn<QVariantList>("rows");  // (Emp_Codigo, certificado_ambiente) pairs, in insertion order
        QTest::addColumn<int>("expected");
        QTest::newRow("no clinic row") << QVariantList() << 2;
        QTest::newRow("production") << QVariantList{1, 1} << 1;
        QTest::newRow("restricted production") << QVariantList{1, 2} << 2;
        QTest::newRow("null") << QVariantList{1, QVariant()} << 2;
        // The pairs are clinic 3 with 2, then clinic 1 with 1. Clinic 1 was inserted last but has
        // the lowest code, so the result is 1: the read must sort by Emp_Codigo.
        QTest::newRow("the lowest code is the first row") << QVariantList{3, 2, 1, 1} << 1;
        QTest::newRow("another number unchanged") << QVariantList{1, 7} << 7;
    }
    void obterAmbiente()
    {
        QFETCH(QVariantList, rows);
        QFETCH(int, expected);
        createEventTables();
        // The list is flat and read two items at a time; the bound on i + 1 keeps an unpaired last
        // item from being read past the end.
        for (int i = 0; i + 1 < rows.size(); i += 2)
            insertRow(QStringLiteral("Cadastro_Empresas"), {{QStringLiteral("Emp_Codigo"), rows.at(i)},
                                                            {QStringLiteral("certificado_ambiente"), rows.at(i + 1)}});
        QCOMPARE(int(modESocialTransmissao::ObterAmbiente()), expected);
    }

    // The missing table gives the same 2 as an empty one, so a caller cannot tell a failed read
    // from a clinic without a setting.
    void obterAmbienteWithoutTable()
    {
        QCOMPARE(int(modESocialTransmissao::ObterAmbiente()), 2);
    }

    // The stored version is cleaned before it is judged, so a null, blanks or lone breaks all fall
    // back to 1.0.0 and the version element is never left empty.
    void versaoProcesso_data()
    {
        QTest::addColumn<QVariantList>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no row") << QVariantList() << QStringLiteral("1.0.0");
        QTest::newRow("a version") << QVariantList{QStringLiteral("TALVORA 2.1")} << QStringLiteral("TALVORA 2.1");
        QTest::newRow("null") << QVariantList{QVariant()} << QStringLiteral("1.0.0");
        QTest::newRow("blank") << QVariantList{QStringLiteral("   ")} << QStringLiteral("1.0.0");
        // The cleaning is the one-line form of the textoESocial rows: the CR LF becomes one blank
        // and the blanks at the ends go.
        QTest::newRow("as a version element takes it") << QVariantList{QStringLiteral(" TALVORA\r\n2.1 ")}
                                                        << QStringLiteral("TALVORA 2.1");
        QTest::newRow("only breaks") << QVariantList{QStringLiteral("\r\n\t")} << QStringLiteral("1.0.0");
        QTest::newRow("the first row only") << QVariantList{QStringLiteral("3.0"), QStringLiteral("4.0")}
                                            << QStringLiteral("3.0");
    }
    void versaoProcesso()
    {
        QFETCH(QVariantList, rows);
        QFETCH(QString, expected);
        createEventTables();
        // The records carry nothing but the version, so the row with two of them relies on the
        // first one inserted being the first one read.
        for (const QVariant &v : rows)
            insertRow(QStringLiteral("Config_eSocial"), {{QStringLiteral("ver_proc"), v}});
        QCOMPARE(VersaoProcesso(), expected);
    }
};

TALVORA_TEST_MAIN(TestModESocial)
#include "tst_modesocial.moc"
