// The cash book's fill over small sets of certificates, on both engines: the cells and colours of the grid,
// the running balance and the total, the period, situation and company filters, each order with its mark,
// the empty fill and a query that cannot run.

#include "common/boundchooser.h"
#include "finance/cashbook.h"
#include "finance/frmcaixa.h"
#include "platform/database.h"

#include "finance/cashfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QProgressBar>
#include <QTableView>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::test::cashbook;

namespace {

// Columns 1 to 9 of a grid row, joined by "|".
QString rowText(const frmCaixa &form, int row)
{
    // Nine cells give eight separators, so a row with nothing in it reads "||||||||". Column 0
    // stays out of the text and is checked on its own where it matters.
    QStringList cells;
    for (int c = 1; c <= 9; ++c)
        cells << form.TextMatrix(row, c);
    return cells.join(QLatin1Char('|'));
}

// The entry numbers of rows 1 to N (the total line left out).
QStringList numbers(const frmCaixa &form)
{
    QStringList n;
    // Row 0 holds the headers and the last row the total line: with the 8 rows of December, r runs
    // from 1 to 6. This holds for a fill that found entries; the empty fill has a further row
    // after its total, so there the total line would be taken for an entry.
    for (int r = 1; r < form.Rows() - 1; ++r)
        n << form.TextMatrix(r, 1);
    return n;
}

// Column 8 over the same rows as numbers(), so that both lists match index by index.
QStringList balances(const frmCaixa &form)
{
    QStringList b;
    for (int r = 1; r < form.Rows() - 1; ++r)
        b << form.TextMatrix(r, 8);
    return b;
}

// Grid rows count the header as row 0 and the model's rows do not: grid row 7 is model row 6,
// while columns are the same in both. Header texts therefore need headerData() instead.
QVariant role(const frmCaixa &form, int row, int column, int role)
{
    return form.gridModel()->index(row - 1, column).data(role);
}

} // namespace

// Each test runs once for every engine that initTestCase_data adds, and init() gives every run,
// and every data row, a new database. A test adds its entries first, then opens the window, calls
// Preenche_Grid and reads the grid back through TextMatrix and the model.
class TestCashBook : public QObject
{
    Q_OBJECT

    // The window on its own, filtered as the lists stand; its opening fills for today.
    std::unique_ptr<frmCaixa> open(int situation = CashBook::Todos, const QVariant &company = QVariant())
    {
        // The lists must be set before the test calls Preenche_Grid, which takes only the order
        // and the period. In the situation list, index 0 gives the open entries, 1 the paid ones,
        // and 2 or no choice (-1) both.
        auto form = std::make_unique<frmCaixa>();
        form->cmbSit()->setCurrentIndex(situation);
        // An invalid variant leaves the company list as the window opened it, which the tests use
        // for all companies.
        if (company.isValid())
            form->cmbCad()->setBoundValue(company);
        return form;
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
    }

    // An answer still waiting here means that a box the test expected did not appear, so the test
    // fails even if its own checks passed.
    void cleanup() { QCOMPARE(MessageBoxes::pendingAnswers(), 0); }

