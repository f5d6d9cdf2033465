// Every writer over a set of rich documents, checked by readers other than
// the writers: our own RTF reader with the style matching reads the RTF back
// into the same paragraphs, runs, styles, list levels, notes and pictures;
// and programs outside the project: LibreOffice reads the RTF back (its text
// and list numbers), xmllint parses the HTML as HTML and the XHTML as XML,
// and a headless Chromium, where installed, takes a picture of one page for
// a person to look at. Each program runs once for all the files. The RTF is
// written with the chat editor's options; a message as the editor holds one
// is written with them and with Unicode text duplicated, and both read back
// line for line in LibreOffice and item for item in our document builder.
#include "richtext/interchange/RPChatRTF.h"
#include "richtext/interchange/RPLinkTargets.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPRTFFields.h"
#include "richtext/interchange/RPRTFStyleMatch.h"
#include "richtext/interchange/tests/RPChatDocument.h"
#include "richtext/interchange/tests/RPWriterTestSupport.h"

#include <filesystem>

using namespace richtext;
using namespace richtext::testing;

namespace {

namespace fs = std::filesystem;

// A document of the set and the texts its RTF must show in LibreOffice; a
// chat message shows its lines and nothing else.
struct TTestDocument {
    std::string Name;
    std::unique_ptr<TWriterDocument> Data;
    std::vector<std::string> Shows;
    bool Message = false;
};

class RPWritersOutside : public WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        folder = TempPath("rpwriters", "out");
        fs::remove_all(folder);
        fs::create_directories(folder);
        sheet.GetTextStyles().Add()->Unicode = true;
        TFontInfo& odd = *sheet.GetTextStyles().Add();
        odd.FontName = "Odd}Font;\\";
        odd.StyleName = "Odd <&> {style}";
        odd.BackColor = gui::clAqua;
        TParaInfo& boxed = *sheet.GetParaStyles().Add();
        boxed.Border.Style = rpbDouble;
        boxed.Background.Color = gui::clSilver;
        boxed.LineSpacing = 150;
        // Its text stays inside the border (double: 2 × 1 + 1 pixels), as a
        // reader of a bordered paragraph makes it.
        boxed.LeftIndent = boxed.RightIndent = boxed.SpaceBefore = boxed.SpaceAfter = 4;
        Build();
    }
    void TearDown() override { fs::remove_all(folder); }

    TWriterDocument& Add(const std::string& name, std::vector<std::string> shows) {
        documents.push_back({name, std::make_unique<TWriterDocument>(&sheet), std::move(shows)});
        TWriterDocument& d = *documents.back().Data;
        d.RTFOptions = RPChatRTFOptions();
        return d;
    }
    void AddMessage(const std::string& name, TRPRTFOptions options) {
        TWriterDocument& d = Add(name, ChatMessageLines());
        documents.back().Message = true;
        d.RTFOptions = options;
        BuildChatMessage(d, sheet, 1091);
    }

    void Build() {
        const int32_t unicode = sheet.GetTextStyles().Count() - 2;
        const int32_t odd = unicode + 1;
        const int32_t numbers = AddList({{rplstDecimal, "%0:s."}, {rplstLowerAlpha, "%1:s)"}});
        const int32_t bullets = AddList({{rplstBullet, "\xB7"}});
        TWriterDocument& text =
            Add("text", {"Příliš žluťoučký kůň", "Ελληνικά", "centred",
                         "a {brace} and \\ backslash", "after the line", "1. listed"});
        text.AddText(Ansi("Příliš žluťoučký kůň"), 0, 0);
        text.AddText(" heading", 1, -1);
        text.AppendRawText(RPWideStringToRaw(u" Ελληνικά \u2713"), unicode, -1, {});
        text.AddText("centred", 2, 1);
        text.AddText("a {brace} and \\ backslash", odd, 2);
        text.AddText("two  blanks <b>not bold</b> & more", 3, 0);
        text.AddItem({}, TRPBreakItemInfo::CreateWith(&text, 2, blsSolid, gui::clRed));
        text.AddText("after the line", 0, 0);
        text.SetPageBreakBefore(text.GetItemCount() - 1, true);
        text.SetAppendParaMode(false);
        text.AddText("next line", 0, 0);
        text.SetAppendParaMode(true);
        text.AddText("", 0, 0);
        // A list and a picture for the page's picture.
        AddMarker(text, numbers, 0);
        text.AddText("listed", 0, -1);
        AddMarker(text, numbers, 1);
        text.AddText("nested with a picture ", 0, -1);
        auto picture =
            TRPGraphicItemInfo::CreateWith(&text, SolidBitmap(40, 16, gui::clGreen), rpvaBaseline);
        picture->ParaNo = -1;
        text.AddItem({}, std::move(picture));
        // LibreOffice (7.4) drops the level of a list paragraph that ends
        // the document (the text's nested one) and takes the start number
        // of a list override only for a document's last paragraph, so the
        // number of the restarted paragraph is not among what it must show.
        TWriterDocument& lists = Add("lists", {"1. first", "2. second", "a) nested",
                                               "b) nested too", "restarted", "bulleted"});
        for (auto [level, start, reset, label] :
             {std::tuple{0, 1, false, "first"}, std::tuple{0, 1, false, "second"},
              std::tuple{1, 1, false, "nested"}, std::tuple{1, 1, false, "nested too"},
              std::tuple{0, 5, true, "restarted"}}) {
            AddMarker(lists, numbers, level, start, reset);
            lists.AddText(label, 0, -1);
        }
        AddMarker(lists, bullets, 0);
        lists.AddText("bulleted", 0, -1);
        lists.AddText("plain after the lists", 0, 0);

        // Its text form leaves the notes' texts out and shows their numbers.
        TWriterDocument& notes = Add("notes", {"main text1 more texti"});
        notes.AddText("main text", 0, 0);
        AddNote<TRPFootnoteItemInfo>(notes, "the footnote");
        notes.AddText(" more text", 0, -1);
        AddNote<TRPEndnoteItemInfo>(notes, "the endnote");

        TWriterDocument& links = Add("links", {"go there", "mark here", "unsafe"});
        links.AddNamedCheckpoint("mark here", false, {});
        links.AddText("mark here", 0, 0);
        links.AddText("go there", 4, 0);
        links.AddText("unsafe", 5, 0);
        links.GetItem(2)->JumpIndex = 1;
        links.Links[0] = {"http://example.com/?a=1&b=\"2\"", ""};
        links.Links[1] = {"javascript:alert(1)", ""};
        links.AddNamedCheckpoint("", false, {});

        TWriterDocument& pictures = Add("pictures", {"before the picture", "after"});
        pictures.AddText("before the picture", 0, 0);
        auto blue = TRPGraphicItemInfo::CreateWith(&pictures, SolidBitmap(20, 10, gui::clBlue),
                                                   rpvaBaseline);
        blue->ParaNo = -1;
        pictures.AddItem({}, std::move(blue));
        pictures.AddText("after", 0, -1);

        Add("empty", {});

        AddMessage("message", RPChatRTFOptions());
        AddMessage("message-duplicated", RPChatRTFOptions() + TRPRTFOptions{rprtfDuplicateUnicode});
    }

    fs::path WriteRTF(const TTestDocument& d) {
        const fs::path file = fs::path(folder) / (d.Name + ".rtf");
        rtl::TFileStream out(file.string(), rtl::fmCreate);
        EXPECT_TRUE(d.Data->SaveRTFToStream(out, {}));
        return file;
    }
    fs::path WriteHTML(const TTestDocument& d, const std::string& kind, TRPSaveOptions options,
                       bool css) {
        const fs::path file = fs::path(folder) / (d.Name + kind);
        TRPHTMLSaveArgs args;
        args.Title = "<" + d.Name + " & co>";
        args.Options = options;
        args.ImagesPrefix = d.Name + "_img";
        args.Color = gui::clWhite;
        EXPECT_TRUE(css ? d.Data->SaveCSSHTML(file.string(), args)
                        : d.Data->SaveHTML(file.string(), args));
        return file;
    }

    std::vector<TTestDocument> documents;
    std::string folder;
};

