// Messages between the client and another user of the loopback server:
// the client sends the editor's rich text to the room or to one user,
// plain or in the "<sec>" envelope, within the size limit, and keeps the
// editor when the message did not go; what the other user sends arrives,
// is stored, listed newest first and shown; bodies that cannot be read are
// refused with their error and links open only as web or mail addresses.
// The other user is a raw protocol peer whose bodies are made and read
// with the same rich-text engines, offscreen.
#include "ClientFixture.h"
#include "MessageTestSupport.h"
#include "WindowTestSupport.h"

#include "app/ChatStartup.h"
#include "app/FormChat.h"
#include "chat/connection/tests/SessionFixture.h"
#include "chat/connection/unitClientXMLServer.h"
#include "platform/gui/UrlOpener.h"
#include "platform/rtl/Streams.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/model/RPBulletItem.h"
#include "richtext/model/RPControlItem.h"
#include "richtext/model/RPMarker.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/view/RPLinearPositions.h"

#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

using namespace chatapp;
using namespace richtext;
using namespace apptest;

namespace {

// The pass phrase and its key, as a digest written apart from the cipher
// library works it out (cipher/tools/passphrase_keys.py).
const char* const PassPhrase = "heslo do chatu";
const char* const PassPhraseKey = "7CD711FF7D87D9EDA602DD67D18FBB9C";

std::string Utf8(const std::string& ansi) {
    return rtl::AnsiToUtf8(ansi);
}

// Whether the red text of a line keeps clear of its left and of its right
// edge (a text too wide for the line is cut at both).
std::pair<bool, bool> RedColumns(const QImage& Line) {
    int first = Line.width(), last = -1;
    for (int x = 0; x < Line.width(); ++x)
        for (int y = 0; y < Line.height(); ++y) {
            const QColor c = Line.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    return {last >= 0 && first > 4, last >= 0 && last < Line.width() - 5};
}

class MessagesTest : public apptest::ClientFixture {
protected:
    void SetUp() override {
        StartClient({}, {{"comPassword", PassPhrase}, {"isClearMessage", "False"}});
        gui::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        peer.reset();
        ClientFixture::TearDown();
        gui::SetUrlOpener(nullptr);
        chat::MaxMessageLength = chat::DefaultMaxMessageLength;
    }

    // Connects the client, then lets "karel" enter; the recipient box lists both.
    void Connect() {
        form->btnConnect->Click();
        ASSERT_TRUE(WaitFor([&] { return form->cbClient->Items().GetCount() == 2; }));
        peer = std::make_unique<chat::testing::TRawPeer>(port);
        peer->Enter("karel");
        ASSERT_TRUE(WaitFor([&] { return form->cbClient->Items().GetCount() == 3; }));
    }
    // The next message notice karel reads, skipping the list's traffic.
    std::string KarelReads(const std::string& action) {
        for (int i = 0; i < 10; ++i) {
            std::optional<std::string> line = peer->Read();
            if (!line) return "(nothing)";
            if (line->find("action=\"" + action + "\"") != std::string::npos) return *line;
        }
        return "(not found)";
    }
    void KarelSends(const std::string& body, const std::string& to = {}) {
        if (to.empty())
            peer->Send(chat::TclientXMLServer::RoomMsgRequest(body, ""));
        else
            peer->Send(chat::TclientXMLServer::UserMsgRequest(to, body, ""));
    }
    void WriteMessage() {
        form->RichPaneEdit1->Clear();
        FillRichText(form->RichPaneEdit1->RPData(), form->RPStyle1);
        form->RichPaneEdit1->FormatDocument();
    }
    std::string EditorDump() { return Dump(form->RichPaneEdit1->RPData()); }
    // Both editors keep an empty line when they hold nothing.
    static bool IsEmpty(TCustomRichPane& pane) { return RPGetLinearTextLength(pane) == 0; }
    std::string Line() { return Utf8(form->panelZprava->GetCaption()); }
    int32_t StoredRows() { return modules->Data->tableMessage.GetRecordCount(); }

    std::unique_ptr<chat::testing::TRawPeer> peer;
    std::vector<std::string> opened;
};

TEST_F(MessagesTest, SendsRichTextToTheRoomAndToOneUserPlainAndEnciphered) {
    Connect();
    WriteMessage();
    const std::string written = EditorDump();
    ASSERT_NE(written.find("bold \"tučné písmo\""), std::string::npos) << written;

    // To the room, plain: the body is the editor's document as XML.
    form->btnSend->Click();
    const std::string plain = NoticeData(KarelReads("roomMsg"));
    ASSERT_TRUE(plain.starts_with("<?xml version=")) << plain;
    EXPECT_NE(plain.find("<book"), std::string::npos);
    // The document element carries the editor's settings, not a view's.
    const std::string document = plain.substr(0, plain.find('>', plain.find("<document")));
    EXPECT_NE(document.find(" ignoreenter="), std::string::npos) << document;
    EXPECT_NE(document.find(" cleartagbystylechange="), std::string::npos) << document;
    EXPECT_EQ(document.find(" tabnavigation="), std::string::npos) << document;
    EXPECT_EQ(document.find(" allowselection="), std::string::npos) << document;
    PeerDocument karel;
    karel.Load(plain);
    EXPECT_EQ(Dump(karel.data), written);
    EXPECT_EQ(EditorDump(), written); // not cleared: the settings say so

    // To karel alone, enciphered under the shared pass phrase.
    form->cbClient->SetItemIndex(form->cbClient->Items().IndexOf("karel"));
    form->chbSifrovat->SetChecked(true);
    form->menuOdeslatZpravu->Click();
    const std::string sealed = NoticeData(KarelReads("userMsg"));
    ASSERT_TRUE(sealed.starts_with("<sec>")) << sealed;
    cipher::TMcRijndael rijndael;
    rijndael.SetKeyFromPassPhrase(rtl::Utf8ToAnsi(PassPhrase));
    const std::string opened = rijndael.DecipherFromBase64(sealed.substr(5));
    EXPECT_EQ(opened, plain);
    EXPECT_TRUE(messages.Texts.empty()) << messages.Texts.front();

    // With the setting on, a sent message leaves an empty editor.
    apptest::WriteSettings(file, {{"isClearMessage", "True"}});
    modules->Data->tableConfiguration.Refresh();
    form->btnSend->Click();
    EXPECT_NE(KarelReads("userMsg"), "(nothing)");
    EXPECT_TRUE(IsEmpty(*form->RichPaneEdit1));
}

// A nick name typed over the list's choice is the recipient, and the one
// user chosen outlives the lists that others entering or leaving bring: a
// message for one user never goes to the whole room by surprise.
TEST_F(MessagesTest, TheOneUserChosenOrTypedStaysTheRecipient) {
    Connect();
    WriteMessage();
    QLineEdit& typed = *static_cast<QComboBox*>(form->cbClient->Widget())->lineEdit();
    typed.selectAll();
    QTest::keyClicks(&typed, "karel");
    form->btnSend->Click();
    EXPECT_NE(KarelReads("userMsg"), "(nothing)") << "typed over the room's entry";

    form->cbClient->SetItemIndex(form->cbClient->Items().IndexOf("karel"));
    chat::testing::TRawPeer jana(port);
    jana.Enter("jana");
    ASSERT_TRUE(WaitFor([&] { return form->cbClient->Items().GetCount() == 4; }));
    EXPECT_EQ(form->cbClient->GetItemIndex(), form->cbClient->Items().IndexOf("karel"));
    form->btnSend->Click();
    EXPECT_NE(KarelReads("userMsg"), "(nothing)") << "chosen before jana entered";

    typed.selectAll();
    QTest::keyClicks(&typed, "jana");
    jana.Close();
    ASSERT_TRUE(WaitFor([&] { return form->cbClient->Items().GetCount() == 3; }));
    EXPECT_EQ(form->cbClient->GetText(), "jana") << "typed, and gone since";
    EXPECT_EQ(form->cbClient->GetItemIndex(), -1);
}

// Runs the openssl command over Input in AES-128-ECB under the pass
// phrase's key, without its own padding; nothing when it is missing.
std::optional<std::string> OpenSsl(const std::string& folder, const std::string& args,
                                   const std::string& input) {
    if (std::system("openssl version >/dev/null 2>&1") != 0) return std::nullopt;
    const std::string in = folder + "/openssl.in", out = folder + "/openssl.out";
    rtl::TMemoryStream(input).SaveToFile(in);
    const std::string command = "openssl enc -aes-128-ecb -nopad -K " + std::string(PassPhraseKey) +
                                " " + args + " -in '" + in + "' -out '" + out + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "(openssl failed)";
    rtl::TMemoryStream result;
    result.LoadFromFile(out);
    return result.DataString();
}

TEST_F(MessagesTest, EnvelopesAgreeWithAnIndependentCipher) {
    Connect();
    WriteMessage();
    form->chbSifrovat->SetChecked(true);
    form->btnSend->Click();
    const std::string sealed = NoticeData(KarelReads("roomMsg"));
    ASSERT_TRUE(sealed.starts_with("<sec>")) << sealed;
    const std::optional<std::string> deciphered =
        OpenSsl(folder.Path(), "-d -a -A", sealed.substr(5));
    if (!deciphered) GTEST_SKIP() << "the openssl command is not installed";
    // The last block holds the rest of the text, zeros and its length.
    ASSERT_EQ(deciphered->size() % 16, 0u);
    const size_t rest = static_cast<uint8_t>(deciphered->back());
    ASSERT_LT(rest, 16u);
    const std::string plain = deciphered->substr(0, deciphered->size() - 16 + rest);
    rtl::TMemoryStream written;
    form->xml.SaveToStream(written);
    EXPECT_EQ(plain, written.DataString());

    // A body the other side enciphered without this program's cipher.
    PeerDocument source;
    source.data.AddText("zpráva zašifrovaná jinde, dost dlouhá na zobrazení", 0, 0);
    const std::string body = source.Save();
    const size_t tail = body.size() % 16;
    const std::string padded = body + std::string(15 - tail, '\0') + char(tail);
    KarelSends("<sec>" + *OpenSsl(folder.Path(), "-e -a -A", padded));
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; }));
    EXPECT_EQ(Dump(form->rpeMessage->RPData()), Dump(source.data));
}

