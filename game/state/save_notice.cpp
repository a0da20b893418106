#include "game/state/save_notice.h"

#include "game/state/language.h"

namespace game {

std::string saveRefusedText(const std::string& lang, engine::SaveRefusal why) {
    if (why == engine::SaveRefusal::None) return {};
    if (why == engine::SaveRefusal::StorageFull)
        return pick4(lang, "Не удалось сохранить прогресс: память устройства заполнена",
                     "Der Fortschritt konnte nicht gespeichert werden: Der Gerätespeicher ist voll",
                     "La progression n'a pas pu être enregistrée : le stockage de l'appareil est plein",
                     "Progress could not be saved: the device's storage is full");
    return pick4(lang, "Не удалось сохранить прогресс. Попробуем ещё раз.",
                 "Der Fortschritt konnte nicht gespeichert werden. Es wird erneut versucht.",
                 "La progression n'a pas pu être enregistrée. Un nouvel essai suivra.",
                 "Progress could not be saved. It will be tried again.");
}

namespace {
// In the language the player sees now, in every scene.
const engine::SaveNoticeTextRegistrar kSaveNotice(
    [](const engine::Store& store, engine::SaveRefusal why) { return saveRefusedText(store.getString("LANG"), why); });
}  // namespace

}  // namespace game
