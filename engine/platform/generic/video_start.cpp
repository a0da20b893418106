// How the video system starts, in its portable form: SDL is asked on the main thread, the locale left alone.
#include "engine/platform/video_start.h"

namespace engine {

bool displayMayShow(std::string*) { return true; }

bool videoCanStartAside() { return false; }

struct CLocaleHere::Kept {};

CLocaleHere::CLocaleHere() = default;

CLocaleHere::~CLocaleHere() { delete kept_; }

}  // namespace engine
