#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The companion finance program's own database: the SQLite file Financeiro/Dados.db in the program folder,
// which the invoice window writes receivables into. It is never the clinic's database: it has its own
// connection, opened for each step and closed after it, and the folder, the file and the two tables the
// export writes are made when they are missing. Tables already there are used as they stand.
namespace talvora::Financeiro {

// The absolute path of the companion file, from the program folder (never the current folder).
QString caminho();

// Runs one action statement with its values bound. The database's refusal, or a file that cannot be opened,
// shows its description (OK only, no icon, no title) and gives false.
bool ExecutarComandoFinanceiro(const QString &sql, const QVariantList &params = {});

// The first column of the first row as a whole number; 0 when there is no row or the value is Null.
// Throws AppError when the file cannot be opened or the query fails.
qint32 VerificaRegistroFinanceiro(const QString &sql, const QVariantList &params = {});

// One invoice as the export hands it over: the provider, who becomes one of the finance program's clients,
// and the receivable's values as the invoice window shows them.
struct Exportacao
{
    QVariant nomeFantasia;
    QVariant razaoSocial;
    QVariant endereco;
    QVariant cnpj;
    qint32 fatura = 0;
    QString numDoc;      // the invoice number as the window shows it, five digits
    QDate data;          // issue and due date
    QVariant pagamento;  // the payment date, or a Null date for an open receivable
    double valor = 0;
    QString situacao;
};

// Finds or adds the provider as a client (by its registration, in any category) and inserts or updates the
// invoice's receivable, all inside one immediate write transaction on one connection: two workstations that
// export the same invoice at once leave one client and one receivable, the later export updating it. True
// when written; otherwise nothing is written, the description has been shown as ExecutarComandoFinanceiro
// shows one, and a file that the export itself created is gone again.
bool ExportaFatura(const Exportacao &exportacao);

} // namespace talvora::Financeiro
