/*
 * Holds three fixed lists of codes with their display texts, and turns a stored or typed value
 * into a whole number that can be compared with those codes. Each list is built at its first call
 * and then handed out by reference, so all callers share one copy. The reading of a value does not
 * look into the lists: a number that belongs to none of them still comes back as a number, and
 * finding it is left to the caller.
 */
#include "registries/companies/employeecodelists.h"

#include "platform/brformat.h"
#include "platform/values.h"

#include <cmath>

namespace talvora::EmployeeCodeLists {

namespace {

// Copies the pairs in the order written, which is the order the list keeps. The texts are read as
// UTF-8 because the categories carry accents, so this source must stay stored in that encoding.
QList<Item> build(std::initializer_list<std::pair<int, const char *>> items)
{
    QList<Item> list;
    list.reserve(qsizetype(items.size()));
    for (const auto &[code, text] : items)
        list.append({code, QString::fromUtf8(text)});
    return list;
}

} // namespace

// The codes rise with gaps, so a code has to be searched for and cannot serve as an index: 101
// stands at position 0, 108 at 7 and 111 at 8.
const QList<Item> &categorias()
{
    // The texts as the clinic has always seen them, "Estágiário" and "Condôminio" included.
    static const QList<Item> list = build({
        {101, "101 - Empregado - Geral, inclusive empregado público da adm. direta/indireta contratado pela CLT"},
        {102, "102 - Empregado - Trabalhador Rural por Pequeno Prazo (Lei 11.718/2008)"},
        {103, "103 - Empregado - Aprendiz"},
        {104, "104 - Empregado - Doméstico"},
        {105, "105 - Empregado - A bordo de embarcação estrangeira (permanência até 90 dias)"},
        {106, "106 - Empregado - Contrato a Termo, Técnico Estrangeiro (Decreto-Lei 691/1969)"},
        {107, "107 - Empregado - Contrato de Trabalho Verde e Amarelo (Lei 14.020/2020)"},
        {108, "108 - Empregado - Contrato de Trabalho por Prazo Determinado (Lei 9.601/1998)"},
        {111, "111 - Empregado - Dirigente Sindical"},
        {121, "121 - Trabalhador Cedido/Requisitado - Ônus para o cedente/Órgão de origem"},
        {122, "122 - Trabalhador Cedido/Requisitado - Ônus para o cessionário/Órgão requisitante"},
        {201, "201 - Trabalhador Avulso Portuário"},
        {202, "202 - Trabalhador Avulso Não Portuário"},
        {301, "301 - Servidor Público - Ocupante de Cargo Efetivo"},
        {302, "302 - Servidor Público - Ocupante Exclusivamente de Cargo em Comissão"},
        {303, "303 - Militar"},
        {304, "304 - Agente Público Eletivo com FGTS"},
        {305, "305 - Agente Público Eletivo sem FGTS"},
        {306, "306 - Servidor Público Indicado para Conselho/Órgão Deliberativo"},
        {307, "307 - Servidor Público - Ocupante de Cargo Temporário"},
        {308, "308 - Servidor Público - Regime de Contratação Excepcional"},
        {401, "401 - Trabalhador Temporário (Lei 6.019/1974)"},
        {410, "410 - Trabalhador Temporário - Dirigente Sindical"},
        {701, "701 - Contribuinte Individual - Transportador Autônomo de Passageiros"},
        {711, "711 - Contribuinte Individual - Transportador Autônomo de Carga"},
        {721, "721 - Contribuinte Individual - Diretor não Empregado, com FGTS"},
        {722, "722 - Contribuinte Individual - Diretor não Empregado, sem FGTS"},
        {723, "723 - Contribuinte Individual - Cooperado filiado a Cooperativa de Trabalho"},
        {731, "731 - Contribuinte Individual - Ministro de Confissão Religiosa"},
        {734, "734 - Contribuinte Individual - Membro de Conselho Tutelar"},
        {738, "738 - Contribuinte Individual - Magistrado Classista Temporário (Justiça do Trabalho)"},
        {741, "741 - Contribuinte Individual - Bolsista Residência Médica (Lei 6.932/1981)"},
        {751, "751 - Contribuinte Individual - Exercente de Mandato Eletivo (Federal/Estadual/Municipal)"},
        {761, "761 - Contribuinte Individual - Membro de Conselho de Administração (sem vínculo)"},
        {771, "771 - Contribuinte Individual - Dirigente eleito de Cooperativa/Associação (sem vínculo)"},
        {772, "772 - Contribuinte Individual - Síndico de Condôminio Remunerado"},
        {781, "781 - Contribuinte Individual - Microempreendedor Individual (MEI)"},
        {901, "901 - Estágiário"},
        {902, "902 - Médico Residente"},
        {903, "903 - Bolsista"},
        {904, "904 - Beneficiário do Programa de Proteção ao Emprego (PPE)"},
        {997, "997 - Ausente do Trabalho / Sem Remuneração no Período"},
    });
    // The list is a local static, so the reference stays valid until the program ends and no
    // caller has to copy it.
    return list;
}

// Position and code differ by one here: unit 1 stands at position 0 and unit 7 at position 6.
const QList<Item> &unidadesSalario()
{
    static const QList<Item> list = build({
        {1, "1 - Por hora"},
        {2, "2 - Por dia"},
        {3, "3 - Por semana"},
        {4, "4 - Por quinzena"},
        {5, "5 - Por mes"},
        {6, "6 - Por tarefa"},
        {7, "7 - Nao aplicavel (salario exclusiv. variavel)"},
    });
    return list;
}

const QList<Item> &tiposContrato()
{
    static const QList<Item> list = build({
        {1, "1 - Prazo indeterminado"},
        {2, "2 - Prazo determinado (em dias)"},
        {3, "3 - Prazo determinado (vinculado a fato)"},
    });
    return list;
}

// Sorts the value into Null, number or text, and brings the last two to one double before the
// common range check and rounding at the end.
std::optional<qint64> wholeCode(const QVariant &value)
{
    if (Values::isNull(value))
        return std::nullopt;
    double number = 0;
    if (Values::isNumber(value)) {
        number = value.toDouble();
    } else {
        const QString text = value.toString().trimmed();
        // A text of blanks alone means no code, which is not the same as code 0.
        if (text.isEmpty())
            return std::nullopt;
        const auto parsed = BrFormat::parseAmount(text);
        if (!parsed)
            return std::nullopt;
        number = *parsed;
    }
    // Converting a double that is infinite, not a number or too large to qint64 is undefined, so
    // such values end here. Up to 9.0e15, just below 2 to the 53rd power, a double still holds
    // whole numbers exactly.
    if (!std::isfinite(number) || std::abs(number) > 9.0e15)
        return std::nullopt;
    // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 101.0 simply gives
    // 101.
    return qint64(BrFormat::roundHalfEven(number));
}

} // namespace talvora::EmployeeCodeLists