    // Every cell and colour of December ordered by number: balance and total exact, the negative fee in
    // parentheses, the empty fee adding nothing, names as the book shows them.
    void cellsAndColours()
    {
        addDecember();
        auto form = open();
        form->Preenche_Grid(1, dec(1), dec(31));
        // The balance adds up in the order shown, not by date: 100,00 + 50,00 + 25,00 + 0,10 -
        // 30,00 = 145,10, and 00010 with its empty fee repeats 145,10. The total line has the same
        // sum in both amount columns.
        const QStringList expected{
            QStringLiteral("00001|01/12/2026||ALFA |ana souza|Admissional|100,00|100,00|") + CnpjAlfa,
            QStringLiteral("00002|05/12/2026|06/12/2026|BETA |bruno lima|Periódico|50,00|150,00|") + CnpjBeta,
            QStringLiteral("00003|05/12/2026||ALFA |carla dias|Demissional|25,00|175,00|") + CnpjAlfa,
            QStringLiteral("00004|31/12/2026|02/12/2026|BETA |daniel rocha|Mudança|0,10|175,10|") + CnpjBeta,
            QStringLiteral("00009|20/12/2026|02/12/2026|ALFA |carla dias|Outros|(30,00)|145,10|") + CnpjAlfa,
            QStringLiteral("00010|20/12/2026||BETA |elisa moura|Retorno||145,10|") + CnpjBeta,
            QStringLiteral("|||||**TOTAL**|145,10|145,10|"),
        };
        // The header, six entries and the total line.
        QCOMPARE(form->Rows(), 8);
        for (int r = 1; r <= 7; ++r)
            QCOMPARE(rowText(*form, r), expected.at(r - 1));
        QCOMPARE(form->TextMatrix(1, 0), QString());
        // After a fill the first entry is the current row.
        QCOMPARE(form->Row(), 1);

        const QColor black(0, 0, 0), blue(0, 0, 255), yellow(255, 255, 192);
        // Paid means a payment date in column 3: entries 00002, 00004 and 00009, which are rows 2,
        // 4 and 5.
        const bool paid[] = {false, true, false, true, true, false};
        for (int r = 1; r <= 6; ++r) {
            for (int c = 1; c <= 8; ++c) {
                QCOMPARE(role(*form, r, c, Qt::ForegroundRole).value<QColor>(), paid[r - 1] ? blue : black);
                const QVariant back = role(*form, r, c, Qt::BackgroundRole);
                // The stripe follows the grid row, not the entry: even rows are yellow, and odd
                // rows return no colour at all, which leaves the background to the view.
                if (r % 2 == 0)
                    QCOMPARE(back.value<QColor>(), yellow);
                else
                    QVERIFY(!back.isValid());
            }
            // Column 0 has neither stripe nor text colour, even in a paid row.
            QVERIFY(!role(*form, r, 0, Qt::BackgroundRole).isValid());
            QVERIFY(!role(*form, r, 0, Qt::ForegroundRole).isValid());
        }
        for (int c = 0; c <= 9; ++c) {
            QVERIFY(!role(*form, 7, c, Qt::BackgroundRole).isValid());
            QVERIFY(!role(*form, 7, c, Qt::ForegroundRole).isValid());
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // Each row gives the filters, the order and the period, then the entries, balances and total
    // they must produce. The same entries in another order pass through other balances but end at
    // the same total, 145,10 for the whole of December.
    void filters_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<int>("company");  // 0: all
        QTest::addColumn<int>("order");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("balances");
        QTest::addColumn<QString>("total");

        const QStringList all{"00001", "00002", "00003", "00004", "00009", "00010"};
        QTest::newRow("order 0 by number") << 2 << 0 << 0 << dec(1) << dec(31) << all
                                           << QStringList{"100,00", "150,00", "175,00", "175,10", "145,10", "145,10"}
                                           << "145,10";
        QTest::newRow("no situation chosen lists both") << -1 << 0 << 1 << dec(1) << dec(31) << all
                                                        << QStringList{"100,00", "150,00", "175,00", "175,10", "145,10", "145,10"}
                                                        << "145,10";
        // Two pairs share a date: 00002 and 00003 on the 5th, 00009 and 00010 on the 20th. The
        // number decides within each pair, and 00004 of the 31st goes last.
        QTest::newRow("exam date, ties by number")
            << 2 << 0 << 2 << dec(1) << dec(31) << QStringList{"00001", "00002", "00003", "00009", "00010", "00004"}
            << QStringList{"100,00", "150,00", "175,00", "145,00", "145,00", "145,10"} << "145,10";
        // Entries without a payment date come first, by number. Then 00004 and 00009, both paid on
        // 02/12, and 00002, paid on 06/12: 125,00 + 0,10 - 30,00 + 50,00 = 145,10.
        QTest::newRow("payment date, open first")
            << 2 << 0 << 3 << dec(1) << dec(31) << QStringList{"00001", "00003", "00010", "00004", "00009", "00002"}
            << QStringList{"100,00", "125,00", "125,00", "125,10", "95,10", "145,10"} << "145,10";
        QTest::newRow("company name")
            << 2 << 0 << 4 << dec(1) << dec(31) << QStringList{"00001", "00003", "00009", "00002", "00004", "00010"}
            << QStringList{"100,00", "125,00", "95,00", "145,00", "145,10", "145,10"} << "145,10";
        QTest::newRow("employee name, ties by number")
            << 2 << 0 << 5 << dec(1) << dec(31) << QStringList{"00001", "00002", "00003", "00009", "00004", "00010"}
            << QStringList{"100,00", "150,00", "175,00", "145,00", "145,10", "145,10"} << "145,10";
        QTest::newRow("open entries") << 0 << 0 << 1 << dec(1) << dec(31) << QStringList{"00001", "00003", "00010"}
                                      << QStringList{"100,00", "125,00", "125,00"} << "125,00";
        // 0,10 - 30,00 = -29,90, written in parentheses, and + 50,00 = 20,10. With the 125,00 of
        // the open entries this makes the 145,10 of all.
        QTest::newRow("paid entries, a negative balance")
            << 1 << 0 << 3 << dec(1) << dec(31) << QStringList{"00004", "00009", "00002"}
            << QStringList{"0,10", "(29,90)", "20,10"} << "20,10";
        QTest::newRow("one company") << 2 << 1 << 1 << dec(1) << dec(31) << QStringList{"00001", "00003", "00009"}
                                     << QStringList{"100,00", "125,00", "95,00"} << "95,00";
        // The only entry has an empty fee: its fee adds nothing, yet balance and total read 0,00
        // and not an empty text.
        QTest::newRow("one company, open") << 0 << 2 << 1 << dec(1) << dec(31) << QStringList{"00010"}
                                           << QStringList{"0,00"} << "0,00";
        // Start and end are the same day, so both limits must be inclusive for any entry to
        // appear.
        QTest::newRow("both ends of the period") << 2 << 0 << 1 << dec(5) << dec(5) << QStringList{"00002", "00003"}
                                                 << QStringList{"50,00", "75,00"} << "75,00";
        // 00005 and 00006, at 7,00 each, lie one day before and one day after December: these two
        // periods reach them, while the whole month leaves them out. 00005 is the earlier entry
        // but comes second, because order 1 goes by number.
        QTest::newRow("first day") << 2 << 0 << 1 << QDate(2026, 11, 30) << dec(1) << QStringList{"00001", "00005"}
                                   << QStringList{"100,00", "107,00"} << "107,00";
        QTest::newRow("last day") << 2 << 0 << 1 << dec(31) << QDate(2027, 1, 1) << QStringList{"00004", "00006"}
                                  << QStringList{"0,10", "7,10"} << "7,10";
    }

    void filters()
    {
        QFETCH(int, situation);
        QFETCH(int, company);
        QFETCH(int, order);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, balances);
        QFETCH(QString, total);
        addDecember();
        // Company 0 becomes an invalid variant, which open() takes as no company filter.
        auto form = open(situation, company ? QVariant(company) : QVariant());
        form->Preenche_Grid(qint16(order), start, end);
        QCOMPARE(numbers(*form), entries);
        // The fetched list of the same name hides the helper function, so the call needs the
        // leading "::".
        QCOMPARE(::balances(*form), balances);
        const int totalRow = form->Rows() - 1;
        QCOMPARE(form->TextMatrix(totalRow, 6), QStringLiteral("**TOTAL**"));
        QCOMPARE(form->TextMatrix(totalRow, 7), total);
        QCOMPARE(form->TextMatrix(totalRow, 8), total);
        // The mark on the header of the order's column, and on no other.
        for (int c = 0; c <= 9; ++c)
            QCOMPARE(form->TextMatrix(0, c), CashBook::headers().at(c) + (c == order ? QStringLiteral("*") : QString()));
        // The view takes its header from headerData, so it must carry the same mark as row 0 of
        // TextMatrix.
        QCOMPARE(form->gridModel()->headerData(order, Qt::Horizontal).toString(), form->TextMatrix(0, order));

        // What the fill leaves for the receipt and the listing.
        const auto &kept = form->datReceber();
        // A failed QVERIFY leaves the test, so the lines below do not reach through a null
        // pointer.
        QVERIFY(kept);
        QCOMPARE(kept->start, start);
        QCOMPARE(kept->end, end);
        QCOMPARE(kept->situation, situation);
        QCOMPARE(kept->order, qint16(order));
        // The query's values in their order: start, end, then the company only when one is chosen.
        QVariantList params{start, end};
        if (company)
            params << company;
        QCOMPARE(kept->params, params);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // Open and paid add up to all, for each company and for every company.
    void situationsAddUp()
    {
        addDecember();
        for (int company : {0, 1, 2}) {
            // Indexed by situation: open, paid, all. For company 1 that is 125,00 + (-30,00) =
            // 95,00. The comparison is exact, with no tolerance for rounding.
            Money sums[3];
            for (int situation = 0; situation < 3; ++situation) {
                auto form = open(situation, company ? QVariant(company) : QVariant());
                form->Preenche_Grid(1, dec(1), dec(31));
                sums[situation] = form->gridModel()->totalAmount();
            }
            QCOMPARE(sums[0] + sums[1], sums[2]);
        }
    }

    // No entry: the headers, an empty row, the total line with zeros, an empty row.
    void emptyFill()
    {
        // The book has entries, but none in January 2025, so the period alone empties the grid.
        addDecember();
        auto form = open();
        form->Preenche_Grid(0, QDate(2025, 1, 1), QDate(2025, 1, 31));
        QCOMPARE(form->Rows(), 4);
        QCOMPARE(rowText(*form, 1), QStringLiteral("||||||||"));
        QCOMPARE(rowText(*form, 2), QStringLiteral("|||||**TOTAL**|0,00|0,00|"));
        QCOMPARE(rowText(*form, 3), QStringLiteral("||||||||"));
        // Order 0 puts its mark on column 0, whose header has no text, so the mark stands alone
        // and "Lanç." stays without one.
        QCOMPARE(form->TextMatrix(0, 0), QStringLiteral("*"));
        QCOMPARE(form->TextMatrix(0, 1), QStringLiteral("Lanç."));
        QCOMPARE(form->Row(), 1);
        QVERIFY(!role(*form, 2, 7, Qt::BackgroundRole).isValid());
    }

    // The database refuses the query: the data-error message once, and a grid that says its entries could not
    // be read, neither an empty period nor a zero total.
    void queryThatCannotRun()
    {
        addDecember();
        auto form = open();
        form->Preenche_Grid(1, dec(1), dec(31));
        // The first fill leaves 8 rows, which shows that the query works before the table goes and
        // that the 2 rows below are not left from the opening.
        QCOMPARE(form->Rows(), 8);
        Database::run(QStringLiteral("DROP TABLE ASO_Tipos"));
        // The answer must be waiting before the fill, because the box appears inside the call.
        MessageBoxes::answer(MsgResult::Ok);
        form->Preenche_Grid(1, dec(1), dec(31));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QVERIFY(box.title.isEmpty());
        // Only the fixed start and end are compared; the text between them is left free, as the
        // test runs on both engines.
        QVERIFY2(box.text.startsWith(QStringLiteral("Código do Erro: ")), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("\nSe o erro persistir contate o desenvolvedor do software...")));
        QCOMPARE(form->Rows(), 2);
        // The header and one row remain, with the message in column 4 and no total line.
        QCOMPARE(rowText(*form, 1), QStringLiteral("|||") + CashBookModel::UnreadText + QStringLiteral("|||||"));
        QVERIFY(form->grid_receita()->isVisibleTo(form.get()));
    }