TEST_F(MessagesTest, WhatCannotBeSentIsRefusedAndTheEditorKept) {
    WriteMessage();
    const std::string written = EditorDump();
    form->btnSend->Click(); // no room joined
    Connect();
    form->chbSifrovat->SetChecked(true);
    apptest::WriteSettings(file, {{"comPassword", ""}, {"isClearMessage", "True"}});
    modules->Data->tableConfiguration.Refresh();
    form->btnSend->Click(); // no pass phrase
    form->chbSifrovat->SetChecked(false);

    // No recipient: the box shows the placeholder of a missing list.
    form->cbClient->Items().Clear();
    form->cbClient->SetText(
        rtl::Utf8ToAnsi(" Nejste přihlášen k XML Socket Multiuser Serveru - Tessaro"));
    form->btnSend->Click();
    // A typed nick name is a recipient.
    form->cbClient->SetText("karel");
    form->btnSend->Click();
    EXPECT_NE(KarelReads("userMsg"), "(nothing)");
    EXPECT_TRUE(IsEmpty(*form->RichPaneEdit1)); // sent, and cleared
    WriteMessage();

    // The limit holds for the request on the wire: at the limit it is
    // refused, one byte under it the message goes.
    rtl::TMemoryStream body;
    form->xml.SaveToStream(body);
    const size_t wire = chat::TclientXMLServer::WireSize(
        chat::TclientXMLServer::UserMsgRequest("karel", body.DataString(), ""));
    chat::MaxMessageLength = static_cast<int32_t>(wire);
    form->btnSend->Click();
    EXPECT_EQ(EditorDump(), written);
    chat::MaxMessageLength = static_cast<int32_t>(wire + 1);
    form->btnSend->Click();
    EXPECT_NE(KarelReads("userMsg"), "(nothing)");
    WriteMessage();

    // A message the connection could not write stays in the editor.
    modules->Connection->client.Disconnect();
    form->btnSend->Click();
    EXPECT_EQ(EditorDump(), written);

    ASSERT_EQ(messages.Texts.size(), 5u);
    EXPECT_EQ(messages.Texts[0], "Zprávu nelze odeslat, protože nejste přihlášen k XML Socket "
                                 "Multiuser Serveru - Tessaro");
    EXPECT_EQ(messages.Texts[1], "V nastavení není zadáno heslo pro šifrovanou komunikaci");
    EXPECT_EQ(messages.Texts[2], "Zprávu nelze odeslat, protože není vybrán její příjemce");
    EXPECT_EQ(messages.Texts[3],
              "Odesílaná zpráva je delší než hodnota povolená serverem.\r\n"
              "Nastavte na serveru v config.xml větší hodnotu pro maxMsgLength.");
    EXPECT_TRUE(messages.Texts[4].starts_with("Zprávu se nepodařilo odeslat."))
        << messages.Texts[4];
}

