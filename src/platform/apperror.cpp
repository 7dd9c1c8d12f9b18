#include "platform/apperror.h"

namespace talvora {

AppError::AppError(int number, QString description)
    : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8())
{
}

AppError AppError::overflow() { return AppError(6, QStringLiteral("Estouro")); }
AppError AppError::typeMismatch() { return AppError(13, QStringLiteral("Tipos incompatíveis")); }
AppError AppError::invalidNull() { return AppError(94, QStringLiteral("Uso inválido de Null")); }

} // namespace talvora