    // The progress bar counts up to the number of entries, moving at most once per percent, and is hidden
    // once the grid is filled.
    void progress()
    {
        Fixture::addCompany(1, QStringLiteral("ALFA"));
        {
            // One transaction around the 250 inserts, so that they are not committed one at a
            // time.
            Database::run(QStringLiteral("BEGIN"));
            // 1 + id % 28 stays between 1 and 28, so each entry falls within December.
            for (int id = 1; id <= 250; ++id)
                addAso(id, dec(1 + id % 28), QDate(), 1, QStringLiteral("ALFA"), QStringLiteral("F"), 1.25, 0, CnpjAlfa);
            Database::run(QStringLiteral("COMMIT"));
        }
        auto form = open();
        QList<int> values;
        // Connected after open(), so the window's opening fill does not count among the values.
        connect(form->progresso(), &QProgressBar::valueChanged, this, [&values](int v) { values << v; });
        form->Preenche_Grid(1, dec(1), dec(31));
        QCOMPARE(form->progresso()->maximum(), 250);
        QVERIFY(!form->progresso()->isVisibleTo(form.get()));
        QVERIFY(!values.isEmpty());
        // The 250 entries make 101 percent steps, 0 to 100; the limit leaves room for one more
        // change of the bar.
        QVERIFY2(values.size() <= 102, qPrintable(QString::number(values.size())));
        QCOMPARE(values.last(), 250);
        QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
        // Entries fill rows 1 to 250, so the total is in row 251: 250 x 1,25 = 312,50.
        QCOMPARE(form->TextMatrix(251, 7), QStringLiteral("312,50"));

        QList<QPair<int, int>> calls;
        // Reads again from the filter the fill kept, without the window, to count the progress
        // calls themselves: 101 calls for 250 entries, the last with everything done.
        CashBook::read(*form->datReceber(), [&calls](int done, int total) { calls.append({done, total}); });
        QCOMPARE(calls.size(), 101);  // 0 % to 100 %
        QCOMPARE(calls.last(), qMakePair(250, 250));
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the class.
TALVORA_TEST_MAIN(TestCashBook)
#include "tst_cashbook.moc"
