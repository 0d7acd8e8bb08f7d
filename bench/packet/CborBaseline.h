#pragma once

#include "ChtFixture.h"

#include <QByteArray>

#include <vector>

// The same rows in CBOR (an array of rows, each an array of text, double or
// null), written with QCborStreamWriter and read with QCborStreamReader into
// one contiguous buffer plus offsets: the layout the packet did not take,
// kept here to measure the choice.
namespace CborBaseline {

QByteArray encode(const std::vector<ChtFixture::Row> &rows);

struct Decoded
{
    QByteArray bytes;                   // every text cell, back to back
    std::vector<qsizetype> cellOffsets; // start of each cell's text, -1 for null
    std::vector<double> numbers;        // one per cell
};

Decoded decode(const QByteArray &packet);

// What reading every value of the rows touches: the characters of the texts
// and the sum of the numbers.
struct Totals
{
    qsizetype characters = 0;
    double sum = 0;
};

// Parses the packet into a QCborValue tree and reads every cell from it:
// texts as QString, numbers as double.
Totals parseTreeAndReadEveryValue(const QByteArray &packet);

} // namespace CborBaseline
