#include "common/maskedbox.h"
#include "support/testmain.h"

#include <QClipboard>
#include <QDirIterator>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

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

void copy(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

// The box's standard context menu, opened as a right click opens it, and its paste item chosen.
bool pasteFromContextMenu(QLineEdit *box)
{
    const QPoint at = box->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QCoreApplication::sendEvent(box, &event);
    QMenu *menu = nullptr;
    for (QMenu *shown : box->findChildren<QMenu *>())
        if (shown->isVisible())
            menu = shown;
    if (!menu)
        return false;
    QAction *paste = nullptr;
    for (QAction *action : menu->actions())
        if (action->text().startsWith(QStringLiteral("C&olar")))
            paste = action;
    if (!paste || !paste->isEnabled())
        return false;
    paste->trigger();
    menu->close();
    return true;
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

    // A copied number pasted with ctrl+v into a box that a click has focused, as an operator pastes one from
    // an e-mail or a spreadsheet.
    void paste_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("start");   // the box's text before the click
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("shown");
        const QString phone = QStringLiteral("(00)0000-0000; ");
        const QString mobile = QStringLiteral("(00)00000-0000; ");
        QTest::newRow("phone, formatted") << phone << "" << "(11) 3285-1234" << "(11)3285-1234";
        QTest::newRow("phone, blanks") << phone << "" << "11 3285 1234" << "(11)3285-1234";
        QTest::newRow("phone, digits only") << phone << "" << "1132851234" << "(11)3285-1234";
        QTest::newRow("phone, from a spreadsheet cell") << phone << "" << " (11)3285-1234\n" << "(11)3285-1234";
        QTest::newRow("phone, the rest after the area code") << phone << "11" << "3285-1234" << "(11)3285-1234";
        QTest::newRow("phone, too many digits") << phone << "" << "+55 (11) 3285-1234" << "(  )    -    ";
        QTest::newRow("phone, too many for what is left") << phone << "11" << "(11) 3285-1234" << "(11)    -    ";
        QTest::newRow("phone, letters not taken") << phone << "" << "(11) 3285-ABCD" << "(11)3285-    ";
        QTest::newRow("phone, nothing to take") << phone << "21" << "tel.: -" << "(21)    -    ";
        QTest::newRow("mobile, formatted") << mobile << "" << "(11) 98765-4321" << "(11)98765-4321";
        QTest::newRow("mobile, blanks") << mobile << "" << "11 98765 4321" << "(11)98765-4321";
        QTest::newRow("mobile, a phone's digits in order") << mobile << "" << "(11) 3285-1234" << "(11)32851-234 ";
        QTest::newRow("mobile, too many digits") << mobile << "" << "55 11 98765-4321" << "(  )     -    ";
        QTest::newRow("CEP, formatted") << "00000-000; " << "" << "01310-100" << "01310-100";
        QTest::newRow("CEP, dotted") << "00000-000; " << "" << "01.310-100" << "01310-100";
        QTest::newRow("CNPJ, formatted") << "00.000.000/0000-00; " << "" << "12.345.678/0001-99" << "12.345.678/0001-99";
        QTest::newRow("CNPJ, blanks") << "00.000.000/0000-00; " << "" << "12 345 678 0001 99" << "12.345.678/0001-99";
        QTest::newRow("CNPJ, digits only") << "00.000.000/0000-00; " << "" << "12345678000199" << "12.345.678/0001-99";
        QTest::newRow("CPF, formatted") << "000.000.000-00; " << "" << "123.456.789-09" << "123.456.789-09";
        QTest::newRow("CPF, a CNPJ is too long") << "000.000.000-00; " << "" << "12.345.678/0001-99" << "   .   .   -  ";
        QTest::newRow("date, formatted") << "99/99/9999; " << "" << "25/12/2024" << "25/12/2024";
        QTest::newRow("date, dashes") << "99/99/9999; " << "" << "25-12-2024" << "25/12/2024";
        QTest::newRow("date, blanks") << "99/99/9999; " << "" << "25 12 2024" << "25/12/2024";
        QTest::newRow("date, with its time") << "99/99/9999; " << "" << "25/12/2024 08:30" << "  /  /    ";
        QTest::newRow("date, a full box keeps its date") << "99/99/9999; " << "01012020" << "25/12/2024" << "01/01/2020";
        QTest::newRow("time, formatted") << "99:99; " << "" << "08:30" << "08:30";
        QTest::newRow("time, with seconds") << "99:99; " << "" << "08:30:15" << "  :  ";
    }
    void paste()
    {
        QFETCH(QString, mask);
        QFETCH(QString, start);
        QFETCH(QString, copied);
        QFETCH(QString, shown);
        Window w(mask);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.box->setText(start);
        w.before->setFocus();
        clickMiddle(w.box);
        QVERIFY(w.box->hasFocus());
        copy(copied);
        QTest::keyClick(w.box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.box->displayText(), shown);
    }

    // Every way a text is pasted or dropped into the box takes it as the paste keys do.
    void everyWayOfPasting_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("ctrl+v") << "ctrl+v";
        QTest::newRow("shift+insert") << "shift+insert";
        QTest::newRow("context menu") << "menu";
        QTest::newRow("drop") << "drop";
    }
    void everyWayOfPasting()
    {
        QFETCH(QString, way);
        Window w(QStringLiteral("(00)00000-0000; "));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const QString copied = QStringLiteral("(11) 98765-4321");
        const auto pasteBy = [&] {
            if (way == QLatin1String("ctrl+v")) {
                QTest::keyClick(w.box, Qt::Key_V, Qt::ControlModifier);
            } else if (way == QLatin1String("shift+insert")) {
                QTest::keyClick(w.box, Qt::Key_Insert, Qt::ShiftModifier);
            } else if (way == QLatin1String("menu")) {
                QVERIFY(pasteFromContextMenu(w.box));
            } else {
                // The events a drag from another program brings, over the box's middle.
                QMimeData data;
                data.setText(copied);
                const QPoint at = w.box->rect().center();
                QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w.box, &enter);
                QVERIFY(enter.isAccepted());
                QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w.box, &move);
                QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w.box, &drop);
                QVERIFY(drop.isAccepted());
                QCOMPARE(drop.dropAction(), Qt::CopyAction);  // the place it came from keeps its text
            }
        };
        w.before->setFocus();
        clickMiddle(w.box);
        copy(copied);
        pasteBy();
        QCOMPARE(w.box->displayText(), QStringLiteral("(11)98765-4321"));

        // The whole text selected, as the windows select it on entry: the pasted number replaces it; one
        // that does not fit leaves it.
        w.box->selectAll();
        copy(QStringLiteral("+55 (21) 99999-8888"));
        if (way == QLatin1String("drop"))
            w.box->setCursorPosition(0);  // a drop puts the cursor where it falls and takes no selection
        else
            pasteBy();
        QCOMPARE(w.box->displayText(), QStringLiteral("(11)98765-4321"));
        if (way != QLatin1String("drop")) {
            w.box->selectAll();
            copy(QStringLiteral("(21) 99999-8888"));
            pasteBy();
            QCOMPARE(w.box->displayText(), QStringLiteral("(21)99999-8888"));
        }
    }

    // Pasting among typed characters overwrites from the cursor, as typing there does.
    void pasteAmongTypedCharacters()
    {
        Window w(QStringLiteral("99/99/9999; "), 60);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.box->setText(QStringLiteral("01022020"));
        w.box->setFocus();
        w.box->setCursorPosition(3);
        copy(QStringLiteral("11"));
        QTest::keyClick(w.box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.box->displayText(), QStringLiteral("01/11/2020"));
        QCOMPARE(w.box->cursorPosition(), 6);
        // One undo takes the paste back.
        w.box->undo();
        QCOMPARE(w.box->displayText(), QStringLiteral("01/02/2020"));
        // A read-only box takes nothing.
        w.box->setReadOnly(true);
        w.box->setCursorPosition(0);
        copy(QStringLiteral("31/12/1999"));
        QTest::keyClick(w.box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.box->displayText(), QStringLiteral("01/02/2020"));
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

    // A box that goes while it has the focus (a dialog closed over its date box) still sends its focus-out
    // once it is no longer a QLineEdit; the rules leave it alone (a sanitizer build reports any look at it)
    // and stay with the boxes that remain.
    void destroyedWithTheFocus()
    {
        Window w(QStringLiteral("99/99/9999; "));
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        auto *other = new QLineEdit(&w.window);
        w.window.layout()->addWidget(other);
        MaskedBox::setInputMask(other, QStringLiteral("99/99/9999; "));
        w.box->setFocus();
        QCOMPARE(QApplication::focusWidget(), w.box);
        delete std::exchange(w.box, nullptr);

        clickMiddle(other);
        QTest::keyClicks(other, QStringLiteral("31121999"));
        QCOMPARE(other->displayText(), QStringLiteral("31/12/1999"));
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