TEST_F(MessagesTest, AnEmptyEditorSendsNothing) {
    Connect();
    form->btnSend->Click();
    form->RichPaneEdit1->AddText("", 0, 0);
    form->btnSend->Click();
    EXPECT_EQ(messages.Texts, (std::vector<std::string>(2, "Není zadán žádný text")));
}

TEST_F(MessagesTest, ReceivedMessagesAreStoredListedAndShown) {
    Connect();
    PeerDocument source;
    FillRichText(source.data, source.sheet);
    const std::string body = source.Save();
    const std::string written = Dump(source.data);

    KarelSends(body);
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; }));
    cipher::TMcRijndael rijndael;
    rijndael.SetKeyFromPassPhrase(rtl::Utf8ToAnsi(PassPhrase));
    KarelSends("<sec>" + rijndael.EncipherToBase64(body), "tester");
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 2; }));

    // Newest on top and selected; each a row of its own with its body.
    gui::TTreeView& list = *form->TreeView1;
    EXPECT_EQ(list.Item(0)->GetText(), "karel");
    EXPECT_EQ(list.GetSelected(), list.Item(0));
    const std::string newest = static_cast<TmyNodeData*>(list.Item(0)->Data.get())->MessageKey;
    const std::string older = static_cast<TmyNodeData*>(list.Item(1)->Data.get())->MessageKey;
    EXPECT_EQ(newest.size(), 36u);
    EXPECT_NE(newest, older);
    // The connection reads a message as one line: the plain body's line
    // ends are gone (the enciphered one has them back).
    std::string arrived = body;
    std::erase_if(arrived, [](char c) { return c == '\r' || c == '\n'; });
    udb::TUdbTable& table = modules->Data->tableMessage;
    EXPECT_EQ(StoredRows(), 2);
    for (const auto& [key, content] : {std::pair{newest, body}, std::pair{older, arrived}}) {
        ASSERT_TRUE(table.SeekKey({key}));
        EXPECT_EQ(table.FieldByName("nickName")->GetAsString(), "karel");
        EXPECT_EQ(table.FieldByName("content")->GetAsString(), content); // deciphered
    }
    EXPECT_EQ(Dump(form->rpeMessage->RPData()), written);
    EXPECT_TRUE(Line().starts_with(" Zpráva od:  karel         Datum a čas doručení: ")) << Line();
    EXPECT_EQ(Utf8(form->StatusBar1->GetPanelText(0)), " Počet zpráv: 2");
    EXPECT_EQ(beeps, 2);

    // Another pass phrase's message and a text that is no body are dropped
    // without a sign.
    cipher::TMcRijndael other;
    other.SetKeyFromPassPhrase("jiné");
    KarelSends("<sec>" + other.EncipherToBase64(body));
    KarelSends(" " + body);
    KarelSends("<sec>not base64 at all");
    KarelSends(body); // the marker that the three before were handled
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 3; }));
    EXPECT_EQ(StoredRows(), 3);
    EXPECT_EQ(beeps, 3);
    EXPECT_TRUE(form->LastRejection.empty());
    EXPECT_TRUE(messages.Texts.empty());
}

