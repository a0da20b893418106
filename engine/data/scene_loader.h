#pragma once
// Scene files: assets/scenes/<Name>.json holds the objects and templates of one scene (the format
// is described in the README). The loader builds them into the engine, sets behaviour fields by
// walking each behaviour's describe() table, resolves references once everything exists and binds
// buttons to the methods their classes describe. A bad file is refused with a message that names
// the file, the object path and the field.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/engine.h"

namespace engine {

// Builds the scene `sceneName` from <assetDir>/scenes/<sceneName>.json. Meant to run as the
// engine's scene builder (inside Engine::loadSceneNow, which unloads a half-built scene when this
// throws). Throws std::runtime_error on any fault of the file.
void loadSceneFile(Engine& engine, const std::string& assetDir, const std::string& sceneName);

// The same from a parsed document; `fileLabel` names the file in messages.
void loadSceneJson(Engine& engine, const nlohmann::json& doc, const std::string& assetDir, const std::string& fileLabel);

// A scene builder for Engine::setSceneBuilder that reads scene files from assetDir.
Engine::SceneBuilder sceneFileBuilder(std::string assetDir);

// Builds every scene file of <assetDir>/scenes into a scratch engine (nothing is woken or run)
// and returns one message per refused scene; empty when all of them load. Creating the scratch
// engine makes it the current one while it lives, so call this with no other engine running.
std::vector<std::string> validateAllScenes(const std::string& assetDir);

// Whether <assetDir>/scenes holds a file for that scene name.
bool sceneFileExists(const std::string& assetDir, const std::string& sceneName);

// The scene names found in <assetDir>/scenes, sorted.
std::vector<std::string> sceneNames(const std::string& assetDir);

}  // namespace engine
