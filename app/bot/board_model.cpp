/*
 * Plays the level's rules on plain arrays and looks ahead over them. search() expands a board
 * through moves(), which takes the clusters from groups() and asks markedBy() how many cells a
 * press would reach; play() then marks again, clears, drops and packs the tiles into the next
 * board. The functions share no state, but they must be given the same pass count, because it
 * decides which cells a press destroys.
 */
#include "app/bot/board_model.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace bot {

namespace {

constexpr int kDx[4] = {1, -1, 0, 0};
constexpr int kDy[4] = {0, 0, 1, -1};
// Steps right and up reach cells that the same pass still walks over; left and down wait for the
// next pass.
constexpr int kPassCost[4] = {0, 1, 0, 1};

bool inside(int x, int y) { return x >= 0 && x < kColumns && y >= 0 && y < kRows; }

struct BoardHash {
    size_t operator()(const Board& b) const {
        size_t h = 1469598103934665603ull;
        for (std::int8_t k : b.kind) h = (h ^ size_t(std::uint8_t(k))) * 1099511628211ull;
        return h;
    }
};

}  // namespace

int Board::kindOfName(const std::string& name) {
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '7') return name[0] - '0';
    return 0;
}

Board Board::fromRows(const std::vector<std::string>& rowsTopFirst) {
    Board b;
    // Row 0 of the input lands on y = 9. Surplus rows and names are ignored, and cells without a
    // name stay 0.
    for (int r = 0; r < int(rowsTopFirst.size()) && r < kRows; ++r) {
        std::istringstream in(rowsTopFirst[size_t(r)]);
        std::string n;
        for (int x = 0; x < kColumns && (in >> n); ++x) b.set(x, kRows - 1 - r, kindOfName(n));
    }
    return b;
}

std::vector<std::string> Board::rows() const {
    std::vector<std::string> out;
    for (int y = kRows - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < kColumns; ++x) row += (x ? " " : "") + std::to_string(at(x, y) ? at(x, y) : 9);
        out.push_back(row);
    }
    return out;
}

int Board::tiles() const {
    int n = 0;
    for (std::int8_t k : kind) n += k != 0;
    return n;
}

// Below nine tiles the points grow with the square: 4 tiles give 4 * 20 = 80. From nine on each
// tile gives 45, so 10 tiles give 450.
int groupPoints(int n) { return n * (n >= 9 ? 45 : 5 * n); }

int markingPasses(float frameTime) {
    // The negation turns away NaN as well as zero and negative times; with any of them the timer
    // would never pass 0.2 and the loop would not end.
    if (!(frameTime > 0)) return 0;
    float timer = 0;
    int passes = 0;
    for (;;) {
        // Summed in float rather than divided, so that rounding falls as in a running timer. At
        // 0.0625 s the timer holds 0.0625, 0.125 and 0.1875 before 0.25 ends the loop: 3 passes.
        timer += frameTime;
        if (timer > 0.2f) return passes;
        ++passes;
    }
}

