/*
 * Drives the receipt window with simulated keys and clicks, then checks the amount in words, the
 * refusals and the printed page read back from a PDF. Before each test init() starts a session and
 * opens the window through its menu entry, leaving main and form ready; cleanup() drops form and
 * closes the session. The answer to a message box is queued before the click that raises it, and
 * the box is inspected afterwards. Printed values are found by the rectangles of the report
 * layout, which ties each value to its own label.
 */
#include "common/session.h"
#include "common/windowregistry.h"
#include "finance/frm_recibo.h"
#include "finance/recibo_avulso.h"
#include "platform/database.h"
#include "platform/units.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/preview_crystal.h"
#include "support/pdfpages.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testmain.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::test;

namespace {

const QString Required = QStringLiteral("Todos os campos são de preenchimento obrigatorio!");
// Names of the layout elements that carry receipt data. The blank receipt test walks this list, so
// a new data label is covered there only once it is added here.
const QStringList Labels = {"txtvalor",  "txtnome", "txtquantia", "txtreferencia", "txtreferencia2",
                            "txtcidade", "txtdia",  "txtmes",     "txtano",        "txtassinatura"};

// Works because the parent of the receipt window is its MDI frame; with another kind of parent the
// result is null. The window passed in must not be null.
QMdiSubWindow *frameOf(QWidget *window)
{
    return qobject_cast<QMdiSubWindow *>(window->parentWidget());
}

// The words printed inside the area of a label of the receipt's layout, in reading order.
QStringList printedIn(const QList<Pdf::Word> &words, const QString &label)
{
    // Held in a local because element points to data obtained from it and is used further down.
    const ReportDefinition layout = Recibo_Avulso::layout();
    const ReportElement *element = layout.reportHeader.element(label);
    // The marker word keeps a misspelt label from passing a check that expects nothing to be
    // printed.
    if (!element)
        return {QStringLiteral("<no label %1>").arg(label)};
    // Element areas are relative to the page margins, while the words in the PDF are placed on the
    // whole sheet.
    const QRect area = element->area.translated(layout.margins.left, layout.margins.top);
    // Twentieths of a point become points, and the box grows by one point on each side to tolerate
    // rounding. An area starting at 1440 and 2880 wide covers 72 to 216 points and is searched
    // from 71 to 217.
    return Pdf::textsIn(words, 1, QRectF(area.left() / 20.0 - 1, area.top() / 20.0 - 1, area.width() / 20.0 + 2,
                                         area.height() / 20.0 + 2));
}

// Printed text comes back word by word, so expected phrases are cut the same way. Skipping empty
// parts keeps a doubled space from producing an empty word.
QStringList split(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestFrmRecibo : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;
    frm_Recibo *form = nullptr;
    // Shared by all the tests of the run, so each PDF written here needs a name of its own.
    QTemporaryDir out;

    // The receipt as the menu entry "Criar Recibo" opens it.
    bool openReceipt()
    {
        if (!MenuCommands::run(QStringLiteral("recibo")))
            return false;
        form = qobject_cast<frm_Recibo *>(main->childWindow(QStringLiteral("frm_Recibo")));
        return form && QTest::qWaitForWindowExposed(form);
    }

    // Replaces the content through key events, so the form reacts as it would to a keyboard. With
    // everything selected, the first key overwrites the old text; an empty text sends no such key,
    // hence the Delete.
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        // Key by key, accented letters too, as the operator types them.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // The starting point from which other tests spoil or change fields. The words in valor are not
    // typed, since the form writes them from total, and assinatura keeps the default it opened
    // with.
    void fillValidReceipt()
    {
        type(form->total, QStringLiteral("2500,5"));
        type(form->nome, QStringLiteral("João da Silva"));
        type(form->referencia, QStringLiteral("exames admissionais"));
        type(form->referencia2, QStringLiteral("de dezembro"));
        type(form->cidade, QStringLiteral("São Paulo"));
        // Eight digits without separators, day first: the printed receipt shows 05, março and
        // 2026.
        type(form->mebData, QStringLiteral("05032026"));
    }

    // The search goes through all descendants of the main window, so a closed preview still counts
    // until it is deleted.
    QList<Preview_Crystal *> previews() const { return main->findChildren<Preview_Crystal *>(); }

    // The receipt the preview shows, as a PDF read back.
    QList<Pdf::Word> printed(Preview_Crystal *preview, const QString &name)
    {
        const QString path = out.filePath(name + QStringLiteral(".pdf"));
        // A failed write gives an empty list, which fails the comparisons that expect words.
        if (!preview->CRViewer->writePdf(path))
            return {};
        return Pdf::words(path);
    }

private slots:
    void init()
    {
        resetSeams();
        Database::setConnectionString(QString());
        // The company name given here is what the signature field is expected to show when the
        // window opens, so the session must start before the window.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE LTDA"));
        // Sets main, which openReceipt() needs to look up the child window.
        QVERIFY(openSession(main));
        QVERIFY(openReceipt());
    }

    void cleanup()
    {
        form = nullptr;
        closeSession();
    }

    void opensCentredOnTheMainWindowWithItsDefaults()
    {
        const MenuCommands::Entry *entry = MenuCommands::entry(QStringLiteral("recibo"));
        QVERIFY(entry && entry->available && !entry->offered);
        QCOMPARE(form->windowTitle(), QStringLiteral("Recibo"));
        QCOMPARE(form->assinatura->text(), QStringLiteral("CLÍNICA DE TESTE LTDA"));
        QCOMPARE(form->mebData->text(), QStringLiteral("17/12/2026"));
        // With an input mask, displayText() shows blanks that text() leaves out; both being equal
        // means no position is unfilled.
        QCOMPARE(form->mebData->displayText(), QStringLiteral("17/12/2026"));
        for (QLineEdit *box : {form->total, form->nome, form->valor, form->referencia, form->referencia2, form->cidade})
            QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
        QCOMPARE(form->cmdPreview->text(), QStringLiteral("&Recibo"));
        QCOMPARE(form->LaVolpeButton2->text(), QStringLiteral("&Em Branco"));
        QCOMPARE(form->LaVolpeButton1->text(), QStringLiteral("&Cancelar"));

        // Centred across the main window, 1000 twips above its centre, kept whole in the child area.
        QMdiSubWindow *frame = frameOf(form);
        QVERIFY(frame);
        const QSize outer = main->placementGeometry().size();
        const QSize area = frame->mdiArea()->viewport()->size();
        const QSize size = frame->frameGeometry().size();
        // The centre is taken from the main window but the limit from the child area. With 1000
        // pixels outside, a 600 pixel frame and a 780 pixel area, the centred 200 is cut to 180.
        const int left = qBound(0, (outer.width() - size.width()) / 2, area.width() - size.width());
        // At 96 dpi, 1000 twips are about 67 pixels, so 400 pixels of spare height give 200 - 67 =
        // 133. A negative result is raised to 0.
        const int top = qBound(0, (outer.height() - size.height()) / 2 - twipsToPixels(1000, form->logicalDpiY()),
                               area.height() - size.height());
        QCOMPARE(frame->pos(), QPoint(left, top));
        // right() and bottom() name the last pixel inside the rectangle, so a frame flush with the
        // edge still passes the strict comparison.
        QVERIFY(frame->geometry().right() < area.width() && frame->geometry().bottom() < area.height());

        // The fields in the order of the receipt.
        QWidget *expected[] = {form->total, form->nome, form->valor, form->referencia, form->referencia2, form->cidade,
                               form->mebData, form->assinatura, form->cmdPreview};
        // The focus chain also holds widgets that take no focus, so even a label between two of
        // these fields would fail the pair.
        for (std::size_t i = 1; i < std::size(expected); ++i)
            QCOMPARE(expected[i - 1]->nextInFocusChain(), expected[i]);
    }

    void theWordsFollowTheKeys()
    {
        form->total->setFocus();
        // The keys add up: 2, 25, 250, 2500, then "2500," and "2500,5". A trailing comma changes
        // nothing, and the 5 after it means tenths, hence fifty centavos.
        const QList<QPair<QString, QString>> steps = {
            {"2", "dois reais"},
            {"5", "vinte e cinco reais"},
            {"0", "duzentos e cinquenta reais"},
            {"0", "dois mil e quinhentos reais"},
            {",", "dois mil e quinhentos reais"},
            {"5", "dois mil e quinhentos reais e cinquenta centavos"},
            // Not a number: the last words stay.
            {"x", "dois mil e quinhentos reais e cinquenta centavos"},
        };
        for (const auto &[key, words] : steps) {
            QTest::keyClicks(form->total, key);
            QCOMPARE(form->valor->text(), words);
        }
        QCOMPARE(form->total->text(), QStringLiteral("2500,5x"));

        // The figure is no amount: the receipt is refused, though the words stand.
        type(form->nome, QStringLiteral("Maria"));
        type(form->referencia, QStringLiteral("consulta"));
        type(form->cidade, QStringLiteral("Santos"));
        MessageBoxes::answer(MsgResult::Ok);
        QTest::mouseClick(form->cmdPreview, Qt::LeftButton);
        expectBox(0, MsgIcon::None, QString(), Required);
        QVERIFY(previews().isEmpty());
        QCOMPARE(form->total->text(), QStringLiteral("2500,5x"));

        // Back to an amount, the words follow again.
        form->total->setFocus();
        // The first Backspace removes the x and the second the 5, leaving "2500,", whose words
        // have no centavos.
        QTest::keyClick(form->total, Qt::Key_Backspace);
        QTest::keyClick(form->total, Qt::Key_Backspace);
        QCOMPARE(form->valor->text(), QStringLiteral("dois mil e quinhentos reais"));

        // Cleared, the last words stay and the receipt is refused.
        type(form->total, QString());
        QCOMPARE(form->total->text(), QString());
        QCOMPARE(form->valor->text(), QStringLiteral("dois mil e quinhentos reais"));
        MessageBoxes::answer(MsgResult::Ok);
        QTest::mouseClick(form->cmdPreview, Qt::LeftButton);
        // Index 1, because the box from the first refusal is still in the record.
        expectBox(1, MsgIcon::None, QString(), Required);
        QVERIFY(previews().isEmpty());
    }

    // Each row spoils one field of an otherwise valid receipt. The first column must be the object
    // name of the field, as the test finds the box by it.
    void refusedWhileAFieldIsMissing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("no payer") << "nome" << "";
        // The words can be erased by hand while the amount stays valid, and that alone must refuse
        // the receipt.
        QTest::newRow("no words") << "valor" << "";
        QTest::newRow("no amount") << "total" << "";
        QTest::newRow("amount not a number") << "total" << "dois mil";
        QTest::newRow("no reference") << "referencia" << "";
        QTest::newRow("no city") << "cidade" << "";
        QTest::newRow("31 February") << "mebData" << "31022026";
        QTest::newRow("month 13") << "mebData" << "01132026";
        // Six digits fill the day, the month and only half of the year.
        QTest::newRow("partly typed date") << "mebData" << "171220";
        QTest::newRow("no date") << "mebData" << "";
    }
    void refusedWhileAFieldIsMissing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        fillValidReceipt();
        auto *box = form->findChild<QLineEdit *>(field);
        QVERIFY(box);
        const QString words = form->valor->text();
        type(box, text);
        // The words outlive a bad amount, so these rows are refused for the amount itself and not
        // for missing words.
        if (field == QLatin1String("total"))
            QCOMPARE(form->valor->text(), words);
        // Taken after the field is spoiled and before the click, so that only changes made by the
        // refusal show up.
        const QStringList before = [&]() {
            QStringList all;
            for (QLineEdit *edit : form->findChildren<QLineEdit *>())
                all << edit->text();
            return all;
        }();
        form->referencia2->setFocus();

