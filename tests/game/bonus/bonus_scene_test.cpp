// The daily bonus scene through real presses: dealing, the pressed card and its prize, the reveal
// of the others, the stored next-bonus moment read back by the home screen, and sound switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "app/script_driver.h"
#include "engine/base/store.h"
#include "game/state/bonus_clock.h"
#include "tests/game/bonus/bonus_scene.h"

namespace {

using bonustest::Bonus;
using bonustest::face;
using bonustest::kNow;
using bonustest::kPayouts;
using bonustest::options;
using leveltest::framesToExceed;
using leveltest::soundsPlayed;
using leveltest::text;

// The stock and coin keys a prize may pay into, as the home screen's first visit leaves them.
std::map<std::string, int> payoutKeys(engine::Store& s) {
    std::map<std::string, int> out;
    for (const auto& p : kPayouts) out[p.key] = s.getInt(p.key);
    return out;
}

TEST(BonusScene, TheChestOpensItAndSixCardsAreDealtIntoSixSlots) {
    Bonus t;
    t.enter();
    const float dt = leveltest::frameTime(t.h);
    const int cadence = framesToExceed(0.2f, dt);
    // Cards come one every 0.2 s, made below the visible area.
    long long entered = t.h.engine().frameCount();
    std::vector<long long> madeAt;
    while (madeAt.size() < 6 && t.h.engine().frameCount() < entered + 200) {
        t.h.frames(1);
        if (engine::Object* c = t.cardObject(int(madeAt.size()))) {
            madeAt.push_back(t.h.engine().frameCount());
            EXPECT_EQ(c->localPosition().y, -950.0f);
            EXPECT_EQ(c->localPosition().x, 0.0f);
        }
    }
    ASSERT_EQ(madeAt.size(), 6u);
    for (std::size_t i = 1; i < madeAt.size(); ++i) EXPECT_EQ(madeAt[i] - madeAt[i - 1], cadence) << i;
    ASSERT_TRUE(t.dealt());
    auto& bs = t.controller();
    EXPECT_FALSE(bs.b);
    EXPECT_EQ(bs.a, 6);
    std::set<std::pair<int, int>> slots;
    for (auto* c : t.cards()) {
        slots.insert({c->a, c->b});
        EXPECT_EQ(bs.pbonus(c->a, c->b), 1);
        EXPECT_EQ(c->endMarker, bs.bonusb(c->a, c->b));
        engine::Vec3 d = c->object()->position() - c->endMarker->position();
        EXPECT_LT(d.length(), 1e-5f);
        EXPECT_EQ(leveltest::sprite(c->object()), "bonus/card_back");
    }
    EXPECT_EQ(slots.size(), 6u);
    // The slots stand where the grid puts them: x -215, 0, 215 and y -126, 119 inside the canvas.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(bs.bonusb(j, i)->localPosition(), engine::Vec3(j * 215.0f - 215, i * 245.0f - 126));
    // The scene stays until it is left.
    EXPECT_EQ(soundsPlayed(t.h, "brakesound"), 6);
    t.h.seconds(5);
    EXPECT_EQ(t.h.engine().sceneName(), "Bonus");
}

TEST(BonusScene, TheTextsFollowTheLanguage) {
    struct Case {
        const char* lang;
        const char* title;
        const char* exit;
        const char* hint;
    } cases[] = {
        {"RU", "Ежедневный бонус", "ВЫХОД", "Заходите каждый день, чтобы получать бонусы."},
        {"DE", "Täglicher Bonus", "BEENDEN", "Komm jeden Tag zurück, um Boni zu bekommen."},
        {"FR", "Bonus quotidien", "QUITTER", "Revenez tous les jours pour obtenir des bonus."},
        {"EN", "Daily bonus", "EXIT", "Come back every day to get bonuses."},
        {"ru", "Daily bonus", "EXIT", "Come back every day to get bonuses."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Bonus t(options(c.lang));
        t.enter();
        EXPECT_EQ(text(t.h, "daybonustext"), c.title);
        EXPECT_EQ(text(t.h, "exitbonustext"), c.exit);
        EXPECT_EQ(text(t.h, "bonusvibortext"), c.hint);
        EXPECT_EQ(t.controller().spritename, (std::vector<std::string>{"bonus0", "bonus1", "bonus2", "bonus3", "bonus4", "bonus5"}));
    }
}

// Pressing a card pays exactly the prize on its face, two seconds after it is face up and not
// before; the other five cards then show the other five prizes.
TEST(BonusScene, ThePressedCardPaysItsFaceTwoSecondsAfterItIsFaceUp) {
    Bonus t;
    t.enter();
    ASSERT_TRUE(t.dealt());
    engine::Store& s = t.h.store();
    const auto before = payoutKeys(s);
    const long long pressed = t.h.engine().frameCount();
    t.h.press("newbonus2");
    EXPECT_EQ(soundsPlayed(t.h, "clickbonus", pressed), 1);
    ASSERT_TRUE(t.faceUp(2));
    auto& card = t.card(2);
    const int prize = card.c;
    EXPECT_EQ(t.picture(2), face(prize));
    EXPECT_TRUE(card.vv);
    // Face up now: the payment comes after more than two seconds of frames.
    const int wait = framesToExceed(2.0f, leveltest::frameTime(t.h));
    t.h.frames(wait);
    EXPECT_EQ(payoutKeys(s), before);
    EXPECT_FALSE(s.has("RewardedYear"));
    EXPECT_EQ(t.h.find("newgob"), nullptr);
    const long long paidFrame = t.h.engine().frameCount() + 1;
    t.h.frames(1);
    auto after = before;
    after[kPayouts[prize].key] += kPayouts[prize].amount;
    EXPECT_EQ(payoutKeys(s), after);
    EXPECT_EQ(card.value, 10);
    EXPECT_EQ(soundsPlayed(t.h, "coin3sound", paidFrame), 1);
    engine::Object* gob = t.h.find("newgob");
    ASSERT_NE(gob, nullptr);
    EXPECT_EQ(leveltest::sprite(gob), "bonus/prize" + std::to_string(prize));
    EXPECT_EQ(gob->localPosition(), engine::Vec3(0, 0, 0));
    // The others have turned by now (a second after the pressed one was face up) and show the rest.
    ASSERT_TRUE(t.until([&] {
        for (int i = 0; i < 6; ++i)
            if (i != 2 && t.card(i).value != 5) return false;
        return true;
    }));
    std::set<std::string> faces;
    for (int i = 0; i < 6; ++i) faces.insert(t.picture(i));
    EXPECT_EQ(faces.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(faces.count(face(i))) << i;
    for (int i = 0; i < 6; ++i) {
        if (i != 2) {
            EXPECT_FALSE(t.card(i).vv) << i;
        }
    }
    // Nothing more is ever paid.
    t.h.seconds(4);
    EXPECT_EQ(payoutKeys(s), after);
    EXPECT_EQ(leveltest::countNamed(t.h, "newgob"), 1);
}

TEST(BonusScene, ASecondPressOnTheSameCardDoesNothing) {
    Bonus t;
    t.enter();
    ASSERT_TRUE(t.dealt());
    t.h.press("newbonus0");
    const long long again = t.h.engine().frameCount();
    t.h.press("newbonus0");  // while it turns
    EXPECT_EQ(soundsPlayed(t.h, "clickbonus", again), 0);
    ASSERT_TRUE(t.faceUp(0));
    t.h.frames(2);
    t.h.press("newbonus0");  // face up, waiting to pay
    EXPECT_EQ(t.card(0).value, 5);
    EXPECT_EQ(soundsPlayed(t.h, "clickbonus", again), 0);
    t.h.seconds(3);
    const auto paid = payoutKeys(t.h.store());
    t.h.press("newbonus0");  // paid
    t.h.seconds(3);
    EXPECT_EQ(t.card(0).value, 10);
    EXPECT_EQ(payoutKeys(t.h.store()), paid);
    EXPECT_EQ(soundsPlayed(t.h, "clickbonus", again), 0);
    EXPECT_EQ(soundsPlayed(t.h, "coin3sound"), 1);
}

// A second card pressed while the first still turns (before the dimming layer comes up over the
// others) neither turns nor pays: one prize a day.
TEST(BonusScene, OnceACardIsPressedNoOtherCardTakesAPress) {
    for (int later : {0, 4, 8}) {
        SCOPED_TRACE(later);
        Bonus t;
        t.enter();
        ASSERT_TRUE(t.dealt());
        engine::Store& s = t.h.store();
        const auto before = payoutKeys(s);
        const long long since = t.h.engine().frameCount();
        t.h.press("newbonus0");
        t.h.frames(later);
        ASSERT_FALSE(t.controller().zbool);  // the layer is not up yet: the press reaches the card
        t.h.press("newbonus1");
        EXPECT_FALSE(t.card(1).vv);
        EXPECT_EQ(soundsPlayed(t.h, "clickbonus", since), 1);
        t.h.seconds(5);
        const int prize = t.card(0).c;
        auto after = before;
        after[kPayouts[prize].key] += kPayouts[prize].amount;
        EXPECT_EQ(payoutKeys(s), after);
        EXPECT_EQ(leveltest::countNamed(t.h, "newgob"), 1);
        EXPECT_EQ(soundsPlayed(t.h, "coin3sound", since), 1);
    }
}

// One table of the six prizes, each won through a press: the five faces the pressed card must not
// draw are marked as dealt, so its draw lands on the prize of the row.
TEST(BonusScene, EachPrizePaysIntoItsKey) {
    for (int prize = 0; prize < 6; ++prize) {
        SCOPED_TRACE(prize);
        Bonus t(options("EN", {{"MONEY", 120}, {"quantity0", 0}, {"quantity1", 1}, {"quantity2", 2}, {"quantity3", 3},
                               {"quantity4", 4}}));
        t.enter();
        ASSERT_TRUE(t.dealt());
        auto& bs = t.controller();
        for (int j = 0; j < 6; ++j)
            if (j != prize) bs.spritename[std::size_t(j)] = "see";
        const auto before = payoutKeys(t.h.store());
        t.h.press("newbonus4");
        ASSERT_TRUE(t.faceUp(4));
        EXPECT_EQ(t.card(4).c, prize);
        EXPECT_EQ(t.picture(4), face(prize));
        t.h.seconds(2.1);
        auto after = before;
        after[kPayouts[prize].key] += kPayouts[prize].amount;
        EXPECT_EQ(payoutKeys(t.h.store()), after);
        EXPECT_EQ(leveltest::sprite(t.h.find("newgob")), "bonus/prize" + std::to_string(prize));
    }
    // An index outside the table pays nothing but still stores the moment of the bonus.
    for (int outside : {-1, 6}) {
        Bonus t(options("EN", {{"MONEY", 7}}));
        t.enter();
        const auto before = payoutKeys(t.h.store());
        t.controller();
        t.h.frames(20);
        t.card(0).SaveBonus(outside);
        EXPECT_EQ(payoutKeys(t.h.store()), before);
        EXPECT_TRUE(t.h.store().has("RewardedYear"));
        EXPECT_TRUE(t.h.store().has("LastSession"));
    }
}

// Draw order: the first card to turn sits above the dimming layer, the other cards below it (they
// turn over dimmed), title and exit button on top; once paid, the card drops below the layer and
// the prize object shows above everything.
TEST(BonusScene, TheDimmingLayerComesUpUnderThePressedCardAndOverTheOthers) {
    Bonus t;
    t.enter();
    ASSERT_TRUE(t.dealt());
    auto drawPlace = [&](engine::Object* o) {
        auto list = t.h.engine().drawList();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].object == o) return int(i);
        return -1;
    };
    engine::Object* dim = t.h.find("blackbonus");
    engine::Object* bg = t.h.find("bonusbg");
    // Before a press the opaque background covers the layer.
    EXPECT_LT(drawPlace(dim), drawPlace(bg));
    for (int i = 0; i < 6; ++i) EXPECT_GT(drawPlace(t.cardObject(i)), drawPlace(dim));
    t.h.press("newbonus5");
    ASSERT_TRUE(t.until([&] { return t.controller().zbool; }));
    const int d = drawPlace(dim);
    EXPECT_GT(d, drawPlace(bg));
    EXPECT_GT(drawPlace(t.cardObject(5)), d);
    for (int i = 0; i < 5; ++i) EXPECT_LT(drawPlace(t.cardObject(i)), d) << i;
    EXPECT_GT(drawPlace(t.h.find("img0")), drawPlace(t.cardObject(5)));
    EXPECT_GT(drawPlace(t.h.find("img1")), drawPlace(t.cardObject(5)));
    EXPECT_EQ(t.siblingIndex("img1"), int(dim->parent()->children().size()) - 1);
    // The layer takes the presses meant for the cards under it.
    const long long since = t.h.engine().frameCount();
    t.h.press("newbonus1");
    EXPECT_FALSE(t.card(1).vv);
    EXPECT_EQ(soundsPlayed(t.h, "clickbonus", since), 0);
    // Paid, the won card stays lit above the layer, under the prize object.
    ASSERT_TRUE(t.until([&] { return t.card(5).value == 10; }));
    EXPECT_GT(drawPlace(t.cardObject(5)), drawPlace(dim));
    EXPECT_GT(drawPlace(t.h.find("newgob")), drawPlace(t.cardObject(5)));
    EXPECT_GT(drawPlace(t.h.find("newgob")), drawPlace(t.h.find("img1")));
    t.h.seconds(3);
    EXPECT_GT(drawPlace(t.cardObject(5)), drawPlace(dim));
    for (int i = 0; i < 5; ++i) EXPECT_LT(drawPlace(t.cardObject(i)), drawPlace(dim)) << i;
    // The exit button above the layer still takes its press.
    t.h.press("img1");
    EXPECT_EQ(t.h.engine().sceneName(), "Houmegame");
}

TEST(BonusScene, ThePrizeObjectGrowsHoldsAndShrinksAwayTowardsTheTop) {
    Bonus t;
    t.enter();
    ASSERT_TRUE(t.dealt());
    t.h.press("newbonus3");
    ASSERT_TRUE(t.until([&] { return t.h.find("newgob") != nullptr; }));
    engine::Object* gob = t.h.find("newgob");
    auto& nb = *gob->get<game::NewBonScript>();
    EXPECT_EQ(gob->localScale().x, 0.0f);  // made at nothing
    int growth = 0;
    while (nb.value == 1 && growth < 40) {
        t.h.frames(1);
        ++growth;
    }
    EXPECT_EQ(growth, 20);
    EXPECT_NEAR(gob->localScale().x, 2.0f, 1e-5f);
    const engine::Vec3 start = gob->position();
    const int hold = framesToExceed(1.0f, leveltest::frameTime(t.h));
    t.h.frames(hold - 1);
    EXPECT_EQ(nb.value, 4);
    EXPECT_EQ(gob->position(), start);
    t.h.frames(1);
    EXPECT_TRUE(nb.bb);
    float lastY = gob->position().y, lastScale = gob->localScale().x;
    for (int i = 0; i < 20; ++i) {
        t.h.frames(1);
        EXPECT_GT(gob->position().y, lastY);
        EXPECT_LT(gob->localScale().x, lastScale);
        lastY = gob->position().y;
        lastScale = gob->localScale().x;
    }
    ASSERT_TRUE(t.until([&] { return !nb.bb; }, 600));
    EXPECT_LT((gob->position() - t.h.find("bverximg")->position()).length(), 1e-5f);
    EXPECT_LE(gob->localScale().x, 0.0f);
}

TEST(BonusScene, AWaitingCardPulsesOutAndBack) {
    Bonus t;
    t.enter();
    ASSERT_TRUE(t.dealt());
    game::NewBonusScript* pulsing = nullptr;
    ASSERT_TRUE(t.until([&] {
        for (auto* c : t.cards())
            if (c->value == 6) pulsing = c;
        return pulsing != nullptr;
    }, 1200));
    float top = 0;
    ASSERT_TRUE(t.until([&] {
        top = std::max(top, pulsing->object()->localScale().x);
        return pulsing->value == 0;
    }));
    EXPECT_NEAR(top, 1.05f, 0.004f);
    EXPECT_EQ(pulsing->object()->localScale(), engine::Vec3(1, 1, 1));
    EXPECT_TRUE(pulsing->scalebool);
}

TEST(BonusScene, LeavingBeforeThePrizeIsPaidStoresNothingAndTheChestStaysOpen) {
    for (bool pressFirst : {false, true}) {
        SCOPED_TRACE(pressFirst ? "a card pressed" : "no card pressed");
        Bonus t;
        t.enter();
        ASSERT_TRUE(t.dealt());
        const std::string storeBefore = t.h.dump()["store"].dump();
        if (pressFirst) {
            t.h.press("newbonus1");
            ASSERT_TRUE(t.faceUp(1));
            t.h.seconds(1.5);
        }
        const long long since = t.h.engine().frameCount();
        t.h.press("img1");
        EXPECT_EQ(soundsPlayed(t.h, "clicksound", since), 1);
        EXPECT_EQ(t.h.engine().sceneName(), "Houmegame");
        t.h.frames(1);
        EXPECT_EQ(t.h.dump()["store"].dump(), storeBefore);
        EXPECT_TRUE(t.home().bl);
        EXPECT_TRUE(t.active("openbonusimg"));
        t.h.press("Bonushoumebtn");
        EXPECT_EQ(t.h.engine().sceneName(), "Bonus");
    }
}

// Through the driver, as a player's day goes: the clock set, the bonus taken, the clock moved on,
// home again: the next-bonus keys hold the moment of payment plus one day and the home clock
// starts from 23:59:59 less the time since then.
TEST(BonusScene, APaidPrizeStoresTheNextBonusAndTheHomeClockCountsFromIt) {
    qvtest::Harness h(options("EN"));
    app::ScriptDriver driver(h.runtime());
    driver.run("clock 2024-05-17 12:00:00\n"
               "scene Houmegame\n"
               "press Bonushoumebtn\n"
               "seconds 2.5\n"
               "press newbonus4\n"
               "seconds 3\n");
    engine::Store& s = h.store();
    ASSERT_TRUE(s.has("LastSession"));
    auto paid = engine::parseDateTime(s.getString("LastSession"));
    ASSERT_TRUE(paid);
    EXPECT_GE(*paid, kNow.addSeconds(4));
    EXPECT_LE(*paid, kNow.addSeconds(7));
    const engine::LocalDateTime next = paid->addDays(1);
    EXPECT_EQ(s.getInt("RewardedYear"), next.year);
    EXPECT_EQ(s.getInt("RewardedMonth"), next.month);
    EXPECT_EQ(s.getInt("RewardedDay"), next.day);
    EXPECT_EQ(s.getInt("RewardedHour"), next.hour);
    EXPECT_EQ(s.getInt("RewardedMinute"), next.minute);
    EXPECT_EQ(s.getInt("RewardedSecond"), next.second);
    EXPECT_EQ(game::storedNextBonus(s, kNow), next);

    driver.run("clock +9010\n"
               "press img1\n"
               "frames 1\n");
    ASSERT_EQ(h.engine().sceneName(), "Houmegame");
    auto& home = *h.engine().findOfType<game::HoumeGameScript>();
    EXPECT_FALSE(home.bl);
    const long long since = home.ts.totalSeconds;
    EXPECT_GE(since, 9010);
    EXPECT_LE(since, 9014);
    std::ostringstream want;
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    want << two(23 - int(since / 3600)) << " : " << two(59 - int(since / 60 % 60)) << " : " << two(59 - int(since % 60));
    EXPECT_EQ(text(h, "clocktext"), want.str());
    EXPECT_EQ(text(h, "clocktext").substr(0, 7), "21 : 29");
}

// With sound effects off nothing of the scene is heard and everything else goes as with them on.
TEST(BonusScene, WithSoundOffNothingPlaysAndEverythingElseIsTheSame) {
    struct Run {
        std::vector<std::string> states;  // the scene's cards, prize object and store at checkpoints
        int sounds = 0;
        std::string heard;
    };
    auto play = [](const std::string& sound) {
        Bonus t(options("EN", {}, {{"SOUND", sound}}));
        t.enter();
        Run r;
        const long long entered = t.h.engine().frameCount();
        auto snapshot = [&] {
            std::ostringstream o;
            for (engine::Object* obj : t.h.engine().liveObjects()) {
                if (obj->name.rfind("newbonus", 0) != 0 && obj->name != "newgob" && obj->name != "blackbonus") continue;
                auto p = obj->position();
                auto sc = obj->localScale();
                o << obj->name << " " << p.x << "," << p.y << " " << sc.x << "," << sc.y << " "
                  << leveltest::sprite(obj) << " #" << obj->siblingIndex() << "; ";
            }
            o << t.h.dump()["store"].dump();
            r.states.push_back(o.str());
        };
        t.h.seconds(0.5);
        snapshot();
        t.dealt();
        snapshot();
        t.h.press("newbonus1");
        t.h.seconds(0.5);
        snapshot();
        t.h.seconds(2.5);
        snapshot();
        t.h.seconds(1.5);
        snapshot();
        t.h.press("img1");
        t.h.frames(1);
        snapshot();
        for (const auto& ev : t.h.engine().events())
            if (ev.frame >= entered && ev.kind == "sound") {
                ++r.sounds;
                r.heard += ev.detail + "; ";
            }
        return r;
    };
    Run on = play("ON"), off = play("OFF");
    EXPECT_EQ(on.sounds, 6 + 1 + 1 + 1) << on.heard;
    EXPECT_EQ(off.sounds, 0);
    ASSERT_EQ(on.states.size(), off.states.size());
    for (std::size_t i = 0; i < on.states.size(); ++i) {
        // The stored switch itself differs; the rest must not.
        std::string a = on.states[i], b = off.states[i];
        auto drop = [](std::string& x, const std::string& what) {
            auto at = x.find(what);
            if (at != std::string::npos) x.erase(at, what.size());
        };
        drop(a, "\"SOUND\":\"ON\"");
        drop(b, "\"SOUND\":\"OFF\"");
        EXPECT_EQ(a, b) << "checkpoint " << i;
    }
}

}  // namespace
