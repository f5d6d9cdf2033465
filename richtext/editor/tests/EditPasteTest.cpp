// Pasting from the clipboard (the platform's own, in this process): the
// richest readable format wins and a format that cannot be read hands over
// to the next; RPF blocks are read as far as their length and refused
// beyond the block; bitmap data is checked before use; picture files are
// pasted as pictures, and nothing but a regular file is opened; pasted RTF
// reads no file its fields name, and a web page's address never becomes
// the base of its links.
#include "EditTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/QtDataSource.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <thread>

using namespace richtext;
using namespace richtext::testing;

namespace {

namespace fs = std::filesystem;

// The clipboard's content, made by the test.
struct Clip {
    std::vector<std::pair<std::string, std::string>> bytes{};
    std::string text{};
    bool image = false;
    std::vector<std::string> files{};
};

QMimeData* MimeOf(const Clip& C) {
    auto* mime = new QMimeData;
    for (const auto& [format, data] : C.bytes)
        mime->setData(QString::fromStdString(format),
                      QByteArray(data.data(), qsizetype(data.size())));
    if (!C.text.empty()) mime->setText(QString::fromStdString(C.text));
    if (C.image) {
        QImage picture(5, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        mime->setImageData(picture);
    }
    QList<QUrl> urls;
    for (const std::string& f : C.files)
        urls << QUrl::fromLocalFile(QString::fromStdString(f));
    if (!urls.isEmpty()) mime->setUrls(urls);
    return mime;
}

std::string Block(const std::string& Rpf, uint32_t Length) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((Length >> (8 * i)) & 0xFF);
    return out + Rpf;
}

class EditPasteTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        RPInstallRTFReader();
        folder = TempPath("paste", "files");
        fs::create_directories(folder);
    }
    void TearDown() override {
        QGuiApplication::clipboard()->clear();
        fs::remove_all(folder);
        EditorTest::TearDown();
    }
    static void SetClipboard(const Clip& C) {
        QGuiApplication::clipboard()->setMimeData(MimeOf(C));
    }
    std::string RpfOf(const char* Text) {
        std::unique_ptr<TRichPaneEdit> source = MakeEditor();
        source->EditData().AddText(Text, 0, 0);
        source->FormatDocument();
        return Rpf(*source);
    }
    // A fresh editor with "[" and "]" around the caret.
    void Reset() {
        editor->Clear();
        Data().AddText("[]", 0, 0);
        editor->FormatDocument();
        Data().SetCaretAtItem(0, 2);
    }
    std::string WriteFile(const std::string& Name, const std::string& Bytes) {
        const std::string path = folder + "/" + Name;
        std::ofstream(path, std::ios::binary) << Bytes;
        return path;
    }
    static std::string Png() {
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes.toStdString();
    }
    std::string folder;
};