std::vector<Cell> markedBy(const Board& b, Cell press, int passes) {
    std::vector<Cell> out;
    if (!inside(press.x, press.y) || passes < 1) return out;
    const int kind = b.at(press.x, press.y);
    if (kind == 0) return out;
    // pass[c]: the first pass that walks over cell c while it is marked (a 0-1 shortest path).
    constexpr int kFar = std::numeric_limits<int>::max() / 2;
    std::array<int, kColumns * kRows> pass;
    pass.fill(kFar);
    std::array<int, kColumns * kRows> markedIn;  // the pass in which the cell is marked
    markedIn.fill(kFar);
    auto idx = [](int x, int y) { return size_t(x * kRows + y); };
    std::deque<Cell> queue{press};
    pass[idx(press.x, press.y)] = 1;
    markedIn[idx(press.x, press.y)] = 0;
    while (!queue.empty()) {
        Cell c = queue.front();
        queue.pop_front();
        int p = pass[idx(c.x, c.y)];
        for (int d = 0; d < 4; ++d) {
            int nx = c.x + kDx[d], ny = c.y + kDy[d];
            if (!inside(nx, ny) || b.at(nx, ny) != kind) continue;
            // A cell is marked in the pass that walks its neighbour, but after a step left or down
            // it is itself walked only in the next pass, so the two numbers are kept apart. In a
            // row of three pressed at its right end, the middle tile is marked in pass 1 and the
            // left one in pass 2; pressed at its left end, pass 1 marks them all.
            markedIn[idx(nx, ny)] = std::min(markedIn[idx(nx, ny)], p);
            int np = p + kPassCost[d];
            if (np < pass[idx(nx, ny)]) {
                pass[idx(nx, ny)] = np;
                // Free steps go to the front, which keeps the queue in order of pass, so a cell
                // taken from it already has its lowest pass.
                if (kPassCost[d] == 0)
                    queue.push_front({nx, ny});
                else
                    queue.push_back({nx, ny});
            }
        }
    }
    for (int x = 0; x < kColumns; ++x)
        for (int y = 0; y < kRows; ++y)
            if (markedIn[idx(x, y)] <= passes) out.push_back({x, y});
    if (out.size() < 2) out.clear();  // a lone tile is restored in the first pass
    return out;
}

std::vector<std::vector<Cell>> groups(const Board& b) {
    std::vector<std::vector<Cell>> out;
    std::array<bool, kColumns * kRows> seen{};
    for (int x = 0; x < kColumns; ++x)
        for (int y = 0; y < kRows; ++y) {
            const int kind = b.at(x, y);
            if (kind == 0 || seen[size_t(x * kRows + y)]) continue;
            std::vector<Cell> g{{x, y}};
            seen[size_t(x * kRows + y)] = true;
            // The group is its own queue: the loop also visits the cells it appends. It goes by
            // index because push_back may move the storage.
            for (size_t i = 0; i < g.size(); ++i)
                for (int d = 0; d < 4; ++d) {
                    int nx = g[i].x + kDx[d], ny = g[i].y + kDy[d];
                    if (!inside(nx, ny) || seen[size_t(nx * kRows + ny)] || b.at(nx, ny) != kind) continue;
                    seen[size_t(nx * kRows + ny)] = true;
                    g.push_back({nx, ny});
                }
            if (g.size() >= 2) out.push_back(std::move(g));
        }
    return out;
}

bool hasPair(const Board& b) {
    for (int x = 0; x < kColumns; ++x)
        for (int y = 0; y < kRows; ++y) {
            int k = b.at(x, y);
            if (k == 0) continue;
            if ((x + 1 < kColumns && b.at(x + 1, y) == k) || (y + 1 < kRows && b.at(x, y + 1) == k)) return true;
        }
    return false;
}

std::vector<Move> moves(const Board& b, int passes) {
    std::vector<Move> out;
    for (const std::vector<Cell>& g : groups(b)) {
        // Candidates: the lowest cell (leftmost among them), the leftmost (lowest among them) and
        // the one nearest the bottom-left corner.
        Cell lowest = g[0], leftmost = g[0], corner = g[0];
        for (Cell c : g) {
            if (c.y < lowest.y || (c.y == lowest.y && c.x < lowest.x)) lowest = c;
            if (c.x < leftmost.x || (c.x == leftmost.x && c.y < leftmost.y)) leftmost = c;
            if (c.x + c.y < corner.x + corner.y) corner = c;
        }
        Move best;
        for (Cell c : {lowest, leftmost, corner}) {
            int n = int(markedBy(b, c, passes).size());
            if (n > best.marked) best = {c, n, groupPoints(n)};
            // A press cannot mark more than its own group, so the remaining candidates need no
            // trial.
            if (n == int(g.size())) break;
        }
        if (best.marked >= 2) out.push_back(best);
    }
    return out;
}

