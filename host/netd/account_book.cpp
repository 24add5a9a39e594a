/*
 * Serves account lookups from a vector, with two hash tables that map a user name to a position in
 * it. Find first calls Refresh, which reloads the vector when the file's stamp differs from the
 * one held. Put, Replace and Remove_Ticket each pass a small edit to Change, which applies it to a
 * fresh read of the file under the lock and saves it. Whatever alters the vector has to be
 * followed by Index, since the tables hold positions.
 */
#include "host/netd/account_book.h"

#include <sys/stat.h>

#include <cstring>

#include "host/mt7_log.h"

// The inode shows a file replaced by another, and the change time shows a rewrite that kept size
// and modification time.
bool Account_Book::File_Stamp::operator==(const File_Stamp &o) const
{
    return present == o.present && device == o.device && inode == o.inode && size == o.size &&
           modifiedSec == o.modifiedSec && modifiedNsec == o.modifiedNsec && changedSec == o.changedSec &&
           changedNsec == o.changedNsec;
}

void Account_Book::Open(const std::string &path, const std::vector<NetAccount> &accounts)
{
    Path = path;
    Entries = path.empty() ? accounts : std::vector<NetAccount>();
    Stamp = File_Stamp();
    if (!Path.empty()) {
        // The stamp is taken before the load, so a write that lands between the two makes the next
        // Refresh read again.
        Stamp = Stamp_Now();
        Accounts_Load(Path.c_str(), Entries);
    }
    Index();
}

Account_Book::File_Stamp Account_Book::Stamp_Now() const
{
    File_Stamp s;
    struct stat st;
    // A missing file gives the default stamp, so it stays equal to itself until the file appears.
    if (stat(Path.c_str(), &st) != 0)
        return s;
    s.present = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedSec = static_cast<long>(st.st_mtim.tv_sec);
    s.modifiedNsec = st.st_mtim.tv_nsec;
    s.changedSec = static_cast<long>(st.st_ctim.tv_sec);
    s.changedNsec = st.st_ctim.tv_nsec;
    return s;
}

// The file changed under the server: its entries replace those held.
void Account_Book::Refresh()
{
    if (Path.empty())
        return;
    File_Stamp now = Stamp_Now();
    if (now == Stamp)
        return;
    Stamp = now;
    Accounts_Load(Path.c_str(), Entries);
    Index();
}

bool Account_Book::Change(const std::function<bool(std::vector<NetAccount> &)> &change)
{
    if (Path.empty()) {
        const bool changed = change(Entries);
        Index();
        return changed;
    }
    Accounts_Lock lock(Path.c_str());
    std::string cause = lock.Cause();
    std::vector<NetAccount> now;
    if (lock.Held()) {
        const File_Stamp read = Stamp_Now();   // no writer that locks changes the file until the lock goes
        if (Accounts_Read(Path.c_str(), now, cause)) {
            // The book holds what the file holds, changed or not.
            Entries = now;
            Stamp = read;
            Index();
            // The edit works on the copy, so a refused edit or a failed save leaves Entries as the
            // file was read.
            if (!change(now))
                return false;
            if (Accounts_Save(Path.c_str(), now, &cause)) {
                Entries.swap(now);
                // Stamping the file again after the save keeps the next Refresh from reloading the
                // book's own write.
                Stamp = Stamp_Now();
                Index();
                return true;
            }
        }
    }
    mt7_log(MT7_LOG_ERROR, "mt7netd: an account change not written: %s", cause.c_str());
    return false;
}

void Account_Book::Index()
{
    Passwords.clear();
    Tickets.clear();
    for (size_t i = 0; i < Entries.size(); ++i) {
        auto &table = Entries[i].ticket ? Tickets : Passwords;
        // emplace does not overwrite: with tickets at 1 and 4, the user is found at 1.
        table.emplace(Entries[i].user, i);   // the first one stays
    }
}

bool Account_Book::Find(const std::string &user, bool ticket, NetAccount &out)
{
    Refresh();
    const auto &table = ticket ? Tickets : Passwords;
    auto it = table.find(user);
    if (it == table.end())
        return false;
    out = Entries[it->second];
    return true;
}

bool Account_Book::Put(const NetAccount &entry)
{
    return Change([&](std::vector<NetAccount> &entries) {
        Accounts_Put(entries, entry);
        // The edit itself cannot refuse, so with a file a false from Put means that locking,
        // reading or saving failed.
        return true;
    });
}

bool Account_Book::Replace(const NetAccount &was, const NetAccount &entry)
{
    return Change([&](std::vector<NetAccount> &entries) {
        for (NetAccount &a : entries)
            if (!a.ticket && a.user == was.user && a.iterations == was.iterations &&
                memcmp(a.salt, was.salt, NF_SALT_BYTES) == 0 &&
                memcmp(a.storedKey, was.storedKey, NF_KEY_HASH_BYTES) == 0) {
                a = entry;
                return true;
            }
        return false;
    });
}

bool Account_Book::Remove_Ticket(const NetAccount &ticket)
{
    return Change([&](std::vector<NetAccount> &entries) {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->ticket && it->user == ticket.user &&
                memcmp(it->storedKey, ticket.storedKey, NF_KEY_HASH_BYTES) == 0) {
                // The erase invalidates the iterator, so the loop has to be left at once. A ticket
                // already gone gives false and no save.
                entries.erase(it);
                return true;
            }
        return false;
    });
}
