#pragma once

#include <QString>

// The online services' deployment values, read once when the cloud services object is made.
// Empty means not configured; none of them is ever logged or shown.
struct CloudConfig
{
    QString endpoint; // host[:port] of the object store
    QString accountBucket;
    QString codesBucket;
    QString connectivityUrl;
    QString newsUrl;
    QString emailCheckKey;
    QString emailCheckHost;
    QString mailValidationKey;
    QString mailApiHost; // host[:port]
    QString mailDomain;
    QString noReplySender;
    QString noticeSender;
    QString supportAddress;
    QString supportSender;

    static CloudConfig read();
};
