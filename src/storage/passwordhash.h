#pragma once

#include <QString>

namespace marcora::storage {

// Passwords are kept as Argon2id hashes (libsodium's self-describing string form), never in clear.
class PasswordHash
{
public:
    // The hash of `password`; empty when the library cannot work (out of memory).
    static QString hash(const QString& password);
    // True when `typed` is the password `stored` was made from. A stored value that is not a
    // hash (a database from before hashing) is compared exactly, as it was then.
    static bool verify(const QString& stored, const QString& typed);
    static bool isHash(const QString& stored);
};

} // namespace marcora::storage
