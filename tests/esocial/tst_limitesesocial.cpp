// What the program lets into the elements of the events: each rule it holds against the official schema, the
// values at the edges of each kind, and how a text is measured once it stands in an element.

#include "esocial/limitesesocial.h"
#include "support/testmain.h"
#include "support/xsdcheck.h"

#include <QSet>

using namespace talvora;
using namespace talvora::modESocial;
using namespace talvora::test;

class TestLimitesESocial : public QObject
{
    Q_OBJECT

private slots:
    // Every rule held restates the element's type in the event's schema: its least and greatest length, its
    // pattern and its list of values, and a text is measured in the form the type takes it (line breaks kept
    // only where the type lets a text have them). An element whose type has a pattern, a list or a least
    // length has each of them in its rule, so that a check forgotten fails here.
    void rulesMatchTheSchemas_data()
    {
        QTest::addColumn<int>("index");
        const QList<RegraElemento> &regras = RegrasElementos();
        for (int i = 0; i < regras.size(); ++i)
            QTest::newRow(qPrintable(regras.at(i).evento + QLatin1Char('/') + regras.at(i).caminho)) << i;
    }

    void rulesMatchTheSchemas()
    {
        TALVORA_REQUIRE_SCHEMAS();
        QFETCH(int, index);
        const RegraElemento &regra = RegrasElementos().at(index);
        const QString schema = regra.evento + QStringLiteral(".xsd");
        const XsdCheck::Facets f =
            XsdCheck::facets(schema, QStringLiteral("eSocial/") + regra.evento + QLatin1Char('/') + regra.caminho);
        QVERIFY2(f.found, "no such element in the schema");
        QCOMPARE(regra.minimo, f.minLength >= 0 ? f.minLength : qMax(f.length, 0));
        QCOMPARE(regra.maximo, f.maxLength >= 0 ? f.maxLength : f.length);
        QStringList held = regra.valores;
        QStringList listed = f.enumeration;
        held.sort();
        listed.sort();
        QCOMPARE(held, listed);
        // Where the schema has no pattern the rule may hold the program's stricter form (a country's code).
        if (!f.pattern.isNull())
            QCOMPARE(regra.padrao, f.pattern);
        QCOMPARE(f.pattern == QLatin1String("[^\\s]{1}[\\S\\s]*"), regra.tipo == TipoTexto::Texto);
        if (regra.maximo > 0)
            QCOMPARE(LimiteDe(regra.evento, regra.caminho), regra.maximo);
    }

    // One rule for each element: a second one would never be looked at.
    void oneRuleAnElement()
    {
        QSet<QString> seen;
        for (const RegraElemento &regra : RegrasElementos()) {
            const QString key = regra.evento + QLatin1Char('/') + regra.caminho;
            QVERIFY2(!seen.contains(key), qPrintable(key));
            seen.insert(key);
        }
    }

    // Each kind of constrained value at its edges, as the element holds it.
    void valuesAtTheEdges_data()
    {
        QTest::addColumn<QString>("evento");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("aceito");
        const QString cat = QStringLiteral("evtCAT");
        const auto row = [](const char *name, const QString &evento, const char *caminho, const QString &valor, bool aceito) {
            QTest::newRow(name) << evento << QString::fromLatin1(caminho) << valor << aceito;
        };
        row("state", cat, "cat/localAcidente/uf", QStringLiteral("SP"), true);
        row("the Federal District", cat, "cat/localAcidente/uf", QStringLiteral("DF"), true);
        row("state in lower case", cat, "cat/localAcidente/uf", QStringLiteral("sp"), false);
        row("no state", cat, "cat/localAcidente/uf", QStringLiteral("XX"), false);
        row("empty state", cat, "cat/atestado/emitente/ufOC", QString(), false);
        row("CBO of six digits", QStringLiteral("evtAdmPrelim"), "infoRegPrelim/infoRegCTPS/CBOCargo",
            QStringLiteral("225125"), true);
        row("CBO with a letter", QStringLiteral("evtAdmPrelim"), "infoRegPrelim/infoRegCTPS/CBOCargo",
            QStringLiteral("12345A"), false);
        row("CBO of five digits", QStringLiteral("evtAdmPrelim"), "infoRegPrelim/infoRegCTPS/CBOCargo",
            QStringLiteral("12345"), false);
        row("CBO of seven digits", QStringLiteral("evtAdmPrelim"), "infoRegPrelim/infoRegCTPS/CBOCargo",
            QStringLiteral("1234567"), false);
        row("CID of two", cat, "cat/atestado/codCID", QStringLiteral("S5"), false);
        row("CID of three", cat, "cat/atestado/codCID", QStringLiteral("S52"), true);
        row("CID of four", cat, "cat/atestado/codCID", QStringLiteral("S525"), true);
        row("CID of five", cat, "cat/atestado/codCID", QStringLiteral("S5255"), false);
        row("municipality", cat, "cat/localAcidente/codMunic", QStringLiteral("3550308"), true);
        row("municipality by name", cat, "cat/localAcidente/codMunic", QStringLiteral("SAO PAULO"), false);
        row("municipality of six digits", cat, "cat/localAcidente/codMunic", QStringLiteral("355030"), false);
        row("country code", cat, "cat/localAcidente/pais", QStringLiteral("063"), true);
        row("country by name", cat, "cat/localAcidente/pais", QStringLiteral("ARG"), false);
        row("name of two", cat, "cat/atestado/emitente/nmEmit", QStringLiteral("AB"), true);
        row("name of one", cat, "cat/atestado/emitente/nmEmit", QStringLiteral("A"), false);
        row("council digits", QStringLiteral("evtMonit"), "exMedOcup/aso/medico/nrCRM", QStringLiteral("1"), true);
        row("council of ten", QStringLiteral("evtMonit"), "exMedOcup/aso/medico/nrCRM", QStringLiteral("1234567890"), true);
        row("council of eleven", QStringLiteral("evtMonit"), "exMedOcup/aso/medico/nrCRM", QStringLiteral("12345678901"), false);
        row("council without digits", QStringLiteral("evtMonit"), "exMedOcup/aso/medico/nrCRM", QString(), false);
        row("hour", cat, "cat/hrAcid", QStringLiteral("2359"), true);
        row("hour past the day", cat, "cat/hrAcid", QStringLiteral("2400"), false);
        row("employer's root", cat, "ideEmpregador/nrInsc", QStringLiteral("12345678"), true);
        row("employer's short number", cat, "ideEmpregador/nrInsc", QStringLiteral("1234567"), false);
        row("a pattern's alternative does not leak", cat, "ideEmpregador/nrInsc", QStringLiteral("123456789"), false);
    }

