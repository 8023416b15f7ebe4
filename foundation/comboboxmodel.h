#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The text list behind a combo box, with its count and current index. In a list that lets the
// user add entries, new entries go in before the entry addEntry(), which stays last.
class ComboBoxModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList comboList READ comboList WRITE setComboList NOTIFY comboListChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE set_currentIndex NOTIFY currentIndexChanged)
public:
    // The add-entry marker, exactly as the lists hold it; the catalogue passes the same text
    // through tr() when it builds the entry.
    static constexpr const char* addEntryText = "add...";
    static QString addEntry() { return QString::fromLatin1(addEntryText); }

    explicit ComboBoxModel(QObject* parent = nullptr);

    QStringList comboList() const { return m_comboList; }
    void setComboList(const QStringList& list);
    int count() const { return m_count; }
    void setCount(int count);
    int currentIndex() const { return m_currentIndex; }

    Q_INVOKABLE void addElement(const QString& element);
    Q_INVOKABLE void removeElement(int index);
    Q_INVOKABLE int index(const QString& element) const;
    QString at(int index) const { return m_comboList.value(index); }
    void set_currentText(const QString& text);

public slots:
    bool set_currentIndex(int currentIndex);

signals:
    void comboListChanged();
    void countChanged();
    void currentIndexChanged(int currentIndex);

private:
    int m_currentIndex = -1;
    QStringList m_comboList;
    int m_count = 0;
};
