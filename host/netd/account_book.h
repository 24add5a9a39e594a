// Account_Book: the server's accounts, held in memory and found by name, so
// that a login costs the same whatever their number. With a file, each
// change the server makes (a ticket used, an entry upgraded) is written
// through to it at once, under the file's lock (Accounts_Lock): the file is
// read again there and the change made to what it holds, so that what
// other writers put in meanwhile (mt7netd's --add-user and --launch-file,
// another server on the same file) stays. Between changes the file is read
// again only when something else has changed it, which one stat at each
// lookup notices. One thread.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/net/accounts.h"

class Account_Book {
public:
    // The entries of the file at path, or, without a path, those given.
    void Open(const std::string &path, const std::vector<NetAccount> &accounts);
    // The user's password entry, or his first ticket.
    bool Find(const std::string &user, bool ticket, NetAccount &out);
    // A password entry replaces the user's own; a ticket is added.
    bool Put(const NetAccount &entry);
    // The user's password entry becomes `entry` if it is still `was`: a
    // password set anew since `was` was read stays.
    bool Replace(const NetAccount &was, const NetAccount &entry);
    // Takes out the ticket of that user with that key.
    bool Remove_Ticket(const NetAccount &ticket);
    size_t Size() const { return Entries.size(); }
    // The entry at index i (below Size), in the file's order.
    const NetAccount &Entry(size_t i) const { return Entries[i]; }

private:
    struct File_Stamp {
        bool present = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
        bool operator==(const File_Stamp &o) const;
    };
    File_Stamp Stamp_Now() const;
    void Refresh();
    // The change made to the entries as they are now, and written when it
    // says it changed them; false when it did not or the file failed.
    bool Change(const std::function<bool(std::vector<NetAccount> &)> &change);
    void Index();

    std::string Path;
    File_Stamp Stamp;
    std::vector<NetAccount> Entries;                              // in the file's order
    std::unordered_map<std::string, size_t> Passwords, Tickets;   // a user's entry, his first ticket
};
