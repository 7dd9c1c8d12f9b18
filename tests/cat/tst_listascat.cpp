/*
 * Checks the functions that link the combo lists to stored numbers: one cuts the code out of an
 * item's text, one finds the item holding a code, and one turns a stored value into code text. The
 * _data slots supply rows, and the slot of the same name runs once for each row. A round trip over
 * the fixed lists then joins all three, so a change to one of them that breaks the link with the
 * others shows here.
 */
#include "cat/listascat.h"
#include "support/testmain.h"

using namespace talvora;
using namespace talvora::AcidenteTrabalho;
using namespace talvora::test;

class TestListasCAT : public QObject
{
    Q_OBJECT

private slots:
    void codigoDoCombo_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("item") << "1 - Tipico" << "1";
        QTest::newRow("place 9") << "9 - Outros" << "9";
        QTest::newRow("leading blanks") << "   3 - Trajeto" << "3";
        QTest::newRow("blanks around the code") << "  2   - E" << "2";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks only") << "    " << "";
        // The separator is blank, hyphen, blank. Without all three the whole trimmed text is the
        // code, as the next two rows show with inner blanks kept.
        QTest::newRow("no separator") << "  Tipico  " << "Tipico";
        QTest::newRow("hyphen without blanks") << "1-Tipico" << "1-Tipico";
        QTest::newRow("hyphen with one blank") << "1 -Tipico" << "1 -Tipico";
        QTest::newRow("leading separator") << " - Tipico" << "";
        // The cut is at the first separator, so a label may hold another one.
        QTest::newRow("label holding the separator") << "200004300 - Queda - de altura" << "200004300";
        QTest::newRow("empty label") << "753030000 - " << "753030000";
        QTest::newRow("code with letters") << "A01 - Agente" << "A01";
    }
    void codigoDoCombo()
    {
        QFETCH(QString, texto);
        QFETCH(QString, codigo);
        QCOMPARE(CodigoDoCombo(texto), codigo);
    }

    void selecionaComboPorCodigo_data()
    {
        QTest::addColumn<QStringList>("itens");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("indice");
        const QStringList tipos{QStringLiteral("1 - Tipico"), QStringLiteral("2 - Doenca do trabalho"),
                                QStringLiteral("3 - Trajeto")};
        QTest::newRow("code") << tipos << "2" << 1;
        QTest::newRow("code among blanks") << tipos << "  2  " << 1;
        QTest::newRow("unknown code") << tipos << "4" << -1;
        // Codes match as text, not as numbers: "01" does not find "1 - Tipico".
        QTest::newRow("leading zero") << tipos << "01" << -1;
        QTest::newRow("empty code") << tipos << "" << -1;
        QTest::newRow("blank code") << tipos << "   " << -1;
        QTest::newRow("empty list") << QStringList() << "1" << -1;
        // The item " - sem codigo" has an empty code, so an empty search finds it at index 1,
        // ahead of the second such item.
        QTest::newRow("empty code finds an item without one")
            << QStringList{QStringLiteral("1 - A"), QStringLiteral(" - sem codigo"), QStringLiteral(" - outro")} << "" << 1;
        QTest::newRow("two items with one code")
            << QStringList{QStringLiteral("1 - A"), QStringLiteral("2 - B"), QStringLiteral("2 - C")} << "2" << 1;
        QTest::newRow("label holding the separator")
            << QStringList{QStringLiteral("1 - A - 2"), QStringLiteral("2 - B")} << "2" << 1;
        QTest::newRow("case counts") << QStringList{QStringLiteral("a - minusculo"), QStringLiteral("A - maiusculo")}
                                     << "A" << 1;
        QTest::newRow("item without separator")
            << QStringList{QStringLiteral("1 - A"), QStringLiteral("  Outro  ")} << "Outro" << 1;
        QTest::newRow("place type 6") << ListasFixas().at(4).itens << "6" << -1;
        // Code 9 sits at index 5 and code 6 is absent, so an index cannot be computed from the
        // code.
        QTest::newRow("place type 9") << ListasFixas().at(4).itens << "9" << 5;
    }
    void selecionaComboPorCodigo()
    {
        QFETCH(QStringList, itens);
        QFETCH(QString, codigo);
        QFETCH(int, indice);
        QCOMPARE(SelecionaComboPorCodigo(itens, codigo), indice);
    }

    // A number stored for any item of a fixed list shows that item again, and only that one.
    void fixedListsSelectTheirStoredNumbers()
    {
        QCOMPARE(ListasFixas().size(), 7);
        for (const ListaFixa &lista : ListasFixas()) {
            for (int i = 0; i < lista.itens.size(); ++i) {
                bool numero = false;
                const int codigo = CodigoDoCombo(lista.itens.at(i)).toInt(&numero);
                QVERIFY2(numero, qPrintable(lista.itens.at(i)));
                // The number goes in once as a real and once as an integer: 2.0 and 2 must both
                // become "2", or a column read back as a real would select nothing.
                QCOMPARE(SelecionaComboPorCodigo(lista.itens, TextoDoCodigo(double(codigo))), i);
                QCOMPARE(SelecionaComboPorCodigo(lista.itens, TextoDoCodigo(codigo)), i);
            }
        }
    }

    void textoDoCodigo_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("integer") << QVariant(7) << "7";
        QTest::newRow("64-bit") << QVariant(qint64(200004300)) << "200004300";
        QTest::newRow("real whole") << QVariant(1.0) << "1";
        // A fraction is written with a decimal comma, while 1.0 in the row above loses its
        // decimals.
        QTest::newRow("real fraction") << QVariant(1.5) << "1,5";
        // Text passes through unchanged, leading zeros included.
        QTest::newRow("text") << QVariant(QStringLiteral("007")) << "007";
        QTest::newRow("null") << QVariant() << "";
    }
    void textoDoCodigo()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, texto);
        QCOMPARE(TextoDoCodigo(valor), texto);
    }
};

TALVORA_TEST_MAIN(TestListasCAT)
#include "tst_listascat.moc"
