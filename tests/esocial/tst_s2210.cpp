/*
 * Checks the validator, the builder and the saver of the eSocial S-2210 event (the work accident
 * communication, CAT) against a database seeded anew for each run. The seeded accident is
 * complete, and BaseLines is the XML it must give; a test then changes a few columns and states
 * the outcome as edits to that document or as the exact text of the pending items. ValidaS2210
 * returns the items as one string, empty when nothing is pending, MontaXMLS2210 returns the XML or
 * "ERRO: " with the reason, and SalvaXMLS2210 stores the event and tells whether it did. The seed,
 * BaseLines and the expected event ids depend on each other and on the fixed clock, so a change to
 * one of them must be carried to the others.
 */
#include "esocial/s2210.h"
#include "esocialfixture.h"
#include "platform/clock.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"
#include "support/xsdcheck.h"

using namespace talvora;
using namespace talvora::modESocial;
using namespace talvora::test;
using namespace esocialtest;

namespace {

// The id shows in two expected values: padded to five digits at the end of the Id attribute
// (00021), and unpadded in the stored event id (CAT_21_...). Changing it means changing both.
constexpr int AccidentId = 21;
const QString Schema2210 = QStringLiteral("evtCAT.xsd");

// A client company with a CNPJ, its employee, and a work accident stored by its window ("Pendente") with
// every column of the event filled, the care and its certificate included.
void seedAccident()
{
    // The accident row below points to company 5 and employee 3. Validation looks the employee up
    // by both codes, so the records seeded here must carry those same numbers or each test that
    // expects a complete event would report an unregistered employee.
    seedCompany(QStringLiteral("METALÚRGICA BOA VISTA LTDA"));
    insertEmployee();
    // Values are stored in the operator's form, not the schema's, so that the builder's
    // conversions are exercised: "08:30" becomes 0830, "01310-100" becomes 01310100, the masked
    // CNPJ becomes its 14 digits, "BRASIL" becomes 105, and the marks 0 and 1 become N and S. The
    // dscLesao element takes cod_natureza_lesao (702005000), not the text in dsc_lesao. Columns
    // not listed, such as dt_obito, nr_cat_orig, nr_recibo and xml_enviado, stay Null, and several
    // tests rely on that.
    insertRow(QStringLiteral("Acidente_Trabalho"),
              {{QStringLiteral("id"), AccidentId},
               {QStringLiteral("empresa_codigo"), 5},
               {QStringLiteral("funcionario_codigo"), 3},
               {QStringLiteral("dt_acid"), QDate(2026, 12, 10)},
               {QStringLiteral("hr_acid"), QStringLiteral("08:30")},
               {QStringLiteral("hrs_trab_antes_acid"), QStringLiteral("02:15")},
               {QStringLiteral("tp_acid"), 1},
               {QStringLiteral("tp_cat"), 1},
               {QStringLiteral("ind_cat_obito"), 0},
               {QStringLiteral("ind_comun_policia"), 0},
               {QStringLiteral("cod_sit_geradora"), QStringLiteral("200004300")},
               {QStringLiteral("iniciat_cat"), 1},
               {QStringLiteral("observacao"), QStringLiteral("QUEDA DE ESCADA NO GALPÃO")},
               {QStringLiteral("tp_local"), 1},
               {QStringLiteral("dsc_local"), QStringLiteral("GALPÃO 2")},
               {QStringLiteral("dsc_lograd"), QStringLiteral("RUA DAS INDÚSTRIAS")},
               {QStringLiteral("nr_lograd"), QStringLiteral("120")},
               {QStringLiteral("cod_munic"), QStringLiteral("3550308")},
               {QStringLiteral("uf_local"), QStringLiteral("SP")},
               {QStringLiteral("pais_local"), QStringLiteral("BRASIL")},
               {QStringLiteral("cod_postal_local"), QStringLiteral("01310-100")},
               {QStringLiteral("cnpj_local_acid"), QStringLiteral("98.765.432/0001-10")},
               {QStringLiteral("cod_parte_ating"), QStringLiteral("753030000")},
               {QStringLiteral("lateralidade"), 1},
               {QStringLiteral("cod_agnt_causador"), QStringLiteral("302010200")},
               {QStringLiteral("cod_cnes"), QStringLiteral("2077485")},
               {QStringLiteral("dt_atendimento"), QDate(2026, 12, 10)},
               {QStringLiteral("hr_atendimento"), QStringLiteral("09:15")},
               {QStringLiteral("ind_internacao"), 0},
               {QStringLiteral("dur_trat"), QStringLiteral("5")},
               {QStringLiteral("ind_afast"), 1},
               {QStringLiteral("dsc_lesao"), QStringLiteral("ESCORIAÇÃO")},
               {QStringLiteral("cod_natureza_lesao"), QStringLiteral("702005000")},
               {QStringLiteral("dsc_comp_lesao"), QStringLiteral("ESCORIAÇÃO NO BRAÇO")},
               {QStringLiteral("diag_provavel"), QStringLiteral("CONTUSÃO")},
               {QStringLiteral("cod_cid"), QStringLiteral("S501")},
               {QStringLiteral("observacao_atestado"), QStringLiteral("REPOUSO")},
               {QStringLiteral("nm_emit"), QStringLiteral("DRA. ANA LIMA")},
               {QStringLiteral("ide_oc"), 1},
               {QStringLiteral("nr_oc"), QStringLiteral("123456")},
               {QStringLiteral("uf_oc"), QStringLiteral("SP")},
               {QStringLiteral("ind_retif"), 1},
               {QStringLiteral("status_esocial"), QStringLiteral("Pendente")}});
}

// The reference that the other expected documents are cut from by text replacement, so its
// indentation and element order are part of the contract. The Id is ID, the registration type 1,
// the employer number 12345678 filled with zeros to 14 digits, the fixed moment 20261217103000 and
// the accident id as 00021. The tpInsc and nrInsc pair appears twice, for the employer and for the
// place of the accident, so an edit to either needs enough surrounding text to hit the right one.
const QStringList BaseLines{
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
    QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/evtCAT/v_S_01_03_00\">"),
    QStringLiteral("  <evtCAT Id=\"ID11234567800000020261217103000" "00021\">"),
    QStringLiteral("    <ideEvento>"),
    QStringLiteral("      <indRetif>1</indRetif>"),
    QStringLiteral("      <tpAmb>2</tpAmb>"),
    QStringLiteral("      <procEmi>1</procEmi>"),
    QStringLiteral("      <verProc>1.0.0</verProc>"),
    QStringLiteral("    </ideEvento>"),
    QStringLiteral("    <ideEmpregador>"),
    QStringLiteral("      <tpInsc>1</tpInsc>"),
    QStringLiteral("      <nrInsc>12345678</nrInsc>"),
    QStringLiteral("    </ideEmpregador>"),
    QStringLiteral("    <ideVinculo>"),
    QStringLiteral("      <cpfTrab>11144477735</cpfTrab>"),
    QStringLiteral("      <matricula>MAT-0003</matricula>"),
    QStringLiteral("    </ideVinculo>"),
    QStringLiteral("    <cat>"),
    QStringLiteral("      <dtAcid>2026-12-10</dtAcid>"),
    QStringLiteral("      <tpAcid>1</tpAcid>"),
    QStringLiteral("      <hrAcid>0830</hrAcid>"),
    QStringLiteral("      <hrsTrabAntesAcid>0215</hrsTrabAntesAcid>"),
    QStringLiteral("      <tpCat>1</tpCat>"),
    QStringLiteral("      <indCatObito>N</indCatObito>"),
    QStringLiteral("      <indComunPolicia>N</indComunPolicia>"),
    QStringLiteral("      <codSitGeradora>200004300</codSitGeradora>"),
    QStringLiteral("      <iniciatCAT>1</iniciatCAT>"),
    QStringLiteral("      <obsCAT>QUEDA DE ESCADA NO GALPÃO</obsCAT>"),
    QStringLiteral("      <localAcidente>"),
    QStringLiteral("        <tpLocal>1</tpLocal>"),
    QStringLiteral("        <dscLocal>GALPÃO 2</dscLocal>"),
    QStringLiteral("        <dscLograd>RUA DAS INDÚSTRIAS</dscLograd>"),
    QStringLiteral("        <nrLograd>120</nrLograd>"),
    QStringLiteral("        <codMunic>3550308</codMunic>"),
    QStringLiteral("        <uf>SP</uf>"),
    QStringLiteral("        <pais>105</pais>"),
    QStringLiteral("        <codPostal>01310100</codPostal>"),
    QStringLiteral("        <ideLocalAcid>"),
    QStringLiteral("          <tpInsc>1</tpInsc>"),
    QStringLiteral("          <nrInsc>98765432000110</nrInsc>"),
    QStringLiteral("        </ideLocalAcid>"),
    QStringLiteral("      </localAcidente>"),
    QStringLiteral("      <parteAtingida>"),
    QStringLiteral("        <codParteAting>753030000</codParteAting>"),
    QStringLiteral("        <lateralidade>1</lateralidade>"),
    QStringLiteral("      </parteAtingida>"),
    QStringLiteral("      <agenteCausador>"),
    QStringLiteral("        <codAgntCausador>302010200</codAgntCausador>"),
    QStringLiteral("      </agenteCausador>"),
    QStringLiteral("      <atestado>"),
    QStringLiteral("        <dtAtendimento>2026-12-10</dtAtendimento>"),
    QStringLiteral("        <hrAtendimento>0915</hrAtendimento>"),
    QStringLiteral("        <indInternacao>N</indInternacao>"),
    QStringLiteral("        <durTrat>5</durTrat>"),
    QStringLiteral("        <indAfast>S</indAfast>"),
    QStringLiteral("        <dscLesao>702005000</dscLesao>"),
    QStringLiteral("        <dscCompLesao>ESCORIAÇÃO NO BRAÇO</dscCompLesao>"),
    QStringLiteral("        <diagProvavel>CONTUSÃO</diagProvavel>"),
    QStringLiteral("        <codCID>S501</codCID>"),
    QStringLiteral("        <observacao>REPOUSO</observacao>"),
    QStringLiteral("        <emitente>"),
    QStringLiteral("          <nmEmit>DRA. ANA LIMA</nmEmit>"),
    QStringLiteral("          <ideOC>1</ideOC>"),
    QStringLiteral("          <nrOC>123456</nrOC>"),
    QStringLiteral("          <ufOC>SP</ufOC>"),
    QStringLiteral("        </emitente>"),
    QStringLiteral("      </atestado>"),
    QStringLiteral("    </cat>"),
    QStringLiteral("  </evtCAT>"),
    QStringLiteral("</eSocial>"),
};

