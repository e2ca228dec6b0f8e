// SimRandom: a small seeded generator (xoshiro256**) whose sequence is the same on every
// platform and library, unlike the standard distributions.
#pragma once

#include <cmath>
#include <cstdint>

namespace veltrano::sim {

class SimRandom {
public:
    explicit SimRandom(uint64_t seed) {
        uint64_t x = seed;
        for (uint64_t& s : State)
            s = SplitMix(x);
    }

    // One step of splitmix64; also a good hash of a 64-bit value.
    static uint64_t SplitMix(uint64_t& x) {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    static uint64_t Hash(uint64_t x) { return SplitMix(x); }
    // Hash to [0, 1).
    static double HashUnit(uint64_t x) { return static_cast<double>(Hash(x) >> 11) * 0x1.0p-53; }

    uint64_t Next() {
        const uint64_t result = Rotl(State[1] * 5, 7) * 9;
        const uint64_t t = State[1] << 17;
        State[2] ^= State[0];
        State[3] ^= State[1];
        State[1] ^= State[2];
        State[0] ^= State[3];
        State[2] ^= t;
        State[3] = Rotl(State[3], 45);
        return result;
    }

    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; } // [0, 1)
    double Uniform(double low, double high) { return low + (high - low) * Unit(); }
    int Integer(int low, int high) { // [low, high]
        return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1));
    }

    // Standard normal by Box-Muller (one value per call, the second is dropped for simplicity).
    double Normal() {
        const double u = 1.0 - Unit(); // (0, 1]
        const double v = Unit();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t State[4] = {};
};

} // namespace veltrano::sim
