/*
 * Checks separate parts of the client: the server reply check, the blank-text test, the error
 * message, the message catalogue, the server address and the busy animation. Tests with forms or
 * messages call Forms::Initialization first and Forms::Finalization last, with an inner block
 * between them so that the recorder and other locals are gone before the final call. The animation
 * is checked by looking up its widgets by object name under the window they should belong to.
 */
#include "Consiste.h"
#include "DataPacket.h"
#include "Forms.h"
#include "Lum_msg.h"
#include "Lumora.h"
#include "Recorders.h"
#include "Showavi.h"

#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A packet with one text column. With 0 rows it still describes its column, and so passes a check
// with a minimum of 0.
QByteArray packetWithRows(int rows)
{
    Wire::DataPacket::Writer writer({{"A", Wire::DataPacket::ColumnKind::String, 5}});
    for (int i = 0; i < rows; ++i)
        writer.addString(QByteArrayView("x"));
    return writer.finish();
}

struct ReplyCase { const char *name; Variant reply; int minimumRows; bool accepted; };

class CheckResultServ : public ::testing::TestWithParam<ReplyCase> {};

} // namespace

// A refused reply is tried both ways: with true as second argument the function raises, with false
// it returns Null. An accepted one comes back unchanged.
TEST_P(CheckResultServ, AcceptsOnlyAPacketWithEnoughRows)
{
    const ReplyCase &c = GetParam();
    if (c.accepted) {
        EXPECT_EQ(Consiste::CheckResultServ(c.reply, true, c.minimumRows), c.reply);
        return;
    }
    EXPECT_THROW(Consiste::CheckResultServ(c.reply, true, c.minimumRows), Consiste::EServerReply);
    EXPECT_TRUE(Consiste::CheckResultServ(c.reply, false, c.minimumRows).IsNull());
}

