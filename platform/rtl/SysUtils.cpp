#include "SysUtils.h"

namespace SysUtils {
void Abort()
{
    throw EAbort();
}
} // namespace SysUtils
