#include "cloud/dcloudcomms.h"

#include "cloud/cloudcomms.h"

void DCloudComms::syncSettings()
{
    assign_syncResult(CloudComms::notConnectedText());
}

bool DCloudComms::assign_syncResult(const QString& syncResult)
{
    if (m_syncResult == syncResult)
        return false;
    m_syncResult = syncResult;
    emit syncResultChanged(m_syncResult);
    return true;
}
