// SettingScript: the home screen's settings; the level's is SettingGameScript (see docs/glossary.md).
#include "game/home/setting_script.h"

#include "engine/core/behaviour_registry.h"
#include "game/home/obmen_houme_script.h"

namespace game {

QV_BEHAVIOUR(SettingScript);

void SettingScript::describe(engine::Fields& f) {
    describeCommon(f);
    f.ref("ohs", ohs);
    f.object("fonmusichoume", fonmusichoume);
}

void SettingScript::start() {
    ohs = findOfType<ObmenHoumeScript>();
    setUpPanel();
    fonmusichoume = find("fonmusichoume");
    engine().keepAcrossLoads(fonmusichoume);
    setUpSwitches(true);
}

bool SettingScript::otherOpen() const { return ohs && ohs->aaa != 0; }

}  // namespace game
