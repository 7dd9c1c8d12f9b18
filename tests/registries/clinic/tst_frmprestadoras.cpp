// The provider register's own rules: an empty table and the delete guard over the exam catalogue.

#include "common/navigation.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "foundation/operatorpassword.h"
#include "registries/clinic/frmprestadoras.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "companyfixture.h"

using namespace talvora;
using namespace talvora::test;
using namespace companytest;

namespace {

const QString Table = QStringLiteral("Cadastro_Prestadoras");

// The provider need not exist: deleteGuard adds exams for providers 1 and 2 before any provider is
// stored.
void insertExam(int prestadora)
{
    Database::run(QStringLiteral("INSERT INTO Cadastro_Exames (Descricao, Prestadora) VALUES (?, ?)"),
                  {QStringLiteral("AUDIOMETRIA"), prestadora});
}

} // namespace

// Tests the window alone inside a Host, without the main window, on a session started by hand. The
// checks shared with the other company registers come from companytest; a test adds its rows
// through openWindow and then works with the buttons.
class TestFrmPrestadoras : public QObject
{
    Q_OBJECT

    Host m_host;
    QPointer<frmPrestadoras> m_form;

    // Inserts the providers before creating the window, so that it loads them when it opens. An
    // empty list opens it over an empty table.
    frmPrestadoras *openWindow(const QList<int> &codes)
    {
        for (const int code : codes)
            insertNamed(Table, code, QStringLiteral("LABORATÓRIO %1").arg(code));
        m_form = new frmPrestadoras;
        m_host.open(m_form.data());
        return m_form;
    }

    QLineEdit *txt(int index) const { return m_form->txtFields(index); }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        Navigation::setEnabler({});
    }

    // The session is set directly, with no login, and the table is filled afterwards by each test.
    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
    }

    void cleanup()
    {
        m_host.reset();
        // An answer left in the queue means that an expected box never appeared, which would
        // otherwise go unnoticed.
        QCOMPARE(MessageBoxes::pendingAnswers(), 0);
    }

    // No provider: Apagar reports that there is no row to check; the first provider saved gets code 1.
    void emptyTable()
    {
        openWindow({});
        QVERIFY(isBrowsing(m_form));
        // The country shows its default even though there is no row to read it from.
        QCOMPARE(txt(FormularioEmpresa::Pais)->text(), QStringLiteral("BRASIL"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::Critical, QString(), dataError(3021, QStringLiteral("Não há registro atual.")));
        QVERIFY(isBrowsing(m_form));

        m_form->cmdAdd()->click();
        fillRequired(m_form, QStringLiteral("LAB"));
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(storedCodes(Table), (QList<int>{1}));
        // Right after the save the code shows without padding; WriteFields, called below, fills
        // the boxes again and pads it to five digits.
        QCOMPARE(txt(FormularioEmpresa::Codigo)->text(), QStringLiteral("1"));
        m_form->WriteFields();
        QCOMPARE(txt(FormularioEmpresa::Codigo)->text(), QStringLiteral("00001"));
    }

    // A provider with an exam in the catalogue is kept; once the exam is gone it can be deleted, and
    // deleting the only provider leaves empty, disabled fields.
    void deleteGuard()
    {
        // Belongs to provider 2, so it must not hold back provider 1, neither now nor after
        // provider 1's own exam is removed.
        insertExam(2);  // another provider's exam
        insertExam(1);
        openWindow({1});
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::Exclamation, QStringLiteral("Atenção!"),
                  QStringLiteral("Não é possível excluir esta prestadora pois já existem exames cadastrados para ela!"));
        QCOMPARE(storedCodes(Table), (QList<int>{1}));

        Database::run(QStringLiteral("DELETE FROM Cadastro_Exames WHERE Prestadora = 1"));
        // With the exam gone the click gets as far as the question. No keeps the row, which shows
        // that nothing is deleted before the answer.
        MessageBoxes::answer(MsgResult::No);
        m_form->cmdDelete()->click();
        expectBox(MessageBoxes::last(), MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                  QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
        QCOMPARE(storedCodes(Table), (QList<int>{1}));

        // Two boxes follow in this order: the question takes Yes, the success message takes Ok.
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("Registro excluído com sucesso!"));
        QCOMPARE(storedCodes(Table), QList<int>{});
        QCOMPARE(txt(FormularioEmpresa::Fantasia)->text(), QString());
        QCOMPARE(txt(FormularioEmpresa::Pais)->text(), QStringLiteral("BRASIL"));
        QVERIFY(!txt(FormularioEmpresa::Fantasia)->isEnabled());
        // This differs from a window opened over an empty table, where Apagar could still be
        // clicked and reported the missing row.
        QVERIFY(!m_form->cmdDelete()->isEnabled());
    }

    // The code box keeps its place in the tab order here, and is still re-formatted when left.
    void codeBoxWhenLeft()
    {
        openWindow({1});
        QVERIFY(m_host.focusWindow());
        m_form->cmdUpdate()->click();
        // Up from the activity box reaches the code box, so the code is not skipped by the keys.
        QTest::keyClick(txt(FormularioEmpresa::Atividade), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), txt(FormularioEmpresa::Codigo));
        // Put in without padding, so that the "00001" below can only come from the formatting done
        // on leaving the box.
        txt(FormularioEmpresa::Codigo)->setText(QStringLiteral("1"));
        QTest::keyClick(txt(FormularioEmpresa::Codigo), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), txt(FormularioEmpresa::Atividade));
        QCOMPARE(txt(FormularioEmpresa::Codigo)->text(), QStringLiteral("00001"));
    }
};

TALVORA_TEST_MAIN(TestFrmPrestadoras)
#include "tst_frmprestadoras.moc"
