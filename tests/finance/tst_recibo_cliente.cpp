// The client receipt of the cash book: its texts for a settled entry in both copies, the checks before it in
// their order, the amount in words of a negative fee, and the receipt in the viewer asked twice and after
// another row, read back from its PDF.

#include "common/session.h"
#include "common/windowregistry.h"
#include "finance/frmcaixa.h"
#include "finance/recibo_cliente.h"
#include "foundation/operatorpassword.h"
#include "platform/database.h"
#include "platform/extenso.h"
#include "registries/clinic/clinicrecord.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/preview_crystal.h"

#include "finance/cashfixture.h"
#include "support/letterheadfixture.h"
#include "support/pdfpages.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QAction>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::test::cashbook;

namespace {

const QString Attention = QStringLiteral("Atenção!");
const QString NotPaid = QStringLiteral("Este recibo não está quitado!");
// The text includes the line feed and the blank after it, so both count when the box is compared
// with it.
const QString LogoMissing = QStringLiteral("O arquivo da logomarca não foi encontrado!\n Verifique no menu Utilitários - "
                                           "Configuração se o local da logomarca está correto.");

// Brings the windows to rest after an action. processEvents alone leaves objects waiting on
// deleteLater alive, so deferred deletions are sent separately; without that a window already
// given up would still be found among the children that receipts() counts.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes a QVariant rather than a string so that a test can also store NULL. There is no WHERE, so
// the path goes into whatever rows Utilitarios has.
void setLogo(const QVariant &path)
{
    Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = ?"), {path});
}

} // namespace

// The tests reach the receipt by two ways. receiptTexts and letterhead build a Recibo_Cliente
// directly from a line and a clinic record; checks and receiptInViewer press the toolbar button on
// a selected grid row and look at the preview windows and message boxes that follow. openDecember
// has to come first in the tests that use the grid, because rowOf, lineOf, receipts and
// pressRecibo use m_form or m_main without a null check.
class TestReciboCliente : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // Turns null by itself when the form is destroyed, so openDecember can test it after the
    // events have run.
    QPointer<frmCaixa> m_form;
    // Lives as long as the test object, not one test. A later data row that writes logo.png or
    // timbre.pdf therefore replaces the earlier one.
    QTemporaryDir m_dir;

    // The clinic's letterhead: a name in mixed case, a CNPJ with blanks around it.
    void setClinic()
    {
        // The blanks around the CNPJ must stay: receiptTexts expects lblCNPJ to print it trimmed
        // and lblCNPJ2 to print it as stored.
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Razao_Social = ?, CGC_CPF = ?, Telefone = ?, "
                                     "Celular = ?, Email = ?, Endereco = ?, cidade = ? WHERE Emp_Codigo = 1"),
                      {QStringLiteral("Clínica Saúde Ltda"), QStringLiteral(" 33.333.333/0001-33 "),
                       QStringLiteral("(11) 3333-4444"), QStringLiteral("(11) 99999-8888"),
                       QStringLiteral("contato@clinica.com.br"), QStringLiteral("Rua das Flores, 100"),
                       QStringLiteral("São Paulo")});
    }

    // The cash book over December, every situation, by entry number.
    bool openDecember()
    {
        // Entries and letterhead are written before the window opens and before Preenche_Grid
        // fills the grid. Entries a test adds itself must likewise be added before this call.
        addDecember();
        setClinic();
        if (!openSession(m_main))
            return false;
        // The cast gives null if the window opened is of another class. The check waits until
        // after settle(), so a form that was deleted while the events ran is caught too.
        m_form = qobject_cast<frmCaixa *>(MenuCommands::openWindow(QStringLiteral("frmCaixa"), MenuCommands::Show::Focus));
        settle();
        if (!m_form)
            return false;
        m_form->Preenche_Grid(1, dec(1), dec(31));
        return true;
    }

    int rowOf(const QString &number) const
    {
        // Row 0 is the header, so the search starts at 1 and 0 can stand for "not found". The
        // number is compared as text with its leading zeros: entry 12 is found as "00012", not as
        // "12".
        for (int r = 1; r < m_form->Rows(); ++r)
            if (m_form->TextMatrix(r, 1) == number)
                return r;
        return 0;
    }

    ReciboClienteLinha lineOf(int row) const
    {
        // The initializer is positional and its values are all texts, so two columns swapped would
        // still compile. The order is number, date, company, employee, exam, amount and CNPJ;
        // columns 2 and 8 are left out.
        return {m_form->TextMatrix(row, 1), m_form->TextMatrix(row, 3), m_form->TextMatrix(row, 4),
                m_form->TextMatrix(row, 5), m_form->TextMatrix(row, 6), m_form->TextMatrix(row, 7),
                m_form->TextMatrix(row, 9)};
    }

    QList<Preview_Crystal *> receipts() const
    {
        // Searches the whole tree below the main window, hidden windows included, and keeps those
        // whose report name matches. The pointers are borrowed and hold only until the window is
        // closed.
        QList<Preview_Crystal *> found;
        for (Preview_Crystal *p : m_main->findChildren<Preview_Crystal *>())
            if (p->reportName() == QLatin1String("Recibo_Cliente"))
                found << p;
        return found;
    }

    QStringList printedLines(Preview_Crystal *preview, const QString &name)
    {
        // The name sets the file, so a test that reads several receipts gives each its own. A
        // write that fails gives an empty list, which then fails the counts made on the text.
        const QString path = m_dir.filePath(name + QStringLiteral(".pdf"));
        if (!preview->CRViewer->writePdf(path))
            return {};
        return Pdf::lines(path, 1);
    }

    void pressRecibo()
    {
        // The trigger runs the form's handler at once, so a message box it is expected to raise
        // needs its answer queued before this call. settle() then lets the preview open or be
        // replaced before anything is counted.
        m_form->toolbarButton(4)->trigger();
        settle();
    }

