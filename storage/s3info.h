#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

// One listed object: its last-modified time, its ETag without quotes and its size.
struct S3Info
{
    QDateTime lastModified;
    QByteArray etag;
    // 64 bits: objects of 2 GiB and more must not read as empty ones.
    qint64 size = 0;
};
