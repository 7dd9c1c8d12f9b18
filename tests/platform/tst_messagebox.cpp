/*
 * Checks message boxes in two ways: through the test handler, which answers from a queue and
 * records each box, and once through the real QMessageBox. Answers have to be queued before the
 * call that needs them, because msgBox returns its result directly. The line break conversion that
 * both ways depend on is also tested alone.
 */
#include "platform/messagebox.h"
#include "support/seams.h"
#include "support/testmain.h"

#include <QAbstractButton>
#include <QMessageBox>

using namespace talvora;
using namespace talvora::test;

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The counts of recorded boxes
    // below hold only if no box or answer is left from the test before.
    void init() { resetSeams(); }

    void queuedAnswersAreTakenInOrderAndEveryBoxRecorded()
    {
        MessageBoxes::answer(MsgResult::No);
        MessageBoxes::answer(MsgResult::Ok);
        QCOMPARE(msgBox(QStringLiteral("Sr(a). ANA\rDeseja sair do formulário atual?"), MsgButtons::YesNo,
                        MsgIcon::Question, QStringLiteral("Confirmação")),
                 MsgResult::No);
        QCOMPARE(msgBox(QStringLiteral("Registro excluído com sucesso!"), MsgButtons::Ok, MsgIcon::Information), MsgResult::Ok);

        const QList<MessageBoxCall> shown = MessageBoxes::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, QStringLiteral("Sr(a). ANA\nDeseja sair do formulário atual?"));
        QCOMPARE(shown[0].title, QStringLiteral("Confirmação"));
        QCOMPARE(shown[0].icon, MsgIcon::Question);
        QCOMPARE(shown[0].buttons, MsgButtons::YesNo);
        QCOMPARE(shown[1].title, QString());
        QCOMPARE(shown[1].icon, MsgIcon::Information);
        QCOMPARE(MessageBoxes::pendingAnswers(), 0);
    }

    void lineBreaks_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::newRow("carriage return") << "a\rb" << "a\nb";
        // The pair has to count as one break; turning each character into a line feed by itself
        // would give "a\n\nb".
        QTest::newRow("crlf") << "a\r\nb" << "a\nb";
        QTest::newRow("line feed") << "a\nb" << "a\nb";
        QTest::newRow("two carriage returns") << "a\r\rb" << "a\n\nb";
    }
    void lineBreaks()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        QCOMPARE(normaliseLineBreaks(given), shown);
    }

    void unexpectedBoxFailsTheTestAtOnce()
    {
        // The expectation is used up by the failure raised inside msgBox. Were none raised there,
        // the next check would pass against the expectation, and Qt Test reports that as a failure
        // too.
        QEXPECT_FAIL("", "a box with no queued answer must fail the running test", Continue);
        const MsgResult r = msgBox(QStringLiteral("Ninguém esperava"), MsgButtons::YesNo, MsgIcon::Question,
                                   QStringLiteral("Confirmação"));
        QCOMPARE(r, MsgResult::Cancel);
        QCOMPARE(MessageBoxes::shown().size(), 1);
    }

    // The real box, as the program shows it: Qt's buttons in Portuguese, the first one the default,
    // and the carriage return a real line break.
    void realBoxIsInPortuguese()
    {
        // An empty handler lets msgBox open the real box.
        setMessageBoxHandler({});
        QStringList buttonTexts;
        QString text;
        // Has to be arranged first, since msgBox blocks until the box closes. The callback runs
        // during that call, while the locals it captures by reference still exist.
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            text = box->text();
            for (QAbstractButton *b : box->buttons())
                buttonTexts << b->text().remove(QLatin1Char('&'));
            QTest::keyClick(box, Qt::Key_Return);
        });
        const MsgResult r = msgBox(QStringLiteral("Primeira\rSegunda"), MsgButtons::YesNo, MsgIcon::Question,
                                   QStringLiteral("Confirmação"));
        // Put back before the checks, because a failed QCOMPARE leaves the function at once.
        installSeams();
        QCOMPARE(r, MsgResult::Yes);
        QCOMPARE(text, QStringLiteral("Primeira\nSegunda"));
        // The order of the buttons depends on the platform's style, so only the set of texts is
        // compared.
        buttonTexts.sort();
        QCOMPARE(buttonTexts, (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));
    }
};

TALVORA_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
