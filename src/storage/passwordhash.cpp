/*
 * Hashes and checks passwords with libsodium's Argon2 string functions, starting the library once
 * on first use. verify() sends hash-shaped stored values to the library and compares other values
 * as plain text. Both branches do exactly one hash verification, so a call costs the same either
 * way. verifyDummy() does that same work against a fixed hash, for names that have no password.
 */
#include "passwordhash.h"

#include <sodium.h>

#include <atomic>

namespace marcora::storage {

namespace {
bool ready()
{
    // A function-local static, so sodium_init runs only once and its start-up is thread-safe by
    // the language's rules. A negative result makes every later hash() return empty and every
    // verify return false.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Incremented before each library verify, even when the result is thrown away, so tests can
// confirm the padding work ran. It is atomic so that concurrent callers do not lose counts.
std::atomic<qint64> g_verifications{0};

// The hash of a random password nobody kept, made with the same limits as hash() uses.
const char* const kDummyHash =
    "$argon2id$v=19$m=65536,t=2,p=1$XZW7WdNhOane2VSw+tv4Ow$CAFhSQ2jUZiWqp8Ce7l27sL0eUfJDE4D19YBgV81kRk";

bool verifyHash(const QByteArray& stored, const QString& typed)
{
    if (!ready())
        return false;
    ++g_verifications;
    const QByteArray t = typed.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), t.constData(),
                                    static_cast<unsigned long long>(t.size())) == 0;
}
} // namespace

QString PasswordHash::hash(const QString& password)
{
    if (!ready())
        return {};
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_STRBYTES is the library's largest encoded string, terminator included.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool PasswordHash::isHash(const QString& stored)
{
    // Values with either Argon2 prefix count as hashes. Anything else, including an empty value,
    // is treated as clear text.
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

bool PasswordHash::verify(const QString& stored, const QString& typed)
{
    if (!isHash(stored)) {
        // The dummy verification runs first, so a clear-text check costs as much as a hash check.
        // An empty stored value never matches, not even an empty typed one.
        verifyDummy(typed);
        return !stored.isEmpty() && stored == typed;
    }
    return verifyHash(stored.toLatin1(), typed);
}

bool PasswordHash::verifyDummy(const QString& typed)
{
    verifyHash(QByteArray(kDummyHash), typed);
    return false;
}

qint64 PasswordHash::verifications()
{
    return g_verifications.load();
}

} // namespace marcora::storage
