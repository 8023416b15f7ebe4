// Option (extras) pricing.
#include "order/veskorder.h"

double VeskOrder::_calcExtrasCost(const QString& optionGroup, const QString& optionName)
{
    // Priced by the option tables' pricing pairs once extras pricing is in place.
    Q_UNUSED(optionGroup)
    Q_UNUSED(optionName)
    return 0;
}
