/*
 * Holds a list of texts with a count and a selected index, and signals when they change. The
 * setters return early on an equal value, so two properties bound to each other settle instead of
 * signalling endlessly. Adding and removing update list and count together before either signal
 * goes out.
 */
#include "foundation/comboboxmodel.h"

ComboBoxModel::ComboBoxModel(QObject* parent) : QObject(parent) {}

void ComboBoxModel::setComboList(const QStringList& list)
{
    if (list == m_comboList)
        return;
    m_comboList = list;
    emit comboListChanged();
    if (m_count != m_comboList.size()) {
        m_count = m_comboList.size();
        emit countChanged();
    }
}

void ComboBoxModel::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    emit countChanged();
}

bool ComboBoxModel::set_currentIndex(int currentIndex)
{
    if (currentIndex == m_currentIndex)
        return false;
    m_currentIndex = currentIndex;
    emit currentIndexChanged(m_currentIndex);
    return true;
}

void ComboBoxModel::addElement(const QString& element)
{
    if (m_comboList.contains(element))
        return;
    // With A, B and the marker, the marker is at 2, so C goes in at 2 and the marker moves to 3.
    const int marker = m_comboList.indexOf(addEntry());
    if (marker >= 0)
        m_comboList.insert(marker, element);
    else
        m_comboList.append(element);
    m_count = m_comboList.size();
    emit comboListChanged();
    emit countChanged();
}

void ComboBoxModel::removeElement(int index)
{
    if (index < 0 || index >= m_comboList.size())
        return;
    m_comboList.removeAt(index);
    m_count = m_comboList.size();
    emit comboListChanged();
    emit countChanged();
}

int ComboBoxModel::index(const QString& element) const
{
    return m_comboList.indexOf(element);
}

void ComboBoxModel::set_currentText(const QString& text)
{
    // A text not in the list gives -1, which clears the selection.
    set_currentIndex(m_comboList.indexOf(text));
}
