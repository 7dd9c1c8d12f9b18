/*
 * Checks one Acidente_Trabalho row against the rules of the evtCAT event, writes the event text
 * from it and has that text stored back in the row. Saving asks for the text, and the text is
 * built only after validation has returned no items. Validation first collects the missing and
 * overlong fields, and only if there are none does it hand the builder to ItensDosValores to look
 * at the form of the values. The builder reads the database again instead of receiving the
 * validated row, so both passes must use the same conditions and the same conversions. Nothing is
 * kept in memory between calls.
 */
#include "esocial/s2210.h"

#include "common/recordset.h"
#include "esocial/leitura.h"
#include "esocial/limitesesocial.h"
#include "esocial/modesocial.h"
#include "platform/apperror.h"
#include "platform/clock.h"

namespace talvora::modESocial {

using leitura::codigo;
using leitura::le;
using leitura::texto;

namespace {

// Goes into the header, the closing call and the length lookups, so the paths given to longo start
// below this element (cat/obsCAT, not evtCAT/cat/obsCAT).
const QString EventElement = QStringLiteral("evtCAT");

// Linha looks columns up by name at run time, so the compiler cannot tell when a rule or an
// element uses a column that is not listed here. Add a new column to this list first.
const QString AccidentColumns = QStringLiteral(
    "dt_acid, hr_acid, hrs_trab_antes_acid, tp_acid, tp_cat, ind_cat_obito, dt_obito, ind_comun_policia, "
    "cod_sit_geradora, iniciat_cat, observacao, tp_local, dsc_local, dsc_lograd, nr_lograd, cod_munic, uf_local, "
    "pais_local, cod_postal_local, cnpj_local_acid, cod_parte_ating, lateralidade, cod_agnt_causador, "
    "dt_atendimento, hr_atendimento, ind_internacao, dur_trat, ind_afast, cod_natureza_lesao, dsc_comp_lesao, "
    "diag_provavel, cod_cid, observacao_atestado, nm_emit, ide_oc, nr_oc, uf_oc, nr_cat_orig, ind_retif, nr_recibo, "
    "funcionario_codigo, empresa_codigo");

// The column list is pasted into the SQL, while the id is bound as a parameter. The result may
// hold no row, so callers test hasCurrent() before they wrap it in a Linha.
std::shared_ptr<Recordset> leAcidente(qint32 idCAT)
{
    return le(QStringLiteral("SELECT %1 FROM Acidente_Trabalho WHERE id = ?").arg(AccidentColumns), {idCAT});
}

// The tests of the rules: a column that is Null, one whose text is blank, one that holds no date.
struct Linha
{
    // Only a reference: the Recordset has to outlive the Linha. Both users keep the shared_ptr in
    // a local variable declared before it.
    const Recordset &row;
    QVariant operator[](const char *column) const { return row.value(QString::fromLatin1(column)); }
    // Used for numbers and flags, where 0 is a value and not a gap: an ind_cat_obito of 0 passes
    // this test and is written as N.
    bool ausente(const char *column) const { return (*this)[column].isNull(); }
    bool vazio(const char *column) const { return !TextoPreenchido(texto((*this)[column])); }
    bool preenchido(const char *column) const { return !vazio(column); }
    // Asks the same converter that writes the dates, so a value that DataESocial cannot turn into
    // text counts as missing and does not end up as an empty element.
    bool semData(const char *column) const { return DataESocial((*this)[column]).isEmpty(); }
    // Not Null and equal to the number.
    bool igual(const char *column, qint64 n) const { return !ausente(column) && codigo((*this)[column]) == n; }
};

// The query of a transmitted event keeps a rejection in the receipt column ("Rejeitado: …"); that is no
// receipt that a rectification can name.
bool semRecibo(const QString &recibo)
{
    // Trimmed before the prefix is compared, so leading blanks do not hide a rejection. Both ""
    // and " rejeitado: 301" give true; any other text is taken as a receipt.
    const QString r = recibo.trimmed();
    return r.isEmpty() || r.startsWith(QLatin1String("Rejeitado"), Qt::CaseInsensitive);
}

// The item when the text is longer than the event's element `caminho` takes.
QString longo(const char *caminho, const QString &texto, const QString &item)
{
    // The item still carries its %1 marker when it is passed on; callers must not fill it in
    // themselves.
    return ItemSeExcede(EventElement, QString::fromLatin1(caminho), texto, item);
}

// The texts that the event carries as they stand, with the items for those longer than their elements.
QString textosLongos(const Linha &a, bool atestado)
{
    // Each text is measured in the form build() writes, and under the same condition: an optional
    // element that will be left out cannot be too long. The street and its number are measured
    // without a condition because build() writes them every time.
    QString items;
    const auto valor = [&](const char *column) { return texto(a[column]); };
    if (a.preenchido("observacao"))
        items += longo("cat/obsCAT", valor("observacao"), QStringLiteral("Observação da CAT com mais de %1 caracteres;"));
    if (a.preenchido("dsc_local"))
        items += longo("cat/localAcidente/dscLocal", valor("dsc_local"),
                       QStringLiteral("Descrição do local do acidente com mais de %1 caracteres;"));
    items += longo("cat/localAcidente/dscLograd", valor("dsc_lograd"),
                   QStringLiteral("Logradouro do local do acidente com mais de %1 caracteres;"));
    items += longo("cat/localAcidente/nrLograd", valor("nr_lograd"),
                   QStringLiteral("Número do logradouro do local do acidente com mais de %1 caracteres;"));
    // The limit applies to the digits that go into the event, not to the stored text with its
    // punctuation.
    if (a.preenchido("cod_postal_local"))
        items += longo("cat/localAcidente/codPostal", DigitosESocial(valor("cod_postal_local")),
                       QStringLiteral("Código postal do local do acidente com mais de %1 dígitos;"));
    // Without a care date build() writes no certificate, so the lengths of its texts do not
    // matter.
    if (!atestado)
        return items;
    if (a.preenchido("dsc_comp_lesao"))
        items += longo("cat/atestado/dscCompLesao", valor("dsc_comp_lesao"),
                       QStringLiteral("Descrição complementar da lesão com mais de %1 caracteres;"));
    if (a.preenchido("diag_provavel"))
        items += longo("cat/atestado/diagProvavel", valor("diag_provavel"),
                       QStringLiteral("Diagnóstico provável com mais de %1 caracteres;"));
    // Measured after CIDESocial, since the converted code is what codCID receives.
    items += longo("cat/atestado/codCID", CIDESocial(valor("cod_cid")),
                   QStringLiteral("Código CID com mais de %1 caracteres;"));
    if (a.preenchido("observacao_atestado"))
        items += longo("cat/atestado/observacao", valor("observacao_atestado"),
                       QStringLiteral("Observação do atestado com mais de %1 caracteres;"));
    items += longo("cat/atestado/emitente/nmEmit", valor("nm_emit"),
                   QStringLiteral("Nome de quem emitiu o atestado com mais de %1 caracteres;"));
    if (a.preenchido("nr_oc"))
        items += longo("cat/atestado/emitente/nrOC", valor("nr_oc"),
                       QStringLiteral("Número de inscrição do emitente no órgão de classe com mais de %1 caracteres;"));
    return items;
}

// Declared ahead because validate() hands the builder to ItensDosValores at its end.
QString build(qint32 idCAT);

// Appends one item for each rule that fails instead of stopping at the first, so the user gets the
// whole list in one go. An empty result is the sign that the event can be built, which means that
// any new rule has to add text to block it.
QString validate(qint32 idCAT)
{
    const auto accident = leAcidente(idCAT);
    // Returns at once, because every later test reads from the current row.
    if (!accident->hasCurrent())
        return QStringLiteral("Acidente não encontrado (id=%1).").arg(idCAT);
    const Linha a{*accident};

    QString items;
    if (a.semData("dt_acid"))
        items += QStringLiteral("Data do acidente não preenchida;");
    if (a.vazio("hr_acid"))
        items += QStringLiteral("Hora do acidente não preenchida;");
    // Only Null is refused here. A stored 0 passes and would be written as "0"; whether a number
    // suits its element is left to the value check at the end.
    if (a.ausente("tp_acid"))
        items += QStringLiteral("Tipo do acidente (típico/trajeto/doença) não preenchido;");
    if (a.ausente("tp_cat"))
        items += QStringLiteral("Tipo da CAT (inicial/reabertura/óbito) não preenchido;");
    if (a.ausente("ind_cat_obito"))
        items += QStringLiteral("Indicativo de óbito não preenchido;");
    // The date is demanded only when the death flag is true. With the flag false a stored date
    // raises nothing, and build() leaves it out.
    if (isTrue(a["ind_cat_obito"]) && a.semData("dt_obito"))
        items += QStringLiteral("Data do óbito não preenchida (obrigatória quando há óbito);");
    if (a.ausente("ind_comun_policia"))
        items += QStringLiteral("Indicativo de comunicação à polícia não preenchido;");
    if (a.ausente("iniciat_cat"))
        items += QStringLiteral("Iniciativa da comunicação da CAT não preenchida;");
    if (a.vazio("cod_sit_geradora"))
        items += QStringLiteral("Situação geradora não preenchida;");
    if (a.ausente("tp_local"))
        items += QStringLiteral("Tipo do local do acidente não preenchido;");
    if (a.vazio("cod_parte_ating"))
        items += QStringLiteral("Parte do corpo atingida não preenchida;");
    if (a.ausente("lateralidade"))
        items += QStringLiteral("Lateralidade (direito/esquerdo/não aplicável) não preenchida;");
    if (a.vazio("cod_agnt_causador"))
        items += QStringLiteral("Agente causador não preenchido;");
    if (a.vazio("dsc_lograd"))
        items += QStringLiteral("Logradouro do local do acidente não preenchido;");
    if (a.vazio("nr_lograd"))
        items += QStringLiteral("Número do logradouro do local do acidente não preenchido;");
    // Only type 2 must name the earlier receipt. For type 3 a blank one is accepted, and build()
    // then omits the catOrigem group.
    if (a.igual("tp_cat", 2) && a.vazio("nr_cat_orig"))
        items += QStringLiteral("Recibo da CAT anterior não preenchido (obrigatório para CAT de reabertura);");

    // The event's schema requires the medical certificate, so a row without a care date cannot be sent.
    const bool atestado = !a.semData("dt_atendimento");
    // This item stands in for the whole certificate: the tests below all require atestado. A row
    // with neither care date nor CID therefore gets one certificate item, not a list of them.
    if (!atestado)
        items += QStringLiteral("Data do atendimento não preenchida (o eSocial exige o atestado médico);");
    if (atestado && a.vazio("hr_atendimento"))
        items += QStringLiteral("Hora do atendimento não preenchida;");
    if (atestado && a.ausente("ind_internacao"))
        items += QStringLiteral("Indicativo de internação não preenchido;");
    if (atestado && a.ausente("ind_afast"))
        items += QStringLiteral("Indicativo de afastamento não preenchido;");
    if (atestado && a.vazio("cod_cid"))
        items += QStringLiteral("Código CID não preenchido;");
    if (atestado && a.vazio("nm_emit"))
        items += QStringLiteral("Nome de quem emitiu o atestado não preenchido;");
    if (atestado && a.vazio("cod_natureza_lesao"))
        items += QStringLiteral("Natureza da lesão não preenchida;");
    // The issuer's council and number are required by the schema in every certificate.
    if (atestado && a.ausente("ide_oc"))
        items += QStringLiteral("Órgão de classe do emitente do atestado não preenchido;");
    if (atestado && a.vazio("nr_oc"))
        items += QStringLiteral("Número de inscrição do emitente no órgão de classe não preenchido;");

    // The same flag is passed on, so the length tests and the tests for missing fields agree on
    // whether there is a certificate.
    items += textosLongos(a, atestado);

    // A Null ind_retif is not equal to 2, so it needs no receipt; build() likewise treats Null as
    // 1.
    if (a.igual("ind_retif", 2) && semRecibo(texto(a["nr_recibo"])))
        items += QStringLiteral("Marcado como retificação, mas ainda não existe um recibo anterior;");

    const qint64 funcionario = codigo(a["funcionario_codigo"]);
    const qint64 empresa = codigo(a["empresa_codigo"]);
    // Both codes are needed to find the employee, so with either one at zero or below the lookup
    // is skipped and this single item is given.
    if (funcionario <= 0 || empresa <= 0) {
        items += QStringLiteral("Funcionário/empresa não identificados;");
    } else {
        const auto employee = le(QStringLiteral("SELECT CPF, Matricula_eSocial FROM Cadastro_Funcionario "
                                                "WHERE Cod_Func = ? AND Empresa = ?"),
                                 {funcionario, empresa});
        if (!employee->hasCurrent()) {
            items += QStringLiteral("Funcionário não encontrado no cadastro;");
        } else {
            if (!TextoPreenchido(texto(employee->value(QStringLiteral("CPF")))))
                items += QStringLiteral("CPF do funcionário não preenchido;");
            // Written only when there is one.
            const QString matricula = texto(employee->value(QStringLiteral("Matricula_eSocial")));
            if (TextoPreenchido(matricula))
                items += longo("ideVinculo/matricula", matricula,
                               QStringLiteral("Matrícula eSocial do funcionário com mais de %1 caracteres;"));
        }
    }
    // This value comes from the configuration and not from the row, so when it is too long the
    // item appears for every accident until the configuration is changed.
    items += longo("ideEvento/verProc", VersaoProcesso(),
                   QStringLiteral("Versão do processo (verProc) da configuração do eSocial com mais de %1 caracteres;"));
    // The stored values that are not in the form their elements take: a state, a code, a country, an hour.
    // Looked at once every field is filled, so that a missing one is named once, as missing.
    if (items.isEmpty())
        items = ItensDosValores([&] { return build(idCAT); });
    // Still empty only when the field rules found nothing and ItensDosValores, given the builder,
    // found nothing either.
    return items;
}

// The value forms of the event.
QString numero(const QVariant &valor)
{
    // Null has to be caught first, because toLongLong() turns it into 0 and a missing type would
    // then look like a stored 0.
    return valor.isNull() ? QString() : QString::number(valor.toLongLong());
}

// There is no third answer, so a missing flag could not be told from a real one in the event.
// validate() refuses Null in all four flags written this way.
QString simNao(const QVariant &valor)
{
    return isTrue(valor) ? QStringLiteral("S") : QStringLiteral("N");
}

// Writes the event from a fresh read and throws when a row it depends on is missing. The eSocial
// schemas fix the sequence of elements, so the order of the calls below is part of the format and
// must not be rearranged.
QString build(qint32 idCAT)
{
    const auto accident = leAcidente(idCAT);
    if (!accident->hasCurrent())
        throw RecordsetError::noCurrentRecord();
    const Linha a{*accident};
    const qint64 empresa = codigo(a["empresa_codigo"]);
    const auto company = le(QStringLiteral("SELECT CGC_CPF FROM Cadastro WHERE Codigo = ?"), {empresa});
    // validate() only checks that the company code is above zero, so a code without a Cadastro row
    // is first noticed here.
    if (!company->hasCurrent())
        throw RecordsetError::noCurrentRecord();
    const auto employee = le(QStringLiteral("SELECT CPF, Matricula_eSocial FROM Cadastro_Funcionario "
                                            "WHERE Cod_Func = ? AND Empresa = ?"),
                             {codigo(a["funcionario_codigo"]), empresa});
    if (!employee->hasCurrent())
        throw RecordsetError::noCurrentRecord();

    const Empregador empregador = IdentificaEmpregador(texto(company->value(QStringLiteral("CGC_CPF"))));
    // 1 is an original event and 2 a rectification; a row that was never marked goes out as an
    // original.
    const qint64 indRetif = a.ausente("ind_retif") ? 1 : codigo(a["ind_retif"]);
    // The current time enters the header, so building the same row twice need not give identical
    // text.
    CabecalhoEvento header = CabecalhoDoEvento(EventElement, empregador, Clock::now(), idCAT);
    header.indRetif = QString::number(indRetif);
    // A receipt left in the row of an original event is not sent.
    if (indRetif == 2)
        header.nrRecibo = texto(a["nr_recibo"]);

    TextoEvento x;
    AbreEvento(x, header);

    // The first argument is the nesting depth: children use one more than their parent, and each
    // fecha repeats the depth and name of its abre.
    x.abre(2, QStringLiteral("ideVinculo"));
    x.folha(3, QStringLiteral("cpfTrab"), DigitosESocial(texto(employee->value(QStringLiteral("CPF")))));
    const QString matricula = texto(employee->value(QStringLiteral("Matricula_eSocial")));
    if (TextoPreenchido(matricula))
        x.folhaTexto(3, QStringLiteral("matricula"), matricula, TipoTexto::Codigo);
    x.fecha(2, QStringLiteral("ideVinculo"));

    x.abre(2, QStringLiteral("cat"));
    // Cannot be empty on a validated row, since semData tested this same conversion.
    x.folha(3, QStringLiteral("dtAcid"), DataESocial(a["dt_acid"]));
    x.folha(3, QStringLiteral("tpAcid"), numero(a["tp_acid"]));
    // The layout takes hours as HHMM without a separator, hence the digits only.
    x.folha(3, QStringLiteral("hrAcid"), DigitosESocial(texto(a["hr_acid"])));
    if (a.preenchido("hrs_trab_antes_acid"))
        x.folha(3, QStringLiteral("hrsTrabAntesAcid"), DigitosESocial(texto(a["hrs_trab_antes_acid"])));
    x.folha(3, QStringLiteral("tpCat"), numero(a["tp_cat"]));
    x.folha(3, QStringLiteral("indCatObito"), simNao(a["ind_cat_obito"]));
    // Needs both the flag and a usable date, so N is never followed by a date of death.
    if (isTrue(a["ind_cat_obito"]) && !a.semData("dt_obito"))
        x.folha(3, QStringLiteral("dtObito"), DataESocial(a["dt_obito"]));
    x.folha(3, QStringLiteral("indComunPolicia"), simNao(a["ind_comun_policia"]));
    // Codes of table 15 of the layout, which the code lists keep under the name of the older table 16.
    x.folha(3, QStringLiteral("codSitGeradora"), NumeroInicialESocial(texto(a["cod_sit_geradora"])));
    x.folha(3, QStringLiteral("iniciatCAT"), numero(a["iniciat_cat"]));
    if (a.preenchido("observacao"))
        x.folhaTexto(3, QStringLiteral("obsCAT"), texto(a["observacao"]), TipoTexto::Texto);

    x.abre(3, QStringLiteral("localAcidente"));
    x.folha(4, QStringLiteral("tpLocal"), numero(a["tp_local"]));
    if (a.preenchido("dsc_local"))
        x.folhaTexto(4, QStringLiteral("dscLocal"), texto(a["dsc_local"]), TipoTexto::Texto);
    x.folhaTexto(4, QStringLiteral("dscLograd"), texto(a["dsc_lograd"]), TipoTexto::Texto);
    x.folhaTexto(4, QStringLiteral("nrLograd"), texto(a["nr_lograd"]), TipoTexto::Codigo);
    if (a.preenchido("cod_munic"))
        x.folhaTexto(4, QStringLiteral("codMunic"), texto(a["cod_munic"]), TipoTexto::Codigo);
    // Municipality, state and country have no rule of their own in validate(): a blank one is
    // accepted and its element left out instead of being written empty.
    if (a.preenchido("uf_local"))
        x.folhaTexto(4, QStringLiteral("uf"), UFESocial(texto(a["uf_local"])), TipoTexto::Codigo);
    if (a.preenchido("pais_local"))
        x.folhaTexto(4, QStringLiteral("pais"), CodigoPaisESocial(texto(a["pais_local"])), TipoTexto::Codigo);
    if (a.preenchido("cod_postal_local"))
        x.folha(4, QStringLiteral("codPostal"), DigitosESocial(texto(a["cod_postal_local"])));
    // The group is written whole or not at all. The type is fixed at 1, the layout's code for a
    // CNPJ, because the column holds no other kind of registration.
    if (a.preenchido("cnpj_local_acid")) {
        x.abre(4, QStringLiteral("ideLocalAcid"));
        x.folha(5, QStringLiteral("tpInsc"), QStringLiteral("1"));
        x.folha(5, QStringLiteral("nrInsc"), DigitosESocial(texto(a["cnpj_local_acid"])));
        x.fecha(4, QStringLiteral("ideLocalAcid"));
    }
    x.fecha(3, QStringLiteral("localAcidente"));

    x.abre(3, QStringLiteral("parteAtingida"));
    x.folha(4, QStringLiteral("codParteAting"), NumeroInicialESocial(texto(a["cod_parte_ating"])));
    x.folha(4, QStringLiteral("lateralidade"), numero(a["lateralidade"]));
    x.fecha(3, QStringLiteral("parteAtingida"));

    x.abre(3, QStringLiteral("agenteCausador"));
    x.folha(4, QStringLiteral("codAgntCausador"), NumeroInicialESocial(texto(a["cod_agnt_causador"])));
    x.fecha(3, QStringLiteral("agenteCausador"));

    // The health unit's code (cod_cnes) has no place in the certificate of this layout; the row keeps it.
    if (!a.semData("dt_atendimento")) {
        // Opened on the same test that validate() keeps in atestado. If one changes without the
        // other, certificate fields would be written unchecked or checked for nothing.
        x.abre(3, QStringLiteral("atestado"));
        x.folha(4, QStringLiteral("dtAtendimento"), DataESocial(a["dt_atendimento"]));
        x.folha(4, QStringLiteral("hrAtendimento"), DigitosESocial(texto(a["hr_atendimento"])));
        x.folha(4, QStringLiteral("indInternacao"), simNao(a["ind_internacao"]));
        x.folha(4, QStringLiteral("durTrat"), NumeroInicialESocial(texto(a["dur_trat"])));
        x.folha(4, QStringLiteral("indAfast"), simNao(a["ind_afast"]));
        // In spite of its name, dscLesao takes the code of the nature of the injury; the free
        // description goes into dscCompLesao.
        x.folha(4, QStringLiteral("dscLesao"), NumeroInicialESocial(texto(a["cod_natureza_lesao"])));
        if (a.preenchido("dsc_comp_lesao"))
            x.folhaTexto(4, QStringLiteral("dscCompLesao"), texto(a["dsc_comp_lesao"]), TipoTexto::Texto);
        if (a.preenchido("diag_provavel"))
            x.folhaTexto(4, QStringLiteral("diagProvavel"), texto(a["diag_provavel"]), TipoTexto::Texto);
        x.folhaTexto(4, QStringLiteral("codCID"), CIDESocial(texto(a["cod_cid"])), TipoTexto::Codigo);
        if (a.preenchido("observacao_atestado"))
            x.folhaTexto(4, QStringLiteral("observacao"), texto(a["observacao_atestado"]), TipoTexto::Texto);
        x.abre(4, QStringLiteral("emitente"));
        x.folhaTexto(5, QStringLiteral("nmEmit"), texto(a["nm_emit"]), TipoTexto::Nome);
        if (!a.ausente("ide_oc"))
            x.folha(5, QStringLiteral("ideOC"), numero(a["ide_oc"]));
        if (a.preenchido("nr_oc"))
            x.folhaTexto(5, QStringLiteral("nrOC"), texto(a["nr_oc"]), TipoTexto::Codigo);
        // validate() already demands the council and its number, so on a validated row the state
        // is the only one of these three that can be left out.
        if (a.preenchido("uf_oc"))
            x.folhaTexto(5, QStringLiteral("ufOC"), UFESocial(texto(a["uf_oc"])), TipoTexto::Codigo);
        x.fecha(4, QStringLiteral("emitente"));
        x.fecha(3, QStringLiteral("atestado"));
    }

    // Type 1 gets no origin even if the column is filled. Type 2 has one by the time it gets here,
    // as validate() insists on it, and type 3 has one only when the row does.
    if ((a.igual("tp_cat", 2) || a.igual("tp_cat", 3)) && a.preenchido("nr_cat_orig")) {
        x.abre(3, QStringLiteral("catOrigem"));
        x.folhaTexto(4, QStringLiteral("nrRecCatOrig"), texto(a["nr_cat_orig"]), TipoTexto::Codigo);
        x.fecha(3, QStringLiteral("catOrigem"));
    }
    x.fecha(2, QStringLiteral("cat"));
    // Closes what AbreEvento opened, so it has to come after the last group and before the text is
    // taken.
    FechaEvento(x, EventElement);
    return x.texto();
}

} // namespace

// Turns a failure thrown during the checks into text with this prefix, so callers read problems of
// both kinds from the returned string.
QString ValidaS2210(qint32 idCAT)
{
    return TextoOuFalha([&] { return validate(idCAT); }, QStringLiteral("Erro ao validar dados do acidente: "));
}

// Validation runs first, as an argument; the builder is passed as a lambda so that it need not run
// when there are items. The "not found" and read failure texts are not empty either, and so also
// stop the build.
QString MontaXMLS2210(qint32 idCAT)
{
    return MontaEvento(ValidaS2210(idCAT), [&] { return build(idCAT); });
}

// The text is complete, or already an "ERRO:" text, before the storing starts; SalvaEventoNaLinha
// receives it either way and its result is returned unchanged.
bool SalvaXMLS2210(qint32 idCAT)
{
    return SalvaEventoNaLinha(QStringLiteral("Acidente_Trabalho"), QStringLiteral("CAT_"), idCAT, MontaXMLS2210(idCAT));
}

} // namespace talvora::modESocial
