#pragma once

#include <optional>

// The pointer states of the disk bar and its legend popover. Every event says
// what to do with the pending close (keep it, cancel it, start it anew); the
// owner runs the 0.35 s timer and calls closeDue() when it fires.
//
// The pointer may pass from the bar to the popover with the popover's enter
// arriving before the bar's leave (two windows, no fixed order), so the close
// re-reads both hover flags instead of trusting the order of events.
struct DiskBarHover {
    enum class Close { keep, cancel, restart };

    bool hovering = false;      // the pointer is over the bar's hit area
    bool overLegend = false;    // the pointer is over the legend popover
    bool showLegend = false;    // the popover is shown
    std::optional<int> hovered; // the segment last pointed at

    static constexpr int closeDelayMs = 350;

    Close enterBar() {
        hovering = true;
        showLegend = true;
        return Close::cancel;
    }
    Close leaveBar() {
        hovering = false;
        return Close::restart;
    }
    // Leaving a segment changes nothing; only the next segment entered does.
    void enterSegment(int id) { hovered = id; }
    Close enterLegend() {
        overLegend = true;
        return Close::cancel;
    }
    Close leaveLegend() {
        overLegend = false;
        return Close::restart;
    }
    // The close timer fired; true when the legend was open and closed now.
    bool closeDue() {
        if (hovering || overLegend) return false;
        const bool wasShown = showLegend;
        showLegend = false;
        hovered.reset();
        return wasShown;
    }
    // The popover went away by itself (a click elsewhere); `hovered` stays until the next close.
    void dismissed() {
        showLegend = false;
        overLegend = false;
    }
};
