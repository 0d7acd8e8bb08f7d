#pragma once

#include "SysUtils.h"

// A call the server cannot serve as asked: unknown object or method, wrong
// arguments, an answer too large. Its message goes to the client's user.
class EAppServerError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EAppServerError"); }
};
