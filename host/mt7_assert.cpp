/*
 * Prints the failed condition with its unit and line, then stops the program.
 */
#include "host/mt7_assert.h"
#include "host/mt7_log.h"

#include <cstdio>
#include <cstdlib>

void mt7_assert_fail(const char *condition, const char *unit, int line)
{
    fprintf(stderr, "Assertion failed: %s, unit %s, line %d\n", condition, unit, line);
    // abort need not flush open streams.
    fflush(nullptr);
    abort();
}
