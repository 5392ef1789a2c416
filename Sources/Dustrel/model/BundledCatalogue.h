#pragma once

#include <QString>
#include <optional>

// Finds the catalogue shipped with the program.
namespace BundledCatalogue {

// The program's own file with symbolic links resolved (/proc/self/exe), never
// taken from a relative argument 0.
QString executablePath();

// `resource` when it exists; otherwise "Resources/rules.json" in the folder of
// `executable` or in one of its parents, at most six folders tested.
std::optional<QString> find(const QString& resource, const QString& executable);

} // namespace BundledCatalogue
