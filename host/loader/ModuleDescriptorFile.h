#pragma once

#include "PackageInfo.h"

#include <QString>

namespace loader {

// Reads the descriptor from a module file's bytes, without loading it, so a
// refused module runs none of its code. Raises Exception naming the problem:
// a missing or unreadable file, a file that is not ELF, a missing or damaged descriptor.
PackageInfo::PackageDescriptor readModuleDescriptor(const QString &path);

} // namespace loader
