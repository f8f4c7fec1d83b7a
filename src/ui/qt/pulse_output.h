// SPDX-License-Identifier: GPL-3.0-or-later
// The music's way to a PulseAudio sound server (or PipeWire's, which speaks the same): one stream
// with a quarter of a second of sound in hand, refilled a tenth of a second at a time, so that the
// game and the server wake up about ten times a second while music plays. What is in hand is
// dropped when the track changes, so a new track is heard at once.
#pragma once

#include <functional>
#include <memory>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace ui::qt {

class PulseOutput {
public:
    // Makes the next frames of sound, left and right; called on the stream's own thread.
    using Render = std::function<void(float* left, float* right, int frames)>;

    // Connects to the user's sound server (never starting one); nothing where there is no server
    // or no PulseAudio library.
    static std::unique_ptr<PulseOutput> open(int sampleRate, Render render);
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // While locked, nothing is rendered (the stream's thread waits).
    void lock();
    void unlock();
    // Drops the sound not yet heard; to be called while locked.
    void flush();

private:
    PulseOutput(int sampleRate, Render render) : rate_(sampleRate), render_(std::move(render)) {}
    bool connect();
    static void onContext(pa_context* c, void* self);
    static void onStream(pa_stream* s, void* self);
    static void onWrite(pa_stream* s, size_t bytes, void* self);

    int rate_;
    Render render_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
};

}  // namespace ui::qt
