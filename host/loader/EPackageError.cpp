/*
 * Reports the loader's exceptions under their own class name.
 */
#include "EPackageError.h"

namespace loader {

QString EPackageError::ClassName() const
{
    return QStringLiteral("EPackageError");
}

} // namespace loader
