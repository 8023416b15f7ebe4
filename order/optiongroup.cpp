#include "order/optiongroup.h"

#include "order/propertyupdate.h"

OptionGroup::OptionGroup(QObject* parent) : QObject(parent) {}

OptionGroup::~OptionGroup() = default;

VLO_DEFINE_SETTER(OptionGroup, assign_optionGroup, optionGroup, const QString&)
VLO_DEFINE_SETTER(OptionGroup, assign_descList, descList, const QStringList&)
VLO_DEFINE_SETTER(OptionGroup, assign_isReqd, isReqd, bool)
VLO_DEFINE_SETTER(OptionGroup, assign_isMulti, isMulti, bool)
VLO_DEFINE_SETTER(OptionGroup, assign_isAdded, isAdded, bool)
VLO_DEFINE_SETTER(OptionGroup, assign_notes, notes, const QString&)

VLO_DEFINE_SETTER(OptionGroup, set_description, description, const QString&)
VLO_DEFINE_SETTER(OptionGroup, set_price, price, const QString&)
VLO_DEFINE_SETTER(OptionGroup, set_manualPrice, manualPrice, bool)
VLO_DEFINE_SETTER(OptionGroup, set_multiple, multiple, int)
VLO_DEFINE_SETTER(OptionGroup, set_optsCalcMap, optsCalcMap, const QVariantMap&)
