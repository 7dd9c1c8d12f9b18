// An employee's exam history on a grid hosted by a bare widget, as the employee window hosts it: the seven
// kinds in one query, the pair of codes, the order, the empty grid, the click and the double-click rules.

#include "common/gradelista.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "foundation/operatorpassword.h"
#include "platform/database.h"
#include "registries/companies/examhistory.h"
#include "shell/mdiprincipal.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

using namespace talvora;
using namespace talvora::test;

namespace {

const QString Notice = QStringLiteral("Esta função ainda não está disponível!");

// A document window of a later issue, under its class name: records the ids it is asked to open.
class DocumentWindow : public QWidget
{
    Q_OBJECT

public:
    static inline QList<std::pair<QString, qint32>> opened;
    Q_INVOKABLE void AbreRegistro(qint32 id) { opened.append({objectName(), id}); }
};

// The tables of the kinds, with their date column, in the order of the Tipo texts.
struct KindTable
{
    const char *table;
    const char *date;
};
const KindTable Tables[] = {
    {"ASO", "data_exame"},
    {"Encaminhamento", "data_exame"},
    {"Atestado_Clinico_Ocupacional", "data_exame"},
    {"Atestado_Audiometria", "data_exame"},
    {"Atestado_Acuidade_Visual", "data_exame"},
    {"Exame_Toxicologico", "data_coleta"},
    {"Acidente_Trabalho", "dt_acid"},
};

// A document of kind `kind` (index into Tables) for employee `func` of company `empresa`.
void addDocument(int kind, int id, int empresa, int func, const QVariant &date, QVariantMap more = {})
{
    more.insert(QStringLiteral("id"), id);
    more.insert(QStringLiteral("empresa_codigo"), empresa);
    more.insert(QStringLiteral("funcionario_codigo"), func);
    more.insert(QString::fromLatin1(Tables[kind].date), date);
    Fixture::insertRow(QString::fromLatin1(Tables[kind].table), more);
}

} // namespace