// What a document holds, in the terms a reader of its RTF sees: a line per
// list paragraph, note, picture, bookmark and link target, and per run of text its place ("P" a
// paragraph starts, "L" a line, "C" on), its text and its text and
// paragraph styles. Whether a run is Unicode text is the builder's choice,
// so text styles that differ only in that count as the first of them; -1
// stands for a style the sheet does not have.
class TReadBackLog {
public:
    explicit TReadBackLog(const TRPStyle& Sheet) : sheet_(Sheet) {}

    void Run(char Position, const std::string& Utf8, int32_t TextNo, int32_t ParaNo) {
        if (Utf8.empty()) return;
        const std::string styles =
            " t" + std::to_string(Canonical(TextNo)) + " p" + std::to_string(ParaNo);
        // Runs of one style on one line are one run to a reader.
        if (Position == 'C' && !lines_.empty() && lines_.back().second == styles) {
            lines_.back().first += Utf8;
            return;
        }
        lines_.push_back({std::string(1, Position) + ":" + Utf8, styles});
    }
    void Other(const std::string& What) { lines_.push_back({What, "-"}); }
    void ReplaceLast(const std::string& What) { lines_.back() = {What, "-"}; }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& [text, styles] : lines_)
            out.push_back(text + (styles == "-" ? "" : styles));
        return out;
    }

