#include "host/netd/account_book.h"

#include <sys/stat.h>

#include <cstring>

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
        Stamp = Stamp_Now();
        Accounts_Load(Path.c_str(), Entries);
    }
    Index();
}

Account_Book::File_Stamp Account_Book::Stamp_Now() const
{
    File_Stamp s;
    struct stat st;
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

bool Account_Book::Write()
{
    if (Path.empty())
        return true;
    bool ok = Accounts_Save(Path.c_str(), Entries);
    Stamp = Stamp_Now();
    return ok;
}

void Account_Book::Index()
{
    Passwords.clear();
    Tickets.clear();
    for (size_t i = 0; i < Entries.size(); ++i) {
        auto &table = Entries[i].ticket ? Tickets : Passwords;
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
    Refresh();
    auto it = Passwords.find(entry.user);
    if (!entry.ticket && it != Passwords.end()) {
        Entries[it->second] = entry;
    } else {
        Entries.push_back(entry);
        (entry.ticket ? Tickets : Passwords).emplace(entry.user, Entries.size() - 1);
    }
    return Write();
}

bool Account_Book::Remove_Ticket(const NetAccount &ticket)
{
    Refresh();
    for (auto it = Entries.begin(); it != Entries.end(); ++it)
        if (it->ticket && it->user == ticket.user && memcmp(it->storedKey, ticket.storedKey, NF_KEY_HASH_BYTES) == 0) {
            Entries.erase(it);
            Index();
            return Write();
        }
    return false;
}
