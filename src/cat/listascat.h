#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

// The code lists of a work-accident communication (CAT). Every item is a code, " - " and a label
// ("1 - Tipico"); the record stores the code alone. Seven lists are fixed here, four are read from the
// eSocial code tables of the database. Nothing here needs a list control: the window turns these items
// into its drop-down lists and selects through the item texts.
namespace talvora::AcidenteTrabalho {

struct ListaFixa
{
    QString controle;  // the list's objectName in the window
    QString coluna;    // its column of Acidente_Trabalho
    QStringList itens;
};

// The seven fixed lists, in the order the window fills them.
const QList<ListaFixa> &ListasFixas();

// A list filled from an eSocial code table. Table and statement are the program's own: a list is read
// only through this array, never through a name that comes from input or settings.
struct TabelaESocial
{
    const char *tabela;
    const char *controle;
    const char *coluna;
    const char *consulta;
};

inline constexpr std::array<TabelaESocial, 4> TabelasESocial{{
    {"ESocial_Tabela16_SituacaoGeradora", "cboSitGeradora", "cod_sit_geradora",
     "SELECT codigo, descricao FROM ESocial_Tabela16_SituacaoGeradora ORDER BY codigo"},
    {"ESocial_Tabela13_PartesCorpo", "cboParteAting", "cod_parte_ating",
     "SELECT codigo, descricao FROM ESocial_Tabela13_PartesCorpo ORDER BY codigo"},
    {"ESocial_Tabela14_AgentesCausadores", "cboAgenteCausador", "cod_agnt_causador",
     "SELECT codigo, descricao FROM ESocial_Tabela14_AgentesCausadores ORDER BY codigo"},
    {"ESocial_Tabela17_NaturezaLesao", "cboNaturezaLesao", "cod_natureza_lesao",
     "SELECT codigo, descricao FROM ESocial_Tabela17_NaturezaLesao ORDER BY codigo"},
}};

// The items of one lookup list, one per row in the database's order of `codigo`. A table that is missing,
// empty or unreadable gives the items read before the failure (none when it cannot be opened), silently:
// the window opens all the same and the save's check asks for the missing code.
QStringList LeTabelaESocial(const TabelaESocial &tabela);

// The code part of an item's text: what stands before the first " - ", without outer blanks; a text without
// " - " comes back whole, without its outer blanks; "" for an empty or blank text.
QString CodigoDoCombo(const QString &texto);

// The index of the first item whose code part equals `codigo` (without its outer blanks, case counting);
// -1 when none does, which leaves a list with no item selected.
int SelecionaComboPorCodigo(const QStringList &itens, const QString &codigo);

// A stored code as the lists compare it: a whole number by its integer value (a REAL 1.0 gives "1", not
// "1.0"), a text as it stands, Null as "".
QString TextoDoCodigo(const QVariant &valor);

} // namespace talvora::AcidenteTrabalho
