/*
 * Checks the conversions between the text a CAT window shows and the values of its database row,
 * with no window or database involved. ValoresDaTela is tested from screen to row,
 * RegistroParaTela from row to screen through a column reader built over a plain map, and
 * VerificaCAT, MostraRecusaCAT and MensagemPendencias for the refusals a save can give. Most cases
 * start from the complete CAT of the fixture and change one field, so a failure points at a single
 * rule. The message boxes are scripted: answers are queued before the call and the boxes shown are
 * examined after it.
 */
#include "catfixture.h"
#include "platform/apperror.h"
#include "platform/values.h"
#include "support/seams.h"
#include "support/testmain.h"

#include <QDate>

using namespace talvora;
using namespace talvora::AcidenteTrabalho;
using namespace talvora::test;
using namespace cattest;

namespace {

// Looks a column up by walking the name and value pairs, since they are a sequence and not a map;
// the first match wins.
QVariant valorDe(const Colunas &colunas, const QString &coluna)
{
    for (const auto &[nome, valor] : colunas) {
        if (nome == coluna)
            return valor;
    }
    // qFail records the failure but does not leave the running test. Without it the null returned
    // below would pass for a column whose expected value is Null, and a misspelt column name would
    // go unnoticed.
    QTest::qFail(qPrintable(QStringLiteral("no column ") + coluna), __FILE__, __LINE__);
    return QVariant();
}

// A row as a reader of its columns: a column it does not hold cannot be read.
LeColuna linha(const QVariantMap &valores)
{
    // The map is captured by value, so the reader stays usable after the argument is gone.
    return [valores](const QString &coluna) {
        // Throwing sets a missing column apart from one that is present and Null: paraTela()
        // expects the first to leave its control alone and the second to clear it.
        if (!valores.contains(coluna))
            throw AppError(3265, QStringLiteral("Item não encontrado"));
        return valores.value(coluna);
    };
}

} // namespace

