/*
 * Reads the clinic's own details from Cadastro_Empresas into a ClinicRecord. The row with the
 * lowest Emp_Codigo is taken, and an empty table gives nullopt, which callers have to test.
 */
#include "registries/clinic/clinicrecord.h"

#include "foundation/principal.h"
#include "platform/database.h"

#include <QSqlQuery>

namespace talvora {

QString ClinicRecord::cnpjDigits() const
{
    return Principal::SomenteNumeros(cgcCpf);
}

std::optional<ClinicRecord> firstClinicRecord()
{
    QSqlQuery q = Database::run(QStringLiteral(
        "SELECT Emp_Codigo, Nome_Fantasia, Razao_Social, CGC_CPF, Inscrição, Endereco, Bairro, cidade, UF, Cep, Pais, "
        "Telefone, Celular, fax, Email, certificado_arquivo, certificado_senha, certificado_ambiente "
        "FROM Cadastro_Empresas ORDER BY Emp_Codigo"));
    if (!Database::next(q))
        return std::nullopt;
    // Turns a Null column into an empty string. Columns are read by position, so the SELECT list
    // and the indices below have to change together.
    const auto text = [&q](int column) {
        const QVariant v = Database::readValue(q, column);
        return v.isNull() ? QString() : v.toString();
    };
    ClinicRecord r;
    r.codigo = q.value(0).toInt();
    r.nomeFantasia = text(1);
    r.razaoSocial = text(2);
    r.cgcCpf = text(3);
    r.inscricao = text(4);
    r.endereco = text(5);
    r.bairro = text(6);
    r.cidade = text(7);
    r.uf = text(8);
    r.cep = text(9);
    r.pais = text(10);
    r.telefone = text(11);
    r.celular = text(12);
    r.fax = text(13);
    r.email = text(14);
    r.certificadoArquivo = text(15);
    r.certificadoSenha = text(16);
    // Null is tested separately because toInt() would make it 0; it becomes 2 instead.
    const QVariant ambiente = q.value(17);
    r.certificadoAmbiente = ambiente.isNull() ? 2 : ambiente.toInt();
    q.finish();
    return r;
}

} // namespace talvora
