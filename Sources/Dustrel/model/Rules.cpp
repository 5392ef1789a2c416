#include "model/Models.h"

// Placeholder until catalogue selection lands: an empty catalogue.
Rules Rules::current() { return Rules{}; }
