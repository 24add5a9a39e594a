// Assertions for broken internal invariants: the message names the
// condition and the source unit, then the program ends. Bad input from files
// or packets never reaches an assertion; it takes the caller's error path.
#pragma once

[[noreturn]] void mt7_assert_fail(const char *condition, const char *unit, int line);

#define MT7_ASSERT(cond, unit) \
    ((cond) ? (void)0 : mt7_assert_fail(#cond, (unit), __LINE__))
// The same with a message of its own in place of the condition's text.
#define MT7_ASSERT_MSG(cond, unit, message) \
    ((cond) ? (void)0 : mt7_assert_fail((message), (unit), __LINE__))
