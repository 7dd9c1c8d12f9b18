#pragma once

#include <QString>
#include <optional>

namespace talvora {

// The clinic row that heads every printed document and whose certificate signs every eSocial event: the
// first row of Cadastro_Empresas, the one with the lowest code, whichever clinic the session chose.
struct ClinicRecord
{
    int codigo = 0;
    QString nomeFantasia;
    QString razaoSocial;
    QString cgcCpf;  // as typed; cnpjDigits() for the transmission
    QString inscricao;
    QString endereco;
    QString bairro;
    QString cidade;
    QString uf;
    QString cep;
    QString pais;
    QString telefone;  // the masked texts, "(  )    -    " when no number was given
    QString celular;
    QString fax;
    QString email;
    QString certificadoArquivo;
    // The stored form of the certificate's password; CertificatePassword::passwordForTransmission turns it
    // back for the transmission, and nothing else may.
    QString certificadoSenha;
    int certificadoAmbiente = 2;  // eSocial tpAmb: 1 production, 2 restricted production (also for Null)

    QString cnpjDigits() const;
};

// The first clinic row, every text column "" for Null; nullopt when the table has no row. Throws AppError
// when the database fails.
std::optional<ClinicRecord> firstClinicRecord();

} // namespace talvora
