/*
 * Writes the opening tables of an RTF document and the property groups that refer to them by
 * number. Fill gathers fonts, colours and override counts; WriteHeader then writes the font and
 * colour tables, the style sheet and the list tables in that order. Later parts look up positions
 * in the same shared lists, so an entry's place must not change once its table is written. The
 * override table also turns the counts into the first override number of each list. The writer
 * remembers the paragraph, text style and list level it wrote last.
 */
#include "richtext/interchange/RPRTFFormat.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPNote.h"
#include "richtext/model/RPUni.h"

#include <algorithm>
#include <set>

namespace richtext {

namespace {

// The longest level text RTF can state: its length is one byte.
constexpr size_t kMaxLevelTextLength = 255;
// RTF lists have nine levels.
constexpr int32_t kRTFListLevels = 9;

std::string Int(int64_t n) {
    return rtl::IntToStr(n);
}

// "\'hh": a byte as RTF writes one, in lower-case hexadecimal.
std::string HexByte(size_t n) {
    // Two digits are a minimum here, not a limit, so callers keep the number at 255 or below; 11
    // gives \'0b.
    return "\\'" + rtl::LowerCase(rtl::IntToHex(static_cast<int64_t>(n), 2));
}

// Fill and WriteListLevel both take the font from here, so a level without one is entered in the
// font table under the same default name and charset with which it is looked up later.
const TRPMarkerFont& LevelFont(const TRPListLevel& level) {
    static const TRPMarkerFont defaultFont;
    return level.FindFont() ? *level.FindFont() : defaultFont;
}

// A name of the font table: RTF text in which "\", "{", "}" and the ";"
// that ends an entry cannot appear as themselves.
std::string EscapeFontName(std::string_view name) {
    // The semicolon is replaced after the general escaping; done before, the backslash of its \'3b
    // would itself be escaped.
    std::string out;
    for (char c : RPEscapeRTF(name, false, false))
        out += c == ';' ? HexByte(';') : std::string(1, c);
    return out;
}

// The value of \levelnfc for a list type.
int32_t NumberFormat(TRPListType type) {
    // An image list counter counts in decimal. The default, 23, is RTF's bullet, and
    // WriteListLevel tests for it to leave out the start number.
    switch (type) {
    case rplstDecimal:
    case rplstImageListCounter:
        return 0;
    case rplstUpperRoman:
        return 1;
    case rplstLowerRoman:
        return 2;
    case rplstUpperAlpha:
        return 3;
    case rplstLowerAlpha:
        return 4;
    default:
        return 23;
    }
}

int32_t MarkerJustification(TRPMarkerAlignment alignment) {
    switch (alignment) {
    case rpmaCenter:
        return 1;
    case rpmaRight:
        return 2;
    default:
        return 0;
    }
}

// The letter completes the \q that WriteParaProperties writes, so centring becomes \qc.
const char* AlignmentLetter(TRPAlignment alignment) {
    switch (alignment) {
    case rpaRight:
        return "r";
    case rpaCenter:
        return "c";
    case rpaJustify:
        return "j";
    default:
        return "l";
    }
}

// The level text and level numbers of a level, without the braces.
struct LevelText {
    std::string Text;
    std::string Numbers;
};

// A counting level: its format string with the level numbers as the bytes
// 0 to 8, cut to what RTF can state; a format string the safe formatter
// refuses shows the level's own number.
LevelText CountingLevelText(const TRPListLevel& level, int32_t levelNo) {
    // Formatting with the bytes 0 to 8 in place of real numbers leaves marks in the text that show
    // where each level's number goes.
    std::vector<std::string> placeholders;
    for (int32_t i = 0; i < kRTFListLevels; ++i)
        placeholders.emplace_back(1, static_cast<char>(i));
    std::string chars = RPFormatTexts(level.FormatString, placeholders)
                            .value_or(std::string(1, static_cast<char>(levelNo)));
    // Cutting before the positions are worked out keeps both the length and the largest position,
    // which is i + 1, within one byte.
    if (chars.size() > kMaxLevelTextLength) chars.resize(kMaxLevelTextLength);
    LevelText out;
    out.Text = HexByte(chars.size());
    // Positions count from 1 because the length byte comes first. The four characters 0, ".", 1,
    // "." give the text \'04\'00.\'01. and the numbers \'01\'03.
    for (size_t i = 0; i < chars.size(); ++i) {
        const auto c = static_cast<uint8_t>(chars[i]);
        if (c < kRTFListLevels) {
            out.Text += HexByte(c);
            out.Numbers += HexByte(i + 1);
        } else {
            out.Text += RPEscapeRTF(chars.substr(i, 1), false, false);
        }
    }
    return out;
}

LevelText MakeLevelText(const TRPListLevel& level, int32_t levelNo, int32_t codePage) {
    switch (level.ListType) {
    case rplstBullet: {
        // The length counts the characters before escaping: an escaped brace takes two bytes in
        // the file but is one character of the level text.
        std::string text = level.FormatString.substr(0, kMaxLevelTextLength);
        return {HexByte(text.size()) + RPEscapeRTF(text, false, false), {}};
    }
    case rplstUnicodeBullet: {
        std::u16string text = level.FormatStringW.substr(0, kMaxLevelTextLength);
        rtl::TMemoryStream rtf;
        // The list table stands before the body's \uc0: the prologue's \uc1
        // holds there, so every \u has its fallback.
        RPWriteRTFUnicodeText(rtf, RPWideStringToRaw(text), codePage, false, true);
        return {HexByte(text.size()) + rtf.DataString(), {}};
    }
    case rplstPicture:
    case rplstImageList:
        return {HexByte(0), {}};
    default:
        return CountingLevelText(level, levelNo);
    }
}

} // namespace

// ---- the tables ----

void TRPRTFExportTables::Fill(TCustomRPData& RPData, gui::TColor DocumentColor) {
    // Text styles come first, so that in a table that starts empty the font of style 0 gets number
    // 0, the one \deff0 in the header names.
    const TRPStyle& style = *RPData.GetRPStyle();
    const TFontInfos& texts = style.GetTextStyles();
    for (int32_t i = 0; i < texts.Count(); ++i)
        FontTable.AddUnique(texts.GetItem(i)->FontName, texts.GetItem(i)->Charset);
    const TRPListInfos& lists = style.GetListStyles();
    for (int32_t i = 0; i < lists.Count(); ++i) {
        const TRPListLevelCollection& levels = lists.GetItem(i)->Levels;
        for (int32_t l = 0; l < levels.Count(); ++l) {
            // The same test guards the font attributes in WriteListLevel; the two have to agree,
            // or a level would look for a font that was not entered.
            if (!levels.GetItem(l)->UsesFont()) continue;
            const TRPMarkerFont& font = LevelFont(*levels.GetItem(l));
            FontTable.AddUnique(font.GetName(), font.GetCharset());
        }
    }
    RPData.MakeRTFTables(ColorList, ListOverrideCount, true);
    // The window colour means that the document has no background colour of its own, so it takes
    // no entry.
    if (DocumentColor != gui::clWindow) ColorList.AddUnique(DocumentColor);
}

// ---- the writer ----

TRPRTFFormatWriter::TRPRTFFormatWriter(TCustomRPData& RPData, rtl::TStream& Stream,
                                       const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                                       double TwipsPerPixel, int32_t NestingLevel)
    : data_(RPData), stream_(Stream), style_(*RPData.GetRPStyle()), colors_(ColorList),
      fonts_(FontTable), twips_(TwipsPerPixel), nestingLevel_(NestingLevel),
      options_(RPData.GetRTFOptions()) {
    // Every text style's font is in the table, so a nested part finds the
    // same numbers the outer call wrote in the font table.
    const TFontInfos& texts = style_.GetTextStyles();
    // The list gets one entry for each text style, in style order, so a style number indexes it
    // directly. Styles that share a font and charset share a number: fonts A, B, A give 0, 1, 0 in
    // a table that starts empty.
    for (int32_t i = 0; i < texts.Count(); ++i)
        styleToFont_.Add(fonts_.AddUnique(texts.GetItem(i)->FontName, texts.GetItem(i)->Charset));
}

double TRPRTFFormatWriter::ScreenTwipsPerPixel() {
    // There are 1440 twips to an inch, so a screen of 96 pixels per inch gives 15 twips for a
    // pixel.
    return 1440.0 / RPGetScreenPixelsPerInch();
}

int32_t TRPRTFFormatWriter::Twips(int32_t Pixels) const {
    // RTF's numbers are 32-bit: a stored length beyond them is written as
    // the nearest one.
    return rtl::Clamp32(rtl::Round(Pixels * twips_));
}

void TRPRTFFormatWriter::Write(std::string_view S) {
    RPStreamWrite(stream_, S);
}

void TRPRTFFormatWriter::WriteLine(std::string_view S) {
    RPStreamWriteLn(stream_, S);
}

int32_t TRPRTFFormatWriter::ColorIndex(gui::TColor Color) const {
    // This only looks up and adds nothing: a colour has to be in the list before the colour table
    // is written.
    return colors_.IndexOf(Color);
}

// ---- the prologue ----

void TRPRTFFormatWriter::WriteHeader(TRPRTFExportTables& Tables) {
    // Code page 0 stands for the system's: a reader needs the number.
    const int32_t codePage = RPResolveCodePage(style_.DefCodePage);
    // The default language comes from the charset of text style 0, so at least one text style must
    // exist. RPWriteRTFMarkerFontAttributes relies on this choice when it leaves out \lang for
    // fonts of the same charset.
    const std::string language =
        Int(RPCharsetToLanguage(style_.GetTextStyles().GetItem(0)->Charset));
    Write("{\\rtf1\\ansi\\ansicpg" + Int(codePage) + "\\uc1\\deff0\\deflang" + language +
          "\\deflangfe" + language);
    switch (data_.GetBiDiMode()) {
    case rpbdLeftToRight:
        Write("\\ltrdoc");
        break;
    case rpbdRightToLeft:
        Write("\\rtldoc");
        break;
    default:
        break;
    }
    // With both kinds of note in the document \fet2 is written twice; it sets a value, so the
    // repetition changes nothing.
    if (RPGetFirstEndnoteInData(data_))
        Write(
            "\\fet2{\\*\\aftnsep\\pard\\plain\\chftnsep }{\\*\\aftnsepc\\pard\\plain\\chftnsepc}");
    if (RPGetFirstFootnoteInData(data_))
        Write("\\fet2{\\*\\ftnsep\\pard\\plain\\chftnsep }{\\*\\ftnsepc\\pard\\plain\\chftnsepc}");
    if (options_.Contains(rprtfSaveDocParameters)) {
        // Passing false asks for the parameters only if they exist. Otherwise an A4 page is
        // written, with margins of 1.25 inches at the sides and 1 inch at top and bottom, in
        // twips.
        if (const TRPDocParameters* parameters = data_.GetDocParameters(false))
            parameters->SaveRTFHeader(stream_);
        else
            WriteLine("\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440");
    }
    // Fonts and colours go first because the style sheet and the list levels refer to them by
    // number.
    WriteFontTable(Tables.FontTable);
    WriteColorTable();
    if (options_.Contains(rprtfSaveStyleSheet)) WriteStyleSheet();
    if (style_.GetListStyles().Count() > 0) {
        // The override table names each list by its id, so the ids drawn while writing the list
        // table are handed on.
        const std::vector<int32_t> listIds = WriteListTable();
        WriteListOverrideTable(listIds, Tables);
    } else {
        WriteLine("");
    }
    WriteLine(data_.DoSaveRTFExtra(rp_rtfs_Doc, nullptr, -1, -1, false));
}

void TRPRTFFormatWriter::WriteFontTable(const TRPRTFFontTable& FontTable) {
    Write("{\\fonttbl");
    // The position in the table is the font number, the same one that AddUnique and IndexOf give
    // to the code that writes \f.
    for (int32_t i = 0; i < FontTable.Count(); ++i) {
        const TRPRTFFontTableItem& font = FontTable.GetItem(i);
        Write("{\\f" + Int(i) + "\\fnil");
        if (font.Charset != gui::DEFAULT_CHARSET) Write("\\fcharset" + Int(font.Charset));
        Write(" " + EscapeFontName(font.FontName) + ";}");
    }
    Write("}");
}

void TRPRTFFormatWriter::WriteColorTable() {
    // Entry 0 is the automatic colour, the empty first slot.
    Write("{\\colortbl;");
    // Starts at 1 because the lone semicolon above already stands for item 0; a colour's position
    // in the list is thus its number in \cf, \cbpat and \brdrcf.
    for (int32_t i = 1; i < colors_.Count(); ++i) {
        // System colours are resolved to their present values, as RTF stores only the red, green
        // and blue parts.
        const gui::TColor rgb = gui::ColorToRGB(colors_.GetItem(i));
        Write("\\red" + Int(gui::GetRValue(rgb)) + "\\green" + Int(gui::GetGValue(rgb)) + "\\blue" +
              Int(gui::GetBValue(rgb)) + ";");
    }
    Write("}");
}

void TRPRTFFormatWriter::WriteStyleSheet() {
    Write("{\\stylesheet");
    const TParaInfos& paras = style_.GetParaStyles();
    for (int32_t i = 0; i < paras.Count(); ++i) {
        // Skipped styles still use up their number, so \s keeps matching the index in the style
        // collection.
        if (!paras.GetItem(i)->Standard) continue;
        Write("{\\s" + Int(i));
        WriteParaProperties(i, true, nullptr);
        Write(RPEscapeRTFName(paras.GetItem(i)->StyleName) + ";}");
    }
    const TFontInfos& texts = style_.GetTextStyles();
    for (int32_t i = 0; i < texts.Count(); ++i) {
        if (!texts.GetItem(i)->Standard) continue;
        // Paragraph and character styles share one range of numbers, so text styles are moved past
        // all paragraph styles: with 5 of those, text style 2 becomes \cs7.
        Write("{\\*\\cs" + Int(i + paras.Count()));
        WriteTextStyleProperties(i, true);
        Write(RPEscapeRTFName(texts.GetItem(i)->StyleName) + ";}");
    }
    Write("}");
}

std::vector<int32_t> TRPRTFFormatWriter::WriteListTable() {
    // Template ids and list ids are drawn against every id of the export,
    // so no list id can be mistaken for another list or a template.
    std::set<int32_t> taken;
    auto newId = [&taken] { return RPTakeUniqueId(taken, RPNewStyleId); };
    std::vector<int32_t> listIds;
    const TRPListInfos& lists = style_.GetListStyles();
    Write("{\\*\\listtable");
    for (int32_t i = 0; i < lists.Count(); ++i) {
        const TRPListLevelCollection& levels = lists.GetItem(i)->Levels;
        Write("{\\list\\listtemplateid" + Int(newId()));
        if (levels.Count() == 1) Write("\\listsimple1");
        WriteLine("");
        // A list with several levels is filled up to nine by repeating its last level: with three
        // levels, numbers 3 to 8 reuse the third, each with its own level number. The count test
        // in the loop keeps an empty list from asking for item -1.
        const int32_t written = levels.Count() == 1 ? 1 : kRTFListLevels;
        for (int32_t l = 0; l < written && levels.Count() > 0; ++l)
            WriteListLevel(*levels.GetItem(std::min(l, levels.Count() - 1)), l);
        // One id is added for each list, even an empty one, because the override table finds it by
        // the list's index.
        listIds.push_back(newId());
        WriteLine("\\listid" + Int(listIds.back()) + "}");
    }
    WriteLine("}");
    return listIds;
}

void TRPRTFFormatWriter::WriteListLevel(const TRPListLevel& Level, int32_t LevelNo) {
    // The first-line indent is relative to the left one: a left indent of 24 pixels and a marker
    // at 0 give \li360\fi-360 at 15 twips a pixel. The tab marks where the text after the marker
    // begins. WriteParaProperties repeats these formulas and has to stay in step with them.
    const int32_t format = NumberFormat(Level.ListType);
    Write("{\\listlevel\\levelnfc" + Int(format) + "\\leveljc" +
          Int(MarkerJustification(Level.MarkerAlignment)) + "\\li" + Int(Twips(Level.LeftIndent)) +
          "\\fi" + Int(Twips(Level.MarkerIndent - Level.LeftIndent)) + "\\jclisttab\\tx" +
          Int(Twips(Level.LeftIndent + Level.FirstIndent)));
    if (format != 23) Write("\\levelstartat" + Int(Level.StartFrom));
    if (Level.Options.Contains(rploLegalStyleNumbering)) Write("\\levellegal1");
    // The sense is reversed: RTF flags the levels that do not restart, while the option marks
    // those that do.
    if (!Level.Options.Contains(rploLevelReset)) Write("\\levelnorestart1");
    const LevelText text = MakeLevelText(Level, LevelNo, style_.DefCodePage);
    Write("{\\leveltext" + text.Text + ";}{\\levelnumbers" + text.Numbers + ";}");
    if (Level.UsesFont())
        RPWriteRTFMarkerFontAttributes(stream_, LevelFont(Level), colors_, style_, fonts_);
    WriteLine("}");
}

void TRPRTFFormatWriter::WriteListOverrideTable(const std::vector<int32_t>& ListIds,
                                                TRPRTFExportTables& Tables) {
    WriteLine("{\\*\\listoverridetable");
    const TRPListInfos& lists = style_.GetListStyles();
    const TRPMarkerList* markers = data_.GetMarkerList(false);
    // Numbers run on through all lists without a gap. Each list first takes a plain override that
    // changes no level, then one for each marker that restarts its numbering.
    int32_t overrideNo = 1;
    for (int32_t i = 0; i < lists.Count(); ++i) {
        const std::string listId = Int(ListIds[i]);
        WriteLine("{\\listoverride\\listid" + listId + "\\listoverridecount0\\ls" +
                  Int(overrideNo++) + "}");
        // A count of 1 stands for the plain override alone, so there are no restarting markers to
        // look for.
        if (!markers || i >= Tables.ListOverrideCount.Count() ||
            Tables.ListOverrideCount.GetItem(i) <= 1)
            continue;
        // The markers that restart their numbering get overrides of their
        // own, in the order in which they write them.
        const int32_t levelCount = lists.GetItem(i)->Levels.Count();
        for (int32_t m = 0; m < markers->Count(); ++m) {
            const TRPMarkerItemInfo& marker = *markers->GetItem(m);
            if (marker.ListNo != i || marker.Level < 0 || !marker.HasOwnRTFOverride(style_))
                continue;
            // Overrides are listed from level 0 up, so the levels below the restarted one get
            // empty entries. A restart from 5 at level 2 writes a count of 3, two empty entries
            // and one that starts at 5.
            const int32_t level = std::min({marker.Level, levelCount - 1, kRTFListLevels - 1});
            Write("{\\listoverride\\listid" + listId + "\\listoverridecount" + Int(level + 1));
            for (int32_t l = 0; l < level; ++l)
                Write("{\\lfolevel}");
            Write("{\\lfolevel\\listoverridestartat\\levelstartat" + Int(marker.StartFrom) + "}");
            WriteLine("\\ls" + Int(overrideNo++) + "}");
        }
    }
    WriteLine("}");
    // Counts become the first override number of each list.
    TRPIntegerList& offsets = Tables.ListOverrideOffsets1;
    offsets.Clear();
    // Counts of 1, 3 and 1 give 1, 2 and 5. This matches the \ls numbers written above only while
    // each count equals one plus the number of the list's markers with an override of their own.
    for (int32_t i = 0; i < Tables.ListOverrideCount.Count(); ++i)
        offsets.Add(i == 0 ? 1 : offsets.GetItem(i - 1) + Tables.ListOverrideCount.GetItem(i - 1));
    Tables.ListOverrideOffsets2.Assign(offsets);
}

// ---- property groups ----

void TRPRTFFormatWriter::WriteParaProperties(int32_t ParaNo, bool InStyleSheet,
                                             const TRPMarkerItemInfo* Marker) {
    const TParaInfo& para = *style_.GetParaStyles().GetItem(ParaNo);
    // Entries of the style sheet are not part of the text, so they leave the record of the current
    // paragraph alone.
    if (!InStyleSheet) CurrentParaNo = ParaNo;
    const char* alignment = AlignmentLetter(para.Alignment);
    // A single line is 240, so 150 percent gives \sl360. Widening to 64 bits first keeps the
    // product from overflowing before it is clamped. Percentages of 100 or less, and spacing of
    // other types, write nothing here.
    if (para.LineSpacingType == rplsPercent && para.LineSpacing > 100)
        Write("\\sl" + Int(rtl::Clamp32(int64_t{para.LineSpacing} * 240 / 100)) + "\\slmult1");
    if (para.Options.Contains(rppaoKeepLinesTogether)) Write("\\keep");
    if (para.Options.Contains(rppaoKeepWithNext)) Write("\\keepn");
    // Cleared first, so that a paragraph without a marker or a valid level does not keep the level
    // of the one before.
    CurrentListLevel = nullptr;
    int32_t tabThreshold = 0;
    // With a list level the indents come from that level and the paragraph style's own first and
    // left indents are not written.
    if (const TRPListLevel* level = Marker ? Marker->GetLevelInfo(style_) : nullptr) {
        CurrentListLevel = level;
        Write("\\li" + Int(Twips(level->LeftIndent)) + "\\fi" +
              Int(Twips(level->MarkerIndent - level->LeftIndent)) + "\\jclisttab\\tx" +
              Int(Twips(level->LeftIndent + level->FirstIndent)));
        // Kept in pixels, like the tab positions it is compared with; the list's own tab already
        // stands at this place.
        tabThreshold = level->LeftIndent + level->FirstIndent;
    } else {
        Write("\\fi" + Int(Twips(para.FirstIndent)) + "\\li" + Int(Twips(para.LeftIndent)));
    }
    WriteTabs(para.Tabs, tabThreshold);
    Write(std::string("\\q") + alignment + "\\ri" + Int(Twips(para.RightIndent)) + "\\sb" +
          Int(Twips(para.SpaceBefore)) + "\\sa" + Int(Twips(para.SpaceAfter)));
    // Without a direction of its own the paragraph writes neither word.
    if (para.BiDiMode == rpbdLeftToRight) Write("\\ltrpar");
    if (para.BiDiMode == rpbdRightToLeft) Write("\\rtlpar");
    if (para.Background.Color != gui::clNone)
        Write("\\cbpat" + Int(ColorIndex(para.Background.Color)));
    WriteBorder(para.Border);
    if (!InStyleSheet) Write("\\itap" + Int(nestingLevel_));
    if (nestingLevel_ >= 1) Write("\\intbl");
    // The closing space ends the last control word, so that the text or style name after it is not
    // read as part of that word.
    Write(data_.DoSaveRTFExtra(rp_rtfs_ParaStyle, const_cast<TParaInfo*>(&para), ParaNo, -1,
                               InStyleSheet) +
          " ");
}

void TRPRTFFormatWriter::WriteTabs(const TRPTabInfos& Tabs, int32_t Threshold) {
    for (int32_t i = 0; i < Tabs.Count(); ++i) {
        const TRPTabInfo& tab = *Tabs.GetItem(i);
        // Drops tabs at or before the list's own tab; without a list the threshold is 0, and only
        // tabs to the right of it are kept.
        if (tab.GetPosition() <= Threshold) continue;
        // Alignment and leader words apply to the \tx that follows them, so they have to come
        // before the position.
        if (tab.Align == rptaRight) Write("\\tqr");
        if (tab.Align == rptaCenter) Write("\\tqc");
        if (!tab.Leader.empty()) {
            // Only the first byte of the leader counts. The cast is needed for 183, which would be
            // negative where char is signed.
            switch (static_cast<uint8_t>(tab.Leader[0])) {
            case '-':
                Write("\\tlhyph");
                break;
            case '=':
                Write("\\tleq");
                break;
            case '_':
                Write("\\tlul");
                break;
            case 183:
                Write("\\tlmdot");
                break;
            default:
                Write("\\tldot");
                break;
            }
        }
        Write("\\tx" + Int(Twips(tab.GetPosition())));
    }
}

void TRPRTFFormatWriter::WriteBorder(const TRPBorder& Border) {
    if (Border.Style == rpbNone || Border.Color == gui::clNone) return;
    std::string kind, mirrored;
    switch (Border.Style) {
    case rpbDouble:
        kind = mirrored = "\\brdrdb";
        break;
    case rpbTriple:
        kind = mirrored = "\\brdrtriple";
        break;
    // Left and top use one word and right and bottom its reverse, so the thick line stays on the
    // same side, inner or outer, all around.
    case rpbThickInside:
        kind = "\\brdrthtnmg";
        mirrored = "\\brdrtnthmg";
        break;
    case rpbThickOutside:
        kind = "\\brdrtnthmg";
        mirrored = "\\brdrthtnmg";
        break;
    default:
        kind = mirrored = "\\brdrs";
        break;
    }
    const bool thick = Border.Style == rpbThickInside || Border.Style == rpbThickOutside;
    const std::string colorAndWidth = "\\brdrcf" + Int(ColorIndex(Border.Color)) + "\\brdrw" +
                                      Int(Twips(thick ? Border.Width * 2 : Border.Width));
    kind += colorAndWidth;
    mirrored += colorAndWidth;
    Write("\\brdrbtw");
    const TRPBooleanRect& sides = Border.VisibleBorders;
    const TRPRect& offsets = Border.BorderOffsets;
    // The side word opens the description of that border; spacing, kind, colour and width after it
    // belong to that side until the next side word.
    if (sides.Left) Write("\\brdrl\\brsp" + Int(Twips(offsets.Left)) + kind);
    if (sides.Top) Write("\\brdrt\\brsp" + Int(Twips(offsets.Top)) + kind);
    if (sides.Right) Write("\\brdrr\\brsp" + Int(Twips(offsets.Right)) + mirrored);
    if (sides.Bottom) Write("\\brdrb\\brsp" + Int(Twips(offsets.Bottom)) + mirrored);
}

void TRPRTFFormatWriter::WriteTextStyleProperties(int32_t StyleNo, bool InStyleSheet) {
    const TFontInfos& texts = style_.GetTextStyles();
    // A number outside the collection falls back to style 0, and the replaced number is the one
    // recorded as current.
    if (StyleNo < 0 || StyleNo >= texts.Count()) StyleNo = 0;
    if (!InStyleSheet) CurrentTextNo = StyleNo;
    TFontInfo& text = *texts.GetItem(StyleNo);
    text.SaveRTF(stream_, StyleNo, colors_, styleToFont_, twips_);
    Write(data_.DoSaveRTFExtra(rp_rtfs_TextStyle, &text, StyleNo, -1, InStyleSheet) + " ");
}

int32_t RPTakeUniqueId(std::set<int32_t>& Taken, const std::function<int32_t()>& Draw) {
    int32_t id;
    // insert fails for an id already in the set, so drawing goes on until a new one comes up; Draw
    // must be able to give an unused value, or the loop does not end.
    do
        id = Draw();
    while (!Taken.insert(id).second);
    return id;
}

// ---- list marker fonts ----

void RPWriteRTFMarkerFontAttributes(rtl::TStream& Stream, const gui::TFont& Font,
                                    const TRPColorList& ColorList, const TRPStyle& RPStyle,
                                    TRPRTFFontTable& FontTable) {
    std::string s;
    // Looks up without adding, because WriteHeader has written the font table before it comes to
    // the lists.
    const int32_t fontNo = FontTable.IndexOf(Font.GetName(), Font.GetCharset());
    if (fontNo >= 0) s += "\\f" + Int(fontNo);
    const gui::TFontStyles style = Font.GetStyle();
    if (style.Contains(gui::fsBold)) s += "\\b";
    if (style.Contains(gui::fsItalic)) s += "\\i";
    if (style.Contains(gui::fsUnderline)) s += "\\ul";
    if (style.Contains(gui::fsStrikeOut)) s += "\\strike";
    // RTF gives font sizes in half points, so 10 points become \fs20.
    s += "\\fs" + Int(Font.GetSize() * 2);
    const gui::TFontCharset charset = Font.GetCharset();
    const uint16_t language = RPCharsetToLanguage(charset);
    // The language is written only where it says something new: not for the default charset, not
    // for that of text style 0, which set the document's language, and not when the charset has
    // none.
    if (charset != gui::DEFAULT_CHARSET && charset != RPStyle.GetTextStyles().GetItem(0)->Charset &&
        language != 0)
        s += "\\lang" + Int(language);
    // The standard text colour is left out, so the marker stays with the automatic colour.
    if (Font.GetColor() != gui::clWindowText) s += "\\cf" + Int(ColorList.IndexOf(Font.GetColor()));
    RPStreamWrite(Stream, s);
}

} // namespace richtext