// A bullet in a table cell arrives with its picture; messages shown one
// after another keep the pictures of the one shown, not of all of them.
TEST_F(MessagesTest, ABulletInATableCellArrivesWithItsPictureAndShownMessagesLeaveNoneBehind) {
    Connect();
    PeerDocument source;
    // A red picture whose top-left pixel (its mask colour) is white.
    std::unique_ptr<gui::TBitmap> red = Square(gui::clRed);
    red->Canvas().Brush.Color = gui::clWhite;
    red->Canvas().FillRect(gui::Bounds(0, 0, 1, 1));
    red->Canvas().ReleasePainter();
    gui::TImageList pictures;
    pictures.SetSize(red->GetWidth(), red->GetHeight());
    pictures.AddMasked(*red, gui::clWhite);
    auto table = TRPTableItemInfo::CreateWith(1, 2, &source.data);
    TRPTableCellData& cell = *table->GetCell(0, 0);
    cell.Clear();
    auto bullet = std::make_unique<TRPBulletItemInfo>();
    bullet->ImageList = &pictures;
    bullet->ParaNo = 0;
    cell.AddItem({}, std::move(bullet));
    cell.AddText(" red", 0, -1);
    table->ParaNo = 0;
    source.data.AddItem({}, std::move(table));
    const std::string body = source.Save();

    KarelSends(body);
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; }));
    auto* shown = dynamic_cast<TRPTableItemInfo*>(form->rpeMessage->RPData().GetItem(0));
    ASSERT_NE(shown, nullptr);
    auto* arrived = dynamic_cast<TRPBulletItemInfo*>(shown->GetCell(0, 0)->GetItem(0));
    ASSERT_NE(arrived, nullptr);
    ASSERT_NE(arrived->ImageList, nullptr);
    gui::TBitmap picture;
    ASSERT_TRUE(arrived->ImageList->GetBitmap(arrived->ImageIndex, picture));
    EXPECT_EQ(picture.ToImage().pixelColor(6, 6), QColor(Qt::red));

    // 200 more, each shown as it arrives.
    const size_t held = form->xml2.ImageListCount();
    EXPECT_GE(held, 1u);
    for (int i = 0; i < 200; ++i)
        KarelSends(body);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->TreeView1->Count() == 201; }, 120000));
    EXPECT_EQ(form->xml2.ImageListCount(), held);
    EXPECT_TRUE(messages.Texts.empty());
}

