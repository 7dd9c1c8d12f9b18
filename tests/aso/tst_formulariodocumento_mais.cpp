// The two "+" buttons of every document window: the client-company window shown, brought to the front and
// started on a new company; the employee window the same for an employee of the chosen company, refused
// without a company in the words of each window. The two windows are stand-ins recording what they are asked.

#include "aso/frmaso.h"
#include "common/boundchooser.h"
#include "common/formulariodocumento.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "registries/companies/companywindows.h"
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

namespace {

// The accents matter: OutroDocumento words its refusal without them, so a message taken from the
// wrong override would not match.
const QString NoCompany = QStringLiteral("Selecione uma empresa antes de cadastrar um funcionário!");

// The company and employee windows under their class names, recording what is called on them.
class Recorder : public QWidget
{
    Q_OBJECT

public:
    // One list shared by both windows, so it keeps the order of calls across instances and can be
    // read without holding a window. Being static it outlives a data row, which is why init clears
    // it.
    static inline QStringList calls;
    // Q_INVOKABLE puts the method in the meta-object, where a caller that holds a plain QWidget
    // can find it by name. Recorder never names itself, so the logged prefix also shows the name
    // given to it on opening.
    Q_INVOKABLE void cmdAdd_Click() { calls << objectName() + QStringLiteral(".cmdAdd_Click"); }
    Q_INVOKABLE void AtualizaComboEmpresa(qint32 code)
    {
        calls << objectName() + QStringLiteral(".AtualizaComboEmpresa(%1)").arg(code);
    }
};

// Another document window, whose refusal is worded its own way.
class OutroDocumento : public FormularioDocumento
{
public:
    // Set by the test in place of a company list. The data rows for this window give it blanks and
    // a code held as text.
    QVariant escolhida;

protected:
    QVariant empresaEscolhida() const override { return escolhida; }
    QString mensagemSemEmpresa() const override
    {
        return QStringLiteral("Selecione uma empresa antes de cadastrar um funcionario!");
    }
    QString tituloSemEmpresa() const override { return QStringLiteral("Atencao!"); }
};

// Delivers what a click left pending. Deferred deletions posted at this loop level are not handled
// by processEvents, so they are sent separately.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestFormularioDocumentoMais : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    QPointer<frmASO> m_form;

    frmASO *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmASO *>(MenuCommands::openWindow(QStringLiteral("frmASO"), MenuCommands::Show::Focus));
        return m_form;
    }

    // Null when the widget does not sit directly in an MDI frame, so a window opened loose would
    // fail the comparison with the active frame.
    QMdiSubWindow *frameOf(QWidget *w) const { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }

    static void pick(BoundChooser *list, const QVariant &code)
    {
        // The list is addressed by company code, not by position. Setting the index from code is
        // not a user's choice, so activated is emitted by hand for whatever listens to it.
        const int row = list->rowsModel()->find(code);
        QVERIFY2(row >= 0, qPrintable(code.toString()));
        list->setCurrentIndex(row);
        emit list->activated(row);
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        Recorder::calls.clear();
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
        // The real windows back under their names.
        registerCompanyWindows();
    }

    // The "+" buttons of a document window, with the company and employee windows recording what they are
    // asked: shown, brought to the front, then the calls in order. The employee "+" without a company is
    // refused, in the words of the window.
    void plusButtons_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QVariant>("company");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("title");

        QTest::newRow("ASO, company") << "frmASO" << "empresa" << QVariant() << "frmClientes"
                                      << QStringList{QStringLiteral("frmClientes.cmdAdd_Click")} << "" << "";
        // Beta has code 2. The company must reach the employee window before the new employee is
        // started, so the order of the two calls is part of the expectation.
        QTest::newRow("ASO, employee") << "frmASO" << "funcionario" << QVariant(Fixture::World::Beta) << "frmFuncionarios"
                                       << QStringList{QStringLiteral("frmFuncionarios.AtualizaComboEmpresa(2)"),
                                                      QStringLiteral("frmFuncionarios.cmdAdd_Click")}
                                       << "" << "";
        QTest::newRow("ASO, employee without a company")
            << "frmASO" << "funcionario" << QVariant() << "" << QStringList{} << NoCompany << "Atenção!";
        // Two blanks are a valid QVariant but still count as no company chosen.
        QTest::newRow("another document, its own refusal")
            << "outro" << "funcionario" << QVariant(QStringLiteral("  ")) << "" << QStringList{}
            << "Selecione uma empresa antes de cadastrar um funcionario!" << "Atencao!";
        // The code is held as the text "3" and has to arrive as the number 3.
        QTest::newRow("another document, employee") << "outro" << "funcionario" << QVariant(QStringLiteral("3")) << "frmFuncionarios"
                                                    << QStringList{QStringLiteral("frmFuncionarios.AtualizaComboEmpresa(3)"),
                                                                   QStringLiteral("frmFuncionarios.cmdAdd_Click")}
                                                    << "" << "";
    }
    void plusButtons()
    {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QVariant, company);
        QFETCH(QString, opens);
        QFETCH(QStringList, calls);
        QFETCH(QString, refusal);
        QFETCH(QString, title);
        for (const char *name : {"frmClientes", "frmFuncionarios"}) {
            // Takes the place of the real windows until cleanup registers them again. It has to
            // come before the click on "+", which looks the name up.
            WindowRegistry::registerWindow(QString::fromLatin1(name), []() -> QWidget * { return new Recorder; });
        }
        FormularioDocumento *form = nullptr;
        if (window == QLatin1String("frmASO")) {
            QVERIFY(openWindow());
            // The company list is disabled while browsing, so an addition is started before a
            // company is picked.
            m_form->cmdAdd()->click();
            if (company.isValid())
                pick(m_form->cboEmpresaSel(), company);
            form = m_form;
        } else {
            QVERIFY(openSession(m_main));
            auto *outro = new OutroDocumento;
            outro->setObjectName(QStringLiteral("frmOutroDocumento"));
            outro->escolhida = company;
            m_main->addChild(outro);
            form = outro;
        }
        QVERIFY(!form->cmdNovaEmpresa()->isHidden());
        QCOMPARE(form->cmdNovaEmpresa()->text(), QStringLiteral("+"));
        QCOMPARE(form->cmdNovaEmpresa()->toolTip(), QStringLiteral("Cadastrar Empresa"));
        QCOMPARE(form->cmdNovoFuncionario()->toolTip(), QStringLiteral("Cadastrar Funcionário"));
        // The answer is queued before the click that raises the box. The other rows queue none,
        // and must show no box at all.
        if (!refusal.isEmpty())
            MessageBoxes::answer(MsgResult::Ok);
        (button == QLatin1String("empresa") ? form->cmdNovaEmpresa() : form->cmdNovoFuncionario())->click();
        settle();
        // Compared before the refusal branch, so a refused click is also shown to have called
        // neither window.
        QCOMPARE(Recorder::calls, calls);
        if (!refusal.isEmpty()) {
            expectBox(0, MsgIcon::Exclamation, title, refusal);
            QVERIFY(!m_main->childWindow(QStringLiteral("frmFuncionarios")));
            return;
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QWidget *opened = m_main->childWindow(opens);
        QVERIFY(opened);
        // Finding the window among the children is not enough: its frame must also be the active
        // one, in front of the document that opened it.
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frameOf(opened));
    }
};

TALVORA_TEST_MAIN(TestFormularioDocumentoMais)
#include "tst_formulariodocumento_mais.moc"
