#include "common/maskedbox.h"
#include "support/testmain.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

using namespace talvora;

namespace {

// A window with a box before the masked one, so that the click is what gives the masked box the focus.
struct Window
{
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    QLineEdit *box = new QLineEdit(&window);

    explicit Window(const QString &mask, int width = 220)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(box);
        box->setFixedWidth(width);
        MaskedBox::setInputMask(box, mask);
        window.show();
    }
};

void clickMiddle(QLineEdit *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
}

} // namespace

class TestMaskedBox : public QObject
{
    Q_OBJECT

private slots:
    void clickThenType_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("start");  // the box's text before the click
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("phone, empty") << "(00)0000-0000; " << "" << "1133334444" << "(11)3333-4444";
        QTest::newRow("phone, optional digits") << "(99)9999-9999; " << "" << "1133334444" << "(11)3333-4444";
        QTest::newRow("mobile") << "(00)00000-0000; " << "" << "11988887777" << "(11)98888-7777";
        QTest::newRow("CEP") << "00000-000; " << "" << "01310100" << "01310-100";
        QTest::newRow("CNPJ") << "00.000.000/0000-00; " << "" << "12345678000199" << "12.345.678/0001-99";
        QTest::newRow("CPF") << "000.000.000-00; " << "" << "12345678909" << "123.456.789-09";
        QTest::newRow("date") << "99/99/9999; " << "" << "25122024" << "25/12/2024";
        QTest::newRow("time") << "99:99; " << "" << "0830" << "08:30";
        // The area code typed earlier: the click goes on after it.
        QTest::newRow("phone, area code typed") << "(00)0000-0000; " << "11" << "33334444" << "(11)3333-4444";
        // Only the digits are taken; a letter in a digit position leaves the box as it was.
        QTest::newRow("letters not taken") << "(00)0000-0000; " << "" << "1a1b3333x4444" << "(11)3333-4444";
        // A full box: nothing more fits, and what is there stays.
        QTest::newRow("full box") << "99/99/9999; " << "01012020" << "9" << "01/01/2020";
    }
    void clickThenType()
    {
        QFETCH(QString, mask);
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Window w(mask);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.box->setText(start);
        w.before->setFocus();
        // The box is wider than its text: its middle lies past the mask.
        QVERIFY(w.box->fontMetrics().horizontalAdvance(w.box->displayText()) < w.box->width() / 2);
        clickMiddle(w.box);
        QVERIFY(w.box->hasFocus());
        QTest::keyClicks(w.box, typed);
        QCOMPARE(w.box->displayText(), shown);
    }

    // A click among typed characters edits them where clicked; a click past them continues after them.
    void clickAmongTypedCharacters()
    {
        Window w(QStringLiteral("99/99/9999; "), 60);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.box->setText(QStringLiteral("01022020"));
        w.box->setFocus();
        QCOMPARE(MaskedBox::typingPosition(w.box, 4), 4);
        w.box->setCursorPosition(3);
        QTest::keyClicks(w.box, QStringLiteral("11"));
        QCOMPARE(w.box->displayText(), QStringLiteral("01/11/2020"));

        w.box->setText(QStringLiteral("0102"));
        QCOMPARE(MaskedBox::typingPosition(w.box, 10), 6);
        QCOMPARE(MaskedBox::typingPosition(w.box, 1), 1);
        w.box->end(false);
        QTest::keyClicks(w.box, QStringLiteral("2021"));
        QCOMPARE(w.box->displayText(), QStringLiteral("01/02/2021"));
    }

    // A window that selects the whole text when the box gets the focus: the typing replaces it in order.
    void selectAllOnFocus()
    {
        Window w(QStringLiteral("(00)0000-0000; "));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.box->setText(QStringLiteral("2122223333"));
        w.before->setFocus();
        struct SelectAll : QObject
        {
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::FocusIn)
                    QTimer::singleShot(0, static_cast<QLineEdit *>(watched), &QLineEdit::selectAll);
                return false;
            }
        } selectAll;
        w.box->installEventFilter(&selectAll);
        clickMiddle(w.box);
        QTest::qWait(0);
        QVERIFY(w.box->hasSelectedText());
        QTest::keyClicks(w.box, QStringLiteral("1133334444"));
        QCOMPARE(w.box->displayText(), QStringLiteral("(11)3333-4444"));
    }

    // Setting the mask again does not stack the rules.
    void installedOnce()
    {
        QLineEdit box;
        MaskedBox::setInputMask(&box, QStringLiteral("99/99/9999; "));
        MaskedBox::setInputMask(&box, QStringLiteral("(00)0000-0000; "));
        const auto filters = [&box] { return box.findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly).size(); };
        QLineEdit plain;
        plain.setInputMask(QStringLiteral("99/99/9999; "));
        const auto before = plain.findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly).size();
        QCOMPARE(filters(), before + 1);
        QCOMPARE(box.inputMask(), QStringLiteral("(00)0000-0000"));
    }

    // Every masked box of the program gets its mask through MaskedBox, so none lacks the rules above.
    void everyMaskGoesThroughMaskedBox()
    {
        const QString src = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../../src");
        if (!QFileInfo(src).isDir())
            QSKIP("the sources are not beside this test");
        const QRegularExpression direct(QStringLiteral(R"((->|\.)\s*setInputMask\s*\()"));
        QStringList offenders;
        QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("common/maskedbox.cpp")))
                continue;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            if (QString::fromUtf8(f.readAll()).contains(direct))
                offenders << QFileInfo(path).fileName();
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QStringLiteral(", "))));
    }
};

TALVORA_TEST_MAIN(TestMaskedBox)
#include "tst_maskedbox.moc"
