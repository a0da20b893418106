/*
 * Copies one level's record into plain fields and swaps the picture of a tile on certain levels,
 * giving the matching ChoiceScript entry the same picture. The two methods share no state, so
 * either can run without the other.
 */
#include "game/board/levels_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/image.h"
#include "game/actions/choice_script.h"
#include "game/board/level_table.h"

namespace game {

QV_BEHAVIOUR(LevelsScript);

void LevelsScript::describe(engine::Fields& f) {
    f.ref("cs", cs);
    f.sprites("sprite", sprite);
    f.field("b", b);
    f.field("newscore", newscore);
    f.field("newstenaint", newstenaint);
}

void LevelsScript::LevelsGame(int level) {
    if (level <= 0) return;
    const LevelRecord& rec = levelRecord(level >= kLevelCount ? kLevelCount : level);
    newscore = rec.newscore;
    newstenaint = rec.newstenaint;
    b.assign(rec.b.begin(), rec.b.end());
}

void LevelsScript::LevelGems(engine::Object* gems, float f, int a) {
    struct Alt {
        int f, kind, sprite, bar;
    };
    // Which kind changes picture on which levels, and the booster bar picture that follows it.
    static const Alt kAlts[] = {{0, 4, 6, 3}, {2, 1, 6, 0}, {3, 2, 9, 1}, {4, 3, 8, 2}, {5, 4, 5, 3}, {6, 5, 7, 4}};
    if (!gems) return;
    // With f = 2 and a = 1 the second row matches: the tile gets sprite[6] and so does gbj[0].
    // With f = 1 no row matches and nothing changes.
    for (const Alt& alt : kAlts) {
        if (float(alt.f) != f || alt.kind != a) continue;
        const std::string& pic = sprite.size() > size_t(alt.sprite) ? sprite[size_t(alt.sprite)] : std::string();
        // A list that is too short counts as an empty entry, and both pictures stay as they were.
        if (pic.empty()) return;
        if (auto* im = gems->get<engine::Image>()) im->sprite = pic;
        cs = findOfType<ChoiceScript>();
        if (cs && cs->gbj.size() > size_t(alt.bar) && cs->gbj[size_t(alt.bar)])
            if (auto* im = cs->gbj[size_t(alt.bar)]->get<engine::Image>()) im->sprite = pic;
        return;
    }
}

}  // namespace game