// Serves both as the accident's own receipt (nr_recibo, written as nrRecibo) and as that of the
// earlier CAT (nr_cat_orig, written as nrRecCatOrig). The element around it tells which column was
// used.
const QString Receipt = QStringLiteral("1.2.0000000000000000123");

void setAccident(const QVariantMap &values)
{
    // Rows that change only the employee or the company pass an empty map; there is then no column
    // to set and the seeded accident stands.
    if (!values.isEmpty())
        updateRow(QStringLiteral("Acidente_Trabalho"), QStringLiteral("id"), AccidentId, values);
}

// Changes the employee that seedAccident links to the accident: Cod_Func 3 is the row's
// funcionario_codigo. A test that points the accident at another code still edits this record,
// which the event then no longer reads.
void setEmployee(const QVariantMap &values)
{
    if (!values.isEmpty())
        updateRow(QStringLiteral("Cadastro_Funcionario"), QStringLiteral("Cod_Func"), 3, values);
}

// A line of the whole document with its line end, to remove or to insert after.
QString line(const QString &text)
{
    // Taking the line end along with the element matters when the replacement is empty: without
    // it, removing an optional element would leave a blank line in the expected document.
    return text + QStringLiteral("\r\n");
}

// Every column that the event reads from the accident row, Null.
QVariantMap everyColumnNull()
{
    // An invalid QVariant is bound as SQL Null. The status_esocial column is deliberately not in
    // the list: pendingItems still expects "Pendente" after a refused save, also for the rows
    // built from this map. A column that the event starts to read has to be added here, or the
    // "empty row" case stops being empty.
    QVariantMap values;
    for (const char *column :
         {"dt_acid", "hr_acid", "hrs_trab_antes_acid", "tp_acid", "tp_cat", "ind_cat_obito", "dt_obito",
          "ind_comun_policia", "cod_sit_geradora", "iniciat_cat", "observacao", "tp_local", "dsc_local", "dsc_lograd",
          "nr_lograd", "cod_munic", "uf_local", "pais_local", "cod_postal_local", "cnpj_local_acid", "cod_parte_ating",
          "lateralidade", "cod_agnt_causador", "cod_cnes", "dt_atendimento", "hr_atendimento", "ind_internacao",
          "dur_trat", "ind_afast", "cod_natureza_lesao", "dsc_comp_lesao", "diag_provavel", "cod_cid",
          "observacao_atestado", "nm_emit", "ide_oc", "nr_oc", "uf_oc", "nr_cat_orig", "ind_retif", "nr_recibo",
          "funcionario_codigo", "empresa_codigo"})
        values.insert(QString::fromLatin1(column), QVariant());
    return values;
}

// These two items are expected by several tests, so they are kept in one place; the semicolon at
// the end belongs to the text, because items are joined with nothing else between them.
const QString CareDateItem = QStringLiteral("Data do atendimento não preenchida (o eSocial exige o atestado médico);");
const QString RectificationItem = QStringLiteral("Marcado como retificação, mas ainda não existe um recibo anterior;");

// Bundles the three procedures for one accident, for the shared checks of the fixture. Nothing
// runs here: each lambda calls its procedure when the check asks for it, after the row has been
// changed. The id is captured by copy because the parameter is gone by then.
EventProcedures s2210(int id)
{
    return {[=] { return ValidaS2210(id); }, [=] { return MontaXMLS2210(id); }, [=] { return SalvaXMLS2210(id); }};
}

