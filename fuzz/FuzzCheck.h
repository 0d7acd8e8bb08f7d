#pragma once

#include <cstdio>
#include <cstdlib>

// A property that the input broke: said, then the process aborts, so that
// libFuzzer keeps the input as a crash and a replay fails.
#define FUZZ_CHECK(condition)                                                                          \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);    \
            std::abort();                                                                              \
        }                                                                                              \
    } while (0)
