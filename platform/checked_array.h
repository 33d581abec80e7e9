#pragma once
// A fixed-bound array indexed from 0 to its upper bound; every access is checked.
#include "platform/failure.h"

#include <string>
#include <vector>

namespace plat {

template <class T>
class Array {
public:
    Array() = default;
    explicit Array(int ubound, std::string name = "array") : items_(ubound + 1), name_(std::move(name)) {}

    // Element access, written the way the program reads: charr(i).
    T& operator()(int i) { return items_[check(i)]; }
    const T& operator()(int i) const { return items_[check(i)]; }

    int ubound() const { return static_cast<int>(items_.size()) - 1; }
    void fill(const T& v) { std::fill(items_.begin(), items_.end(), v); }
    const std::vector<T>& values() const { return items_; }

private:
    std::size_t check(int i) const
    {
        if (i < 0 || i >= static_cast<int>(items_.size()))
            throw OutOfBoundsException(name_ + "(" + std::to_string(i) + ")");
        return static_cast<std::size_t>(i);
    }

    std::vector<T> items_;
    std::string name_;
};

} // namespace plat