TEST_F(MessagesTest, HostileBodiesAreRefusedOrMadeHarmless) {
    Connect();
    // Nothing of a refused body stays in the viewer.
    const std::string table = "<table rows=\"1\" cols=\"2\"><row><cell/><cell/></row><row><cell/>"
                              "<cell/></row></table>";
    KarelSends("<?xml version=\"1.0\"?><book><document><text>partly read</text>" + table +
               "</document></book>");
    ASSERT_TRUE(WaitFor([&] { return !form->LastRejection.empty(); }));
    EXPECT_TRUE(IsEmpty(*form->rpeMessage));

    PeerDocument good;
    good.data.AddText("first message, long enough to be shown in the viewer", 0, 0);
    KarelSends(good.Save());
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; }));
    const std::string shown = Dump(form->rpeMessage->RPData());

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>";
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "<text>";
    struct Refused {
        std::string body, error;
    };
    const std::vector<Refused> refused = {
        {declaration + "<html><body>no book</body></html>", "No root element"},
        {declaration + "<book><document>" + deep + "</document></book>",
         "Elements are nested too deeply"},
        {declaration + "<book><document>" + table + "</document></book>",
         "List index out of bounds"},
        {"<?xml version=\"1.0\" encoding=\"shift_jis\"?><book/>", "Unsupported encoding"},
    };
    for (const Refused& hostile : refused) {
        form->LastRejection.clear();
        KarelSends(hostile.body);
        ASSERT_TRUE(WaitFor([&] { return !form->LastRejection.empty(); })) << hostile.body;
        EXPECT_NE(form->LastRejection.find(hostile.error), std::string::npos)
            << form->LastRejection;
        EXPECT_NE(Line().find("karel byla odmítnuta: "), std::string::npos) << Line();
        EXPECT_EQ(Dump(form->rpeMessage->RPData()), shown); // back to the shown message
    }
    // A sender whose nick name the table cannot hold is refused the same
    // way; the nick, wide as it is, gives up its middle so that the whole
    // reason stays in sight on the line.
    {
        chat::testing::TRawPeer longNick(port);
        std::string nick;
        for (int i = 0; i < 251; ++i)
            nick += "Ž";
        longNick.Enter(rtl::Utf8ToAnsi(nick));
        form->LastRejection.clear();
        PeerDocument body;
        body.data.AddText("a message from a nick name too long to be stored", 0, 0);
        longNick.Send(chat::TclientXMLServer::RoomMsgRequest(body.Save(), ""));
        ASSERT_TRUE(WaitFor([&] { return !form->LastRejection.empty(); }));
        EXPECT_TRUE(Line().starts_with(" Zpráva od:  ŽŽŽ")) << Line();
        EXPECT_NE(Line().find("ŽŽ…ŽŽ"), std::string::npos) << Line();
        EXPECT_TRUE(
            Line().ends_with("Ž... byla odmítnuta: přezdívka odesílatele je delší než 250 znaků"))
            << Line();
        QWidget& line = *form->panelZprava->Widget();
        EXPECT_EQ(RedColumns(line.grab().toImage()), std::make_pair(true, true)) << Line();
        apptest::SaveArtifact(line, "chat_refused_long_nick.png");
        // A narrower line gives up more of the nick, not of the reason.
        const std::string wide = Line();
        form->SetWidth(form->GetWidth() - 200);
        EXPECT_LT(Line().size(), wide.size());
        EXPECT_EQ(RedColumns(line.grab().toImage()), std::make_pair(true, true)) << Line();
        form->SetWidth(form->GetWidth() + 200);
        EXPECT_EQ(Dump(form->rpeMessage->RPData()), shown);
    }
    EXPECT_EQ(StoredRows(), 1);
    EXPECT_EQ(form->TreeView1->Count(), 1);

    // Accepted, but harmless: no file read, no control made, and of the
    // links only the web and mail addresses open.
    const std::string secret = folder.Path() + "/secret.bmp";
    std::ofstream(secret) << "BM not for the peer";
    form->LastRejection.clear();
    KarelSends(declaration +
               "<book><style><font/><font jump=\"1\"/><para/></style><document "
               "stringtags=\"1\">"
               "<image imgsource=\"" +
               secret +
               "\" class=\"TBitmap\"/>"
               "<control class=\"TButton\" data=\"object B: TButton end\"/>"
               "<text textstyleno=\"1\" tag=\"file:///etc/passwd\">a</text>"
               "<text textstyleno=\"1\" tag=\"javascript:alert(1)\">b</text>"
               "<text textstyleno=\"1\" tag=\"https://example.com/x\">c</text>"
               "<text textstyleno=\"1\" tag=\"mailto:karel@example.com\">d</text>"
               "<text textstyleno=\"1\" tag=\"HTTP://EXAMPLE.COM/ bad\">e</text>"
               "</document></book>");
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 2; })) << form->LastRejection;
    const TCustomRPData& viewer = form->rpeMessage->RPData();
    for (int32_t i = 0; i < viewer.GetItemCount(); ++i) {
        EXPECT_EQ(dynamic_cast<const TRPControlItemInfo*>(viewer.GetItem(i)), nullptr);
        if (auto* picture = dynamic_cast<const TRPGraphicItemInfo*>(viewer.GetItem(i))) {
            EXPECT_TRUE(!picture->Image || picture->Image->Empty()) << "read from " << secret;
        }
    }

    // Links of an editor answer while Ctrl is held, which builds its jumps.
    form->rpeMessage->EditData().ActivateJumps(false);
    const int32_t links = form->rpeMessage->RPData().Jumps.Count();
    ASSERT_EQ(links, 5);
    for (int32_t id = 0; id < links; ++id)
        form->rpeMessageJump(id + form->rpeMessage->RPData().GetFirstJumpNo());
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.com/x", "mailto:karel@example.com"}));
    ASSERT_EQ(messages.Texts.size(), 3u);
    EXPECT_NE(messages.Texts[0].find("file:///etc/passwd"), std::string::npos) << messages.Texts[0];
    EXPECT_NE(messages.Texts[1].find("javascript:alert(1)"), std::string::npos);
    EXPECT_NE(messages.Texts[2].find("HTTP://EXAMPLE.COM/ bad"), std::string::npos);
}

