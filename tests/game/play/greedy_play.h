#pragma once
// Plays a level by presses alone: each time, a cell of the largest group of the board (by the
// cell names), the one nearest the bottom left so that the marking reaches the whole group.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/play/play_fixture.h"

namespace playtest {

struct Press {
    int x, y;
    long long frame;  // the frame in which the pointer went down
};

// The largest group of side-by-side cells of one kind ("1" to "7"); empty when there is no pair.
inline std::vector<std::pair<int, int>> largestGroup(qvtest::LevelFixture& lv) {
    std::array<std::array<bool, 10>, 10> seen{};
    std::vector<std::pair<int, int>> best;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const std::string kind = lv.name(x, y);
            if (seen[size_t(x)][size_t(y)] || kind.size() != 1 || kind < "1" || kind > "7") continue;
            std::vector<std::pair<int, int>> group{{x, y}};
            seen[size_t(x)][size_t(y)] = true;
            for (size_t i = 0; i < group.size(); ++i) {
                auto [gx, gy] = group[i];
                const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
                for (int d = 0; d < 4; ++d) {
                    int nx = gx + dx[d], ny = gy + dy[d];
                    if (nx < 0 || nx > 9 || ny < 0 || ny > 9 || seen[size_t(nx)][size_t(ny)]) continue;
                    if (lv.name(nx, ny) != kind) continue;
                    seen[size_t(nx)][size_t(ny)] = true;
                    group.push_back({nx, ny});
                }
            }
            if (group.size() >= 2 && group.size() > best.size()) best = group;
        }
    return best;
}

// Waits for the board to settle (turn, falls, column closing, press gate, tiles at rest).
inline bool settleBoard(qvtest::LevelFixture& lv) {
    if (!lv.until([&] { return !boardBusy(lv); }, 900)) return false;
    lv.h.frames(40);  // the tiles come to rest over their cells
    return lv.until([&] { return !boardBusy(lv); }, 900);
}

// Presses until the score reaches the level's target or no pair is left; the presses made. It
// returns right after the last press (the level is reported passed one second after the target).
inline std::vector<Press> playToTarget(qvtest::LevelFixture& lv, int maxPresses = 100) {
    std::vector<Press> presses;
    while (int(presses.size()) < maxPresses && lv.ss().newscore < lv.ls().newscore) {
        if (!settleBoard(lv) || lv.ss().newscore >= lv.ls().newscore) break;
        auto group = largestGroup(lv);
        if (group.empty()) break;
        auto start = group[0];
        for (auto c : group)
            if (c.second < start.second || (c.second == start.second && c.first < start.first)) start = c;
        presses.push_back({start.first, start.second, lv.h.engine().frameCount() + 1});
        lv.pressCell(start.first, start.second);
    }
    return presses;
}

// The presses as lines of a driver script ("frames N", then "cell X Y"), for the program to replay
// them in the same frames. `at` is the frame count when the script starts (the program has run
// its scene's first frame, as the harness has); it moves on to the end of the last press.
inline std::string pressScript(const std::vector<Press>& presses, long long& at) {
    std::string script;
    for (const auto& p : presses) {
        script += "frames " + std::to_string(p.frame - 1 - at) + "\ncell " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
        at = p.frame + 1;  // a cell press takes two frames
    }
    return script;
}

}  // namespace playtest
