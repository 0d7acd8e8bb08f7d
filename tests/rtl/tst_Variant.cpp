/*
 * Fixes what callers may rely on in Variant: the type code each kind of value gets, references
 * that write through to the caller's variable, and conversions that raise when the value does not
 * fit. It also settles which pointers may construct one.
 */
#include "Variant.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(Variant, TypeCodes)
{
    AnsiString s("x");
    TDateTime d(1.0);
    EXPECT_EQ(Variant().VarType(), varEmpty);
    EXPECT_EQ(Variant::Null().VarType(), varNull);
    EXPECT_EQ(Variant(QStringLiteral("a")).VarType(), varOleStr);
    EXPECT_EQ(Variant(d).VarType(), varDate);
    EXPECT_EQ(Variant(QByteArray("ab")).VarType(), varArrayOfByte);
    // A reference carries the code of the value it refers to with the varByRef bit added.
    EXPECT_EQ(Variant::ByRef(s).VarType(), varOleStr | varByRef);
    EXPECT_EQ(Variant::ByRef(d).VarType(), varDate | varByRef);
}

TEST(Variant, ReferenceReadsAndWritesTheCallersVariable)
{
    AnsiString s("antes");
    TDateTime d(10.0);
    // Both are const and can still be assigned through: the write changes the caller's variable,
    // not the Variant.
    const Variant rs = Variant::ByRef(s), rd = Variant::ByRef(d);
    EXPECT_EQ(rs.toString(), QStringLiteral("antes"));
    rs.AssignToReference(Variant(QString::fromUtf8("depois ç")));
    rd.AssignToReference(Variant(TDateTime(20.5)));
    // The AnsiString holds ç as the single byte E7, where UTF-8 would take two, so the text is
    // converted on its way in.
    EXPECT_EQ(s.bytes(), QByteArray("depois \xe7"));
    EXPECT_EQ(d.Val, 20.5);
    EXPECT_THROW(Variant(1).AssignToReference(Variant(2)), EVariantTypeCast);
}

TEST(Variant, ConversionThatDoesNotFitRaises)
{
    EXPECT_THROW(Variant(QStringLiteral("a")).toDateTime(), EVariantTypeCast);
    EXPECT_THROW(Variant::Null().toString(), EVariantTypeCast);
    EXPECT_THROW(Variant(1.5).toByteArray(), EVariantTypeCast);
    EXPECT_EQ(Variant(3).toDouble(), 3.0);
}

TEST(Variant, CharPointerIsUtf8Text)
{
    EXPECT_EQ(Variant("T").VarType(), varOleStr);
    EXPECT_EQ(Variant("T").toString(), QStringLiteral("T"));
    EXPECT_EQ(Variant("ação"), Variant(QString::fromUtf8("ação")));
}

// In C++ a pointer converts to bool, so a Variant that takes a bool could silently turn a stray
// pointer into true. These checks keep such calls from compiling.
TEST(Variant, NoOtherPointerConvertsToBoolean)
{
    EXPECT_FALSE((std::is_constructible_v<Variant, AnsiString *>)); // the reference is Variant::ByRef
    EXPECT_FALSE((std::is_constructible_v<Variant, const char16_t *>));
    EXPECT_FALSE((std::is_constructible_v<Variant, std::nullptr_t>));
}
