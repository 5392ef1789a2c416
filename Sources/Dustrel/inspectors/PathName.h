#pragma once

#include "model/PathUtil.h"

#include <QString>

// The pieces of a path's last component that the inspectors judge by.
namespace PathName {

using PathUtil::lastComponent;

// The text after the last "." of a name; none for a name that only begins
// with "." or ends with it.
inline QString extension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return {};
    return name.mid(dot + 1);
}

} // namespace PathName
