/*
 * Stores a two-dimensional array in one flat vector, which raw() exposes for passes over all
 * cells.
 */
#pragma once
#include <cassert>
#include <vector>

namespace engine {

// A two-dimensional array indexed [x, y], x the first index.
template <class T>
class Grid {
public:
    Grid() = default;
    Grid(int width, int height, const T& fill = T()) : w_(width), h_(height), data_(size_t(width) * size_t(height), fill) {}
    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return data_.empty(); }
    T& operator()(int x, int y) {
        assert(x >= 0 && x < w_ && y >= 0 && y < h_);
        // Cells of equal y lie side by side: in a grid 4 wide, (1, 2) is at 2 * 4 + 1 = 9.
        return data_[size_t(y) * size_t(w_) + size_t(x)];
    }
    const T& operator()(int x, int y) const {
        assert(x >= 0 && x < w_ && y >= 0 && y < h_);
        return data_[size_t(y) * size_t(w_) + size_t(x)];
    }
    // Resizing this would leave w_ and h_ wrong.
    std::vector<T>& raw() { return data_; }
    const std::vector<T>& raw() const { return data_; }

private:
    int w_ = 0, h_ = 0;
    std::vector<T> data_;
};

}  // namespace engine
