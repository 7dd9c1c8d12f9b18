/*
 * Builds the sample screen contents that CAT tests start from. completa() returns a TelaCAT filled
 * with mostly valid text as the controls would show it, and com() hands back a fresh copy of it
 * after one caller-supplied change, so a test row states only what differs. Nothing is shared
 * between calls: each returns its own value.
 */
#pragma once

#include "cat/registrocat.h"

#include <QMetaType>

// Needed so that TelaCAT can be a QTest column and be read back with QFETCH. The macro has to
// stand outside any namespace, which is why the type is named in full here.
Q_DECLARE_METATYPE(talvora::AcidenteTrabalho::TelaCAT)

namespace cattest {

using talvora::AcidenteTrabalho::TelaCAT;

// What an untouched date or time mask shows: the separators with blanks for the digits, ten and
// five characters long. They stand for "nothing typed" and differ from an empty string.
constexpr const char *DataEmBranco = "  /  /    ";
constexpr const char *HoraEmBranco = "  :  ";

// A CAT with every demanded item given: employee 1 of company 1, the care block filled.
inline TelaCAT completa()
{
    TelaCAT t;
    t.empresa = QStringLiteral("1");
    t.funcionario = QStringLiteral("1");
    t.dtAcid = QStringLiteral("10/12/2026");
    t.hrAcid = QStringLiteral("08:30");
    t.hrsTrabAntes = QStringLiteral("02:15");
    t.tpAcid = QStringLiteral("1");
    t.tpCat = QStringLiteral("1");
    t.indRetif = QStringLiteral("1");
    t.dtObito = QString::fromLatin1(DataEmBranco);
    t.policia = true;
    t.sitGeradora = QStringLiteral("200004300");
    t.iniciativa = QStringLiteral("1");
    t.observacao = QStringLiteral("QUEDA DE ESCADA");
    t.tpLocal = QStringLiteral("1");
    t.dscLocal = QStringLiteral("GALPAO 2");
    t.dscLograd = QStringLiteral("RUA DAS INDUSTRIAS");
    t.nrLograd = QStringLiteral("120");
    t.codMunic = QStringLiteral("3550308");
    t.ufLocal = QStringLiteral("SP");
    t.cnpjLocal = QStringLiteral("98.765.432/0001-10");
    t.paisLocal = QStringLiteral("105");
    t.cepLocal = QStringLiteral("01310-100");
    t.parteAting = QStringLiteral("753030000");
    t.lateralidade = QStringLiteral("1");
    t.agenteCausador = QStringLiteral("302010200");
    t.codCnes = QStringLiteral("2077485");
    t.dtAtendimento = QStringLiteral("10/12/2026");
    t.hrAtendimento = QStringLiteral("09:15");
    t.durTrat = QStringLiteral("5");
    t.afast = true;
    t.dscLesao = QStringLiteral("ESCORIACAO");
    t.naturezaLesao = QStringLiteral("702005000");
    t.dscCompLesao = QStringLiteral("NO BRACO");
    t.diagProvavel = QStringLiteral("CONTUSAO");
    t.codCid = QStringLiteral("S501");
    t.obsAtestado = QStringLiteral("REPOUSO");
    t.nmEmit = QStringLiteral("DRA. ANA LIMA");
    t.ideOC = QStringLiteral("1");
    t.nrOc = QStringLiteral("123456");
    t.ufOc = QStringLiteral("SP");
    t.dtCatOrig = QString::fromLatin1(DataEmBranco);
    t.nrCatOrig = QString();
    return t;
}

// The callable receives the copy by reference and edits it in place; its return value is ignored.
template <typename Ajuste>
TelaCAT com(Ajuste ajuste)
{
    TelaCAT t = completa();
    ajuste(t);
    return t;
}

} // namespace cattest