private:
    int32_t Canonical(int32_t TextNo) const {
        const TFontInfos& texts = sheet_.GetTextStyles();
        if (TextNo < 0 || TextNo >= texts.Count()) return -1;
        for (int32_t i = 0; i < TextNo; ++i)
            if (texts.GetItem(i)->IsEqualExcept(*texts.GetItem(TextNo), {rpfiUnicode})) return i;
        return TextNo;
    }

    const TRPStyle& sheet_;
    std::vector<std::pair<std::string, std::string>> lines_;
};

// The log of a document: its items, in the form its RTF should read back.
// A list paragraph is known by its list and level, not its style (the list
// gives its indents), and its text starts the paragraph; a link whose
// target is refused reads back as text of a style without the link, which
// the sheet does not have.
std::vector<std::string> ExpectedReadBack(TWriterDocument& d, const TRPStyle& sheet) {
    TReadBackLog log(sheet);
    int32_t paraNo = -1;
    char position = 'P';
    // Unnamed bookmarks are numbered by the count of bookmarks before them.
    int32_t bookmarks = 0;
    auto bookmark = [&](const TRPCPInfo* checkpoint) {
        if (!checkpoint) return;
        const std::string name = RPMakeRTFBookmarkName(checkpoint->Name);
        log.Other("bookmark " +
                  (name.empty() ? "RichPaneCheckpoint" + std::to_string(bookmarks) : name));
        ++bookmarks;
    };
    for (int32_t i = 0; i < d.GetItemCount(); ++i) {
        TCustomRPItemInfo& item = *d.GetItem(i);
        if (!item.GetContinuesPrevItem()) {
            position = item.GetBR() ? 'L' : 'P';
            if (position == 'P') paraNo = item.ParaNo;
        }
        bookmark(item.Checkpoint);
        if (auto* marker = dynamic_cast<TRPMarkerItemInfo*>(&item)) {
            log.Other("list " + std::to_string(marker->ListNo) + " level " +
                      std::to_string(marker->Level));
            paraNo = -2;
            continue;
        } else if (dynamic_cast<TRPFootnoteItemInfo*>(&item)) {
            log.Other("footnote");
        } else if (dynamic_cast<TRPEndnoteItemInfo*>(&item)) {
            log.Other("endnote");
        } else if (auto* picture = dynamic_cast<TRPGraphicItemInfo*>(&item)) {
            log.Other("picture " + std::to_string(picture->GetImageWidth(sheet)) + "x" +
                      std::to_string(picture->GetImageHeight(sheet)));
        } else if (item.StyleNo >= 0) {
            const std::string& raw = d.GetRawItemText(i);
            const std::string text = RPIsUnicodeText(item.ItemOptions)
                                         ? rtl::Utf16ToUtf8(RPRawToWideString(raw))
                                         : rtl::AnsiToUtf8(raw, 1250);
            int32_t textNo = item.StyleNo;
            if (sheet.GetTextStyles().GetItem(textNo)->Jump) {
                std::string target, extras;
                d.DoWriteHyperlink(item.JumpIndex + d.FirstJumpNo, d, i, rpsfRTF, target, extras);
                if (!RPIsSafeLinkTarget(target))
                    textNo = -1;
                else if (target.rfind('#', 0) == 0)
                    log.Other("link " + RPMakeRTFBookmarkName(target.substr(1)));
                else
                    log.Other("link " + RPReplaceOccurrences(target, "\"", "%22"));
            }
            log.Run(position, text, textNo, paraNo);
            position = 'C';
            continue;
        }
        position = 'C';
    }
    bookmark(d.NotAddedCP);
    return log.Lines();
}

