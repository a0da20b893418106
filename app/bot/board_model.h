#pragma once
// A model of the level board for the bot's search: which cells a press marks, the points it
// scores, the fall of the tiles above and the closing of empty columns. It knows nothing of the
// engine or of the game's classes; the bot fills it from the cell names it reads.
//
// The board is 10 x 10, indexed (x, y) with column x from the left and row y from the bottom.
// A cell holds a tile kind 1 to 7 or 0 (no tile: emptied, or out of play).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bot {

constexpr int kColumns = 10;
constexpr int kRows = 10;

struct Cell {
    int x = 0, y = 0;
    bool operator==(const Cell&) const = default;
};

struct Board {
    std::array<std::int8_t, kColumns * kRows> kind{};  // [x * kRows + y]

    int at(int x, int y) const { return kind[size_t(x * kRows + y)]; }
    void set(int x, int y, int k) { kind[size_t(x * kRows + y)] = std::int8_t(k); }
    bool operator==(const Board&) const = default;

    // From rows of names, top row first, blank-separated ("1".."7" tiles, anything else empty).
    static Board fromRows(const std::vector<std::string>& rowsTopFirst);
    // The kind a cell name stands for: 1 to 7, or 0 for every other name ("9", "null", "0", "8").
    static int kindOfName(const std::string& name);
    std::vector<std::string> rows() const;  // top row first, "9" for no tile
    int tiles() const;
};

// Points of one press that destroys a group of n tiles: each tile scores 5 n, at most 45.
int groupPoints(int n);

// How many marking passes a press gets when frames last `frameTime` seconds: the marking runs
// once a frame while its timer, which adds up the frame times, is at most 0.2 s.
int markingPasses(float frameTime);

// The cells the group marking reaches from a press on (x, y) within `passes` passes. A pass walks
// the rows upwards and each row rightwards, so the mark spreads any distance right and up in one
// pass but only one cell left or down. A lone tile, an empty cell: nothing (the press is void).
std::vector<Cell> markedBy(const Board& b, Cell press, int passes);

// Every group of two or more side-by-side tiles of one kind.
std::vector<std::vector<Cell>> groups(const Board& b);
bool hasPair(const Board& b);

struct Move {
    Cell press;
    int marked = 0;  // tiles the press destroys
    int points = 0;
};

// One move for each group: pressed where the marking reaches the most of it (the whole group
// unless it winds far to the left or down).
std::vector<Move> moves(const Board& b, int passes);

// The board after a press: the marked tiles go, the tiles above fall, and every empty column is
// closed by moving everything left of it one column to the right. Adds the points to *score.
Board play(const Board& b, const Move& m, int passes, int* score = nullptr);

struct Plan {
    std::vector<Move> moves;  // in order, from the board searched
    int score = 0;            // the score at the end of the plan (including the score given)
    bool reachesTarget = false;
    int beamWidth = 0;        // the width that found it
};

// A beam search over presses from board b with `score` points already made: the shortest-found
// plan that reaches `target`, trying wider beams until one does; otherwise the best-scoring plan
// of the widest beam.
Plan search(const Board& b, int score, int target, int passes, const std::vector<int>& widths = {8, 64, 256});

}  // namespace bot
