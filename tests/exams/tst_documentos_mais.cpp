// The two "+" buttons of the audiometry, visual-acuity, toxicology and work-accident windows, with the
// program's own company and employee windows: where each window puts them, their place in its tab order,
// their enabled state in each mode, the employee "+" refused without a company in the window's own words, and
// the company and employee windows opened adding.

#include "common/boundchooser.h"
#include "common/formulariodocumento.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "registries/companies/frmclientes.h"
#include "registries/companies/frmfuncionarios.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace talvora;
using namespace talvora::test;
using companytest::isAltering;
using companytest::isBrowsing;

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The control the Tab key reaches from `from`, as the focus chain gives it.
QWidget *nextTabStop(QWidget *from)
{
    QWidget *w = from->nextInFocusChain();
    while (w != from
           && !((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(from->window())))
        w = w->nextInFocusChain();
    return w;
}

QRect inWindow(QWidget *w, QWidget *window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

} // namespace

class TestDocumentosMais : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    QPointer<FormularioDocumento> m_form;

    FormularioDocumento *openWindow(const QString &name)
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<FormularioDocumento *>(MenuCommands::openWindow(name, MenuCommands::Show::Focus));
        settle();
        return m_form;
    }

    BoundChooser *chooser(const char *name) const { return m_form->findChild<BoundChooser *>(QString::fromLatin1(name)); }

    static QMdiSubWindow *frameOf(QWidget *w) { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }

    static void pick(BoundChooser *list, int code)
    {
        const int row = list->rowsModel()->find(code);
        QVERIFY2(row >= 0, qPrintable(QString::number(code)));
        list->setCurrentIndex(row);
        emit list->activated(row);
    }

    static void windows()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("audiometry") << "frmAudiometria";
        QTest::newRow("visual acuity") << "frmAcuidadeVisual";
        QTest::newRow("toxicology") << "frmExameToxicologico";
        QTest::newRow("work accident") << "frmAcidenteTrabalho";
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Fixture::buildWorld();
    }

    void cleanup()
    {
        closeSession();
        m_main = nullptr;
    }

    // Each "+" in its chooser's row, right beside it, on the side the window puts it, and overlapping
    // neither the chooser nor the other "+".
    void besideTheirChoosers_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("left");  // the "+" before the list; otherwise after it
        QTest::newRow("audiometry") << "frmAudiometria" << true;
        QTest::newRow("visual acuity") << "frmAcuidadeVisual" << true;
        QTest::newRow("toxicology") << "frmExameToxicologico" << false;
        QTest::newRow("work accident") << "frmAcidenteTrabalho" << false;
    }
    void besideTheirChoosers()
    {
        QFETCH(QString, window);
        QFETCH(bool, left);
        QVERIFY(openWindow(window));
        const std::pair<QPushButton *, const char *> pairs[] = {{m_form->cmdNovaEmpresa(), "cboEmpresaSel"},
                                                                {m_form->cmdNovoFuncionario(), "cboFuncionarioSel"}};
        for (const auto &[button, name] : pairs) {
            BoundChooser *list = chooser(name);
            QVERIFY(list);
            QVERIFY(button->isVisible());
            QCOMPARE(button->text(), QStringLiteral("+"));
            const QRect b = inWindow(button, m_form);
            const QRect c = inWindow(list, m_form);
            QVERIFY2(!b.intersects(c), name);
            QVERIFY2(b.center().y() >= c.top() && b.center().y() <= c.bottom(), name);
            const int gap = left ? c.left() - b.right() : b.left() - c.right();
            QVERIFY2(gap > 0 && gap <= 20, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(gap)));
        }
        QVERIFY(!inWindow(m_form->cmdNovaEmpresa(), m_form).intersects(inWindow(m_form->cmdNovoFuncionario(), m_form)));
    }

    // Tab from a control reaches the next one of the list.
    void tabOrder_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("audiometry: after the lists, employee then company")
            << "frmAudiometria"
            << QStringList{"cboFuncionarioSel", "cboEmpresaSel", "cmdNovoFuncionario", "cmdNovaEmpresa"};
        QTest::newRow("visual acuity: after the lists")
            << "frmAcuidadeVisual" << QStringList{"cboEmpresaSel", "cboFuncionarioSel", "cmdNovaEmpresa", "cmdNovoFuncionario"};
        QTest::newRow("toxicology: each after its chooser")
            << "frmExameToxicologico" << QStringList{"cboEmpresaSel", "cmdNovaEmpresa", "cboFuncionarioSel", "cmdNovoFuncionario", "mebDatas_0"};
        QTest::newRow("work accident: each after its chooser")
            << "frmAcidenteTrabalho" << QStringList{"cboEmpresaSel", "cmdNovaEmpresa", "cboFuncionarioSel", "cmdNovoFuncionario"};
    }
    void tabOrder()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, stops);
        QVERIFY(openWindow(window));
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        for (qsizetype i = 1; i < stops.size(); ++i) {
            auto *from = m_form->findChild<QWidget *>(stops.at(i - 1));
            QVERIFY2(from, qPrintable(stops.at(i - 1)));
            QCOMPARE(nextTabStop(from)->objectName(), stops.at(i));
        }
    }

    // Off while browsing, on while adding, off again after the addition is cancelled.
    void enabledByMode_data() { windows(); }
    void enabledByMode()
    {
        QFETCH(QString, window);
        QVERIFY(openWindow(window));
        QVERIFY(isBrowsing(m_form));
        QVERIFY(!m_form->cmdNovaEmpresa()->isEnabled());
        QVERIFY(!m_form->cmdNovoFuncionario()->isEnabled());
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        QVERIFY(m_form->cmdNovaEmpresa()->isEnabled());
        QVERIFY(m_form->cmdNovoFuncionario()->isEnabled());
        m_form->cmdAdd()->click();  // "&Cancelar"
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        QVERIFY(!m_form->cmdNovaEmpresa()->isEnabled());
        QVERIFY(!m_form->cmdNovoFuncionario()->isEnabled());
    }

    // Without a company the employee "+" says so, in the window's words, and opens nothing.
    void employeeRefusedWithoutACompany_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString accented = QStringLiteral("Selecione uma empresa antes de cadastrar um funcionário!");
        const QString plain = QStringLiteral("Selecione uma empresa antes de cadastrar um funcionario!");
        QTest::newRow("audiometry") << "frmAudiometria" << accented << "Atenção!";
        QTest::newRow("visual acuity") << "frmAcuidadeVisual" << accented << "Atenção!";
        QTest::newRow("toxicology") << "frmExameToxicologico" << plain << "Atencao!";
        QTest::newRow("work accident") << "frmAcidenteTrabalho" << plain << "Atencao!";
    }
    void employeeRefusedWithoutACompany()
    {
        QFETCH(QString, window);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QVERIFY(openWindow(window));
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        QCOMPARE(chooser("cboEmpresaSel")->currentIndex(), -1);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdNovoFuncionario()->click();
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Exclamation, title, text);
        QVERIFY(!m_main->childWindow(QStringLiteral("frmFuncionarios")));
        QVERIFY(isAltering(m_form));
    }

    // The company "+" opens the company window in front, adding a company (and only brings it back while
    // that addition is open); the employee "+" opens the employee window in front, adding an employee of the
    // company chosen here.
    void plusOpensTheWindowsAdding_data() { windows(); }
    void plusOpensTheWindowsAdding()
    {
        QFETCH(QString, window);
        QVERIFY(openWindow(window));
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));

        m_form->cmdNovaEmpresa()->click();
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        auto *clientes = qobject_cast<frmClientes *>(m_main->childWindow(QStringLiteral("frmClientes")));
        QVERIFY(clientes);
        QVERIFY(isAltering(clientes));
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frameOf(clientes));
        // "+" again while that company is being typed brings the window back as it is, the addition kept.
        clientes->txtFields(2)->setText(QStringLiteral("EMPRESA EM DIGITAÇÃO"));
        m_main->mdiArea()->setActiveSubWindow(frameOf(m_form));
        m_form->cmdNovaEmpresa()->click();
        settle();
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frameOf(clientes));
        QVERIFY(isAltering(clientes));
        QCOMPARE(clientes->txtFields(2)->text(), QStringLiteral("EMPRESA EM DIGITAÇÃO"));
        clientes->cmdAdd()->click();  // "&Cancelar"
        MessageBoxes::reset();
        frameOf(clientes)->close();
        settle();
        QVERIFY(!m_main->childWindow(QStringLiteral("frmClientes")));

        m_main->mdiArea()->setActiveSubWindow(frameOf(m_form));
        pick(chooser("cboEmpresaSel"), Fixture::World::Beta);
        m_form->cmdNovoFuncionario()->click();
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        auto *funcionarios = qobject_cast<frmFuncionarios *>(m_main->childWindow(QStringLiteral("frmFuncionarios")));
        QVERIFY(funcionarios);
        QVERIFY(isAltering(funcionarios));
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frameOf(funcionarios));
        QCOMPARE(funcionarios->cboEmpresa()->boundValue().toInt(), Fixture::World::Beta);
        // The document stays as it was: still adding, BETA chosen.
        QVERIFY(isAltering(m_form));
        QCOMPARE(chooser("cboEmpresaSel")->boundValue().toInt(), Fixture::World::Beta);
    }
};

TALVORA_TEST_MAIN(TestDocumentosMais)
#include "tst_documentos_mais.moc"
