// Prints a text enciphered with the application's cipher (SHA-1 check), as lower-case hex or
// Base64: deployment records for test fixtures and the demo seed. Never installed.
#include "foundation/simplecrypt.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool base64 = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--base64") == 0) {
        base64 = true;
        first = 2;
    }
    if (argc - first != 2) {
        std::fprintf(stderr,
                     "usage: %s [--base64] KEY TEXT\n"
                     "KEY is decimal or 0x hex; TEXT is enciphered as UTF-8.\n",
                     argv[0]);
        return 2;
    }
    bool ok = false;
    const quint64 key = QString::fromLocal8Bit(argv[first]).toULongLong(&ok, 0);
    if (!ok) {
        std::fprintf(stderr, "not a key: %s\n", argv[first]);
        return 2;
    }
    SimpleCrypt crypt(key);
    crypt.setIntegrity(SimpleCrypt::Sha1Check);
    const QByteArray cipher = crypt.encryptToByteArray(QByteArray(argv[first + 1]));
    if (cipher.isEmpty())
        return 1;
    std::printf("%s\n", (base64 ? cipher.toBase64() : cipher.toHex()).constData());
    return 0;
}