private slots:
    // Data given to initTestCase is global in Qt Test: the test functions run once for each engine
    // added here, multiplied by their own data rows.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        // A low count keeps password hashing from slowing down tests that build a new database
        // each time.
        OperatorPassword::setHashIterations(1000);
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        // Runs before each test function and each of its data rows, so answers queued, boxes
        // recorded and entries added by one do not reach the next. The fresh database has to exist
        // before createStartingDatabase fills it.
        resetSeams();
        // This clinic name differs from the Razao_Social that setClinic stores, so the expected
        // texts show that the receipt prints the stored record and not the session's name.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
    }

    void cleanup()
    {
        // Also runs after tests that opened no session, such as amountWords. m_main is a plain
        // pointer and has to be cleared by hand, while m_form clears itself.
        closeSession();
        m_main = nullptr;
    }

    // Entry 9, settled on 02/12 with a fee of -30 that the grid shows in parentheses: every text of both
    // copies, the words read as the negative amount.
    void receiptTexts()
    {
        QVERIFY(openDecember());
        const int row = rowOf(QStringLiteral("00009"));
        QVERIFY(row > 0);
        // Pins the grid's own form of the amount first, so that a failure further down points to
        // the receipt and not to the grid.
        QCOMPARE(m_form->TextMatrix(row, 7), QStringLiteral("(30,00)"));

        // The empty logo path is the reason no picture is expected below.
        const Recibo_Cliente report(lineOf(row), firstClinicRecord(), QString());
        // The grid's "(30,00)" has to be read as -30,00: parentheses become a minus sign, and the
        // words then begin with MENOS. Both are put in capitals for the receipt.
        const QString words = amountInWords(QStringLiteral("-30,00")).toUpper();
        QVERIFY(words.startsWith(QStringLiteral("MENOS ")));
        // The company as the grid shows it.
        const QString payer = m_form->TextMatrix(row, 4);
        // The payer is taken from the grid itself, so this guards against comparing one empty text
        // with another.
        QVERIFY(payer.startsWith(QStringLiteral("ALFA")));
        const QString reference = QStringLiteral("Referente exame (outros), funcionário(a): CARLA DIAS");
        // The two copies are not identical, and the differences are part of the expectation: the
        // CNPJ is trimmed in one only, and the month has a comma in Label38 but not in Label16.
        // Both e-mail texts end in a blank. The payment date 02/12/2026 is split into "2", without
        // a leading zero, "DEZEMBRO" and "2026".
        const QMap<QString, QString> expected = {
            {"lblEmpresa2", "CLÍNICA SAÚDE LTDA"},      {"lblEmpresa3", "CLÍNICA SAÚDE LTDA"},
            {"lblCNPJ", "CNPJ: 33.333.333/0001-33"},    {"lblCNPJ2", "CNPJ:  33.333.333/0001-33 "},
            {"lblTelefones", "(11) 3333-4444 | (11) 99999-8888"},
            {"lblTelefone2", "(11) 3333-4444 | (11) 99999-8888"},
            {"lblEmail", "contato@clinica.com.br "},    {"lblEmail2", "contato@clinica.com.br "},
            {"lblEndereco", "Rua das Flores, 100"},     {"lblEndereco2", "Rua das Flores, 100"},
            {"Label9", "R E C I B O"},                  {"Label20", "R E C I B O"},
            {"Label42", "00009"},                       {"Label43", "00009"},
            {"Label2", "R$"},                           {"Label25", "R$"},
            {"lblMensal", "(30,00)"},                   {"Label41", "(30,00)"},
            {"Label3", "Recebemos de:"},                {"Label26", "Recebemos de:"},
            {"lblEmpresa1", payer},                     {"Label34", payer},
            {"Label1", "CNPJ:"},                        {"Label7", "CNPJ:"},
            {"Label5", CnpjAlfa},                       {"Label10", CnpjAlfa},
            {"Label4", "a quantia de:"},                {"Label27", "a quantia de:"},
            {"lblValor", words},                        {"Label35", words},
            {"lblReferente", reference},                {"Label37", reference},
            {"lblObs", ""},                             {"lblObs2", ""},
            {"Label6", "Por ser verdade, firmamos o presente."},
            {"Label29", "Por ser verdade, firmamos o presente."},
            {"lblCidade", "São Paulo,"},                {"lblCidade2", "São Paulo,"},
            {"Label17", "2"},                           {"Label39", "2"},
            {"Label8", "de"},                           {"Label31", "de"},
            {"Label16", "DEZEMBRO"},                    {"Label38", "DEZEMBRO,"},
            {"Label14", "de"},                          {"Label32", "de"},
            {"Label18", "2026"},                        {"Label40", "2026"},
            {"Label15", "Assinatura"},                  {"Label33", "Assinatura"},
        };
        // Compares the whole map, so a label that is missing, added or renamed fails as well as a
        // changed text.
        QCOMPARE(report.texts(), expected);
        QVERIFY(report.pictures().isEmpty());
        QCOMPARE(report.definition().caption, QStringLiteral("Recibo Fornecedor"));
        QVERIFY(report.definition().paperRequired);
        // Both copies share one page, which is why printedLines reads page 1 alone.
        QCOMPARE(report.document()->pageCount(), 1);
    }

    // The words of an amount as the grid shows it; a text that is no amount shows its error, OK only and
    // without a title, and leaves the words empty.
    void amountWords()
    {
        QCOMPARE(ExtensoRecibo(QStringLiteral("2.500,75")), amountInWords(QStringLiteral("2.500,75")));
        // Parentheses and a leading minus must give the same words: "(2.500,75)" is read as
        // -2.500,75.
        QCOMPARE(ExtensoRecibo(QStringLiteral("(2.500,75)")), amountInWords(QStringLiteral("-2.500,75")));
        // Queued before the call, because ExtensoRecibo raises the box before it returns.
        MessageBoxes::answer(MsgResult::Ok);
        QCOMPARE(ExtensoRecibo(QStringLiteral("abc")), QString());
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().title, QString());
        QCOMPARE(MessageBoxes::last().buttons, MsgButtons::Ok);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::None);
    }

    // The checks in their order; a row without a payment date is refused before an empty book is seen.
    void checks_data()
    {
        QTest::addColumn<QString>("logo");  // "none" Null, "missing", "present", "" empty
        QTest::addColumn<QString>("row");   // an entry number, "header", "total", "blank"
        QTest::addColumn<bool>("emptyBook");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");

        // The logo refusal has the title "Atenção" without the exclamation mark; the payment
        // refusal has it. The two must not be made alike here.
        QTest::newRow("logo missing, paid row") << "missing" << "00012" << false << LogoMissing << "Atenção";
        // Both checks would refuse this case, so the logo message shows that the logo is looked at
        // before the payment date.
        QTest::newRow("logo missing, open row") << "missing" << "00001" << false << LogoMissing << "Atenção";
        QTest::newRow("logo present, open row") << "present" << "00001" << false << NotPaid << "Atenção!";
        // An empty path counts as no logo and not as a missing file, so the check goes on to the
        // payment date.
        QTest::newRow("logo empty, open row") << "" << "00003" << false << NotPaid << "Atenção!";
        QTest::newRow("logo null, header row") << "none" << "header" << false << NotPaid << "Atenção!";
        QTest::newRow("total row") << "" << "total" << false << NotPaid << "Atenção!";
        QTest::newRow("empty book, blank row") << "" << "blank" << true << NotPaid << "Atenção!";
        QTest::newRow("empty book, total row") << "" << "total" << true << NotPaid << "Atenção!";
        // An empty message marks the case in which the receipt has to open.
        QTest::newRow("logo present, paid row") << "present" << "00012" << false << "" << "";
    }

    void checks()
    {
        QFETCH(QString, logo);
        QFETCH(QString, row);
        QFETCH(bool, emptyBook);
        QFETCH(QString, message);
        QFETCH(QString, title);

        // The only entry these cases use as settled. It goes in before openDecember so that the
        // grid loads it as "00012".
        addAso(12, dec(17), dec(16), 2, QStringLiteral("BETA"), QStringLiteral("HELENA"), 20.0, 4, CnpjBeta);
        QVERIFY(openDecember());
        const QString picture = m_dir.filePath(QStringLiteral("logo.png"));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QVERIFY(image.save(picture));
        // The path is stored after the form is open, so these cases count on it being read when
        // the receipt is asked for. A null QVariant that carries the string type is bound as SQL
        // NULL.
        if (logo == QLatin1String("none"))
            setLogo(QVariant(QMetaType::fromType<QString>()));
        else if (logo == QLatin1String("missing"))
            setLogo(m_dir.filePath(QStringLiteral("nowhere.jpg")));
        else if (logo == QLatin1String("present"))
            setLogo(picture);
        else
            setLogo(QString());
        // Fills the same grid again with a month that has no entries, leaving only its blank and
        // total rows to choose from.
        if (emptyBook)
            m_form->Preenche_Grid(1, QDate(2020, 1, 1), QDate(2020, 1, 31));

        int gridRow = 0;
        // The total is the last row of a filled grid but the last but one after an empty fill:
        // with Rows() at 4 it is row 3 in the first case and row 2 in the second.
        if (row == QLatin1String("total"))
            gridRow = m_form->Rows() - (emptyBook ? 2 : 1);
        else if (row == QLatin1String("blank"))
            gridRow = 1;
        else if (row != QLatin1String("header"))
            gridRow = rowOf(row);
        // Row 0 is right for the header case alone; elsewhere it would mean that rowOf found
        // nothing and the case would test the header unnoticed.
        if (row != QLatin1String("header"))
            QVERIFY(gridRow > 0);
        m_form->setRow(gridRow);

        if (!message.isEmpty())
            MessageBoxes::answer(MsgResult::Ok);
        pressRecibo();
        if (message.isEmpty()) {
            QCOMPARE(MessageBoxes::shown().size(), 0);
            QCOMPARE(receipts().size(), 1);
            QCOMPARE(receipts().first()->windowTitle(), QStringLiteral("Recibo Fornecedor"));
        } else {
            expectBox(0, MsgIcon::Information, title, message);
            // Exactly one box: the first check that refuses ends the request, so a missing logo on
            // an open row must not bring the payment message too.
            QCOMPARE(MessageBoxes::shown().size(), 1);
            QCOMPARE(receipts().size(), 0);
        }
    }

    // F4 on a settled entry: the receipt in the viewer; asked again it shows the same, in the same window;
    // after another row is chosen it shows that row. Read back from its PDF, both copies.
    void receiptInViewer()
    {
        // The name is given in small letters and expected in capitals on the receipt.
        addAso(12, dec(17), dec(16), 2, QStringLiteral("BETA"), QStringLiteral("helena"), 20.0, 4, CnpjBeta);
        QVERIFY(openDecember());
        m_form->setRow(rowOf(QStringLiteral("00012")));
        pressRecibo();
        QCOMPARE(receipts().size(), 1);
        const QStringList first = printedLines(receipts().first(), QStringLiteral("first"));
        const QString text = first.join(QLatin1Char('\n'));
        // Two means once in each copy.
        QCOMPARE(text.count(QStringLiteral("00012")), 2);
        // The label is "R E C I B O"; its letters are expected to come back from the PDF without
        // the blanks.
        QCOMPARE(text.count(QStringLiteral("RECIBO")), 2);
        QCOMPARE(text.count(QStringLiteral("funcionário(a): HELENA")), 2);
        // Only the second copy has the comma. The count without it finds both, since "DEZEMBRO" is
        // also part of "DEZEMBRO,".
        QCOMPARE(text.count(QStringLiteral("DEZEMBRO,")), 1);
        QCOMPARE(text.count(QStringLiteral("DEZEMBRO")), 2);
        QCOMPARE(text.count(QStringLiteral("CLÍNICA SAÚDE LTDA")), 2);

        pressRecibo();
        // Still one: the second request must reuse the window or replace it, not add another.
        QCOMPARE(receipts().size(), 1);
        QCOMPARE(printedLines(receipts().first(), QStringLiteral("again")), first);

        m_form->setRow(rowOf(QStringLiteral("00002")));
        pressRecibo();
        QCOMPARE(receipts().size(), 1);
        const QString other = printedLines(receipts().first(), QStringLiteral("other")).join(QLatin1Char('\n'));
        QCOMPARE(other.count(QStringLiteral("00002")), 2);
        // The earlier entry must be gone from the page, not just joined by the new one.
        QCOMPARE(other.count(QStringLiteral("00012")), 0);
        QCOMPARE(other.count(QStringLiteral("funcionário(a): BRUNO LIMA")), 2);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // A clinic's own letterhead in both copies: long name and address whole, a telephone without a mobile,
    // the logo of the size the set-up wizard recommends whole in its frame.
    void letterhead_data() { Letterhead::addClinics(); }
    // Needs no cash book or window. The report is written to a PDF, and the words and logo found
    // there are compared with the area that the layout gives each element in Section4.
    void letterhead()
    {
        QFETCH(Letterhead::Clinic, clinic);
        // Reading the PDF back depends on Poppler, so without it the test is skipped rather than
        // failed.
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        // Must come before firstClinicRecord(), which is called below to hand the stored clinic to
        // the report.
        Letterhead::storeClinic(clinic);
        const ReciboClienteLinha linha{QStringLiteral("00012"), QStringLiteral("16/12/2026"), QStringLiteral("BETA"),
                                       QStringLiteral("HELENA"), QStringLiteral("Periódico"), QStringLiteral("20,00"),
                                       QStringLiteral("22.222.222/0001-22")};
        Recibo_Cliente report(linha, firstClinicRecord(), Letterhead::recommendedLogo(m_dir.path()));
        const QString pdf = m_dir.filePath(QStringLiteral("timbre.pdf"));
        QVERIFY(Pdf::write(*report.document(), pdf));
        const ReportDefinition layout = Recibo_Cliente::layout();
        const QList<Pdf::Word> words = Pdf::words(pdf);
        // Joins the words printed inside one element's area with single blanks, so a text that
        // wrapped onto several lines compares equal to the stored one.
        auto joined = [&](const char *name) {
            return Pdf::printedIn(words, layout, QStringLiteral("Section4"), QString::fromLatin1(name)).join(QLatin1Char(' '));
        };
        for (const char *image : {"Image1", "Image2"}) {
            // wholeLogo returns a description of what is wrong, and an empty text means the logo
            // is whole. wholeOrItsStart below follows the same convention.
            const QString logo =
                Letterhead::wholeLogo(pdf, Pdf::elementArea(layout, QStringLiteral("Section4"), QString::fromLatin1(image)));
            QVERIFY2(logo.isEmpty(), qPrintable(QString::fromLatin1(image) + QStringLiteral(": ") + logo));
        }
        // With no mobile number stored, the " | " that joins the two numbers must not appear
        // either.
        for (const char *phones : {"lblTelefones", "lblTelefone2"})
            QCOMPARE(joined(phones), clinic.telefone);
        // Whole, however long: the texts shrink and wrap within their areas.
        // The name's area holds one line: a legal name too long for it even in its smallest size ends in "…".
        for (const char *name : {"lblEmpresa2", "lblEmpresa3"}) {
            const QString printed = Letterhead::wholeOrItsStart(joined(name), clinic.razaoSocial);
            QVERIFY2(printed.isEmpty(), qPrintable(printed));
        }
        for (const char *address : {"lblEndereco", "lblEndereco2"})
            QCOMPARE(joined(address), clinic.endereco);
        // The report's text ends in a blank, but joining the words drops it, so the plain address
        // is expected here.
        for (const char *email : {"lblEmail", "lblEmail2"})
            QCOMPARE(joined(email), clinic.email);
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included after
// it for the test to link.
TALVORA_TEST_MAIN(TestReciboCliente)
#include "tst_recibo_cliente.moc"