TEST_F(RPWritersOutside, OurReaderReadsTheRTFBackIntoTheSameDocument) {
    for (const TTestDocument& d : documents) {
        if (d.Message) continue; // its table's cells are no runs of the document
        rtl::TMemoryStream rtf;
        ASSERT_TRUE(d.Data->SaveRTFToStream(rtf, {}));
        // The styles a document builder would choose in a copy of the sheet:
        // equal ones exist, so none is added.
        TRPStyle copy;
        copy.SetTextStyles(sheet.GetTextStyles());
        copy.SetParaStyles(sheet.GetParaStyles());
        copy.SetListStyles(sheet.GetListStyles());
        TRPRTFStyleMatcher matcher(copy, 96.0 / 1440);
        matcher.TextStyleMode = matcher.ParaStyleMode = rprsAddIfNeeded;
        TRPRTFReader reader;
        gui::SetScreenPixelsPerInch(96);
        reader.PixelsPerInch = 96;
        TReadBackLog log(sheet);
        int32_t noteDepth = 0;
        auto run = [&](TRPRTFReader& r, const std::string& utf8, TRPRTFPosition position,
                       bool unicode) {
            if (noteDepth > 0) return;
            const char where = "CLP"[position];
            TRPRTFParaProperties& para = r.GetState().ParaProps;
            int32_t paraNo = -2;
            if (where == 'P' && para.ListOverrideIndex >= 0) {
                const TRPRTFListOverride97* override =
                    r.GetListOverrideTable().GetItem(para.ListOverrideIndex);
                log.Other("list " + std::to_string(override ? override->ListIndex : -1) +
                          " level " + std::to_string(para.ListLevel));
            } else if (para.ListOverrideIndex < 0) {
                paraNo = matcher.ChooseParaStyle(para);
            }
            const std::string instruction = rtl::Trim(r.GetState().FieldInstruction.View());
            const bool link = instruction.rfind("HYPERLINK", 0) == 0;
            if (link)
                if (const auto target = RPRTFGetFieldArgument(instruction, true))
                    log.Other("link " + target->Text);
            const int32_t textNo = matcher.ChooseTextStyle(r, unicode, link, false);
            log.Run(where, utf8, textNo, paraNo);
        };
        reader.OnNewText = [&](TRPRTFReader& r, const std::string& text, TRPRTFPosition p) {
            run(r, rtl::AnsiToUtf8(text, r.GetCodePage()), p, false);
        };
        reader.OnNewUnicodeText = [&](TRPRTFReader& r, const std::u16string& text,
                                      TRPRTFPosition p) {
            run(r, rtl::Utf16ToUtf8(text), p, true);
        };
        reader.OnNote = [&](TRPRTFReader&, TRPRTFNoteEventType what, TRPRTFPosition) {
            // An endnote starts as a note and then says what it is.
            if (what == rtf_ne_Start && noteDepth++ == 0) log.Other("footnote");
            if (what == rtf_ne_EndNote && noteDepth == 1) log.ReplaceLast("endnote");
            if (what == rtf_ne_End) --noteDepth;
        };
        reader.OnNewPicture = [&](TRPRTFReader&, TRPRTFPicture*,
                                  std::unique_ptr<gui::TGraphic>& graphic, TRPRTFPosition,
                                  const std::string&, bool& inserted) {
            if (noteDepth == 0 && graphic)
                log.Other("picture " + std::to_string(graphic->GetWidth()) + "x" +
                          std::to_string(graphic->GetHeight()));
            inserted = false;
        };
        reader.OnBookmarkStart = [&](TRPRTFReader&, const std::string& name) {
            log.Other("bookmark " + name);
        };
        const std::string written = rtf.DataString();
        rtl::TMemoryStream input{written};
        ASSERT_EQ(reader.ReadFromStream(input), rtf_ec_OK) << d.Name;
        EXPECT_EQ(log.Lines(), ExpectedReadBack(*d.Data, sheet)) << d.Name << "\n" << written;
    }
}

TEST_F(RPWritersOutside, LibreOfficeReadsTheRTFBack) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    std::string files;
    for (const TTestDocument& d : documents)
        files += " '" + WriteRTF(d).string() + "'";
    RunCommand(SofficeCommand(folder) + " --convert-to 'txt:Text (encoded):UTF8' --outdir '" +
               folder + "'" + files);
    for (const TTestDocument& d : documents) {
        const fs::path text = fs::path(folder) / (d.Name + ".txt");
        ASSERT_TRUE(fs::exists(text)) << d.Name;
        const std::string shown = ReadFile(text);
        if (d.Message) {
            EXPECT_EQ(TextFileLines(text.string()), d.Shows) << d.Name;
            continue;
        }
        for (const std::string& expected : d.Shows)
            EXPECT_NE(shown.find(expected), std::string::npos)
                << d.Name << " lacks " << expected << " in:\n"
                << shown;
    }
    // Nothing unsafe becomes a link.
    EXPECT_EQ(ReadFile(fs::path(folder) / "links.rtf").find("javascript"), std::string::npos);
}

