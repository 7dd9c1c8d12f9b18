// The certificate print: its refusals, the risks text and the aptitude lines, the six exam-kind marks, the
// place and date, the doctor's line, the logo, and one whole certificate read back from its PDF.

#include "aso/frmaso.h"
#include "aso/rptaso.h"
#include "aso/rptficha.h"
#include "foundation/frmconfig.h"
#include "foundation/principal.h"
#include "common/boundchooser.h"
#include "common/session.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/preview_crystal.h"
#include "support/letterheadfixture.h"
#include "support/logofile.h"
#include "support/pdfpages.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "registries/clinic/companyfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::test;

namespace {

using Descricoes = QMap<int, QString>;

const QString Atencao = QStringLiteral("Atenção");

void addCertificate(const QVariantMap &more = {})
{
    QVariantMap row{
        {QStringLiteral("id"), 7},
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
        {QStringLiteral("data_exame"), QDate(2026, 12, 10)},
        {QStringLiteral("local"), QStringLiteral("SOROCABA")},
        {QStringLiteral("agentes_fisicos"), 1},
        {QStringLiteral("desc_fisicos"), QStringLiteral("RUÍDO CONTÍNUO")},
        {QStringLiteral("apto"), 1},
        {QStringLiteral("Resultado_Branco"), 0},
        {QStringLiteral("trabalho_altura"), 1},
        {QStringLiteral("exame1_descricao"), QStringLiteral("AUDIOMETRIA")},
        {QStringLiteral("exame1_data"), QDate(2024, 5, 2)},
        {QStringLiteral("exame5_descricao"), QStringLiteral("GLICEMIA")},
        {QStringLiteral("med_coordenador"), QStringLiteral("DRA. BEATRIZ")},
        {QStringLiteral("med_coordenador_crm"), QStringLiteral("CRM-2")},
    };
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    Fixture::insertRow(QStringLiteral("ASO"), row);
}

QString caption(const QString &label)
{
    rptASO *report = rptASO::current();
    if (!report)
        return QStringLiteral("<no report>");
    for (const char *section : {"Section1", "Section2"})
        if (const ReportElement *e = report->element(QString::fromLatin1(section), label))
            return e->caption;
    return QStringLiteral("<no label %1>").arg(label);
}

RiscosMarcados riscos(const QList<int> &ticked, const QMap<int, QString> &descricoes = {})
{
    RiscosMarcados r;
    for (int i : ticked)
        r.marcado[i] = true;
    for (auto it = descricoes.cbegin(); it != descricoes.cend(); ++it)
        r.descricao[it.key()] = it.value();
    return r;
}

} // namespace

