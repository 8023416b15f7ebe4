#include "cloud/dcloudcomms.h"

#include "cloud/cloudcomms.h"
#include "order/propertyupdate.h"

void DCloudComms::syncSettings()
{
    assign_syncResult(CloudComms::notConnectedText());
}

VLO_DEFINE_SETTER(DCloudComms, assign_syncResult, syncResult, const QString&)
