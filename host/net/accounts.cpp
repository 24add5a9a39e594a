/*
 * Keeps account entries in a text file and does the key arithmetic for proving a secret without
 * sending it. A secret and salt are stretched into a client key, and an entry stores only that
 * key's SHA-256. For a login, Account_Proof masks the client key with a value derived from the
 * stored key, the nonce and the user; Account_Check removes the mask and compares hashes. A
 * changed entry goes through Accounts_Store, which holds the lock across read, change and save.
 */
#include "host/net/accounts.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/mt7_log.h"

namespace {

// This text goes into every client key: after a change to it, entries already stored no longer
// match their secrets.
const char CLIENT_KEY_LABEL[] = "Client Key";
const size_t ACCOUNTS_FILE_MAX = size_t(1) << 24;
// A writer holds the lock while it writes a few kilobytes: one that waits
// longer than this waits behind a writer that is stuck.
const long LOCK_WAIT_NS = 10L * 1000000000L;
// With a 2 ms pause, the 10 s limit comes to about 5000 attempts.
const long LOCK_RETRY_NS = 2L * 1000000L;

// "<what> <path>: <the system's reason>", from errno.
std::string Failure(const char *path, const char *what)
{
    // Call this straight after the failing call, before anything else can change errno.
    return std::string(what) + " " + path + ": " + strerror(errno);
}

// write may take less than it is given, so the loop goes on from what was accepted: of 5000 bytes
// with 4096 taken, the next call starts at 4096 with 904 left. An interrupted call is repeated.
bool Write_All(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename lasts a crash only once the folder that holds it is synced.
bool Sync_Folder_Of(const char *path)
{
    std::string folder(path);
    const size_t slash = folder.rfind('/');
    // "conf/accounts" gives "conf", "accounts" gives "." and "/accounts" gives "/", where the
    // plain substring would be empty.
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}
const char UPGRADE_LABEL[] = "Upgrade";

void Hmac(const uint8_t *key, size_t keyLength, const uint8_t *data, size_t dataLength, uint8_t *out)
{
    GHmac *h = g_hmac_new(G_CHECKSUM_SHA256, key, keyLength);
    g_hmac_update(h, data, static_cast<gssize>(dataLength));
    // The size goes in as the room in the buffer and comes back as the digest's length, so it has
    // to be set before each call.
    gsize n = NF_KEY_HASH_BYTES;
    g_hmac_get_digest(h, out, &n);
    g_hmac_unref(h);
}

void Sha256(const uint8_t *data, size_t length, uint8_t *out)
{
    GChecksum *c = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(c, data, static_cast<gssize>(length));
    gsize n = NF_KEY_HASH_BYTES;
    g_checksum_get_digest(c, out, &n);
    g_checksum_free(c);
}

// PBKDF2-HMAC-SHA256, one 32-byte block.
void Salted_Secret(const char *secret, const uint8_t *salt, uint32_t iterations, uint8_t *out)
{
    const uint8_t *key = reinterpret_cast<const uint8_t *>(secret);
    size_t keyLength = strlen(secret);
    uint8_t block[NF_SALT_BYTES + 4];
    memcpy(block, salt, NF_SALT_BYTES);
    // The four bytes after the salt are the block number 1, high byte first, as PBKDF2 numbers its
    // blocks from 1.
    block[NF_SALT_BYTES] = 0;
    block[NF_SALT_BYTES + 1] = 0;
    block[NF_SALT_BYTES + 2] = 0;
    block[NF_SALT_BYTES + 3] = 1;
    uint8_t u[NF_KEY_HASH_BYTES];
    Hmac(key, keyLength, block, sizeof block, u);
    memcpy(out, u, sizeof u);
    // The key's padded blocks are hashed once; each iteration goes on from
    // a copy of that state (the counts are in the hundreds of thousands).
    GHmac *keyed = g_hmac_new(G_CHECKSUM_SHA256, key, keyLength);
    // The first round is already in out, so the loop starts at 1: a count of 3 runs it twice and
    // leaves U1 ^ U2 ^ U3, and a count of 1 skips it.
    for (uint32_t i = 1; i < iterations; ++i) {
        GHmac *h = g_hmac_copy(keyed);
        g_hmac_update(h, u, sizeof u);
        gsize n = sizeof u;
        g_hmac_get_digest(h, u, &n);
        g_hmac_unref(h);
        for (int j = 0; j < NF_KEY_HASH_BYTES; ++j)
            out[j] ^= u[j];
    }
    g_hmac_unref(keyed);
}

// Both sides depend on this derivation: Account_Make uses it to build an entry, and the proof
// functions repeat it with the same salt and count. Another salt or count gives an unrelated key.
void Client_Key(const char *secret, const uint8_t *salt, uint32_t iterations, uint8_t *out)
{
    uint8_t salted[NF_KEY_HASH_BYTES];
    Salted_Secret(secret, salt, iterations, salted);
    Hmac(salted, sizeof salted, reinterpret_cast<const uint8_t *>(CLIENT_KEY_LABEL), strlen(CLIENT_KEY_LABEL), out);
    memset(salted, 0, sizeof salted);
}

// HMAC(client key, nonce and "Upgrade"): the mask of an upgrade's stored key.
void Upgrade_Mask(const uint8_t *clientKey, const uint8_t *nonce, uint8_t *out)
{
    // sizeof counts the label's closing zero, so the array has one spare byte; the 7 letters alone
    // are copied and hashed.
    uint8_t data[NF_NONCE_BYTES + sizeof UPGRADE_LABEL];
    memcpy(data, nonce, NF_NONCE_BYTES);
    memcpy(data + NF_NONCE_BYTES, UPGRADE_LABEL, sizeof UPGRADE_LABEL - 1);
    Hmac(clientKey, NF_KEY_HASH_BYTES, data, NF_NONCE_BYTES + sizeof UPGRADE_LABEL - 1, out);
}

// HMAC(stored key, nonce and user): the mask of the client key.
void Mask(const uint8_t *storedKey, const uint8_t *nonce, const char *user, uint8_t *out)
{
    uint8_t data[NF_NONCE_BYTES + NF_NAME_MAX] = {};
    // A name longer than NF_NAME_MAX - 1 bytes is cut here, which keeps the copy inside data.
    size_t n = strnlen(user, NF_NAME_MAX - 1);
    memcpy(data, nonce, NF_NONCE_BYTES);
    memcpy(data + NF_NONCE_BYTES, user, n);
    Hmac(storedKey, NF_KEY_HASH_BYTES, data, NF_NONCE_BYTES + n, out);
}

// Reads one entry in the field order Accounts_Format writes: kind, name, salt, count, key. The
// result is built in a local and copied at the end, so out is untouched when the line is refused.
bool Parse_Line(const char *line, size_t length, NetAccount &out)
{
    char kind[8], name[NF_NAME_MAX + 1], salt[2 * NF_SALT_BYTES + 2], key[2 * NF_KEY_HASH_BYTES + 2];
    unsigned long iterations = 0;
    std::string text(line, length);
    char extra;
    // Exactly five conversions must succeed. A sixth means there is text after the key, while
    // trailing white space such as a carriage return is skipped. The key may take 65 characters,
    // one more than its 64 digits, so an overlong key is caught by the length test in Hex_Decode
    // and not cut to fit.
    if (sscanf(text.c_str(), "%7s %32s %33s %lu %65s %c", kind, name, salt, &iterations, key, &extra) != 5)
        return false;
    bool ticket = strcmp(kind, "ticket") == 0;
    if (!ticket && strcmp(kind, "user") != 0)
        return false;
    if (!Account_Name_Valid(name) || iterations < 1 || iterations > NF_MAX_ITERATIONS)
        return false;
    NetAccount a;
    a.user = name;
    a.ticket = ticket;
    a.iterations = static_cast<uint32_t>(iterations);
    if (!Hex_Decode(salt, strlen(salt), a.salt, NF_SALT_BYTES) ||
        !Hex_Decode(key, strlen(key), a.storedKey, NF_KEY_HASH_BYTES))
        return false;
    out = a;
    return true;
}

}   // namespace

// Names go into the accounts file unquoted, between spaces. This character set keeps out spaces
// and line breaks, which would split an entry, and also a leading '#', which would turn... no
// entry here starts with the name, so the kind word comes first.
bool Account_Name_Valid(const char *name)
{
    if (!name)
        return false;
    size_t n = strlen(name);
    if (n < 1 || n >= static_cast<size_t>(NF_NAME_MAX))
        return false;
    for (size_t i = 0; i < n; ++i) {
        // isalnum is defined only for unsigned char values and EOF, so a plain char above 127 must
        // not reach it as a negative number.
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!isalnum(c) && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// getrandom may be interrupted or return fewer bytes than asked, so up to 8 calls fill the buffer
// piece by piece. On false the buffer may be partly filled and must not be used.
bool Account_Random(uint8_t *out, size_t n)
{
    size_t got = 0;
    for (int tries = 0; got < n && tries < 8; ++tries) {
        ssize_t r = getrandom(out + got, n - got, 0);
        if (r > 0)
            got += static_cast<size_t>(r);
    }
    if (got < n)
        mt7_log(MT7_LOG_ERROR, "accounts: the system gave no random bytes");
    return got == n;
}

// Makes an entry with a fresh random salt, so the same user and secret give a different stored key
// each time. out is written only on success.
bool Account_Make(const char *user, const char *secret, uint32_t iterations, bool ticket, NetAccount &out)
{
    if (!Account_Name_Valid(user) || !secret || iterations < 1 || iterations > NF_MAX_ITERATIONS)
        return false;
    NetAccount a;
    a.user = user;
    a.ticket = ticket;
    a.iterations = iterations;
    if (!Account_Random(a.salt, sizeof a.salt))
        return false;
    uint8_t clientKey[NF_KEY_HASH_BYTES];
    Client_Key(secret, a.salt, iterations, clientKey);
    Sha256(clientKey, sizeof clientKey, a.storedKey);
    memset(clientKey, 0, sizeof clientKey);
    out = a;
    return true;
}

// Appends the good entries to out without clearing it and returns how many were added. A bad line
// is logged and skipped, and the rest still load.
int Accounts_Parse(const uint8_t *bytes, size_t length, std::vector<NetAccount> &out)
{
    int count = 0, lineNumber = 0;
    size_t pos = 0;
    while (bytes && pos < length) {
        const void *nl = memchr(bytes + pos, '\n', length - pos);
        // A last line without a line feed ends at length. For "ab\ncd" the first line ends at 2,
        // the second runs from 3 to 5, and pos then becomes 6, which ends the loop.
        size_t end = nl ? static_cast<size_t>(static_cast<const uint8_t *>(nl) - bytes) : length;
        ++lineNumber;
        const char *line = reinterpret_cast<const char *>(bytes + pos);
        size_t n = end - pos;
        bool blank = n == 0 || line[0] == '#';
        NetAccount a;
        // A zero byte has to be refused here: sscanf stops at it, so whatever followed in the line
        // would go unnoticed.
        if (!blank && n < 256 && !memchr(line, 0, n) && Parse_Line(line, n, a)) {
            out.push_back(a);
            ++count;
        } else if (!blank) {
            mt7_log(MT7_LOG_ERROR, "accounts: line %d is not an entry; skipped", lineNumber);
        }
        pos = end + 1;
    }
    return count;
}

std::string Accounts_Format(const std::vector<NetAccount> &accounts)
{
    std::string text;
    for (const NetAccount &a : accounts) {
        text += a.ticket ? "ticket " : "user ";
        text += a.user + " " + Hex_Encode(a.salt, sizeof a.salt) + " " + std::to_string(a.iterations) + " " +
                Hex_Encode(a.storedKey, sizeof a.storedKey) + "\n";
    }
    return text;
}

// Unlike Accounts_Read, this returns false for a file that is not there, and does so without a log
// line.
bool Accounts_Load(const char *path, std::vector<NetAccount> &out)
{
    out.clear();
    std::string cause;
    struct stat st;
    if (stat(path, &st) != 0)
        return false;
    if (!Accounts_Read(path, out, cause)) {
        mt7_log(MT7_LOG_ERROR, "accounts: %s", cause.c_str());
        return false;
    }
    return true;
}

// A file that does not exist counts as an empty list and returns true, which lets Accounts_Store
// create the first one. Other failures return false with the reason in cause.
bool Accounts_Read(const char *path, std::vector<NetAccount> &out, std::string &cause)
{
    out.clear();
    FILE *f = fopen(path, "rb");
    if (!f) {
        if (errno == ENOENT)
            return true;
        cause = Failure(path, "cannot read");
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    // The size is tested before each append, so reading stops soon after the limit is passed. A
    // file of exactly 16 MiB is accepted; one more byte makes text too large and is refused below.
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= ACCOUNTS_FILE_MAX)
        text.append(buffer, n);
    const bool failed = ferror(f) != 0;
    // The reason is taken before fclose, which may change errno.
    if (failed)
        cause = Failure(path, "cannot read");
    fclose(f);
    if (failed)
        return false;
    if (text.size() > ACCOUNTS_FILE_MAX) {
        cause = std::string(path) + " is larger than " + std::to_string(ACCOUNTS_FILE_MAX >> 20) + " MiB";
        return false;
    }
    Accounts_Parse(reinterpret_cast<const uint8_t *>(text.data()), text.size(), out);
    return true;
}

// Writes a temporary file beside the target and renames it over the target, so a reader opens
// either the old list or the new one, whole. The data is synced before the rename; otherwise a
// crash could leave the new name on unwritten contents. This takes no lock itself: a caller that
// read the list first must hold Accounts_Lock over both steps, as Accounts_Store does.
bool Accounts_Save(const char *path, const std::vector<NetAccount> &accounts, std::string *cause)
{
    std::string why;
    std::string temp = std::string(path) + ".XXXXXX";
    int fd = mkostemp(&temp[0], O_CLOEXEC);   // mode 0600, a name no other writer has
    if (fd < 0) {
        why = Failure(temp.c_str(), "cannot create");
    } else {
        const std::string text = Accounts_Format(accounts);
        if (!Write_All(fd, text) || fsync(fd) != 0)
            why = Failure(temp.c_str(), "cannot write");
        // close can report a late write error; an earlier reason is kept.
        if (close(fd) != 0 && why.empty())
            why = Failure(temp.c_str(), "cannot write");
        if (why.empty() && rename(temp.c_str(), path) != 0)
            why = Failure(path, "cannot replace");
        if (!why.empty())
            unlink(temp.c_str());
        else if (!Sync_Folder_Of(path))
            why = Failure(path, "cannot sync the folder of");
    }
    if (!why.empty()) {
        mt7_log(MT7_LOG_ERROR, "accounts: %s", why.c_str());
        if (cause)
            *cause = why;
    }
    return why.empty();
}

// A user entry replaces the first user entry of the same name in place. Ticket entries are always
// appended, so one name can have several, and they neither replace nor are replaced by a user
// entry.
void Accounts_Put(std::vector<NetAccount> &accounts, const NetAccount &entry)
{
    for (NetAccount &a : accounts)
        if (!entry.ticket && !a.ticket && a.user == entry.user) {
            a = entry;
            return;
        }
    accounts.push_back(entry);
}

bool Accounts_Store(const char *path, const NetAccount &entry, std::string *cause)
{
    // The lock lives until the function returns. Were it released between read and save, two
    // writers could start from the same list and the later save would drop the other's entry.
    Accounts_Lock lock(path);
    std::string why = lock.Cause();
    std::vector<NetAccount> all;
    if (lock.Held() && Accounts_Read(path, all, why)) {
        Accounts_Put(all, entry);
        if (Accounts_Save(path, all, &why))
            return true;
    }
    if (cause)
        *cause = why;
    return false;
}

// Locks a separate ".lock" file, because each save replaces the accounts file by rename and a lock
// on that file would stay with the old one. After construction either Fd is open and locked, or Fd
// is -1 and Why holds the reason.
Accounts_Lock::Accounts_Lock(const char *path)
{
    const std::string name = std::string(path) + ".lock";
    Fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0) {
        Why = Failure(name.c_str(), "cannot open the lock");
        return;
    }
    const timespec pause = {0, LOCK_RETRY_NS};
    for (long waited = 0;; waited += LOCK_RETRY_NS) {
        // The non-blocking form returns at once when another writer has the lock, which is what
        // makes the time limit possible.
        if (flock(Fd, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            Why = Failure(name.c_str(), "cannot lock");
            break;
        }
        if (waited >= LOCK_WAIT_NS) {
            Why = "another writer held " + name + " for " + std::to_string(LOCK_WAIT_NS / 1000000000L) + " s";
            break;
        }
        nanosleep(&pause, nullptr);
    }
    close(Fd);
    Fd = -1;
}

Accounts_Lock::~Accounts_Lock()
{
    if (Fd >= 0)
        close(Fd);   // the lock goes with the descriptor
}

// The salt and count must be those of the user's entry, and the nonce the one Account_Check will
// be given, or the masks differ and the check fails.
bool Account_Proof(const char *user, const char *secret, const uint8_t *salt, uint32_t iterations,
                   const uint8_t *nonce, uint8_t *proof)
{
    if (!user || !secret || iterations < 1 || iterations > NF_MAX_ITERATIONS)
        return false;
    uint8_t clientKey[NF_KEY_HASH_BYTES], storedKey[NF_KEY_HASH_BYTES], mask[NF_KEY_HASH_BYTES];
    Client_Key(secret, salt, iterations, clientKey);
    Sha256(clientKey, sizeof clientKey, storedKey);
    Mask(storedKey, nonce, user, mask);
    for (int i = 0; i < NF_KEY_HASH_BYTES; ++i)
        proof[i] = clientKey[i] ^ mask[i];
    memset(clientKey, 0, sizeof clientKey);
    return true;
}

// XOR with the same mask undoes Account_Proof, so the right proof yields the client key, whose
// hash equals the stored key. clientKeyOut is filled even when the result is false; use it only
// after true.
bool Account_Check(const NetAccount &account, const uint8_t *nonce, const uint8_t *proof, uint8_t *clientKeyOut)
{
    uint8_t mask[NF_KEY_HASH_BYTES], clientKey[NF_KEY_HASH_BYTES], hash[NF_KEY_HASH_BYTES];
    Mask(account.storedKey, nonce, account.user.c_str(), mask);
    for (int i = 0; i < NF_KEY_HASH_BYTES; ++i)
        clientKey[i] = proof[i] ^ mask[i];
    Sha256(clientKey, sizeof clientKey, hash);
    // Differences are gathered over all bytes with no early exit, so the loop's length does not
    // show where the first mismatch is.
    uint8_t diff = 0;
    for (int i = 0; i < NF_KEY_HASH_BYTES; ++i)
        diff |= static_cast<uint8_t>(hash[i] ^ account.storedKey[i]);
    if (clientKeyOut)
        memcpy(clientKeyOut, clientKey, sizeof clientKey);
    memset(clientKey, 0, sizeof clientKey);
    return diff == 0;
}

// Lets a user move to a new salt and count without sending the secret: the new stored key is
// masked with a value that depends on the current client key and the nonce.
bool Account_Upgrade_Proof(const char *user, const char *secret, const uint8_t *salt, uint32_t iterations,
                           const uint8_t *newSalt, uint32_t newIterations, const uint8_t *nonce, uint8_t *masked)
{
    if (!user || !secret || iterations < 1 || iterations > NF_MAX_ITERATIONS || newIterations < 1 ||
        newIterations > NF_MAX_ITERATIONS)
        return false;
    uint8_t clientKey[NF_KEY_HASH_BYTES], newClientKey[NF_KEY_HASH_BYTES], mask[NF_KEY_HASH_BYTES];
    Client_Key(secret, salt, iterations, clientKey);
    Client_Key(secret, newSalt, newIterations, newClientKey);
    // masked holds the plain new stored key until the loop below applies the mask.
    Sha256(newClientKey, sizeof newClientKey, masked);
    Upgrade_Mask(clientKey, nonce, mask);
    for (int i = 0; i < NF_KEY_HASH_BYTES; ++i)
        masked[i] ^= mask[i];
    memset(clientKey, 0, sizeof clientKey);
    memset(newClientKey, 0, sizeof newClientKey);
    return true;
}

// Takes the client key that Account_Check recovered and removes the mask. Nothing here can detect
// a wrong key or nonce; the result is then just a different 32 bytes.
void Account_Upgrade_Key(const uint8_t *clientKey, const uint8_t *nonce, const uint8_t *masked, uint8_t *storedKey)
{
    uint8_t mask[NF_KEY_HASH_BYTES];
    Upgrade_Mask(clientKey, nonce, mask);
    for (int i = 0; i < NF_KEY_HASH_BYTES; ++i)
        storedKey[i] = masked[i] ^ mask[i];
}

std::string Hex_Encode(const uint8_t *bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// Accepts exactly 2 * n lower-case digits, the form Hex_Encode writes; capitals are refused. On
// false, out may already hold the bytes decoded before the bad digit.
bool Hex_Decode(const char *text, size_t textLength, uint8_t *out, size_t n)
{
    if (!text || textLength != 2 * n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        int v = 0;
        for (int j = 0; j < 2; ++j) {
            char c = text[2 * i + j];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                return false;
            // The high digit comes first: "1f" gives 1, then 1 * 16 + 15 = 31.
            v = v * 16 + d;
        }
        out[i] = static_cast<uint8_t>(v);
    }
    return true;
}
