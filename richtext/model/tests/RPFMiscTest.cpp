/*
 * Checks the helpers that reading and writing RPF are built from: text lines, hexadecimal,
 * integers, quoted strings, tags, style references, pictures and controls. The parsing helpers
 * take a string_view as a cursor and move it past what they read, so repeated calls walk along one
 * header line. Pictures and controls are sent out as hexadecimal or as length-prefixed bytes and
 * then read back. The control test works on registries shared by the whole process, so it has to
 * take its classes out again at the end.
 */
#include "richtext/model/RPFMisc.h"
#include "platform/gui/Bitmap.h"
#include "richtext/model/RPStyle.h"

#include "platform/gui/tests/GuiTestSupport.h"

using namespace richtext;

TEST(RPFMisc, LinesAndTexts) {
    rtl::TMemoryStream s;
    RPFWrite(s, "a");
    RPFWriteLine(s, "b");
    // The two flags pick three forms. With both set, the bytes go out as hexadecimal and CR LF;
    // with the first alone, they go out raw and end in 29 20, which is U+2029 in little-endian
    // order; without the first, the text is an ordinary line. The explicit lengths, 2 here and 19
    // below, keep the NUL bytes in the strings.
    RPFWriteText(s, std::string("x\0", 2), true, true);
    RPFWriteText(s, std::string("x\0", 2), true, false);
    RPFWriteText(s, "one", false, true);
    EXPECT_EQ(s.DataString(), std::string("ab\r\n7800\r\nx\0\x29\x20one\r\n", 19));
}

TEST(RPFMisc, HexEncodingsTable) {
    EXPECT_EQ(RPFStringToHex(std::string("\x00\x0a\xff", 3)), "000AFF");
    EXPECT_EQ(RPFHexToString("0a1B"), "\x0a\x1b");
    // An odd number of digits gives nothing, while a bad digit in a string of even length keeps
    // the bytes decoded before it: 41 is "A", then G1 stops the decoding.
    EXPECT_EQ(RPFHexToString("0a1"), "");
    EXPECT_EQ(RPFHexToString("41G142"), "A");
    // Wide hexadecimal puts the high byte first, four digits to a unit, so U+00E9 is 00E9. A
    // length that is no multiple of four gives an empty string.
    EXPECT_EQ(RPFWideToHex(u"\u00e9A"), "00E90041");
    EXPECT_EQ(RPFHexToWide("00E90041"), u"\u00e9A");
    EXPECT_EQ(RPFHexToWide("00E9004"), u"");
    EXPECT_EQ(RPFHexToWide("00E9X041"), u"\u00e9");
}

TEST(RPFMisc, HexToStreamFailsCleanlyWithoutStaleBytes) {
    TRPMemoryStream stream;
    EXPECT_TRUE(RPFHexToStream("0a1B", stream));
    EXPECT_EQ(stream.DataString(), "\x0a\x1b");
    EXPECT_FALSE(RPFHexToStream("ABC", stream)); // odd: untouched
    EXPECT_EQ(stream.DataString(), "\x0a\x1b");
    // The length is even, so the old content is dropped before the first digit is looked at. The
    // stream ends up empty and not as it was.
    EXPECT_FALSE(RPFHexToStream("0G", stream));
    EXPECT_EQ(stream.Size(), 0);
    stream.WriteString("old picture bytes");
    EXPECT_FALSE(RPFHexToStream("4142ZZ4344", stream));
    EXPECT_EQ(stream.DataString(), "AB"); // nothing of the old content behind it
    EXPECT_TRUE(RPFHexToStream("", stream));
    EXPECT_EQ(stream.Size(), 0);
}

TEST(RPFMisc, IntegersTokensAndQuotes) {
    std::string_view p = "-7 5";
    int32_t v = 0;
    ASSERT_TRUE(RPFReadInteger(p, v));
    EXPECT_EQ(v, -7);
    // The space after the number is consumed too, which leaves the cursor on the next field.
    EXPECT_EQ(p, "5");
    // A number must fill its whole token and fit in 32 bits. 2147483648 is one above the maximum
    // and -2147483649 one below the minimum, while the minimum itself is accepted further down.
    for (std::string_view bad :
         {"12x", "-", "- 3", "", "x", "2147483648", "-2147483649", "99999999999999999999"}) {
        std::string_view q = bad;
        EXPECT_FALSE(RPFReadInteger(q, v)) << bad;
        EXPECT_EQ(q, bad); // the cursor stays
    }
    std::string_view edge = "-2147483648";
    ASSERT_TRUE(RPFReadInteger(edge, v));
    EXPECT_EQ(v, std::numeric_limits<int32_t>::min());

    std::string_view t = "abc def";
    std::string token;
    EXPECT_TRUE(RPFReadToken(t, token));
    EXPECT_EQ(token, "abc");
    EXPECT_EQ(t, "def");

    // Inside quotes a doubled quote stands for one, and a single quote closes the string. The
    // closing quote and the space after it are consumed.
    std::string_view q = "\"say \"\"hi\"\"\" rest";
    std::string text;
    ASSERT_TRUE(RPFReadQuoted(q, text));
    EXPECT_EQ(text, "say \"hi\"");
    EXPECT_EQ(q, "rest");
    std::string_view unclosed = "\"no end";
    EXPECT_FALSE(RPFReadQuoted(unclosed, text));
    EXPECT_EQ(unclosed, "\"no end");
}