TEST_F(EditPasteTest, TheRichestReadableFormatWinsAndFailuresFallThrough) {
    const std::string rpf = RpfOf("rpf");
    const std::string rtf = "{\\rtf1\\ansi rtf}";
    const std::string badRtf = "{\\rtf1\\ansi {\\bin9999 x";
    const std::string rpfMime(RPClipboardFormatRPF), rtfMime(RPClipboardFormatRTF);
    struct Case {
        const char* what;
        Clip clip;
        const char* after;
    };
    const Case cases[] = {
        {"RPF before RTF and text",
         {{{rpfMime, Block(rpf, rpf.size())}, {rtfMime, rtf}}, "txt"},
         "P'[rpf]'"},
        {"RTF before text", {{{rtfMime, rtf}}, "txt"}, "P'[rtf]'"},
        {"text alone", {{}, "txt"}, "P'[txt]'"},
        {"an RPF block read only as far as its length",
         {{{rpfMime, Block(rpf, rpf.size()) + "garbage"}}},
         "P'[rpf]'"},
        {"an RPF length beyond the block: RTF instead",
         {{{rpfMime, Block(rpf, rpf.size() + 1)}, {rtfMime, rtf}}},
         "P'[rtf]'"},
        {"a block shorter than its length field: text instead",
         {{{rpfMime, std::string("\x05\0", 2)}}, "txt"},
         "P'[txt]'"},
        {"RTF that cannot be read: text instead", {{{rtfMime, badRtf}}, "txt"}, "P'[txt]'"},
        {"a picture", {{}, "", true}, "P'[' +[-3] +']'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        SetClipboard(c.clip);
        EXPECT_TRUE(editor->CanPaste());
        editor->Paste();
        EXPECT_EQ(Dump(Data()), c.after);
        // One step takes the paste back whole.
        editor->Undo();
        EXPECT_EQ(Dump(Data()), "P'[]'");
    }
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(editor->CanPaste());
}

TEST_F(EditPasteTest, TextPastedAsTextKeepsTheCharactersOfAOneByteStyle) {
    TFontInfo& cyrillic = *sheet.GetTextStyles().Add();
    cyrillic.Assign(*sheet.GetTextStyles().GetItem(0));
    cyrillic.Charset = 204; // windows-1251
    Reset();
    editor->SetCurTextStyle(sheet.GetTextStyles().Count() - 1);
    SetClipboard({{}, "Жук"});
    EXPECT_TRUE(editor->PasteText());
    ASSERT_EQ(Data().GetItemCount(), 3);
    EXPECT_FALSE(RPIsUnicodeText(Data().GetItemOptions(1)));
    EXPECT_EQ(Data().GetRawItemText(1), "\xC6\xF3\xEA");
}

TEST_F(EditPasteTest, UnreadableRTFIsReportedAndLeavesNothing) {
    Reset();
    SetClipboard({{{std::string(RPClipboardFormatRTF), "{\\rtf1\\ansi {\\bin9999 x"}}});
    EXPECT_FALSE(editor->PasteRTF());
    EXPECT_EQ(Dump(Data()), "P'[]'");
    EXPECT_EQ(static_cast<int>(editor->GetUndoType()), static_cast<int>(ugtNone));
    SetClipboard({{}, "only text"});
    EXPECT_FALSE(editor->PasteRTF());
    EXPECT_FALSE(editor->PasteDoc());
}

// A FIFO named among the files would block an ordinary open for ever (no
// writer comes): it is skipped at once, pasted or dropped, whatever its
// name says it is.
TEST_F(EditPasteTest, PictureFilesArePastedAndOtherFilesSkipped) {
    const std::string png = WriteFile("blue.png", Png());
    const std::string doc = WriteFile("letter.doc", "not a picture");
    std::vector<std::string> fifos;
    for (const char* name : {"/fifo.png", "/fifo.rtf", "/fifo.rpf", "/fifo.txt"}) {
        fifos.push_back(folder + name);
        ASSERT_EQ(::mkfifo(fifos.back().c_str(), 0600), 0);
    }
    std::promise<void> finished;
    std::thread watchdog([&fifos, over = finished.get_future()] {
        if (over.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
        ADD_FAILURE() << "opening a FIFO blocked";
        // A writer that comes and goes lets each blocked open go.
        while (over.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            for (const std::string& fifo : fifos)
                ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    });
    Reset();
    SetClipboard({{}, "", false, {doc, fifos[0], png}});
    EXPECT_TRUE(editor->CanPaste());
    editor->Paste();
    for (const std::string& fifo : fifos)
        EXPECT_FALSE(editor->InsertDroppedFile(fifo)) << fifo;
    finished.set_value();
    watchdog.join();
    EXPECT_EQ(Dump(Data()), "P'[' +[-3] +']'");
    std::string name;
    EXPECT_TRUE(Data().GetItemExtraStrProperty(1, rpespImageFileName, name));
    EXPECT_EQ(name, png);
    editor->Undo();
    EXPECT_EQ(Dump(Data()), "P'[]'");
    SetClipboard({{}, "", false, {doc}});
    EXPECT_FALSE(editor->PasteFiles(false));
    EXPECT_EQ(Dump(Data()), "P'[]'");
}

// Bitmap blocks from other programs: the header's colour count, the masks
// of a bit-field bitmap and the rows must fit the block.
TEST_F(EditPasteTest, BitmapBlocksAreCheckedBeforeUse) {
    gui::TBitmap good(4, 3);
    good.SetPixelFormat(gui::pf24bit);
    rtl::TMemoryStream stream;
    good.SaveToStream(stream);
    const std::string file = stream.DataString();
    auto patched = [&](size_t At, uint32_t Value) {
        std::string b = file;
        for (int i = 0; i < 4; ++i)
            b[At + i] = static_cast<char>((Value >> (8 * i)) & 0xFF);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool readable;
    };
    const Case cases[] = {
        {"a whole bitmap", file, true},
        {"rows cut off", file.substr(0, file.size() - 5), false},
        {"a colour count beyond 256", patched(14 + 32, 1000), false},
        // 8 bits per pixel (and still uncompressed): 256 colours to follow.
        {"a colour table running past the block", patched(14 + 14, 8), false},
        {"bit fields without room for their masks", patched(14 + 16, 3), false},
        {"a header shorter than its size", file.substr(0, 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData mime;
        mime.setData("image/bmp", QByteArray(c.bytes.data(), qsizetype(c.bytes.size())));
        std::unique_ptr<gui::TBitmap> bitmap =
            TRPDropTarget::GetAsBitmap(gui::DataSourceOf(&mime), true);
        EXPECT_EQ(bitmap != nullptr, c.readable);
        if (bitmap) {
            EXPECT_EQ(bitmap->GetWidth(), 4);
        }
    }
}

// The editor whose document tells whether pictures of pasted RTF were
// asked for and where its links point.
class ProbeData : public TRPEditRPData {
public:
    using TRPEditRPData::TRPEditRPData;
    std::vector<std::string> Asked, Links;
    std::unique_ptr<gui::TGraphic> DoImportPicture(const std::string& Location, int32_t, int32_t,
                                                   bool&) override {
        Asked.push_back(Location);
        return nullptr;
    }
    void DoReadHyperlink(const std::string& Target, const std::string& Extras,
                         TRPLoadFormat DocFormat, int32_t& StyleNo, TRPTag& ItemTag,
                         std::string& ItemName) override {
        Links.push_back(Target);
        TRPEditRPData::DoReadHyperlink(Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
    }
};

class ProbeEditor : public TCustomRichPaneEdit {
public:
    ProbeEditor()
        : TCustomRichPaneEdit(
              [](TCustomRichPane& Pane) { return std::make_unique<ProbeData>(Pane); }) {}
};

// Pasted RTF reads no file, not even one beside the page it was copied
// from; only a local page's folder becomes the base of its relative links.
TEST_F(EditPasteTest, PastedRTFReadsNoFileAndOnlyALocalPageIsTheLinksBase) {
    ProbeEditor probe;
    probe.SetStyle(&sheet);
    probe.SetBounds(0, 0, 260, 300);
    auto& data = static_cast<ProbeData&>(probe.EditData());
    WriteFile("pic.png", Png());
    const std::string rtf = "{\\rtf1\\ansi a{\\field{\\*\\fldinst INCLUDEPICTURE \"pic.png\"}"
                            "{\\fldrslt }}{\\field{\\*\\fldinst IMPORT " +
                            folder +
                            "/pic.png}{\\fldrslt }}{\\field{\\*\\fldinst HYPERLINK "
                            "\"next.html\"}{\\fldrslt link}}b}";
    struct Case {
        const char* what;
        std::string html;
        std::string link;
    };
    const Case cases[] = {
        {"a local page", "Version:0.9\r\nSourceURL:file://" + folder + "/page.html\r\n<p>x</p>",
         folder + "/next.html"},
        {"a web page", "Version:0.9\r\nSourceURL:http://example.org/docs/page.html\r\n<p>x</p>",
         "next.html"},
        {"no source", "<p>x</p>", "next.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe.Clear();
        probe.FormatDocument();
        data.Asked.clear();
        data.Links.clear();
        SetClipboard({{{std::string(RPClipboardFormatRTF), rtf},
                       {std::string(RPClipboardFormatHTML), c.html}}});
        probe.Paste();
        EXPECT_EQ(data.Asked, std::vector<std::string>{});
        EXPECT_EQ(data.Links, std::vector<std::string>{c.link});
        EXPECT_EQ(Dump(data).find("[-3]"), std::string::npos) << Dump(data); // no picture
        EXPECT_TRUE(probe.GetRTFReadProperties().BasePath.empty());
    }
}

} // namespace
