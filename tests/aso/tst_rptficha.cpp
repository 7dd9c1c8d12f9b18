// The clinical record print: its refusals in their order, the six physical-exam lines, the exam-kind marks, the
// place and date, the doctor's lines, the age, a second print into the open viewer, unexpected failures, and one
// whole page read back from its PDF.

#include "aso/frmaso.h"
#include "aso/rptficha.h"
#include "common/boundchooser.h"
#include "common/session.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/preview_crystal.h"
#include "support/logofile.h"
#include "support/letterheadfixture.h"
#include "support/pdfpages.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::test;

namespace {

const QString Atencao = QStringLiteral("Atenção");

// The six lines stand in the order of rptFicha::labelsExameFisico(), because examLines() collects
// the captions in that order and the lists are compared position by position. Spacing is part of
// the expectation: "(  X  )" in the MMII line and the blank at the end of the MMSS line must match
// the caption exactly. Only the comparisons with PDF text even it out, through words().
const QStringList NormalLines = {
    QStringLiteral("APARELHO LOCOMOTOR:   COLUNA TOTAL:    ( X ) Normal   (   ) Alterado"),
    QStringLiteral("MMSS:   ( X ) Normal   (   ) Alterado "),
    QStringLiteral("MMII:   (  X  ) Normal    (   ) Alterado"),
    QStringLiteral("SISTEMA NERVOSO:   EQUILÍBRIO:   ( X ) Normal    (   ) Alterado"),
    QStringLiteral("TREMOR:  (   ) Presente   ( X ) Ausente"),
    QStringLiteral("APARELHO CIRCULATÓRIO:   ( X ) Normal   (   ) Alterado"),
};
// Same order as NormalLines, so one index swaps one line between the lists. Index 4 runs the other
// way round: a ticked tremor box marks the first choice, "Presente", while in the other five lines
// a ticked box marks the second, "Alterado".
const QStringList AlteredLines = {
    QStringLiteral("APARELHO LOCOMOTOR:   COLUNA TOTAL:   (   ) Normal   ( X ) Alterado"),
    QStringLiteral("MMSS:   (   ) Normal   ( X ) Alterado"),
    QStringLiteral("MMII:   (   ) Normal   ( X ) Alterado"),
    QStringLiteral("SISTEMA NERVOSO:   EQUILÍBRIO:   (   ) Normal   ( X ) Alterado"),
    QStringLiteral("TREMOR:  ( X ) Presente   (   ) Ausente"),
    QStringLiteral("APARELHO CIRCULATÓRIO:   (   ) Normal   ( X ) Alterado"),
};
// Expected whenever the seventh box is ticked, whatever the other six hold: both choices of every
// line stay empty, so the page can be filled in by hand.
const QStringList BlankLines = {
    QStringLiteral("APARELHO LOCOMOTOR:   COLUNA TOTAL:   (   ) Normal   (   ) Alterado"),
    QStringLiteral("MMSS:   (   ) Normal   (   ) Alterado"),
    QStringLiteral("MMII:   (   ) Normal   (   ) Alterado"),
    QStringLiteral("SISTEMA NERVOSO:   EQUILÍBRIO:   (   ) Normal   (   ) Alterado"),
    QStringLiteral("TREMOR:  (   ) Presente   (   ) Ausente"),
    QStringLiteral("APARELHO CIRCULATÓRIO:   (   ) Normal   (   ) Alterado"),
};

// Stores one ASO row made of defaults that `more` can replace or extend. Keys are compared with
// their case, so an override has to use the spelling below: "MMSS" replaces the default, while
// "mmss" would be added beside it.
void addCertificate(int id, const QVariantMap &more = {})
{
    // Several defaults differ on purpose from the clinic's data, so that a text taken from the
    // wrong source shows up: the place is SOROCABA while the clinic is in CAMPINAS, and the CRM
    // here is "CRM-2" while the tests that look at lblCRM give the doctor's register another
    // value.
    QVariantMap row{
        {QStringLiteral("id"), id},
        {QStringLiteral("codigo_medico"), 2},
        {QStringLiteral("empresa_codigo"), 1},
        {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")},
        {QStringLiteral("empresa_cnpj"), QStringLiteral("01.222.333/0001-44")},
        {QStringLiteral("funcionario_codigo"), 3},
        {QStringLiteral("funcionario_nome"), QStringLiteral("CARLA DIAS")},
        {QStringLiteral("documento"), QStringLiteral("123.456.789-00")},
        {QStringLiteral("nascimento"), QDate(1990, 3, 15)},
        {QStringLiteral("setor"), QStringLiteral("PRODUÇÃO")},
        {QStringLiteral("funcao"), QStringLiteral("OPERADORA")},
        {QStringLiteral("tipo_exame"), 0},
        {QStringLiteral("data_exame"), QDate(2024, 3, 5)},
        {QStringLiteral("local"), QStringLiteral("SOROCABA")},
        {QStringLiteral("apto"), 1},
        {QStringLiteral("Resultado_Branco"), 0},
        {QStringLiteral("med_coordenador"), QStringLiteral("DRA. BEATRIZ")},
        {QStringLiteral("med_coordenador_crm"), QStringLiteral("CRM-2")},
    };
    // The findings as a save stores them: every box clear, "Deixar em Branco" too.
    for (const char *finding : {"coluna", "MMSS", "MMII", "equilibrio", "tremor", "circulatorio", "exame_branco"})
        row.insert(QString::fromLatin1(finding), QStringLiteral("0"));
    // Runs after the defaults and the findings, since insert() replaces the value of an existing
    // key. In the opposite order the defaults would win over the caller.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    Fixture::insertRow(QStringLiteral("ASO"), row);
}

// Reads a caption from the report in memory, without going through a PDF. A missing report or
// label comes back as a readable marker instead of a null access, so the QCOMPARE that called it
// fails and names the cause. The element's visibility is not looked at: a hidden label gives its
// caption too.
QString caption(const QString &label)
{
    rptFicha *report = rptFicha::current();
    if (!report)
        return QStringLiteral("<no report>");
    // Section1 is searched first, so a name present in both sections gives the one from Section1.
    for (const char *section : {"Section1", "Section2"})
        if (const ReportElement *e = report->element(QString::fromLatin1(section), label))
            return e->caption;
    return QStringLiteral("<no label %1>").arg(label);
}

// Always gives one entry per physical-exam label. A label that is not found leaves its marker in
// its place, so the later lines keep their index and only the wrong one differs.
QStringList examLines()
{
    QStringList out;
    for (const QString &label : rptFicha::labelsExameFisico())
        out << caption(label);
    return out;
}

// The printed words of a text, as pdftotext splits them.
QString words(const QString &text)
{
    // Trims the ends and turns each run of blanks into one space: "MMSS:   ( X ) Normal   (   )
    // Alterado " becomes "MMSS: ( X ) Normal ( ) Alterado", the same form as PDF words joined with
    // single spaces.
    return text.simplified();
}

} // namespace

// Each test follows the same path: init() builds a new database, the test stores its certificate
// and its changes to the clinic or doctor, openWindow() shows the record, and print() presses the
// button. The result is then read either from rptFicha::current() through caption() or from the
// words of a written PDF. Rows have to be stored before openWindow(), because the tests expect the
// window to open on them.
class TestRptFicha : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // A QPointer becomes null by itself when the window is destroyed, so closing the session
    // between tests leaves no dangling pointer here.
    QPointer<frmASO> m_form;
    // One directory serves the whole run and is removed with the test object. Files written under
    // the same name by several data rows, such as "timbre.pdf", share one path.
    QTemporaryDir m_out;

