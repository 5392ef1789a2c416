#pragma once

#include "model/Models.h"

// How long something has been idle, worded to follow "No conversation ",
// "No backup " and similar beginnings of reason texts.
namespace IdleLabelText {
QString since(const OptDate& date);
} // namespace IdleLabelText
