// The document builder's part for lists: a paragraph of an old-style or a
// Word 97 list gets a marker item at its start, referring to an equal list
// style of the sheet or one added for it. Lists are built only when
// paragraph styles are added as needed; otherwise list paragraphs stay
// plain paragraphs.
#include "platform/rtl/SysUtils.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPMarker.h"

#include <algorithm>

namespace richtext {

namespace {
// Old-style levels run from 1 to 11 and use slot level - 1 of oldLevelStyles_; a higher level is
// clamped to 11, so it shares slot 10.
constexpr int32_t kOldLevels = 11;
// In twips, so it has to be tested before a tab position is converted to pixels.
constexpr int32_t kNoTab = -1000;

// Types not listed here, 0 and 1 among them, become decimal, so a level with an unexpected type is
// still numbered.
TRPListType ListTypeOf(int32_t RTFType) {
    switch (RTFType) {
    case 2:
        return rplstLowerAlpha;
    case 3:
        return rplstUpperAlpha;
    case 4:
        return rplstLowerRoman;
    case 5:
        return rplstUpperRoman;
    case 6:
        return rplstBullet;
    default:
        return rplstDecimal;
    }
}

// A literal text inside a format string: "%" is the formatter's own sign.
std::string EscapeFormat(std::string_view Text) {
    // A text of "5%" becomes "5%%", which the formatter turns back into "5%".
    std::string out;
    for (char ch : Text) {
        if (ch == '%') out += '%';
        out += ch;
    }
    return out;
}

// A Word 97 level text (length byte first) as a format string: characters
// below 10 stand for the numbers of levels; ZeroAsIndex writes level 0 as
// "%0:s" in place of "%s".
std::string LevelFormat(const std::string& Text, bool ZeroAsIndex) {
    // The loop starts at 1 to skip the length byte. A text of the bytes 3, 0, '.', 1 gives
    // "%s.%1:s", or "%0:s.%1:s" with ZeroAsIndex.
    std::string out;
    for (size_t i = 1; i < Text.size(); ++i) {
        // Without the cast, a character above 127 could be negative where char is signed, and
        // would then pass for a level number below 10.
        const auto ch = static_cast<uint8_t>(Text[i]);
        if (ch >= 10)
            out += EscapeFormat(std::string_view(&Text[i], 1));
        else if (ch == 0 && !ZeroAsIndex)
            out += "%s";
        else
            out += "%" + std::to_string(ch) + ":s";
    }
    return out;
}

bool SameName(const std::string& A, const std::string& B) {
    return rtl::SameText(A, B);
}

// The level as the RTF list describes it, in the sheet's terms.
struct TLevelShape {
    // Indents are in pixels. Format and Format2 are two spellings of one format: a sheet level may
    // match either, but a new level is written with Format.
    TRPListType Type = rplstDecimal;
    std::string Format, Format2;
    std::u16string FormatW;
    TRPMarkerAlignment Alignment = rpmaLeft;
    int32_t LeftIndent = 0, MarkerIndent = 0, FirstIndent = 0, StartFrom = 1;
    bool Reset = true, Legal = false;
    std::string FontName;
    gui::TFontCharset Charset = gui::DEFAULT_CHARSET;
    gui::TFontStyles FontStyle;
    gui::TColor Color = gui::clWindowText;
    int32_t Size = 12;
};

// Converts one RTF level without touching the sheet, so that the result can first be compared by
// LevelMatches and only then be written by SetLevel.
TLevelShape ShapeOf(const TRPRTFListLevel97& Level, const TRPRTFFontList& Fonts,
                    const TRPRTFStyleMatcher& Matcher) {
    TLevelShape s;
    s.Type = ListTypeOf(Level.ListType);
    s.Format = LevelFormat(Level.Text, false);
    s.Format2 = LevelFormat(Level.Text, true);
    // An index outside the font table falls back to the first font; with an empty table it is -1
    // and the font name stays empty.
    const int32_t fontIndex = Level.FontIndex >= 0 && Level.FontIndex < Fonts.Count()
                                  ? Level.FontIndex
                                  : (Fonts.Count() > 0 ? 0 : -1);
    if (fontIndex >= 0) {
        s.FontName = Fonts.GetItem(fontIndex)->Name;
        s.Charset = Fonts.GetItem(fontIndex)->Charset;
    }
    // A bullet is stored in one of two ways: as a single byte for a character of a symbol font, or
    // as wide text in a Unicode bullet. The first wide character is the length and is dropped.
    if (s.Type == rplstBullet && !Level.TextW.empty()) {
        s.FormatW = Level.TextW.substr(1);
        // With more than one character, or none, ch is 0, which lies in neither range below, so
        // the bullet stays wide text.
        const char16_t ch = s.FormatW.size() == 1 ? s.FormatW[0] : 0;
        const bool symbol = SameName(s.FontName, "Symbol") && ch >= 0xF0A1 && ch <= 0xF0FE;
        const bool wingdings = SameName(s.FontName, "Wingdings") && ch >= 0xF021 && ch <= 0xF0FF;
        if (symbol || wingdings) {
            // The low byte is the character's code in the symbol font: 0xF0B7 gives 0xB7. Escaping
            // matters here too, since 0xF025 in Wingdings gives "%".
            s.Format = s.Format2 = EscapeFormat(std::string(1, static_cast<char>(ch & 0xFF)));
            s.FormatW.clear();
        } else {
            s.Type = rplstUnicodeBullet;
        }
    }
    s.Alignment = Level.Alignment == 1 ? rpmaRight : (Level.Alignment == 2 ? rpmaCenter : rpmaLeft);
    // The marker's indent is counted from the margin, while the first indent is counted from the
    // left indent. With a left indent of 48 pixels, a first indent of -24 and a tab at 60, the
    // marker stands at 24 and FirstIndent is 12.
    s.LeftIndent = Matcher.Pixels(Level.LeftIndent);
    s.MarkerIndent = Matcher.Pixels(Level.FirstIndent) + s.LeftIndent;
    s.FirstIndent =
        Level.TabPosition == kNoTab ? 0 : Matcher.Pixels(Level.TabPosition) - s.LeftIndent;
    s.StartFrom = Level.StartAt;
    s.Reset = !Level.NoRestart;
    s.Legal = Level.Legal;
    s.FontStyle = Level.FontStyle;
    s.Color = Level.Color;
    s.Size = Level.FontSize;
    return s;
}

// Compares everything SetLevel writes except the charset. A level without a font of its own
// matches nothing.
bool LevelMatches(const TRPListLevel& Level, const TLevelShape& S) {
    const TRPMarkerFont* font = Level.FindFont();
    if (Level.ListType != S.Type || Level.StartFrom != S.StartFrom ||
        Level.MarkerAlignment != S.Alignment || Level.LeftIndent != S.LeftIndent ||
        Level.MarkerIndent != S.MarkerIndent || Level.FirstIndent != S.FirstIndent ||
        Level.Options.Contains(rploLevelReset) != S.Reset ||
        Level.Options.Contains(rploLegalStyleNumbering) != S.Legal || !font ||
        font->GetStyle() != S.FontStyle || font->GetColor() != S.Color ||
        font->GetSize() != S.Size || !SameName(font->GetName(), S.FontName))
        return false;
    // For a Unicode bullet only the wide text counts; the narrow formats are left out of the
    // comparison.
    if (S.Type == rplstUnicodeBullet) return Level.FormatStringW == S.FormatW;
    return Level.FormatString == S.Format || Level.FormatString == S.Format2;
}

// Meant for a level just added: the options are changed in one direction only, the reset taken out
// and legal numbering put in, so options set earlier would survive.
void SetLevel(TRPListLevel& Level, const TLevelShape& S) {
    Level.ListType = S.Type;
    Level.FormatString = S.Format;
    Level.FormatStringW = S.FormatW;
    Level.MarkerAlignment = S.Alignment;
    TRPMarkerFont& font = Level.GetFont();
    font.SetName(S.FontName);
    font.SetCharset(S.Charset);
    font.SetStyle(S.FontStyle);
    font.SetColor(S.Color);
    font.SetSize(S.Size);
    Level.LeftIndent = S.LeftIndent;
    Level.MarkerIndent = S.MarkerIndent;
    Level.FirstIndent = S.FirstIndent;
    Level.StartFrom = S.StartFrom;
    if (!S.Reset) Level.Options.Exclude(rploLevelReset);
    if (S.Legal) Level.Options.Include(rploLegalStyleNumbering);
}
} // namespace

// ---- markers ----

bool TRPRTFDocumentBuilder::InsertMarker(int32_t ParaStyle) {
    if (options_.ParaStyleMode != rprsAddIfNeeded) return false;
    const TRPRTFParaProperties& para = reader_->GetState().ParaProps;
    const TRPRTFMarkerProperties* old = para.GetMarker();
    // A paragraph without an old-style marker ends the run of old lists, so the next such
    // paragraph looks up its styles anew and restarts its numbering.
    if (!old) oldLevelStyles_.clear();
    std::unique_ptr<TRPMarkerItemInfo> marker;
    TMarkerKind kind = mkNone;
    if (old && old->Level > 0) {
        if (oldLevelStyles_.empty()) oldLevelStyles_.assign(kOldLevels, -1);
        const int32_t level = std::min(old->Level, kOldLevels) - 1;
        // List and level are still -1 here; UpdateMarker fills them in. The last argument is true
        // while the level's slot is empty, that is for the first paragraph of the level in this
        // run, which then starts at StartAt.
        marker = TRPMarkerItemInfo::CreateWith(current_, -1, -1, old->StartAt,
                                               oldLevelStyles_[level] < 0);
        kind = mkOld;
    } else if (para.ListOverrideIndex >= 0) {
        const TRPRTFListOverrideTable97& overrides = reader_->GetListOverrideTable();
        if (para.ListOverrideIndex >= overrides.Count()) return false;
        const TRPRTFListOverride97& override = *overrides.GetItem(para.ListOverrideIndex);
        // An override naming no list leaves a plain paragraph.
        if (override.ListIndex < 0 || override.ListIndex >= reader_->GetListTable().Count())
            return false;
        // Has to come before list97Styles_ is read, as that has no entries until the styles are
        // built.
        BuildListStyles();
        const int32_t level = std::max(para.ListLevel, 0);
        int32_t start = 1;
        bool reset = false;
        // Only a level whose start the override replaces restarts the numbering; otherwise the
        // marker carries on with reset off.
        if (level < static_cast<int32_t>(override.Levels.size()) &&
            override.Levels[level].StartOverridden) {
            start = override.Levels[level].StartAt;
            reset = true;
        }
        marker = TRPMarkerItemInfo::CreateWith(current_, list97Styles_[override.ListIndex], level,
                                               start, reset);
        kind = mk97;
    } else {
        return false;
    }
    marker->ParaNo = ParaStyle;
    marker->ImportedFrom(rplfRTF);
    markerDocument_ = current_;
    markerIndex_ = InsertItem({}, std::move(marker), rtf_ts_NewPara, false);
    markerKind_ = kind;
    return true;
}

// Completes the marker InsertMarker remembered. The index is cleared first, so a second call does
// nothing, and both the index and the item's class are checked again before the item is changed.
void TRPRTFDocumentBuilder::UpdateMarker() {
    if (markerIndex_ < 0 || !markerDocument_) return;
    TCustomRPData& document = *markerDocument_;
    const int32_t index = markerIndex_;
    markerIndex_ = -1;
    if (index >= document.GetItemCount()) return;
    auto* marker = dynamic_cast<TRPMarkerItemInfo*>(document.GetItem(index));
    if (!marker) return;
    TRPRTFParaProperties& para = reader_->GetState().ParaProps;
    if (markerKind_ == mkOld) {
        const TRPRTFMarkerProperties* old = para.GetMarker();
        // With -1 the marker keeps the list number -1 it was inserted with.
        const int32_t style = old ? OldListStyle(*old, para) : -1;
        if (style >= 0) {
            marker->ListNo = style;
            marker->Level = 0;
            // The marker went in without a list, so its number can be worked out only now that
            // ListNo and Level are set.
            document.RenumberMarkersFrom(index, false);
        }
    } else if (markerKind_ == mk97 && para.ListOverrideIndex >= 0) {
        // Must run before ApplyParaToLevel reads the paragraph's indents.
        para.Finish();
        const TRPRTFListOverrideTable97& overrides = reader_->GetListOverrideTable();
        if (para.ListOverrideIndex < overrides.Count())
            ApplyParaToLevel(overrides.GetItem(para.ListOverrideIndex)->ListIndex, marker->Level,
                             para);
    }
}

// ---- Word 97 lists ----

void TRPRTFDocumentBuilder::BuildListStyles() {
    if (list97Built_) return;
    list97Built_ = true;
    const TRPRTFListTable97& lists = reader_->GetListTable();
    TRPListInfos& styles = sheet_->GetListStyles();
    // A sheet style is given to at most one RTF list. Two equal RTF lists therefore get two
    // styles, and their numbering stays apart.
    std::vector<bool> matched(styles.Count(), false);
    for (int32_t l = 0; l < lists.Count(); ++l) {
        const TRPRTFList97& list = *lists.GetItem(l);
        std::vector<TLevelShape> shapes;
        for (const TRPRTFListLevel97& level : list.Levels)
            shapes.push_back(ShapeOf(level, reader_->GetFontTable(), *matcher_));
        int32_t found = -1;
        for (int32_t s = 0; s < static_cast<int32_t>(matched.size()) && found < 0; ++s) {
            const TRPListInfo& style = *styles.GetItem(s);
            // A style may have more levels than the RTF list, but not fewer; only the list's own
            // levels are compared.
            if (matched[s] || style.Levels.Count() < static_cast<int32_t>(shapes.size())) continue;
            bool equal = true;
            for (size_t i = 0; i < shapes.size() && equal; ++i)
                equal = LevelMatches(*style.Levels.GetItem(static_cast<int32_t>(i)), shapes[i]);
            if (equal) found = s;
        }
        if (found < 0) {
            TRPListInfo& style = *styles.Add();
            style.Standard = false;
            for (const TLevelShape& shape : shapes)
                SetLevel(*style.Levels.Add(), shape);
            found = styles.Count() - 1;
            // Keeps matched as long as the sheet's list styles and marks the added style as taken,
            // so that a later equal list does not share it.
            matched.push_back(true);
        } else {
            matched[found] = true;
        }
        list97Styles_.push_back(found);
        levelUpdated_.emplace_back(list.Levels.size(), false);
    }
}

// The first paragraph that uses a level of a list this import added gives
// the level its indents and font.
void TRPRTFDocumentBuilder::ApplyParaToLevel(int32_t ListIndex, int32_t Level,
                                             TRPRTFParaProperties& Para) {
    // Changes a level at most once, and not in a style numbered below listStylesBefore_.
    if (ListIndex < 0 || ListIndex >= static_cast<int32_t>(list97Styles_.size())) return;
    const int32_t styleNo = list97Styles_[ListIndex];
    std::vector<bool>& updated = levelUpdated_[ListIndex];
    if (styleNo < listStylesBefore_ || Level < 0 || Level >= static_cast<int32_t>(updated.size()) ||
        updated[Level])
        return;
    updated[Level] = true;
    TRPListInfo& style = *sheet_->GetListStyles().GetItem(styleNo);
    if (Level >= style.Levels.Count()) return;
    TRPListLevel& level = *style.Levels.GetItem(Level);
    const int32_t li = Para.LeftIndent, fi = Para.FirstIndent;
    int32_t tab = Para.ListTabPosition;
    // With a hanging first line, a missing tab or one larger than the hang is replaced by the left
    // indent. For li 720 and fi -360, no tab gives 720, so the text starts at the left indent and
    // FirstIndent becomes 0.
    if (fi < 0 && (tab == kNoTab || -fi < tab)) tab = li;
    // The distance from marker to text, taken before the indents below are overwritten. With left
    // 48, first 0 and marker 24 it is 24; if the paragraph moves both indents to 72 and has no
    // tab, FirstIndent becomes 24 + 72 - 72 = 24.
    const int32_t keep = level.LeftIndent + level.FirstIndent - level.MarkerIndent;
    level.MarkerIndent = matcher_->Pixels(li + fi);
    level.LeftIndent = matcher_->Pixels(li);
    if (tab != kNoTab)
        level.FirstIndent = matcher_->Pixels(tab) - level.LeftIndent;
    else
        level.FirstIndent = keep + level.MarkerIndent - level.LeftIndent;
    const TRPRTFCharProperties& chars = reader_->GetState().CharProps;
    TRPMarkerFont& font = level.GetFont();
    font.SetSize(chars.Size);
    // Size and colour are replaced, but the styles are united: a bold marker stays bold in a plain
    // paragraph.
    font.SetStyle(font.GetStyle() + chars.Style);
    font.SetColor(chars.Color);
}

// ---- old-style markers ----

int32_t TRPRTFDocumentBuilder::OldListStyle(const TRPRTFMarkerProperties& Marker,
                                            const TRPRTFParaProperties& Para) {
    const TRPRTFFontList& fonts = reader_->GetFontTable();
    if (Marker.FontIndex >= fonts.Count() || Marker.Level <= 0) return -1;
    const int32_t level = std::min(Marker.Level, kOldLevels);
    if (oldLevelStyles_.empty()) oldLevelStyles_.assign(kOldLevels, -1);
    // Levels 1 to 10 keep the style found for the run's first paragraph. Level 11 is looked up for
    // each paragraph, so its bullet or indents may change within a run.
    if (level <= 10 && oldLevelStyles_[level - 1] >= 0) return oldLevelStyles_[level - 1];

    TLevelShape s;
    // A bullet is the text before alone. A number goes between both texts: "(" and ")" give
    // "(%s)".
    if (level == 11 || (level == 10 && Marker.ListType == 0)) {
        s.Type = rplstBullet;
        s.Format = s.Format2 = EscapeFormat(Marker.TextBefore);
    } else {
        s.Type = ListTypeOf(Marker.ListType);
        s.Format = EscapeFormat(Marker.TextBefore) + "%s" + EscapeFormat(Marker.TextAfter);
        s.Format2 = EscapeFormat(Marker.TextBefore) + "%0:s" + EscapeFormat(Marker.TextAfter);
    }
    s.Alignment =
        level == 11
            ? rpmaLeft
            : (Marker.Alignment == 1 ? rpmaRight : (Marker.Alignment == 2 ? rpmaCenter : rpmaLeft));
    const int32_t li = matcher_->Pixels(Para.LeftIndent), fi = matcher_->Pixels(Para.FirstIndent);
    const int32_t indent = matcher_->Pixels(Marker.Indent), space = matcher_->Pixels(Marker.Space);
    s.LeftIndent = li;
    s.FirstIndent =
        Marker.Hanging ? std::max(space, fi + indent) : std::max(0, std::max(indent, space) + fi);
    // The marker's anchor depends on its alignment: the text's start for right, the middle between
    // line start and text for centre, the line start for left. With li 48, fi -24 and FirstIndent
    // 6 these are 54, 39 and 24.
    switch (s.Alignment) {
    case rpmaRight:
        s.MarkerIndent = s.FirstIndent + s.LeftIndent;
        break;
    case rpmaCenter:
        s.MarkerIndent = (li + fi + s.FirstIndent + s.LeftIndent) / 2;
        break;
    default:
        s.MarkerIndent = li + fi;
    }
    // The RTF start number is not part of the style; InsertMarker has given it to the marker item.
    s.StartFrom = 1;
    if (Marker.FontIndex >= 0) {
        s.FontName = fonts.GetItem(Marker.FontIndex)->Name;
        s.Charset = fonts.GetItem(Marker.FontIndex)->Charset;
    }
    s.FontStyle = Marker.FontStyle;
    s.Color = Marker.Color;
    s.Size = Marker.FontSize;

    TRPListInfos& styles = sheet_->GetListStyles();
    int32_t found = -1;
    for (int32_t i = 0; i < styles.Count() && found < 0; ++i) {
        const TRPListInfo& style = *styles.GetItem(i);
        if (style.Levels.Count() == 0) continue;
        // Start and reset are copied from the candidate so that they cannot prevent a match. Only
        // the candidate's first level is compared, the one UpdateMarker sets on the marker.
        TLevelShape probe = s;
        probe.StartFrom = style.Levels.GetItem(0)->StartFrom;
        probe.Reset = style.Levels.GetItem(0)->Options.Contains(rploLevelReset);
        if (LevelMatches(*style.Levels.GetItem(0), probe)) found = i;
    }
    if (found < 0) {
        TRPListInfo& style = *styles.Add();
        style.Standard = false;
        SetLevel(*style.Levels.Add(), s);
        found = styles.Count() - 1;
    }
    // Stored for level 11 as well: InsertMarker takes a filled slot as a sign that the numbering
    // goes on.
    oldLevelStyles_[level - 1] = found;
    return found;
}

} // namespace richtext
