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
    // A clear value takes as long as a hash would, so that the time of a refusal tells nothing.
    static bool verify(const QString& stored, const QString& typed);
    static bool isHash(const QString& stored);
    // The same work as verifying a real hash, for a name that has none: a login for an unknown
    // name takes as long as one for a known name. Always false.
    static bool verifyDummy(const QString& typed);
    // How many hashes this process has verified (for tests of the work above).
    static qint64 verifications();
};

} // namespace marcora::storage
