// Wire::KeyList::parse on any text, and format then parse on any keys.
#include "FuzzCheck.h"
#include "FuzzInputs.h"
#include "KeyList.h"
#include "TextLength.h"

#include <QSet>

#include <cstdint>

using namespace Wire;

namespace {

// A key any database can hold, within its length in code points.
bool isAcceptableKey(const QString &key, int maxKeyLength)
{
    return !key.isEmpty() && !key.contains(QChar::Null) && key.isValidUtf16()
           && TextLength::of(key) <= maxKeyLength;
}

// What parse must say of a list it was given: the keys, or none if any is
// not acceptable.
void checkRoundTrip(const QStringList &keys, int maxKeyLength)
{
    QStringList distinct;
    bool acceptable = true;
    for (const QString &key : keys) {
        acceptable = acceptable && isAcceptableKey(key, maxKeyLength);
        if (!distinct.contains(key))
            distinct.append(key);
    }
    try {
        FUZZ_CHECK(KeyList::parse(KeyList::format(keys), maxKeyLength) == distinct);
        FUZZ_CHECK(acceptable);
    } catch (const KeyList::EKeyList &) {
        FUZZ_CHECK(!acceptable);
    }
}

void checkParse(const QString &text, int maxKeyLength)
{
    QStringList keys;
    try {
        keys = KeyList::parse(text, maxKeyLength);
    } catch (const KeyList::EKeyList &error) {
        FUZZ_CHECK(!error.Message().isEmpty());
        return;
    }
    FUZZ_CHECK(QSet<QString>(keys.begin(), keys.end()).size() == keys.size());
    for (const QString &key : keys)
        FUZZ_CHECK(isAcceptableKey(key, maxKeyLength));
    // The form admits one way of writing a list: the text is the keys
    // written again, short of the repeats parse dropped.
    const QString written = KeyList::format(keys);
    FUZZ_CHECK(written == text || written.size() < text.size());
    FUZZ_CHECK(KeyList::parse(written, maxKeyLength) == keys);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto input = FuzzInputs::KeyText::from(QByteArrayView(data, qsizetype(size)));
    checkParse(input.text, input.maxKeyLength);
    // The same text as keys, one a line.
    checkRoundTrip(input.text.split(u'\n'), input.maxKeyLength);
    return 0;
}
