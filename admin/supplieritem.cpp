/*
 * Defines the construction of a supplier record and, through a macro, six of its setters.
 * EdiConfig::fill uses the five assign_ ones to load the record from the configuration.
 */
#include "admin/supplieritem.h"

#include "order/propertyupdate.h"

SupplierItem::SupplierItem(QObject* parent) : QObject(parent) {}

SupplierItem::~SupplierItem() = default;

VLO_DEFINE_SETTER(SupplierItem, set_info, info, const QString&)
VLO_DEFINE_SETTER(SupplierItem, assign_name, name, const QString&)
VLO_DEFINE_SETTER(SupplierItem, assign_ediUrl, ediUrl, const QString&)
VLO_DEFINE_SETTER(SupplierItem, assign_ediScheme, ediScheme, const QString&)
VLO_DEFINE_SETTER(SupplierItem, assign_ediUser, ediUser, const QString&)
VLO_DEFINE_SETTER(SupplierItem, assign_ediPass, ediPass, const QString&)