// A mail program may act on more than the address and the text: some
// attach the local file that an "attach" field names. A received mail link
// opens only with the fields a mail is written from.
TEST_F(MessagesTest, MailLinksOpenOnlyWithTheFieldsOfAMail) {
    Connect();
    const std::vector<std::pair<std::string, bool>> targets = {
        {"mailto:karel@example.com?subject=Ahoj&body=Tom%20%26%20Jerry&", true},
        {"MaIlTo:karel@example.com?CC=eva@example.com&bcc=jan@example.com&to=x@example.com", true},
        {"mailto:karel@example.com?attach=/etc/passwd", false},
        {"mailto:karel@example.com?subject=x&Attachment=file:///home/karel/.ssh/id_rsa", false},
        {"mailto:?to=karel@example.com&%41ttach=/etc/passwd", false},
        {"mailto:karel@example.com?body=x&x-unknown=1", false},
    };
    PeerDocument links;
    links.sheet.GetTextStyles().Add()->Jump = true;
    const int32_t linkStyle = links.sheet.GetTextStyles().Count() - 1;
    for (const auto& [target, opens] : targets)
        links.data.AppendTextWithTag("a link long enough to be shown", linkStyle, 0, {0, target});
    KarelSends(links.Save());
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; })) << form->LastRejection;

    form->rpeMessage->EditData().ActivateJumps(false);
    ASSERT_EQ(form->rpeMessage->RPData().Jumps.Count(), static_cast<int32_t>(targets.size()));
    for (size_t i = 0; i < targets.size(); ++i) {
        opened.clear();
        messages.Texts.clear();
        form->rpeMessageJump(static_cast<int32_t>(i) + form->rpeMessage->RPData().GetFirstJumpNo());
        const bool opens = targets[i].second;
        EXPECT_EQ(opened.size(), opens ? 1u : 0u) << targets[i].first;
        EXPECT_EQ(messages.Texts.size(), opens ? 0u : 1u) << targets[i].first;
    }
}

