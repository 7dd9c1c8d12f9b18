#include "foundation/operatorpassword.h"

#include "foundation/modencript.h"
#include "platform/database.h"
#include "platform/passwordhash.h"

#include <QSqlQuery>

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
    return typed.trimmed();
}

QString hash(const QString &typed)
{
    return PasswordHash::hash(comparableText(typed), iterations());
}

Check check(const QString &typed, const QString &stored)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || text.size() > MaxLength)
        return Check::Wrong;
    if (PasswordHash::isHash(stored))
        return PasswordHash::verify(text, stored) ? Check::Correct : Check::Wrong;

    // The older form is turned back and compared with the whole typed text, exactly. An empty stored
    // value is refused: it would turn back to the scrambled blanks, which anyone could type.
    if (modEncript::removeBrancos(stored).isEmpty())
        return Check::Wrong;
    const QString plain = modEncript::EncriptaSenha(stored);
    if (plain.isNull())
        return Check::Wrong;
    return plain == text ? Check::CorrectOldForm : Check::Wrong;
}

bool replaceOldForm(int codOperador, const QString &typed, const QString &oldStored)
{
    QSqlQuery q = Database::run(QStringLiteral("UPDATE Operador SET Senha = ? WHERE CodOperador = ? AND Senha = ?"),
                                {hash(typed), codOperador, oldStored});
    return q.numRowsAffected() > 0;
}

void setHashIterations(int n)
{
    iterations() = n;
}

} // namespace talvora::OperatorPassword
