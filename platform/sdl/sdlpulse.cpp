// The window's own PulseAudio stream (libpulse's threaded main loop): the
// server asks for a few milliseconds at a time as it plays, and each push
// of the machine's sound writes what the server has room for at once
// (pulse_kick), so what waits is mostly in the server's short buffer, which
// its real-time thread plays from, rather than in a ring of ours. The
// stream's thread runs at the time-critical priority SDL gives its own
// audio threads.
#include "platform/sdl/sdlpulse.h"

#if defined(QUIN_PULSE)
#include <SDL.h>
#include <pulse/pulseaudio.h>

#include <vector>

struct pulsedev {
  pa_threaded_mainloop *loop = nullptr;
  pa_context *context = nullptr;
  pa_stream *stream = nullptr;
  pulsefill fill = nullptr;
  pulsedry dry = nullptr;
  bool raised = false;  // the stream's thread has its priority
  int rate = 0, bufferms = 0;
  std::vector<int16_t> buf;
};

// As much as the server has room for, of what fill gives (under the loop's lock).
static void writeout(pulsedev *d, size_t bytes) {
  size_t frames = bytes / 4;
  if (!frames || !d->fill) return;
  d->buf.resize(frames * 2);
  size_t n = d->fill(d->buf.data(), frames);
  if (n) pa_stream_write(d->stream, d->buf.data(), n * 4, nullptr, 0, PA_SEEK_RELATIVE);
}

static void onwrite(pa_stream *, size_t bytes, void *u) {
  pulsedev *d = (pulsedev *)u;
  if (!d->raised) {  // the first call on the stream's thread (the server asks at once)
    d->raised = true;
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
  }
  writeout(d, bytes);
}

static void onunderflow(pa_stream *, void *u) {
  pulsedev *d = (pulsedev *)u;
  if (d->fill && d->dry) d->dry();
}

static void onstate(void *u) { pa_threaded_mainloop_signal(((pulsedev *)u)->loop, 0); }
static void oncontext(pa_context *, void *u) { onstate(u); }
static void onstream(pa_stream *, void *u) { onstate(u); }

void pulse_detach(pulsedev *d) {
  if (!d || !d->loop) return;
  pa_threaded_mainloop_lock(d->loop);
  d->fill = nullptr;
  pa_threaded_mainloop_unlock(d->loop);
}

// What the server is asked to hold: about bufferms in all, asked for 2 ms
// at a time (its sink's own latency comes out of that).
static pa_buffer_attr attrs(const pulsedev *d) {
  uint32_t ms = (uint32_t)d->rate / 1000 * 4;  // bytes a millisecond, whole frames
  pa_buffer_attr attr;
  attr.maxlength = (uint32_t)-1;
  attr.tlength = ms * (uint32_t)d->bufferms;
  attr.prebuf = (uint32_t)-1;  // the whole buffer before it plays
  attr.minreq = ms * 2;
  attr.fragsize = (uint32_t)-1;
  return attr;
}

void pulse_close(pulsedev *d) {
  if (!d) return;
  if (d->loop) {
    pa_threaded_mainloop_lock(d->loop);
    if (d->stream) {
      pa_stream_set_write_callback(d->stream, nullptr, nullptr);
      pa_stream_set_underflow_callback(d->stream, nullptr, nullptr);
      pa_stream_set_state_callback(d->stream, nullptr, nullptr);
      pa_stream_disconnect(d->stream);
      pa_stream_unref(d->stream);
    }
    if (d->context) {
      pa_context_set_state_callback(d->context, nullptr, nullptr);
      pa_context_disconnect(d->context);
      pa_context_unref(d->context);
    }
    pa_threaded_mainloop_unlock(d->loop);
    pa_threaded_mainloop_stop(d->loop);
    pa_threaded_mainloop_free(d->loop);
  }
  delete d;
}

pulsedev *pulse_open(int rate, int bufferms, pulsefill fill, pulsedry dry) {
  pulsedev *d = new pulsedev;
  d->fill = fill;
  d->dry = dry;
  d->loop = pa_threaded_mainloop_new();
  if (!d->loop) return pulse_close(d), nullptr;
  pa_proplist *props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Quintrel'95");
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
  d->context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(d->loop), "Quintrel'95", props);
  pa_proplist_free(props);
  if (!d->context) return pulse_close(d), nullptr;
  pa_context_set_state_callback(d->context, oncontext, d);
  pa_threaded_mainloop_lock(d->loop);
  bool ok = pa_context_connect(d->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
            pa_threaded_mainloop_start(d->loop) >= 0;
  for (pa_context_state_t s; ok && (s = pa_context_get_state(d->context)) != PA_CONTEXT_READY;) {
    if (!PA_CONTEXT_IS_GOOD(s)) ok = false;
    else pa_threaded_mainloop_wait(d->loop);
  }
  if (ok) {
    pa_sample_spec format{PA_SAMPLE_S16NE, (uint32_t)rate, 2};
    d->stream = pa_stream_new(d->context, "sound", &format, nullptr);
    ok = d->stream != nullptr;
  }
  if (ok) {
    d->rate = rate;
    d->bufferms = bufferms;
    pa_buffer_attr attr = attrs(d);
    pa_stream_set_state_callback(d->stream, onstream, d);
    pa_stream_set_write_callback(d->stream, onwrite, d);
    pa_stream_set_underflow_callback(d->stream, onunderflow, d);
    ok = pa_stream_connect_playback(d->stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) >= 0;
  }
  for (pa_stream_state_t s; ok && (s = pa_stream_get_state(d->stream)) != PA_STREAM_READY;) {
    if (!PA_STREAM_IS_GOOD(s)) ok = false;
    else pa_threaded_mainloop_wait(d->loop);
  }
  pa_threaded_mainloop_unlock(d->loop);
  if (!ok) return pulse_close(d), nullptr;
  return d;
}

void pulse_kick(pulsedev *d) {
  pa_threaded_mainloop_lock(d->loop);
  size_t room = pa_stream_writable_size(d->stream);
  if (room != (size_t)-1) writeout(d, room);
  pa_threaded_mainloop_unlock(d->loop);
}

void pulse_pause(pulsedev *d, bool paused) {
  pa_threaded_mainloop_lock(d->loop);
  pa_operation *op = pa_stream_cork(d->stream, paused ? 1 : 0, nullptr, nullptr);
  if (op) pa_operation_unref(op);
  pa_threaded_mainloop_unlock(d->loop);
}

#else
pulsedev *pulse_open(int, int, pulsefill, pulsedry) { return nullptr; }
void pulse_kick(pulsedev *) {}
void pulse_pause(pulsedev *, bool) {}
void pulse_detach(pulsedev *) {}
void pulse_close(pulsedev *) {}
#endif
