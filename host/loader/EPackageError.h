#pragma once

#include "SysUtils.h"

namespace loader {

// A module the loader refused or could not unload; the message names the
// module file and the problem.
class EPackageError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override;
};

} // namespace loader
