#!/usr/bin/env python3
"""Writes resources/esocial_tabelas.txt, the eSocial code tables that the starting database is filled with,
from the published tables in "code;description" CSV form (UTF-8).

Usage: tools/gera_tabelas_esocial.py <folder with the CSV files> [output file]

Format of the output: UTF-8 text; lines starting with "#" are comments; a line "[Table]" starts the rows of
that table of the database; every other non-empty line is "code<TAB>description". Descriptions never
hold a tab or a line break.
"""
import csv
import pathlib
import sys

# Database table and the published table that fills it. In layout S-1.3 the generating situations that
# S-2210 accepts are published as table 15; the database keeps its older name.
TABLES = [
    ("ESocial_Tabela13_PartesCorpo", "tabela13_parte_corpo_atingida.csv"),
    ("ESocial_Tabela14_AgentesCausadores", "tabela14_agente_causador_acidente.csv"),
    ("ESocial_Tabela16_SituacaoGeradora", "tabela15_situacao_geradora_acidente_e_doenca.csv"),
    ("ESocial_Tabela17_NaturezaLesao", "tabela17_natureza_lesao.csv"),
]


def main() -> int:
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    source = pathlib.Path(sys.argv[1])
    target = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else \
        pathlib.Path(__file__).resolve().parent.parent / "resources" / "esocial_tabelas.txt"
    lines = [
        "# Tabelas do eSocial (leiaute S-1.3) usadas pela CAT: parte do corpo atingida (13),",
        "# agente causador (14), situação geradora (15, guardada em ESocial_Tabela16_SituacaoGeradora)",
        "# e natureza da lesão (17).",
        "# Formato: \"[Tabela]\" abre as linhas de uma tabela; cada linha é código<TAB>descrição.",
    ]
    for table, name in TABLES:
        lines.append("")
        lines.append(f"[{table}]")
        with open(source / name, encoding="utf-8", newline="") as f:
            rows = list(csv.reader(f, delimiter=";"))
        if rows and rows[0] == ["code", "description"]:
            rows = rows[1:]
        for row in rows:
            if not row:
                continue
            code, description = row[0].strip(), row[1].strip()
            if "\t" in description or "\n" in description or not code:
                raise SystemExit(f"{name}: row that the format cannot hold: {row!r}")
            lines.append(f"{code}\t{description}")
    target.write_text("\n".join(lines) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
