#include "common/rowstore.h"
#include "platform/values.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QTime>
#include <limits>
#include <memory>

using namespace talvora;

namespace {

// A value whose copies can be counted: every copy the store keeps must be destroyed with the row that
// holds it.
struct Tracked
{
    std::shared_ptr<int> p;
    bool operator==(const Tracked &o) const { return p == o.p; }
};

} // namespace

Q_DECLARE_METATYPE(Tracked)

class TestRowStore : public QObject
{
    Q_OBJECT

private slots:
    // Every value comes back with its own type and value, between null neighbours and alone.
    void valuesComeBackAsTheyWent_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("typed null text") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("text") << QVariant(QStringLiteral("JOSÉ DA CONCEIÇÃO"));
        QTest::newRow("odd-length text") << QVariant(QStringLiteral("abc"));
        QTest::newRow("long text") << QVariant(QString(70000, QLatin1Char('x')));
        QTest::newRow("int") << QVariant(-7);
        QTest::newRow("int limits") << QVariant(std::numeric_limits<int>::min());
        QTest::newRow("long long") << QVariant(qlonglong(1) << 40);
        QTest::newRow("long long limits") << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("double") << QVariant(1234.56);
        QTest::newRow("negative zero") << QVariant(-0.0);
        QTest::newRow("date") << QVariant(QDate(1980, 2, 29));
        QTest::newRow("invalid date") << QVariant(QDate());
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 12, 18), QTime(10, 30, 5, 120)));
        QTest::newRow("time") << QVariant(QTime(23, 59));
        QTest::newRow("truth") << QVariant(true);
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1\2logo", 7));
        QTest::newRow("unsigned") << QVariant(4000000000u);
        // Nulls of a type, as a field that knows its column's type gives them: kept null and of that type,
        // never the 0, 0.0 or invalid date their bytes would make.
        QTest::newRow("typed null int") << QVariant(QMetaType::fromType<int>());
        QTest::newRow("typed null long long") << QVariant(QMetaType::fromType<qlonglong>());
        QTest::newRow("typed null double") << QVariant(QMetaType::fromType<double>());
        QTest::newRow("typed null date") << QVariant(QMetaType::fromType<QDate>());
        QTest::newRow("typed null date and time") << QVariant(QMetaType::fromType<QDateTime>());
    }
    void valuesComeBackAsTheyWent()
    {
        QFETCH(QVariant, value);
        RowStore store(5);
        store.append({QVariant(), value, QVariant(), QStringLiteral("depois"), 3});
        store.append({value});
        QCOMPARE(store.size(), 2);
        for (const QVariant &got : {store.value(0, 1), store.row(0).at(1), store.value(1, 0), store.row(1).at(0),
                                    store.look(0, 1), store.look(1, 0)}) {
            QCOMPARE(got.isValid(), value.isValid());
            QCOMPARE(got.metaType(), value.metaType());
            QCOMPARE(got.isNull(), value.isNull());
            QCOMPARE(Values::isNull(got), Values::isNull(value));
            QCOMPARE(got, value);
            if (value.typeId() == QMetaType::QString)
                QCOMPARE(got.toString().isNull(), value.toString().isNull());
            if (value.typeId() == QMetaType::Double)
                QCOMPARE(std::signbit(got.toDouble()), std::signbit(value.toDouble()));
        }
        QCOMPARE(store.row(0), QVariantList({QVariant(), value, QVariant(), QStringLiteral("depois"), 3}));
        QCOMPARE(store.row(1), QVariantList({value, QVariant(), QVariant(), QVariant(), QVariant()}));
    }

    // More columns than a word of the null mask: values on both sides of each word's edge.
    // Texts kept a byte a character come back the same, among other values; a text with a character beyond
    // one byte is kept whole as it came.
    void oneByteTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("accented name") << QStringLiteral("JOSÉ DA CONCEIÇÃO D'ÁVILA");
        QTest::newRow("last one-byte character") << QStringLiteral("ÿ\u00A0x");
        QTest::newRow("beyond one byte") << QStringLiteral("R$ 10 € — Ŝ");
        QTest::newRow("long") << QString(70000, QLatin1Char('x'));
    }
    void oneByteTexts()
    {
        QFETCH(QString, text);
        RowStore store(4);
        store.setOneByteTexts(true);
        store.append({text, 7, QVariant(), QDate(1990, 5, 1)});
        store.beginRow();
        store.add(QVariant());
        store.add(text);
        store.endRow();
        // The same text handed over without a QVariant.
        store.beginRow();
        store.addText(text);
        store.endRow();
        for (const QVariant &got : {store.value(0, 0), store.look(0, 0), store.row(0).at(0), store.value(1, 1),
                                    store.value(2, 0), store.look(2, 0)}) {
            QCOMPARE(got.typeId(), int(QMetaType::QString));
            QCOMPARE(got.toString(), text);
            QVERIFY(!got.toString().isNull());
        }
        QCOMPARE(store.row(0), QVariantList({text, 7, QVariant(), QDate(1990, 5, 1)}));
        QCOMPARE(store.row(1), QVariantList({QVariant(), text, QVariant(), QVariant()}));
    }

    void wideRows()
    {
        const int columns = 130;
        RowStore store(columns);
        QVariantList row(columns);
        for (int c : {0, 62, 63, 64, 65, 127, 128, 129})
            row[c] = QStringLiteral("c%1").arg(c);
        store.append(row);
        QVariantList shifted(columns);
        for (int c = 1; c < columns; c += 2)
            shifted[c] = c;
        store.append(shifted);
        QCOMPARE(store.row(0), row);
        QCOMPARE(store.row(1), shifted);
        for (int c = 0; c < columns; ++c) {
            QCOMPARE(store.value(0, c), row.at(c));
            QCOMPARE(store.value(1, c), shifted.at(c));
        }
    }

    // A short row is padded with nulls, and values past the last column are not kept.
    void rowsOfAnotherLength()
    {
        RowStore store(3);
        store.append({1});
        store.append({1, 2, 3, 4});
        QCOMPARE(store.row(0), QVariantList({1, QVariant(), QVariant()}));
        QCOMPARE(store.row(1), QVariantList({1, 2, 3}));
        RowStore none;
        none.append({1});
        QCOMPARE(none.row(0), QVariantList());
    }

    // Hundreds of thousands of rows spread over many blocks, the large ones mapped apart from the heap;
    // every row stays where it was written.
    void manyRows()
    {
        const int rows = 200000;
        RowStore store(4);
        for (int r = 0; r < rows; ++r)
            store.append({r, QStringLiteral("FUNCIONARIO %1").arg(r), r % 3 ? QVariant() : QVariant(r * 0.5),
                          QDate(1960, 1, 1).addDays(r % 20000)});
        QCOMPARE(store.size(), rows);
        QVERIFY(store.blockBytes() >= std::size_t(rows) * 40);
        for (int r : {0, 1, 2, 4095, 65536, 123457, rows - 1}) {
            QCOMPARE(store.value(r, 0), QVariant(r));
            QCOMPARE(store.value(r, 1), QVariant(QStringLiteral("FUNCIONARIO %1").arg(r)));
            QCOMPARE(store.value(r, 2), r % 3 ? QVariant() : QVariant(r * 0.5));
            QCOMPARE(store.value(r, 3), QVariant(QDate(1960, 1, 1).addDays(r % 20000)));
        }
        store.clear();
        QCOMPARE(store.size(), 0);
        QCOMPARE(store.blockBytes(), std::size_t(0));
        store.append({1});
        QCOMPARE(store.value(0, 0), QVariant(1));
    }

    // Replacing, removing and clearing rows, and moving the store, destroy exactly the copies the rows held.
    void copiesAreDestroyedWithTheirRows()
    {
        const Tracked a{std::make_shared<int>(1)};
        const Tracked b{std::make_shared<int>(2)};
        {
            RowStore store(3);
            store.append({QVariant::fromValue(a), 1, QVariant::fromValue(a)});
            store.append({2, QVariant::fromValue(b)});
            store.append({3});
            QCOMPARE(a.p.use_count(), 3);
            QCOMPARE(b.p.use_count(), 2);
            QCOMPARE(store.value(0, 2).value<Tracked>(), a);

            store.replace(0, {QVariant::fromValue(b), QStringLiteral("novo")});
            QCOMPARE(a.p.use_count(), 1);
            QCOMPARE(b.p.use_count(), 3);
            QCOMPARE(store.row(0), QVariantList({QVariant::fromValue(b), QStringLiteral("novo"), QVariant()}));

            store.removeAt(1);
            QCOMPARE(b.p.use_count(), 2);
            QCOMPARE(store.size(), 2);
            QCOMPARE(store.value(1, 0), QVariant(3));

            RowStore moved(std::move(store));
            QCOMPARE(b.p.use_count(), 2);
            QCOMPARE(moved.value(0, 0).value<Tracked>(), b);
            RowStore assigned(1);
            assigned.append({QVariant::fromValue(a)});
            QCOMPARE(a.p.use_count(), 2);
            assigned = std::move(moved);
            QCOMPARE(a.p.use_count(), 1);
            QCOMPARE(b.p.use_count(), 2);
            QCOMPARE(assigned.size(), 2);

            // A row begun and given up (the query failed halfway), by beginning another or by the end of
            // the store.
            assigned.beginRow();
            assigned.add(QVariant::fromValue(a));
            QCOMPARE(a.p.use_count(), 2);
            assigned.beginRow();
            QCOMPARE(a.p.use_count(), 1);
            assigned.add(4);
            assigned.endRow();
            QCOMPARE(assigned.row(2), QVariantList({4, QVariant(), QVariant()}));
            assigned.beginRow();
            assigned.add(QVariant::fromValue(a));
        }
        QCOMPARE(a.p.use_count(), 1);
        QCOMPARE(b.p.use_count(), 1);
    }

    // Value by value, as the query gives them: the row's own texts and copies, however many are added.
    void rowsBuiltValueByValue()
    {
        RowStore store(3);
        const QString longText(5000, QLatin1Char('y'));
        for (int r = 0; r < 3; ++r) {
            store.beginRow();
            store.add(r);
            store.add(r == 1 ? QVariant(longText) : QVariant(QByteArray("b", 1)));
            store.add(QStringLiteral("t%1").arg(r));
            store.add(QStringLiteral("not kept"));
            store.endRow();
        }
        QCOMPARE(store.row(0), QVariantList({0, QByteArray("b"), QStringLiteral("t0")}));
        QCOMPARE(store.row(1), QVariantList({1, longText, QStringLiteral("t1")}));
        QCOMPARE(store.row(2), QVariantList({2, QByteArray("b"), QStringLiteral("t2")}));
    }
};

TALVORA_TEST_MAIN(TestRowStore)
#include "tst_rowstore.moc"