    void valuesAtTheEdges()
    {
        QFETCH(QString, evento);
        QFETCH(QString, caminho);
        QFETCH(QString, valor);
        QFETCH(bool, aceito);
        const RegraElemento *regra = RegraDe(evento, caminho);
        QVERIFY(regra);
        QCOMPARE(ValorAceito(*regra, valor), aceito);
    }

    // The values of a built event looked at: a validator sees the stored values whose rules name a field,
    // leaving a text that is too long to its own item; the last check before storing sees every element and
    // refuses one the table has no rule for.
    void refusedValuesOfAnEvent_data()
    {
        QTest::addColumn<QString>("leaves");
        QTest::addColumn<QString>("campos");
        QTest::addColumn<QString>("tudo");
        QTest::newRow("all taken") << "<cat><tpAcid>1</tpAcid><atestado><codCID>S525</codCID></atestado></cat>"
                                   << QString() << QString();
        QTest::newRow("a state and a name")
            << "<cat><localAcidente><uf>xx</uf></localAcidente><atestado><emitente><nmEmit>A</nmEmit>"
               "<ufOC></ufOC></emitente></atestado></cat>"
            << QStringLiteral("UF do local do acidente inválida: xx;"
                              "Nome de quem emitiu o atestado com menos de 2 caracteres: A;"
                              "UF do órgão de classe do emitente inválida: (vazio);")
            << QStringLiteral("UF do local do acidente inválida: xx;"
                              "Nome de quem emitiu o atestado com menos de 2 caracteres: A;"
                              "UF do órgão de classe do emitente inválida: (vazio);");
        QTest::newRow("too long for its element")
            << "<cat><atestado><codCID>S52555</codCID></atestado></cat>" << QString()
            << QStringLiteral("Código CID inválido: S52555;");
        QTest::newRow("a value of the program's own")
            << "<cat><indCatObito>X</indCatObito></cat>" << QString()
            << QStringLiteral("Valor recusado pelo eSocial em cat/indCatObito: X;");
        QTest::newRow("an element without a rule")
            << "<cat><ultDiaTrab>2026-12-01</ultDiaTrab></cat>" << QString()
            << QStringLiteral("Elemento cat/ultDiaTrab do evtCAT sem regra de formato;");
        QTest::newRow("escaped characters read as the service reads them")
            << "<cat><atestado><codCID>S&amp;&lt;</codCID></atestado></cat>" << QString() << QString();
    }

    void refusedValuesOfAnEvent()
    {
        QFETCH(QString, leaves);
        QFETCH(QString, campos);
        QFETCH(QString, tudo);
        const QString xml = QStringLiteral("<eSocial><evtCAT Id=\"ID1\">") + leaves + QStringLiteral("</evtCAT></eSocial>");
        QCOMPARE(ValoresRecusados(xml, Alcance::Campos), campos);
        QCOMPARE(ValoresRecusados(xml, Alcance::Tudo), tudo);
        QCOMPARE(ConfereEvento(xml), tudo.isEmpty() ? xml : QStringLiteral("ERRO: ") + tudo);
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
