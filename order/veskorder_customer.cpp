/*
 * Fills the customer's fields from a block of address text, turns an image file into a signature
 * held as text, and brings the application's window forward. Bytes from another instance are
 * logged, decoded as UTF-8 and handed to incomingOrderFile. Each method returns early when it has
 * nothing to work on, leaving the order as it was.
 */
#include "order/veskorder.h"

#include "foundation/utils.h"

#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QWindow>

void VeskOrder::processAddress(QString s)
{
    if (s.isEmpty())
        return;
    QString name, address, postcode, emails, phones;
    Utils::tidyAddress(s, name, address, postcode, emails, phones);
    set_custName(name);
    set_custAddr(address);
    set_custPcode(postcode);
    // One arg() call with three values fills the places in a single pass, so a "%2" inside the
    // name stays plain text.
    set_custAddress(QStringLiteral("%1\n%2\n%3").arg(name, address, postcode));
    // Details missing from this block keep what was entered before.
    if (!emails.isEmpty())
        set_custEmail(emails);
    if (!phones.isEmpty())
        set_custPhone(phones);
}

void VeskOrder::imageToSignature(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "imageToSignature:" << path << "not found";
        return;
    }
    set_signature(QStringLiteral("data:image/png;base64,%1")
                      .arg(QString::fromLatin1(file.readAll().toBase64())));
}

void VeskOrder::showWindow()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    if (windows.isEmpty())
        return;
    QWindow* window = windows.first();
    window->show();
    window->raise();
    window->requestActivate();
}

void VeskOrder::receivedMessage(int instanceId, QByteArray message)
{
    qInfo() << "Received message from instance: " << instanceId;
    qInfo() << "Message Text: " << message;
    if (message.size() < 2)
        return;
    // The text ends at the first NUL, if there is one: "ab\0cd" passes on "ab".
    const int end = message.indexOf('\0');
    incomingOrderFile(QString::fromUtf8(end < 0 ? message : message.left(end)));
}
