/*
 * Holds one shared recordset at a time and relays its moves and its refresh failures as signals,
 * so listeners stay connected while the recordset is replaced.
 */
#include "common/datacontrol.h"

namespace talvora {

DataControl::DataControl(QObject *parent) : QObject(parent) {}

DataControl::~DataControl()
{
    disconnect(m_moveConnection);
}

void DataControl::setRecordset(std::shared_ptr<Recordset> recordset)
{
    if (recordset == m_recordset)
        return;
    // A recordset that lives on elsewhere would otherwise still report its moves here.
    disconnect(m_moveConnection);
    m_recordset = std::move(recordset);
    if (m_recordset)
        m_moveConnection = connect(m_recordset.get(), &Recordset::moveComplete, this, &DataControl::moveComplete);
    emit recordsetChanged();
}

void DataControl::refresh()
{
    if (!m_recordset)
        return;
    try {
        m_recordset->requery();
    } catch (const AppError &e) {
        emit error(e.number(), e.description());
    }
}

} // namespace talvora
