#include "ui/shell/cli/DustrelApp.h"

// Placeholder until catalogue validation lands.
int DustrelApp::checkRules(const std::optional<QString>&) { return 0; }
