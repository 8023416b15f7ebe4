/*
 * Asks the platform services to reveal the app data folder's logs subfolder.
 */
#include "order/veskorder.h"

#include "foundation/platformservices.h"
#include "foundation/utils.h"

void VeskOrder::openLogs()
{
    PlatformServices::instance()->revealFolder(Utils::appDataFolder + QStringLiteral("/logs"));
}
