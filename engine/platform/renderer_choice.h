#pragma once
// How the window is drawn, as the command line and the settings choose it.
#include <string>

namespace engine {

// How the window is drawn. Auto: the GPU's OpenGL when the machine has a GPU, else SDL's software
// renderer (a software OpenGL rasteriser costs far more to start and to keep than drawing the
// game ourselves).
enum class RendererChoice { Auto, Gl, Software };

// "auto", "gl", "software"; false for anything else.
bool parseRendererChoice(const std::string& text, RendererChoice* out);
const char* rendererChoiceName(RendererChoice c);

}  // namespace engine
