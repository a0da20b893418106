#pragma once
// Synthesised sounds kept between runs in the user's cache folder: one file a clip, named after
// the sound and a hash of everything its samples follow from (the synthesis's version, the name,
// the recipe). A kept clip is used only when it proves itself: a regular file (never through a
// link, never a FIFO) of exactly the size the recipe's sample layout gives, whose header names the
// file's key, the sample rate and the sample count the recipe gives, and whose checksum holds.
// Anything else is deleted and the clip made again.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/synth.h"

namespace engine {

// The file in `dir` that keeps the clip of recipe `name`.
std::string keptClipFile(const std::string& dir, const std::string& name, const nlohmann::json& recipe);

// Reads the clip kept in `file` for `recipe` into clip.samples and clip.sampleRate; false (and
// the file gone) when it does not prove itself, false when there is none.
bool readKeptClip(const std::string& file, const nlohmann::json& recipe, Clip& clip);

// Keeps the clip in `file` (whole or not at all); failures only mean it is not kept.
void keepClip(const std::string& file, const Clip& clip);

// Removes leftovers of saves into `dir` cut short, once they are a minute old.
void removeKeptClipLeftovers(const std::string& dir);

}  // namespace engine
