/*
 * Plain globals, defined once here, carry a pick between windows; nothing here locks them or
 * signals a change.
 */
#include "common/searchhandoff.h"

namespace talvora::SearchHandoff {

bool PesquisaAtiva = false;
qint16 TipoPesquisa = 0;
QString RetornoPesquisa1;
QString RetornoPesquisa2;

void reset()
{
    PesquisaAtiva = false;
    TipoPesquisa = 0;
    RetornoPesquisa1.clear();
    RetornoPesquisa2.clear();
}

} // namespace talvora::SearchHandoff
