// The referral record apart from its window: a stored row as the controls show it, the controls as the row
// stores them, the five checks of a save in their order, and the save itself on both engines.

#include "common/recordset.h"
#include "foundation/schemadefinition.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/values.h"
#include "referrals/registroencaminhamento.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

using namespace talvora;
using namespace talvora::Encaminhamento;
using namespace talvora::test;

// Puts a whole screen state inside a QVariant, which the data columns of grava and verifica need
// for addColumn and QFETCH. The macro specialises a Qt template, so it has to stand at global
// scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(talvora::Encaminhamento::TelaEncaminhamento)

namespace {

using Linha = QVariantMap;

// A referral every check accepts.
TelaEncaminhamento valida()
{
    // Starting from the cleared screen keeps every optional control empty: the laboratory, both
    // deadlines, the birth date and all ticks. Rows of grava such as "empty text is Null" and "no
    // tick" pass this value unchanged, so filling one more field here can change what they test.
    TelaEncaminhamento t = TelaLimpa();
    t.medicoTexto = QStringLiteral("DR. ANTONIO");
    t.medicoCodigo = 1;
    t.campos[EmpresaCodigo] = QStringLiteral("1");
    t.campos[EmpresaNome] = QStringLiteral("ALFA LTDA");
    t.campos[FuncionarioCodigo] = QStringLiteral("3");
    t.campos[FuncionarioNome] = QStringLiteral("CARLA DIAS");
    t.campos[Cpf] = QStringLiteral("123.456.789-00");
    // Dates are held as the mask shows them, day first: this text is expected in the column as
    // QDate(2026, 3, 5), not as 3 May.
    t.datas[DataExame] = QStringLiteral("05/03/2026");
    return t;
}

// Builds a fresh valid referral, lets the lambda change it and returns it by value. A data row
// therefore spells out just its difference from valida(), and no row can disturb another.
template <typename Ajuste>
TelaEncaminhamento com(Ajuste ajuste)
{
    TelaEncaminhamento t = valida();
    ajuste(t);
    return t;
}

// The row as WriteFields reads it: a column the map lacks reads as Null.
TelaEncaminhamento mostrada(const Linha &linha, const QString &numeroAntes = QString())
{
    // The earlier number text goes in before the row is shown, so the test numero can tell a box
    // that was left alone from one that was emptied.
    TelaEncaminhamento tela = TelaLimpa(numeroAntes);
    // The map is searched by exact spelling, so a key must match the column name asked for,
    // capitals included: "CPF" but "rg".
    RegistroParaTela([&linha](const QString &c) { return linha.value(c); }, tela);
    return tela;
}

// Searches the written pairs from the front and returns the value of the first one with exactly
// this name.
QVariant valorDe(const Colunas &colunas, const QString &nome)
{
    for (const auto &[coluna, valor] : colunas)
        if (coluna == nome)
            return valor;
    // A column that was left out must not look like one written as Null. An invalid QVariant here
    // would let every "is Null" row of grava pass even if its column had vanished from the list.
    return QStringLiteral("<not written>");
}

// Selects the whole table without a filter, so the record count after a requery is the number of
// stored referrals. The table and its key column are named beside the query.
RecordSource todas()
{
    return {QStringLiteral("Select * From Encaminhamento Order by id"), {}, QStringLiteral("Encaminhamento"),
            {QStringLiteral("id")}};
}

// Refuses any referral whose sector reads "RECUSADO", as a database constraint would.
void recusaSetor()
{
    // The engines differ in trigger syntax: PostgreSQL calls a separate function, the other branch
    // holds the body in the trigger itself. Both compare NEW.setor directly, so a Null sector
    // gives no match and passes.
    if (Database::engine() == Engine::PostgreSQL) {
        // The function has to exist before the trigger names it. RETURN NEW lets the row through;
        // a BEFORE row trigger that returns NULL would silently skip the write instead of storing
        // it.
        Database::run(QStringLiteral("CREATE FUNCTION recusa_enc() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                     "IF NEW.setor = 'RECUSADO' THEN RAISE EXCEPTION 'setor recusado'; END IF; "
                                     "RETURN NEW; END $$"));
        Database::run(QStringLiteral("CREATE TRIGGER recusa_enc BEFORE INSERT OR UPDATE ON Encaminhamento "
                                     "FOR EACH ROW EXECUTE FUNCTION recusa_enc()"));
    } else {
        // One trigger here serves a single event, so the loop creates two. arg() replaces both %1
        // marks at once: INSERT gives the trigger recusa_enc_INSERT with BEFORE INSERT in its
        // text.
        for (const char *event : {"INSERT", "UPDATE"})
            Database::run(QStringLiteral("CREATE TRIGGER recusa_enc_%1 BEFORE %1 ON Encaminhamento "
                                         "WHEN NEW.setor = 'RECUSADO' BEGIN SELECT RAISE(ABORT, 'setor recusado'); END")
                              .arg(QString::fromLatin1(event)));
    }
}

} // namespace

