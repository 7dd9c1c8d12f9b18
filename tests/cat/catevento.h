/*
 * Builds, as a map from column name to value, one complete work-accident record that tests can
 * store or alter. The company and the employee come from the constants of the eSocial fixture, so
 * a test has to have those two in its database if the record is to refer to real rows. Each call
 * returns a new map, so a test can change or remove one entry without touching another test's
 * record.
 */
#pragma once

#include "esocial/esocialfixture.h"

#include <QDate>
#include <QVariantMap>

namespace cattest {

// A CAT of the eSocial fixture's employee with every item the S-2210 event demands, as its window saved it
// ("Pendente"), under `id`.
inline QVariantMap catCompletaGravada(int id)
{
    using esocialtest::CompanyCode;
    using esocialtest::EmployeeCode;
    // The times agree with one another: the accident at 08:30 and the care at 09:15 fall on the
    // same day, 45 minutes apart. Codes and the street number are text, while choices and yes/no
    // answers are integers; a test that overrides an entry should keep its type.
    return QVariantMap{
        {QStringLiteral("id"), id},
        {QStringLiteral("empresa_codigo"), CompanyCode},
        {QStringLiteral("funcionario_codigo"), EmployeeCode},
        {QStringLiteral("dt_acid"), QDate(2026, 12, 10)},
        {QStringLiteral("hr_acid"), QStringLiteral("08:30")},
        {QStringLiteral("hrs_trab_antes_acid"), QStringLiteral("02:15")},
        {QStringLiteral("tp_acid"), 1},
        {QStringLiteral("tp_cat"), 1},
        {QStringLiteral("ind_cat_obito"), 0},
        {QStringLiteral("ind_comun_policia"), 0},
        {QStringLiteral("cod_sit_geradora"), QStringLiteral("200004300")},
        {QStringLiteral("iniciat_cat"), 1},
        {QStringLiteral("tp_local"), 1},
        {QStringLiteral("dsc_local"), QStringLiteral("GALPÃO 2")},
        {QStringLiteral("dsc_lograd"), QStringLiteral("RUA DAS INDÚSTRIAS")},
        {QStringLiteral("nr_lograd"), QStringLiteral("120")},
        {QStringLiteral("cod_munic"), QStringLiteral("3550308")},
        {QStringLiteral("uf_local"), QStringLiteral("SP")},
        {QStringLiteral("cod_parte_ating"), QStringLiteral("753030000")},
        {QStringLiteral("lateralidade"), 1},
        {QStringLiteral("cod_agnt_causador"), QStringLiteral("302010200")},
        {QStringLiteral("dt_atendimento"), QDate(2026, 12, 10)},
        {QStringLiteral("hr_atendimento"), QStringLiteral("09:15")},
        {QStringLiteral("ind_internacao"), 0},
        {QStringLiteral("dur_trat"), QStringLiteral("5")},
        {QStringLiteral("ind_afast"), 1},
        {QStringLiteral("cod_natureza_lesao"), QStringLiteral("702005000")},
        {QStringLiteral("cod_cid"), QStringLiteral("S501")},
        {QStringLiteral("nm_emit"), QStringLiteral("DRA. ANA LIMA")},
        {QStringLiteral("ide_oc"), 1},
        {QStringLiteral("nr_oc"), QStringLiteral("123456")},
        {QStringLiteral("uf_oc"), QStringLiteral("SP")},
        {QStringLiteral("ind_retif"), 1},
        {QStringLiteral("status_esocial"), QStringLiteral("Pendente")}
    };
}

} // namespace cattest
