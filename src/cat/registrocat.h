#pragma once

#include "platform/apperror.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

namespace talvora {
class Recordset;
}

// One work-accident communication (CAT), one row of Acidente_Trabalho, as the window's controls hold it
// and as the row stores it: the conversions both ways, the checks that refuse a save, and the save itself.
namespace talvora::AcidenteTrabalho {

// What the window shows. Boxes by the text they show (a masked box by its displayed text, "  /  /    " and
// "  :  " when blank), each list by the code of its selected item ("" when none, CodigoDoCombo of its text),
// each check box by its tick.
struct TelaCAT
{
    QString empresa;      // the company chooser's bound value (Codigo), "" when none
    QString funcionario;  // the employee chooser's bound value (Cod_Func), "" when none

    // "Dados do Acidente"
    QString dtAcid;
    QString hrAcid;
    QString hrsTrabAntes;
    QString tpAcid;
    QString tpCat;
    bool obito = false;
    QString indRetif;
    QString nrRecibo;  // the read-only receipt of the last processed transmission
    QString dtObito;
    bool policia = false;
    QString sitGeradora;
    QString iniciativa;
    QString observacao;

    // "Local do Acidente"
    QString tpLocal;
    QString dscLocal;
    QString dscLograd;
    QString nrLograd;
    QString codMunic;
    QString ufLocal;
    QString cnpjLocal;
    QString paisLocal;
    QString cepLocal;

    // "Parte do Corpo / Agente"
    QString parteAting;
    QString lateralidade;
    QString agenteCausador;

    // "Atestado Medico"
    QString codCnes;
    QString dtAtendimento;
    QString hrAtendimento;
    bool internacao = false;
    QString durTrat;
    bool afast = false;
    QString dscLesao;
    QString naturezaLesao;
    QString dscCompLesao;
    QString diagProvavel;
    QString codCid;
    QString obsAtestado;
    QString nmEmit;
    QString ideOC;
    QString nrOc;
    QString ufOc;

    // "CAT de Origem"
    QString dtCatOrig;
    QString nrCatOrig;

    QString status;  // the read-only eSocial status
};

// Reads one column of the row on screen; throws AppError when it cannot.
using LeColuna = std::function<QVariant(const QString &coluna)>;

// The row into `tela`: the company and employee codes, then every other control from its column. A column
// that cannot be read leaves its part of `tela` as it was, and the next one is read.
void RegistroParaTela(const LeColuna &coluna, TelaCAT &tela);
// The current row of `rs`; false, with `tela` untouched, when the set holds no row.
bool RegistroParaTela(const Recordset &rs, TelaCAT &tela);

// The columns the save writes, empresa_codigo to nr_cat_orig in that order, with the values `tela` gives
// them. Throws AppError 13 when a code that is stored as a number is not a whole number.
using Colunas = QList<std::pair<QString, QVariant>>;
Colunas ValoresDaTela(const TelaCAT &tela);

// The first check that refuses the save, with its message and the control that takes the focus.
struct RecusaCAT
{
    enum Tipo { Nenhuma, Empresa, Funcionario, DataAcidente, Pendencias };
    Tipo tipo = Nenhuma;
    QString pendencias;  // ValidaObrigatoriosCAT's items, for Pendencias
    QString controle;    // objectName of the control that takes the focus; "" for Pendencias
};
RecusaCAT VerificaCAT(const TelaCAT &tela);

// Shows the refusal as the window shows it: the three field messages with OK only, no icon and the
// program's title; the pending items titled "Campos obrigatorios" with the exclamation icon.
void MostraRecusaCAT(const RecusaCAT &recusa);

// The text of the pending-items message: a carriage return ends each item.
QString MensagemPendencias(const QString &pendencias);

// What the CAT on screen still lacks before it may be saved: each item ends in ";", "" when nothing does.
// Reads `tela` alone, but for the employee's CPF, looked up by company and employee code.
QString ValidaObrigatoriosCAT(const TelaCAT &tela);

// The CPF of the employee `funcionario` of company `empresa` (the choosers' bound values); "" when the
// codes are not numbers, when there is no such employee, when the CPF is Null, and when the lookup fails.
QString CpfDoFuncionario(const QString &empresa, const QString &funcionario);

// Stores the CAT on screen in the current row of `rs`: the new row "&Novo" added, or the row being
// edited. All or nothing, in one transaction: the accident columns go in one statement, writing on an edit
// only those that changed; the status becomes "Pendente" and data_cadastro `agora` only when the row as
// stored at that moment has none, so that a status another workstation or the eSocial side wrote since
// the window read the row survives. Returns the error that refused the save (nullopt when stored); the row
// then stays pending with the values of `tela`, to be corrected and saved again, or cancelled.
std::optional<AppError> GravaCAT(Recordset &rs, const TelaCAT &tela, const QDateTime &agora);

} // namespace talvora::AcidenteTrabalho
