/*
 * Exercises the XML viewer dialog through real widgets: its caption and text, the read-only
 * wrapping box, the ways to close it, how its controls follow a resize, and where it opens. Each
 * test function builds its own form, so nothing carries over between them. A test that needs a
 * caption or text sets vTitulo and vConteudoXML before the form appears, and most tests then wait
 * until the window is exposed before reading child widgets. closing() is the exception: it runs
 * the form modally and acts from inside its event loop.
 */
#include "esocial/frmvisualizarxml.h"
#include "platform/units.h"
#include "support/testmain.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace talvora;

class TestFrmVisualizarXml : public QObject
{
    Q_OBJECT

private slots:
    // Whitespace alone counts as blank for both caption and text, and each then falls back to its
    // own default. Anything else has to arrive untrimmed: "  ok  " must still be six characters in
    // the box. Blankness may therefore be judged on a trimmed copy, but the original is what must
    // be displayed.
    void captionAndText_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("conteudo");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        const QString notice = QStringLiteral("(XML vazio ou não encontrado.)");
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<eSocial>\r\n  <x/>\r\n</eSocial>");
        QTest::newRow("blank caption, empty text") << QString() << QString() << "Visualizar XML" << notice;
        QTest::newRow("spaces only") << "   " << " \r\n\t " << "Visualizar XML" << notice;
        QTest::newRow("caption kept untrimmed")
            << " XML (ASO) - ACME / JOSÉ " << xml << " XML (ASO) - ACME / JOSÉ " << xml;
        QTest::newRow("text with surrounding spaces unchanged") << "Retorno eSocial (ASO) - A / B" << "  ok  "
                                                                << "Retorno eSocial (ASO) - A / B" << "  ok  ";
    }

    void captionAndText()
    {
        QFETCH(QString, titulo);
        QFETCH(QString, conteudo);
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        frmVisualizarXML form;
        form.vTitulo = titulo;
        form.vConteudoXML = conteudo;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), caption);
        // The box keeps the lines; CR LF reads back as one line break.
        QCOMPARE(form.txtXML->toPlainText(), QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // A cursor left at the end of the text would make the box open scrolled to the bottom for
        // long content.
        QCOMPARE(form.txtXML->textCursor().position(), 0);
    }

    void readOnlyFixedWidthAndWrapping()
    {
        frmVisualizarXML form;
        QString longText;
        // Each line holds more than 300 characters, so it has to wrap, and 200 of them give the
        // vertical scroll bar a range to check.
        for (int i = 0; i < 200; ++i)
            longText += QStringLiteral("<linha n=\"%1\">%2</linha>\r\n").arg(i).arg(QString(300, QLatin1Char('x')));
        form.vConteudoXML = longText;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.parentWidget());
        QVERIFY(form.isWindow());
        QVERIFY(form.isSizeGripEnabled());
        QCOMPARE(form.txtXML->font().family(), QStringLiteral("Liberation Mono"));
        QCOMPARE(form.txtXML->font().pointSizeF(), 8.25);
        QCOMPARE(form.txtXML->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(form.txtXML->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // Shown from its first line, with the rest reached by scrolling down.
        QCOMPARE(form.txtXML->verticalScrollBar()->value(), 0);
        QVERIFY(form.txtXML->verticalScrollBar()->maximum() > 0);
        // Typing changes nothing; selecting still works.
        form.txtXML->setFocus();
        // With the cursor at position 0, an editable box would insert "abc" before the first line
        // and Delete would then remove its "<", so the comparison below would fail.
        QTest::keyClicks(form.txtXML, QStringLiteral("abc"));
        QTest::keyClick(form.txtXML, Qt::Key_Delete);
        QCOMPARE(form.txtXML->toPlainText(), QString(longText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(form.txtXML->toPlainText().startsWith(QStringLiteral("<linha n=\"0\">xxx")));
        QVERIFY(form.txtXML->isReadOnly());
        form.txtXML->selectAll();
        QVERIFY(form.txtXML->textCursor().hasSelection());
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc in the text") << "escText";
        QTest::newRow("Esc on the button") << "escButton";
        QTest::newRow("Fechar clicked") << "click";
    }

    void closing()
    {
        QFETCH(QString, how);
        frmVisualizarXML form;
        form.vConteudoXML = QStringLiteral("<a/>");
        bool ran = false;
        // exec() blocks until the dialog ends, so the input is queued beforehand with a zero delay
        // and delivered once the modal event loop is running. Sending it before exec() would act
        // on a form that is not yet shown.
        QTimer::singleShot(0, &form, [&] {
            ran = true;
            if (how == QLatin1String("escText")) {
                form.txtXML->setFocus();
                QTest::keyClick(form.txtXML, Qt::Key_Escape);
            } else if (how == QLatin1String("escButton")) {
                form.cmdFechar->setFocus();
                QTest::keyClick(form.cmdFechar, Qt::Key_Escape);
            } else {
                QTest::mouseClick(form.cmdFechar, Qt::LeftButton);
            }
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Ends a dialog that ignored the input after five seconds, so the test fails rather than
        // hangs. The code 99 differs from QDialog's Rejected (0) and Accepted (1), which lets the
        // check on the result tell a timeout from a normal close.
        connect(&watchdog, &QTimer::timeout, &form, [&form] { form.done(99); });
        watchdog.start(5000);
        const int result = form.exec();
        QVERIFY(ran);
        QVERIFY(result != 99);
        QVERIFY(!form.isVisible());
    }

    void resizeRules()
    {
        frmVisualizarXML form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Layout distances are in twips, 1440 to the inch, so the pixel values depend on the
        // screen: at 96 dpi, 120 twips are 8 pixels and 6000 are 400. The two axes are converted
        // separately because their dpi can differ.
        const qreal dx = form.logicalDpiX();
        const qreal dy = form.logicalDpiY();
        auto px = [dx](int t) { return twipsToPixels(t, dx); };
        auto py = [dy](int t) { return twipsToPixels(t, dy); };

        form.resize(px(6000), py(4000));
        QCoreApplication::processEvents();
        const QRect button = form.cmdFechar->geometry();
        QCOMPARE(form.txtXML->pos(), QPoint(px(120), py(120)));
        QCOMPARE(form.txtXML->width(), form.width() - px(240));
        // The 360 twips are three gaps of 120: above the text, between text and button, and below
        // the button.
        QCOMPARE(form.txtXML->height(), form.height() - button.height() - py(360));
        // QRect::right() and bottom() return the last pixel inside the rectangle, hence the + 1 to
        // get the true edge.
        QCOMPARE(button.right() + 1, form.width() - px(120));
        QCOMPARE(button.bottom() + 1, form.height() - py(120));
        const QRect text = form.txtXML->geometry();

        // Below the threshold in either direction the controls stay where they were.
        form.resize(px(2900), py(4000));
        QCoreApplication::processEvents();
        QCOMPARE(form.txtXML->geometry(), text);
        QCOMPARE(form.cmdFechar->geometry(), button);
        form.resize(px(6000), py(1900));
        QCoreApplication::processEvents();
        QCOMPARE(form.txtXML->geometry(), text);
        QCOMPARE(form.cmdFechar->geometry(), button);

        // At the threshold the rules apply again.
        form.resize(px(3000), py(2000));
        QCoreApplication::processEvents();
        QCOMPARE(form.txtXML->width(), form.width() - px(240));
        QCOMPARE(form.cmdFechar->geometry().bottom() + 1, form.height() - py(120));
    }

    void placement()
    {
        frmVisualizarXML form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QScreen *screen = form.screen();
        const QRect area = screen->availableGeometry();
        const QRect frame = form.frameGeometry();
        const QSize screenSize = screen->geometry().size();
        // The expected place is the centre of the screen moved 1000 twips left and up. On a screen
        // 1920 pixels wide at 96 dpi, a frame of 600 gives 660 less about 67, so roughly 593.
        int left = (screenSize.width() - frame.width()) / 2 - twipsToPixels(1000, form.logicalDpiX());
        int top = (screenSize.height() - frame.height()) / 2 - twipsToPixels(1000, form.logicalDpiY());
        // The right and bottom limits are applied first and the left and top ones last, so the
        // title bar side wins if both cannot be met.
        left = qMax(area.left(), qMin(left, area.right() + 1 - frame.width()));
        top = qMax(area.top(), qMin(top, area.bottom() + 1 - frame.height()));
        QCOMPARE(frame.topLeft(), screen->geometry().topLeft() + QPoint(left, top));
        QVERIFY(area.contains(frame));
    }
};

TALVORA_TEST_MAIN(TestFrmVisualizarXml)
#include "tst_frmvisualizarxml.moc"
