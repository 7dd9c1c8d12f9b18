/*
 * Keeps one process-wide record of the operator and company, and emits changed() after rewriting
 * it. start() replaces all the fields together and emits even when nothing differs; clear() goes
 * through it with code 0, which makes isActive() false. followClinicRecord() refreshes the company
 * name alone and emits only on a difference.
 */
#include "common/session.h"

#include "platform/database.h"
#include "platform/values.h"

#include <QSqlQuery>

namespace talvora {

Session &Session::instance()
{
    static Session session;
    return session;
}

QString Session::operatorPanelText() const
{
    return m_limitedFlag ? m_operatorName + QStringLiteral("(Limitado)") : m_operatorName;
}

bool Session::isLimited() const
{
    // An operator name that itself ends with "(Limitado)" counts as limited even when the flag is
    // false.
    return operatorPanelText().endsWith(QStringLiteral("(Limitado)"));
}

void Session::start(int operatorCode, const QString &operatorName, bool limitedFlag, int companyCode,
                    const QString &companyName)
{
    m_operatorCode = operatorCode;
    m_operatorName = operatorName;
    m_limitedFlag = limitedFlag;
    m_companyCode = companyCode;
    m_companyName = companyName;
    emit changed();
}

void Session::clear()
{
    start(0, QString(), false, 0, QString());
}

void Session::followClinicRecord()
{
    if (!isActive())
        return;
    QSqlQuery q = Database::run(QStringLiteral("SELECT Nome_Fantasia FROM Cadastro_Empresas WHERE Emp_Codigo = ?"),
                                {m_companyCode});
    if (!Database::next(q))
        return;
    const QString name = Values::text(Database::readValue(q, 0));
    // Finished before changed() is emitted, since its slots may run queries of their own.
    q.finish();
    if (name == m_companyName)
        return;
    m_companyName = name;
    emit changed();
}

QString Session::greeting() const
{
    return QStringLiteral("Sr(a). ") + operatorPanelText();
}

} // namespace talvora
