// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// libpulse, loaded when sound is first needed instead of at start-up.
//
// libpulse with what it links (libsndfile and its codecs) maps about 1.7 MiB and costs about
// 2 ms of dynamic linking. Linked normally, every start pays both before main() runs, even when
// the program never makes a sound. The program defines the few libpulse functions it calls here;
// each one looks up the library's own function once and forwards to it. A libpulse function the
// audio output starts to call needs a line here: the link fails until it has one.

#include "platform/audio/PulseLibrary.h"

#include <cstdio>
#include <dlfcn.h>
#include <pulse/pulseaudio.h>

namespace {

constexpr const char* LibraryName = "libpulse.so.0";

void* library()
{
    static void* const handle = [] {
        void* loaded = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!loaded)
            std::fprintf(stderr, "zelvane: no sound: %s\n", dlerror());
        return loaded;
    }();
    return handle;
}

/// The library's own function of this name, looked up once.
template<typename Function> Function* real(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(library(), name));
}

} // namespace

bool PulseLibraryLoaded()
{
    return library() != nullptr;
}

bool PulseLibraryMapped()
{
    // RTLD_NOLOAD only looks: it never loads the library.
    void* handle = dlopen(LibraryName, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Called only once PulseLibraryLoaded() has said yes.
#define ZELVANE_PULSE_FORWARD(result, name, parameters, arguments)                                 \
    extern "C" result name parameters                                                              \
    {                                                                                              \
        static const auto function = real<decltype(name)>(#name);                                  \
        return function arguments;                                                                 \
    }

ZELVANE_PULSE_FORWARD(pa_mainloop*, pa_mainloop_new, (void), ())
ZELVANE_PULSE_FORWARD(void, pa_mainloop_free, (pa_mainloop * m), (m))
ZELVANE_PULSE_FORWARD(pa_mainloop_api*, pa_mainloop_get_api, (pa_mainloop * m), (m))
ZELVANE_PULSE_FORWARD(
    int, pa_mainloop_iterate, (pa_mainloop * m, int block, int* retval), (m, block, retval))

ZELVANE_PULSE_FORWARD(
    pa_context*, pa_context_new, (pa_mainloop_api * api, const char* name), (api, name))
ZELVANE_PULSE_FORWARD(void, pa_context_unref, (pa_context * c), (c))
ZELVANE_PULSE_FORWARD(int, pa_context_connect,
    (pa_context * c, const char* server, pa_context_flags_t flags, const pa_spawn_api* api),
    (c, server, flags, api))
ZELVANE_PULSE_FORWARD(void, pa_context_disconnect, (pa_context * c), (c))
ZELVANE_PULSE_FORWARD(pa_context_state_t, pa_context_get_state, (const pa_context* c), (c))
ZELVANE_PULSE_FORWARD(void, pa_context_set_state_callback,
    (pa_context * c, pa_context_notify_cb_t cb, void* userdata), (c, cb, userdata))
ZELVANE_PULSE_FORWARD(pa_time_event*, pa_context_rttime_new,
    (const pa_context* c, pa_usec_t usec, pa_time_event_cb_t cb, void* userdata),
    (c, usec, cb, userdata))
ZELVANE_PULSE_FORWARD(void, pa_context_rttime_restart,
    (const pa_context* c, pa_time_event* e, pa_usec_t usec), (c, e, usec))

ZELVANE_PULSE_FORWARD(pa_stream*, pa_stream_new_with_proplist,
    (pa_context * c, const char* name, const pa_sample_spec* ss, const pa_channel_map* map,
        pa_proplist* p),
    (c, name, ss, map, p))
ZELVANE_PULSE_FORWARD(void, pa_stream_unref, (pa_stream * s), (s))
ZELVANE_PULSE_FORWARD(int, pa_stream_connect_playback,
    (pa_stream * s, const char* dev, const pa_buffer_attr* attr, pa_stream_flags_t flags,
        const pa_cvolume* volume, pa_stream* sync_stream),
    (s, dev, attr, flags, volume, sync_stream))
ZELVANE_PULSE_FORWARD(int, pa_stream_disconnect, (pa_stream * s), (s))
ZELVANE_PULSE_FORWARD(pa_stream_state_t, pa_stream_get_state, (const pa_stream* s), (s))
ZELVANE_PULSE_FORWARD(void, pa_stream_set_state_callback,
    (pa_stream * s, pa_stream_notify_cb_t cb, void* userdata), (s, cb, userdata))
ZELVANE_PULSE_FORWARD(void, pa_stream_set_write_callback,
    (pa_stream * s, pa_stream_request_cb_t cb, void* userdata), (s, cb, userdata))
ZELVANE_PULSE_FORWARD(void, pa_stream_set_underflow_callback,
    (pa_stream * s, pa_stream_notify_cb_t cb, void* userdata), (s, cb, userdata))
ZELVANE_PULSE_FORWARD(
    int, pa_stream_begin_write, (pa_stream * s, void** data, size_t* nbytes), (s, data, nbytes))
ZELVANE_PULSE_FORWARD(int, pa_stream_write,
    (pa_stream * s, const void* data, size_t nbytes, pa_free_cb_t free_cb, int64_t offset,
        pa_seek_mode_t seek),
    (s, data, nbytes, free_cb, offset, seek))
ZELVANE_PULSE_FORWARD(const pa_timing_info*, pa_stream_get_timing_info, (pa_stream * s), (s))
ZELVANE_PULSE_FORWARD(pa_operation*, pa_stream_update_timing_info,
    (pa_stream * s, pa_stream_success_cb_t cb, void* userdata), (s, cb, userdata))
ZELVANE_PULSE_FORWARD(void, pa_operation_unref, (pa_operation * o), (o))

ZELVANE_PULSE_FORWARD(pa_proplist*, pa_proplist_new, (void), ())
ZELVANE_PULSE_FORWARD(void, pa_proplist_free, (pa_proplist * p), (p))
ZELVANE_PULSE_FORWARD(
    int, pa_proplist_sets, (pa_proplist * p, const char* key, const char* value), (p, key, value))

ZELVANE_PULSE_FORWARD(
    size_t, pa_usec_to_bytes, (pa_usec_t t, const pa_sample_spec* format), (t, format))
ZELVANE_PULSE_FORWARD(pa_usec_t, pa_rtclock_now, (void), ())
ZELVANE_PULSE_FORWARD(struct timeval*, pa_gettimeofday, (struct timeval * tv), (tv))
ZELVANE_PULSE_FORWARD(struct timeval*, pa_timeval_add, (struct timeval * tv, pa_usec_t v), (tv, v))
ZELVANE_PULSE_FORWARD(pa_usec_t, pa_timeval_age, (const struct timeval* tv), (tv))