        MessageBoxes::answer(MsgResult::Ok);
        QTest::mouseClick(form->cmdPreview, Qt::LeftButton);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::None, QString(), Required);
        QVERIFY(previews().isEmpty());
        // The window stays as it was: nothing cleared, no field given the focus.
        QStringList after;
        for (QLineEdit *edit : form->findChildren<QLineEdit *>())
            after << edit->text();
        QCOMPARE(after, before);
        QVERIFY(main->childWindow(QStringLiteral("frm_Recibo")));
    }

    void theReceiptPrintsWhatWasTyped()
    {
        // Reading the PDF back depends on Poppler; without it the test is skipped rather than
        // failed.
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        fillValidReceipt();
        // The optional fields may be empty.
        type(form->referencia2, QString());
        type(form->assinatura, QString());
        QCOMPARE(form->valor->text(), QStringLiteral("dois mil e quinhentos reais e cinquenta centavos"));

        QTest::mouseClick(form->cmdPreview, Qt::LeftButton);
        QVERIFY(MessageBoxes::shown().isEmpty());
        QCOMPARE(previews().size(), 1);
        Preview_Crystal *preview = previews().first();
        QCOMPARE(preview->windowTitle(), QStringLiteral("Recibo"));
        QCOMPARE(preview->reportName(), QStringLiteral("Recibo_Avulso"));
        QCOMPARE(preview->CRViewer->pageCount(), 1);
        QVERIFY(!preview->CRViewer->document()->paperRequired());

        const QList<Pdf::Word> words = printed(preview, QStringLiteral("recibo"));
        // Typed as 2500,5 and printed with a thousands separator and two decimals.
        QCOMPARE(printedIn(words, "txtvalor"), QStringList{"2.500,50"});
        QCOMPARE(printedIn(words, "txtnome"), split("João da Silva"));
        QCOMPARE(printedIn(words, "txtquantia"), split("dois mil e quinhentos reais e cinquenta centavos"));
        QCOMPARE(printedIn(words, "txtreferencia"), split("exames admissionais"));
        QCOMPARE(printedIn(words, "txtreferencia2"), QStringList());
        QCOMPARE(printedIn(words, "txtcidade"), split("São Paulo"));
        QCOMPARE(printedIn(words, "txtdia"), QStringList{"05"});
        QCOMPARE(printedIn(words, "txtmes"), QStringList{"março"});
        QCOMPARE(printedIn(words, "txtano"), QStringList{"2026"});
        QCOMPARE(printedIn(words, "txtassinatura"), QStringList());
        // The window's captions stand beside them, all on the upper half of the A4 sheet.
        for (const QString &caption : {QStringLiteral("Recebemos"), QStringLiteral("quantia"), QStringLiteral("referente"),
                                       QStringLiteral("cidade:"), QStringLiteral("pagamento:"), QStringLiteral("assinatura:")})
            QCOMPARE(Pdf::find(words, caption).size(), 1);
        // An A4 sheet is 841.89 points high, so no word may end lower than about 420.9 points from
        // the top.
        for (const Pdf::Word &word : words)
            QVERIFY2(word.box.bottom() < 841.89 / 2, qPrintable(word.text));

        // Asked again after a change, the same preview shows the new receipt.
        type(form->assinatura, QStringLiteral("Dr. Fulano"));
        QTest::mouseClick(form->cmdPreview, Qt::LeftButton);
        QCOMPARE(previews().size(), 1);
        // Written under a second name, so the first PDF is not overwritten.
        QCOMPARE(printedIn(printed(previews().first(), QStringLiteral("segundo")), "txtassinatura"), split("Dr. Fulano"));
    }

    void theBlankReceiptPrintsNoneOfTheFields()
    {
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        // What the window holds plays no part, valid or not.
        type(form->total, QStringLiteral("abc"));
        type(form->nome, QStringLiteral("Maria"));
        type(form->mebData, QStringLiteral("3102"));
        QTest::mouseClick(form->LaVolpeButton2, Qt::LeftButton);
        QVERIFY(MessageBoxes::shown().isEmpty());
        QCOMPARE(previews().size(), 1);
        QCOMPARE(previews().first()->windowTitle(), QStringLiteral("Recibo"));

        const QList<Pdf::Word> words = printed(previews().first(), QStringLiteral("branco"));
        for (const QString &label : Labels)
            QVERIFY2(printedIn(words, label).isEmpty(), qPrintable(label));
        QStringList all;
        for (const Pdf::Word &word : words)
            all << word.text;
        QStringList captions = split("Recibo Valor R$: Recebemos do Sr.(a): a quantia de R$: referente ao pagamento de: "
                                     "cidade: data de pagamento: de de assinatura:");
        // Sorting makes the comparison independent of reading order while repeats still count:
        // "de" must occur exactly four times, two of them standing between the empty day, month
        // and year.
        all.sort();
        captions.sort();
        QCOMPARE(all, captions);
    }

    void cancelClosesTheWindow()
    {
        // The guarded pointer turns null when the frame is destroyed, which may happen only once
        // events are processed, hence the retrying check below. From then on form must not be
        // used.
        QPointer<QMdiSubWindow> frame = frameOf(form);
        QTest::mouseClick(form->LaVolpeButton1, Qt::LeftButton);
        QTRY_VERIFY(!frame);
        QVERIFY(!main->childWindow(QStringLiteral("frm_Recibo")));
        QVERIFY(MessageBoxes::shown().isEmpty());
        QVERIFY(previews().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after the definition.
TALVORA_TEST_MAIN(TestFrmRecibo)
#include "tst_frm_recibo.moc"
