#pragma once

#include <QObject>
#include <QStringList>

// Skeleton: the text list behind a combo box, with its count and current index.
class ComboBoxModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList comboList READ comboList NOTIFY comboListChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit ComboBoxModel(QObject* parent = nullptr) : QObject(parent) {}

    QStringList comboList() const { return m_comboList; }
    int count() const { return int(m_comboList.size()); }

signals:
    void comboListChanged(const QStringList& comboList);
    void countChanged(int count);

private:
    QStringList m_comboList;
};
