// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/pulse_output.h"

#include <dlfcn.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <vector>

namespace ui::qt {

namespace {

// The library is opened when music is first played, as FluidSynth is (see music.cpp).
#define DRUVEN_PULSE_FUNCTIONS(X)                                                                        \
    X(pa_threaded_mainloop_new) X(pa_threaded_mainloop_free) X(pa_threaded_mainloop_start)              \
    X(pa_threaded_mainloop_stop) X(pa_threaded_mainloop_lock) X(pa_threaded_mainloop_unlock)            \
    X(pa_threaded_mainloop_wait) X(pa_threaded_mainloop_signal) X(pa_threaded_mainloop_get_api)         \
    X(pa_context_new) X(pa_context_unref) X(pa_context_connect) X(pa_context_disconnect)                \
    X(pa_context_get_state) X(pa_context_set_state_callback) X(pa_stream_new) X(pa_stream_unref)        \
    X(pa_stream_connect_playback) X(pa_stream_disconnect) X(pa_stream_get_state)                        \
    X(pa_stream_set_state_callback) X(pa_stream_set_write_callback) X(pa_stream_begin_write)            \
    X(pa_stream_write) X(pa_stream_flush) X(pa_operation_unref)

// Holds one pointer per listed function, under the library's own name and with the type its header
// declares, so a call through pa() is checked like a direct one. The pointers may be used only
// when loaded is true.
struct Pulse {
#define X(f) decltype(&::f) f = nullptr;
    DRUVEN_PULSE_FUNCTIONS(X)
#undef X
    bool loaded = false;
};

Pulse loadPulse() {
    Pulse api;
    void* lib = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return api;
    bool all = true;
// A single missing symbol leaves loaded false, however many others were found. The library stays
// open because the pointers lead into it.
#define X(f)                                                      \
    api.f = reinterpret_cast<decltype(&::f)>(::dlsym(lib, #f)); \
    all = all && api.f;
    DRUVEN_PULSE_FUNCTIONS(X)
#undef X
    api.loaded = all;
    return api;
}

const Pulse& pa() {
    // Loaded on the first call and kept; a failed load is kept too and not tried again.
    static const Pulse api = loadPulse();
    return api;
}

constexpr int kFrameBytes = 2 * int(sizeof(float));
constexpr int kInHandMs = 250, kRefillMs = 100;

}  // namespace

std::unique_ptr<PulseOutput> PulseOutput::open(int sampleRate, Render render) {
    if (!pa().loaded) return nullptr;
    std::unique_ptr<PulseOutput> out(new PulseOutput(sampleRate, std::move(render)));
    // connect() returns early without cleaning up: the destructor, run here as out goes, releases
    // whatever was already made.
    if (!out->connect()) return nullptr;
    return out;
}

bool PulseOutput::connect() {
    loop_ = pa().pa_threaded_mainloop_new();
    if (!loop_) return false;
    context_ = pa().pa_context_new(pa().pa_threaded_mainloop_get_api(loop_), "DRUVEN2002");
    if (!context_) return false;
    pa().pa_context_set_state_callback(context_, &PulseOutput::onContext, this);
    if (pa().pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    // Locked before the thread starts, so no state change can slip in between reading the state
    // and waiting for the next one.
    pa().pa_threaded_mainloop_lock(loop_);
    if (pa().pa_threaded_mainloop_start(loop_) < 0) {
        pa().pa_threaded_mainloop_unlock(loop_);
        return false;
    }
    pa_context_state_t cs;
    // The wait gives up the lock while it sleeps and is woken by onContext; a failed or ended
    // connection leaves the loop as well.
    while ((cs = pa().pa_context_get_state(context_)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(cs))
        pa().pa_threaded_mainloop_wait(loop_);
    bool ok = cs == PA_CONTEXT_READY;
    if (ok) {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, uint32_t(rate_), 2};
        stream_ = pa().pa_stream_new(context_, "music", &format, nullptr);
        ok = stream_ != nullptr;
    }
    if (ok) {
        // Whole frames are counted before they become bytes: at 44100 Hz, 250 ms is 11025 frames,
        // or 88200 bytes, and 100 ms is 35280.
        const auto bytes = [&](int ms) { return uint32_t(rate_ * ms / 1000 * kFrameBytes); };
        pa_buffer_attr attr{};
        // The largest value leaves the choice to the server, here and for the two fields below.
        attr.maxlength = uint32_t(-1);
        attr.tlength = bytes(kInHandMs);
        attr.prebuf = uint32_t(-1);
        attr.minreq = bytes(kRefillMs);
        attr.fragsize = uint32_t(-1);
        // Both callbacks are in place before connecting, so render_ can be called before open()
        // has returned.
        pa().pa_stream_set_state_callback(stream_, &PulseOutput::onStream, this);
        pa().pa_stream_set_write_callback(stream_, &PulseOutput::onWrite, this);
        ok = pa().pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) >= 0;
    }
    if (ok) {
        pa_stream_state_t ss;
        while ((ss = pa().pa_stream_get_state(stream_)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(ss))
            pa().pa_threaded_mainloop_wait(loop_);
        ok = ss == PA_STREAM_READY;
    }
    pa().pa_threaded_mainloop_unlock(loop_);
    return ok;
}

PulseOutput::~PulseOutput() {
    if (loop_) pa().pa_threaded_mainloop_lock(loop_);
    if (stream_) {
        // Callbacks go first, since disconnecting changes the state and would otherwise call back
        // into an object being destroyed.
        pa().pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa().pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa().pa_stream_disconnect(stream_);
        pa().pa_stream_unref(stream_);
    }
    if (context_) {
        pa().pa_context_set_state_callback(context_, nullptr, nullptr);
        pa().pa_context_disconnect(context_);
        pa().pa_context_unref(context_);
    }
    if (loop_) {
        // Stopping waits for the loop's thread, which may need the lock to finish; holding it here
        // would deadlock.
        pa().pa_threaded_mainloop_unlock(loop_);
        pa().pa_threaded_mainloop_stop(loop_);
        pa().pa_threaded_mainloop_free(loop_);
    }
}

void PulseOutput::lock() { pa().pa_threaded_mainloop_lock(loop_); }
void PulseOutput::unlock() { pa().pa_threaded_mainloop_unlock(loop_); }

void PulseOutput::flush() {
    // Nobody waits for the outcome: dropping the reference does not cancel the request.
    if (pa_operation* op = pa().pa_stream_flush(stream_, nullptr, nullptr)) pa().pa_operation_unref(op);
}

void PulseOutput::onContext(pa_context*, void* self) {
    pa().pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

void PulseOutput::onStream(pa_stream*, void* self) {
    pa().pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

// Runs with the loop's lock held, which is how lock() keeps render_ from being called.
void PulseOutput::onWrite(pa_stream* s, size_t bytes, void* self) {
    auto* out = static_cast<PulseOutput*>(self);
    std::vector<float> left, right;
    while (bytes >= size_t(kFrameBytes)) {
        void* data = nullptr;
        size_t n = bytes;
        if (pa().pa_stream_begin_write(s, &data, &n) < 0 || !data) return;
        // The buffer may be smaller or larger than asked for. With 35280 bytes wanted and room for
        // 16000, this pass writes 2000 frames and the loop goes on with 19280.
        const int frames = int(std::min(n, bytes) / kFrameBytes);
        // Without a whole frame bytes would never shrink, and the loop would not end.
        if (frames == 0) return;
        // Cleared on each pass, so whatever render_ leaves untouched is silence.
        left.assign(size_t(frames), 0.0f);
        right.assign(size_t(frames), 0.0f);
        out->render_(left.data(), right.data(), frames);
        auto* f = static_cast<float*>(data);
        for (int i = 0; i < frames; ++i) {
            f[2 * i] = left[size_t(i)];
            f[2 * i + 1] = right[size_t(i)];
        }
        // No free function is given, as the memory came from pa_stream_begin_write and belongs to
        // the library.
        pa().pa_stream_write(s, data, size_t(frames) * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
        bytes -= size_t(frames) * kFrameBytes;
    }
}

}  // namespace ui::qt
