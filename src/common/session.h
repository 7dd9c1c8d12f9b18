#pragma once

#include <QObject>
#include <QString>

namespace talvora {

// The session of the run: who logged in and for which clinic record. The main window shows it in its
// status bar; every other window reads it here, never from a widget.
class Session : public QObject
{
    Q_OBJECT

public:
    static Session &instance();

    // SessaoOperador: the operator's name, with "(Limitado)" appended directly for a limited operator.
    QString operatorPanelText() const;
    QString operatorName() const { return m_operatorName; }  // the name alone
    int operatorCode() const { return m_operatorCode; }       // SessaoCodOperador; 0 before the first login
    // Limited is what the panel says: its text ends with "(Limitado)", whatever made it so.
    bool isLimited() const;
    QString companyName() const { return m_companyName; }     // SessaoEmpresa
    int companyCode() const { return m_companyCode; }         // SessaoCodEmpresa
    bool isActive() const { return m_operatorCode != 0; }

    void start(int operatorCode, const QString &operatorName, bool limitedFlag, int companyCode, const QString &companyName);
    void clear();
    // The clinic record was saved (by its window or the set-up wizard): the session's clinic name is read
    // again from the row the session chose, so that the status bar and every heading printed from now on name
    // the clinic as it is saved. A row that is gone leaves the name as it was. Throws AppError when the
    // database fails.
    void followClinicRecord();

    // "Sr(a). " and the operator's name, the way messages address the operator.
    QString greeting() const;

signals:
    void changed();

private:
    Session() = default;
    QString m_operatorName;
    int m_operatorCode = 0;
    bool m_limitedFlag = false;
    QString m_companyName;
    int m_companyCode = 0;
};

} // namespace talvora
