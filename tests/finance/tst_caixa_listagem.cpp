// The cash listing: the rows of the cash book's last fill over two pages, their formats and total, the page
// footer and version label, and a header that tells the fill's own period and situation whatever the boxes
// hold by the time of the print; read back from its PDF.

#include "common/session.h"
#include "common/windowregistry.h"
#include "finance/caixa_listagem.h"
#include "finance/frmcaixa.h"
#include "registries/clinic/frmcadastro_inicial.h"
#include "foundation/operatorpassword.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/preview_crystal.h"
#include "platform/database.h"

#include "finance/cashfixture.h"
#include "support/pdfpages.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::test::cashbook;

namespace {

const QString Attention = QStringLiteral("Atenção!");

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The blanks between the columns of a laid-out line, as one.
QString simplified(const QString &line)
{
    return line.simplified();
}

} // namespace

class TestCaixaListagem : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    QPointer<frmCaixa> m_form;
    QTemporaryDir m_dir;

    // December and 80 more entries of a fee of 1,00 (numbers 101 to 180, exam on the 15th, open), and entry
    // 200 with a fee of zero: more than one page holds.
    void addTwoPages()
    {
        addDecember();
        for (int i = 0; i < 80; ++i)
            addAso(101 + i, dec(15), QDate(), 1, QStringLiteral("ALFA"), QStringLiteral("EXTRA %1").arg(i), 1.0, 0, CnpjAlfa);
        addAso(200, dec(16), dec(16), 2, QStringLiteral("BETA"), QStringLiteral("ZERO"), 0.0, 1, CnpjBeta);
    }

    bool openFilled()
    {
        if (!openSession(m_main))
            return false;
        m_form = qobject_cast<frmCaixa *>(MenuCommands::openWindow(QStringLiteral("frmCaixa"), MenuCommands::Show::Focus));
        settle();
        if (!m_form)
            return false;
        m_form->cmbOrdem()->setCurrentIndex(0);  // by number
        m_form->mebInicio()->setText(QStringLiteral("01/12/2026"));
        m_form->mebFim()->setText(QStringLiteral("31/12/2026"));
        m_form->Command1_Click();
        settle();
        return true;
    }

    QList<Preview_Crystal *> listings() const
    {
        QList<Preview_Crystal *> found;
        for (Preview_Crystal *p : m_main->findChildren<Preview_Crystal *>())
            if (p->reportName() == QLatin1String("Caixa_Listagem"))
                found << p;
        return found;
    }

    QString pressPrint(const QString &name)
    {
        m_form->toolbarButton(5)->trigger();
        settle();
        if (listings().size() != 1)
            return {};
        const QString path = m_dir.filePath(name + QStringLiteral(".pdf"));
        return listings().first()->CRViewer->writePdf(path) ? path : QString();
    }

    static QString lineWith(const QStringList &lines, const QString &start)
    {
        for (const QString &line : lines)
            if (simplified(line).startsWith(start))
                return simplified(line);
        return {};
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        resetSeams();
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
    }

    void cleanup()
    {
        closeSession();
        m_main = nullptr;
    }

    // Two pages: the header with the session's clinic and the fill, the rows in the fill's order with their
    // formats (open entries without a payment date, a Null fee empty, a zero fee ",00"), the total at the
    // end, the version and "1 de 2" / "2 de 2" at the foot.
    void twoPages()
    {
        addTwoPages();
        QVERIFY(openFilled());
        const QString path = pressPrint(QStringLiteral("listing"));
        QVERIFY(!path.isEmpty());
        QCOMPARE(listings().first()->windowTitle(), QStringLiteral("Listagem Caixa..."));
        QCOMPARE(Pdf::pageCount(path), 2);
        QVERIFY(qAbs(Pdf::pageSize(path).width() - 595.3) < 1.0);

        const QStringList first = Pdf::lines(path, 1);
        const QStringList second = Pdf::lines(path, 2);
        QCOMPARE(simplified(first.value(0)), QStringLiteral("CLÍNICA DE TESTE"));
        QCOMPARE(lineWith(first, QStringLiteral("Fornecedor/Cliente:")),
                 QStringLiteral("Fornecedor/Cliente: Relatório de Exames Situação: Todos..."));
        QCOMPARE(lineWith(first, QStringLiteral("Período:")), QStringLiteral("Período: 01/12/2026 a 31/12/2026"));
        QCOMPARE(lineWith(first, QStringLiteral("Lanc.")),
                 QStringLiteral("Lanc. Data Exame Pagamento Empresa Funcionário Exame Valor"));
        QCOMPARE(lineWith(second, QStringLiteral("Lanc.")),
                 QStringLiteral("Lanc. Data Exame Pagamento Empresa Funcionário Exame Valor"));
        QCOMPARE(lineWith(first, QStringLiteral("00001")), QStringLiteral("00001 01/12/2026 ALFA ANA SOUZA Admissional 100,00"));
        QCOMPARE(lineWith(first, QStringLiteral("00002")), QStringLiteral("00002 05/12/2026 06/12/2026 BETA BRUNO LIMA Periódico 50,00"));
        QCOMPARE(lineWith(first, QStringLiteral("00004")), QStringLiteral("00004 31/12/2026 02/12/2026 BETA DANIEL ROCHA Mudança ,10"));
        QCOMPARE(lineWith(first, QStringLiteral("00010")), QStringLiteral("00010 20/12/2026 BETA ELISA MOURA Retorno"));
        QCOMPARE(lineWith(second, QStringLiteral("00200")), QStringLiteral("00200 16/12/2026 16/12/2026 BETA ZERO Mudança ,00"));
        QVERIFY(lineWith(first, QStringLiteral("00200")).isEmpty());
        // 100 + 50 + 25 + 0,10 - 30 + 80 x 1,00 + 0
        QCOMPARE(lineWith(second, QStringLiteral("Total:")), QStringLiteral("Total: 225,10"));
        QVERIFY(lineWith(first, QStringLiteral("Total:")).isEmpty());

        const QString version = QStringLiteral("Talvora Versão: ") + Run::programVersion();
        const QRegularExpression foot(QStringLiteral("^%1 Data: \\d\\d/\\d\\d/\\d{4} Hora \\d\\d:\\d\\d:\\d\\d (\\d) de 2$")
                                          .arg(QRegularExpression::escape(version)));
        const QRegularExpressionMatch firstFoot = foot.match(lineWith(first, QStringLiteral("Talvora")));
        const QRegularExpressionMatch secondFoot = foot.match(lineWith(second, QStringLiteral("Talvora")));
        QVERIFY2(firstFoot.hasMatch(), qPrintable(lineWith(first, QStringLiteral("Talvora"))));
        QVERIFY2(secondFoot.hasMatch(), qPrintable(lineWith(second, QStringLiteral("Talvora"))));
        QCOMPARE(firstFoot.captured(1), QStringLiteral("1"));
        QCOMPARE(secondFoot.captured(1), QStringLiteral("2"));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // A company's name too wide for its column shrinks on its one line, down to 70 % of the column's size and
    // never smaller; what still does not fit there ends in "…". Measured against the employee's name of the
    // same row, which prints in the column's own size.
    void aLongCompanyShrinksToItsColumnsFloor_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("printed");  // its words joined by a blank
        QTest::addColumn<qreal>("lowest");     // the smallest size it may print in, of the column's
        QTest::addColumn<qreal>("highest");
        QTest::newRow("fits shrunk") << "SERVIÇOS INDUSTRIAIS PAULISTA" << "SERVIÇOS INDUSTRIAIS PAULISTA" << 0.7 << 0.98;
        QTest::newRow("too long at 70 %: cut there")
            << "COMPANHIA BRASILEIRA DE DISTRIBUIÇÃO E LOGÍSTICA INTEGRADA DO SUDESTE LTDA"
            << "COMPANHIA BRASILEIRA DE…" << 0.7 << 0.72;
    }
    void aLongCompanyShrinksToItsColumnsFloor()
    {
        QFETCH(QString, company);
        QFETCH(QString, printed);
        QFETCH(qreal, lowest);
        QFETCH(qreal, highest);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        addAso(1, dec(3), QDate(), 1, company, QStringLiteral("ANA SOUZA"), 100.0, 0, CnpjAlfa);
        QVERIFY(openFilled());
        const QString path = pressPrint(QStringLiteral("empresa-longa"));
        QVERIFY(!path.isEmpty());
        const QList<Pdf::Word> words = Pdf::words(path);
        const QList<Pdf::Word> employee = Pdf::find(words, QStringLiteral("SOUZA"));
        QCOMPARE(employee.size(), 1);
        const QRectF column = Pdf::elementArea(Caixa_Listagem::layout(), QStringLiteral("Section1"), QStringLiteral("txtEmpresa"));
        QVERIFY(!column.isNull());
        QStringList texts;
        for (const Pdf::Word &word : words) {
            if (qAbs(word.box.center().y() - employee.first().box.center().y()) > 3 || word.box.left() < column.left() - 1
                || word.box.right() > column.right() + 1)
                continue;
            texts << word.text;
            // Poppler's boxes grow with the size of the font they print in.
            const qreal size = word.box.height() / employee.first().box.height();
            QVERIFY2(size > lowest - 0.01 && size < highest + 0.01, qPrintable(word.text + QStringLiteral(" at %1").arg(size)));
        }
        QCOMPARE(texts.join(QLatin1Char(' ')), printed);
    }

    // The header keeps the period and situation of the fill whose rows it lists: after a period typed and
    // not refreshed, and after a situation change whose refresh was refused. The rows are read again, so a
    // fee changed since the fill is listed as it stands; a new listing replaces the open one.
    void headerOfTheFill()
    {
        addDecember();
        QVERIFY(openFilled());
        m_form->mebInicio()->setText(QStringLiteral("01/11/2026"));
        QString path = pressPrint(QStringLiteral("typed"));
        QVERIFY(!path.isEmpty());
        QStringList page = Pdf::lines(path, 1);
        QCOMPARE(lineWith(page, QStringLiteral("Período:")), QStringLiteral("Período: 01/12/2026 a 31/12/2026"));
        QVERIFY(lineWith(page, QStringLiteral("00005")).isEmpty());

        m_form->mebInicio()->setText(QStringLiteral("32/11/2026"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmbSit()->setCurrentIndex(1);  // "Quitado...", refused for the date
        settle();
        expectBox(0, MsgIcon::Information, Attention, frmCaixa::MensagemDataInicial);
        Database::run(QStringLiteral("UPDATE ASO SET valor_exame = 60 WHERE id = 2"));
        path = pressPrint(QStringLiteral("refused"));
        QVERIFY(!path.isEmpty());
        QCOMPARE(listings().size(), 1);
        page = Pdf::lines(path, 1);
        QCOMPARE(lineWith(page, QStringLiteral("Período:")), QStringLiteral("Período: 01/12/2026 a 31/12/2026"));
        QCOMPARE(lineWith(page, QStringLiteral("Fornecedor/Cliente:")),
                 QStringLiteral("Fornecedor/Cliente: Relatório de Exames Situação: Todos..."));
        QCOMPARE(lineWith(page, QStringLiteral("00002")), QStringLiteral("00002 05/12/2026 06/12/2026 BETA BRUNO LIMA Periódico 60,00"));
        QCOMPARE(lineWith(page, QStringLiteral("00001")), QStringLiteral("00001 01/12/2026 ALFA ANA SOUZA Admissional 100,00"));
        QCOMPARE(MessageBoxes::shown().size(), 1);
    }

    // Rows that cannot be read again are reported, not passed over with an empty listing.
    void rowsUnreadable()
    {
        addDecember();
        QVERIFY(openFilled());
        Database::run(QStringLiteral("DROP TABLE ASO_Tipos"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->toolbarButton(5)->trigger();
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().buttons, MsgButtons::Ok);
        QVERIFY(!MessageBoxes::last().text.isEmpty());
        QCOMPARE(listings().size(), 0);
    }

    // An empty fill prints nothing.
    void emptyBook()
    {
        QVERIFY(openFilled());
        MessageBoxes::answer(MsgResult::Ok);
        m_form->toolbarButton(5)->trigger();
        settle();
        expectBox(0, MsgIcon::Information, Attention, QStringLiteral("Não há nada para exibir!"));
        QCOMPARE(listings().size(), 0);
    }

    // The clinic renamed by the set-up wizard during the session: the status bar and the next listing of the
    // same session name it as it is saved now.
    void clinicRenamedByWizard()
    {
        addDecember();
        QVERIFY(openFilled());
        QPointer<frmCadastro_Inicial> wizard =
            qobject_cast<frmCadastro_Inicial *>(m_main->showChild(QStringLiteral("frmCadastro_Inicial")));
        QVERIFY(wizard);
        wizard->txtFields[2]->setText(QStringLiteral("Saúde Laboral Medicina do Trabalho"));
        wizard->txtFields[1]->setText(QStringLiteral("11.222.333/0001-81"));
        wizard->SalvarDados();
        settle();
        QVERIFY(wizard.isNull());
        const QString renamed = QStringLiteral("SAÚDE LABORAL MEDICINA DO TRABALHO");
        QCOMPARE(Session::instance().companyName(), renamed);
        QCOMPARE(m_main->panelText(4), renamed);

        const QString path = pressPrint(QStringLiteral("renamed"));
        QVERIFY(!path.isEmpty());
        const QStringList first = Pdf::lines(path, 1);
        QVERIFY2(!first.isEmpty() && simplified(first.first()) == renamed, qPrintable(first.join(QLatin1Char('\n'))));
        QVERIFY(!first.join(QLatin1Char('\n')).contains(QStringLiteral("CLÍNICA DE TESTE")));
    }
};

TALVORA_TEST_MAIN(TestCaixaListagem)
#include "tst_caixa_listagem.moc"
