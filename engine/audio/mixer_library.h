#pragma once
// SDL_mixer, the functions the audio output calls: on the Linux desktop loaded by name when sound is
// first opened (its eighteen libraries would add some 5 ms to every start, before the first
// picture; a run without a sound device never needs them); elsewhere linked.
// engine/platform/<system>/sdl_libraries.cpp fills it.
#include <SDL_mixer.h>

namespace engine::mix {

struct Library {
    decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
};

// The library, or nullptr when it cannot be loaded (SDL_GetError() says why).
const Library* load();

}  // namespace engine::mix