class TestRptASO : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    QPointer<frmASO> m_form;
    QTemporaryDir m_out;

    frmASO *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmASO *>(MenuCommands::openWindow(QStringLiteral("frmASO"), MenuCommands::Show::Focus));
        return m_form;
    }

    QList<Preview_Crystal *> previews() const { return m_main->findChildren<Preview_Crystal *>(); }

    void setLogo(const QVariant &path)
    {
        Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = ?"), {path});
    }

    // Prints with the window as it stands; the viewer that opened, if any.
    Preview_Crystal *print()
    {
        m_form->btImprimirASO()->click();
        const QList<Preview_Crystal *> shown = previews();
        return shown.isEmpty() ? nullptr : shown.first();
    }

    QString writePdf(Preview_Crystal *preview, const QString &name)
    {
        const QString path = m_out.filePath(name + QStringLiteral(".pdf"));
        return preview->CRViewer->writePdf(path) ? path : QString();
    }

    // The words inside an element's area of the body, on page 1, in reading order.
    static QStringList printedIn(const QList<Pdf::Word> &words, const QString &sectionName, const QString &name)
    {
        return Pdf::printedIn(words, rptASO::layout(), sectionName, name);
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        QVERIFY(m_out.isValid());
    }

    void init()
    {
        resetSeams();
        rptASO::release();
        rptFicha::release();
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET cidade = 'CAMPINAS', UF = 'SP', "
                                     "Endereco = 'RUA A, 10', Email = 'contato@clinica.com.br'"));
        Fixture::buildWorld();
    }

    void cleanup()
    {
        closeSession();
        m_main = nullptr;
        rptASO::release();
        rptFicha::release();
    }

    void risksText_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<Descricoes>("descricoes");
        QTest::addColumn<QString>("expected");
        const QString form = QStringLiteral("Agentes Físicos: \r\rAgentes Químicos:\r\rAgentes Biológicos:\r\r"
                                            "Riscos Ergonômicos:\r\rRiscos de Acidentes:\r\rRiscos de Psicossociais:");
        QTest::newRow("blank form") << QList<int>{6} << QMap<int, QString>{} << form;
        QTest::newRow("blank form wins over described risks")
            << QList<int>{0, 2, 6} << QMap<int, QString>{{0, QStringLiteral("RUÍDO")}, {2, QStringLiteral("POEIRA")}}
            << form;
        QTest::newRow("nothing ticked") << QList<int>{} << QMap<int, QString>{{0, QStringLiteral("RUÍDO")}} << QString();
        QTest::newRow("absence only") << QList<int>{3} << QMap<int, QString>{}
                                      << QStringLiteral("AUSÊNCIA DE RISCOS OCUPACIONAIS ESPECÍFICOS ");
        QTest::newRow("empty description") << QList<int>{4} << QMap<int, QString>{}
                                           << QStringLiteral("AGENTES BIOLÓGICOS: (), ");
        QTest::newRow("description trimmed and in lower case")
            << QList<int>{0} << QMap<int, QString>{{0, QStringLiteral("  Ruído Contínuo ")}}
            << QStringLiteral("AGENTES FÍSICOS: (ruído contínuo), ");
        QTest::newRow("the order of the print, not of the boxes")
            << QList<int>{7, 5, 4, 3, 2, 1, 0}
            << QMap<int, QString>{{0, QStringLiteral("A")}, {1, QStringLiteral("B")}, {2, QStringLiteral("C")},
                                  {4, QStringLiteral("D")}, {5, QStringLiteral("E")}, {7, QStringLiteral("F")}}
            << QStringLiteral("AGENTES FÍSICOS: (a), RISCOS ACIDENTES: (b), AGENTES QUÍMICOS: (c), "
                              "AGENTES BIOLÓGICOS: (d), RISCOS ERGONÔMICOS: (e), "
                              "AUSÊNCIA DE RISCOS OCUPACIONAIS ESPECÍFICOS RISCOS PSICOSSOCIAIS: (f), ");
    }

    void risksText()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(Descricoes, descricoes);
        QFETCH(QString, expected);
        QCOMPARE(textoRiscos(riscos(ticked, descricoes)), expected);
    }

    void aptitudeLines_data()
    {
        QTest::addColumn<int>("resultado");
        QTest::addColumn<bool>("altura");
        QTest::addColumn<bool>("confinado");
        QTest::addColumn<QStringList>("expected");
        const QString aptoSim = QStringLiteral("APTO(A) PARA A FUNÇÃO?   ( X ) SIM     (   ) NÃO");
        const QString aptoNao = QStringLiteral("APTO(A) PARA A FUNÇÃO?   (   ) SIM     ( X ) NÃO");
        const QString aptoVazio = QStringLiteral("APTO(A) PARA A FUNÇÃO?   (   ) SIM     (   ) NÃO");
        const QString alturaSim = QStringLiteral("PERMISSÃO PARA TRABALHO EM ALTURA?     ( X ) SIM     (   ) NÃO");
        const QString alturaNao = QStringLiteral("PERMISSÃO PARA TRABALHO EM ALTURA?     (   ) SIM     ( X ) NÃO");
        const QString alturaVazio = QStringLiteral("PERMISSÃO PARA TRABALHO EM ALTURA?     (   ) SIM     (   ) NÃO");
        const QString confSim = QStringLiteral("PERMISSÃO PARA TRABALHO CONFINADO?     ( X ) SIM     (   ) NÃO");
        const QString confNao = QStringLiteral("PERMISSÃO PARA TRABALHO CONFINADO?     (   ) SIM     ( X ) NÃO");
        const QString confVazio = QStringLiteral("PERMISSÃO PARA TRABALHO CONFINADO?     (   ) SIM     (   ) NÃO");
        QTest::newRow("apto, no permission") << 0 << false << false << QStringList{aptoSim, alturaNao, confNao};
        QTest::newRow("apto, both permissions") << 0 << true << true << QStringList{aptoSim, alturaSim, confSim};
        QTest::newRow("inapto with height") << 1 << true << false << QStringList{aptoNao, alturaSim, confNao};
        QTest::newRow("em branco ignores the boxes") << 2 << true << true << QStringList{aptoVazio, alturaVazio, confVazio};
    }

    void aptitudeLines()
    {
        QFETCH(int, resultado);
        QFETCH(bool, altura);
        QFETCH(bool, confinado);
        QFETCH(QStringList, expected);
        const LinhasAptidao l = linhasAptidao(resultado, altura, confinado);
        QCOMPARE((QStringList{l.apto, l.altura, l.confinado}), expected);
    }

    // Each refusal shows its message, shows no report and leaves the window in its mode.
    void refusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("adding") << "adding" << int(MsgIcon::Information) << Atencao
                                << QStringLiteral("Você precisa salvar o ASO antes de imprimir!");
        QTest::newRow("no doctor") << "no doctor" << int(MsgIcon::Information) << Atencao
                                   << QStringLiteral("Você precisa selecionar o médico!");
        QTest::newRow("missing logo") << "missing logo" << int(MsgIcon::Information) << Atencao
                                      << QStringLiteral("O arquivo da logomarca não foi encontrado!\n Verifique no menu "
                                                        "Utilitários - Configuração se o local da logomarca está correto.");
        QTest::newRow("unreadable logo") << "unreadable logo" << int(MsgIcon::Critical) << QStringLiteral("Erro")
                                         << QStringLiteral("Não foi possível carregar a logomarca:\n%1");
    }

    void refusals()
    {
        QFETCH(QString, situation);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, text);
        addCertificate();
        QString expected = text;
        if (situation == QLatin1String("missing logo"))
            setLogo(m_out.filePath(QStringLiteral("nao-existe.png")));
        if (situation == QLatin1String("unreadable logo")) {
            const QString path = m_out.filePath(QStringLiteral("logo-quebrado.png"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("isto não é uma imagem");
            file.close();
            setLogo(path);
            expected = text.arg(path);
        }
        QVERIFY(openWindow());
        if (situation == QLatin1String("adding"))
            m_form->cmdAdd()->click();
        if (situation == QLatin1String("no doctor"))
            m_form->listMedicos()->setCurrentIndex(-1);
        const QString mode = m_form->cmdUpdate()->text();
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!print());
        expectBox(0, MsgIcon(icon), title, expected);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(m_form->cmdUpdate()->text(), mode);
    }

    // A certificate deleted by another station since it was shown cannot be printed.
    void aDeletedCertificate()
    {
        addCertificate();
        QVERIFY(openWindow());
        Database::run(QStringLiteral("DELETE FROM ASO WHERE id = 7"));
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!print());
        expectBox(0, MsgIcon::Critical, QString(), companytest::dataError(3021, QStringLiteral("Não há registro atual.")));
    }

    // Of the six pairs exactly one "( X )" prints: the chosen kind's.
    void examKind_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("pair");
        QTest::newRow("admissional") << 0 << "Admissional";
        QTest::newRow("mudança") << 1 << "Mudanca";
        QTest::newRow("demissional") << 2 << "Demissional";
        QTest::newRow("retorno") << 3 << "Retorno";
        QTest::newRow("periódico") << 4 << "Periodico";
        QTest::newRow("outros") << 5 << "Outros";
    }

    void examKind()
    {
        QFETCH(int, option);
        QFETCH(QString, pair);
        addCertificate();
        QVERIFY(openWindow());
        m_form->optExames(option)->setChecked(true);
        QVERIFY(print());
        rptASO *report = rptASO::current();
        QVERIFY(report);
        QStringList marked;
        int empty = 0;
        for (const char *kind : {"Admissional", "Mudanca", "Demissional", "Retorno", "Periodico", "Outros"}) {
            const ReportElement *sim = report->element(QStringLiteral("Section1"), QStringLiteral("lbl%1_Sim").arg(QLatin1String(kind)));
            const ReportElement *nao = report->element(QStringLiteral("Section1"), QStringLiteral("lbl%1_Nao").arg(QLatin1String(kind)));
            QVERIFY(sim && nao);
            QVERIFY(sim->visible != nao->visible);
            if (sim->visible)
                marked << QString::fromLatin1(kind);
            else
                ++empty;
        }
        QCOMPARE(marked, QStringList{pair});
        QCOMPARE(empty, 5);
    }

    // The blank-form box of the window, ticked beside a described risk, prints the form alone.
    void blankRisksForm()
    {
        addCertificate();
        QVERIFY(openWindow());
        m_form->chkRiscos(6)->setChecked(true);
        QVERIFY(m_form->chkRiscos(0)->isChecked());
        QVERIFY(print());
        QCOMPARE(caption(QStringLiteral("lblRiscos")),
                 QStringLiteral("Agentes Físicos: \r\rAgentes Químicos:\r\rAgentes Biológicos:\r\r"
                                "Riscos Ergonômicos:\r\rRiscos de Acidentes:\r\rRiscos de Psicossociais:"));
    }

    // The place box gives the place; an empty one the clinic's city. The date is the exam's.
    void placeAndDate_data()
    {
        QTest::addColumn<QVariant>("local");
        QTest::addColumn<QString>("expected");
        QTest::newRow("place box") << QVariant(QStringLiteral("SOROCABA")) << QStringLiteral("SOROCABA, 10/12/2026");
        QTest::newRow("empty box: the clinic's city") << QVariant() << QStringLiteral("CAMPINAS, 10/12/2026");
    }

    void placeAndDate()
    {
        QFETCH(QVariant, local);
        QFETCH(QString, expected);
        addCertificate({{QStringLiteral("local"), local}});
        QVERIFY(openWindow());
        QVERIFY(print());
        QCOMPARE(caption(QStringLiteral("lblLocal")), expected);
    }

    void doctorLine_data()
    {
        QTest::addColumn<QVariant>("crm");
        QTest::addColumn<QVariant>("cpf");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QVariant(QStringLiteral("12345-SP")) << QVariant(QStringLiteral("111.222.333-44"))
                              << QStringLiteral("CRM - 12345-SP - CPF: 111.222.333-44");
        QTest::newRow("neither") << QVariant() << QVariant() << QStringLiteral("CRM -  - CPF: ");
    }

    void doctorLine()
    {
        QFETCH(QVariant, crm);
        QFETCH(QVariant, cpf);
        QFETCH(QString, expected);
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET CRM = ?, cpf_medico = ? WHERE CodMedico = 2"), {crm, cpf});
        addCertificate();
        QVERIFY(openWindow());
        QVERIFY(print());
        QCOMPARE(caption(QStringLiteral("lblMedico")), QStringLiteral("DRA. BEATRIZ"));
        QCOMPARE(caption(QStringLiteral("lblCRM")), expected);
    }

    // A picture prints in the logo's area, none leaves it empty, and a later print reuses the report made first.
    void logo_data()
    {
        QTest::addColumn<bool>("withLogo");
        QTest::newRow("present") << true;
        QTest::newRow("absent") << false;
    }

    void logo()
    {
        QFETCH(bool, withLogo);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        const QString path = m_out.filePath(QStringLiteral("logo.png"));
        QImage picture(100, 40, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QVERIFY(picture.save(path));
        setLogo(withLogo ? QVariant(path) : QVariant());
        addCertificate();
        QVERIFY(openWindow());
        Preview_Crystal *preview = print();
        QVERIFY(preview);
        rptASO *first = rptASO::current();
        QCOMPARE(first->element(QStringLiteral("Section2"), QStringLiteral("Image1"))->picture.isNull(), !withLogo);

        const QString pdf = writePdf(preview, QStringLiteral("logo"));
        QVERIFY(!pdf.isEmpty());
        const QImage page = Pdf::render(pdf, 1, 72);
        QVERIFY(!page.isNull());
        // The picture's middle: 50 x 20 pixels of 15 twips from the image's corner.
        const int x = (600 + 353 + 50 * 15) / 20;
        const int y = (1000 + 570 + 73 + 20 * 15) / 20;
        QCOMPARE(qGray(page.pixel(x, y)) < 128, withLogo);

        QVERIFY(print());
        QCOMPARE(rptASO::current(), first);
    }

    // The logo of a print is the one the settings hold at that moment: changed in the settings window and
    // saved, the next certificate or clinical record prints the new picture, though the report of the first
    // print is kept for the run; emptied there, the next prints none.
    void logoAsTheSettingsHoldItNow_data()
    {
        QTest::addColumn<bool>("ficha");
        QTest::newRow("ASO") << false;
        QTest::newRow("Ficha Clínica") << true;
    }

    void logoAsTheSettingsHoldItNow()
    {
        QFETCH(bool, ficha);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        const QColor blue(30, 60, 200);
        const QString before = logoFile(m_out.path(), QStringLiteral("picture"), QSize(200, 100), blue);
        const QString after = Letterhead::recommendedLogo(m_out.path());
        QVERIFY(!before.isEmpty() && !after.isEmpty());
        setLogo(before);
        addCertificate();
        QVERIFY(openWindow());
        const QRectF area = Pdf::elementArea(ficha ? rptFicha::layout() : rptASO::layout(), QStringLiteral("Section2"),
                                             QStringLiteral("Image1"));
        QVERIFY(!area.isNull());
        int printed = 0;
        // The print as the window's button makes it, written as a PDF.
        auto printNow = [&]() -> QString {
            (ficha ? m_form->cmdFicha_Clinica() : m_form->btImprimirASO())->click();
            const QList<Preview_Crystal *> shown = previews();
            return shown.isEmpty() ? QString() : writePdf(shown.first(), QStringLiteral("logo-agora-%1").arg(++printed));
        };
        // How many pixels of the logo's area print in blue.
        auto bluePixels = [&](const QString &pdf) {
            const QImage page = Pdf::render(pdf, 1, 72);
            int count = 0;
            for (int y = int(area.top()); y < int(area.bottom()); ++y)
                for (int x = int(area.left()); x < int(area.right()); ++x) {
                    const QColor c = page.pixelColor(x, y);
                    count += qAbs(c.red() - blue.red()) < 40 && qAbs(c.green() - blue.green()) < 40
                             && qAbs(c.blue() - blue.blue()) < 40;
                }
            return count;
        };
        // Utilitários > Configuração: the logo box given `path` (empty: cleared by the keyboard), then saved.
        auto setInSettings = [&](const QString &path) {
            m_main->menuBar()->findChild<QAction *>(QStringLiteral("mnUtil_11"))->trigger();
            auto *config = m_main->findChild<frmConfig *>(QStringLiteral("frmConfig"));
            QVERIFY(config);
            if (path.isEmpty()) {
                config->txtLogomarca->setFocus();
                config->txtLogomarca->selectAll();
                QTest::keyClick(config->txtLogomarca, Qt::Key_Delete);
            } else {
                FileDialogs::answer(path);
                config->cmdPesquisa->click();
            }
            config->cmdSalvar->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!m_main->findChild<frmConfig *>(QStringLiteral("frmConfig")));
        };

        const QString first = printNow();
        QVERIFY(!first.isEmpty());
        QVERIFY2(bluePixels(first) > area.width() * area.height() / 4, "the first logo is not on the page");

        setInSettings(after);
        QCOMPARE(Principal::RetornaTextoSQL(QStringLiteral("SELECT logomarca FROM Utilitarios")), after);
        const QString second = printNow();
        QVERIFY(!second.isEmpty());
        const QString whole = Letterhead::wholeLogo(second, area);
        QVERIFY2(whole.isEmpty(), qPrintable(whole));
        QCOMPARE(bluePixels(second), 0);

        setInSettings(QString());
        QVERIFY(Principal::RetornaTextoSQL(QStringLiteral("SELECT logomarca FROM Utilitarios")).isEmpty());
        const QString third = printNow();
        QVERIFY(!third.isEmpty());
        QCOMPARE(Letterhead::wholeLogo(third, area), QStringLiteral("no logo on the page"));
        QCOMPARE(bluePixels(third), 0);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // One whole certificate, read back from its PDF: the key texts where the layout puts them.
    void fullCertificate()
    {
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET CRM = '12345-SP', cpf_medico = '111.222.333-44' "
                                     "WHERE CodMedico = 2"));
        addCertificate({{QStringLiteral("tipo_exame"), 4}});
        QVERIFY(openWindow());
        Preview_Crystal *preview = print();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("ASO - Atestado de Saúde Ocupacional"));
        const QString pdf = writePdf(preview, QStringLiteral("aso"));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(Pdf::pageCount(pdf), 1);
        const QSizeF size = Pdf::pageSize(pdf);
        QVERIFY(qAbs(size.width() - 595.3) < 1 && qAbs(size.height() - 841.9) < 1);
        const QList<Pdf::Word> words = Pdf::words(pdf);

        auto joined = [&](const char *section, const char *name) {
            return printedIn(words, QString::fromLatin1(section), QString::fromLatin1(name)).join(QLatin1Char(' '));
        };
        QCOMPARE(joined("Section4", "Label1"), QStringLiteral("ATESTADO DE SAÚDE OCUPACIONAL (ASO)"));
        QCOMPARE(joined("Section2", "lblEmpresa"), QStringLiteral("CLÍNICA DE TESTE"));
        QCOMPARE(joined("Section2", "lblCNPJ"), QStringLiteral("CNPJ: 11.222.333/0001-81"));
        QCOMPARE(joined("Section2", "lblEmail"), QStringLiteral("contato@clinica.com.br"));
        QCOMPARE(joined("Section2", "lblEndereco"), QStringLiteral("RUA A, 10 - CAMPINAS/SP"));
        QCOMPARE(joined("Section1", "Text1"), QStringLiteral("ALFA LTDA"));
        QCOMPARE(joined("Section1", "Text2"), QStringLiteral("CARLA DIAS"));
        QCOMPARE(joined("Section1", "Label6"), QStringLiteral("36 anos"));
        QCOMPARE(joined("Section1", "Text4"), QStringLiteral("123.456.789-00"));
        QCOMPARE(joined("Section1", "Text23"), QStringLiteral("DRA. BEATRIZ"));
        QCOMPARE(joined("Section1", "lblRiscos"), QStringLiteral("AGENTES FÍSICOS: (ruído contínuo),"));
        QCOMPARE(joined("Section1", "lblApto"), QStringLiteral("APTO(A) PARA A FUNÇÃO? ( X ) SIM ( ) NÃO"));
        QCOMPARE(joined("Section1", "lblTrabalhoAltura"),
                 QStringLiteral("PERMISSÃO PARA TRABALHO EM ALTURA? ( X ) SIM ( ) NÃO"));
        QCOMPARE(joined("Section1", "Text7"), QStringLiteral("AUDIOMETRIA"));
        QCOMPARE(joined("Section1", "Text8"), QStringLiteral("02/05/2024"));
        QCOMPARE(joined("Section1", "Text15"), QStringLiteral("GLICEMIA"));
        QCOMPARE(joined("Section1", "Text10"), QString());
        QCOMPARE(joined("Section1", "lblLocal"), QStringLiteral("SOROCABA, 10/12/2026"));
        QCOMPARE(joined("Section1", "lblMedico"), QStringLiteral("DRA. BEATRIZ"));
        QCOMPARE(joined("Section1", "lblCRM"), QStringLiteral("CRM - 12345-SP - CPF: 111.222.333-44"));
        // Six marks in the exam-kind band, the saved kind's "( X )"; the other X are the aptitude lines'.
        QCOMPARE(joined("Section1", "lblPeriodico_Sim"), QStringLiteral("( X ) Periódico"));
        QCOMPARE(joined("Section1", "lblAdmissional_Nao"), QStringLiteral("( ) Admissional"));
        QCOMPARE(joined("Section1", "lblOutros_Nao"), QStringLiteral("( ) Outros"));
        QCOMPARE(Pdf::find(words, QStringLiteral("X")).size(), 4);
        const QStringList fonts = Pdf::fonts(pdf);
        QVERIFY2(fonts.join(QLatin1Char(' ')).contains(QStringLiteral("LiberationSansNarrow")), qPrintable(fonts.join(' ')));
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
        Letterhead::storeClinic(clinic, 2);
        setLogo(Letterhead::recommendedLogo(m_out.path()));
        addCertificate();
        QVERIFY(openWindow());
        Preview_Crystal *preview = print();
        QVERIFY(preview);
        const QString pdf = writePdf(preview, QStringLiteral("timbre"));
        QVERIFY(!pdf.isEmpty());
        const QList<Pdf::Word> words = Pdf::words(pdf);
        auto joined = [&](const char *section, const char *name) {
            return printedIn(words, QString::fromLatin1(section), QString::fromLatin1(name)).join(QLatin1Char(' '));
        };
        const QString logo = Letterhead::wholeLogo(pdf, Pdf::elementArea(rptASO::layout(), QStringLiteral("Section2"),
                                                                         QStringLiteral("Image1")));
        QVERIFY2(logo.isEmpty(), qPrintable(logo));
        QCOMPARE(joined("Section2", "lblTelefones"), clinic.telefone);
        // Whole, however long: the texts shrink and wrap within their areas.
        QCOMPARE(joined("Section2", "lblEmpresa"), clinic.razaoSocial);
        QCOMPARE(joined("Section2", "lblEndereco"), clinic.enderecoCidadeUf());
        QCOMPARE(joined("Section2", "lblEmail"), clinic.email);
        QCOMPARE(joined("Section1", "lblMedico"), clinic.medico);
        QVERIFY2(joined("Section1", "lblCRM").startsWith(QStringLiteral("CRM - ") + clinic.crm + QStringLiteral(" - CPF:")),
                 qPrintable(joined("Section1", "lblCRM")));
    }
};

TALVORA_TEST_MAIN(TestRptASO)
#include "tst_rptaso.moc"
