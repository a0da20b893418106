// Sound out in a browser through Web Audio: each clip a buffer of the page's (outside the program's memory), each voice a source with its gain.
#include "engine/audio/audio_output.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/platform/web/page.h"

namespace engine {

namespace {

// The page's sound: one AudioContext, made when the output opens. Browsers keep it silent until
// the player first touches the page or presses a key; it resumes then. Clips are AudioBuffers by
// name; a voice is a buffer source through a gain node, and a paused voice remembers where it was.
EM_JS(int, qv_audio_open, (), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var audio = Module["qvAudio"] || (Module["qvAudio"] = {clips: {}, voices: {}, count: 0});
    if (!audio.context) {
        try {
            audio.context = new Context({latencyHint: "interactive"});
        } catch (e) {
            console.warn("quellivox: no sound (" + e + ")");
            return 0;
        }
        var wake = function() {
            if (audio.context.state === "suspended" && !audio.paused && !audio.idle) audio.context.resume();
            if (audio.context.state === "running") {
                ["pointerdown", "pointerup", "touchend", "keydown", "click"].forEach(function(type) {
                    window.removeEventListener(type, wake, true);
                });
            }
        };
        ["pointerdown", "pointerup", "touchend", "keydown", "click"].forEach(function(type) {
            window.addEventListener(type, wake, true);
        });
    }
    Module["qvAudioQuiet"](audio);  // nothing sounds yet
    return 1;
});

EM_JS(void, qv_audio_close, (), {
    var audio = Module["qvAudio"];
    if (!audio) return;
    for (var id in audio.voices) {
        try { audio.voices[id].source.stop(); } catch (e) {}
    }
    audio.voices = {};
    audio.count = 0;
});

// A mono clip of 16-bit samples becomes a buffer of the page's.
EM_JS(void, qv_audio_add_clip, (const char* name, const short* samples, int count, int rate), {
    var audio = Module["qvAudio"];
    if (!audio || !audio.context || count <= 0) return;
    var buffer;
    try {
        buffer = audio.context.createBuffer(1, count, rate);
    } catch (e) {
        console.warn("quellivox: the sound " + UTF8ToString(name) + " cannot be played: " + e);
        return;
    }
    var out = buffer.getChannelData(0);
    var first = samples >> 1;
    for (var i = 0; i < count; ++i) out[i] = HEAP16[first + i] / 32768;
    audio.clips[UTF8ToString(name)] = buffer;
});

EM_JS(int, qv_audio_play, (const char* clip, float volume, int loop, int id, int most), {
    var audio = Module["qvAudio"];
    var buffer = audio && audio.context && audio.clips[UTF8ToString(clip)];
    if (!buffer || audio.count >= most) return 0;
    var voice = {buffer: buffer, loop: !!loop, offset: 0, paused: false};
    voice.gain = audio.context.createGain();
    voice.gain.gain.value = volume;
    voice.gain.connect(audio.context.destination);
    audio.voices[id] = voice;
    audio.count++;
    Module["qvAudioStart"](audio, id, voice);
    return 1;
});

EM_JS(void, qv_audio_set_volume, (int id, float volume), {
    var audio = Module["qvAudio"];
    var voice = audio && audio.voices[id];
    if (!voice) return;
    voice.gain.gain.value = volume;
    // A voice turned down to nothing sounds no more (a fade's end, music held at silence).
    if (voice.paused) return;
    if (volume > 0) Module["qvAudioSounding"](audio); else Module["qvAudioQuiet"](audio);
});

EM_JS(void, qv_audio_pause, (int id, int pause), {
    var audio = Module["qvAudio"];
    var voice = audio && audio.voices[id];
    if (!voice || voice.paused === !!pause) return;
    if (pause) {
        var played = audio.context.currentTime - voice.startedAt + voice.offset;
        var length = voice.buffer.duration;
        voice.offset = voice.loop ? played % length : Math.min(played, length);
        voice.paused = true;
        voice.source.onended = null;
        try { voice.source.stop(); } catch (e) {}
        voice.source.disconnect();
        Module["qvAudioQuiet"](audio);
    } else {
        voice.paused = false;
        Module["qvAudioStart"](audio, id, voice);
    }
});

EM_JS(void, qv_audio_stop, (int id), {
    var audio = Module["qvAudio"];
    var voice = audio && audio.voices[id];
    if (!voice) return;
    if (!voice.paused) {
        voice.source.onended = null;
        try { voice.source.stop(); } catch (e) {}
        voice.source.disconnect();
    }
    voice.gain.disconnect();
    delete audio.voices[id];
    audio.count--;
    Module["qvAudioQuiet"](audio);
});

EM_JS(int, qv_audio_playing, (int id), {
    var voice = Module["qvAudio"] && Module["qvAudio"].voices[id];
    return voice && !voice.paused ? 1 : 0;
});

// The page's sound stops while it is hidden, and goes on when it shows again.
EM_JS(void, qv_audio_suspend, (int suspend), {
    var audio = Module["qvAudio"];
    if (!audio || !audio.context) return;
    audio.paused = !!suspend;
    if (suspend) audio.context.suspend(); else if (!audio.idle) audio.context.resume();
});

// A voice's source, started where it was paused (a clip that ran out ends the voice).
EM_JS(void, qv_audio_define_start, (), {
    // With nothing sounding (no voice, or only paused ones and ones turned down to nothing) the
    // context is suspended soon after (a running one renders silence at some 2 % of a core); the
    // next sound resumes it. The short wait spares a suspend and resume between sounds that
    // follow each other closely (taps, a coin shower's pickups).
    var kIdleMs = 250;
    var sounding = function(audio) {
        for (var id in audio.voices) {
            var voice = audio.voices[id];
            if (!voice.paused && voice.gain.gain.value > 0) return true;
        }
        return false;
    };
    Module["qvAudioQuiet"] = function(audio) {
        if (sounding(audio) || audio.idle) return;
        if (audio.idleTimer) clearTimeout(audio.idleTimer);
        audio.idleTimer = setTimeout(function() {
            audio.idleTimer = 0;
            if (sounding(audio)) return;
            audio.idle = true;
            if (audio.context.state === "running") audio.context.suspend();
        }, kIdleMs);
    };
    Module["qvAudioSounding"] = function(audio) {
        if (audio.idleTimer) {
            clearTimeout(audio.idleTimer);
            audio.idleTimer = 0;
        }
        if (audio.idle) {
            audio.idle = false;
            if (!audio.paused) audio.context.resume();
        }
    };
    Module["qvAudioStart"] = function(audio, id, voice) {
        if (voice.gain.gain.value > 0) Module["qvAudioSounding"](audio); else Module["qvAudioQuiet"](audio);
        var source = audio.context.createBufferSource();
        source.buffer = voice.buffer;
        source.loop = voice.loop;
        source.connect(voice.gain);
        source.onended = function() {
            if (audio.voices[id] !== voice || voice.paused) return;
            voice.gain.disconnect();
            delete audio.voices[id];
            audio.count--;
            Module["qvAudioQuiet"](audio);
        };
        voice.source = source;
        voice.startedAt = audio.context.currentTime;
        source.start(0, voice.offset);
    };
});

// As many voices at once as the desktop's mixer has channels at most (a coin shower plays many
// pickups together).
constexpr int kMaxVoices = 256;

}  // namespace