// Q_OBJECT in a .cpp file needs the generated .moc included at the end of that same file.
class TestConversoesCAT : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetSeams(); }

    // Each row gives a screen, the one column to look at and its expected value; a null QVariant
    // means the column must be Null. The types matter too: codes such as tp_acid are expected as
    // int, while cod_sit_geradora stays text.
    void paraRegistro_data()
    {
        QTest::addColumn<TelaCAT>("tela");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QVariant>("esperado");

        QTest::newRow("company code") << completa() << "empresa_codigo" << QVariant(1);
        QTest::newRow("employee code") << com([](TelaCAT &t) { t.funcionario = QStringLiteral("12"); })
                                       << "funcionario_codigo" << QVariant(12);
        QTest::newRow("accident date") << completa() << "dt_acid" << QVariant(QDate(2026, 12, 10));
        // An untouched mask is not empty text, so it has to be recognised as "no date" and stored
        // as Null.
        QTest::newRow("blank accident date") << com([](TelaCAT &t) { t.dtAcid = QString::fromLatin1(DataEmBranco); })
                                             << "dt_acid" << QVariant();

        QTest::newRow("blank time") << com([](TelaCAT &t) { t.hrAcid = QString::fromLatin1(HoraEmBranco); })
                                    << "hr_acid" << QVariant();
        QTest::newRow("empty time") << com([](TelaCAT &t) { t.hrAcid = QString(); }) << "hr_acid" << QVariant();
        // A partly typed time is kept as it stands, blanks included: "08:3 " goes to the column
        // unchanged. Dates differ, as a partial one becomes Null further down.
        QTest::newRow("one minute digit") << com([](TelaCAT &t) { t.hrAcid = QStringLiteral("08:3 "); })
                                          << "hr_acid" << QVariant(QStringLiteral("08:3 "));
        QTest::newRow("one hour digit") << com([](TelaCAT &t) { t.hrsTrabAntes = QStringLiteral(" 2:15"); })
                                        << "hrs_trab_antes_acid" << QVariant(QStringLiteral(" 2:15"));
        QTest::newRow("blank care time") << com([](TelaCAT &t) { t.hrAtendimento = QString::fromLatin1(HoraEmBranco); })
                                         << "hr_atendimento" << QVariant();

        // Outer blanks survive when there is other text, but text made of blanks alone, as in the
        // next row, counts as nothing and becomes Null.
        QTest::newRow("text with outer blanks") << com([](TelaCAT &t) { t.observacao = QStringLiteral("  QUEDA  "); })
                                                << "observacao" << QVariant(QStringLiteral("  QUEDA  "));
        QTest::newRow("text of blanks") << com([](TelaCAT &t) { t.observacao = QStringLiteral("   "); })
                                        << "observacao" << QVariant();
        QTest::newRow("empty text") << com([](TelaCAT &t) { t.nrCatOrig = QString(); }) << "nr_cat_orig" << QVariant();
        QTest::newRow("origin receipt whatever the type")
            << com([](TelaCAT &t) { t.nrCatOrig = QStringLiteral("1.2.3"); }) << "nr_cat_orig" << QVariant(QStringLiteral("1.2.3"));

        // The same column types apply to the absent choice: an empty code becomes Null for number
        // and text columns alike, not 0 or "".
        QTest::newRow("number code") << com([](TelaCAT &t) { t.tpAcid = QStringLiteral("3"); }) << "tp_acid" << QVariant(3);
        QTest::newRow("no number code") << com([](TelaCAT &t) { t.tpLocal = QString(); }) << "tp_local" << QVariant();
        QTest::newRow("text code") << completa() << "cod_sit_geradora" << QVariant(QStringLiteral("200004300"));
        QTest::newRow("no text code") << com([](TelaCAT &t) { t.naturezaLesao = QString(); })
                                      << "cod_natureza_lesao" << QVariant();

        QTest::newRow("ticked") << completa() << "ind_comun_policia" << QVariant(true);
        QTest::newRow("unticked") << completa() << "ind_internacao" << QVariant(false);

        // ind_retif is the exception among the codes: with no choice it is written as 1 instead of
        // Null.
        QTest::newRow("event type without a choice") << com([](TelaCAT &t) { t.indRetif = QString(); })
                                                     << "ind_retif" << QVariant(1);
        QTest::newRow("rectification") << com([](TelaCAT &t) { t.indRetif = QStringLiteral("2"); })
                                       << "ind_retif" << QVariant(2);

        // The date of death counts only while obito is ticked. completa() leaves the box unticked,
        // so a date typed there is dropped; the next row ticks it and the same text is stored as
        // 2026-12-11.
        QTest::newRow("death date, box unticked") << com([](TelaCAT &t) { t.dtObito = QStringLiteral("11/12/2026"); })
                                                  << "dt_obito" << QVariant();
        QTest::newRow("death date, box ticked") << com([](TelaCAT &t) {
            t.obito = true;
            t.dtObito = QStringLiteral("11/12/2026");
        }) << "dt_obito" << QVariant(QDate(2026, 12, 11));
        // February has no day 31, so the text cannot become a date and the column is Null, with no
        // error raised by the conversion.
        QTest::newRow("impossible death date") << com([](TelaCAT &t) {
            t.obito = true;
            t.dtObito = QStringLiteral("31/02/2026");
        }) << "dt_obito" << QVariant();
        QTest::newRow("partly typed death date") << com([](TelaCAT &t) {
            t.obito = true;
            t.dtObito = QStringLiteral("11/1 /2026");
        }) << "dt_obito" << QVariant();

        // The origin date depends on the CAT type: completa() has type "1" and the date is
        // dropped, type "2" keeps it, and no type at all drops it. The origin receipt number has
        // no such condition, as an earlier row shows.
        QTest::newRow("origin date, initial CAT") << com([](TelaCAT &t) { t.dtCatOrig = QStringLiteral("01/06/2026"); })
                                                  << "dt_cat_orig" << QVariant();
        QTest::newRow("origin date, reopening") << com([](TelaCAT &t) {
            t.tpCat = QStringLiteral("2");
            t.dtCatOrig = QStringLiteral("01/06/2026");
        }) << "dt_cat_orig" << QVariant(QDate(2026, 6, 1));
        QTest::newRow("origin date, no CAT type") << com([](TelaCAT &t) {
            t.tpCat = QString();
            t.dtCatOrig = QStringLiteral("01/06/2026");
        }) << "dt_cat_orig" << QVariant();
    }
    void paraRegistro()
    {
        QFETCH(TelaCAT, tela);
        QFETCH(QString, coluna);
        QFETCH(QVariant, esperado);
        const QVariant valor = valorDe(ValoresDaTela(tela), coluna);
        // Null is tested apart because an expected empty QVariant need not equal the form of Null
        // the conversion returns.
        if (Values::isNull(esperado)) {
            QVERIFY2(Values::isNull(valor), qPrintable(valor.toString()));
        } else {
            // The type is compared first, so that a number handed over as text, or a bool as an
            // int, is reported as a type mismatch before the values are compared.
            QCOMPARE(valor.typeId(), esperado.typeId());
            QCOMPARE(valor, esperado);
        }
    }

    // The save writes the accident columns and leaves the receipt, the status and the first-save date to
    // their own rules.
    void writtenColumns()
    {
        QStringList nomes;
        for (const auto &coluna : ValoresDaTela(completa()))
            nomes << coluna.first;
        // The count and the two ends pin the written list: adding or dropping a column must be
        // matched here.
        QCOMPARE(nomes.size(), 44);
        QCOMPARE(nomes.first(), QStringLiteral("empresa_codigo"));
        QCOMPARE(nomes.last(), QStringLiteral("nr_cat_orig"));
        for (const char *nunca : {"id", "nr_recibo", "status_esocial", "data_cadastro"})
            QVERIFY2(!nomes.contains(QString::fromLatin1(nunca)), nunca);
    }

    void codeThatIsNotANumberRefusesTheSave()
    {
        // "X" cannot become a number for tp_acid, and the conversion must throw instead of writing
        // Null; QFAIL is reached only if it returned.
        try {
            ValoresDaTela(com([](TelaCAT &t) { t.tpAcid = QStringLiteral("X"); }));
            QFAIL("no error");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), 13);
        }
    }

    void paraTela()
    {
        // The screen starts full, so the test can tell a control that was overwritten or cleared
        // from one that was left alone.
        TelaCAT tela = completa();
        tela.observacao = QStringLiteral("mostrado antes");
        // The values come in the varied types a driver may deliver: 5.0 and a 64-bit 3 must show
        // as "5" and "3", a flag arrives as 1 or 0, and a date may carry a midnight time.
        const QVariantMap valores{
            {QStringLiteral("empresa_codigo"), 5.0},
            {QStringLiteral("funcionario_codigo"), qint64(3)},
            {QStringLiteral("dt_acid"), QDate(2026, 12, 10)},
            {QStringLiteral("hr_acid"), QStringLiteral("08:3 ")},
            {QStringLiteral("hrs_trab_antes_acid"), QVariant()},
            {QStringLiteral("tp_acid"), 2.0},
            {QStringLiteral("tp_cat"), QVariant()},
            {QStringLiteral("ind_cat_obito"), 1},
            {QStringLiteral("ind_retif"), 2},
            {QStringLiteral("nr_recibo"), QStringLiteral("1.2.0000000000000000077")},
            {QStringLiteral("dt_obito"), QDateTime(QDate(2026, 12, 11), QTime(0, 0))},
            {QStringLiteral("ind_comun_policia"), QVariant()},
            {QStringLiteral("cod_sit_geradora"), QStringLiteral("200004300")},
            {QStringLiteral("dsc_local"), QStringLiteral("  GALPAO  ")},
            {QStringLiteral("dsc_lograd"), QVariant()},
            {QStringLiteral("dt_atendimento"), QVariant()},
            {QStringLiteral("ind_afast"), 0},
            {QStringLiteral("status_esocial"), QStringLiteral("Gerado")},
        };
        // "observacao" and the other columns missing from the row cannot be read: their controls keep what
        // they showed.
        RegistroParaTela(linha(valores), tela);
        QCOMPARE(tela.empresa, QStringLiteral("5"));
        QCOMPARE(tela.funcionario, QStringLiteral("3"));
        QCOMPARE(tela.dtAcid, QStringLiteral("10/12/2026"));
        QCOMPARE(tela.hrAcid, QStringLiteral("08:3 "));
        // A Null column clears its control: "02:15" was there before. The result is an empty
        // string, not the blank mask.
        QCOMPARE(tela.hrsTrabAntes, QString());
        QCOMPARE(tela.tpAcid, QStringLiteral("2"));
        QCOMPARE(tela.tpCat, QString());
        QVERIFY(tela.obito);
        QCOMPARE(tela.indRetif, QStringLiteral("2"));
        QCOMPARE(tela.nrRecibo, QStringLiteral("1.2.0000000000000000077"));
        QCOMPARE(tela.dtObito, QStringLiteral("11/12/2026"));
        // completa() had this box ticked, so the Null really unticks it; afast, also ticked
        // before, is unticked by a stored 0.
        QVERIFY(!tela.policia);
        QCOMPARE(tela.sitGeradora, QStringLiteral("200004300"));
        QCOMPARE(tela.dscLocal, QStringLiteral("  GALPAO  "));
        QCOMPARE(tela.dscLograd, QString());
        QCOMPARE(tela.dtAtendimento, QString());
        QVERIFY(!tela.afast);
        QCOMPARE(tela.status, QStringLiteral("Gerado"));
        // Absent from the map, so the reader throws for it; the error must neither escape nor stop
        // the other columns from being filled.
        QCOMPARE(tela.observacao, QStringLiteral("mostrado antes"));
        QCOMPARE(tela.codCid, completa().codCid);
    }

    // The kind travels as an int, which spares registering the enum with QTest. The control is the
    // name of the widget to receive the focus.
    void verifica_data()
    {
        QTest::addColumn<TelaCAT>("tela");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("controle");
        QTest::newRow("no company") << com([](TelaCAT &t) { t.empresa = QString(); })
                                    << int(RecusaCAT::Empresa) << "cboEmpresaSel";
        // All three fields are wrong here and the company is reported, which fixes the order of
        // the checks: company, employee, date. Two blanks count as no company.
        QTest::newRow("blank company before a blank date") << com([](TelaCAT &t) {
            t.empresa = QStringLiteral("  ");
            t.funcionario = QString();
            t.dtAcid = QString::fromLatin1(DataEmBranco);
        }) << int(RecusaCAT::Empresa) << "cboEmpresaSel";
        QTest::newRow("no employee") << com([](TelaCAT &t) { t.funcionario = QString(); })
                                     << int(RecusaCAT::Funcionario) << "cboFuncionarioSel";
        QTest::newRow("blank accident date") << com([](TelaCAT &t) { t.dtAcid = QString::fromLatin1(DataEmBranco); })
                                             << int(RecusaCAT::DataAcidente) << "mebDtAcid";
        QTest::newRow("impossible accident date") << com([](TelaCAT &t) { t.dtAcid = QStringLiteral("31/02/2026"); })
                                                  << int(RecusaCAT::DataAcidente) << "mebDtAcid";
        // The last digit of the year is still a blank, so the date counts as invalid even though
        // its day and month are good.
        QTest::newRow("partly typed accident date") << com([](TelaCAT &t) { t.dtAcid = QStringLiteral("10/12/202 "); })
                                                    << int(RecusaCAT::DataAcidente) << "mebDtAcid";
    }
    void verifica()
    {
        QFETCH(TelaCAT, tela);
        QFETCH(int, tipo);
        QFETCH(QString, controle);
        const RecusaCAT recusa = VerificaCAT(tela);
        QCOMPARE(int(recusa.tipo), tipo);
        QCOMPARE(recusa.controle, controle);
    }

    void refusalMessages()
    {
        // Four answers for five calls: the default refusal at the end means "nothing to refuse"
        // and must show no box, so none is queued for it.
        for (int i = 0; i < 4; ++i)
            MessageBoxes::answer(MsgResult::Ok);
        MostraRecusaCAT({RecusaCAT::Empresa, QString(), QStringLiteral("cboEmpresaSel")});
        MostraRecusaCAT({RecusaCAT::Funcionario, QString(), QStringLiteral("cboFuncionarioSel")});
        MostraRecusaCAT({RecusaCAT::DataAcidente, QString(), QStringLiteral("mebDtAcid")});
        MostraRecusaCAT({RecusaCAT::Pendencias, QStringLiteral("Hora do acidente;Lateralidade;"), QString()});
        MostraRecusaCAT({});
        QCOMPARE(MessageBoxes::shown().size(), 4);
        expectBox(0, MsgIcon::None, QString(), QStringLiteral("O campo 'Empresa' nao pode ficar vazio!"));
        expectBox(1, MsgIcon::None, QString(), QStringLiteral("O campo 'Funcionario' nao pode ficar vazio!"));
        expectBox(2, MsgIcon::None, QString(), QStringLiteral("A 'Data do acidente' esta vazia ou invalida!"));
        // The items arrive separated by ";" with one after the last, so each becomes a line and
        // the text ends with a break.
        expectBox(3, MsgIcon::Exclamation, QStringLiteral("Campos obrigatorios"),
                  QStringLiteral("Preencha os campos obrigatorios antes de salvar:\n\nHora do acidente\nLateralidade\n"));
    }

    // The message breaks its lines with carriage returns; the message-box seam turns them.
    void pendingItemsText()
    {
        // Looks at the text before it reaches a box, hence "\r" here where the box above shows
        // "\n".
        QCOMPARE(MensagemPendencias(QStringLiteral("Hora do acidente;Codigo CID;")),
                 QStringLiteral("Preencha os campos obrigatorios antes de salvar:\r\rHora do acidente\rCodigo CID\r"));
    }
};

TALVORA_TEST_MAIN(TestConversoesCAT)
#include "tst_conversoescat.moc"
