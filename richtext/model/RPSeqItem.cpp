// Numbered sequences: the sequence list, the counting of every name, the
// number texts shared with list markers, and the RTF and RPF forms.
#include "richtext/model/RPSeqItem.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPFuncs.h"

#include <algorithm>

namespace richtext {

// ---- the item ----

RTL_DEFINE_CLASS(TRPSeqItemInfo, TRPLabelItemInfo);

namespace {
// Registers the class during static initialisation, through the comma expression; the variable
// exists only to run that call, hence maybe_unused.
[[maybe_unused]] const bool registered =
    (RPRegisterItemClass(rpsSequence, TRPSeqItemInfo::StaticClass()), true);
}

// Sets up the item without numbering it: Counter and Text get their values once the item is in a
// sequence list and RPRenumberSequence reaches it. StartFrom is stored even when Reset is false,
// but counting then ignores it.
std::unique_ptr<TRPSeqItemInfo>
TRPSeqItemInfo::CreateWith(TCustomRPData* RPData, const std::string& SeqName, TRPSeqType NumberType,
                           int32_t TextStyleNo, int32_t StartFrom, bool Reset) {
    auto item = std::make_unique<TRPSeqItemInfo>();
    item->Created(RPData);
    item->SeqName = SeqName.empty() ? "trichpane" : SeqName;
    item->SetNumberType(NumberType);
    item->TextStyleNo = TextStyleNo;
    item->StartFrom = StartFrom;
    item->Reset = Reset;
    return item;
}

// Gives the bare number text, before any format string. A type outside the five cases gives an
// empty string.
std::string RPNumberText(int32_t N, TRPSeqType SeqType) {
    switch (SeqType) {
    case rpseqDecimal:
        return rtl::IntToStr(N);
    case rpseqLowerAlpha:
        return rtl::LowerCase(RPIntToAlpha(N));
    case rpseqUpperAlpha:
        return RPIntToAlpha(N);
    case rpseqLowerRoman:
        // Ordinary Roman numerals end at 3999, so 4000 is shown as "4000" in both Roman types.
        return N > 3999 ? rtl::IntToStr(N) : rtl::LowerCase(RPIntToRoman(N));
    case rpseqUpperRoman:
        return N > 3999 ? rtl::IntToStr(N) : RPIntToRoman(N);
    }
    return {};
}

// Adds in unsigned arithmetic because signed overflow is undefined in C++: 2147483647 plus 1 wraps
// to -2147483648 instead.
int32_t RPAddToCounter(int32_t Counter, int32_t Add) {
    return static_cast<int32_t>(static_cast<uint32_t>(Counter) + static_cast<uint32_t>(Add));
}

std::string TRPSeqItemInfo::GetNumberText(int32_t N) const {
    const std::string text = RPNumberText(N, GetNumberType());
    if (FormatString.empty()) return text;
    // A format that does not fit shows the number alone.
    return RPFormatTexts(FormatString, {text}).value_or(text);
}

// Must follow each change of Counter, as Text is stored and not worked out on demand. Clearing
// Measured marks the size taken from the old text as out of date.
void TRPSeqItemInfo::UpdateText() {
    Text = GetNumberText(Counter);
    Measured = false;
}

// The -1 for a null list lets a caller add 1 and get position 0.
int32_t TRPSeqItemInfo::GetIndexInList(const TRPSeqList* List) {
    return List ? List->IndexOf(this) : -1;
}

// Counter is left out, because it follows from the item's place in its own document's list. A
// source of another class passes on only what the inherited method takes from it.
void TRPSeqItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    if (auto* s = dynamic_cast<const TRPSeqItemInfo*>(&Source)) {
        SetNumberType(s->GetNumberType());
        StartFrom = s->StartFrom;
        Reset = s->Reset;
        SeqName = s->SeqName;
        FormatString = s->FormatString;
    }
    TRPLabelItemInfo::AssignProperties(Source);
}

void TRPSeqItemInfo::ReattachToDocument(int32_t ItemNo, TCustomRPData& AData) {
    TRPLabelItemInfo::ReattachToDocument(ItemNo, AData);
    AData.AddSeqToList(ItemNo);
}

// Mirrors ReattachToDocument: the item leaves the sequence list, so later items of its name no
// longer count on from it.
void TRPSeqItemInfo::DetachFromDocument(int32_t ItemNo, TCustomRPData& AData,
                                        TRPUndoInfo* UndoInfo) {
    TRPLabelItemInfo::DetachFromDocument(ItemNo, AData, UndoInfo);
    AData.RemoveSeqFromList(*this, false);
}

// ---- RTF ----

std::string RPSeqFieldName(std::string_view SeqName) {
    // A plain name such as Figure is written bare. An empty name takes the quoted way below, so
    // the SEQ field still has an argument.
    if (!SeqName.empty() && SeqName.find_first_of(" \t\"\\") == std::string_view::npos)
        return RPEscapeRTF(SeqName, false, false);
    // In a field instruction a quoted argument escapes its quotes and
    // backslashes with a backslash; then the whole is escaped for RTF.
    return RPEscapeRTF("\"" + RPPrefixCharsInSet(SeqName, '\\', "\\\"") + "\"", false, false);
}

