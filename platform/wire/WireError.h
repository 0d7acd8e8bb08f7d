#pragma once

#include "SysUtils.h"

namespace Wire {

// A message that breaks the wire format: truncated, not CBOR, or not one of
// the protocol's messages. Its class name travels in error replies.
class EWireError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EWireError"); }
};

} // namespace Wire
