#pragma once
// The words shown over every scene while the player's progress cannot be saved. They sit in the
// platform's notice (drawn above everything, never taking a press) for as long as the store's
// saves are refused, and go once one lands; a shorter notice of the platform's (a shared text
// copied) shows over them for its time.
#include <functional>
#include <string>

#include "engine/base/store.h"

namespace engine {

class Renderer;

// The game gives the text in its language, reading what it needs from the store.
using SaveNoticeText = std::function<std::string(const Store& store, SaveRefusal why)>;
void setSaveNoticeText(SaveNoticeText text);
// The text for `why` (English when the game gave none); "" for SaveRefusal::None.
std::string saveNoticeText(const Store& store, SaveRefusal why);

// Gives the text from a static object of the game's.
struct SaveNoticeTextRegistrar {
    explicit SaveNoticeTextRegistrar(SaveNoticeText text) { setSaveNoticeText(std::move(text)); }
};

// Puts the refusal into the renderer's notice at the end of every frame.
class SaveRefusalNotice {
public:
    void update(const Store& store, Renderer& renderer);

private:
    std::string shown_;  // the text last put up, "" when none is up
};

}  // namespace engine
