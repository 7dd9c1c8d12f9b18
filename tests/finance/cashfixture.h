#pragma once

#include "support/registryfixture.h"

#include <QDate>
#include <QVariant>

// Certificates as the cash book reads them, written straight into ASO.
namespace talvora::test::cashbook {

inline const QString CnpjAlfa = QStringLiteral("11.111.111/0001-11");
inline const QString CnpjBeta = QStringLiteral("22.222.222/0001-22");

// An invalid `paid` or `amount` stores Null; an invalid `kind` stores a Null tipo_exame.
inline void addAso(int id, const QDate &exam, const QDate &paid, int company, const QString &companyName,
                   const QString &employee, const QVariant &amount, const QVariant &kind, const QString &cnpj)
{
    Fixture::insertRow(QStringLiteral("ASO"),
                       {{QStringLiteral("id"), id},
                        {QStringLiteral("data_exame"), exam},
                        {QStringLiteral("data_pagamento"), paid.isValid() ? QVariant(paid) : QVariant()},
                        {QStringLiteral("empresa_codigo"), company},
                        {QStringLiteral("empresa_nome"), companyName},
                        {QStringLiteral("funcionario_nome"), employee},
                        {QStringLiteral("valor_exame"), amount},
                        {QStringLiteral("tipo_exame"), kind},
                        {QStringLiteral("empresa_cnpj"), cnpj}});
}

inline QDate dec(int day)
{
    return QDate(2026, 12, day);
}

// December 2026 holds entries 1, 2, 3, 4, 9 and 10; 5 and 6 lie just outside it; 7 has an exam kind that
// ASO_Tipos does not know and 8 none at all. Companies 1 ALFA and 2 BETA.
//   id exam   paid   company employee      amount kind
//   1  01/12  -      ALFA    ANA SOUZA     100    Admissional
//   2  05/12  06/12  BETA    BRUNO LIMA    50     Periódico
//   3  05/12  -      ALFA    CARLA DIAS    25     Demissional
//   4  31/12  02/12  BETA    DANIEL ROCHA  0,10   Mudança
//   9  20/12  02/12  ALFA    CARLA DIAS    -30    Outros
//   10 20/12  -      BETA    ELISA MOURA   Null   Retorno
inline void addDecember()
{
    const QString alfa = QStringLiteral("ALFA");
    const QString beta = QStringLiteral("BETA");
    Fixture::addCompany(1, alfa);
    Fixture::addCompany(2, beta);
    addAso(1, dec(1), QDate(), 1, alfa, QStringLiteral("ANA SOUZA"), 100.0, 0, CnpjAlfa);
    addAso(2, dec(5), dec(6), 2, beta, QStringLiteral("BRUNO LIMA"), 50.0, 4, CnpjBeta);
    addAso(3, dec(5), QDate(), 1, alfa, QStringLiteral("CARLA DIAS"), 25.0, 2, CnpjAlfa);
    addAso(4, dec(31), dec(2), 2, beta, QStringLiteral("DANIEL ROCHA"), 0.1, 1, CnpjBeta);
    addAso(5, QDate(2026, 11, 30), QDate(), 1, alfa, QStringLiteral("ANTES"), 7.0, 0, CnpjAlfa);
    addAso(6, QDate(2027, 1, 1), QDate(), 1, alfa, QStringLiteral("DEPOIS"), 7.0, 0, CnpjAlfa);
    addAso(7, dec(10), QDate(), 1, alfa, QStringLiteral("TIPO DESCONHECIDO"), 7.0, 9, CnpjAlfa);
    addAso(8, dec(10), QDate(), 1, alfa, QStringLiteral("SEM TIPO"), 7.0, QVariant(), CnpjAlfa);
    addAso(9, dec(20), dec(2), 1, alfa, QStringLiteral("CARLA DIAS"), -30.0, 5, CnpjAlfa);
    addAso(10, dec(20), QDate(), 2, beta, QStringLiteral("ELISA MOURA"), QVariant(), 3, CnpjBeta);
}

} // namespace talvora::test::cashbook