class TestExamHistory : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    std::unique_ptr<QWidget> m_host;
    GradeLista *m_grid = nullptr;

    // The grid on a bare host, as wide as the employee window's frame.
    void host()
    {
        m_host = std::make_unique<QWidget>();
        m_grid = new GradeLista(m_host.get());
        m_grid->setObjectName(QStringLiteral("gridExames"));
        m_grid->setGeometry(0, 0, 780, 200);
        ExamHistory::ligaGridExames(m_grid);
        m_host->resize(800, 220);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

    QStringList row(int linha) const
    {
        QStringList cells;
        for (int c = 1; c <= 5; ++c)
            cells << m_grid->texto(linha, c);
        return cells;
    }

    QList<qint64> keys() const
    {
        QList<qint64> k;
        for (int r = 1; r < m_grid->linhas(); ++r)
            k << m_grid->chave(r);
        return k;
    }

    void doubleClick(int linha)
    {
        const QRect cell = m_grid->visualRect(m_grid->grade()->index(linha - 1, 2));
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        DocumentWindow::opened.clear();
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        for (const QString &kind : ExamHistory::kinds())
            if (!ExamHistory::windowOf(kind).isEmpty())
                WindowRegistry::registerWindow(ExamHistory::windowOf(kind), WindowRegistry::Factory());
        host();
    }

    void cleanup()
    {
        m_host.reset();
        m_grid = nullptr;
        closeSession();
        m_main = nullptr;
    }

    // One document of each kind, with the texts each kind shows; the same employee code under another
    // company is left out.
    void everyKind()
    {
        const QDate d(2026, 3, 1);
        addDocument(0, 11, 1, 7, d.addDays(6),
                    {{QStringLiteral("tipo_exame"), 0}, {QStringLiteral("apto"), 1}, {QStringLiteral("status_esocial"), QStringLiteral("Gerado")}});
        addDocument(1, 12, 1, 7, d.addDays(5), {{QStringLiteral("justificativa"), QStringLiteral("Exames periódicos")}});
        addDocument(2, 13, 1, 7, d.addDays(4));
        addDocument(3, 14, 1, 7, d.addDays(3),
                    {{QStringLiteral("tipo_exame"), QStringLiteral("Admissional")}, {QStringLiteral("parecer_audiologico"), QStringLiteral("Normal")}});
        addDocument(4, 15, 1, 7, d.addDays(2), {{QStringLiteral("acuidade_long_resultado"), QStringLiteral("20/20")}});
        addDocument(5, 16, 1, 7, d.addDays(1), {{QStringLiteral("apto"), 0}, {QStringLiteral("status_esocial"), QStringLiteral("Transmitido")}});
        addDocument(6, 17, 1, 7, d, {{QStringLiteral("tp_acid"), 2}});
        for (int kind = 0; kind < 7; ++kind) {
            addDocument(kind, 100 + kind, 2, 7, d.addDays(30));
            addDocument(kind, 200 + kind, 1, 8, d.addDays(30));
        }

        ExamHistory::CarregaGridExames(m_grid, 7, 1);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_grid->linhas(), 8);
        QCOMPARE(row(1), (QStringList{"07/03/2026", "ASO", "0", "Verdadeiro", "Gerado"}));
        QCOMPARE(row(2), (QStringList{"06/03/2026", "Encaminhamento", "Encaminhamento para Exames", "Exames periódicos", ""}));
        QCOMPARE(row(3), (QStringList{"05/03/2026", "Atestado Clinico", "Atestado Clinico Ocupacional", "", ""}));
        QCOMPARE(row(4), (QStringList{"04/03/2026", "Audiometria", "Admissional", "Normal", ""}));
        QCOMPARE(row(5), (QStringList{"03/03/2026", "Acuidade Visual", "Acuidade Visual", "20/20", ""}));
        QCOMPARE(row(6), (QStringList{"02/03/2026", "Exame Toxicologico", "Exame Toxicologico do Motorista", "Falso", "Transmitido"}));
        QCOMPARE(row(7), (QStringList{"01/03/2026", "CAT", "Comunicacao de Acidente de Trabalho", "2", ""}));
        QCOMPARE(keys(), (QList<qint64>{11, 12, 13, 14, 15, 16, 17}));
        QCOMPARE(m_grid->linhaAtual(), 1);

        // The other company's employee 7 has its own history.
        ExamHistory::CarregaGridExames(m_grid, 7, 2);
        QCOMPARE(keys(), (QList<qint64>{100, 101, 102, 103, 104, 105, 106}));
    }

    // Newest first; one date in the order of the kinds, then the newer row first; undated ones last.
    void order()
    {
        const QDate d(2025, 12, 10);
        addDocument(6, 1, 1, 3, d);          // CAT
        addDocument(0, 2, 1, 3, d);          // ASO
        addDocument(0, 3, 1, 3, d);          // a newer ASO of the same date
        addDocument(4, 4, 1, 3, QVariant()); // undated
        addDocument(1, 5, 1, 3, d.addDays(-1));
        addDocument(5, 6, 1, 3, d.addYears(1));
        ExamHistory::CarregaGridExames(m_grid, 3, 1);
        QCOMPARE(keys(), (QList<qint64>{6, 3, 2, 1, 5, 4}));
        QCOMPARE(row(6), (QStringList{"", "Acuidade Visual", "Acuidade Visual", "", ""}));
    }

    // Codes 0 and 0 run no query: documents stored under those codes stay out, and so does an employee
    // without documents; both grids are the header and one empty row holding 0.
    void emptyHistory_data()
    {
        QTest::addColumn<int>("func");
        QTest::addColumn<int>("empresa");
        QTest::newRow("no employee") << 0 << 0;
        QTest::newRow("without documents") << 5 << 1;
    }
    void emptyHistory()
    {
        QFETCH(int, func);
        QFETCH(int, empresa);
        addDocument(0, 1, 0, 0, QDate(2026, 1, 1));
        addDocument(0, 2, 1, 3, QDate(2026, 1, 1));
        ExamHistory::CarregaGridExames(m_grid, 3, 1);
        QCOMPARE(keys(), QList<qint64>{2});  // a filled grid first
        ExamHistory::CarregaGridExames(m_grid, func, empresa);
        QCOMPARE(m_grid->linhas(), 2);
        QCOMPARE(m_grid->chave(1), qint64(0));
        QCOMPARE(row(1), (QStringList{"", "", "", "", ""}));
        QCOMPARE(m_grid->grade()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Data"));
        QCOMPARE(m_grid->grade()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Descricao"));
        QCOMPARE(m_grid->grade()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Status eSocial"));
        QCOMPARE(m_grid->linhaAtual(), 1);
        // Its double-click does nothing: no window, no message.
        QVERIFY(openSession(m_main));
        WindowRegistry::registerWindow(QStringLiteral("frmASO"), []() -> QWidget * { return new DocumentWindow; });
        doubleClick(1);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(DocumentWindow::opened.isEmpty());
    }

    // A history that cannot be read (a table missing) stays empty, without a message.
    void unreadableHistory()
    {
        addDocument(0, 1, 1, 1, QDate(2026, 1, 1));
        Database::run(QStringLiteral("DROP TABLE Atestado_Clinico_Ocupacional"));
        ExamHistory::CarregaGridExames(m_grid, 1, 1);
        QCOMPARE(m_grid->linhas(), 2);
        QCOMPARE(m_grid->chave(1), qint64(0));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // Three documents fill rows 1 to 3, row 2 painted, row 1 selected; the columns by the width rule.
    void gridLook()
    {
        for (int i = 1; i <= 3; ++i)
            addDocument(0, i, 1, 1, QDate(2026, 1, i));
        ExamHistory::CarregaGridExames(m_grid, 1, 1);
        QCOMPARE(m_grid->linhas(), 4);
        QCOMPARE(m_grid->grade()->index(1, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 192));
        QVERIFY(!m_grid->grade()->index(0, 3).data(Qt::BackgroundRole).isValid());
        // 780 pixels are 11700 twips: 11250 available.
        QCOMPARE(m_grid->largura(1), 1350);  // 12 per cent
        QCOMPARE(m_grid->largura(3), 3705);  // 33 per cent: 3712.5 twips to 3712, drawn in whole pixels
        QVERIFY(m_grid->verticalHeader()->defaultSectionSize() >= 17);
    }

    // A click on a row selects it across the data columns.
    void click()
    {
        for (int i = 1; i <= 3; ++i)
            addDocument(1, i, 1, 1, QDate(2026, 1, i));
        ExamHistory::CarregaGridExames(m_grid, 1, 1);
        const QRect cell = m_grid->visualRect(m_grid->grade()->index(2, 4));
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(m_grid->linhaAtual(), 3);
        for (int c = 1; c <= 5; ++c)
            QVERIFY(m_grid->selectionModel()->isSelected(m_grid->grade()->index(2, c)));
        QVERIFY(!m_grid->selectionModel()->isSelected(m_grid->grade()->index(2, 0)));
    }

    // The double-click by kind: a recording window is shown, receives AbreRegistro with the id and gets the
    // focus; a kind whose window the program lacks answers with the notice; "Atestado Clinico" with its
    // message and no window.
    void doubleClick_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("window");
        QTest::newRow("ASO, window present") << 0 << true << "frmASO";
        QTest::newRow("CAT, window present") << 6 << true << "frmAcidenteTrabalho";
        QTest::newRow("Audiometria, window present") << 3 << true << "frmAudiometria";
        QTest::newRow("ASO, window missing") << 0 << false << "frmASO";
        QTest::newRow("Encaminhamento, window missing") << 1 << false << "frmEncaminhamento";
        QTest::newRow("Atestado Clinico") << 2 << false << "";
    }
    void doubleClick()
    {
        QFETCH(int, kind);
        QFETCH(bool, registered);
        QFETCH(QString, window);
        if (registered)
            WindowRegistry::registerWindow(window, []() -> QWidget * { return new DocumentWindow; });
        addDocument(kind, 41, 1, 1, QDate(2026, 5, 5));
        addDocument(0, 40, 1, 1, QDate(2026, 1, 1));
        QVERIFY(openSession(m_main));
        ExamHistory::CarregaGridExames(m_grid, 1, 1);
        QCOMPARE(m_grid->chave(1), qint64(41));
        if (!registered)
            MessageBoxes::answer(MsgResult::Ok);
        doubleClick(1);
        if (registered) {
            QCOMPARE(MessageBoxes::shown().size(), 0);
            QCOMPARE(DocumentWindow::opened.size(), 1);
            QCOMPARE(DocumentWindow::opened.first(), std::make_pair(window, qint32(41)));
            QVERIFY(m_main->mdiArea()->activeSubWindow());
            QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), m_main->childWindow(window));
            return;
        }
        QVERIFY(DocumentWindow::opened.isEmpty());
        QCOMPARE(MessageBoxes::shown().size(), 1);
        if (window.isEmpty())
            expectBox(0, MsgIcon::Information, QStringLiteral("Atencao!"), QStringLiteral("Esta tela ainda nao esta disponivel para visualizacao."));
        else
            expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), Notice);
        if (!window.isEmpty())
            QVERIFY(!m_main->childWindow(window));
    }
};

TALVORA_TEST_MAIN(TestExamHistory)
#include "tst_examhistory.moc"
