/*
 * Constructs the abstract connection without a parent, so no QObject parent deletes it.
 */
#include "storage/qcloudconnection.h"

QCloudConnection::QCloudConnection() : QObject(nullptr) {}
