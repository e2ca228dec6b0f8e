// ReconnectBackoff: how long to wait before each new attempt to reach a caster: 1, 2, 4 ...
// seconds, then 60 s for as long as attempts fail; a working connection starts over.
#pragma once

namespace veltrano {

class ReconnectBackoff {
public:
    static constexpr int kFirstS = 1;
    static constexpr int kLongestS = 60;

    // The wait before the next attempt; each call is one more failed attempt.
    int NextDelayS() {
        const int delay = Delay;
        Delay = Delay >= kLongestS / 2 ? kLongestS : Delay * 2;
        return delay;
    }
    void Reset() { Delay = kFirstS; }

private:
    int Delay = kFirstS;
};

} // namespace veltrano
