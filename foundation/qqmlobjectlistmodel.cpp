#include "foundation/qqmlobjectlistmodel.h"

QQmlObjectListModelBase::QQmlObjectListModelBase(QObject* parent) : QAbstractListModel(parent) {}

QQmlObjectListModelBase::~QQmlObjectListModelBase() = default;
