// What property keywords do: in the table destinations they fill the
// current entry; anywhere else (but the skip destination) they change the
// reader state. This file has the dispatch, the entries of the tables,
// pictures, objects, list markers and lists, and character formatting.
#include "RPRTF.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/interchange/RPRTFKeywords.h"

#include <algorithm>

namespace richtext {

namespace {

// "highlight" N as a colour; clNone for numbers outside the table.
gui::TColor FixedHighlight(int32_t N) {
    // Red is the low byte of a colour, as the offsets 0, 8 and 16 for red, green and blue in the
    // colour table show, so 0xFF0000 is blue and 0x0000FF red.
    static constexpr gui::TColor kColors[] = {
        0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
        0x800000, 0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};
    // The keyword counts from 1: 2 takes kColors[1], blue, and 16 the last entry, while 0 and 17
    // both give clNone.
    return N >= 1 && N <= 16 ? kColors[N - 1] : gui::clNone;
}

// Half points to points, halves to the even neighbour, kept in the range of
// type sizes.
int32_t HalfPointsToPoints(int32_t HalfPoints) {
    // Dividing by 2.0 keeps the half for the rounding: 25 gives 12.5 and then 12, 27 gives 13.5
    // and then 14. The clamp runs on 64 bits before the cast, so -4 ends as 0 and 4000 as 1638.
    return static_cast<int32_t>(std::clamp<int64_t>(rtl::Round(HalfPoints / 2.0), 0, 1638));
}

void SetStyleBit(gui::TFontStyles& Styles, gui::TFontStyle Style, bool On) {
    if (On)
        Styles.Include(Style);
    else
        Styles.Exclude(Style);
}

// The font-style bit a property changes, if it is one of them.
std::optional<gui::TFontStyle> StyleBitOf(int32_t Action) {
    // Character keywords and their list marker twins share a bit here. Callers that accept one of
    // the two sets compare the action with rtf_ip_PnLevel themselves.
    switch (Action) {
    case rtf_ip_Bold:
    case rtf_ip_PnBold:
        return gui::fsBold;
    case rtf_ip_Italic:
    case rtf_ip_PnItalic:
        return gui::fsItalic;
    case rtf_ip_Underline:
    case rtf_ip_PnUnderline:
        return gui::fsUnderline;
    case rtf_ip_Strike:
    case rtf_ip_PnStrike:
        return gui::fsStrikeOut;
    default:
        return std::nullopt;
    }
}

} // namespace

// The destination has the first say. A keyword it does not take leaves the switch and goes by its
// number to one of the general handlers below.
void TRPRTFReader::ApplyProperty(const TRPRTFsymbol& Symbol, int32_t Value) {
    const int32_t action = Symbol.Index;
    switch (state_.Destination) {
    case rtf_ds_Skip:
        return;
    case rtf_ds_ColorTable:
    case rtf_ds_StyleSheetEntry:
    // Of these five destinations this is the one for which ApplyTableEntryProperty returns false,
    // so picture keywords get through to ApplyPictureProperty.
    case rtf_ds_Picture:
    case rtf_ds_Object:
    case rtf_ds_ObjectData:
        // Nothing but the entry's own keywords counts here.
        if (!ApplyTableEntryProperty(action, Value)) ApplyPictureProperty(action, Value);
        return;
    // A keyword these two do not take still changes the general state, unlike in the group of
    // cases above.
    case rtf_ds_FontTable:
    case rtf_ds_StyleSheet:
        if (ApplyTableEntryProperty(action, Value)) return;
        break;
    case rtf_ds_Marker:
    case rtf_ds_SectionMarker:
        if (TRPRTFMarkerProperties* marker = EditedMarker();
            marker && ApplyMarkerProperty(*marker, action, Value))
            return;
        break;
    case rtf_ds_List:
    case rtf_ds_ListLevel:
    case rtf_ds_Override:
    case rtf_ds_OverrideLevel:
        if (ApplyListProperty(action, Value)) return;
        break;
    default:
        break;
    }
    // This chain relies on the order of the rtf_ip_ values: each comparison names the last action
    // of its block. A new action has to be placed inside its block, or it reaches the wrong
    // handler or none.
    if (action <= rtf_ip_DefLanguage)
        ApplyCharProperty(action, Value);
    else if (action <= rtf_ip_NoOverlap)
        ApplyParaProperty(action, Value);
    else if (action <= rtf_ip_ViewZoom)
        ApplyDocProperty(action, Value);
    else if (action <= rtf_ip_SectionMarker)
        ApplyEventProperty(action, Value);
    else if (action <= rtf_ip_EngineTableWidth)
        ApplyRowProperty(action, Value);
    // The keywords of pictures, objects, tables and lists mean nothing here.
}

// True means that the keyword is used up, not that it changed something: colour table, style entry
// and object return true even for keywords they ignore. The font table and the style sheet return
// false for foreign keywords, which sends the caller on to the general properties.
bool TRPRTFReader::ApplyTableEntryProperty(int32_t Action, int32_t Value) {
    switch (state_.Destination) {
    case rtf_ds_ColorTable:
        if (Action == rtf_ip_Red) colors_.SetComponent(0, Value);
        if (Action == rtf_ip_Green) colors_.SetComponent(8, Value);
        if (Action == rtf_ip_Blue) colors_.SetComponent(16, Value);
        return true;
    case rtf_ds_FontTable:
        switch (Action) {
        case rtf_ip_Font:
            // The font number opens the entry; family and charset go to LastFont, so they have to
            // follow the number they belong to.
            fonts_.Add(Value);
            return true;
        case rtf_ip_FontFamily:
            fonts_.LastFont().Family = Value;
            return true;
        case rtf_ip_FontCharset:
            // Numbers outside 0 to 255, such as -1 or 256, become MAC_CHARSET instead of going
            // through the cast.
            fonts_.LastFont().Charset = Value >= 0 && Value < 256
                                            ? static_cast<gui::TFontCharset>(Value)
                                            : gui::MAC_CHARSET;
            return true;
        }
        return false;
    case rtf_ds_StyleSheet:
        // Only a style number keyword opens an entry. Anything before it is refused, so no entry
        // without a number is made here.
        if (Action != rtf_ip_Style && Action != rtf_ip_CharStyle && Action != rtf_ip_SectionStyle)
            return false;
        styleSheet_.Entries.emplace_back();
        // The destination travels with groups, so closing the entry's group brings
        // rtf_ds_StyleSheet back and the next style number appends a new entry. A second number
        // within the same group overwrites the first.
        state_.Destination = rtf_ds_StyleSheetEntry;
        // The keyword that opened the entry also has to set its number and kind, which the next
        // case does.
        [[fallthrough]];
    case rtf_ds_StyleSheetEntry:
        if (TRPRTFStyleSheetEntry* entry = CurrentStyleEntry()) switch (Action) {
            case rtf_ip_Style:
            case rtf_ip_CharStyle:
            case rtf_ip_SectionStyle:
                entry->Number = Value;
                // The final 2 can only mean rtf_ip_SectionStyle, as no other action shares these
                // labels.
                entry->Kind = Action == rtf_ip_CharStyle ? 0 : Action == rtf_ip_Style ? 1 : 2;
                break;
            case rtf_ip_BasedOn:
                entry->BasedOn = Value;
                break;
            case rtf_ip_NextStyle:
                entry->Next = Value;
                break;
            case rtf_ip_Additive:
                entry->Additive = Value != 0;
                break;
            case rtf_ip_StyleHidden:
                entry->Hidden = Value != 0;
                break;
            }
        return true;
    case rtf_ds_Object:
    case rtf_ds_ObjectData:
        // Without an object to fill, the keyword still counts as used up.
        if (!object_) return true;
        if (Action == rtf_ip_ObjType) object_->ObjType = static_cast<TRPRTFObjectType>(Value);
        if (Action == rtf_ip_ObjWidth) object_->Width = Value;
        if (Action == rtf_ip_ObjHeight) object_->Height = Value;
        return true;
    default:
        return false;
    }
}

bool TRPRTFReader::ApplyPictureProperty(int32_t Action, int32_t Value) {
    // With a picture at hand every keyword gives true, also those the switch does not know.
    if (state_.Destination != rtf_ds_Picture || !picture_) return false;
    TRPRTFPicture& picture = *picture_;
    switch (Action) {
    case rtf_ip_PicType:
        picture.PicType = static_cast<TRPRTFPictureType>(Value);
        break;
    case rtf_ip_Wmetafile:
        picture.PicType = rtf_pict_WMF;
        // Modes 2 to 8 are kept and anything else, such as 0 or 9, becomes 1, so the field ends up
        // between 1 and 8.
        picture.MetafileMapMode = Value >= 2 && Value <= 8 ? Value : 1;
        break;
    case rtf_ip_Dibitmap:
        // Room for the file header the bitmap gets when it is decoded.
        picture.PicType = rtf_pict_DIB;
        // Setting the size cuts off data beyond 14 bytes, so this keyword has to come before the
        // picture's data. The position moves as well, so that the next write lands at offset 14,
        // behind the room and not in it.
        picture.Data.SetSize(kBitmapFileHeaderSize);
        picture.Data.SetPosition(kBitmapFileHeaderSize);
        break;
    case rtf_ip_PicWidth:
        picture.Width = Value;
        break;
    case rtf_ip_PicHeight:
        picture.Height = Value;
        break;
    case rtf_ip_PicGoalWidth:
        picture.GoalWidth = Value;
        break;
    case rtf_ip_PicGoalHeight:
        picture.GoalHeight = Value;
        break;
    case rtf_ip_PicScaleX:
        picture.ScaleX = Value;
        break;
    case rtf_ip_PicScaleY:
        picture.ScaleY = Value;
        break;
    case rtf_ip_BitsPerPixel:
        picture.BitsPerPixel = Value;
        break;
    case rtf_ip_Planes:
        picture.Planes = Value;
        break;
    case rtf_ip_WidthBytes:
        picture.WidthBytes = Value;
        break;
    case rtf_ip_PicBmp:
        picture.MetafileHasBitmap = Value != 0;
        break;
    }
    return true;
}

bool TRPRTFReader::ApplyMarkerProperty(TRPRTFMarkerProperties& Marker, int32_t Action,
                                       int32_t Value) {
    // Only the marker's own style keywords count. Plain bold in a marker group fails the
    // comparison, finds no case below and returns false, so it changes the character state
    // instead.
    if (std::optional<gui::TFontStyle> bit = StyleBitOf(Action); bit && Action >= rtf_ip_PnLevel) {
        SetStyleBit(Marker.FontStyle, *bit, Value != 0);
        return true;
    }
    switch (Action) {
    // The default replaces the whole marker, so whatever earlier keywords of the group had set is
    // lost when one exists. Groups that edit the section's markers skip the copy.
    case rtf_ip_PnLevel:
        // A level with a section default starts as that default.
        if (state_.Destination == rtf_ds_Marker)
            if (const TRPRTFMarkerProperties* def = state_.SectProps.GetDefaultMarker(Value))
                Marker = *def;
        // This has to follow the copy, which overwrites the level too.
        Marker.Level = Value;
        return true;
    case rtf_ip_PnHang:
        Marker.Hanging = Value != 0;
        return true;
    case rtf_ip_PnType:
        Marker.ListType = Value;
        return true;
    case rtf_ip_PnColor:
        // ColorOf stands first so that it runs each time; with the operands swapped, a second
        // colour keyword would be skipped once ColorGiven is true. The second operand keeps an
        // earlier colour marked as given when the new number fails.
        Marker.ColorGiven = ColorOf(Value, Marker.Color) || Marker.ColorGiven;
        return true;
    case rtf_ip_PnFont:
        Marker.FontIndex = fonts_.IndexOfNumber(Value, state_.DefFontNumber);
        Marker.FontGiven = true;
        return true;
    case rtf_ip_PnFontSize:
        Marker.FontSize = HalfPointsToPoints(Value);
        Marker.SizeGiven = true;
        return true;
    case rtf_ip_PnIndent:
        Marker.Indent = Value;
        return true;
    case rtf_ip_PnSpace:
        Marker.Space = Value;
        return true;
    case rtf_ip_PnAlign:
        Marker.Alignment = Value;
        return true;
    case rtf_ip_PnStart:
        Marker.StartAt = Value;
        return true;
    default:
        return false;
    }
}

bool TRPRTFReader::ApplyListProperty(int32_t Action, int32_t Value) {
    switch (state_.Destination) {
    case rtf_ds_List:
        if (Action == rtf_ip_ListId) lists_.Renumber(Value);
        if (TRPRTFList97* list = CurrentList(); list && Action == rtf_ip_ListSimple)
            list->Simple = Value != 0;
        // The result depends on the keyword alone, so it is used up even when there is no current
        // list.
        return Action == rtf_ip_ListId || Action == rtf_ip_ListSimple;
    case rtf_ds_Override:
        if (TRPRTFListOverride97* o = CurrentOverride()) {
            // The id is turned into an index at once, so the list has to be in lists_ before its
            // override is read.
            if (Action == rtf_ip_ListId) o->ListIndex = lists_.IndexOf(Value);
            if (Action == rtf_ip_ListOverride) overrides_.Renumber(Value);
            if (Action == rtf_ip_OverrideCount) o->Count = Value;
        }
        return Action == rtf_ip_ListId || Action == rtf_ip_ListOverride ||
               Action == rtf_ip_OverrideCount;
    case rtf_ds_OverrideLevel:
        // Both values go to the newest level of the override; before the first level they are
        // dropped but still used up.
        if (TRPRTFListOverride97* o = CurrentOverride(); o && !o->Levels.empty()) {
            if (Action == rtf_ip_OverrideStartAt) o->Levels.back().StartOverridden = Value != 0;
            if (Action == rtf_ip_LevelStartAt) o->Levels.back().StartAt = Value;
        }
        return Action == rtf_ip_OverrideStartAt || Action == rtf_ip_LevelStartAt;
    case rtf_ds_ListLevel:
        break;
    default:
        return false;
    }
    TRPRTFListLevel97* level = CurrentLevel();
    // Here a missing level gives false, so the keyword goes on to the general properties.
    if (!level) return false;
    // The comparison is the reverse of the one in ApplyMarkerProperty: a level takes the plain
    // character keywords and leaves the marker ones.
    if (std::optional<gui::TFontStyle> bit = StyleBitOf(Action); bit && Action < rtf_ip_PnLevel) {
        SetStyleBit(level->FontStyle, *bit, Value != 0);
        return true;
    }
    switch (Action) {
    case rtf_ip_LevelStartAt:
        level->StartAt = Value;
        return true;
    case rtf_ip_LevelNfc:
        // decimal, upper and lower roman, upper and lower letter, bullet
        level->ListType = Value == 1    ? 5
                          : Value == 2  ? 4
                          : Value == 3  ? 3
                          : Value == 4  ? 2
                          : Value == 23 ? 6
                                        : 1;
        return true;
    case rtf_ip_LevelJc:
        // Centre and right trade places: the file's 1, centred, is stored as 2 and its 2, right,
        // as 1. Everything else is left, 0.
        level->Alignment = Value == 1 ? 2 : Value == 2 ? 1 : 0;
        return true;
    case rtf_ip_LevelOld:
        level->Old = Value != 0;
        return true;
    case rtf_ip_LevelIndent:
        level->Indent = Value;
        return true;
    case rtf_ip_LevelSpace:
        level->Space = Value;
        return true;
    case rtf_ip_LevelFollow:
        level->Follow = Value;
        return true;
    case rtf_ip_LevelLegal:
        level->Legal = Value != 0;
        return true;
    case rtf_ip_LevelNoRestart:
        level->NoRestart = Value != 0;
        return true;
    case rtf_ip_FontSize:
        level->FontSize = HalfPointsToPoints(Value);
        level->SizeGiven = true;
        return true;
    case rtf_ip_Color:
        level->ColorGiven = ColorOf(Value, level->Color) || level->ColorGiven;
        return true;
    case rtf_ip_AssocFont:
        // The associated font only fills a gap: rtf_ip_Font wins whether it comes before or after,
        // and of several associated fonts the first one stays.
        if (level->FontGiven) return true;
        [[fallthrough]];
    case rtf_ip_Font:
        level->FontIndex = fonts_.IndexOfNumber(Value, state_.DefFontNumber);
        level->FontGiven = true;
        return true;
    case rtf_ip_LeftIndent:
        level->LeftIndent = Value;
        return true;
    case rtf_ip_FirstIndent:
        level->FirstIndent = Value;
        return true;
    case rtf_ip_TabPosition:
        level->TabPosition = Value;
        return true;
    default:
        return false;
    }
}

void TRPRTFReader::ApplyCharProperty(int32_t Action, int32_t Value) {
    TRPRTFCharProperties& chars = state_.CharProps;
    if (std::optional<gui::TFontStyle> bit = StyleBitOf(Action)) {
        SetStyleBit(chars.Style, *bit, Value != 0);
        // Without this, a kind set earlier by rtf_ip_UnderlineKind would carry over to a plain
        // underline.
        if (Action == rtf_ip_Underline) chars.UnderlineType = rputNormal;
        return;
    }
    switch (Action) {
    case rtf_ip_UnderlineKind:
        SetStyleBit(chars.Style, gui::fsUnderline, Value != 0);
        // Zero switches the style bit off and leaves the kind alone. A value beyond the last known
        // kind still underlines, with the kind set before.
        if (Value > 0 && Value <= rputThickDashDotDotted)
            chars.UnderlineType = static_cast<TRPUnderlineType>(Value);
        break;
    case rtf_ip_UnderlineColor:
        ColorOf(Value, chars.UnderlineColor);
        break;
    case rtf_ip_CharScale:
        chars.CharScale = Value;
        break;
    case rtf_ip_CharSpacing:
        chars.CharSpacing = Value;
        break;
    case rtf_ip_Language:
        chars.Language = Value;
        break;
    case rtf_ip_Up:
        chars.VShift = Value;
        break;
    case rtf_ip_Down:
        // Up and down share one field with positive values upwards, so down 6 stores -6 and the
        // later of the two keywords wins.
        chars.VShift = -Value;
        break;
    case rtf_ip_SubSuper:
        chars.SubSuperScript = static_cast<TRPSubSuperScriptType>(Value);
        break;
    case rtf_ip_Caps:
        chars.AllCaps = Value != 0;
        break;
    case rtf_ip_FontSize:
        chars.Size = HalfPointsToPoints(Value);
        break;
    case rtf_ip_Color:
        ColorOf(Value, chars.Color);
        break;
    case rtf_ip_CharBackColor:
        // The local variable keeps BackColor unchanged when the number gives no colour.
        if (gui::TColor color; ColorOf(Value, color)) chars.BackColor = BackgroundOf(color);
        break;
    case rtf_ip_Highlight:
        // With fixed colours, 0 clears the background through clNone. In the colour table mode the
        // number is looked up like any other colour, and in any other mode the keyword does
        // nothing.
        if (ConvertHighlight == rtf_hl_FixedColors)
            chars.BackColor = FixedHighlight(Value);
        else if (gui::TColor color; ConvertHighlight == rtf_hl_ColorTable && ColorOf(Value, color))
            chars.BackColor = BackgroundOf(color);
        break;
    case rtf_ip_Hidden:
        SetHidden(Value != 0);
        break;
    case rtf_ip_Font:
        chars.FontIndex = fonts_.IndexOfNumber(Value, state_.DefFontNumber);
        break;
    case rtf_ip_Plain:
        // The default font's number usually comes before the font table, so its index is looked up
        // at the first reset that needs it. A negative index means not yet found; once found, it
        // is kept, since closing a group does not touch it.
        if (state_.DefFontIndex < 0)
            state_.DefFontIndex = fonts_.IndexOfNumber(state_.DefFontNumber, state_.DefFontNumber);
        chars.Reset(state_.DefLanguage, state_.DefFontIndex);
        break;
    case rtf_ip_DefFont:
        // The number is not restored when a group closes, so a change made inside another
        // destination would outlast its group.
        if (state_.Destination == rtf_ds_Normal) state_.DefFontNumber = Value;
        break;
    case rtf_ip_DefLanguage:
        // The current text keeps its language; the new default reaches it with the next
        // rtf_ip_Plain. Closing the group brings the old default back.
        state_.DefLanguage = Value;
        break;
    }
}

} // namespace richtext
