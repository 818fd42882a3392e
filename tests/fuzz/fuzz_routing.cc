/*
 * Makes FuzzRouting the fuzz target here; its failed checks abort the process.
 */
#include "tests/fuzz/fuzz_targets.h"

FUZZ_TARGET_MAIN(FuzzRouting)
