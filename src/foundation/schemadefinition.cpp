/*
 * Declares the tables and indexes of the program's database as C++ lists and brings a SQLite or
 * PostgreSQL database into line with them. The lists are built once, on first use, and serve both
 * lookups by name and the generation of SQL. ensureSchema does the comparison inside one
 * transaction: a missing table goes to createTable, which adds its indexes and starting rows,
 * while an existing table gains missing columns and, on PostgreSQL, wider text columns. Names are
 * compared without regard to case throughout, because PostgreSQL folds unquoted names to lower
 * case. Transaction wraps BEGIN, COMMIT and ROLLBACK so that leaving a scope early undoes the
 * work.
 */
#include "foundation/schemadefinition.h"

#include "platform/apperror.h"
#include "platform/database.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

// The resources of a static library are registered only when something asks for them.
static void registerFoundationResources()
{
    // Qt does not allow this macro inside a namespace, which is why the function stands at global
    // scope, ahead of talvora::Schema. loadESocialSeed calls it before opening the resource file.
    Q_INIT_RESOURCE(foundation);
}

namespace talvora::Schema {

namespace {

// Short builders, so that each table reads as its list of columns.
ColumnDef integer(const char *name)
{
    // The values are given by position, so they must keep the order that ColumnDef declares. The
    // name is read as UTF-8 and not Latin-1 because some columns, such as "Inscrição", have
    // letters outside ASCII.
    return ColumnDef{QString::fromUtf8(name), ColumnType::Integer, 0, KeyKind::None, false, {}};
}
ColumnDef truth(const char *name)
{
    // A truth value is stored as an ordinary integer column; the mark changes nothing in the SQL
    // made here and only tells readers of the definition how to take the number.
    ColumnDef c = integer(name);
    c.truthValue = true;
    return c;
}
ColumnDef text(const char *name, int width)
{
    // The width is the one textWidth reports and ensureSchema compares with PostgreSQL's. Raising
    // it here widens existing PostgreSQL columns at the next ensureSchema; lowering it affects
    // newly created columns only.
    return ColumnDef{QString::fromUtf8(name), ColumnType::Text, width, KeyKind::None, false, {}};
}
ColumnDef memo(const char *name)
{
    // A memo has no bound, so its width stays 0 and textWidth answers 0 for it.
    return ColumnDef{QString::fromUtf8(name), ColumnType::Memo, 0, KeyKind::None, false, {}};
}
ColumnDef number(const char *name)
{
    return ColumnDef{QString::fromUtf8(name), ColumnType::Double, 0, KeyKind::None, false, {}};
}
ColumnDef date(const char *name)
{
    return ColumnDef{QString::fromUtf8(name), ColumnType::Date, 0, KeyKind::None, false, {}};
}
ColumnDef dateTime(const char *name)
{
    return ColumnDef{QString::fromUtf8(name), ColumnType::DateTime, 0, KeyKind::None, false, {}};
}
ColumnDef autoNumber(const char *name)
{
    // Based on an integer column, but createTableStatement takes the whole declaration after the
    // name from the dialect, as each engine has its own way of counting.
    ColumnDef c = integer(name);
    c.key = KeyKind::AutoNumber;
    return c;
}
ColumnDef key(ColumnDef c)
{
    // Takes a finished column and marks it, so it wraps any of the builders: key(text("risco",
    // 20)) is a text key. Marking two columns of one table makes a joint key, in the order in
    // which they are listed.
    c.key = KeyKind::Primary;
    return c;
}
ColumnDef secret(ColumnDef c)
{
    // The mark is information for users of the definition. It does not alter the column's type,
    // and nothing in the statements built here encrypts or hides the value.
    c.secret = true;
    return c;
}
ColumnDef withDefault(ColumnDef c, const char *value)
{
    // The value is placed in the SQL exactly as written, so it has to be a complete SQL literal:
    // "0" becomes DEFAULT 0, while a text default would need its own quotes. An empty string means
    // no DEFAULT clause.
    c.defaultValue = QString::fromLatin1(value);
    return c;
}

// The columns that every table of an eSocial event carries.
QList<ColumnDef> eSocialTracking()
{
    // The list is joined to the end of several tables, so a column added here appears in each of
    // them, and ensureSchema then adds it to databases that already have those tables.
    return {
        text("status_esocial", 20),
        memo("xml_enviado"),
        text("id_evento_esocial", 60),
        text("protocolo_esocial", 40),
        text("nr_recibo", 60),
        memo("xml_retorno"),
        dateTime("data_geracao_esocial"),
        dateTime("data_envio_esocial"),
        dateTime("data_processamento_esocial"),
    };
}

// Clinic rows and provider rows share their columns; the clinic adds its eSocial certificate.
QList<ColumnDef> companyColumns()
{
    // A change here reaches both Cadastro_Empresas and Cadastro_Prestadoras. The client table,
    // Cadastro, looks similar but has its own list with narrower columns, for instance 50 against
    // 150 for Razao_Social.
    return {
        key(integer("Emp_Codigo")),
        text("Atividade", 100),
        text("Nome_Fantasia", 150),
        text("Razao_Social", 150),
        text("Endereco", 250),
        text("Bairro", 100),
        text("UF", 2),
        text("cidade", 100),
        text("Cep", 20),
        text("Pais", 50),
        integer("Tipo"),
        text("CGC_CPF", 20),
        text("Inscrição", 30),
        text("Telefone", 20),
        text("Celular", 20),
        text("fax", 20),
        text("Email", 150),
        memo("Anotacoes"),
        truth("Ativo"),
    };
}

// Each entry is both the recipe for a new table and the yardstick for an existing one.
// ensureSchema matches columns by name, so a renamed entry gives old databases a second, empty
// column and leaves the former one with its data; a removed entry leaves its column in place. No
// foreign keys are declared, so the order of the tables does not matter to creation.
QList<TableDef> buildTables()
{
    QList<TableDef> t;

    // This table declares no key, so keyColumns() is empty and its CREATE TABLE has no PRIMARY KEY
    // clause.
    t.append({QStringLiteral("Utilitarios"),
              {
                  text("logomarca", 250),
                  truth("ferramentas"),
                  memo("mensagem"),
                  number("ValorKm"),
                  truth("navega"),
                  integer("VersaoDB"),
                  text("background", 250),
                  integer("config_inicial_concluida"),
                  dateTime("data_aceite_termos"),
              }});

    t.append({QStringLiteral("Operador"),
              {
                  key(integer("CodOperador")),
                  text("nome", 50),
                  secret(text("Senha", 128)),  // a salted hash of the password (platform/passwordhash.h)
                  truth("InAtivo"),
              }});

    // The id is a plain key and not a counted one, because referenceRows supplies the fixed
    // numbers 0 to 5 itself. Both columns must stay in this order, as those rows are inserted by
    // position.
    t.append({QStringLiteral("ASO_Tipos"),
              {
                  key(integer("id")),
                  text("exame", 12),
              }});

    // The shared columns come first and the three certificate columns follow, so companyColumns
    // can grow without touching this entry.
    t.append({QStringLiteral("Cadastro_Empresas"),
              companyColumns() + QList<ColumnDef>{
                                     text("certificado_arquivo", 250),
                                     secret(text("certificado_senha", 250)),  // encrypted, base64
                                     integer("certificado_ambiente"),
                                 }});

    t.append({QStringLiteral("Cadastro_Prestadoras"), companyColumns()});

    t.append({QStringLiteral("Cadastro_Medicos"),
              {
                  key(integer("CodMedico")),
                  text("nome", 150),
                  text("CRM", 15),
                  text("cpf_medico", 14),
                  text("UF_CRM", 2),
                  integer("coordenador"),
              }});

    t.append({QStringLiteral("Cadastro_Exames"),
              {
                  autoNumber("CodExame"),
                  text("Descricao", 100),
                  number("VlrExame"),
                  number("VlrCusto"),
                  text("TipoExame", 10),
                  integer("Prestadora"),
                  text("Codigo_eSocial", 4),
              }});

    // The risk's name is itself the key. referenceRows fills the table with six names and a null
    // description for each.
    t.append({QStringLiteral("Cadastro_RiscosOcupacionais"),
              {
                  key(text("risco", 20)),
                  memo("descricao"),
              }});

    // Widths here are tighter than those of the clinic and provider tables, so a limit looked up
    // for one of them does not hold for this one: textWidth gives 40 for Bairro in Cadastro and
    // 100 in Cadastro_Empresas.
    t.append({QStringLiteral("Cadastro"),
              {
                  key(integer("Codigo")),
                  date("data_cadastro"),
                  text("Nome_Fantasia", 50),
                  text("Razao_Social", 50),
                  text("Endereco", 250),
                  text("Bairro", 40),
                  text("UF", 2),
                  text("cidade", 40),
                  text("Cep", 10),
                  text("Pais", 20),
                  text("Atividade", 50),
                  integer("med_coordenador"),
                  text("CGC_CPF", 20),
                  text("classTrib", 2),
                  text("Inscrição", 20),
                  text("Telefone", 20),
                  text("Celular", 20),
                  text("fax", 20),
                  text("riscos_fisicos", 250),
                  text("riscos_quimicos", 250),
                  text("riscos_biologicos", 250),
                  text("riscos_ergonomicos", 250),
                  text("riscos_acidentes", 250),
                  text("riscos_psicossociais", 250),
                  integer("Empresa"),
                  text("Categoria", 10),
                  truth("Ativo"),
              }});

    // An employee is the pair of the company and a code counted within it.
    t.append({QStringLiteral("Cadastro_Funcionario"),
              {
                  key(integer("Cod_Func")),
                  key(integer("Empresa")),
                  text("nome", 100),
                  text("CPF", 14),
                  text("rg", 14),
                  date("data_nasc"),
                  text("Ctps_Numero", 10),
                  text("Ctps_Serie", 5),
                  text("Ctps_Uf", 2),
                  text("Endereco", 100),
                  text("Bairro", 30),
                  text("cidade", 30),
                  text("UF", 2),
                  text("Cep", 20),
                  text("Telefone", 20),
                  text("Celular", 20),
                  text("Matricula_eSocial", 30),
                  integer("Categoria_eSocial"),
                  date("Adimissao"),
                  text("cbo_cargo", 6),
                  number("vr_sal_fx"),
                  integer("und_sal_fixo"),
                  integer("tp_contr"),
                  date("dt_term_contr"),
                  text("Mae", 100),
                  text("Pis_Pasep", 20),
                  text("Cargo", 100),
                  number("Valor_Salario"),
              }});

    {
        // The list is built in steps because the columns of the eight exams come from loops and
        // the tracking columns from eSocialTracking. The order of the steps sets the column order
        // of a new table; in an older database later additions stand elsewhere, so code should
        // address columns by name.
        QList<ColumnDef> aso{
            autoNumber("id"),
            integer("codigo_medico"),
            integer("empresa_codigo"),
            text("empresa_nome", 150),
            text("empresa_cnpj", 20),
            integer("funcionario_codigo"),
            text("funcionario_nome", 100),
            text("documento", 20),
            date("nascimento"),
            text("setor", 50),
            text("funcao", 150),
            integer("tipo_exame"),
            date("data_exame"),
            text("local", 50),
            integer("agentes_fisicos"),
            text("desc_fisicos", 250),
            integer("riscos_acidentes"),
            text("desc_acidentes", 250),
            integer("agentes_quimicos"),
            text("desc_quimicos", 250),
            integer("ausencia_riscos"),
            integer("agentes_biologicos"),
            text("desc_biologicos", 250),
            integer("riscos_ergonomicos"),
            text("desc_ergonomicos", 250),
            integer("riscos_psico"),
            text("desc_psico", 250),
            text("peso", 10),
            text("altura", 10),
            text("PA", 10),
            text("FC", 10),
            text("segmento_cefalico", 150),
            text("pulmao", 150),
            text("coracao", 150),
            text("abdomen", 150),
            text("coluna", 1),
            text("MMSS", 1),
            text("MMII", 1),
            text("equilibrio", 1),
            text("tremor", 1),
            text("circulatorio", 1),
            text("exame_branco", 1),
            text("historia_ocupacional", 250),
            text("conclusao", 250),
            truth("apto"),
            integer("Resultado_Branco"),
            integer("trabalho_altura"),
            integer("trabalho_confinado"),
        };
        // Gives exame1_descricao to exame8_descricao. The pointer from qPrintable lives only until
        // the end of the statement, which is enough because text() makes its own QString from it.
        // qPrintable uses the local 8-bit encoding while text() reads UTF-8, so names built this
        // way should stay ASCII.
        for (int i = 1; i <= 8; ++i)
            aso.append(text(qPrintable(QStringLiteral("exame%1_descricao").arg(i)), 100));
        for (int i = 1; i <= 8; ++i)
            aso.append(date(qPrintable(QStringLiteral("exame%1_data").arg(i))));
        aso.append(number("valor_exame"));
        aso.append(date("data_pagamento"));
        aso.append(text("med_coordenador", 200));
        aso.append(text("med_coordenador_crm", 10));
        // The third column of each exam: number 1 is spread over exame1_descricao, exame1_data and
        // exame1_resultado. A ninth exam would mean raising the limit in all three loops.
        for (int i = 1; i <= 8; ++i)
            aso.append(text(qPrintable(QStringLiteral("exame%1_resultado").arg(i)), 10));
        aso.append(text("riscos_detalhe", 250));
        // This overload of append takes a whole list and adds its columns one by one.
        aso.append(eSocialTracking());
        t.append({QStringLiteral("ASO"), aso});
    }

    t.append({QStringLiteral("Atestado_Clinico_Ocupacional"),
              {
                  autoNumber("id"),
                  date("data_exame"),
                  integer("funcionario_codigo"),
                  integer("empresa_codigo"),
                  integer("codigo_medico"),
              }});

    {
        // Holds the columns that exist once per test; the loop below adds those that exist once
        // per ear, and the opinion and dates close the list.
        QList<ColumnDef> audio{
            autoNumber("id"),
            integer("empresa_codigo"),
            text("empresa_nome", 150),
            text("empresa_cnpj", 20),
            integer("funcionario_codigo"),
            text("funcionario_nome", 100),
            text("funcionario_cpf", 20),
            integer("medico_codigo"),
            text("funcionario_setor", 100),
            text("funcionario_funcao", 100),
            date("funcionario_datanasc"),
            text("tipo_exame", 15),
        };
        // Each prefix receives the same 20 columns: 13 numbers, 4 integers and 3 texts, so the
        // loop adds 40 in all. The first is oe_va250 and the last od_resultado. A name added to
        // one of the inner lists therefore creates two columns.
        for (const char *ear : {"oe_", "od_"}) {
            for (const char *threshold : {"va250", "va500", "va1k", "va2k", "va3k", "va4k", "va6k", "va8k", "vo500",
                                          "vo1k", "vo2k", "vo3k", "vo4k"})
                audio.append(number(qPrintable(QString::fromLatin1(ear) + QString::fromLatin1(threshold))));
            for (const char *tick : {"cerumem", "cerumem_remocao", "passado_oto", "dores_recente"})
                audio.append(integer(qPrintable(QString::fromLatin1(ear) + QString::fromLatin1(tick))));
            for (const char *finding : {"obstrucao", "alteracao_timpano", "resultado"})
                audio.append(text(qPrintable(QString::fromLatin1(ear) + QString::fromLatin1(finding)), 100));
        }
        audio.append(memo("parecer_audiologico"));
        audio.append(date("data_exame"));
        audio.append(text("proximo_exame", 10));
        t.append({QStringLiteral("Atestado_Audiometria"), audio});
    }

    t.append({QStringLiteral("Atestado_Acuidade_Visual"),
              {
                  autoNumber("id"),
                  integer("codigo_medico"),
                  integer("empresa_codigo"),
                  text("empresa_nome", 150),
                  integer("funcionario_codigo"),
                  text("funcionario_nome", 100),
                  text("documento", 20),
                  date("nascimento"),
                  text("setor", 50),
                  text("funcao", 50),
                  text("acuidade_ler_resultado", 50),
                  text("acuidade_ler_lente", 50),
                  date("acuidade_ler_data"),
                  text("acuidade_long_resultado", 50),
                  text("acuidade_long_lente", 50),
                  date("acuidade_long_data"),
                  text("acuidade_crom_resultado", 50),
                  text("acuidade_crom_lente", 50),
                  date("acuidade_crom_data"),
                  date("data_exame"),
              }});

    // The list type is written out because a bare brace list cannot stand on the left of the +
    // that joins the tracking columns. The other tables that end with eSocialTracking() follow the
    // same pattern.
    t.append({QStringLiteral("Exame_Toxicologico"),
              QList<ColumnDef>{
                  autoNumber("id"),
                  integer("empresa_codigo"),
                  integer("funcionario_codigo"),
                  date("data_coleta"),
                  date("data_resultado"),
                  text("cod_exame_toxicologico", 11),
                  integer("prestadora_codigo"),
                  text("cnpj_lab", 20),
                  text("nome_medico", 150),
                  text("crm_medico", 15),
                  text("uf_crm_medico", 2),
                  truth("apto"),
                  dateTime("data_cadastro"),
              } + eSocialTracking()});

    t.append({QStringLiteral("Acidente_Trabalho"),
              QList<ColumnDef>{
                  autoNumber("id"),
                  integer("empresa_codigo"),
                  integer("funcionario_codigo"),
                  date("dt_acid"),
                  text("hr_acid", 5),
                  text("hrs_trab_antes_acid", 5),
                  integer("tp_acid"),
                  integer("tp_cat"),
                  truth("ind_cat_obito"),
                  integer("ind_retif"),
                  date("dt_obito"),
                  truth("ind_comun_policia"),
                  text("cod_sit_geradora", 10),
                  integer("iniciat_cat"),
                  text("observacao", 255),
                  integer("tp_local"),
                  text("dsc_local", 255),
                  text("dsc_lograd", 100),
                  text("nr_lograd", 20),
                  text("cod_munic", 50),
                  text("uf_local", 2),
                  text("cnpj_local_acid", 20),
                  text("pais_local", 50),
                  text("cod_postal_local", 20),
                  text("cod_parte_ating", 10),
                  integer("lateralidade"),
                  text("cod_agnt_causador", 10),
                  text("cod_cnes", 20),
                  date("dt_atendimento"),
                  text("hr_atendimento", 5),
                  truth("ind_internacao"),
                  text("dur_trat", 10),
                  truth("ind_afast"),
                  text("dsc_lesao", 255),
                  text("cod_natureza_lesao", 10),
                  text("dsc_comp_lesao", 255),
                  text("diag_provavel", 255),
                  text("cod_cid", 10),
                  text("observacao_atestado", 255),
                  text("nm_emit", 100),
                  integer("ide_oc"),
                  text("nr_oc", 20),
                  text("uf_oc", 2),
                  date("dt_cat_orig"),
                  text("nr_cat_orig", 60),
                  dateTime("data_cadastro"),
              } + eSocialTracking()});

    // The published eSocial code tables that the work-accident lists are filled from.
    for (const char *name : {"ESocial_Tabela13_PartesCorpo", "ESocial_Tabela14_AgentesCausadores",
                             "ESocial_Tabela16_SituacaoGeradora", "ESocial_Tabela17_NaturezaLesao"})
        t.append({QString::fromLatin1(name), {key(text("codigo", 10)), memo("descricao")}});

    {
        // The flags are appended from lists of names, each as a plain integer column, with the
        // free-text description of "outro" placed right after its group.
        QList<ColumnDef> referral{
            autoNumber("id"),
            integer("codigo_medico"),
            integer("empresa_codigo"),
            text("empresa_nome", 150),
            integer("funcionario_codigo"),
            text("funcionario_nome", 100),
            text("CPF", 20),
            text("rg", 20),
            date("nascimento"),
            text("setor", 100),
            text("funcao", 100),
            date("data_exame"),
        };
        // Six purpose flags, followed below by eleven exam flags. They are made with integer() and
        // not truth(), so the definition does not mark them as truth values.
        for (const char *flag : {"fin_admissional", "fin_periodico", "fin_retorno_trabalho", "fin_mudanca_funcao",
                                 "fin_demissional", "fin_outro"})
            referral.append(integer(flag));
        referral.append(text("fin_outro_desc", 100));
        for (const char *flag : {"exm_audiometria", "exm_acuidade_visual", "exm_ecg", "exm_espirometria",
                                 "exm_hemograma", "exm_glicemia", "exm_raiox_torax", "exm_toxicologico",
                                 "exm_colesterol", "exm_eeg", "exm_outro"})
            referral.append(integer(flag));
        referral.append(text("exm_outro_desc", 100));
        referral.append(text("justificativa", 500));
        referral.append(text("lab_nome", 150));
        referral.append(text("lab_endereco", 250));
        referral.append(text("lab_telefone", 20));
        referral.append(date("prazo_data"));
        referral.append(text("prazo_dias", 20));
        t.append({QStringLiteral("Encaminhamento"), referral});
    }

    t.append({QStringLiteral("Faturamento"),
              {
                  autoNumber("CodFatura"),
                  integer("CodPrestadora"),
                  integer("CodCliente"),
                  date("DataFatura"),
                  integer("Empresa"),
                  text("Condicao", 10),
              }});

    // The one value column of an item's exam type holds the value; the other three keep zero.
    t.append({QStringLiteral("Faturamento_Itens"),
              {
                  autoNumber("Codigo"),
                  integer("CodFatura"),
                  integer("CodColaborador"),
                  integer("CodExame"),
                  number("ValorExame"),
                  withDefault(number("ASO"), "0"),
                  withDefault(number("LABO"), "0"),
                  withDefault(number("IMAGEM"), "0"),
                  withDefault(number("AVALIACAO"), "0"),
                  // The employee's company: employee codes start again in every company.
                  integer("EmpresaColaborador"),
              }});

    t.append({QStringLiteral("Registro_Preliminar"),
              QList<ColumnDef>{
                  autoNumber("id"),
                  integer("funcionario_codigo"),
                  integer("empresa_codigo"),
                  dateTime("data_cadastro"),
              } + eSocialTracking()});

    t.append({QStringLiteral("Registro_InfoEmpregador"),
              QList<ColumnDef>{
                  autoNumber("id"),
                  integer("empresa_codigo"),
                  dateTime("data_cadastro"),
                  text("ini_valid", 7),
              } + eSocialTracking()});

    // Like Utilitarios, this table has no key column: the table itself does not hold it to a
    // single row.
    t.append({QStringLiteral("Config_eSocial"),
              {
                  text("ver_proc", 20),
                  integer("tp_ambiente"),
                  integer("proc_emissor"),
              }});

    return t;
}

QList<IndexDef> buildIndexes()
{
    // Column order decides what an index can serve. In the provider index CodPrestadora comes
    // first because it is matched exactly, and DataFatura second because it is a range: one
    // provider's period is then a single stretch of the index. The other way round, the invoices
    // of all providers in the period would have to be read. The table name must match an entry of
    // buildTables, since createTable picks its indexes by that name.
    QList<IndexDef> all{
        // The client-company window lists a company's employees by name; a company may hold 20,000.
        {QStringLiteral("ix_cadastro_funcionario_empresa_nome"), QStringLiteral("Cadastro_Funcionario"),
         {QStringLiteral("Empresa"), QStringLiteral("nome")}},
        // The employee browser lists every company's employees by name, a slice at a time from where the
        // last one ended (the name, then the company and the code): read in this index's order, neither the
        // first screen nor the whole list needs a sort.
        {QStringLiteral("ix_cadastro_funcionario_nome"), QStringLiteral("Cadastro_Funcionario"),
         {QStringLiteral("nome"), QStringLiteral("Empresa"), QStringLiteral("Cod_Func")}},
        // The certificate window browses every certificate by exam date, then by number.
        {QStringLiteral("ix_aso_data_exame_id"), QStringLiteral("ASO"), {QStringLiteral("data_exame"), QStringLiteral("id")}},
        // The invoice window lists and totals one invoice's items; the billing reports read a provider's
        // invoices of a period.
        {QStringLiteral("ix_faturamento_itens_codfatura"), QStringLiteral("Faturamento_Itens"), {QStringLiteral("CodFatura")}},
        {QStringLiteral("ix_faturamento_prestadora_data"), QStringLiteral("Faturamento"),
         {QStringLiteral("CodPrestadora"), QStringLiteral("DataFatura")}},
    };
    // An employee's exam history and deletion guard read each document table by the employee's company and
    // code: without these every history would read the whole tables.
    for (const char *table : {"ASO", "Encaminhamento", "Atestado_Clinico_Ocupacional", "Atestado_Audiometria",
                              "Atestado_Acuidade_Visual", "Exame_Toxicologico", "Acidente_Trabalho"}) {
        const QString name = QString::fromLatin1(table);
        // For ASO this gives ix_aso_empresa_funcionario. PostgreSQL cuts names to 63 bytes, and a
        // cut name would no longer match in ensureSchema, which would then issue the statement on
        // every run. The longest name made here, for Atestado_Clinico_Ocupacional, has 51
        // characters.
        all.append({QStringLiteral("ix_%1_empresa_funcionario").arg(name.toLower()), name,
                    {QStringLiteral("empresa_codigo"), QStringLiteral("funcionario_codigo")}});
    }
    // The XML manager lists the events of the five tables newest first within a period, and its status
    // poll looks for the transmitted ones of the first three.
    for (const char *table : {"ASO", "Exame_Toxicologico", "Acidente_Trabalho", "Registro_Preliminar",
                              "Registro_InfoEmpregador"}) {
        const QString name = QString::fromLatin1(table);
        all.append({QStringLiteral("ix_%1_data_geracao_esocial").arg(name.toLower()), name,
                    {QStringLiteral("data_geracao_esocial")}});
    }
    for (const char *table : {"ASO", "Exame_Toxicologico", "Acidente_Trabalho"}) {
        const QString name = QString::fromLatin1(table);
        all.append({QStringLiteral("ix_%1_status_esocial").arg(name.toLower()), name,
                    {QStringLiteral("status_esocial")}});
    }
    return all;
}

// The eSocial code tables, read from the seed compiled into the program: "[Table]" starts a table and every
// other line is "code<TAB>description"; "#" starts a comment line.
QHash<QString, QList<QVariantList>> loadESocialSeed()
{
    // Has to come before the file is opened, or the path under ":/" may not be found and the
    // program would stop.
    registerFoundationResources();
    QHash<QString, QList<QVariantList>> result;
    QFile file(QStringLiteral(":/foundation/esocial_tabelas.txt"));
    // A missing or malformed seed ends the program through qFatal, as it is part of the build and
    // not something a user could correct.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the eSocial code tables are missing from the program's resources");
    const QString content = QStringDecoder(QStringDecoder::Utf8).decode(file.readAll());
    QString current;
    for (const QString &rawLine : content.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of a file with Windows line endings. It strips
        // tabs at both ends too, so a line with a code but no description loses its tab and is
        // treated as malformed below.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The section name must equal a table's name apart from case, since referenceRows looks it
        // up by that name; under another name the rows would be read but that table would start
        // empty. A section that appears twice continues the same list.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        // The first tab separates the code from the description, and later tabs stay in the
        // description. A row before any "[Table]" line, or one without a tab, is refused.
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (current.isEmpty() || tab <= 0)
            qFatal("malformed line in the eSocial code tables: %s", qPrintable(line));
        // Rows hold the code and then the description, the column order of the eSocial code
        // tables, because createTable binds them by position.
        result[current.toLower()].append(QVariantList{line.left(tab).trimmed(), line.mid(tab + 1).trimmed()});
    }
    return result;
}

QSet<QString> lowered(const QStringList &names)
{
    // A set makes the comparison in ensureSchema independent of the order in which the database
    // lists its names, and lower case makes "Cadastro" in the definition equal to PostgreSQL's
    // "cadastro".
    QSet<QString> set;
    for (const QString &n : names)
        set.insert(n.toLower());
    return set;
}

// Width of each varchar column of a PostgreSQL table (0 for an unbounded text); other types are left out.
QHash<QString, int> postgresTextWidths(const QString &table)
{
    // The table name is bound in lower case because the catalogue holds the folded form of a name
    // created without quotes. The search stays within the current schema, so a table of the same
    // name in another schema does not mix in its widths.
    QHash<QString, int> widths;
    QSqlQuery q = Database::run(QStringLiteral("SELECT column_name, data_type, character_maximum_length "
                                               "FROM information_schema.columns "
                                               "WHERE table_schema = current_schema() AND table_name = ?"),
                                {table.toLower()});
    while (Database::next(q)) {
        const QString type = Database::readValue(q, 1).toString();
        if (type == QLatin1String("character varying") || type == QLatin1String("character"))
            widths.insert(Database::readValue(q, 0).toString().toLower(), Database::readValue(q, 2).isNull() ? 0 : Database::readValue(q, 2).toInt());
        else if (type == QLatin1String("text"))
            widths.insert(Database::readValue(q, 0).toString().toLower(), 0);
    }
    return widths;
}

} // namespace

// The pointer leads into this table's own list and is valid as long as that list is unchanged; for
// entries of tables() that is until the program ends. An unknown name gives null, so callers have
// to check.
const ColumnDef *TableDef::column(const QString &name) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Keeps the declared order, which createTable relies on to pair the names in its INSERT with the
// values of each row.
QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << c.name;
    return names;
}

