/*
 * Takes SIGTERM over for the life of one object; the handler only raises a flag, which Received
 * reads.
 */
#include "gameobjs/world/term_signal.h"

#include <cstring>

namespace {

volatile sig_atomic_t g_term_received = 0;

void On_Term(int)
{
    g_term_received = 1;
}

}   // namespace

Term_Signal_Watch::Term_Signal_Watch()
{
    // Cleared before the handler goes in, so that a TERM arriving right after is not lost.
    g_term_received = 0;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = On_Term;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed = sigaction(SIGTERM, &action, &earlier) == 0;
}

Term_Signal_Watch::~Term_Signal_Watch()
{
    if (installed)
        sigaction(SIGTERM, &earlier, nullptr);
}

bool Term_Signal_Watch::Received()
{
    return g_term_received != 0;
}
