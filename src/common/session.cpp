#include "common/session.h"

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

QString Session::greeting() const
{
    return QStringLiteral("Sr(a). ") + operatorPanelText();
}

} // namespace talvora
