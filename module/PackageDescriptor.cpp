#include "PackageInfo.h"

// What the host's loader checks before it runs any of this module's code.
COT_PACKAGE_DESCRIPTOR(PackageInfo::PackageModule | PackageInfo::RunTimeOnly,
                       PackageInfo::requiredPackages("_lum", "_rtl", "_qr", "_lib", "_ger", "_frm", "_db", "_vcl"),
                       PackageInfo::containedUnits(PackageInfo::packageUnit("Pkg_Cot09900"), "Cli_Cot09901",
                                                   "Cli_Cot09900", "SysInit"))