void TRPSeqItemInfo::SaveRTF(rtl::TStream& Stream, TCustomRPData&, int32_t, int32_t,
                             const TRPColorList&, TRPRTFFontTable&, TRPIntegerList&,
                             TRPIntegerList&, double) {
    // Indexed by TRPSeqType, so the order must match the enum; decimal needs no switch. The four
    // backslashes in the source put two in the stream, which RTF reads as one literal backslash.
    static const char* const kTypeSwitches[] = {"", " \\\\* alphabetic", " \\\\* ALPHABETIC",
                                                " \\\\* roman", " \\\\* ROMAN"};
    const int type = GetNumberType();
    const std::string typeSwitch = type >= 0 && type <= rpseqUpperRoman ? kTypeSwitches[type] : "";
    // With Reset and StartFrom 5 the field gets the switch r 5; without Reset it has none, and the
    // field continues the count.
    const std::string resetSwitch = Reset ? " \\\\r " + rtl::IntToStr(StartFrom) : "";
    RPStreamWrite(Stream, "{\\field{\\*\\fldinst {SEQ " + RPSeqFieldName(SeqName) + typeSwitch +
                              resetSwitch + " \\\\* MERGEFORMAT }}{\\fldrslt {" +
                              RPEscapeRTF(Text, false, false) + "}}}");
}

// ---- RPF ----

void TRPSeqItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& AData, int32_t, int32_t ParaNo,
                             const std::string& Name, bool ForceSameAsPrev) {
    // The 10 are the item's own lines, numbered 0 to 9 in ReadRPFLine: four sequence values, four
    // label lines, the name and the format string. With 2 extra properties the header announces
    // 12. A line added or moved here needs the same change in the count and in the reader.
    WriteRPFHeader(Stream, AData, GetRPFExtraPropertyCount() + 10, ParaNo, ForceSameAsPrev, 0);
    RPFWriteLine(Stream, RPFEncodeLineBreaks(SeqName));
    RPFWriteLine(Stream, rtl::IntToStr(GetNumberType()));
    RPFWriteLine(Stream, Reset ? "1" : "0");
    RPFWriteLine(Stream, rtl::IntToStr(StartFrom));
    SaveRPFLabelLines(Stream);
    RPFWriteLine(Stream, RPFEncodeLineBreaks(Name));
    RPFWriteLine(Stream, RPFEncodeLineBreaks(FormatString));
    SaveRPFExtraProperties(Stream);
}

// LineNo counts from 0 in the order SaveRPF writes. False reports a line that cannot be used, such
// as a number that does not parse.
bool TRPSeqItemInfo::ReadRPFLine(std::string_view Line, TCustomRPData* AData, int32_t LineNo,
                                 int32_t, int32_t, std::string& Name, bool&) {
    int32_t value = 0;
    switch (LineNo) {
    case 0:
        SeqName = RPFDecodeLineBreaks(Line);
        return true;
    case 1:
        // Only the low 7 bits count; there are five number types.
        if (!RPFReadIntegerLine(Line, value) || (value & 0x7F) > rpseqUpperRoman) return false;
        // A stored 131 gives 3, lower-case Roman, as the high bit is masked off; 5 has already
        // been refused above.
        SetNumberType(static_cast<TRPSeqType>(value & 0x7F));
        return true;
    case 2:
        // Anything but "0" counts as set, an empty line included.
        Reset = Line != "0";
        return true;
    case 3:
        return RPFReadIntegerLine(Line, StartFrom);
    case 4:
    case 5:
    case 6:
    case 7:
        return ReadRPFLabelLine(Line, LineNo - 4);
    case 8:
        ReadRPFNameLine(Line, AData, Name);
        return true;
    case 9:
        FormatString = RPFDecodeLineBreaks(Line);
        return true;
    default:
        ReadRPFExtraProperty(Line);
        return true;
    }
}

// ---- numbering ----

void RPRenumberSequence(TRPSeqList& List, int32_t Index) {
    // Recounts the items from Index on that share its name, ignoring case; other names are passed
    // over. Items before Index are taken as correctly numbered, so Index must be the first one
    // affected by a change.
    if (Index < 0 || Index >= List.Count()) return;
    const std::string name = rtl::AnsiLowerCase(List.GetItem(Index)->SeqName);
    auto sameName = [&](int32_t k) { return rtl::AnsiLowerCase(List.GetItem(k)->SeqName) == name; };
    for (int32_t k = Index; k < List.Count(); ++k) {
        if (!sameName(k)) continue;
        TRPSeqItemInfo& item = *List.GetItem(k);
        if (item.Reset) {
            item.Counter = item.StartFrom;
        } else {
            item.Counter = 1;
            // Looks back for the nearest item of the same name, which this loop or an earlier run
            // has numbered. After an item reset to 5 the next one gets 6; with no earlier one the
            // count stays at 1.
            for (int32_t p = k - 1; p >= 0; --p)
                if (sameName(p)) {
                    item.Counter = RPAddToCounter(List.GetItem(p)->Counter, 1);
                    break;
                }
        }
        item.UpdateText();
    }
}

// Places the item right after Prev, or first when there is none. Nothing is counted here: the item
// and those after it keep their old numbers until RPRenumberSequence runs from the new position.
void RPInsertSeqInList(TRPSeqList& List, TRPSeqItemInfo& Item, TRPSeqItemInfo* Prev) {
    List.Insert(Prev ? Prev->GetIndexInList(&List) + 1 : 0, &Item);
}

} // namespace richtext
