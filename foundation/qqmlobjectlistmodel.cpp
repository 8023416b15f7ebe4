/*
 * Forwards an item's signals from its relay to the model.
 */
#include "foundation/qqmlobjectlistmodel.h"

QQmlObjectListModelBase::QQmlObjectListModelBase(QObject* parent) : QAbstractListModel(parent) {}

QQmlObjectListModelBase::~QQmlObjectListModelBase() = default;

int QQmlObjectListRelay::handlerIndex()
{
    static const int index = staticMetaObject.indexOfSlot("onChanged()");
    return index;
}

void QQmlObjectListRelay::onChanged()
{
    // m_row goes by reference, so the model can keep the row it found for next time.
    m_model->itemNotified(m_item, senderSignalIndex(), m_row);
}
