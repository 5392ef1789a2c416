/*
 * Keeps an item's inspection state as a kind with a message, compared by value and stored in a map
 * under a string key.
 */
#pragma once

#include <QHash>
#include <QString>

// The inspection state of one item since the last scan.
struct Inspection {
    struct State {
        enum Kind { failed, loading, ready, needsDocker };
        Kind kind = loading;
        QString message; // for failed

        static State makeFailed(QString m) { return {failed, std::move(m)}; }
        static State of(Kind k) { return {k, {}}; }
        friend bool operator==(const State& a, const State& b) {
            // Messages are compared only when both states failed; for the other kinds a differing
            // message still means equal.
            return a.kind == b.kind && (a.kind != failed || a.message == b.message);
        }
    };
    State state;
    friend bool operator==(const Inspection&, const Inspection&) = default;
};

using InspectionMap = QHash<QString, Inspection>;
