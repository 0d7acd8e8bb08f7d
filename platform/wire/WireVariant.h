#pragma once

#include "Variant.h"

class QCborStreamWriter;
namespace Wire {

class Reader;

// A variant on the wire: the array [type code, value], the type code being the
// automation code (varByRef set for an argument passed by reference).
namespace VariantCodec {

struct Decoded
{
    Variant value;
    bool byRef = false;
};

// Writes the variant's value, dereferenced; `byRef` marks it as passed by reference.
void write(QCborStreamWriter &writer, const Variant &value, bool byRef = false);
Decoded read(Reader &reader);
// About the encoded size, so that the output buffer is allocated once.
qsizetype sizeHint(const Variant &value);

} // namespace VariantCodec

} // namespace Wire