// A body that does not say whether its tags are texts is read as the viewer
// was made, whichever message was shown before it: once a body said they
// were, the next one's link targets were read, and after one that said
// they were not, they were lost.
TEST_F(MessagesTest, ABodyWithoutItsTagModeShowsTheSameAfterAnyMessage) {
    Connect();
    const auto body = [](const std::string& stringTags, const std::string& target) {
        return "<?xml version=\"1.0\" encoding=\"windows-1250\"?><book><style><font/>"
               "<font jump=\"1\"/><para/></style><document" +
               stringTags + "><text textstyleno=\"1\" tag=\"" + target +
               "\">link</text></document></book>";
    };
    // What clicking the shown message's links opens.
    const auto linksOpen = [&](const std::string& sent) {
        const int32_t listed = form->TreeView1->Count();
        KarelSends(sent);
        EXPECT_TRUE(WaitFor([&] { return form->TreeView1->Count() == listed + 1; }));
        opened.clear();
        form->rpeMessage->EditData().ActivateJumps(false);
        auto& viewer = form->rpeMessage->RPData();
        for (int32_t id = 0; id < viewer.Jumps.Count(); ++id)
            form->rpeMessageJump(id + viewer.GetFirstJumpNo());
        return opened;
    };
    const std::string unsaid = body("", "https://example.com/unsaid");
    using Urls = std::vector<std::string>;
    EXPECT_EQ(linksOpen(body(" stringtags=\"1\"", "https://example.com/texts")),
              Urls{"https://example.com/texts"});
    const Urls afterTexts = linksOpen(unsaid);
    EXPECT_EQ(linksOpen(body(" stringtags=\"0\"", "https://example.com/numbers")), Urls{});
    EXPECT_EQ(linksOpen(unsaid), afterTexts);
    EXPECT_EQ(afterTexts, Urls{}); // the viewer is made with number tags
}

// A numbered list in a table cell, as an editor writes it, once ended every
// client that loaded it, at once and at every start that showed it again.
// It is shown and stored; a body that also holds a row beyond its table is
// refused with its error, the viewer keeps the message it showed, and
// nothing of it is stored.
TEST_F(MessagesTest, ListsInTableCellsAreShownAndUnreadableOnesRefused) {
    Connect();
    PeerDocument listed;
    TRPListLevel& level = *listed.sheet.GetListStyles().Add()->Levels.Add();
    level.ListType = rplstDecimal;
    level.FormatString = "%0:s.";
    listed.data.AddItem({}, TRPMarkerItemInfo::CreateWith(&listed.data, 0, 0, 1, false));
    listed.data.AddText("before the table", 0, -1);
    auto table = TRPTableItemInfo::CreateWith(1, 1, &listed.data);
    TRPTableCellData& cell = *table->GetCell(0, 0);
    cell.Clear();
    cell.AddItem({}, TRPMarkerItemInfo::CreateWith(&cell, 0, 0, 1, false));
    cell.AddText("in a cell", 0, -1);
    listed.data.AddItem({}, std::move(table));
    const std::string body = listed.Save();
    const auto numbers = [this] {
        const TRPMarkerList* markers = form->rpeMessage->RPData().GetMarkerList(false);
        std::string texts;
        for (int32_t i = 0; markers && i < markers->Count(); ++i)
            texts += markers->GetItem(i)->MarkerText;
        return texts;
    };

    KarelSends(body);
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; }));
    EXPECT_TRUE(form->LastRejection.empty()) << form->LastRejection;
    EXPECT_EQ(numbers(), "1.2.");
    const std::string shown = Dump(form->rpeMessage->RPData());

    const size_t tableEnd = body.find("</table>");
    ASSERT_NE(tableEnd, std::string::npos);
    std::string unreadable = body;
    unreadable.insert(tableEnd, "<row><cell/></row>");
    KarelSends(unreadable);
    ASSERT_TRUE(WaitFor([&] { return !form->LastRejection.empty(); }));
    EXPECT_EQ(form->LastRejection, "List index out of bounds (1)");
    EXPECT_NE(Line().find("karel byla odmítnuta: List index out of bounds"), std::string::npos)
        << Line();
    EXPECT_EQ(Dump(form->rpeMessage->RPData()), shown);
    EXPECT_EQ(numbers(), "1.2.");
    EXPECT_EQ(StoredRows(), 1);
    EXPECT_EQ(form->TreeView1->Count(), 1);

    // The client starts again and shows the stored message.
    peer.reset();
    modules.reset();
    modules = std::make_unique<chatapp::TChatModules>(file);
    form = modules->Form.get();
    EXPECT_EQ(numbers(), "1.2.");
    EXPECT_EQ(Dump(form->rpeMessage->RPData()), shown);
}

