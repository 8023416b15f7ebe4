#include "order/veskorder.h"

void VeskOrder::populateModels() {}

void VeskOrder::loadOptions() {}