// QtTest runs each private slot as a test, once for each row of the slot of the same name ending
// in _data, with init() before every such run. Nothing is carried from one row to the next through
// members, as the class has none.
class TestRegistroEncaminhamento : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global: QtTest repeats every test below for each of them, combined with
    // the test's own rows. This is how one set of cases covers both engines.
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        // Tests below read message boxes by position, starting at 0, and updateData counts them,
        // so each run has to begin with no box left from the run before.
        resetSeams();
        TALVORA_FRESH_DATABASE();
        // Just the referral table is created here and no doctor, company or employee is inserted.
        // The codes 1 and 3 of valida() are stored as plain values with no matching row set up for
        // them.
        Schema::createTable(*Schema::table(QStringLiteral("Encaminhamento")));
    }

    void numero_data()
    {
        // The id is a QVariant so that one column can carry an integer, a real and Null.
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("seven") << QVariant(7) << QString() << QStringLiteral("00007");
        QTest::newRow("five digits") << QVariant(42000) << QString() << QStringLiteral("42000");
        // Five digits are a minimum width and not a limit: 7 is padded to 00007, while 100000
        // keeps all six digits.
        QTest::newRow("beyond five digits") << QVariant(100000) << QString() << QStringLiteral("100000");
        // A number column may come back as a real; 12.0 has to show as 00012, without a decimal
        // part.
        QTest::newRow("stored as a real") << QVariant(12.0) << QString() << QStringLiteral("00012");
        // A row without a number (a new one) leaves the box as ClearFields left it: with its text.
        QTest::newRow("no id keeps the box") << QVariant() << QStringLiteral("00009") << QStringLiteral("00009");
    }

    void numero()
    {
        QFETCH(QVariant, id);
        QFETCH(QString, antes);
        QFETCH(QString, mostrado);
        // A Null id and a row without the column look the same to the reader, because the map
        // lookup gives an invalid QVariant in both cases.
        QCOMPARE(mostrada({{QStringLiteral("id"), id}}, antes).campos[Numero], mostrado);
    }

    void marcas_data()
    {
        // A tick is exactly 1 or -1, not any value other than zero: 2 and -2 count as clear.
        // Replacing the rule by a plain conversion to bool would break those two rows.
        QTest::addColumn<QVariant>("armazenado");
        QTest::addColumn<bool>("marcado");
        QTest::newRow("-1, a yes/no column's true") << QVariant(-1) << true;
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("2") << QVariant(2) << false;
        QTest::newRow("-2") << QVariant(-2) << false;
        QTest::newRow("Null") << QVariant() << false;
        QTest::newRow("1 as a real") << QVariant(1.0) << true;
        QTest::newRow("truth value") << QVariant(true) << true;
    }

    void marcas()
    {
        QFETCH(QVariant, armazenado);
        QFETCH(bool, marcado);
        // The rule is checked first by itself and then through the row mapping, so a failure shows
        // which of the two is wrong.
        QCOMPARE(Marcado(armazenado), marcado);
        // The same stored value goes into one column of each group, fin_periodico for purpose 1
        // and exm_eeg for exam 9.
        const TelaEncaminhamento tela =
            mostrada({{QStringLiteral("fin_periodico"), armazenado}, {QStringLiteral("exm_eeg"), armazenado}});
        QCOMPARE(tela.finalidade[1], marcado);
        QCOMPARE(tela.complementar[9], marcado);
        // The neighbours 0 and 10 had no column in the row and must stay clear even when the value
        // is a tick. An index shifted by one would show up here.
        QCOMPARE(tela.finalidade[0], false);
        QCOMPARE(tela.complementar[10], false);
    }

    void mostra_data()
    {
        // One integer column has to address two arrays, the text boxes and the date masks, so date
        // indexes are stored as negative numbers.
        QTest::addColumn<Linha>("linha");
        QTest::addColumn<int>("campo");   // txtFields index, or -1 - MaskEdBox1 index
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("company code") << Linha{{QStringLiteral("empresa_codigo"), 12}} << int(EmpresaCodigo) << QStringLiteral("12");
        QTest::newRow("employee code as a real") << Linha{{QStringLiteral("funcionario_codigo"), 3.0}} << int(FuncionarioCodigo)
                                                 << QStringLiteral("3");
        QTest::newRow("Null text") << Linha{{QStringLiteral("setor"), QVariant()}} << int(Setor) << QString();
        // Blanks are shown as stored. Saving treats the same text differently: grava expects a
        // text of nothing but blanks to be written as Null.
        QTest::newRow("text of blanks") << Linha{{QStringLiteral("funcao"), QStringLiteral("   ")}} << int(Funcao)
                                        << QStringLiteral("   ");
        QTest::newRow("justification") << Linha{{QStringLiteral("justificativa"), QStringLiteral("DOR\r\nLOMBAR")}}
                                       << int(Justificativa) << QStringLiteral("DOR\r\nLOMBAR");
        QTest::newRow("days as typed") << Linha{{QStringLiteral("prazo_dias"), QStringLiteral("10")}} << int(PrazoDias)
                                       << QStringLiteral("10");
        QTest::newRow("laboratory") << Linha{{QStringLiteral("lab_nome"), QStringLiteral("LAB CENTRAL")}} << int(LabNome)
                                    << QStringLiteral("LAB CENTRAL");
        // For a date the index is turned into -1 - index, which is below zero for every index from
        // 0 up. Index 1 becomes -2, and -1 - (-2) gives 1 again in mostra().
        QTest::newRow("birth date") << Linha{{QStringLiteral("nascimento"), QDate(1990, 3, 5)}} << -1 - Nascimento
                                    << QStringLiteral("05/03/1990");
        QTest::newRow("birth date Null") << Linha{{QStringLiteral("nascimento"), QVariant()}} << -1 - Nascimento << DataEmBranco;
        QTest::newRow("deadline Null") << Linha{{QStringLiteral("prazo_data"), QVariant()}} << -1 - PrazoData << DataEmBranco;
        // The column may deliver a date with a time; the mask has room for the day alone, so
        // midnight must not appear in the text.
        QTest::newRow("exam date with a time") << Linha{{QStringLiteral("data_exame"), QDateTime(QDate(2026, 3, 5), QTime(0, 0))}}
                                               << -1 - DataExame << QStringLiteral("05/03/2026");
        // A stored text that cannot be read as a date is shown like Null, as the empty mask, and
        // raises no error.
        QTest::newRow("a date that is no date") << Linha{{QStringLiteral("prazo_data"), QStringLiteral("amanha")}}
                                                << -1 - PrazoData << DataEmBranco;
    }

    void mostra()
    {
        QFETCH(Linha, linha);
        QFETCH(int, campo);
        QFETCH(QString, mostrado);
        const TelaEncaminhamento tela = mostrada(linha);
        // The sign of campo chooses the array. at() is used on both sides, so a wrong index stops
        // the test instead of reading outside the array.
        QCOMPARE(campo >= 0 ? tela.campos.at(campo) : tela.datas.at(-1 - campo), mostrado);
    }

    void medicoMostrado()
    {
        QCOMPARE(mostrada({{QStringLiteral("codigo_medico"), 2}}).medicoCodigo, QVariant(2));
        // No doctor is an invalid QVariant and not code 0. The referral guide's tests use the same
        // form for a window without a doctor.
        QVERIFY(!mostrada({{QStringLiteral("codigo_medico"), QVariant()}}).medicoCodigo.isValid());
    }

    // A column that cannot be read leaves only its own control cleared.
    void colunaIlegivel()
    {
        TelaEncaminhamento tela = TelaLimpa();
        // The reader throws for one column, answers two and gives Null for the rest. The error
        // therefore has to be caught column by column: a single try around the whole row would
        // lose the fields that come after the failing one.
        RegistroParaTela(
            [](const QString &c) -> QVariant {
                if (c == QStringLiteral("rg"))
                    throw AppError(3265, QStringLiteral("Item não encontrado"));
                if (c == QStringLiteral("CPF"))
                    return QStringLiteral("123");
                if (c == QStringLiteral("setor"))
                    return QStringLiteral("SOLDA");
                return QVariant();
            },
            tela);
        QCOMPARE(tela.campos[Rg], QString());
        QCOMPARE(tela.campos[Cpf], QStringLiteral("123"));
        QCOMPARE(tela.campos[Setor], QStringLiteral("SOLDA"));
    }

    void grava_data()
    {
        QTest::addColumn<TelaEncaminhamento>("tela");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QVariant>("valor");
        // Blanks at the ends are part of the value: " SOLDA " is stored with both. Trimming may
        // decide whether a text is empty, but must not change what is written.
        QTest::newRow("text kept with its blanks") << com([](TelaEncaminhamento &t) { t.campos[Setor] = QStringLiteral(" SOLDA "); })
                                                   << QStringLiteral("setor") << QVariant(QStringLiteral(" SOLDA "));
        // Three blanks count as empty and become Null, the same result as for an empty box in the
        // next row.
        QTest::newRow("text of blanks is Null") << com([](TelaEncaminhamento &t) { t.campos[Rg] = QStringLiteral("   "); })
                                                << QStringLiteral("rg") << QVariant();
        QTest::newRow("empty text is Null") << valida() << QStringLiteral("lab_nome") << QVariant();
        QTest::newRow("both deadlines empty: date") << valida() << QStringLiteral("prazo_data") << QVariant();
        QTest::newRow("both deadlines empty: days") << valida() << QStringLiteral("prazo_dias") << QVariant();
        QTest::newRow("deadline date") << com([](TelaEncaminhamento &t) { t.datas[PrazoData] = QStringLiteral("20/03/2026"); })
                                       << QStringLiteral("prazo_data") << QVariant(QDate(2026, 3, 20));
        // February has no 31st, so the text gives no date and the column is written as Null. For
        // the exam date the same kind of text is refused by VerificaEncaminhamento.
        QTest::newRow("impossible birth date is Null")
            << com([](TelaEncaminhamento &t) { t.datas[Nascimento] = QStringLiteral("31/02/1990"); }) << QStringLiteral("nascimento")
            << QVariant();
        // The number of days is a text column, so "10 uteis" is kept whole and not cut to the
        // number 10.
        QTest::newRow("days as typed") << com([](TelaEncaminhamento &t) { t.campos[PrazoDias] = QStringLiteral("10 uteis"); })
                                       << QStringLiteral("prazo_dias") << QVariant(QStringLiteral("10 uteis"));
        QTest::newRow("exam date") << valida() << QStringLiteral("data_exame") << QVariant(QDate(2026, 3, 5));
        // The box holds the text "1", while the column receives a value equal to the number 1.
        QTest::newRow("company code") << valida() << QStringLiteral("empresa_codigo") << QVariant(1);
        // An emptied code must become Null. A conversion to a number that falls back on 0 would
        // store a code instead of nothing.
        QTest::newRow("employee code empty is Null") << com([](TelaEncaminhamento &t) { t.campos[FuncionarioCodigo] = QString(); })
                                                     << QStringLiteral("funcionario_codigo") << QVariant();
        QTest::newRow("doctor") << valida() << QStringLiteral("codigo_medico") << QVariant(1);
        QTest::newRow("tick") << com([](TelaEncaminhamento &t) { t.complementar[7] = true; }) << QStringLiteral("exm_toxicologico")
                              << QVariant(1);
        // A clear box is written as 0 and not left Null, so the column has a value either way.
        QTest::newRow("no tick") << valida() << QStringLiteral("fin_admissional") << QVariant(0);
        // A description is stored even when its "Outro:" box is clear.
        QTest::newRow("description without its box")
            << com([](TelaEncaminhamento &t) { t.campos[ExmOutroDesc] = QStringLiteral("TGO"); }) << QStringLiteral("exm_outro_desc")
            << QVariant(QStringLiteral("TGO"));
    }

    void grava()
    {
        QFETCH(TelaEncaminhamento, tela);
        QFETCH(QString, coluna);
        QFETCH(QVariant, valor);
        const Colunas colunas = ValoresDaTela(tela);
        // The count fits one doctor code, the 15 text boxes after the number box, 3 dates and 17
        // ticks: 1 + 15 + 3 + 6 + 11 = 36. A new column on the screen has to raise this number.
        QCOMPARE(colunas.size(), 36);
        // The list is ordered, and its two ends are pinned along with its length.
        QCOMPARE(colunas.first().first, QStringLiteral("codigo_medico"));
        QCOMPARE(colunas.last().first, QStringLiteral("prazo_dias"));
        const QVariant gravado = valorDe(colunas, coluna);
        // Validity is compared as well as the value, so that a Null cannot pass for an empty text
        // or a zero, whatever sameValue makes of such pairs.
        QVERIFY2(Recordset::sameValue(gravado, valor) && gravado.isValid() == valor.isValid(),
                 qPrintable(coluna + QStringLiteral(": ") + gravado.toString()));
    }

    void verifica_data()
    {
        QTest::addColumn<TelaEncaminhamento>("tela");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // Breaks all five required entries at once. With everything wrong, the message returned
        // shows which check runs first.
        const auto semNada = [](TelaEncaminhamento &t) {
            t.medicoTexto.clear();
            t.campos[EmpresaNome] = QStringLiteral("  ");
            t.campos[FuncionarioNome].clear();
            t.campos[Cpf].clear();
            t.datas[DataExame] = DataEmBranco;
        };
        QTest::newRow("all wrong: the doctor first") << com(semNada) << QStringLiteral("O campo 'Médico' não pode ficar vazio!")
                                                     << QStringLiteral("listMedicos");
        // The doctor is put right and the rest stays wrong, so the company check must come second.
        // The code is given and the name is blank: it is the name that decides.
        QTest::newRow("company name blank, code given") << com([&](TelaEncaminhamento &t) {
            semNada(t);
            t.medicoTexto = QStringLiteral("DR. ANTONIO");
            t.campos[EmpresaCodigo] = QStringLiteral("1");
        }) << QStringLiteral("O campo 'Empresa' não pode ficar vazio!") << QStringLiteral("cboEmpresaSel");
        // The name and the CPF are both missing and the name is reported, which places its check
        // before the one for the CPF.
        QTest::newRow("employee name") << com([](TelaEncaminhamento &t) {
            t.campos[FuncionarioNome].clear();
            t.campos[Cpf].clear();
        }) << QStringLiteral("O campo 'Nome do funcionário' não pode ficar vazio!") << QStringLiteral("cboFuncionarioSel");
        // Here blanks alone count as empty, as they do for the company name.
        QTest::newRow("CPF of blanks") << com([](TelaEncaminhamento &t) { t.campos[Cpf] = QStringLiteral("   "); })
                                       << QStringLiteral("O campo 'CPF' não pode ficar vazio!") << QStringLiteral("txtFields_5");
        QTest::newRow("exam date empty") << com([](TelaEncaminhamento &t) { t.datas[DataExame] = DataEmBranco; })
                                         << QStringLiteral("O campo 'Data' está incorreto!") << QStringLiteral("MaskEdBox1_1");
        // 2024 is a leap year, but its February still ends on the 29th. The check needs a real
        // calendar date, not just a full mask.
        QTest::newRow("exam date impossible") << com([](TelaEncaminhamento &t) { t.datas[DataExame] = QStringLiteral("31/02/2024"); })
                                              << QStringLiteral("O campo 'Data' está incorreto!") << QStringLiteral("MaskEdBox1_1");
        // The year is four blanks, as a mask leaves it when typing stops halfway. This, the empty
        // mask and the impossible day all give the same message and focus.
        QTest::newRow("exam date half typed") << com([](TelaEncaminhamento &t) { t.datas[DataExame] = QStringLiteral("05/03/    "); })
                                              << QStringLiteral("O campo 'Data' está incorreto!") << QStringLiteral("MaskEdBox1_1");
        // An accepted referral is reported by an empty message and an empty control name.
        QTest::newRow("nothing optional given") << valida() << QString() << QString();
    }

    void verifica()
    {
        QFETCH(TelaEncaminhamento, tela);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        // The check itself shows nothing; it returns the text and the control to focus.
        // MostraRecusa turns that into a box, so the two are tested apart.
        const Recusa recusa = VerificaEncaminhamento(tela);
        QCOMPARE(recusa.mensagem, mensagem);
        QCOMPARE(recusa.controle, foco);
        if (!mensagem.isEmpty()) {
            // The reply has to be ready before the box is raised, because MostraRecusa asks for it
            // within the call. Accepted rows show no box and prepare no reply.
            MessageBoxes::answer(MsgResult::Ok);
            MostraRecusa(recusa);
            expectBox(0, MsgIcon::None, QString(), mensagem);
        }
    }

    void tamanhos_data()
    {
        QTest::addColumn<int>("campo");
        QTest::addColumn<int>("tamanho");
        QTest::newRow("number") << int(Numero) << 0;
        // Nine digits keep a code within a signed 32-bit integer: the largest, 999999999, is below
        // 2147483647.
        QTest::newRow("company code") << int(EmpresaCodigo) << 9;
        QTest::newRow("employee code") << int(FuncionarioCodigo) << 9;
        QTest::newRow("CPF") << int(Cpf) << 20;
        QTest::newRow("justification") << int(Justificativa) << 500;
        QTest::newRow("laboratory address") << int(LabEndereco) << 250;
        QTest::newRow("days") << int(PrazoDias) << 20;
    }

    void tamanhos()
    {
        QFETCH(int, campo);
        QFETCH(int, tamanho);
        QCOMPARE(TamanhoMaximo(campo), tamanho);
    }

    // Every box filled to its width is stored on both engines and shown again as it was typed.
    void gravaELeDeNovo()
    {
        TelaEncaminhamento tela = valida();
        // Index 0 is the number box, which is filled from the row's id and not typed, so the loop
        // starts at 1 and ends at 15.
        for (int i = 1; i < 16; ++i) {
            // The two codes are stored as numbers and would not survive being filled with letters;
            // they get their own values below.
            if (i == EmpresaCodigo || i == FuncionarioCodigo)
                continue;
            // Each box gets its own letter, 'A' plus its index: box 5, the CPF, holds twenty times
            // F. Two columns swapped on the way in or out would then differ in the comparison, and
            // a column that is too narrow would cut the text or refuse it.
            tela.campos.at(i) = QString(TamanhoMaximo(i), QLatin1Char(char('A' + i)));
        }
        tela.campos[EmpresaCodigo] = QStringLiteral("999999999");
        tela.campos[FuncionarioCodigo] = QStringLiteral("32767");
        tela.datas[Nascimento] = QStringLiteral("15/03/1990");
        tela.datas[PrazoData] = QStringLiteral("20/03/2026");
        tela.finalidade = {true, false, true, false, false, true};
        // The first and the last exam are ticked and those between stay clear, which exposes an
        // index that is off by one at either end.
        tela.complementar[0] = true;
        tela.complementar[10] = true;

        auto rs = Recordset::open(todas());
        rs->addNew();
        // An empty optional means that the row was stored; otherwise it holds the database's
        // error.
        QVERIFY(!GravaEncaminhamento(*rs, tela).has_value());
        // Reads the table again, so the comparison is made with what the database kept and not
        // with the values still held by the recordset.
        rs->requery();
        QCOMPARE(rs->recordCount(), 1);
        TelaEncaminhamento lida = TelaLimpa();
        QVERIFY(RegistroParaTela(*rs, lida));
        // The test sets no id, so the expected number is built from the stored one with the same
        // five-digit format.
        QCOMPARE(lida.campos[Numero], BrFormat::formatNumber(rs->value(QStringLiteral("id")).toDouble(), QStringLiteral("00000")));
        for (int i = 1; i < 16; ++i)
            QCOMPARE(lida.campos.at(i), tela.campos.at(i));
        QCOMPARE(lida.datas, tela.datas);
        QCOMPARE(lida.finalidade, tela.finalidade);
        QCOMPARE(lida.complementar, tela.complementar);
        // The doctor comes back as a code. The name text of the window is left out of the
        // comparison, since no name column is read here.
        QCOMPARE(lida.medicoCodigo, QVariant(1));
    }

    // A save the database refuses is reported to the caller, and the row stays open with the entries.
    void gravacaoRecusada()
    {
        // The trigger has to be in place before the save; it lives in this run's database alone,
        // as init() starts each run on a fresh one.
        recusaSetor();
        auto rs = Recordset::open(todas());
        rs->addNew();
        TelaEncaminhamento tela = com([](TelaEncaminhamento &t) { t.campos[Setor] = QStringLiteral("RECUSADO"); });
        const std::optional<AppError> erro = GravaEncaminhamento(*rs, tela);
        QVERIFY(erro.has_value());
        // The error must not cancel the new row. If it did, the user's entries would be lost and
        // the second save would have no row to write to.
        QVERIFY(rs->isPending());
        QCOMPARE(rs->value(QStringLiteral("setor")).toString(), QStringLiteral("RECUSADO"));
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Encaminhamento")).value(0), 0);

        // Corrected, the same pending row is stored.
        tela.campos[Setor] = QStringLiteral("SOLDA");
        // No second addNew() comes before this call: the columns are written again into the row
        // that is still open. The count of 1 shows that the failed attempt left nothing behind.
        QVERIFY(!GravaEncaminhamento(*rs, tela).has_value());
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Encaminhamento")).value(0), 1);
    }

    // The whole save: a refusal writes nothing and names its control; a refused store is reported with the
    // data-error message and leaves the row pending; a good one stores the row.
    void updateData()
    {
        recusaSetor();
        auto rs = Recordset::open(todas());
        rs->addNew();

        MessageBoxes::answer(MsgResult::Ok);
        // The missing CPF stops the save at the checks, before anything reaches the database.
        Gravacao g = UpdateData(*rs, com([](TelaEncaminhamento &t) { t.campos[Cpf].clear(); }));
        QVERIFY(!g.gravado);
        QCOMPARE(g.foco, QStringLiteral("txtFields_5"));
        expectBox(0, MsgIcon::None, QString(), QStringLiteral("O campo 'CPF' não pode ficar vazio!"));

        MessageBoxes::answer(MsgResult::Ok);
        g = UpdateData(*rs, com([](TelaEncaminhamento &t) { t.campos[Setor] = QStringLiteral("RECUSADO"); }));
        QVERIFY(!g.gravado);
        // A database error belongs to no single control, so the focus name stays empty, unlike
        // after a refused check.
        QCOMPARE(g.foco, QString());
        // The boxes add up over the whole test: the CPF refusal was the first and this error is
        // the second.
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        // Just a part of the text is compared, because each engine adds its own words around the
        // trigger's message.
        QVERIFY2(MessageBoxes::last().text.contains(QStringLiteral("setor recusado")), qPrintable(MessageBoxes::last().text));
        QVERIFY(rs->isPending());

        // Same recordset and same pending row as in the two failed attempts, now with valid
        // entries.
        g = UpdateData(*rs, valida());
        QVERIFY(g.gravado);
        // Still two boxes: a successful save says nothing, and no reply was prepared for one.
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QVERIFY(!rs->isPending());
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Encaminhamento")).value(0), 1);
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated moc code has to be included below it.
// Without that include the class's meta-object would be undefined at link time.
TALVORA_TEST_MAIN(TestRegistroEncaminhamento)
#include "tst_registroencaminhamento.moc"
