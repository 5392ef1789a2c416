#pragma once

#include <QString>

// The view kit's compiled-in resources: the symbol font and the file icons.
namespace ViewResources {
// Registers the resources and the symbol font once; safe to call often.
void load();
// The family name of the symbol font ("Material Icons"), empty if it failed to load.
QString symbolFamily();
// The resource path of the shipped icon for a freedesktop icon name (mimetypes
// or places), or the empty text when none is shipped.
QString shippedIconPath(const QString& iconName);
} // namespace ViewResources
