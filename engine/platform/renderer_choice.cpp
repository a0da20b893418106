// The renderer choices by name: "auto", "gl", "software".
#include "engine/platform/renderer_choice.h"

namespace engine {

bool parseRendererChoice(const std::string& text, RendererChoice* out) {
    if (text == "auto") *out = RendererChoice::Auto;
    else if (text == "gl") *out = RendererChoice::Gl;
    else if (text == "software") *out = RendererChoice::Software;
    else return false;
    return true;
}

const char* rendererChoiceName(RendererChoice c) {
    switch (c) {
        case RendererChoice::Gl: return "gl";
        case RendererChoice::Software: return "software";
        case RendererChoice::Auto: break;
    }
    return "auto";
}

}  // namespace engine
