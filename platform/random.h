#pragma once
// The one uniform random source every subsystem shares, in call order. Tests replace it with a
// script so that each draw the program takes is known.
#include <cstdint>
#include <deque>
#include <random>

namespace plat {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform real in [0, 1); never 1.0.
    virtual double next() = 0;
};

class SystemRandom final : public RandomSource {
public:
    SystemRandom();
    explicit SystemRandom(uint64_t seed) : engine_(seed) {}
    double next() override;

private:
    std::mt19937_64 engine_;
};

// Returns the scripted values in order; once they run out, draws from a seeded generator so a
// long run can go on. draws() counts every value handed out.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::initializer_list<double> values = {}, uint64_t seed = 1)
        : values_(values), fallback_(seed) {}
    void push(double v) { values_.push_back(v); }
    void push(std::initializer_list<double> vs) { values_.insert(values_.end(), vs); }
    double next() override;
    int draws() const { return draws_; }
    std::size_t remaining() const { return values_.size(); }

private:
    std::deque<double> values_;
    SystemRandom fallback_;
    int draws_ = 0;
};

RandomSource& random_source();
void set_random_source(RandomSource* source); // nullptr restores the system source

// r in the program's formulas: one fresh draw.
inline double rnd() { return random_source().next(); }

} // namespace plat