struct AudioOutput::State {
    bool open = false;
    int nextVoice = 1;
};

AudioOutput::AudioOutput() : s_(std::make_unique<State>()) {}

AudioOutput::~AudioOutput() { close(); }

bool AudioOutput::isOpen() const { return s_->open; }

bool AudioOutput::hasRealSound() const { return s_->open; }

bool AudioOutput::holdsClipsOutside() const { return true; }

bool AudioOutput::open(bool) {
    if (s_->open) return true;
    qv_audio_define_start();
    s_->open = qv_audio_open() != 0;
    return s_->open;
}

void AudioOutput::close() {
    if (!s_->open) return;
    qv_audio_close();
    s_->open = false;
}

void AudioOutput::abandon() { close(); }

void AudioOutput::addClip(const Clip& clip) {
    // The page's buffer is the only copy the output keeps (a clip added before open is lost: the
    // sink adds its clips once the output is open).
    if (!s_->open || clip.samples.empty() || clip.sampleRate <= 0) return;
    qv_audio_add_clip(clip.name.c_str(), clip.samples.data(), int(clip.samples.size()), clip.sampleRate);
}

int AudioOutput::play(const std::string& clip, float volume, bool loop) {
    if (!s_->open) return -1;
    const int voice = s_->nextVoice;
    if (!qv_audio_play(clip.c_str(), std::clamp(volume, 0.0f, 1.0f), loop ? 1 : 0, voice, kMaxVoices)) return -1;
    s_->nextVoice = voice == 0x7FFFFFFF ? 1 : voice + 1;
    return voice;
}

void AudioOutput::setVolume(int voice, float volume) {
    if (s_->open && voice > 0) qv_audio_set_volume(voice, std::clamp(volume, 0.0f, 1.0f));
}

void AudioOutput::pause(int voice) {
    if (s_->open && voice > 0) qv_audio_pause(voice, 1);
}

void AudioOutput::resume(int voice) {
    if (s_->open && voice > 0) qv_audio_pause(voice, 0);
}

void AudioOutput::stop(int voice) {
    if (s_->open && voice > 0) qv_audio_stop(voice);
}

bool AudioOutput::isVoicePlaying(int voice) const { return s_->open && voice > 0 && qv_audio_playing(voice) != 0; }

namespace web {
void pauseSound(bool paused) { qv_audio_suspend(paused ? 1 : 0); }
}  // namespace web

}  // namespace engine
