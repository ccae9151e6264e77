// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// A preloaded library that makes every fsync() and fdatasync() wait ZELVANE_FSYNC_DELAY_MS
// milliseconds before the real flush, so that a save on a fast disk takes as long as on a slow
// one (a USB stick, a network folder):
//
//     LD_PRELOAD=libzelvane_slow_fsync.so ZELVANE_FSYNC_DELAY_MS=20 zelvane
//
// With ZELVANE_FSYNC_COUNT naming a file, the calls are counted and the counts written there
// when the program ends: "fsync N" and "fdatasync N", a line each.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef int (*SyncCall)(int);

static SyncCall realFsync;
static SyncCall realFdatasync;
static long delayNs;
static const char* countFile;
static atomic_long fsyncCalls;
static atomic_long fdatasyncCalls;
static pthread_once_t setUpOnce = PTHREAD_ONCE_INIT;

static SyncCall nextDefinition(const char* name)
{
    // dlsym gives an object pointer; POSIX has it hold the function's address.
    void* found = dlsym(RTLD_NEXT, name);
    SyncCall call;
    memcpy(&call, &found, sizeof call);
    return call;
}

/// Once, at the first call or at load, whichever comes first (another library's constructor may
/// flush before this one's has run).
static void setUp(void)
{
    realFsync = nextDefinition("fsync");
    realFdatasync = nextDefinition("fdatasync");
    const char* delay = getenv("ZELVANE_FSYNC_DELAY_MS");
    if (delay) {
        const double ms = strtod(delay, NULL);
        delayNs = ms > 0 ? (long)(ms * 1e6) : 0;
    }
    countFile = getenv("ZELVANE_FSYNC_COUNT");
}

__attribute__((constructor)) static void load(void)
{
    pthread_once(&setUpOnce, setUp);
}

__attribute__((destructor)) static void writeCounts(void)
{
    if (!countFile)
        return;
    FILE* out = fopen(countFile, "w");
    if (!out)
        return;
    fprintf(
        out, "fsync %ld\nfdatasync %ld\n", atomic_load(&fsyncCalls), atomic_load(&fdatasyncCalls));
    fclose(out);
}

/// Sleeps the whole delay, also across signals; keeps errno as the caller had it.
static void delayFlush(void)
{
    pthread_once(&setUpOnce, setUp);
    if (delayNs <= 0)
        return;
    const int saved = errno;
    struct timespec left = { delayNs / 1000000000L, delayNs % 1000000000L };
    while (nanosleep(&left, &left) != 0 && errno == EINTR) { }
    errno = saved;
}

int fsync(int fd)
{
    atomic_fetch_add(&fsyncCalls, 1);
    delayFlush();
    return realFsync ? realFsync(fd) : (errno = ENOSYS, -1);
}

int fdatasync(int fd)
{
    atomic_fetch_add(&fdatasyncCalls, 1);
    delayFlush();
    return realFdatasync ? realFdatasync(fd) : (errno = ENOSYS, -1);
}
