#pragma once

#include <atomic>
#include <optional>

// A wall-clock limit, in seconds, on the programs an inspector runs. Tests
// replace it, so that on a busy machine a row never races it (nothing: the
// default again).
class TimeLimit {
public:
    explicit constexpr TimeLimit(double seconds) : initial(seconds), current(seconds) {}
    double seconds() const { return current.load(); }
    void setForTesting(std::optional<double> seconds) { current = seconds.value_or(initial); }

private:
    const double initial;
    std::atomic<double> current;
};