TEST(RPFMisc, TagsReadAndWrite) {
    TRPTag tag;
    std::string_view p = "\"a \"\"b\"\"\" 0";
    ASSERT_TRUE(RPFReadTag(p, true, true, tag));
    EXPECT_EQ(tag.Text, "a \"b\"");
    EXPECT_EQ(RPFTagToText(true, tag), "\"a \"\"b\"\"\"");
    ASSERT_TRUE(RPFReadTag(p, true, true, tag));
    EXPECT_EQ(tag.Text, ""); // an unquoted 0 is no tag
    EXPECT_EQ(RPFTagToText(true, tag), "0");

    std::string_view n = "42 x";
    ASSERT_TRUE(RPFReadTag(n, false, false, tag));
    EXPECT_EQ(tag.Number, 42);
    EXPECT_EQ(RPFTagToText(false, tag), "42");
    EXPECT_FALSE(RPFReadTag(n, false, false, tag));
    std::string_view empty = "";
    EXPECT_FALSE(RPFReadTag(empty, true, true, tag));
}

TEST(RPFMisc, StyleReferencesByNumberOrName) {
    TRPStyle sheet;
    sheet.GetTextStyles().GetItem(2)->StyleName = "Say \"x\"";
    sheet.GetParaStyles().GetItem(1)->StyleName = "Heading";
    // One cursor passes through both sheets: 2 is taken as an index, "Heading" is looked up among
    // the paragraph styles and the other names among the text styles. A name that is not found
    // still reads successfully as 0; an unclosed quote is what makes the call fail.
    std::string_view p = "2 \"Heading\" \"Missing\" \"Say \"\"x\"\"\" \"open";
    int32_t no = -1;
    ASSERT_TRUE(RPFReadTextStyle(sheet, p, no));
    EXPECT_EQ(no, 2);
    ASSERT_TRUE(RPFReadParaStyle(sheet, p, no));
    EXPECT_EQ(no, 1);
    ASSERT_TRUE(RPFReadTextStyle(sheet, p, no));
    EXPECT_EQ(no, 0); // no style of that name
    ASSERT_TRUE(RPFReadTextStyle(sheet, p, no));
    EXPECT_EQ(no, 2);
    EXPECT_FALSE(RPFReadTextStyle(sheet, p, no));

    EXPECT_EQ(RPFTextStyleToText(sheet, true, 2), "\"Say \"\"x\"\"\"");
    EXPECT_EQ(RPFTextStyleToText(sheet, false, 2), "2");
    // Even when names are asked for, an index without a name to write comes out as a plain number.
    EXPECT_EQ(RPFParaStyleToText(sheet, true, -1), "-1");
    EXPECT_EQ(RPFParaStyleToText(sheet, true, 7), "7");
}

TEST(RPFMisc, LineBreakEncoding) {
    // CR becomes 01 and LF becomes 02, so the text fits on one line. The literal is split because
    // \x02b would be read as the single escape 2B.
    EXPECT_EQ(RPFEncodeLineBreaks("a\r\nb"), "a\x01\x02"
                                             "b");
    EXPECT_EQ(RPFDecodeLineBreaks("a\x01\x02"
                                  "b"),
              "a\r\nb");
}

class RPFPictures : public GuiTest {};

