#include "foundation/operatorpassword.h"

#include "platform/passwordhash.h"

namespace talvora::OperatorPassword {

namespace {
int &iterations()
{
    static int n = PasswordHash::DefaultIterations;
    return n;
}
} // namespace

QString comparableText(const QString &typed)
{
    return typed.trimmed().left(6);
}

QString hash(const QString &typed)
{
    return PasswordHash::hash(comparableText(typed), iterations());
}

Check check(const QString &typed, const QString &stored)
{
    if (PasswordHash::isHash(stored))
        return PasswordHash::verify(comparableText(typed), stored) ? Check::Correct : Check::Wrong;
    return Check::Wrong;
}

void setHashIterations(int n)
{
    iterations() = n;
}

} // namespace talvora::OperatorPassword
