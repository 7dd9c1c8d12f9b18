// Codes as the windows read them from boxes, lists and stored values: only a whole number of 32 bits is a
// code, so that no other text reaches a query as one.

#include "platform/values.h"

#include <QtTest>

#include <optional>

using namespace talvora;

// QtTest keeps column values by their meta type, so the type is declared, at global scope, before
// addColumn() and QFETCH use it.
Q_DECLARE_METATYPE(std::optional<qint32>)

class TstValuesCodigo : public QObject
{
    Q_OBJECT

private slots:
    void codigo_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<qint32>>("expected");
        const std::optional<qint32> none;
        QTest::newRow("integer") << QVariant(12) << std::optional<qint32>(12);
        QTest::newRow("text") << QVariant(QStringLiteral("12")) << std::optional<qint32>(12);
        QTest::newRow("blanks around") << QVariant(QStringLiteral(" 7 ")) << std::optional<qint32>(7);
        QTest::newRow("stored real") << QVariant(3.0) << std::optional<qint32>(3);
        // A zero fraction after a point or a comma is dropped, while 12.5 and 12,5 below are
        // refused rather than rounded.
        QTest::newRow("decimal point zero") << QVariant(QStringLiteral("12.0")) << std::optional<qint32>(12);
        QTest::newRow("decimal comma zero") << QVariant(QStringLiteral("12,0")) << std::optional<qint32>(12);
        QTest::newRow("negative") << QVariant(QStringLiteral("-4")) << std::optional<qint32>(-4);
        QTest::newRow("largest") << QVariant(QStringLiteral("2147483647")) << std::optional<qint32>(2147483647);
        // One more than the largest qint32, 2^31 - 1: it must give no code and not wrap round to
        // -2147483648.
        QTest::newRow("beyond 32 bits") << QVariant(QStringLiteral("2147483648")) << none;
        QTest::newRow("real beyond 32 bits") << QVariant(3e10) << none;
        QTest::newRow("fraction") << QVariant(QStringLiteral("12.5")) << none;
        QTest::newRow("fraction with comma") << QVariant(QStringLiteral("12,5")) << none;
        // Refused rather than read as 1234: a point is not taken as a thousands separator.
        QTest::newRow("thousands point") << QVariant(QStringLiteral("1.234")) << none;
        QTest::newRow("empty") << QVariant(QString()) << none;
        QTest::newRow("blanks") << QVariant(QStringLiteral("   ")) << none;
        QTest::newRow("null") << QVariant() << none;
        QTest::newRow("placeholder name") << QVariant(QStringLiteral("Emprsa não cadastrada!")) << none;
        // The whole text has to be a number; the leading 1 is not picked out.
        QTest::newRow("sql") << QVariant(QStringLiteral("1 OR 1=1")) << none;
        QTest::newRow("infinite") << QVariant(QStringLiteral("inf")) << none;
    }

    void codigo()
    {
        QFETCH(QVariant, value);
        QFETCH(std::optional<qint32>, expected);
        // An empty optional differs from one holding 0, so a refused value cannot pass as code 0.
        QCOMPARE(Values::codigo(value), expected);
    }
};

QTEST_APPLESS_MAIN(TstValuesCodigo)
#include "tst_values_codigo.moc"
