// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The entry of one libFuzzer program; ZELVANE_FUZZ_TARGET names the target it runs.

#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

void FuzzTargets::FuzzFailure(const QString& what)
{
    std::fprintf(stderr, "fuzz rule broken: %s\n", what.toUtf8().left(4000).constData());
    std::abort();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The alarm store reads date-time text in the system locale: the same one on every machine.
    setenv("LC_ALL", "C", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZELVANE_FUZZ_TARGET(data, size);
    return 0;
}
