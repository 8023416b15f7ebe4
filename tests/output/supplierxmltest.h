#pragma once

// What the supplier XML tests share: the seeded shared store, order files written from JSON
// text, and the attributes of a written file.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QXmlStreamReader>

namespace SupplierXmlTest {

using Attributes = QList<QPair<QString, QString>>;

// Three accounts, locations for the first only, one of them renamed by the user.
inline void seedStore()
{
    appSettings* ini = Utils::iniSettings;
    ini->clear();
    ini->setValue(QStringLiteral("busNames/C111111"), QStringLiteral("Alpha Ltd"));
    ini->setValue(QStringLiteral("busNames/C222222"), QStringLiteral("Beta Ltd"));
    ini->setValue(QStringLiteral("busNames/C333333"), QStringLiteral("Gamma Ltd"));
    ini->setArray(QStringLiteral("buslist/C111111"),
                  QStringList{QStringLiteral("Head office"), QStringLiteral("Depot")});
    ini->setValue(QStringLiteral("C111111/Main Yard"), QStringLiteral("L001"));
    ini->setValue(QStringLiteral("C111111/Depot"), QStringLiteral("L002"));
    ini->setValue(QStringLiteral("C111111_m/Main Yard"), QStringLiteral("Head office"));
    ini->sync();
}

inline QString tmpFolder()
{
    return Utils::appDataFolder + QStringLiteral("/tmp");
}

inline QString xmlPath(const QString& orderID)
{
    return tmpFolder() + QStringLiteral("/Shutter") + orderID + QStringLiteral(".xml");
}

// Writes an order file outside tmp and returns its path.
inline QString writeOrder(const QString& name, const QByteArray& content)
{
    const QString path = Utils::appDataFolder + QStringLiteral("/testorders/") + name;
    TestSupport::writeFile(path, content);
    return path;
}

inline QString writeOrder(const QString& name, const QJsonObject& order)
{
    return writeOrder(name, QJsonDocument(order).toJson(QJsonDocument::Compact));
}

inline QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Every element with its attributes in file order; `error` receives the reader's error.
inline QList<QPair<QString, Attributes>> elements(const QByteArray& xml, QString* error = nullptr)
{
    QList<QPair<QString, Attributes>> result;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        Attributes attributes;
        const QXmlStreamAttributes list = reader.attributes();
        for (const QXmlStreamAttribute& a : list)
            attributes.append({a.name().toString(), a.value().toString()});
        result.append({reader.name().toString(), attributes});
    }
    if (error)
        *error = reader.hasError() ? reader.errorString() : QString();
    return result;
}

inline QString value(const Attributes& attributes, const QString& name)
{
    for (const auto& a : attributes) {
        if (a.first == name)
            return a.second;
    }
    return QString();
}

// The file names left in tmp, so a test sees a stray temporary file.
inline QStringList tmpEntries()
{
    return QDir(tmpFolder())
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}
