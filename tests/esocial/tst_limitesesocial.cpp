// The longest texts the program lets into the events: each limit it holds against the official schema, and how
// a text is measured once it stands in an element.

#include "esocial/limitesesocial.h"
#include "support/testmain.h"
#include "support/xsdcheck.h"

using namespace talvora;
using namespace talvora::modESocial;
using namespace talvora::test;

class TestLimitesESocial : public QObject
{
    Q_OBJECT

private slots:
    // Every limit held is the maxLength that the event's schema gives the element, and a text is measured in
    // the form the element's type takes: with its line breaks only where the type lets a text have them.
    void heldLimitsMatchTheSchemas_data()
    {
        QTest::addColumn<QString>("evento");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<int>("maximo");
        QTest::addColumn<bool>("keepsLines");
        for (const LimiteTexto &limite : LimitesTexto())
            QTest::newRow(qPrintable(limite.evento + QLatin1Char('/') + limite.caminho))
                << limite.evento << limite.caminho << limite.maximo << (limite.tipo == TipoTexto::Texto);
    }

    void heldLimitsMatchTheSchemas()
    {
        TALVORA_REQUIRE_SCHEMAS();
        QFETCH(QString, evento);
        QFETCH(QString, caminho);
        QFETCH(int, maximo);
        QFETCH(bool, keepsLines);
        const QString schema = evento + QStringLiteral(".xsd");
        const QString path = QStringLiteral("eSocial/") + evento + QLatin1Char('/') + caminho;
        QCOMPARE(XsdCheck::maxLength(schema, path), maximo);
        QCOMPARE(LimiteDe(evento, caminho), maximo);
        // The free-text types: a first character that is no blank, then anything, line breaks included. The
        // others either forbid a line break (".*[^\s].*") or hold digits, where none can stand.
        QCOMPARE(XsdCheck::pattern(schema, path) == QLatin1String("[^\\s]{1}[\\S\\s]*"), keepsLines);
    }

    // The reading of the schema files that the comparison relies on: a named type restricting another, an
    // inline type, a path through a named complex type of the included file, and paths that lead nowhere.
    void schemaReading_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expected");
        QTest::newRow("named type restricting another")
            << "evtCAT.xsd" << "eSocial/evtCAT/cat/localAcidente/dscLograd" << 100;
        QTest::newRow("inline type") << "evtCAT.xsd" << "eSocial/evtCAT/cat/atestado/codCID" << 4;
        QTest::newRow("through the included file") << "evtToxic.xsd" << "eSocial/evtToxic/ideEvento/verProc" << 20;
        QTest::newRow("a pattern, no maxLength") << "evtMonit.xsd" << "eSocial/evtMonit/ideVinculo/cpfTrab" << -1;
        QTest::newRow("no such element") << "evtMonit.xsd" << "eSocial/evtMonit/ideVinculo/nmTrab" << -1;
        QTest::newRow("an element of another event") << "evtMonit.xsd" << "eSocial/evtMonit/toxicologico/nmMed" << -1;
    }

    void schemaReading()
    {
        TALVORA_REQUIRE_SCHEMAS();
        QFETCH(QString, schema);
        QFETCH(QString, path);
        QFETCH(int, expected);
        QCOMPARE(XsdCheck::maxLength(schema, path), expected);
    }

    // What the service's parser reads back from the element, as the schema's length counts it.
    void lengthInTheEvent_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("plain") << QStringLiteral("DRA. ANA LIMA") << 13;
        QTest::newRow("accented letters count one each") << QStringLiteral("JOÃO CONCEIÇÃO") << 14;
        QTest::newRow("escaped characters count one each") << QStringLiteral("A&B <C> \"D\" 'E'") << 15;
        QTest::newRow("CR LF reads back as one line end") << QStringLiteral("linha 1\r\nlinha 2") << 15;
        QTest::newRow("a lone CR reads back as one line end") << QStringLiteral("a\rb") << 3;
        QTest::newRow("outside the basic plane counts one") << QStringLiteral("sorriso \U0001F600") << 9;
        QTest::newRow("characters XML cannot carry are dropped")
            << (QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0xFFFF)) << 2;
        QTest::newRow("blanks at the ends count") << QStringLiteral("  ANA  ") << 7;
    }

    void lengthInTheEvent()
    {
        QFETCH(QString, texto);
        QFETCH(int, expected);
        QCOMPARE(ComprimentoNoEvento(texto), qsizetype(expected));
    }

    // The item names the limit; a text at the limit gives none.
    void itemAtAndOverTheLimit()
    {
        const QString item = QStringLiteral("Nome do médico com mais de %1 caracteres;");
        const QString path = QStringLiteral("exMedOcup/aso/medico/nmMed");
        QCOMPARE(ItemSeExcede(QStringLiteral("evtMonit"), path, QString(70, QChar(u'Ç')), item), QString());
        QCOMPARE(ItemSeExcede(QStringLiteral("evtMonit"), path, QString(71, QLatin1Char('A')), item),
                 QStringLiteral("Nome do médico com mais de 70 caracteres;"));
        // Blanks and an Enter around a name of seventy letters: the element takes the name alone.
        QCOMPARE(ItemSeExcede(QStringLiteral("evtMonit"), path,
                              QStringLiteral("  \r\n") + QString(70, QLatin1Char('A')) + QStringLiteral(" \t"), item),
                 QString());
        // Sixty-eight letters and two CR LF line ends: seventy characters once read back.
        QCOMPARE(ItemSeExcede(QStringLiteral("evtMonit"), path,
                              QString(34, QLatin1Char('A')) + QStringLiteral("\r\n") + QString(34, QLatin1Char('B'))
                                  + QStringLiteral("\r\n"),
                              item),
                 QString());
    }
};

TALVORA_TEST_MAIN(TestLimitesESocial)
#include "tst_limitesesocial.moc"
