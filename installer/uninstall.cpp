/*
 * Each entry point hands its name and a fixed line number to one printing helper; no state is kept
 * between calls.
 */
#include "installer/uninstall.h"

#include <cstdio>

namespace {
// Where the announcement says the stubs stand.
const char kStubSource[] = "../installer/stubs";
enum { kOpenLine = 8, kAppendLine = 14, kCloseLine = 20 };

int Announce(const char *name, int line)
{
    return std::fprintf(stderr, "vesk-win32: %s stubbed at %s:%d\n", name, kStubSource, line);
}
}  // namespace

extern "C" {

int uninstall_open(void)
{
    Announce("uninstall_open", kOpenLine);
    return 0;
}

int uninstall_append(void)
{
    Announce("uninstall_append", kAppendLine);
    return 0;
}

// Passes on fprintf's count of characters, where the other two return 0.
int uninstall_close(void) { return Announce("uninstall_close", kCloseLine); }

}