// Where the minimum is 0, refusal rests on the kind and shape of the reply alone. tooFewRows is a
// readable packet, refused because it has 1 row where 2 are asked.
INSTANTIATE_TEST_SUITE_P(Table, CheckResultServ, ::testing::Values(
    ReplyCase{"packetWithRows", Variant(packetWithRows(2)), 0, true},
    ReplyCase{"emptyPacket", Variant(packetWithRows(0)), 0, true},
    ReplyCase{"enoughRows", Variant(packetWithRows(2)), 2, true},
    ReplyCase{"tooFewRows", Variant(packetWithRows(1)), 2, false},
    ReplyCase{"integer", Variant(42), 0, false},
    ReplyCase{"text", Variant(QStringLiteral("DPKT")), 0, false},
    ReplyCase{"null", Variant::Null(), 0, false},
    ReplyCase{"empty", Variant(), 0, false},
    ReplyCase{"emptyBytes", Variant(QByteArray()), 0, false},
    ReplyCase{"truncatedHeader", Variant(packetWithRows(1).left(7)), 0, false},
    ReplyCase{"garbage", Variant(QByteArray(64, 'z')), 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CheckResultServMessage, NamesWhatIsWrong)
{
    try {
        Consiste::CheckResultServ(Variant(42), true, 0);
        FAIL() << "no exception";
    } catch (const Consiste::EServerReply &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Resposta inválida do servidor de aplicação: a resposta não contém um pacote de dados."));
    }
}

TEST(EmptyString, CountsBlanksAndAnEmptyDateMaskAsEmpty)
{
    // A date or time mask with no digit typed counts as blank; a single digit, as in "1 /  /    ",
    // makes it filled.
    for (const char *empty : {"", "   ", "  /  /    ", "  :  "})
        EXPECT_TRUE(Consiste::EmptyString(QString::fromLatin1(empty))) << empty;
    for (const char *filled : {"'C1'", "T", "1 /  /    ", "x"})
        EXPECT_FALSE(Consiste::EmptyString(QString::fromLatin1(filled))) << filled;
    EXPECT_TRUE(Consiste::EmptyString(AnsiString()));
}

TEST(MensErro, ShowsTheTextThenAbortsWhenAsked)
{
    Forms::Initialization();
    {
        MessageRecorder messages;
        // The text has to be shown before the exception leaves, or the recorder would miss the
        // first of the two texts.
        EXPECT_THROW(Consiste::MensErro(AnsiString("Situação deve ser informada."), true), EAbort);
        Consiste::MensErro(AnsiString("só mostra"), false);
        EXPECT_EQ(messages.texts, (QStringList{QString::fromUtf8("Situação deve ser informada."), QString::fromUtf8("só mostra")}));
    }
    Forms::Finalization();
}

TEST(TMessages, ReturnsTheTextOfAKeyAndRefusesAnUnknownOne)
{
    TMessages catalogue(nullptr);
    catalogue.SetName(QStringLiteral("msgPadrao"));
    // The first bar ends the key and later ones belong to the text, so Cli gives "x|y". Cli_
    // begins one key and extends the other, yet must match neither.
    catalogue.SetMessages({QStringLiteral("Cli_Inf|Cliente deve ser informado."), QStringLiteral("Cli|x|y")});
    EXPECT_EQ(catalogue.Msg("Cli_Inf").toQString(), QStringLiteral("Cliente deve ser informado."));
    EXPECT_EQ(catalogue.Msg("Cli").toQString(), QStringLiteral("x|y"));
    EXPECT_THROW(catalogue.Msg("Cli_"), Exception);
}

TEST(Lumora, AnUnsetAddressRaisesInsteadOfConnectingNowhere)
{
    Lumora::SetServerAddress("app.example", 7199);
    EXPECT_EQ(Lumora::WebURL(), AnsiString("app.example"));
    EXPECT_EQ(Lumora::WebPort(), 7199);
    Lumora::SetServerAddress("", 0);
    EXPECT_THROW(Lumora::WebURL(), Exception);
    EXPECT_THROW(Lumora::WebPort(), Exception);
}

TEST(BusyAnimation, TurnsOverTheMainFormsWindowUntilStopped)
{
    Forms::Initialization();
    {
        TForm *mainForm = nullptr;
        Application->CreateForm(mainForm);
        mainForm->SetBounds(0, 0, 400, 300);
        mainForm->Show();
        Showavi::ActiveShowAvi(mainForm, Showavi::avConsultando);
        auto *overlay = mainForm->Window()->findChild<QWidget *>(QStringLiteral("busyOverlay"));
        auto *box = mainForm->Window()->findChild<QWidget *>(QStringLiteral("busyBox"));
        ASSERT_TRUE(overlay && box);
        EXPECT_TRUE(overlay->isVisible());
        // The overlay is a child, with its geometry in the window's own coordinates. The box is a
        // window, with its geometry on the screen, which is why its expected centre goes through
        // mapToGlobal.
        EXPECT_EQ(overlay->geometry(), mainForm->Window()->rect());
        EXPECT_TRUE(box->isVisible() && box->isWindow());
        EXPECT_EQ(box->geometry().center(), QRect(mainForm->Window()->mapToGlobal(QPoint(0, 0)), mainForm->Window()->size()).center());
        // It turns: two frames some time apart differ.
        const QImage before = box->grab().toImage();
        // qWait keeps the event loop running, which lets the animation advance; a plain sleep
        // would freeze the picture.
        QTest::qWait(200);
        EXPECT_NE(box->grab().toImage(), before);
        Showavi::DeactiveShowAvi();
        // Looked up straight after the stop, with no event loop in between, so a widget left to
        // deleteLater would still be found here.
        EXPECT_EQ(mainForm->Window()->findChild<QWidget *>(QStringLiteral("busyOverlay")), nullptr);
        EXPECT_EQ(mainForm->Window()->findChild<QWidget *>(QStringLiteral("busyBox")), nullptr);
        Showavi::DeactiveShowAvi(); // stopping twice is harmless
        Application->DestroyForms();
    }
    Forms::Finalization();
}

// The call of a modal dialog's confirmation: the box stands above the dialog
// (a window of its own, transient for it), still centred on the main form.
TEST(BusyAnimation, StandsAboveAModalDialogOpenOverTheMainForm)
{
    Forms::Initialization();
    {
        TForm *mainForm = nullptr;
        Application->CreateForm(mainForm);
        mainForm->SetBounds(0, 0, 600, 400);
        mainForm->Show();
        auto *dialog = new TForm(Application);
        dialog->SetBounds(100, 100, 200, 150);
        QWidget *box = nullptr;
        QWindow *boxParent = nullptr;
        // ShowModal blocks in its own event loop, so the work is queued beforehand and runs inside
        // it. The Close at its end is what lets ShowModal return.
        QTimer::singleShot(0, [&] {
            Showavi::ActiveShowAvi(mainForm, Showavi::avConsultando);
            box = dialog->Window()->findChild<QWidget *>(QStringLiteral("busyBox"));
            // Read while the box still exists. Once the animation has stopped, box is compared
            // with null but no longer followed.
            if (box && box->windowHandle())
                boxParent = box->windowHandle()->transientParent();
            EXPECT_TRUE(box && box->isVisible());
            Showavi::DeactiveShowAvi();
            dialog->Close();
        });
        dialog->ShowModal();
        ASSERT_NE(box, nullptr) << "the box is no window above the dialog";
        EXPECT_EQ(boxParent, dialog->Window()->windowHandle());
        Application->DestroyForms();
    }
    Forms::Finalization();
}