// Works on its own copy of the first map. Inserting under a key that exists replaces its value, so
// the second map wins: with(everyColumnNull(), {tp_cat: 2}) gives a row that is Null everywhere
// except tp_cat.
QVariantMap with(QVariantMap values, const QVariantMap &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named like it with _data supplies its rows.
// As init() runs before each row and not just before each slot, a row may damage the database or
// move the clock without disturbing the next one.
class TestS2210 : public QObject
{
    Q_OBJECT

private slots:
    // This name is Qt Test's hook for global data: the whole set of tests runs once for each row
    // added here, so an expected value must hold on each database engine that addEngines
    // registers.
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        // The order counts: the seams go back to their defaults first, then the database is
        // renewed, then the seed is written into it. Tests leave a later clock, a dropped table,
        // an emptied company table or an update made to fail, and the expected Id and dates hold
        // only from the default moment, 2026-12-17 10:30:00.
        resetSeams();
        TALVORA_FRESH_DATABASE();
        seedAccident();
    }

    void wholeDocument()
    {
        // An empty string is the validator's way of saying that nothing is pending. It is checked
        // before the document so that a seed that has become incomplete is reported by the item's
        // text rather than as a difference in XML.
        QCOMPARE(ValidaS2210(AccidentId), QString());
        const QString xml = MontaXMLS2210(AccidentId);
        compareDocuments(xml, document(BaseLines));
        // The health unit's code has no place in this layout's certificate.
        QVERIFY(!xml.contains(QStringLiteral("codCNES")));
        // Equality with BaseLines would also hold if both carried the same mistake; validating
        // against the XSD ties the expected text itself to the official layout.
        TALVORA_VERIFY_SCHEMA(Schema2210, xml);
    }

    // Each row states a change to the seed and the edits that turn the base document into the
    // expected one. An empty list of edits is a statement too: the change must leave no trace in
    // the XML. An empty companyNumber leaves the company's CNPJ as seeded.
    void variants_data()
    {
        QTest::addColumn<QVariantMap>("accident");
        QTest::addColumn<QVariantMap>("employee");
        QTest::addColumn<QString>("companyNumber");
        QTest::addColumn<QStringList>("edits");  // (fragment of the whole document, what replaces it) pairs
        // These fragments are replaced as whole lines, line end included. An insertion before the
        // end of the cat group is made by replacing endOfCat with the new block followed by
        // endOfCat itself.
        const QString indRetif = line(QStringLiteral("      <indRetif>1</indRetif>"));
        const QString endOfCat = line(QStringLiteral("    </cat>"));
        // Spelled out with its line ends because the group goes as a unit: an ideLocalAcid left
        // with no number inside would not be the document expected when the place has no CNPJ.
        const QString ideLocalAcid = QStringLiteral("        <ideLocalAcid>\r\n          <tpInsc>1</tpInsc>\r\n"
                                                    "          <nrInsc>98765432000110</nrInsc>\r\n        </ideLocalAcid>\r\n");
        const QString tpCat = QStringLiteral("<tpCat>1</tpCat>");

        // The receipt goes directly after indRetif, and only the mark 2 brings it in. The next two
        // rows hold the other side: with mark 1 a stored receipt is ignored, and a Null mark is
        // written as 1, an original.
        QTest::newRow("rectification")
            << QVariantMap{{QStringLiteral("ind_retif"), 2}, {QStringLiteral("nr_recibo"), Receipt}} << QVariantMap()
            << QString()
            << QStringList{indRetif, QStringLiteral("      <indRetif>2</indRetif>\r\n      <nrRecibo>") + Receipt
                                         + QStringLiteral("</nrRecibo>\r\n")};
        QTest::newRow("original with a receipt stored")
            << QVariantMap{{QStringLiteral("nr_recibo"), Receipt}} << QVariantMap() << QString() << QStringList();
        QTest::newRow("no rectification mark") << QVariantMap{{QStringLiteral("ind_retif"), QVariant()}} << QVariantMap()
                                               << QString() << QStringList();
        // The registration number is optional here: Null and, in the next row, three blanks both
        // remove the whole matricula element instead of writing it empty, and neither makes the
        // event pending.
        QTest::newRow("without registration number")
            << QVariantMap() << QVariantMap{{QStringLiteral("Matricula_eSocial"), QVariant()}} << QString()
            << QStringList{line(QStringLiteral("      <matricula>MAT-0003</matricula>")), QString()};
        QTest::newRow("blank registration number")
            << QVariantMap() << QVariantMap{{QStringLiteral("Matricula_eSocial"), QStringLiteral("   ")}} << QString()
            << QStringList{line(QStringLiteral("      <matricula>MAT-0003</matricula>")), QString()};
        // A CPF employer changes two places. In the Id the type becomes 2 and the 11 digits are
        // filled to 14, so ID1 12345678000000 turns into ID2 52998224725000; in ideEmpregador all
        // 11 digits are written, where a CNPJ gives its first eight. The second fragment runs on
        // to the number because tpInsc alone also occurs in ideLocalAcid.
        QTest::newRow("cpf employer")
            << QVariantMap() << QVariantMap() << QStringLiteral("529.982.247-25")
            << QStringList{QStringLiteral("ID112345678000000"), QStringLiteral("ID252998224725000"),
                           QStringLiteral("      <tpInsc>1</tpInsc>\r\n      <nrInsc>12345678<"),
                           QStringLiteral("      <tpInsc>2</tpInsc>\r\n      <nrInsc>52998224725<")};
        QTest::newRow("without the place's cnpj")
            << QVariantMap{{QStringLiteral("cnpj_local_acid"), QVariant()}} << QVariantMap() << QString()
            << QStringList{ideLocalAcid, QString()};
        // The mask makes no difference: the digits alone give the same document as the seeded
        // 98.765.432/0001-10.
        QTest::newRow("the place's cnpj as digits")
            << QVariantMap{{QStringLiteral("cnpj_local_acid"), QStringLiteral("98765432000110")}} << QVariantMap()
            << QString() << QStringList();
        // A reopening (tp_cat 2) carries the receipt of the earlier CAT in catOrigem, the last
        // group inside cat, after the certificate.
        QTest::newRow("reopening with the origin")
            << QVariantMap{{QStringLiteral("tp_cat"), 2}, {QStringLiteral("nr_cat_orig"), Receipt}} << QVariantMap()
            << QString()
            << QStringList{tpCat, QStringLiteral("<tpCat>2</tpCat>"), endOfCat,
                           QStringLiteral("      <catOrigem>\r\n        <nrRecCatOrig>") + Receipt
                               + QStringLiteral("</nrRecCatOrig>\r\n      </catOrigem>\r\n") + endOfCat};
        // Two independent conditions meet here: ind_cat_obito 1 brings dtObito right after the
        // mark, and a stored origin with tp_cat 3 brings catOrigem at the end. The next row drops
        // the origin and must stay valid, with the date but without catOrigem.
        QTest::newRow("death with the origin")
            << QVariantMap{{QStringLiteral("tp_cat"), 3}, {QStringLiteral("nr_cat_orig"), Receipt},
                           {QStringLiteral("ind_cat_obito"), 1}, {QStringLiteral("dt_obito"), QDate(2026, 12, 11)}}
            << QVariantMap() << QString()
            << QStringList{tpCat, QStringLiteral("<tpCat>3</tpCat>"),
                           QStringLiteral("<indCatObito>N</indCatObito>"),
                           QStringLiteral("<indCatObito>S</indCatObito>\r\n      <dtObito>2026-12-11</dtObito>"), endOfCat,
                           QStringLiteral("      <catOrigem>\r\n        <nrRecCatOrig>") + Receipt
                               + QStringLiteral("</nrRecCatOrig>\r\n      </catOrigem>\r\n") + endOfCat};
        QTest::newRow("death without the origin")
            << QVariantMap{{QStringLiteral("tp_cat"), 3}, {QStringLiteral("ind_cat_obito"), 1},
                           {QStringLiteral("dt_obito"), QDate(2026, 12, 11)}}
            << QVariantMap() << QString()
            << QStringList{tpCat, QStringLiteral("<tpCat>3</tpCat>"), QStringLiteral("<indCatObito>N</indCatObito>"),
                           QStringLiteral("<indCatObito>S</indCatObito>\r\n      <dtObito>2026-12-11</dtObito>")};
        // For an initial CAT (tp_cat 1) the stored origin is left out of the document. The row
        // after it does the same for a death date when the mark says there was no death, so values
        // left over from an earlier choice in the window do not reach the event.
        QTest::newRow("initial with an origin stored") << QVariantMap{{QStringLiteral("nr_cat_orig"), Receipt}}
                                                       << QVariantMap() << QString() << QStringList();
        QTest::newRow("no death with a death date stored")
            << QVariantMap{{QStringLiteral("dt_obito"), QDate(2026, 12, 11)}} << QVariantMap() << QString() << QStringList();
        // Each optional element disappears with its line rather than being written empty, and a
        // text of two blanks (dsc_local) counts as Null. Clearing cod_cnes has no edit beside it,
        // because that column never shows in the document. The street and its number are not
        // touched here: they are required.
        QTest::newRow("without the optional texts")
            << QVariantMap{{QStringLiteral("hrs_trab_antes_acid"), QVariant()}, {QStringLiteral("observacao"), QVariant()},
                           {QStringLiteral("dsc_local"), QStringLiteral("  ")}, {QStringLiteral("cod_munic"), QVariant()},
                           {QStringLiteral("uf_local"), QVariant()}, {QStringLiteral("pais_local"), QVariant()},
                           {QStringLiteral("cod_postal_local"), QVariant()}, {QStringLiteral("dsc_comp_lesao"), QVariant()},
                           {QStringLiteral("diag_provavel"), QVariant()}, {QStringLiteral("observacao_atestado"), QVariant()},
                           {QStringLiteral("cod_cnes"), QVariant()}}
            << QVariantMap() << QString()
            << QStringList{line(QStringLiteral("      <hrsTrabAntesAcid>0215</hrsTrabAntesAcid>")), QString(),
                           line(QStringLiteral("      <obsCAT>QUEDA DE ESCADA NO GALPÃO</obsCAT>")), QString(),
                           line(QStringLiteral("        <dscLocal>GALPÃO 2</dscLocal>")), QString(),
                           line(QStringLiteral("        <codMunic>3550308</codMunic>")), QString(),
                           line(QStringLiteral("        <uf>SP</uf>")), QString(),
                           line(QStringLiteral("        <pais>105</pais>")), QString(),
                           line(QStringLiteral("        <codPostal>01310100</codPostal>")), QString(),
                           line(QStringLiteral("        <dscCompLesao>ESCORIAÇÃO NO BRAÇO</dscCompLesao>")), QString(),
                           line(QStringLiteral("        <diagProvavel>CONTUSÃO</diagProvavel>")), QString(),
                           line(QStringLiteral("        <observacao>REPOUSO</observacao>")), QString()};
        // Only the state of the council is optional; its type and the issuer's number are
        // required, as pendingItems shows.
        QTest::newRow("without the council's state")
            << QVariantMap{{QStringLiteral("uf_oc"), QVariant()}} << QVariantMap() << QString()
            << QStringList{line(QStringLiteral("          <ufOC>SP</ufOC>")), QString()};
        // Blanks around the text and its case are ignored: " bra ", "Br" and the seeded "BRASIL"
        // are all written as 105.
        QTest::newRow("country as BRA with blanks") << QVariantMap{{QStringLiteral("pais_local"), QStringLiteral(" bra ")}}
                                                    << QVariantMap() << QString() << QStringList();
        QTest::newRow("country as Br") << QVariantMap{{QStringLiteral("pais_local"), QStringLiteral("Br")}} << QVariantMap()
                                       << QString() << QStringList();
        // A code of three digits passes as it is, keeping its leading zero: 063 must not turn into
        // 63.
        QTest::newRow("another country's code")
            << QVariantMap{{QStringLiteral("pais_local"), QStringLiteral("063")}} << QVariantMap() << QString()
            << QStringList{QStringLiteral("<pais>105</pais>"), QStringLiteral("<pais>063</pais>")};
        // The table codes lose blanks and leading zeros, so 0753030000 and 753030000 give the same
        // element. This is the opposite of the country's code above, whose zero is kept.
        QTest::newRow("codes with leading zeros and blanks")
            << QVariantMap{{QStringLiteral("cod_parte_ating"), QStringLiteral("0753030000")},
                           {QStringLiteral("cod_sit_geradora"), QStringLiteral(" 200004300")},
                           {QStringLiteral("cod_natureza_lesao"), QStringLiteral("0702005000")}}
            << QVariantMap() << QString() << QStringList();
        // A missing duration is written as 0 instead of being left out or reported, unlike the
        // other optional columns.
        QTest::newRow("no duration of treatment")
            << QVariantMap{{QStringLiteral("dur_trat"), QVariant()}} << QVariantMap() << QString()
            << QStringList{QStringLiteral("<durTrat>5<"), QStringLiteral("<durTrat>0<")};
        // The column is free text, and the number at its start is what counts: "15 dias" gives 15.
        QTest::newRow("duration in words")
            << QVariantMap{{QStringLiteral("dur_trat"), QStringLiteral("15 dias")}} << QVariantMap() << QString()
            << QStringList{QStringLiteral("<durTrat>5<"), QStringLiteral("<durTrat>15<")};
        // Three marks are inverted from the seed at once, two from N to S and one from S to N, so
        // a mark that ignored its column would be noticed.
        QTest::newRow("admitted to hospital, no leave")
            << QVariantMap{{QStringLiteral("ind_internacao"), 1}, {QStringLiteral("ind_afast"), 0},
                           {QStringLiteral("ind_comun_policia"), 1}}
            << QVariantMap() << QString()
            << QStringList{QStringLiteral("<indInternacao>N<"), QStringLiteral("<indInternacao>S<"),
                           QStringLiteral("<indAfast>S<"), QStringLiteral("<indAfast>N<"),
                           QStringLiteral("<indComunPolicia>N<"), QStringLiteral("<indComunPolicia>S<")};
        // The seed holds 1 in these five columns, so a builder that wrote a fixed 1 would still
        // give the base document; the other values make it fail here.
        QTest::newRow("commuting, another council")
            << QVariantMap{{QStringLiteral("tp_acid"), 3}, {QStringLiteral("ide_oc"), 2}, {QStringLiteral("lateralidade"), 3},
                           {QStringLiteral("tp_local"), 9}, {QStringLiteral("iniciat_cat"), 3}}
            << QVariantMap() << QString()
            << QStringList{QStringLiteral("<tpAcid>1<"), QStringLiteral("<tpAcid>3<"), QStringLiteral("<ideOC>1<"),
                           QStringLiteral("<ideOC>2<"), QStringLiteral("<lateralidade>1<"),
                           QStringLiteral("<lateralidade>3<"), QStringLiteral("<tpLocal>1<"), QStringLiteral("<tpLocal>9<"),
                           QStringLiteral("<iniciatCAT>1<"), QStringLiteral("<iniciatCAT>3<")};
    }
    // The changes must be in the database before either procedure is called, since both read the
    // rows by the accident's id and take no values from the test.
    void variants()
    {
        QFETCH(QVariantMap, accident);
        QFETCH(QVariantMap, employee);
        QFETCH(QString, companyNumber);
        QFETCH(QStringList, edits);
        setAccident(accident);
        setEmployee(employee);
        if (!companyNumber.isEmpty())
            updateRow(QStringLiteral("Cadastro"), QStringLiteral("Codigo"), 5, {{QStringLiteral("CGC_CPF"), companyNumber}});
        QString expected = document(BaseLines);
        applyEdits(expected, edits);
        // A failed check inside a helper returns from the helper only, so the test has to look for
        // the failure itself. Going on would compare the XML with a document that was edited only
        // in part and bury the real message, a fragment that was not found.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ValidaS2210(AccidentId), QString());
        const QString xml = MontaXMLS2210(AccidentId);
        compareDocuments(xml, expected);
        TALVORA_VERIFY_SCHEMA(Schema2210, xml);
    }

    void production()
    {
        // The production setting must change tpAmb alone, from 2 to 1. The default after init() is
        // the test environment, which is why the base document has 2.
        setProduction();
        QString expected = document(BaseLines);
        applyEdits(expected, {QStringLiteral("<tpAmb>2<"), QStringLiteral("<tpAmb>1<")});
        const QString xml = MontaXMLS2210(AccidentId);
        compareDocuments(xml, expected);
        TALVORA_VERIFY_SCHEMA(Schema2210, xml);
    }

    // Each value that is not free text, valid and not, at its edges: a valid one is written in the schema's
    // form and the event validates and is stored; one the schema would refuse is a pending item naming the
    // field, the builder gives it after "ERRO: " and the row keeps no event.
    void constrainedValues_data()
    {
        // The helper declares the columns, and the lambda below must stream its values in that
        // same order and type: column, stored value, element path, value written, pending item. In
        // each row exactly one of the last two is filled: a value is either written or refused.
        addConstrainedColumns();
        const auto row = [](const char *name, const char *column, const QString &stored, const char *path,
                            const QString &written, const QString &item) {
            QTest::newRow(name) << QString::fromLatin1(column) << stored << QString::fromLatin1(path) << written << item;
        };
        // Paths are relative to the event element, evtCAT, and are used by several rows.
        const char *uf = "cat/localAcidente/uf";
        const char *ufOC = "cat/atestado/emitente/ufOC";
        const char *cid = "cat/atestado/codCID";
        const char *pais = "cat/localAcidente/pais";
        row("place's state", "uf_local", QStringLiteral("RJ"), uf, QStringLiteral("RJ"), QString());
        // Lower case is accepted and raised to upper case before the state is checked. That is
        // also why an unknown "xx" for the council is quoted as XX in its item further down.
        row("place's state in lower case", "uf_local", QStringLiteral("sp"), uf, QStringLiteral("SP"), QString());
        row("place's state unknown", "uf_local", QStringLiteral("XX"), uf, QString(),
            QStringLiteral("UF do local do acidente inválida: XX;"));
        // The blank is removed before the value is judged and quoted: " S" is reported as "S".
        row("place's state of one letter", "uf_local", QStringLiteral(" S"), uf, QString(),
            QStringLiteral("UF do local do acidente inválida: S;"));
        row("council's state in lower case", "uf_oc", QStringLiteral("mg"), ufOC, QStringLiteral("MG"), QString());
        row("council's state unknown", "uf_oc", QStringLiteral("xx"), ufOC, QString(),
            QStringLiteral("UF do órgão de classe do emitente inválida: XX;"));
        // The accepted length is three or four characters. Below it the item quotes the value;
        // above it comes the other message, which gives the limit instead.
        row("CID of two", "cod_cid", QStringLiteral("S5"), cid, QString(), QStringLiteral("Código CID inválido: S5;"));
        row("CID of three", "cod_cid", QStringLiteral("S52"), cid, QStringLiteral("S52"), QString());
        // The dot is dropped and the letter raised before the length is measured: "s52.5" has five
        // characters as stored, but S525 has four and passes.
        row("CID printed with its dot", "cod_cid", QStringLiteral("s52.5"), cid, QStringLiteral("S525"), QString());
        row("CID of five", "cod_cid", QStringLiteral("S5255"), cid, QString(),
            QStringLiteral("Código CID com mais de 4 caracteres;"));
        // The column can hold a name as well as a code; what passes has the seven digits of the
        // seeded 3550308. Neither a name nor a code of six digits may reach the XML.
        row("municipality by name", "cod_munic", QStringLiteral("SAO PAULO"), "cat/localAcidente/codMunic", QString(),
            QStringLiteral("Município do local do acidente inválido: SAO PAULO;"));
        row("municipality of six digits", "cod_munic", QStringLiteral("355030"), "cat/localAcidente/codMunic", QString(),
            QStringLiteral("Município do local do acidente inválido: 355030;"));
        row("Brazil by name", "pais_local", QStringLiteral(" brasil "), pais, QStringLiteral("105"), QString());
        row("a country's code", "pais_local", QStringLiteral("063"), pais, QStringLiteral("063"), QString());
        // Brazil is the one country recognised here by name. Another name is refused and quoted
        // without its outer blanks, but in the case it was typed, unlike the states.
        row("a country by name", "pais_local", QStringLiteral(" Argentina "), pais, QString(),
            QStringLiteral("País do local do acidente inválido: Argentina;"));
        // A short code is refused rather than completed: 63 does not become 063, though 063 itself
        // is accepted.
        row("a country's code of two digits", "pais_local", QStringLiteral("63"), pais, QString(),
            QStringLiteral("País do local do acidente inválido: 63;"));
        // Two letters is the least that is accepted. In the next row " A " has three characters as
        // stored but counts as one, because the blanks go first.
        row("issuer of two letters", "nm_emit", QStringLiteral("AB"), "cat/atestado/emitente/nmEmit",
            QStringLiteral("AB"), QString());
        row("issuer of one letter", "nm_emit", QStringLiteral(" A "), "cat/atestado/emitente/nmEmit", QString(),
            QStringLiteral("Nome de quem emitiu o atestado com menos de 2 caracteres: A;"));
        // The colon is removed and the rest must have four digits: "08:30" gives 0830, while
        // "8:30" leaves 830. It is refused rather than completed, and the item quotes the reduced
        // form, not the stored one.
        row("hour without its leading zero", "hr_acid", QStringLiteral("8:30"), "cat/hrAcid", QString(),
            QStringLiteral("Hora do acidente inválida: 830;"));
        row("postal code of three digits", "cod_postal_local", QStringLiteral("123"), "cat/localAcidente/codPostal",
            QString(), QStringLiteral("Código postal do local do acidente inválido: 123;"));
    }

    void constrainedValues()
    {
        // The check receives what is particular to this event: its procedures, its schema, its
        // root element, a way to store the value in a column, and a question that is true while
        // the row keeps no event.
        verifyConstrainedValueOfRow(
            s2210(AccidentId), Schema2210, QStringLiteral("evtCAT"),
            [](const QString &column, const QString &stored) { setAccident({{column, stored}}); },
            [] {
                // A saved event turns the status into "Gerado", so "Pendente" is the proof that a
                // refused value stored nothing.
                return valueOf(QStringLiteral("SELECT status_esocial FROM Acidente_Trabalho WHERE id = ?"), {AccidentId})
                    == QStringLiteral("Pendente");
            });
    }

    // Every value at once: each refusal named, in the order of the event.
    void everyRefusalAtOnce()
    {
        // Five columns are wrong at the same time, to show that validation does not stop at the
        // first refusal. The items follow the order of the elements in the document, from the
        // place to the certificate and its issuer, and each ends in its own semicolon.
        setAccident({{QStringLiteral("uf_local"), QStringLiteral("XX")},
                     {QStringLiteral("pais_local"), QStringLiteral("Argentina")},
                     {QStringLiteral("cod_cid"), QStringLiteral("S5")},
                     {QStringLiteral("nm_emit"), QStringLiteral("A")},
                     {QStringLiteral("uf_oc"), QStringLiteral("xx")}});
        const QString items = QStringLiteral("UF do local do acidente inválida: XX;"
                                             "País do local do acidente inválido: Argentina;"
                                             "Código CID inválido: S5;"
                                             "Nome de quem emitiu o atestado com menos de 2 caracteres: A;"
                                             "UF do órgão de classe do emitente inválida: XX;");
        QCOMPARE(ValidaS2210(AccidentId), items);
        // The builder applies the same rules as the validator and returns the same string behind
        // its prefix, so a caller that skips validation still gets no XML.
        QCOMPARE(MontaXMLS2210(AccidentId), QStringLiteral("ERRO: ") + items);
    }

    // Shows that reserved characters are stored as typed and escaped once, on the way into the
    // XML. Validation must find nothing pending: such characters are no reason to refuse a free
    // text.
    void hostileTexts()
    {
        // Every free text that the schema leaves free, with the five characters that XML reserves.
        const QString nasty = QStringLiteral("A&B<C>\"D'E");
        // In element text XML itself demands the escape of & and <; the expected document also has
        // >, the quotation mark and the apostrophe escaped.
        const QString escaped = QStringLiteral("A&amp;B&lt;C&gt;&quot;D&apos;E");
        // Limits apply to the stored characters, not to the escaped ones: cod_cid "S&<'" has
        // exactly the four that are allowed, although it is written as S&amp;&lt;&apos;.
        setAccident({{QStringLiteral("observacao"), nasty},
                     {QStringLiteral("dsc_local"), nasty},
                     {QStringLiteral("dsc_lograd"), nasty},
                     {QStringLiteral("nr_lograd"), QStringLiteral("1&<'\"")},
                     {QStringLiteral("dsc_comp_lesao"), nasty},
                     {QStringLiteral("diag_provavel"), nasty},
                     {QStringLiteral("cod_cid"), QStringLiteral("S&<'")},
                     {QStringLiteral("observacao_atestado"), nasty},
                     {QStringLiteral("nm_emit"), nasty},
                     {QStringLiteral("nr_oc"), QStringLiteral("CRM&<>\"'1")}});
        setEmployee({{QStringLiteral("Matricula_eSocial"), nasty}});
        // The process version is read from the configuration, so the document's head is covered as
        // well; with this row the 1.0.0 of the base document gives way to the stored text.
        insertRow(QStringLiteral("Config_eSocial"), {{QStringLiteral("ver_proc"), QStringLiteral("v1&<2>'\"")}});
        QCOMPARE(ValidaS2210(AccidentId), QString());
        const QString xml = MontaXMLS2210(AccidentId);
        QString expected = document(BaseLines);
        // Each fragment keeps the > and < around the text so that it matches one element's whole
        // content. A bare GALPÃO would be found both in obsCAT and in dscLocal.
        applyEdits(expected,
                   {QStringLiteral("<verProc>1.0.0<"), QStringLiteral("<verProc>v1&amp;&lt;2&gt;&apos;&quot;<"),
                    QStringLiteral(">MAT-0003<"), QLatin1Char('>') + escaped + QLatin1Char('<'),
                    QStringLiteral(">QUEDA DE ESCADA NO GALPÃO<"), QLatin1Char('>') + escaped + QLatin1Char('<'),
                    QStringLiteral(">GALPÃO 2<"), QLatin1Char('>') + escaped + QLatin1Char('<'),
                    QStringLiteral(">RUA DAS INDÚSTRIAS<"), QLatin1Char('>') + escaped + QLatin1Char('<'),
                    QStringLiteral("<nrLograd>120<"), QStringLiteral("<nrLograd>1&amp;&lt;&apos;&quot;<"),
                    QStringLiteral(">ESCORIAÇÃO NO BRAÇO<"), QLatin1Char('>') + escaped + QLatin1Char('<'),
                    QStringLiteral(">CONTUSÃO<"), QLatin1Char('>') + escaped + QLatin1Char('<'),
                    QStringLiteral("<codCID>S501<"), QStringLiteral("<codCID>S&amp;&lt;&apos;<"),
                    QStringLiteral(">REPOUSO<"), QLatin1Char('>') + escaped + QLatin1Char('<'),
                    QStringLiteral(">DRA. ANA LIMA<"), QLatin1Char('>') + escaped + QLatin1Char('<'),
                    QStringLiteral("<nrOC>123456<"), QStringLiteral("<nrOC>CRM&amp;&lt;&gt;&quot;&apos;1<")});
        compareDocuments(xml, expected);
        TALVORA_VERIFY_SCHEMA(Schema2210, xml);
    }

    // The rules of the event, each alone and in bulk, in their order.
    void pendingItems_data()
    {
        // A row gives changes to the accident, changes to the employee and the exact string
        // expected. Since the seed is complete, a row that breaks one rule must yield that rule's
        // item and no other; the numbers in the names follow the order in which items are
        // reported.
        QTest::addColumn<QVariantMap>("accident");
        QTest::addColumn<QVariantMap>("employee");
        QTest::addColumn<QString>("expected");
        const auto rule = [](const char *tag, const QVariantMap &accident, const QString &expected) {
            QTest::newRow(tag) << accident << QVariantMap() << expected;
        };
        const QVariant none;
        // The control row: if the untouched seed has something pending, this fails first and
        // explains the failures after it.
        rule("complete", {}, QString());
        rule("1 accident date", {{QStringLiteral("dt_acid"), none}}, QStringLiteral("Data do acidente não preenchida;"));
        // Blanks count as not filled, here and for the other text columns below that are set to
        // blanks instead of Null.
        rule("2 accident hour", {{QStringLiteral("hr_acid"), QStringLiteral("  ")}},
             QStringLiteral("Hora do acidente não preenchida;"));
        rule("3 accident type", {{QStringLiteral("tp_acid"), none}},
             QStringLiteral("Tipo do acidente (típico/trajeto/doença) não preenchido;"));
        rule("4 cat type", {{QStringLiteral("tp_cat"), none}},
             QStringLiteral("Tipo da CAT (inicial/reabertura/óbito) não preenchido;"));
        rule("5 death mark", {{QStringLiteral("ind_cat_obito"), none}},
             QStringLiteral("Indicativo de óbito não preenchido;"));
        // The seed has no dt_obito, so setting the mark is enough to break the rule. With the mark
        // at 0 the missing date is accepted, as the row after this one shows.
        rule("6 death without its date", {{QStringLiteral("ind_cat_obito"), 1}},
             QStringLiteral("Data do óbito não preenchida (obrigatória quando há óbito);"));
        rule("no death, no date", {{QStringLiteral("ind_cat_obito"), 0}, {QStringLiteral("dt_obito"), none}}, QString());
        rule("7 police mark", {{QStringLiteral("ind_comun_policia"), none}},
             QStringLiteral("Indicativo de comunicação à polícia não preenchido;"));
        rule("8 initiative", {{QStringLiteral("iniciat_cat"), none}},
             QStringLiteral("Iniciativa da comunicação da CAT não preenchida;"));
        rule("9 generating situation", {{QStringLiteral("cod_sit_geradora"), QStringLiteral(" ")}},
             QStringLiteral("Situação geradora não preenchida;"));
        rule("10 place type", {{QStringLiteral("tp_local"), none}},
             QStringLiteral("Tipo do local do acidente não preenchido;"));
        rule("11 body part", {{QStringLiteral("cod_parte_ating"), none}},
             QStringLiteral("Parte do corpo atingida não preenchida;"));
        rule("12 laterality", {{QStringLiteral("lateralidade"), none}},
             QStringLiteral("Lateralidade (direito/esquerdo/não aplicável) não preenchida;"));
        rule("13 causing agent", {{QStringLiteral("cod_agnt_causador"), none}},
             QStringLiteral("Agente causador não preenchido;"));
        rule("14 street", {{QStringLiteral("dsc_lograd"), none}},
             QStringLiteral("Logradouro do local do acidente não preenchido;"));
        rule("15 street number", {{QStringLiteral("nr_lograd"), QStringLiteral("   ")}},
             QStringLiteral("Número do logradouro do local do acidente não preenchido;"));
        // The earlier receipt is demanded for a reopening only. A death communication (tp_cat 3)
        // without it is complete, and the document is then written without catOrigem.
        rule("16 reopening without the origin", {{QStringLiteral("tp_cat"), 2}},
             QStringLiteral("Recibo da CAT anterior não preenchido (obrigatório para CAT de reabertura);"));
        rule("death communication without the origin", {{QStringLiteral("tp_cat"), 3}}, QString());
        // The care date opens the certificate's rules. Without it there is this one item, whether
        // the other certificate columns are filled, as here, or Null, as in the next row, which
        // would otherwise report eight more.
        rule("no care date", {{QStringLiteral("dt_atendimento"), none}}, CareDateItem);
        rule("no care date, no certificate",
             {{QStringLiteral("dt_atendimento"), none}, {QStringLiteral("hr_atendimento"), none},
              {QStringLiteral("ind_internacao"), none}, {QStringLiteral("ind_afast"), none},
              {QStringLiteral("cod_cid"), none}, {QStringLiteral("nm_emit"), none},
              {QStringLiteral("cod_natureza_lesao"), none}, {QStringLiteral("ide_oc"), none},
              {QStringLiteral("nr_oc"), none}},
             CareDateItem);
        // The care date stays as seeded, so the rules of the certificate apply and each of its
        // eight missing values is named, in order. An empty string for the hour and a blank for
        // the number count the same as Null.
        rule("17 to 22 and the issuer's council",
             {{QStringLiteral("hr_atendimento"), QString()}, {QStringLiteral("ind_internacao"), none},
              {QStringLiteral("ind_afast"), none}, {QStringLiteral("cod_cid"), none}, {QStringLiteral("nm_emit"), none},
              {QStringLiteral("cod_natureza_lesao"), none}, {QStringLiteral("ide_oc"), none},
              {QStringLiteral("nr_oc"), QStringLiteral(" ")}},
             QStringLiteral("Hora do atendimento não preenchida;Indicativo de internação não preenchido;"
                            "Indicativo de afastamento não preenchido;Código CID não preenchido;"
                            "Nome de quem emitiu o atestado não preenchido;Natureza da lesão não preenchida;"
                            "Órgão de classe do emitente do atestado não preenchido;"
                            "Número de inscrição do emitente no órgão de classe não preenchido;"));
        rule("issuer's council number", {{QStringLiteral("nr_oc"), none}},
             QStringLiteral("Número de inscrição do emitente no órgão de classe não preenchido;"));
        // A rectification needs a receipt to point to, and the seed has none.
        rule("23 rectification without a receipt", {{QStringLiteral("ind_retif"), 2}}, RectificationItem);
        // The nr_recibo column holds either a receipt or the text of a rejection, so being filled
        // is not enough. Both forms of the rejection text, with a code and a reason or without
        // them, must count as having no receipt.
        rule("23 rectification of a rejection",
             {{QStringLiteral("ind_retif"), 2},
              {QStringLiteral("nr_recibo"), QStringLiteral("Rejeitado: 1234 - CPF do trabalhador inválido")}},
             RectificationItem);
        rule("23 rectification of an unexplained rejection",
             {{QStringLiteral("ind_retif"), 2}, {QStringLiteral("nr_recibo"), QStringLiteral("Rejeitado (ver XML de retorno)")}},
             RectificationItem);
        rule("rectification of a receipt", {{QStringLiteral("ind_retif"), 2}, {QStringLiteral("nr_recibo"), Receipt}},
             QString());
        rule("original without a receipt", {{QStringLiteral("ind_retif"), 1}}, QString());
        // The rejection text matters only to a rectification. An accident sent again as an
        // original must not be held back by it.
        rule("original after a rejection",
             {{QStringLiteral("nr_recibo"), QStringLiteral("Rejeitado (ver XML de retorno)")}}, QString());
        // Zero, Null and a negative code are treated alike: none of them identifies anyone. This
        // is a different item from a code that is well formed but not found.
        rule("24 no employee", {{QStringLiteral("funcionario_codigo"), 0}},
             QStringLiteral("Funcionário/empresa não identificados;"));
        rule("24 no company", {{QStringLiteral("empresa_codigo"), none}},
             QStringLiteral("Funcionário/empresa não identificados;"));
        rule("24 a negative code", {{QStringLiteral("empresa_codigo"), -5}},
             QStringLiteral("Funcionário/empresa não identificados;"));
        rule("25 employee not registered", {{QStringLiteral("funcionario_codigo"), 44}},
             QStringLiteral("Funcionário não encontrado no cadastro;"));
        // Employee 3 exists, but in company 5. The search must use both codes, or the event would
        // be built with a person from another company.
        rule("25 the code in another company", {{QStringLiteral("empresa_codigo"), 6}},
             QStringLiteral("Funcionário não encontrado no cadastro;"));
        // The last three checks form a chain: the codes are valid, the employee is registered, the
        // CPF is filled. Each is made only if the one before it passed, so the next two rows, with
        // a Null CPF, still report just the earlier item.
        QTest::newRow("26 employee without cpf")
            << QVariantMap() << QVariantMap{{QStringLiteral("CPF"), QStringLiteral("  ")}}
            << QStringLiteral("CPF do funcionário não preenchido;");
        QTest::newRow("26 skipped when not identified")
            << QVariantMap{{QStringLiteral("funcionario_codigo"), none}} << QVariantMap{{QStringLiteral("CPF"), none}}
            << QStringLiteral("Funcionário/empresa não identificados;");
        QTest::newRow("26 skipped when not registered")
            << QVariantMap{{QStringLiteral("funcionario_codigo"), 44}} << QVariantMap{{QStringLiteral("CPF"), none}}
            << QStringLiteral("Funcionário não encontrado no cadastro;");
        // The largest set of unconditional items. The conditional ones stay silent: a Null death
        // mark asks for no date, a Null CAT type asks for no earlier receipt, a Null rectification
        // mark counts as an original, and without a care date the certificate gives a single item.
        rule("an empty row", everyColumnNull(),
             QStringLiteral("Data do acidente não preenchida;Hora do acidente não preenchida;"
                            "Tipo do acidente (típico/trajeto/doença) não preenchido;"
                            "Tipo da CAT (inicial/reabertura/óbito) não preenchido;Indicativo de óbito não preenchido;"
                            "Indicativo de comunicação à polícia não preenchido;"
                            "Iniciativa da comunicação da CAT não preenchida;Situação geradora não preenchida;"
                            "Tipo do local do acidente não preenchido;Parte do corpo atingida não preenchida;"
                            "Lateralidade (direito/esquerdo/não aplicável) não preenchida;Agente causador não preenchido;"
                            "Logradouro do local do acidente não preenchido;"
                            "Número do logradouro do local do acidente não preenchido;")
                 + CareDateItem + QStringLiteral("Funcionário/empresa não identificados;"));
        // Complements the empty row by switching the conditions on: a reopening, a death, a care
        // date and a rectification, each without what it then requires. The employee and company
        // codes are put back, so the identification item is gone and RectificationItem ends the
        // string.
        rule("every rule of a reopened death with care",
             with(everyColumnNull(),
                  {{QStringLiteral("tp_cat"), 2}, {QStringLiteral("ind_cat_obito"), 1},
                   {QStringLiteral("dt_atendimento"), QDate(2026, 12, 10)}, {QStringLiteral("ind_retif"), 2},
                   {QStringLiteral("funcionario_codigo"), 3}, {QStringLiteral("empresa_codigo"), 5}}),
             QStringLiteral("Data do acidente não preenchida;Hora do acidente não preenchida;"
                            "Tipo do acidente (típico/trajeto/doença) não preenchido;"
                            "Data do óbito não preenchida (obrigatória quando há óbito);"
                            "Indicativo de comunicação à polícia não preenchido;"
                            "Iniciativa da comunicação da CAT não preenchida;Situação geradora não preenchida;"
                            "Tipo do local do acidente não preenchido;Parte do corpo atingida não preenchida;"
                            "Lateralidade (direito/esquerdo/não aplicável) não preenchida;Agente causador não preenchido;"
                            "Logradouro do local do acidente não preenchido;"
                            "Número do logradouro do local do acidente não preenchido;"
                            "Recibo da CAT anterior não preenchido (obrigatório para CAT de reabertura);"
                            "Hora do atendimento não preenchida;Indicativo de internação não preenchido;"
                            "Indicativo de afastamento não preenchido;Código CID não preenchido;"
                            "Nome de quem emitiu o atestado não preenchido;Natureza da lesão não preenchida;"
                            "Órgão de classe do emitente do atestado não preenchido;"
                            "Número de inscrição do emitente no órgão de classe não preenchido;")
                 + RectificationItem);
    }
    void pendingItems()
    {
        QFETCH(QVariantMap, accident);
        QFETCH(QVariantMap, employee);
        QFETCH(QString, expected);
        setAccident(accident);
        setEmployee(employee);
        // The whole string is compared, which fixes the wording, the order and the absence of
        // further items.
        QCOMPARE(ValidaS2210(AccidentId), expected);
        if (expected.isEmpty()) {
            // A row with nothing pending must also build a document that the schema accepts;
            // otherwise the validator would be letting through something that the layout refuses.
            TALVORA_VERIFY_SCHEMA(Schema2210, MontaXMLS2210(AccidentId));
        } else {
            QCOMPARE(MontaXMLS2210(AccidentId), QStringLiteral("ERRO: ") + expected);
            // A refusal must hold in the saver as well, even when it is called directly, and it
            // must leave the row as it was: still "Pendente", with the document and the event id
            // Null as in the seed.
            QVERIFY(!SalvaXMLS2210(AccidentId));
            QSqlQuery q = Database::run(QStringLiteral("SELECT status_esocial, xml_enviado, id_evento_esocial FROM "
                                                       "Acidente_Trabalho WHERE id = ?"),
                                        {AccidentId});
            QVERIFY(q.next());
            QCOMPARE(Database::readValue(q, 0).toString(), QStringLiteral("Pendente"));
            QVERIFY(Database::readValue(q, 1).isNull());
            QVERIFY(Database::readValue(q, 2).isNull());
        }
    }

    // Stored texts as the operator leaves them, through the event: each element carries the text as its schema
    // type takes it, and the event validates; a text that leaves nothing is not filled.
    void storedTexts_data()
    {
        // Says where a text is stored: the table, its key column, the key and the column that
        // holds the text. The shared check needs this to write the text into the row by itself.
        const auto accident = [](const char *column) {
            return StoredText{QStringLiteral("Acidente_Trabalho"), QStringLiteral("id"), AccidentId, QString::fromLatin1(column)};
        };
        // Each entry ties an element's path to the column that feeds it and gives a text to store.
        // An item at the end marks a text that is required: it is the same item that pendingItems
        // expects when the column is empty, so a change of wording has to be made in both places.
        addStoredTextRows(
            QStringLiteral("evtCAT"),
            {versionElement(),
             {"ideVinculo/matricula", {employeeText("Matricula_eSocial")}, "MAT 0003"},
             {"cat/obsCAT", {accident("observacao")}, "QUEDA NO PATIO", false},
             {"cat/localAcidente/dscLocal", {accident("dsc_local")}, "GALPÃO 2", false},
             {"cat/localAcidente/dscLograd", {accident("dsc_lograd")}, "RUA DAS INDÚSTRIAS", false, true,
              "Logradouro do local do acidente não preenchido;"},
             {"cat/localAcidente/nrLograd", {accident("nr_lograd")}, "120 A", true, true,
              "Número do logradouro do local do acidente não preenchido;"},
             {"cat/localAcidente/uf", {accident("uf_local")}, "SP", true, false},
             {"cat/atestado/dscCompLesao", {accident("dsc_comp_lesao")}, "ESCORIAÇÃO NO BRAÇO", false},
             {"cat/atestado/diagProvavel", {accident("diag_provavel")}, "CONTUSÃO LEVE", false},
             {"cat/atestado/codCID", {accident("cod_cid")}, "S501", true, false, "Código CID não preenchido;"},
             {"cat/atestado/observacao", {accident("observacao_atestado")}, "REPOUSO DE 5 DIAS", false},
             {"cat/atestado/emitente/nmEmit", {accident("nm_emit")}, "DRA. ANA LIMA", true, true,
              "Nome de quem emitiu o atestado não preenchido;"},
             {"cat/atestado/emitente/nrOC", {accident("nr_oc")}, "CRM 1234", true, true,
              "Número de inscrição do emitente no órgão de classe não preenchido;"},
             {"cat/atestado/emitente/ufOC", {accident("uf_oc")}, "SP", true, false}});
    }

    // The helper gets no row from here; it works on the row Qt Test has selected, with the columns
    // that storedTexts_data prepared.
    void storedTexts() { verifyStoredText(s2210(AccidentId), Schema2210); }

    // Each text the event carries, at its element's limit and one character over.
    void longTexts_data()
    {
        // The helper declares the columns: the element's path, a flag, the place of the text and
        // the message. The limits are not written here; %1 stands where the limit goes, so that
        // for the CID, with its limit of 4, the item reads "Código CID com mais de 4 caracteres;",
        // as constrainedValues expects.
        addLengthColumns();
        const auto accident = [](const char *column) {
            return StoredText{QStringLiteral("Acidente_Trabalho"), QStringLiteral("id"), AccidentId, QString::fromLatin1(column)};
        };
        // This text belongs to the employee's record and not to the accident, so it is located by
        // Cod_Func in the other table.
        QTest::newRow("registration")
            << "ideVinculo/matricula" << false
            << StoredText{QStringLiteral("Cadastro_Funcionario"), QStringLiteral("Cod_Func"), EmployeeCode,
                          QStringLiteral("Matricula_eSocial")}
            << "Matrícula eSocial do funcionário com mais de %1 caracteres;";
        QTest::newRow("observation") << "cat/obsCAT" << false << accident("observacao")
                                     << "Observação da CAT com mais de %1 caracteres;";
        QTest::newRow("place") << "cat/localAcidente/dscLocal" << false << accident("dsc_local")
                               << "Descrição do local do acidente com mais de %1 caracteres;";
        QTest::newRow("street") << "cat/localAcidente/dscLograd" << false << accident("dsc_lograd")
                                << "Logradouro do local do acidente com mais de %1 caracteres;";
        QTest::newRow("street number") << "cat/localAcidente/nrLograd" << false << accident("nr_lograd")
                                       << "Número do logradouro do local do acidente com mais de %1 caracteres;";
        // The one row with the flag set, and the one whose message counts digits: the stored form
        // may have a dash, which is not written (01310-100 gives 01310100).
        QTest::newRow("postal code") << "cat/localAcidente/codPostal" << true << accident("cod_postal_local")
                                     << "Código postal do local do acidente com mais de %1 dígitos;";
        QTest::newRow("injury detail") << "cat/atestado/dscCompLesao" << false << accident("dsc_comp_lesao")
                                       << "Descrição complementar da lesão com mais de %1 caracteres;";
        QTest::newRow("probable diagnosis") << "cat/atestado/diagProvavel" << false << accident("diag_provavel")
                                            << "Diagnóstico provável com mais de %1 caracteres;";
        QTest::newRow("CID") << "cat/atestado/codCID" << false << accident("cod_cid")
                             << "Código CID com mais de %1 caracteres;";
        QTest::newRow("certificate observation") << "cat/atestado/observacao" << false << accident("observacao_atestado")
                                                 << "Observação do atestado com mais de %1 caracteres;";
        QTest::newRow("issuer's name") << "cat/atestado/emitente/nmEmit" << false << accident("nm_emit")
                                       << "Nome de quem emitiu o atestado com mais de %1 caracteres;";
        QTest::newRow("issuer's number") << "cat/atestado/emitente/nrOC" << false << accident("nr_oc")
                                         << "Número de inscrição do emitente no órgão de classe com mais de %1 caracteres;";
        // The version of the process comes from the configuration and has its own message; the
        // fixture adds its row to the same columns.
        addVersionRow(QStringLiteral("Versão do processo (verProc) da configuração do eSocial com mais de %1 caracteres;"));
    }

    void longTexts()
    {
        verifyLengthLimitOfRow(s2210(AccidentId), Schema2210, QStringLiteral("evtCAT"));
        // Without this return a failure inside the helper would be followed by the status check
        // below on a row in an unknown state.
        if (QTest::currentTestFailed())
            return;
        // Saving an event would have set "Gerado"; finding "Pendente" shows that the text over its
        // limit was not stored as an event.
        QCOMPARE(valueOf(QStringLiteral("SELECT status_esocial FROM Acidente_Trabalho WHERE id = ?"), {AccidentId}).toString(),
                 QStringLiteral("Pendente"));
    }

    void notFound()
    {
        // No accident has the id 99, the seed having just 21. The message quotes the id that was
        // asked for.
        verifyNotFound(s2210(99), QStringLiteral("Acidente não encontrado (id=99)."));
    }

    void failedRead()
    {
        // The accident itself can still be read; it is the search for the employee that fails. A
        // database error must come out as a text of its own and not as an empty string, which
        // would mean a complete event. The expected text ends at the colon, since the wording of
        // an SQL error depends on the engine.
        Database::run(QStringLiteral("DROP TABLE Cadastro_Funcionario"));
        verifyFailedValidation(s2210(AccidentId), QStringLiteral("Erro ao validar dados do acidente: "));
    }

    void companyNotRegistered()
    {
        // Validation does not look at the company's record, so it reports nothing here, and it is
        // the builder that finds it missing. An empty result from ValidaS2210 is therefore no
        // promise that the document can be built, and callers must still look for "ERRO: ".
        Database::run(QStringLiteral("DELETE FROM Cadastro"));
        QCOMPARE(ValidaS2210(AccidentId), QString());
        QCOMPARE(MontaXMLS2210(AccidentId), QStringLiteral("ERRO: Não há registro atual."));
        QVERIFY(!SalvaXMLS2210(AccidentId));
        QVERIFY(valueOf(QStringLiteral("SELECT xml_enviado FROM Acidente_Trabalho WHERE id = ?"), {AccidentId}).isNull());
    }

    void saverWritesTheEvent()
    {
        // Called without validating or building first: the saver does both steps it needs from the
        // id alone.
        QVERIFY(SalvaXMLS2210(AccidentId));
        QSqlQuery q = Database::run(QStringLiteral("SELECT xml_enviado, id_evento_esocial, status_esocial, data_geracao_esocial, "
                                                   "cod_cnes FROM Acidente_Trabalho WHERE id = ?"),
                                    {AccidentId});
        QVERIFY(q.next());
        // The stored text is compared character by character, line ends included, because this
        // column is the document as generated.
        QCOMPARE(Database::readValue(q, 0).toString(), document(BaseLines));
        // The event id kept in the row is not the Id attribute of the XML: it is CAT, the
        // accident's id without padding and the moment of generation. Both use the same fixed
        // moment, 20261217103000.
        QCOMPARE(Database::readValue(q, 1).toString(), QStringLiteral("CAT_21_20261217103000"));
        QCOMPARE(Database::readValue(q, 2).toString(), QStringLiteral("Gerado"));
        QCOMPARE(Database::readValue(q, 3).toDateTime(), seamsMoment());
        // The health unit's code is not written in the document, but saving must not clear it from
        // the row either.
        QCOMPARE(Database::readValue(q, 4).toString(), QStringLiteral("2077485"));
    }

    void rectificationAfterProcessing()
    {
        // A processed row keeps its receipt; marked as a rectification and generated again, it rectifies it,
        // and the transmission columns stay as they were.
        const QDateTime sent(QDate(2026, 12, 12), QTime(9, 0, 0));
        const QDateTime processed(QDate(2026, 12, 12), QTime(9, 3, 0));
        // Puts the row in the state it has after a full round: old document, protocol, receipt,
        // return and both dates filled. Each value differs from what a new generation would write,
        // so an overwritten column and a preserved one can be told apart.
        setAccident({{QStringLiteral("status_esocial"), QStringLiteral("Processado")},
                     {QStringLiteral("xml_enviado"), QStringLiteral("<antigo/>")},
                     {QStringLiteral("id_evento_esocial"), QStringLiteral("CAT_21_20261212085900")},
                     {QStringLiteral("protocolo_esocial"), QStringLiteral("1.2.202612.0000009")},
                     {QStringLiteral("nr_recibo"), Receipt},
                     {QStringLiteral("xml_retorno"), QStringLiteral("<retorno/>")},
                     {QStringLiteral("data_envio_esocial"), sent},
                     {QStringLiteral("data_processamento_esocial"), processed},
                     {QStringLiteral("ind_retif"), 2}});
        const QDateTime later(QDate(2026, 12, 18), QTime(16, 2, 9));
        // The clock has to move before the save; with the default moment of init() the new event
        // id could not be distinguished from one of the base document. The moment 2026-12-18
        // 16:02:09 is written as 20261218160209.
        Clock::setFixed(later);
        QVERIFY(SalvaXMLS2210(AccidentId));

        // The values are read by position: 0 to 3 are the document, the event id, the status and
        // the generation date, which the saver rewrites; 4 to 8 are the protocol, the receipt, the
        // return and the dates of sending and processing, which it must leave alone.
        const QVariantList row = storedEvent(QStringLiteral("Acidente_Trabalho"), AccidentId);
        QCOMPARE(row.size(), 9);
        QString expected = document(BaseLines);
        // The moment occurs once in the base document, inside the Id, so this edit changes the Id
        // and nothing else. The second edit leaves out the final line end because its fragment has
        // none.
        applyEdits(expected, {QStringLiteral("20261217103000"), QStringLiteral("20261218160209"),
                              QStringLiteral("<indRetif>1</indRetif>"),
                              QStringLiteral("<indRetif>2</indRetif>\r\n      <nrRecibo>") + Receipt + QStringLiteral("</nrRecibo>")});
        const QString xml = row.at(0).toString();
        compareDocuments(xml, expected);
        QCOMPARE(row.at(1).toString(), QStringLiteral("CAT_21_20261218160209"));
        QCOMPARE(row.at(2).toString(), QStringLiteral("Gerado"));
        QCOMPARE(row.at(3).toDateTime(), later);
        QCOMPARE(row.at(4).toString(), QStringLiteral("1.2.202612.0000009"));
        QCOMPARE(row.at(5).toString(), Receipt);
        QCOMPARE(row.at(6).toString(), QStringLiteral("<retorno/>"));
        QCOMPARE(row.at(7).toDateTime(), sent);
        QCOMPARE(row.at(8).toDateTime(), processed);
        TALVORA_VERIFY_SCHEMA(Schema2210, xml);
    }

    void rectificationOfARejectionIsRefused()
    {
        // The receipt column holds the rejection: no event carries it as the receipt to rectify.
        const QString rejection = QStringLiteral("Rejeitado: 1234 - CPF do trabalhador inválido");
        // The row looks processed and its receipt column is filled, yet there is nothing to
        // rectify; a check for an empty column would miss it.
        setAccident({{QStringLiteral("status_esocial"), QStringLiteral("Processado")},
                     {QStringLiteral("xml_enviado"), QStringLiteral("<antigo/>")},
                     {QStringLiteral("nr_recibo"), rejection},
                     {QStringLiteral("ind_retif"), 2}});
        QCOMPARE(ValidaS2210(AccidentId), RectificationItem);
        // The builder answers with the item instead of XML, so the element is absent; were the
        // rejection taken for a receipt, its text would appear inside nrRecibo.
        QVERIFY(!MontaXMLS2210(AccidentId).contains(QStringLiteral("nrRecibo")));
        QVERIFY(!SalvaXMLS2210(AccidentId));
        QSqlQuery q = Database::run(QStringLiteral("SELECT xml_enviado, status_esocial, nr_recibo FROM Acidente_Trabalho "
                                                   "WHERE id = ?"),
                                    {AccidentId});
        QVERIFY(q.next());
        // The refused save leaves the earlier document, the status and the rejection text in
        // place, so the operator can still see why the event was rejected.
        QCOMPARE(Database::readValue(q, 0).toString(), QStringLiteral("<antigo/>"));
        QCOMPARE(Database::readValue(q, 1).toString(), QStringLiteral("Processado"));
        QCOMPARE(Database::readValue(q, 2).toString(), rejection);
    }

    void saverOfAVanishedRow()
    {
        // The accident is there when the event is read and built, and gone when it is to be
        // written. An update that reaches no row is not an error in SQL, so the saver must notice
        // it and return false rather than report an event that was kept nowhere.
        makeRowVanishOnUpdate(QStringLiteral("Acidente_Trabalho"));
        QVERIFY(!SalvaXMLS2210(AccidentId));
    }

    void saverOfARefusedWrite()
    {
        // Here the update itself is refused by the database. The saver must turn that into false,
        // and the status must not have moved to "Gerado".
        makeUpdateFail(QStringLiteral("Acidente_Trabalho"));
        QVERIFY(!SalvaXMLS2210(AccidentId));
        QCOMPARE(valueOf(QStringLiteral("SELECT status_esocial FROM Acidente_Trabalho WHERE id = ?"), {AccidentId}).toString(),
                 QStringLiteral("Pendente"));
    }
};

// The .moc file has to be included after the class: a Q_OBJECT class declared in a .cpp file gets
// its meta-object code that way, and without it the program does not link.
TALVORA_TEST_MAIN(TestS2210)
#include "tst_s2210.moc"