Board play(const Board& b, const Move& m, int passes, int* score) {
    Board next = b;
    // The cells are worked out again from m.press; m.marked and m.points are not used. A void
    // press scores 0, but the board is still packed.
    std::vector<Cell> marked = markedBy(b, m.press, passes);
    for (Cell c : marked) next.set(c.x, c.y, 0);
    if (score) *score += groupPoints(int(marked.size()));
    // The tiles of each column fall onto one another; the columns that still hold tiles close up
    // against the right edge in their order.
    std::vector<std::array<std::int8_t, kRows>> columns;
    for (int x = 0; x < kColumns; ++x) {
        std::array<std::int8_t, kRows> col{};
        int n = 0;
        for (int y = 0; y < kRows; ++y)
            if (next.at(x, y)) col[size_t(n++)] = std::int8_t(next.at(x, y));
        if (n) columns.push_back(col);
    }
    Board packed;
    // With 7 columns left x0 is 3, so columns 0 to 2 stay empty.
    int x0 = kColumns - int(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        for (int y = 0; y < kRows; ++y) packed.set(x0 + int(i), y, columns[i][size_t(y)]);
    return packed;
}

Plan search(const Board& start, int score, int target, int passes, const std::vector<int>& widths) {
    struct Node {
        Board board;
        int score;
        int parent;  // the node this one was reached from (-1: the start)
        Move move;
    };
    Plan best;
    best.score = score;
    if (score >= target) {
        best.reachesTarget = true;
        return best;
    }
    for (int width : widths) {
        std::vector<Node> nodes{{start, score, -1, {}}};  // every node kept, for the way back
        std::vector<int> beam{0};
        int bestNode = 0;
        int found = -1;
        // Each move takes at least two tiles, so 100 tiles allow at most 50 depths before the beam
        // runs empty.
        while (!beam.empty() && found < 0) {
            std::unordered_map<Board, int, BoardHash> seen;  // board -> node index this depth
            std::vector<int> next;
            for (int ni : beam) {
                // Copies, not references: the push_back below may move the nodes while this parent
                // is still being expanded.
                const Board parentBoard = nodes[size_t(ni)].board;
                const int parentScore = nodes[size_t(ni)].score;
                for (const Move& m : moves(parentBoard, passes)) {
                    int s = parentScore;
                    Board child = play(parentBoard, m, passes, &s);
                    auto it = seen.find(child);
                    if (it != seen.end()) {
                        // A board met twice at one depth keeps its better score. The node can be
                        // overwritten in place because nothing of this depth has children yet, and
                        // its index in next stays valid.
                        if (nodes[size_t(it->second)].score < s) nodes[size_t(it->second)] = {child, s, ni, m};
                        continue;
                    }
                    nodes.push_back({child, s, ni, m});
                    int ci = int(nodes.size()) - 1;
                    seen.emplace(child, ci);
                    next.push_back(ci);
                    if (s >= target) {
                        found = ci;
                        break;
                    }
                }
                if (found >= 0) break;
            }
            // A stable sort keeps equal scores in the order they were found, so the cut below is
            // the same on each run.
            std::stable_sort(next.begin(), next.end(),
                             [&](int a, int b) { return nodes[size_t(a)].score > nodes[size_t(b)].score; });
            if (int(next.size()) > width) next.resize(size_t(width));
            // next[0] now has the depth's highest score; the strict comparison lets the shorter
            // plan win a tie.
            if (!next.empty() && nodes[size_t(next[0])].score > nodes[size_t(bestNode)].score) bestNode = next[0];
            beam = std::move(next);
        }
        int end = found >= 0 ? found : bestNode;
        if (found >= 0 || nodes[size_t(end)].score > best.score || best.moves.empty()) {
            Plan p;
            p.score = nodes[size_t(end)].score;
            p.reachesTarget = found >= 0;
            p.beamWidth = width;
            // Only the start has parent -1, and its empty move is left out. The walk runs from the
            // end back, hence the reverse.
            for (int i = end; nodes[size_t(i)].parent >= 0; i = nodes[size_t(i)].parent) p.moves.push_back(nodes[size_t(i)].move);
            std::reverse(p.moves.begin(), p.moves.end());
            if (p.reachesTarget) return p;
            // Among widths that miss the target the highest score wins, and a tie keeps the
            // earlier width's plan.
            if (p.score > best.score || best.moves.empty()) best = p;
        }
    }
    return best;
}

}  // namespace bot
