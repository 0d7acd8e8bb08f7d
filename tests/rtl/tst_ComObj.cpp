/*
 * Checks how a call through IDispatch sends its arguments and brings the answer back into the
 * caller's variables. A scripted server records what it receives and returns a prepared answer: a
 * result plus new values paired with argument indexes. The tests then look at the variables, which
 * change when the whole answer is accepted and keep their old values when a later entry is
 * refused.
 */
#include "ComObj.h"

#include <gtest/gtest.h>

namespace {

// Answers every call with what it was told to, and keeps what it was sent.
class ScriptedDispatch : public IDispatch
{
public:
    DispatchResult answer;
    QString method;
    // Runs in step with sentByRef, one entry per argument. Both lists grow with every call, so
    // each test uses its own server.
    QList<Variant> sentValues;
    QList<bool> sentByRef;

protected:
    DispatchResult Dispatch(const QString &name, const QList<Variant> &args) override
    {
        method = name;
        for (const Variant &arg : args) {
            // The value is taken during the call: a kept reference would show what the answer
            // writes into the variable afterwards.
            sentValues.append(arg.Dereferenced());
            sentByRef.append(arg.IsByRef());
        }
        return answer;
    }
};

TEST(ComObj, SendsReferencedValuesAndWritesNewOnesBack)
{
    AnsiString clientes("T");
    TDateTime inicio(45000.25);
    ScriptedDispatch server;
    // Indexes count from zero, so entry 1 is for inicio; the 7, passed by value, gets no entry.
    server.answer = {Variant(QStringLiteral("pacote")),
                     {{0, Variant(QStringLiteral("Ação, São Paulo"))}, {1, Variant(TDateTime(45001.75))}}};

    const Variant result = OleFunction(server, QStringLiteral("GetConsultaCHT"),
                                       {Variant::ByRef(clientes), Variant::ByRef(inicio), Variant(7)});

    EXPECT_EQ(result.toString(), QStringLiteral("pacote"));
    EXPECT_EQ(server.method, QStringLiteral("GetConsultaCHT"));
    EXPECT_EQ(server.sentValues, (QList<Variant>{Variant(QStringLiteral("T")), Variant(TDateTime(45000.25)), Variant(7)}));
    EXPECT_EQ(server.sentByRef, (QList<bool>{true, true, false}));
    EXPECT_EQ(clientes.bytes(), QByteArray("A\xE7\xE3o, S\xE3o Paulo")); // back in Windows-1252
    EXPECT_EQ(inicio.Val, 45001.75);
}

TEST(ComObj, StringLiteralArgumentIsSentAsText)
{
    ScriptedDispatch server;
    OleFunction(server, "X", {"T"});
    // Ends the test on a wrong count, as the next lines index into the list.
    ASSERT_EQ(server.sentValues.size(), 1);
    EXPECT_EQ(server.sentValues[0].VarType(), varOleStr);
    EXPECT_EQ(server.sentValues[0].toString(), QStringLiteral("T"));
}

TEST(ComObj, AnswerForAnArgumentNotByReferenceIsRejectedAndNothingIsWritten)
{
    AnsiString text("antes");
    ScriptedDispatch server;
    // The acceptable entry comes first, so writing each value as it is checked would already have
    // changed text when entry 1 is refused. The message counts from one: index 1 is "argumento 2".
    server.answer = {Variant(), {{0, Variant(QStringLiteral("depois"))}, {1, Variant(5)}}};
    try {
        server.Invoke(QStringLiteral("M"), QList<Variant>{Variant::ByRef(text), Variant(1)});
        FAIL() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("A resposta de M traz um valor para o argumento 2, que não foi passado por referência."));
    }
    EXPECT_EQ(text, AnsiString("antes"));
}

TEST(ComObj, ValueThatDoesNotFitItsVariableLeavesEveryVariableAsItWas)
{
    AnsiString text("antes");
    TDateTime date(10.5);
    ScriptedDispatch server;
    // Both arguments are by reference here; the refusal comes from converting the second text to a
    // date.
    server.answer = {Variant(), {{0, Variant(QStringLiteral("depois"))}, {1, Variant(QStringLiteral("não é data"))}}};
    EXPECT_THROW(server.Invoke(QStringLiteral("M"), std::vector<Variant>{Variant::ByRef(text), Variant::ByRef(date)}),
                 EVariantTypeCast);
    EXPECT_EQ(text, AnsiString("antes"));
    EXPECT_EQ(date.Val, 10.5);
}

} // namespace