    // Gives null when the session does not open or the window is not a frmASO, so callers wrap it
    // in QVERIFY before touching m_form. It also has to come before print() and previews(), which
    // use m_form and m_main without checking them.
    frmASO *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmASO *>(MenuCommands::openWindow(QStringLiteral("frmASO"), MenuCommands::Show::Focus));
        return m_form;
    }

    // Searches all levels below the main window, so a viewer is found wherever it is nested there.
    QList<Preview_Crystal *> previews() const { return m_main->findChildren<Preview_Crystal *>(); }

    // The update has no WHERE and so reaches every settings row. The path is bound as a parameter,
    // which spares any quoting of the characters in it.
    void setLogo(const QVariant &path) { Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = ?"), {path}); }

    // Prints with the window as it stands; the viewer that opened, if any.
    Preview_Crystal *print()
    {
        // The viewers are counted right after the click, so the print has to finish within it. A
        // viewer left open by an earlier print is returned as well: a non-null result alone does
        // not prove that this click opened one.
        m_form->cmdFicha_Clinica()->click();
        const QList<Preview_Crystal *> shown = previews();
        return shown.isEmpty() ? nullptr : shown.first();
    }

    QString writePdf(Preview_Crystal *preview, const QString &name)
    {
        const QString path = m_out.filePath(name + QStringLiteral(".pdf"));
        // A failed write gives an empty string instead of a path to a file that is not there;
        // callers check isEmpty() before they read the PDF. The name "ficha" gives "ficha.pdf" in
        // the temporary directory.
        return preview->CRViewer->writePdf(path) ? path : QString();
    }

    // The words inside an element's area, on page 1, in reading order.
    static QStringList printedIn(const QList<Pdf::Word> &words, const QString &sectionName, const QString &name)
    {
        // The area comes from the report's layout and not from the open report, so a text that was
        // printed away from its place in the layout is not found.
        return Pdf::printedIn(words, rptFicha::layout(), sectionName, name);
    }

    // Sets the seven exam boxes as a stored row could leave them, without the window's own rules between them.
    void setExamBoxes(const QList<int> &ticked)
    {
        // Goes through all seven boxes and not just the listed ones, so boxes the window had
        // ticked from the record are cleared. 0 to 5 are the findings in the order of the exam
        // lines, 6 is the blank box.
        for (int i = 0; i < 7; ++i) {
            // The blocker lives for one pass of the loop and silences that box while it changes.
            // Otherwise the window's handlers could react and alter other boxes, and a mixture
            // such as {0, 2, 4, 6} might not survive until the print.
            const QSignalBlocker blocker(m_form->chkExame(i));
            m_form->chkExame(i)->setChecked(ticked.contains(i));
        }
    }

private slots:
    // Rows added here are Qt Test's global data: every test function runs once for each of them,
    // multiplied by its own rows. The six refusals, for example, run six times per engine.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        // QTemporaryDir reports a failed creation only through isValid(). Without this check the
        // failure would surface later, as logos and PDFs that cannot be written.
        QVERIFY(m_out.isValid());
    }

    // Runs before every data row. The report and the session are reached through static calls and
    // would outlive a test, so they are put back first; the database follows, and the UPDATE needs
    // the clinic row that createStartingDatabase() leaves.
    void init()
    {
        resetSeams();
        rptFicha::release();
        // The age is counted up to this day, so without a fixed clock the expected "36 anos" would
        // change with the calendar.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        // These are the values the letterhead and the place line are compared with in the tests
        // below. For example, the two telephones are expected as "(19) 3333-4444 | (19)
        // 99999-8888".
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET cidade = 'CAMPINAS', UF = 'SP', Nome_Fantasia = 'SAÚDE TOTAL', "
                                     "Endereco = 'RUA A, 10', Email = 'contato@clinica.com.br', "
                                     "Telefone = '(19) 3333-4444', Celular = '(19) 99999-8888'"));
        Fixture::buildWorld();
    }

    // Runs after failed tests too. The main window goes with the session, so its pointer is
    // cleared at once, and the report is released so that the next test's current() starts out
    // empty.
    void cleanup()
    {
        closeSession();
        m_main = nullptr;
        rptFicha::release();
    }

    // Each refusal shows its one message, shows no report and leaves the window in its mode; the mode is
    // looked at before the logo file and before the database.
    void refusals_data()
    {
        // The situation is a set of words that the test looks for inside the string, so "missing
        // logo, empty" switches on both conditions in one row.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString salvar = QStringLiteral("Você precisa salvar antes de imprimir!");
        const QString logo = QStringLiteral("O arquivo da logomarca não foi encontrado!\n Verifique no menu Utilitários - "
                                            "Configuração se o local da logomarca está correto.");
        const QString cadastrar = QStringLiteral("Você precisa cadastrar os dados para imprimir!");
        // Three obstacles at once: the window is adding, the logo file is missing and the settings
        // table is dropped. Expecting only the "salvar" message proves that the mode is looked at
        // before the other two.
        QTest::newRow("adding, a missing logo and no settings table")
            << "adding" << int(MsgIcon::Information) << Atencao << salvar;
        QTest::newRow("editing") << "editing" << int(MsgIcon::Information) << Atencao << salvar;
        QTest::newRow("missing logo") << "missing logo" << int(MsgIcon::Information) << Atencao << logo;
        // With both faults present the logo message has to win, which fixes its place ahead of the
        // check for records.
        QTest::newRow("missing logo before the empty table") << "missing logo, empty" << int(MsgIcon::Information)
                                                             << Atencao << logo;
        QTest::newRow("empty table") << "empty" << int(MsgIcon::None) << QString() << cadastrar;
        // The "%1" is filled in by the test, because the path of the logo lies in a temporary
        // directory unknown to this table.
        QTest::newRow("unreadable logo") << "unreadable logo" << int(MsgIcon::Critical) << QStringLiteral("Erro")
                                         << QStringLiteral("Não foi possível carregar a logomarca:\n%1");
    }

    void refusals()
    {
        QFETCH(QString, situation);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, text);
        if (!situation.contains(QLatin1String("empty")))
            addCertificate(7);
        QString expected = text;
        if (situation.contains(QLatin1String("missing logo")) || situation == QLatin1String("adding"))
            setLogo(logoFile(m_out.path(), QStringLiteral("missing")));
        if (situation == QLatin1String("unreadable logo")) {
            const QString path = logoFile(m_out.path(), QStringLiteral("text"));
            QVERIFY(!path.isEmpty());
            setLogo(path);
            expected = text.arg(path);
        }
        QVERIFY(openWindow());
        if (situation == QLatin1String("adding")) {
            m_form->cmdAdd()->click();
            QCOMPARE(m_form->modo(), FormularioCadastro::Modo::ModoInclusao);
            // Dropped only after the window has opened and gone into adding, so that those steps
            // still find the table. From here on, a print that read the settings would fail with a
            // different box.
            Database::run(QStringLiteral("DROP TABLE Utilitarios"));
        }
        if (situation == QLatin1String("editing")) {
            m_form->cmdUpdate()->click();
            QCOMPARE(m_form->modo(), FormularioCadastro::Modo::ModoEdicao);
        }
        const FormularioCadastro::Modo mode = m_form->modo();
        // Clears what opening the window or changing its mode may have shown, so that the count of
        // one and the box at index 0 belong to the print alone.
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!print());
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon(icon), title, expected);
        QCOMPARE(m_form->modo(), mode);
        QVERIFY(!rptFicha::current());
    }

    // An unexpected failure is a data error: no report, and the window keeps its mode and record.
    void unexpectedFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("the certificate deleted meanwhile") << "deleted";
        QTest::newRow("the doctor register unreadable") << "doctors";
    }

    void unexpectedFailures()
    {
        QFETCH(QString, failure);
        addCertificate(7);
        QVERIFY(openWindow());
        // The row or the table goes away after the window has loaded its record, so the window
        // still shows certificate 7 and only the print meets the change.
        if (failure == QLatin1String("deleted"))
            Database::run(QStringLiteral("DELETE FROM ASO WHERE id = 7"));
        else
            Database::run(QStringLiteral("DROP TABLE Cadastro_Medicos"));
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!print());
        QCOMPARE(MessageBoxes::shown().size(), 1);
        // The deleted certificate has a fixed error number and text to compare. For the dropped
        // table only the critical icon is required, and the wording is left open.
        if (failure == QLatin1String("deleted"))
            expectBox(0, MsgIcon::Critical, QString(), companytest::dataError(3021, QStringLiteral("Não há registro atual.")));
        else
            QCOMPARE(MessageBoxes::shown().first().icon, MsgIcon::Critical);
        QVERIFY(!rptFicha::current());
        QCOMPARE(m_form->modo(), FormularioCadastro::Modo::ModoConsulta);
        QCOMPARE(m_form->recordset()->value(QStringLiteral("id")).toInt(), 7);
    }

    // The three texts of each of the six lines, chosen from the seven boxes as the window shows them.
    void physicalExamLines_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("every finding clear") << QList<int>{} << NormalLines;
        QTest::newRow("every finding ticked") << QList<int>{0, 1, 2, 3, 4, 5} << AlteredLines;
        QTest::newRow("blank alone") << QList<int>{6} << BlankLines;
        QTest::newRow("blank wins over ticked findings") << QList<int>{0, 2, 4, 6} << BlankLines;
        QStringList tremor = NormalLines;
        // Index 4 is the tremor line, so the expected list is five normal lines plus "( X )
        // Presente". The row below does the same with indexes 1, 3 and 5.
        tremor[4] = AlteredLines[4];
        QTest::newRow("tremor ticked: present") << QList<int>{4} << tremor;
        QStringList some = NormalLines;
        some[1] = AlteredLines[1];
        some[3] = AlteredLines[3];
        some[5] = AlteredLines[5];
        QTest::newRow("limbs, balance and circulation") << QList<int>{1, 3, 5} << some;
    }

    void physicalExamLines()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QStringList, expected);
        addCertificate(7);
        QVERIFY(openWindow());
        // The stored row keeps every finding at "0" and only the boxes on screen change. The
        // altered lines can therefore come only from the window, not from the table.
        setExamBoxes(ticked);
        QVERIFY(print());
        QCOMPARE(examLines(), expected);
    }

    // Of the six pairs exactly one "( X )" prints, the stored kind's; a kind outside the six marks none.
    void examKind_data()
    {
        // A QVariant column instead of an int, so that the last row can hold no value at all.
        QTest::addColumn<QVariant>("tipo");
        QTest::addColumn<QString>("pair");
        QTest::newRow("admissional") << QVariant(0) << "Admissional";
        QTest::newRow("mudança de função") << QVariant(1) << "Mudanca";
        QTest::newRow("demissional") << QVariant(2) << "Demissional";
        QTest::newRow("retorno") << QVariant(3) << "Retorno";
        QTest::newRow("periódico") << QVariant(4) << "Periodico";
        QTest::newRow("outros") << QVariant(5) << "Outros";
        QTest::newRow("outside the six") << QVariant(9) << QString();
        QTest::newRow("none stored") << QVariant() << QString();
    }

    void examKind()
    {
        QFETCH(QVariant, tipo);
        QFETCH(QString, pair);
        addCertificate(7, {{QStringLiteral("tipo_exame"), tipo}});
        QVERIFY(openWindow());
        QVERIFY(print());
        rptFicha *report = rptFicha::current();
        QVERIFY(report);
        QStringList marked;
        // Each kind has two labels in the same area, for example lblMudanca_Sim with the mark and
        // lblMudanca_Nao without it. If both were visible they would print over each other, and if
        // neither were the kind would vanish, hence the check that exactly one is shown.
        for (const char *kind : {"Admissional", "Mudanca", "Demissional", "Retorno", "Periodico", "Outros"}) {
            const ReportElement *sim = report->element(QStringLiteral("Section1"), QStringLiteral("lbl%1_Sim").arg(QLatin1String(kind)));
            const ReportElement *nao = report->element(QStringLiteral("Section1"), QStringLiteral("lbl%1_Nao").arg(QLatin1String(kind)));
            QVERIFY(sim && nao);
            QVERIFY(sim->visible != nao->visible);
            QCOMPARE(sim->area, nao->area);
            if (sim->visible)
                marked << QString::fromLatin1(kind);
        }
        // An empty pair means that no kind is marked; the loop has then already shown that all six
        // unmarked labels are visible.
        QCOMPARE(marked, pair.isEmpty() ? QStringList{} : QStringList{pair});
    }

    // The place is always the clinic's city, whatever the certificate's own place says; the date is the exam's.
    void placeAndDate_data()
    {
        QTest::addColumn<QVariant>("local");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QString>("expected");
        // The date is printed day first: QDate(2024, 3, 5) becomes 05/03/2024. When the exam has
        // no date, the comma and the blank after the city remain, as in "CAMPINAS, ".
        QTest::newRow("a place of its own") << QVariant(QStringLiteral("SOROCABA")) << QVariant(QDate(2024, 3, 5))
                                            << QStringLiteral("CAMPINAS, 05/03/2024");
        QTest::newRow("no place") << QVariant() << QVariant(QDate(2026, 12, 1)) << QStringLiteral("CAMPINAS, 01/12/2026");
        QTest::newRow("no exam date") << QVariant(QStringLiteral("SOROCABA")) << QVariant() << QStringLiteral("CAMPINAS, ");
    }

    void placeAndDate()
    {
        QFETCH(QVariant, local);
        QFETCH(QVariant, data);
        QFETCH(QString, expected);
        addCertificate(7, {{QStringLiteral("local"), local}, {QStringLiteral("data_exame"), data}});
        QVERIFY(openWindow());
        QVERIFY(print());
        QCOMPARE(caption(QStringLiteral("lblLocal")), expected);
    }

    // The examining doctor by name, and the CRM from the register; an empty or missing CRM leaves "CRM - ".
    void doctor_data()
    {
        QTest::addColumn<QVariant>("crm");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with CRM") << QVariant(QStringLiteral("12345-SP")) << QStringLiteral("CRM - 12345-SP");
        QTest::newRow("empty CRM") << QVariant(QString()) << QStringLiteral("CRM - ");
        QTest::newRow("Null CRM") << QVariant() << QStringLiteral("CRM - ");
    }

    void doctor()
    {
        QFETCH(QVariant, crm);
        QFETCH(QString, expected);
        // The doctor with code 2 is the one the default certificate names. The certificate's own
        // "CRM-2" matches none of the expected texts, so a print that took the CRM from there
        // would fail, and so would one that added the CPF.
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET CRM = ?, cpf_medico = '111.222.333-44' WHERE CodMedico = 2"),
                      {crm});
        addCertificate(7);
        QVERIFY(openWindow());
        QVERIFY(print());
        QCOMPARE(caption(QStringLiteral("lblMedico")), QStringLiteral("DRA. BEATRIZ"));
        QCOMPARE(caption(QStringLiteral("lblCRM")), expected);
    }

    // The age as the window shows it; no birth date leaves it empty.
    void age_data()
    {
        QTest::addColumn<QVariant>("nascimento");
        QTest::addColumn<QString>("expected");
        // On the fixed day, 17/12/2026, the birthday in March has passed: 2026 - 1990 = 36. On the
        // exam date, 05/03/2024, it would be 33, so the row also shows that the age is not counted
        // up to the exam.
        QTest::newRow("born 15/03/1990") << QVariant(QDate(1990, 3, 15)) << QStringLiteral("36 anos");
        QTest::newRow("no birth date") << QVariant() << QString();
    }

    void age()
    {
        QFETCH(QVariant, nascimento);
        QFETCH(QString, expected);
        addCertificate(7, {{QStringLiteral("nascimento"), nascimento}});
        QVERIFY(openWindow());
        QVERIFY(print());
        QCOMPARE(caption(QStringLiteral("Label6")), expected);
    }

    // A second print while the first viewer is open shows the new record there, every line set again.
    void secondPrintIntoTheOpenViewer()
    {
        // Reading the PDF back needs the poppler tools. Where they are absent the test is skipped
        // with the reason given, instead of failing.
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        // Record 7 differs from record 8 in the spine and tremor findings, the name, the date and
        // the kind. Anything the second print failed to set again would keep a value from here and
        // show up below.
        addCertificate(7, {{QStringLiteral("coluna"), QStringLiteral("1")}, {QStringLiteral("tremor"), QStringLiteral("1")},
                           {QStringLiteral("data_exame"), QDate(2024, 1, 10)}, {QStringLiteral("tipo_exame"), 2}});
        addCertificate(8, {{QStringLiteral("funcionario_nome"), QStringLiteral("ANA SOUZA")},
                           {QStringLiteral("data_exame"), QDate(2024, 2, 20)}, {QStringLiteral("tipo_exame"), 4}});
        QVERIFY(openWindow());
        QCOMPARE(m_form->recordset()->value(QStringLiteral("id")).toInt(), 7);
        Preview_Crystal *first = print();
        QVERIFY(first);
        QCOMPARE(caption(QStringLiteral("Label2")), AlteredLines[0]);

        m_form->recordset()->moveNext();
        QCOMPARE(m_form->recordset()->value(QStringLiteral("id")).toInt(), 8);
        Preview_Crystal *second = print();
        // The same pointer and a count of one prove together that the open viewer was reused:
        // print() returns the first viewer found, so the pointer alone would not rule out a second
        // one.
        QCOMPARE(second, first);
        QCOMPARE(previews().size(), 1);
        QCOMPARE(examLines(), NormalLines);

        const QString pdf = writePdf(second, QStringLiteral("segunda"));
        QVERIFY(!pdf.isEmpty());
        const QList<Pdf::Word> w = Pdf::words(pdf);
        QCOMPARE(printedIn(w, QStringLiteral("Section1"), QStringLiteral("Text2")).join(' '), QStringLiteral("ANA SOUZA"));
        // The first employee's name may not appear anywhere on the page, not only in the name's
        // own area.
        QVERIFY(Pdf::find(w, QStringLiteral("CARLA")).isEmpty());
        QCOMPARE(printedIn(w, QStringLiteral("Section1"), QStringLiteral("Label2")).join(' '), words(NormalLines[0]));
        QCOMPARE(printedIn(w, QStringLiteral("Section1"), QStringLiteral("Label29")).join(' '), words(NormalLines[4]));
        QCOMPARE(printedIn(w, QStringLiteral("Section1"), QStringLiteral("lblPeriodico_Sim")).join(' '),
                 QStringLiteral("( X ) Periódico"));
        QCOMPARE(printedIn(w, QStringLiteral("Section1"), QStringLiteral("lblDemissional_Nao")).join(' '),
                 QStringLiteral("( ) Demissional"));
        QCOMPARE(printedIn(w, QStringLiteral("Section1"), QStringLiteral("lblLocal")).join(' '),
                 QStringLiteral("CAMPINAS, 20/02/2024"));
    }

    // One whole page, read back from its PDF: the key texts where the layout puts them, long texts cut at
    // their boxes, the hidden birth date and caption absent.
    void fullPage()
    {
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET CRM = '12345-SP' WHERE CodMedico = 2"));
        // Only the facts this page checks are set. MMSS is the single altered finding, so Label19
        // must differ from the other five exam lines. The two texts with line breaks are longer
        // than their boxes, to bring out the cut.
        addCertificate(7, {
                              {QStringLiteral("tipo_exame"), 1},
                              {QStringLiteral("peso"), QStringLiteral("70 kg")},
                              {QStringLiteral("altura"), QStringLiteral("1,65 m")},
                              {QStringLiteral("PA"), QStringLiteral("12x8")},
                              {QStringLiteral("FC"), QStringLiteral("72 bpm")},
                              {QStringLiteral("segmento_cefalico"), QStringLiteral("SEM ALTERAÇÕES")},
                              {QStringLiteral("pulmao"), QStringLiteral("MURMÚRIO PRESENTE")},
                              {QStringLiteral("coracao"), QStringLiteral("RITMO REGULAR")},
                              {QStringLiteral("abdomen"), QStringLiteral("FLÁCIDO")},
                              {QStringLiteral("MMSS"), QStringLiteral("1")},
                              {QStringLiteral("historia_ocupacional"),
                               QStringLiteral("LINHA UM\nLINHA DOIS\nLINHA TRES\nLINHA QUATRO\nLINHA CINCO\nLINHA SEIS")},
                              {QStringLiteral("conclusao"), QStringLiteral("APTA UM\nAPTA DOIS\nAPTA TRES\nAPTA QUATRO")},
                          });
        QVERIFY(openWindow());
        Preview_Crystal *preview = print();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("ASO - Atestado de Saúde Ocupacional"));
        const QString pdf = writePdf(preview, QStringLiteral("ficha"));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(Pdf::pageCount(pdf), 1);
        const QSizeF size = Pdf::pageSize(pdf);
        // A4 in points: 210 mm / 25.4 x 72 = 595.3 and 297 mm / 25.4 x 72 = 841.9, with less than
        // one point of tolerance for rounding.
        QVERIFY(qAbs(size.width() - 595.3) < 1 && qAbs(size.height() - 841.9) < 1);
        const QList<Pdf::Word> w = Pdf::words(pdf);

        // Joins the words with single spaces, so line breaks inside an area disappear: "LINHA UM"
        // above "LINHA DOIS" is compared as "LINHA UM LINHA DOIS".
        const auto in = [&](const char *section, const char *name) {
            return printedIn(w, QString::fromLatin1(section), QString::fromLatin1(name)).join(QLatin1Char(' '));
        };
        QCOMPARE(in("Section4", "Label1"), QStringLiteral("FICHA CLÍNICA"));
        QCOMPARE(in("Section2", "lblEmpresa"), QStringLiteral("CLÍNICA DE TESTE"));
        QCOMPARE(in("Section2", "lblCNPJ"), QStringLiteral("CNPJ: 11.222.333/0001-81"));
        QCOMPARE(in("Section2", "Label4"), QStringLiteral("SAÚDE TOTAL"));
        QCOMPARE(in("Section2", "lblTelefones"), QStringLiteral("(19) 3333-4444 | (19) 99999-8888"));
        QCOMPARE(in("Section2", "lblEmail"), QStringLiteral("contato@clinica.com.br"));
        QCOMPARE(in("Section2", "lblEndereco"), QStringLiteral("RUA A, 10"));
        QCOMPARE(in("Section1", "Label8"), QStringLiteral("Empresa:"));
        QCOMPARE(in("Section1", "Text1"), QStringLiteral("ALFA LTDA"));
        QCOMPARE(in("Section1", "Text2"), QStringLiteral("CARLA DIAS"));
        QCOMPARE(in("Section1", "Label6"), QStringLiteral("36 anos"));
        QCOMPARE(in("Section1", "Label11"), QStringLiteral("Nº RG/ CTPS:"));
        QCOMPARE(in("Section1", "Text4"), QStringLiteral("123.456.789-00"));
        QCOMPARE(in("Section1", "Text5"), QStringLiteral("PRODUÇÃO"));
        QCOMPARE(in("Section1", "Text6"), QStringLiteral("OPERADORA"));
        // Text23 and Text24 show the coordinating doctor as stored in the certificate, hence
        // "CRM-2". Further down, lblCRM shows the register's 12345-SP for the examining doctor.
        QCOMPARE(in("Section1", "Text23"), QStringLiteral("DRA. BEATRIZ"));
        QCOMPARE(in("Section1", "Text24"), QStringLiteral("CRM-2"));
        QCOMPARE(in("Section1", "lblMudanca_Sim"), QStringLiteral("( X ) Mudança de Função"));
        QCOMPARE(in("Section1", "lblRetorno_Nao"), QStringLiteral("( ) Retorno Trabalho"));
        QCOMPARE(in("Section1", "Label14"), QStringLiteral("ANAMNESE CLÍNICA"));
        QCOMPARE(in("Section1", "Text7"), QStringLiteral("70 kg"));
        QCOMPARE(in("Section1", "Text10"), QStringLiteral("72 bpm"));
        // Six lines have no room even in the smallest size, which holds four: the fourth ends in an ellipsis
        // rather than the last two being lost unseen.
        QCOMPARE(in("Section1", "Text11"), QStringLiteral("LINHA UM LINHA DOIS LINHA TRES LINHA QUATRO…"));
        QCOMPARE(in("Section1", "Text12"), QStringLiteral("SEM ALTERAÇÕES"));
        QCOMPARE(in("Section1", "Text15"), QStringLiteral("FLÁCIDO"));
        QCOMPARE(in("Section1", "Label2"), words(NormalLines[0]));
        QCOMPARE(in("Section1", "Label19"), words(AlteredLines[1]));
        QCOMPARE(in("Section1", "Label28"), words(NormalLines[2]));
        QCOMPARE(in("Section1", "Label25"), words(NormalLines[3]));
        QCOMPARE(in("Section1", "Label29"), words(NormalLines[4]));
        QCOMPARE(in("Section1", "Label26"), words(NormalLines[5]));
        // Four lines were stored and three fit, so the ellipsis follows the third.
        QCOMPARE(in("Section1", "Text16"), QStringLiteral("APTA UM APTA DOIS APTA TRES…"));
        QCOMPARE(in("Section1", "lblLocal"), QStringLiteral("CAMPINAS, 05/03/2024"));
        QCOMPARE(in("Section1", "Label24"), QStringLiteral("Local e data"));
        QCOMPARE(in("Section1", "Label27"), QStringLiteral("Assinatura do Funcionário(a)"));
        QCOMPARE(in("Section1", "lblMedico"), QStringLiteral("DRA. BEATRIZ"));
        QCOMPARE(in("Section1", "lblCRM"), QStringLiteral("CRM - 12345-SP"));
        // The search is for whole words. "QUATRO…" does stand in Text11, but a bare "QUATRO" would
        // mean that a fourth line was printed without its ellipsis. Likewise "TRES…" occurs once,
        // in Text16, since the third line of Text11 is not the last one there.
        QVERIFY(Pdf::find(w, QStringLiteral("QUATRO")).isEmpty());
        QVERIFY(Pdf::find(w, QStringLiteral("TRES…")).size() == 1);
        QVERIFY(Pdf::find(w, QStringLiteral("15/03/1990")).isEmpty());
        QVERIFY(Pdf::find(w, QStringLiteral("Medicina")).isEmpty());
        QVERIFY(Pdf::find(w, QStringLiteral("SOROCABA")).isEmpty());
        const QStringList fonts = Pdf::fonts(pdf);
        // Looks for the name inside the joined list, because an embedded subset usually carries a
        // prefix before the font's name.
        QVERIFY2(fonts.join(QLatin1Char(' ')).contains(QStringLiteral("LiberationSans-Bold")), qPrintable(fonts.join(' ')));
    }

    // A clinic's own letterhead: long names and address, a telephone without a mobile, a doctor with a long
    // name and the logo of the size the set-up wizard recommends, every fact of it printed whole.
    void letterhead_data() { Letterhead::addClinics(); }
    void letterhead()
    {
        QFETCH(Letterhead::Clinic, clinic);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        // Stores the clinic and doctor 2 before the certificate is added. That row still says
        // "DRA. BEATRIZ", so finding clinic.medico in lblMedico shows that the examining doctor's
        // name does not come from the certificate's coordinator field.
        Letterhead::storeClinic(clinic, 2);
        setLogo(Letterhead::recommendedLogo(m_out.path()));
        addCertificate(7);
        QVERIFY(openWindow());
        Preview_Crystal *preview = print();
        QVERIFY(preview);
        const QString pdf = writePdf(preview, QStringLiteral("timbre"));
        QVERIFY(!pdf.isEmpty());
        // This local list hides the helper words() for the rest of the method; the texts below are
        // therefore compared without it.
        const QList<Pdf::Word> words = Pdf::words(pdf);
        auto joined = [&](const char *section, const char *name) {
            return printedIn(words, QString::fromLatin1(section), QString::fromLatin1(name)).join(QLatin1Char(' '));
        };
        // An empty result means the logo was found whole within the area of Image1; otherwise the
        // text says what is wrong and becomes the failure message.
        const QString logo = Letterhead::wholeLogo(pdf, Pdf::elementArea(rptFicha::layout(), QStringLiteral("Section2"),
                                                                         QStringLiteral("Image1")));
        QVERIFY2(logo.isEmpty(), qPrintable(logo));
        // These clinics have no mobile number, so the telephone must stand alone, without the " |
        // " that joins two numbers in fullPage().
        QCOMPARE(joined("Section2", "lblTelefones"), clinic.telefone);
        // Whole, however long: the texts shrink and wrap within their areas.
        QCOMPARE(joined("Section2", "lblEmpresa"), clinic.razaoSocial);
        QCOMPARE(joined("Section2", "Label4"), clinic.nomeFantasia);
        QCOMPARE(joined("Section2", "lblEndereco"), clinic.endereco);
        QCOMPARE(joined("Section2", "lblEmail"), clinic.email);
        QCOMPARE(joined("Section1", "lblMedico"), clinic.medico);
        QCOMPARE(joined("Section1", "lblCRM"), QStringLiteral("CRM - ") + clinic.crm);
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so the generated moc code
// has to be included here, after the class definition.
TALVORA_TEST_MAIN(TestRptFicha)
#include "tst_rptficha.moc"
