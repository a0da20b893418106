#pragma once
// The open and close animation shared by the game's six pop-up panels (pause, both settings
// panels, both exchange panels, the about panel): the panel grows from nothing with a little
// overshoot while its dimming image fades in, rests, and shrinks away while the dimming fades out.
//
// States, as the pause panel numbers them (one step a frame):
//   0 show the dimming image            -> 1 (the panel and its dim take presses again)
//   1 grow: colour +0.05, scale +0.1    -> 2 when scaleX >= growth limit (3 for a panel without settling)
//   2 settle: scale -0.1                -> 3 when scaleX <= 1
//   3 open: nothing                     -> 4 by a close request
//   4 shrink: colour -0.065, scale -0.1 -> 5 when scaleX <= 0 (the panel is then set to scale 0)
//     from its first frame on, the panel and its dim let presses through to what lies beneath
//   5 colour 0, hide the dimming image, clear the open flag -> 6
//   6 closed: nothing                   -> 0 by an open request, which also sets the open flag
// The exchange panels have no open flag: their states are one higher (1 show … 6 end), 0 is
// closed, and the end state sets the counter to 0. Everything is single precision, so an open
// panel rests at 0.9000001 rather than 1, and a second opening needs one growth frame more.
#include "engine/core/object.h"

namespace game {

struct PanelPop {
    bool hasOpenFlag;   // pause, settings and about; the exchange panels go by their counter alone
    float growthLimit;  // the scale at which the growth stops
    bool settles;       // overshoots and settles back (all but the about panel)

    // One frame of the animation. `open` is the panel's open flag (nullptr for the exchange
    // panels); the step runs only while that flag is set, or while `state` is not 0.
    void step(int& state, bool* open, float& scaleX, float& scaleY, float& color, engine::Object* panel,
              engine::Object* dim) const;
};

inline constexpr PanelPop kPausePop{true, 1.05f, true};
inline constexpr PanelPop kLevelSettingsPop{true, 1.05f, true};
inline constexpr PanelPop kLevelExchangePop{false, 1.05f, true};
inline constexpr PanelPop kHomeSettingsPop{true, 1.05f, true};
inline constexpr PanelPop kHomeExchangePop{false, 1.2f, true};
inline constexpr PanelPop kAboutPop{true, 1.0f, false};

}  // namespace game
