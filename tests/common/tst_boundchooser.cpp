// The bound chooser: rows from a query or from code, selection by the bound value, and what it yields.

#include "common/boundchooser.h"
#include "platform/apperror.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

using namespace talvora;
using namespace talvora::test;

class TestBoundChooser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Fixture::buildWorld();
    }

    void selectsByBoundValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the leading row") << QVariant(0) << 0 << "Sem médico coordenador";
        QTest::newRow("a code") << QVariant(2) << 2 << "DRA. BEATRIZ";
        QTest::newRow("a code as text, with a blank") << QVariant(QStringLiteral(" 1")) << 1 << "DR. ANTONIO";
        QTest::newRow("a code as a wider integer") << QVariant(qint64(2)) << 2 << "DRA. BEATRIZ";
        QTest::newRow("a code no row holds") << QVariant(3) << -1 << "";
        QTest::newRow("Null") << QVariant() << -1 << "";
        QTest::newRow("a text that is no number") << QVariant(QStringLiteral("X")) << -1 << "";
    }
    void selectsByBoundValue()
    {
        QFETCH(QVariant, value);
        QFETCH(int, index);
        QFETCH(QString, shown);
        BoundChooser chooser;
        chooser.fill(QStringLiteral("SELECT CodMedico, nome FROM Cadastro_Medicos WHERE coordenador = 1 ORDER BY nome"), {},
                     {{0, QStringLiteral("Sem médico coordenador")}});
        QCOMPARE(chooser.rowCount(), 3);
        QVERIFY(!chooser.isEditable());
        QCOMPARE(chooser.currentIndex(), -1);  // nothing chosen after a fill
        chooser.setBoundValue(1);             // a choice before: a value not held must clear it
        QCOMPARE(chooser.setBoundValue(value), index >= 0);
        QCOMPARE(chooser.currentIndex(), index);
        QCOMPARE(chooser.currentText(), shown);
        if (index >= 0)
            QCOMPARE(chooser.boundValue().toInt(), chooser.boundValueAt(index).toInt());
        else
            QVERIFY(!chooser.boundValue().isValid());
    }

    // The operator's pick yields the bound value, not the position or the text.
    void yieldsTheBoundValueOfThePick()
    {
        BoundChooser chooser;
        chooser.fill(QStringLiteral("SELECT Codigo, Nome_Fantasia FROM Cadastro WHERE Codigo > ? ORDER BY Nome_Fantasia DESC"), {1});
        QCOMPARE(chooser.rowCount(), 2);
        QCOMPARE(chooser.itemText(0), QStringLiteral("GAMA"));
        chooser.setCurrentIndex(1);
        QCOMPARE(chooser.currentText(), QStringLiteral("BETA"));
        QCOMPARE(chooser.boundValue().toInt(), Fixture::World::Beta);
    }

    // Rows built in code, a row added after them, and a Null text shown empty.
    void rowsBuiltInCode()
    {
        BoundChooser chooser;
        chooser.setRows({{QStringLiteral("0"), QStringLiteral("Todas")}, {7, QStringLiteral("SETE")}});
        chooser.setBoundValue(7);
        chooser.addRow(9, QStringLiteral("NOVE"));
        QCOMPARE(chooser.currentText(), QStringLiteral("SETE"));  // adding keeps the choice
        QVERIFY(chooser.setBoundValue(9));
        QCOMPARE(chooser.currentIndex(), 2);
        QVERIFY(chooser.setBoundValue(0));  // "0" held as text, found by the number
        QCOMPARE(chooser.currentText(), QStringLiteral("Todas"));

        Fixture::addCompany(8, QStringLiteral("OITO"), {{QStringLiteral("Razao_Social"), QVariant()}});
        chooser.fill(QStringLiteral("SELECT Codigo, Razao_Social FROM Cadastro WHERE Codigo = 8"));
        QCOMPARE(chooser.rowCount(), 1);
        QCOMPARE(chooser.itemText(0), QString());
        chooser.clearRows();
        QCOMPARE(chooser.rowCount(), 0);
        QVERIFY(!chooser.setBoundValue(8));
    }

    // A query that fails leaves the leading rows alone and reaches the caller.
    void failedQueryKeepsTheLeadingRows()
    {
        BoundChooser chooser;
        chooser.setRows({{5, QStringLiteral("CINCO")}});
        bool thrown = false;
        try {
            chooser.fill(QStringLiteral("SELECT CodMedico, nome FROM Tabela_Que_Nao_Existe"), {},
                         {{0, QStringLiteral("Sem médico coordenador")}});
        } catch (const AppError &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(chooser.rowCount(), 1);
        QCOMPARE(chooser.itemText(0), QStringLiteral("Sem médico coordenador"));
    }
};

TALVORA_TEST_MAIN(TestBoundChooser)
#include "tst_boundchooser.moc"
