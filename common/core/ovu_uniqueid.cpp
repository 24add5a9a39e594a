/*
 * Hands out ids by atomically decrementing one counter from zero.
 */
#include "common/core/ovu_uniqueid.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_lastId{0};
}

uint32_t ovu_UniqueId() { return --g_lastId; }
