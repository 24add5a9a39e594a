// Accounts of our server and the login that proves a password without
// sending it. A password never leaves the player's machine and is never
// stored: the accounts file keeps, per user, a random salt, an iteration
// count and a stored key (SHA-256 of HMAC(salted password, "Client Key"),
// the salted password being PBKDF2-HMAC-SHA256 of the password). At login
// the server sends salt, count and a fresh nonce; the client answers with
// its client key masked by HMAC(stored key, nonce and user); the server
// unmasks it and checks its hash against the stored key. A one-time ticket
// (web launch) is an entry of the same form that the server removes when it
// has been used. An entry keeps its own iteration count, so older entries
// still verify after the default has risen; at a login the server may offer
// an upgrade (a fresh salt and the higher count): the client derives the new
// stored key from the password it has at hand and sends it masked with its
// client key, which only the holder of the password knows. Pure functions
// over bytes; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/net/netfunc_codes.h"

constexpr int NF_SALT_BYTES = 16;
constexpr int NF_NONCE_BYTES = 16;
constexpr int NF_KEY_HASH_BYTES = 32;
// For new and changed passwords (and the upgrades of older entries).
constexpr uint32_t NF_DEFAULT_ITERATIONS = 600000;
constexpr uint32_t NF_MAX_ITERATIONS = 1000000;   // a challenge asking more is refused

struct NetAccount {
    std::string user;
    bool ticket = false;   // a one-time web-launch ticket, not a password
    uint8_t salt[NF_SALT_BYTES] = {};
    uint32_t iterations = 0;
    uint8_t storedKey[NF_KEY_HASH_BYTES] = {};
};

// A user name: 1 to 31 characters of letters, digits, '_', '-' and '.'.
bool Account_Name_Valid(const char *name);

// Random bytes from the system; false when it gives none.
bool Account_Random(uint8_t *out, size_t n);

// A new entry for user and secret, with a fresh salt.
bool Account_Make(const char *user, const char *secret, uint32_t iterations, bool ticket, NetAccount &out);

// The accounts file: one entry a line, "user NAME SALT ITER KEY" or
// "ticket NAME SALT ITER KEY" (hex fields). Lines that are not such an
// entry are skipped with a log line; the count of entries read.
int Accounts_Parse(const uint8_t *bytes, size_t length, std::vector<NetAccount> &out);
std::string Accounts_Format(const std::vector<NetAccount> &accounts);
bool Accounts_Load(const char *path, std::vector<NetAccount> &out);
// The file read whole for a change to it: a missing file is an empty list;
// false, with the cause, when it cannot be read (a change written over a
// file half read would lose the rest).
bool Accounts_Read(const char *path, std::vector<NetAccount> &out, std::string &cause);
// Written to a temporary file of its own beside path (mode 0600), synced,
// renamed over path, and the folder synced: a crash leaves the old file or
// the new one. False, with the cause in `cause` when given.
bool Accounts_Save(const char *path, const std::vector<NetAccount> &accounts, std::string *cause = nullptr);
// Puts an entry into a list: a password entry replaces the user's own, a
// ticket is added. Accounts_Store does so in the file at path, under its
// lock; false, with the cause, when it could not.
void Accounts_Put(std::vector<NetAccount> &accounts, const NetAccount &entry);
bool Accounts_Store(const char *path, const NetAccount &entry, std::string *cause = nullptr);

// One writer of the accounts file at a time, whichever program or thread:
// an exclusive lock (flock) on "FILE.lock" beside it, held while the object
// lives. A writer takes it, reads the file again, changes what it read and
// saves it, so that no writer renames its copy over another's change. The
// lock waits a few seconds at most for the writer before it.
class Accounts_Lock {
public:
    explicit Accounts_Lock(const char *path);
    ~Accounts_Lock();
    Accounts_Lock(const Accounts_Lock &) = delete;
    Accounts_Lock &operator=(const Accounts_Lock &) = delete;
    bool Held() const { return Fd >= 0; }
    // Why the lock was not taken.
    const std::string &Cause() const { return Why; }

private:
    int Fd = -1;
    std::string Why;
};

// The client's side: the proof for a challenge.
bool Account_Proof(const char *user, const char *secret, const uint8_t *salt, uint32_t iterations,
                   const uint8_t *nonce, uint8_t *proof);
// The server's side: true when proof answers the nonce for this entry; the
// client key it unmasked into clientKey when given (for an upgrade).
bool Account_Check(const NetAccount &account, const uint8_t *nonce, const uint8_t *proof,
                   uint8_t *clientKey = nullptr);

// An upgrade: the client's masked stored key for a new salt and count, and
// the server's unmasking of it with the client key of the login.
bool Account_Upgrade_Proof(const char *user, const char *secret, const uint8_t *salt, uint32_t iterations,
                           const uint8_t *newSalt, uint32_t newIterations, const uint8_t *nonce, uint8_t *masked);
void Account_Upgrade_Key(const uint8_t *clientKey, const uint8_t *nonce, const uint8_t *masked, uint8_t *storedKey);

// Hex helpers of the files: false on a bad digit or length.
std::string Hex_Encode(const uint8_t *bytes, size_t n);
bool Hex_Decode(const char *text, size_t textLength, uint8_t *out, size_t n);
