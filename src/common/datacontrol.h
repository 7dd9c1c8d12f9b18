#pragma once

#include "common/recordset.h"

#include <QObject>
#include <memory>

namespace talvora {

// A window's data control (`datPrimaryRS`): holds the window's recordset, which it may share with the
// search window, and passes on the recordset's moves and its own failures. The main window's toolbar finds
// it on the active child window by its object name.
class DataControl : public QObject
{
    Q_OBJECT

public:
    explicit DataControl(QObject *parent = nullptr);
    ~DataControl() override;

    std::shared_ptr<Recordset> recordset() const { return m_recordset; }
    // Shares `recordset` (nullptr lets go of it); from now on its moves come out of moveComplete().
    void setRecordset(std::shared_ptr<Recordset> recordset);

    // Reads the rows again; a failure comes out of error().
    void refresh();

signals:
    void moveComplete();
    void error(int number, const QString &description);
    void recordsetChanged();

private:
    std::shared_ptr<Recordset> m_recordset;
    QMetaObject::Connection m_moveConnection;
};

} // namespace talvora