TEST_F(RPFPictures, GraphicsTravelAsHexOrLengthPrefixedBytes) {
    gui::TBitmap bitmap(3, 2);
    bitmap.Canvas().Brush.Color = gui::clRed;
    bitmap.Canvas().FillRect({0, 0, 3, 2});
    std::string hex = RPFGraphicToHex(bitmap);
    EXPECT_EQ(hex.substr(0, 4), "424D"); // "BM"
    gui::TBitmap back;
    EXPECT_TRUE(RPFLoadGraphicFromHex(hex, back));
    EXPECT_EQ(back.GetWidth(), 3);
    gui::TBitmap untouched;
    // Two digits are replaced in place, so the length stays even and it is the bad digit that gets
    // the data refused.
    EXPECT_FALSE(RPFLoadGraphicFromHex(hex.substr(0, 20) + "ZZ" + hex.substr(22), untouched));
    EXPECT_TRUE(untouched.Empty()); // a bad digit loads nothing

    rtl::TMemoryStream stream;
    stream.WriteString("head");
    RPFWriteGraphicBytes(stream, bitmap);
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    std::string bytes = stream.DataString();
    // Offset 8 skips the 4 bytes of "head" and the 4-byte length.
    EXPECT_EQ(bytes.substr(8), RPFGraphicToString(bitmap));
    stream.SetPosition(4);
    gui::TBitmap read;
    RPFReadGraphicBytes(stream, read);
    EXPECT_EQ(read.GetHeight(), 2);

    // A length beyond the data, or negative, is refused before allocating.
    for (uint32_t length : {0x7FFFFFF0u, 0xFFFFFFF0u}) {
        // Keeps "head" and puts a false length, low byte first, before the real picture bytes. As
        // a signed number 0xFFFFFFF0 is -16.
        std::string forged = bytes.substr(0, 4);
        for (int i = 0; i < 4; ++i)
            forged.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
        forged += bytes.substr(8);
        rtl::TMemoryStream f(forged);
        f.SetPosition(4);
        EXPECT_THROW(RPFReadGraphicBytes(f, read), rtl::EReadError);
    }

    TRPMemoryStream memory;
    memory.WriteString("xyz");
    rtl::TMemoryStream sized;
    RPFWriteStreamWithSize(memory, sized);
    EXPECT_EQ(sized.DataString(), std::string("\x03\0\0\0xyz", 7));
}

namespace {
// Its state is the bare caption, without a length. ReadState therefore takes the whole size of the
// stream as the caption, which works as long as the stream holds nothing else. The name is not
// part of this state, yet it must survive the round trip.
class TDocButton : public rtl::TComponent {
public:
    static rtl::TPersistentClass StaticClass() {
        return rtl::DefineClass<TDocButton, rtl::TComponent>("TDocButton");
    }
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    void WriteState(rtl::TStream& stream) const override { stream.WriteString(Caption); }
    void ReadState(rtl::TStream& stream) override {
        Caption.assign(static_cast<size_t>(stream.GetSize()), '\0');
        stream.ReadBuffer(Caption.data(), stream.GetSize());
    }
    void SetParentComponent(rtl::TComponent* parent) override { Parent = parent; }
    std::string Caption;
    rtl::TComponent* Parent = nullptr;
};
class TAnyComponent : public rtl::TComponent {
public:
    static rtl::TPersistentClass StaticClass() {
        return rtl::DefineClass<TAnyComponent, rtl::TComponent>("TAnyComponent");
    }
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
};
} // namespace

TEST(RPFMisc, ControlsAreCreatedOnlyFromDocumentControlClasses) {
    TDocButton button;
    button.Name = "Button1";
    button.Caption = "OK";
    std::string hex = RPFSaveControlToHex(button);
    rtl::TMemoryStream bytes;
    RPFWriteControlBytes(bytes, button);
    EXPECT_EQ(bytes.DataString().substr(4), RPFHexToString(hex));

    rtl::TComponent parent;
    std::unique_ptr<rtl::TComponent> control;
    // Registered with the platform for streaming, but not for documents.
    rtl::RegisterClass(TDocButton::StaticClass());
    EXPECT_FALSE(RPFLoadControlFromHex(hex, control, "TDocButton", &parent));
    EXPECT_EQ(control, nullptr);

    RPRegisterDocumentControlClass(TDocButton::StaticClass());
    ASSERT_TRUE(RPFLoadControlFromHex(hex, control, "TDocButton", &parent));
    auto* loaded = dynamic_cast<TDocButton*>(control.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Caption, "OK");
    EXPECT_EQ(loaded->Name, "Button1");
    EXPECT_EQ(loaded->Parent, &parent);

    // Data of one class cannot be read into another, nor bad data at all.
    RPRegisterDocumentControlClass(TAnyComponent::StaticClass());
    // The control still holds the button loaded above, so the null check that follows also shows
    // that a failed load clears it.
    EXPECT_FALSE(RPFLoadControlFromHex(hex, control, "TAnyComponent", nullptr));
    EXPECT_EQ(control, nullptr);
    EXPECT_FALSE(RPFLoadControlFromHex("54504630ZZ", control, "TDocButton", nullptr));
    EXPECT_FALSE(RPFReadControlBytes("TPF0", control, "TDocButton", nullptr));
    EXPECT_EQ(control, nullptr);
    EXPECT_FALSE(RPFReadControlBytes(RPFHexToString(hex), control, "", nullptr)); // none given

    control = std::make_unique<TDocButton>();
    // With a control already in place, its own class serves and no class name is needed.
    EXPECT_TRUE(RPFReadControlBytes(RPFHexToString(hex), control, "", nullptr));
    // The registries outlive the test, so the classes are removed again and later tests start
    // without them.
    RPUnregisterDocumentControlClass(TDocButton::StaticClass());
    RPUnregisterDocumentControlClass(TAnyComponent::StaticClass());
    rtl::UnRegisterClass(TDocButton::StaticClass());
}
