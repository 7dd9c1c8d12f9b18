// Calls between windows by member name: the member found by name and argument count, the arguments
// converted to its types, and a receiver without the member passed over.

#include "common/windowcalls.h"
#include "support/testmain.h"

using namespace talvora;

namespace {

// Stands in for a window: each invokable member appends its own name and the arguments it got to
// `calls`, so a test can tell which member ran and with what values.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<QVariantList> calls;

    Q_INVOKABLE void AbreRegistro(qint32 id) { calls << QVariantList{QStringLiteral("AbreRegistro"), id}; }
    Q_INVOKABLE void CarregarFuncionario(qint32 employee, qint32 company)
    {
        calls << QVariantList{QStringLiteral("CarregarFuncionario"), employee, company};
    }
    // Not virtual, so a call bound to this class would record "base" even on a Derived object.
    Q_INVOKABLE void cmdAdd_Click() { calls << QVariantList{QStringLiteral("base")}; }
};

// A later window overriding a member of its base by the same name: its own is the one called.
class Derived : public Receiver
{
    Q_OBJECT

public:
    // Hides the base member rather than overriding it virtually. Both are in the meta-object, so
    // the lookup by name has to prefer this one; it records into the inherited `calls`.
    Q_INVOKABLE void cmdAdd_Click() { calls << QVariantList{QStringLiteral("derived")}; }
};

} // namespace

class TestWindowCalls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs calls() once for each row. `received` is the entry the receiver should record,
    // member name first, and stays empty where `called` is false.
    void calls_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<bool>("called");
        QTest::addColumn<QVariantList>("received");
        QTest::newRow("an id") << QByteArray("AbreRegistro") << QVariantList{40000} << true
                               << QVariantList{QStringLiteral("AbreRegistro"), 40000};
        QTest::newRow("a wider integer") << QByteArray("AbreRegistro") << QVariantList{qint64(7)} << true
                                         << QVariantList{QStringLiteral("AbreRegistro"), 7};
        QTest::newRow("a number as text") << QByteArray("AbreRegistro") << QVariantList{QStringLiteral("12")} << true
                                          << QVariantList{QStringLiteral("AbreRegistro"), 12};
        QTest::newRow("two codes") << QByteArray("CarregarFuncionario") << QVariantList{3, 2} << true
                                   << QVariantList{QStringLiteral("CarregarFuncionario"), 3, 2};
        QTest::newRow("too few arguments") << QByteArray("CarregarFuncionario") << QVariantList{3} << false << QVariantList{};
        // Name and argument count match here, but "X" does not convert to qint32, so the call
        // itself must fail.
        QTest::newRow("a text that is no number") << QByteArray("AbreRegistro") << QVariantList{QStringLiteral("X")} << false
                                                  << QVariantList{};
        QTest::newRow("no such member") << QByteArray("AtualizaComboEmpresaASO") << QVariantList{1} << false << QVariantList{};
    }
    void calls()
    {
        QFETCH(QByteArray, member);
        QFETCH(QVariantList, arguments);
        QFETCH(bool, called);
        QFETCH(QVariantList, received);
        Receiver r;
        // has() gets only a name and a count, so it is true for every AbreRegistro row, all of
        // which pass one argument: the "X" row expects has() true and call() false.
        // CarregarFuncionario with one argument expects false from both.
        QCOMPARE(WindowCalls::has(&r, member.constData(), int(arguments.size())), called || member == "AbreRegistro");
        QCOMPARE(WindowCalls::call(&r, member.constData(), arguments), called);
        // A refused call must leave no entry behind, and a successful one must run the member just
        // once.
        QCOMPARE(r.calls.size(), called ? 1 : 0);
        if (called)
            QCOMPARE(r.calls.first(), received);
    }

    void mostDerivedMemberWins()
    {
        Derived d;
        QVERIFY(WindowCalls::call(&d, "cmdAdd_Click"));
        // Comparing the whole list also fails if the base member ran as well.
        QCOMPARE(d.calls, QList<QVariantList>{QVariantList{QStringLiteral("derived")}});
    }

    // Without a main window nothing is open: nothing is called and nothing is created.
    void nothingOpenWithoutMainWindow()
    {
        QVERIFY(!WindowCalls::openWindow(QStringLiteral("frmASO")));
        QVERIFY(!WindowCalls::callOpen(QStringLiteral("frmASO"), "AbreRegistro", {1}));
        // Nothing is asserted here: the step passes if a null window is accepted without a crash.
        WindowCalls::giveFocus(nullptr);
    }
};

TALVORA_TEST_MAIN(TestWindowCalls)
#include "tst_windowcalls.moc"
