#include "order/veskorder.h"

void VeskOrder::populateModels() {}
