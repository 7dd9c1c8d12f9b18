/*
 * Turns errno values into Portuguese phrases through a fixed switch, without strerror(), so the
 * machine's locale has no influence on them. The phrases have no capital and no full stop, which
 * lets callers place them after a colon or in parentheses.
 */
#include "platform/systemerror.h"

#include <cerrno>

namespace talvora {

QString systemErrorText(int code)
{
    switch (code) {
    case ENOSPC: return QStringLiteral("não há espaço livre no disco");
    case EDQUOT: return QStringLiteral("a cota de disco do usuário se esgotou");
    case EFBIG: return QStringLiteral("o arquivo excede o tamanho máximo permitido");
    case EACCES:
    case EPERM: return QStringLiteral("permissão negada");
    case ENOENT: return QStringLiteral("arquivo ou pasta não encontrado");
    case ENOTDIR: return QStringLiteral("uma parte do caminho não é uma pasta");
    case EISDIR: return QStringLiteral("o caminho é uma pasta");
    case EEXIST: return QStringLiteral("o arquivo já existe");
    case EROFS: return QStringLiteral("o disco está protegido contra gravação");
    case EIO: return QStringLiteral("erro de leitura ou gravação no disco");
    case ENAMETOOLONG: return QStringLiteral("o nome do arquivo é longo demais");
    case EMFILE:
    case ENFILE: return QStringLiteral("há arquivos abertos demais");
    case ENOMEM: return QStringLiteral("memória insuficiente");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("o arquivo está em uso");
    case ELOOP: return QStringLiteral("o caminho contém links demais");
    case EXDEV: return QStringLiteral("o arquivo não pode ser movido entre discos diferentes");
    // Codes typical of a network mount whose server is gone share one phrase.
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case ETIMEDOUT: return QStringLiteral("a pasta de rede não está acessível");
    // Zero means that no error was recorded; a caller that failed all the same gets words instead
    // of "número 0".
    case 0: return QStringLiteral("erro desconhecido do sistema");
    // The number stays visible: 22 gives "erro do sistema número 22".
    default: return QStringLiteral("erro do sistema número %1").arg(code);
    }
}

} // namespace talvora
