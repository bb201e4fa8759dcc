// The checks of the fuzz targets: a failed one stops the run with its line,
// as a crash that the fuzzer keeps and reports.
#pragma once

#include <cstdio>
#include <cstdlib>

#define Check(ok)                                                        \
  ((ok) ? (void)0                                                        \
        : (std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #ok), \
           std::abort()))
