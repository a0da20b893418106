#include "game/board/score_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/label.h"
#include "engine/base/store.h"
#include "game/board/game_script.h"
#include "game/board/levels_script.h"
#include "game/level_panels/panel_script.h"
#include "game/state/label_text.h"
#include "game/state/language.h"
#include "game/state/stored_numbers.h"

namespace game {

QV_BEHAVIOUR(ScoreScript);

void ScoreScript::describe(engine::Fields& f) {
    f.ref("gs", gs);
    f.ref("ls", ls);
    f.ref("ps", ps);
    f.object("scoretext", scoretext);
    f.object("moneytext", moneytext);
    f.object("newscoretext", newscoretext);
    f.object("recordtext2", recordtext2);
    f.object("oceanicsound", oceanicsound);
    f.field("score", score);
    f.field("newscore", newscore);
    f.field("timer", timer);
    f.field("stopb", stopb);
    f.field("recordint", recordint);
    f.field("scorestr", scorestr);
}

void ScoreScript::awake() {
    if (!store().has("RECORD")) {
        recordint = 0;
        store().setInt("RECORD", 0);
        store().flush();
    } else {
        recordint = storedCount(store(), "RECORD");
    }
}

void ScoreScript::start() {
    gs = findOfType<GameScript>();
    ls = findOfType<LevelsScript>();
    ps = findOfType<PanelScript>();
    scoretext = find("scoretext");
    moneytext = find("moneytext");
    newscoretext = find("newscoretext");
    recordtext2 = find("recordtext2");
    if (ls) setLabelText(newscoretext, std::to_string(ls->newscore));
    scorestr = pick2(store().getString("LANG"), "ОЧКИ: ", "SCORE: ");
    oceanicsound = find("oceanicsound");
}

void ScoreScript::update() {
    newscore = saturatingAdd(newscore, score);
    setLabelText(scoretext, scorestr + std::to_string(newscore));
    // Cleared once added, or the same points would count again on the next frame.
    score = 0;
    if (gs) setLabelText(moneytext, std::to_string(gs->money));
    // Without a LevelsScript the level can't pass; stopb, set at the end, makes the pass happen
    // once.
    if (!ls || newscore < ls->newscore || stopb) return;
    timer += deltaTime();
    if (!(timer > 1)) return;
    // A tie takes the else branch: with record and score both at 500, nothing is written and the
    // stored record is shown.
    if (recordint < newscore) {
        recordint = newscore;
        setLabelText(recordtext2, std::to_string(recordint));
        store().setInt("RECORD", recordint);
    } else {
        setLabelText(recordtext2, std::to_string(storedCount(store(), "RECORD")));
    }
    playSound(oceanicsound);
    if (gs) gs->levelpassed = true;
    stopb = true;
    timer = 0;
}

}  // namespace game
