#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace talvora {

// The filters of the XML manager as the operator left them.
struct FiltroEventosXML
{
    int codEmpresa = 0;             // Cadastro.Codigo; 0 for all companies
    int codFuncionario = 0;         // Cadastro_Funcionario.Cod_Func; 0 for all employees
    int empresaDoFuncionario = 0;   // the company of that employee: codes restart in every company
    QString dataDe;                 // the date boxes' text, "dd/MM/yyyy"; anything else sets no bound
    QString dataAte;
    QString status;                 // "" for every status
};

// One stored event as the manager lists it.
struct EventoXML
{
    int id = 0;
    QString empresaNome;
    QString funcionarioNome;
    QString idEvento;               // the stored key, id_evento_esocial
    QString status;
    QString protocolo;
    QString recibo;                 // nr_recibo
    QDateTime dataGeracao;          // invalid when the row has no generation moment
    QString tipoEvento;             // "S-2220", "S-2221", "S-2210", "S-2190" or "S-1000"
};

// The one query over the five event tables (a UNION ALL, each part with its own bound criteria), newest
// generation first, rows without a moment last, equal moments in the order of the parts and then by id
// descending, so both engines list alike. `params` receives the values to bind in order.
QString sqlEventosXML(const FiltroEventosXML &filtro, QVariantList &params);

// Runs that query on the program's connection. Throws AppError when it fails.
QList<EventoXML> consultaEventosXML(const FiltroEventosXML &filtro);
// The same, each event handed to `cada` as it is read, nothing kept: a list of a million events is then
// read once, into where it is shown.
void leEventosXML(const FiltroEventosXML &filtro, const std::function<void(const EventoXML &)> &cada);

} // namespace talvora