// The document builder reads a message's RTF, written with and without
// duplicated Unicode text, back into the paragraphs, runs and styles it
// was made of, as the chat editor reads RTF: no text style is added.
TEST_F(RPWritersOutside, OurBuilderReadsAMessageBackIntoEqualItems) {
    RPInstallRTFReader();
    for (const TTestDocument& d : documents) {
        if (!d.Message) continue;
        SCOPED_TRACE(d.Name);
        rtl::TMemoryStream rtf;
        ASSERT_TRUE(d.Data->SaveRTFToStream(rtf, {}));
        TRPStyle copy;
        copy.DefCodePage = sheet.DefCodePage;
        copy.SetTextStyles(sheet.GetTextStyles());
        copy.SetParaStyles(sheet.GetParaStyles());
        copy.SetListStyles(sheet.GetListStyles());
        TWriterDocument read(&copy);
        TRPRTFReaderProperties reading;
        RPUseChatRTFReading(reading);
        int32_t index = 0;
        TRPRTFDocumentBuilder builder(reading, read, index, false);
        rtf.SetPosition(0);
        ASSERT_EQ(builder.Read(rtf, false), 0);
        EXPECT_EQ(MessageLines(read), MessageLines(*d.Data)) << rtf.DataString();
        EXPECT_EQ(copy.GetTextStyles().Count(), sheet.GetTextStyles().Count());
    }
}

TEST_F(RPWritersOutside, HTMLParsesAsHTMLAndXHTMLAsXML) {
    if (!HasProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    std::string html, xhtml;
    for (const TTestDocument& d : documents) {
        html += " '" + WriteHTML(d, ".html", {}, false).string() + "'";
        html += " '" + WriteHTML(d, ".css.html", {}, true).string() + "'";
        html += " '" + WriteHTML(d, ".inline.html", {rpsoInlineCSS, rpsoUTF8}, true).string() + "'";
        xhtml += " '" + WriteHTML(d, ".xhtml", {rpsoXHTML}, true).string() + "'";
        xhtml +=
            " '" +
            WriteHTML(d, ".utf8.xhtml", {rpsoXHTML, rpsoUTF8, rpsoNoDefCSSStyle}, true).string() +
            "'";
    }
    // Characters XML forbids even as references, and a byte windows-1250
    // leaves undefined, which XML readers cannot decode.
    TTestDocument controls{"controls", std::make_unique<TWriterDocument>(&sheet), {}};
    controls.Data->AddText("bell\x07 form feed\x0C undefined \x83", 0, 0);
    const int32_t unicode = sheet.GetTextStyles().Count() - 2;
    controls.Data->AppendRawText(RPWideStringToRaw(u" not\uFFFEa character"), unicode, -1, {});
    xhtml += " '" + WriteHTML(controls, ".xhtml", {rpsoXHTML}, true).string() + "'";
    xhtml += " '" + WriteHTML(controls, ".utf8.xhtml", {rpsoXHTML, rpsoUTF8}, false).string() + "'";
    EXPECT_EQ(RunCommand("xmllint --html --noout" + html), "");
    EXPECT_EQ(RunCommand("xmllint --noout --nonet" + xhtml), "");
    // The picture went into a file beside the page, named from there.
    const std::string page = ReadFile(fs::path(folder) / "pictures.html");
    EXPECT_NE(page.find("src=\"pictures_img1.jpg\""), std::string::npos) << page;
    EXPECT_TRUE(fs::exists(fs::path(folder) / "pictures_img1.jpg"));
    EXPECT_EQ(ReadFile(fs::path(folder) / "links.css.html").find("javascript"), std::string::npos);
}

TEST_F(RPWritersOutside, ChromiumShowsARichPage) {
    std::string chromium;
    for (const char* name : {"chromium", "chromium-browser", "chromium-headless-shell"})
        if (HasProgram(name)) chromium = name;
    if (chromium.empty()) GTEST_SKIP() << "Chromium is not installed";
    fs::create_directories(RP_ARTIFACTS_DIR);
    const fs::path page = WriteHTML(documents[0], ".css.html", {rpsoUTF8}, true);
    const std::string shot = std::string(RP_ARTIFACTS_DIR) + "/rich_text_page.png";
    fs::remove(shot);
    RunCommand(chromium + " --headless --no-sandbox --disable-gpu --user-data-dir='" + folder +
               "/chromium' --window-size=800,600 --screenshot='" + shot + "' 'file://" +
               page.string() + "'");
    EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0, 1000u);
}

} // namespace
