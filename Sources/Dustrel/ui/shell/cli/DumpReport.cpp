#include "ui/shell/cli/DustrelApp.h"

// Placeholder until the scanner lands.
int DustrelApp::dump() { return 0; }