TEST_F(MessagesTest, TheListsCommandsDeleteCopyAndKeepProfiles) {
    Connect();
    for (const char* text : {"the first message, long enough to be shown here",
                             "the second message, long enough to be shown here",
                             "the third message, long enough to be shown here"}) {
        PeerDocument source;
        source.data.AddText(text, 0, 0);
        const int32_t before = form->TreeView1->Count();
        KarelSends(source.Save());
        ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == before + 1; }));
    }
    gui::TTreeView& list = *form->TreeView1;
    auto keyOf = [&](int32_t i) {
        return static_cast<TmyNodeData*>(list.Item(i)->Data.get())->MessageKey;
    };

    // Copy into the editor: the shown message lands in the editor.
    form->Koprovattext1Click();
    EXPECT_NE(EditorDump().find("the third message"), std::string::npos) << EditorDump();

    // The profile command makes the sender's profile row once and opens
    // the profile dialog on it.
    int profiles = 0;
    gui::SetModalHandler([&](gui::TForm&) {
        ++profiles;
        return int32_t(gui::mrCancel);
    });
    form->Pidatuivateledodatabze1Click();
    form->Pidatuivateledodatabze1Click();
    gui::SetModalHandler(nullptr);
    EXPECT_EQ(profiles, 2);
    EXPECT_EQ(modules->Data->tableUsers.GetRecordCount(), 1);
    EXPECT_TRUE(modules->Data->tableUsers.SeekKey({"karel"}));

    // "No" keeps the message; "Yes" deletes the selected node's own row,
    // even when another row is the table's current one.
    messages.Answer = gui::mrNo;
    form->Smazatzprvu1Click();
    EXPECT_EQ(StoredRows(), 3);
    messages.Answer = gui::mrYes;
    const std::string selected = keyOf(0), kept1 = keyOf(1), kept2 = keyOf(2);
    ASSERT_TRUE(modules->Data->tableMessage.SeekKey({kept2}));
    form->Smazatzprvu1Click();
    EXPECT_EQ(StoredRows(), 2);
    EXPECT_FALSE(modules->Data->tableMessage.SeekKey({selected}));
    EXPECT_TRUE(modules->Data->tableMessage.SeekKey({kept1}));
    EXPECT_TRUE(modules->Data->tableMessage.SeekKey({kept2}));
    EXPECT_EQ(Utf8(form->StatusBar1->GetPanelText(0)), " Počet zpráv: 2");

    // A node whose row is already gone takes no other row with it.
    ASSERT_TRUE(modules->Data->tableMessage.SeekKey({kept1}));
    modules->Data->tableMessage.Delete();
    list.SetSelected(list.Item(0));
    form->Smazatzprvu1Click();
    EXPECT_EQ(StoredRows(), 1);
    EXPECT_TRUE(modules->Data->tableMessage.SeekKey({kept2}));

    form->Smazatvechnyzprvy1Click();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(StoredRows(), 0);
    EXPECT_TRUE(IsEmpty(*form->rpeMessage));
    EXPECT_EQ(Utf8(form->StatusBar1->GetPanelText(0)), " Počet zpráv: 0");
}

} // namespace
