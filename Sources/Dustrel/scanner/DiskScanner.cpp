/*
 * Stores a scanner's settings and leaves its result tables empty until filled.
 */
#include "scanner/DiskScanner.h"

DiskScanner::DiskScanner(QString home, bool fullAccess, Rules rules)
    : home(std::move(home)), rules(std::move(rules)), fullAccess(fullAccess) {}