// Counts both plain and auto-number keys, in declared order. Cadastro_Funcionario gives Cod_Func,
// Empresa; a table without a key gives an empty list.
QStringList TableDef::keyColumns() const
{
    QStringList names;
    for (const ColumnDef &c : columns)
        if (c.key != KeyKind::None)
            names << c.name;
    return names;
}

const ColumnDef *TableDef::autoNumberColumn() const
{
    for (const ColumnDef &c : columns)
        if (c.key == KeyKind::AutoNumber)
            return &c;
    return nullptr;
}

// Building on first call, instead of at program start, lets other static objects use the list
// whatever their order of initialisation. C++ runs the initialisation once even if several threads
// arrive together. The list is constant afterwards, so pointers into it stay valid.
const QList<TableDef> &tables()
{
    static const QList<TableDef> all = buildTables();
    return all;
}

const QList<IndexDef> &indexes()
{
    static const QList<IndexDef> all = buildIndexes();
    return all;
}

// IF NOT EXISTS makes repeating the statement harmless, but it looks at the name alone. An index
// whose columns change therefore needs a new name, or existing databases keep the old form.
QString createIndexStatement(const IndexDef &index)
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(index.name, index.table, index.columns.join(QStringLiteral(", ")));
}

// Walks the list and ignores case, so "aso" finds ASO. The result is null for an undeclared table;
// column() and textWidth() pass that on as null and 0.
const TableDef *table(const QString &name)
{
    for (const TableDef &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const ColumnDef *column(const QString &tableName, const QString &columnName)
{
    const TableDef *t = table(tableName);
    return t ? t->column(columnName) : nullptr;
}

// The answer 0 covers an unknown table, an unknown column, and a column that is not bounded text,
// so it means "no limit known" and not "nothing fits". For example, Operador.nome gives 50 and
// Cadastro_Empresas.Anotacoes gives 0.
int textWidth(const QString &tableName, const QString &columnName)
{
    const ColumnDef *c = column(tableName, columnName);
    return c && c->type == ColumnType::Text ? c->width : 0;
}

QString declaredType(const ColumnDef &column, Engine engine)
{
    return SqlDialect(engine).typeName(column.type, column.width);
}

QString columnDeclaration(const ColumnDef &column, Engine engine)
{
    QString sql = column.name + QLatin1Char(' ') + declaredType(column, engine);
    if (!column.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + column.defaultValue;
    return sql;
}

// Puts the key in one of three places. An auto-number column gets its whole text from the dialect;
// a single plain key carries PRIMARY KEY on its own column; a joint key cannot, so its columns are
// only NOT NULL and one clause at the end names them. Cadastro_Funcionario thus closes with
// PRIMARY KEY (Cod_Func, Empresa).
QString createTableStatement(const TableDef &table, Engine engine)
{
    const SqlDialect dialect(engine);
    const QStringList keys = table.keyColumns();
    const bool singleKey = keys.size() == 1;
    QStringList parts;
    for (const ColumnDef &c : table.columns) {
        // Nothing is added to the dialect's text, so that text has to make the column the primary
        // key as well. An auto-number column must be the sole key of its table: with a second key
        // column the clause at the end would declare a primary key again.
        if (c.key == KeyKind::AutoNumber) {
            parts << c.name + QLatin1Char(' ') + dialect.autoNumberKey();
        } else if (c.key == KeyKind::Primary && singleKey) {
            parts << columnDeclaration(c, engine) + QStringLiteral(" NOT NULL PRIMARY KEY");
        } else if (c.key == KeyKind::Primary) {
            parts << columnDeclaration(c, engine) + QStringLiteral(" NOT NULL");
        } else {
            parts << columnDeclaration(c, engine);
        }
    }
    if (keys.size() > 1)
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, parts.join(QStringLiteral(", ")));
}

// The condition is never true, so no row is read, yet the result still describes its columns; this
// works alike on both engines. The name is part of the SQL text because a table name cannot be
// bound as a parameter, and the table must exist.
QStringList existingColumns(const QString &tableName)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(tableName));
    const QSqlRecord record = q.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// Asks the database each time, so it also sees tables created since the last call. ensureSchema
// fetches the list once instead of calling this per table.
bool tableExists(const QString &tableName)
{
    QSqlDatabase db = Database::connection();
    const QStringList names = SqlDialect(Database::engine()).tables(db);
    for (const QString &n : names)
        if (n.compare(tableName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives the rows a new table starts with, each holding one value per column in declared order. A
// table without starting rows gives an empty list, which createTable takes as nothing to insert.
QList<QVariantList> referenceRows(const QString &tableName)
{
    if (tableName.compare(QLatin1String("ASO_Tipos"), Qt::CaseInsensitive) == 0) {
        return {{0, QStringLiteral("Admissional")}, {1, QStringLiteral("Mudança")},  {2, QStringLiteral("Demissional")},
                {3, QStringLiteral("Retorno")},     {4, QStringLiteral("Periódico")}, {5, QStringLiteral("Outros")}};
    }
    if (tableName.compare(QLatin1String("Cadastro_RiscosOcupacionais"), Qt::CaseInsensitive) == 0) {
        QList<QVariantList> rows;
        for (const char *risk : {"Fisicos", "Quimicos", "Biologicos", "Ergonomicos", "Acidentes", "Psicossociais"})
            rows.append({QString::fromLatin1(risk), QVariant()});  // no standard text until the clinic writes one
        return rows;
    }
    // The seed is parsed once, at the first request for a table other than the two above, even if
    // that table has no rows in it. As ensureSchema reaches this only through createTable, it does
    // not read the seed for a database that already has its tables.
    static const QHash<QString, QList<QVariantList>> seed = loadESocialSeed();
    return seed.value(tableName.toLower());
}

// Returns the number of statements run: ASO_Tipos gives 7, one for the table and six for its rows,
// and ASO gives 5, one for the table and four for its indexes. It opens no transaction, so the
// caller needs one if a failure halfway should leave nothing behind. The table must not exist yet,
// as the CREATE has no IF NOT EXISTS.
int createTable(const TableDef &table)
{
    const Engine engine = Database::engine();
    Database::run(createTableStatement(table, engine));
    int statements = 1;
    for (const IndexDef &index : indexes()) {
        if (index.table.compare(table.name, Qt::CaseInsensitive) == 0) {
            Database::run(createIndexStatement(index));
            ++statements;
        }
    }
    const QList<QVariantList> rows = referenceRows(table.name);
    if (rows.isEmpty())
        return statements;
    QStringList marks;
    for (int i = 0; i < table.columns.size(); ++i)
        marks << QStringLiteral("?");
    // One statement text serves all rows, with a placeholder per column; a row with more or fewer
    // values than the table has columns would not fit it.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table.name, table.columnNames().join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    for (const QVariantList &row : rows) {
        Database::run(insert, row);
        ++statements;
    }
    if (const ColumnDef *counter = table.autoNumberColumn()) {
        const QString reset = SqlDialect(engine).resetAutoNumber(table.name, counter->name);
        if (!reset.isEmpty()) {
            Database::run(reset);
            ++statements;
        }
    }
    return statements;
}

// Compares the actual database with the definitions instead of relying on a version number, so it
// can run on every start and returns 0 when nothing was missing. It only adds and widens: tables,
// columns and indexes unknown to the lists are left alone. It begins its own transaction, so the
// caller must not have one open.
int ensureSchema()
{
    const Engine engine = Database::engine();
    const SqlDialect dialect(engine);
    // Opened before the database is inspected, so that a failing step takes back the earlier ones:
    // both engines can roll back the creation and alteration of tables. An exception leaves
    // through the destructor, which does so.
    Transaction transaction;
    QSqlDatabase db = Database::connection();
    const QSet<QString> present = lowered(dialect.tables(db));
    int statements = 0;
    for (const TableDef &t : tables()) {
        if (!present.contains(t.name.toLower())) {
            statements += createTable(t);
            continue;
        }
        // Read once before the loop; the declared names are distinct, so columns added meanwhile
        // need not enter the set. An added column is null in the rows already there, unless it has
        // a default.
        const QSet<QString> columns = lowered(existingColumns(t.name));
        for (const ColumnDef &c : t.columns) {
            if (columns.contains(c.name.toLower()))
                continue;
            // A key cannot be added to a table that has rows: a missing key column comes as a plain column.
            Database::run(dialect.addColumn(t.name, columnDeclaration(c, engine)));
            ++statements;
        }
        if (engine != Engine::PostgreSQL)
            continue;  // SQLite does not enforce widths
        const QHash<QString, int> widths = postgresTextWidths(t.name);
        for (const ColumnDef &c : t.columns) {
            const auto found = widths.constFind(c.name.toLower());
            if (found == widths.constEnd() || *found == 0)
                continue;  // not a bounded text column (or added just now with its own width)
            // Widens and never shrinks, so no stored text is cut. With Operador.Senha declared as
            // 128, a varchar(50) is changed and a varchar(200) is kept. A memo found as varchar
            // becomes unbounded whatever its present width, as the unbounded ones were skipped
            // above.
            const bool narrower = (c.type == ColumnType::Memo) || (c.type == ColumnType::Text && *found < c.width);
            if (!narrower)
                continue;
            Database::run(dialect.changeColumnType(t.name, c.name, c.type, c.width));
            ++statements;
        }
    }
    // After the tables and columns, which an index needs; a table created just now has its indexes already.
    const QSet<QString> presentIndexes = lowered(dialect.indexes(db));
    // For tables that existed before, this loop is where a newly declared index arrives. It may
    // name a column that the loop above has only just added, hence the order.
    for (const IndexDef &index : indexes()) {
        if (presentIndexes.contains(index.name.toLower()))
            continue;
        Database::run(createIndexStatement(index));
        ++statements;
    }
    // Until this line nothing is permanent. If the commit itself fails, the error goes to the
    // caller and no count is returned.
    transaction.commit();
    return statements;
}

// SQLite's BEGIN IMMEDIATE takes the write lock at once and not at the first write, so what is
// read inside cannot be changed by another writer before this one writes. On PostgreSQL both modes
// send a plain BEGIN. Transactions must not be nested, as SQLite rejects a second BEGIN.
Transaction::Transaction(Mode mode)
{
    const bool immediate = mode == Exclusive && Database::engine() == Engine::SQLite;
    Database::run(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    // Set only after BEGIN has succeeded. If it throws, the object was never constructed, its
    // destructor does not run, and no ROLLBACK is sent for a transaction that was not started.
    m_open = true;
}

// Does nothing after a commit or an explicit rollback; otherwise, whether the scope ends by return
// or by exception, the changes are undone. Work is therefore kept only if commit() was called.
Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    if (!m_open)
        return;
    try {
        Database::run(QStringLiteral("COMMIT"));
    } catch (const AppError &) {
        // A failed COMMIT can leave the transaction open, for example when SQLite is busy, and it
        // would then hold up the connection. m_open is still true here, so the rollback really
        // runs. It keeps its own AppError to itself, and the throw below passes on the error of
        // the COMMIT.
        rollback();
        throw;
    }
    m_open = false;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    // Cleared before the statement runs, so a ROLLBACK that fails is not tried again by the
    // destructor. The error is caught because this also runs from the destructor, where an
    // escaping exception would end the program.
    m_open = false;
    try {
        Database::run(QStringLiteral("ROLLBACK"));
    } catch (const AppError &) {
        // Nothing left to undo: the connection already ended the transaction.
    }
}

} // namespace talvora::Schema
