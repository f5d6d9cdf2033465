// The item base class: paragraph flags, the base behaviour of every
// operation, the common RPF header and extra property lines, and the
// item-type registry.
#include "richtext/model/RPItem.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPMarker.h"

#include <mutex>
#include <vector>

namespace richtext {

// ---- extra property names ----

namespace {
// Gives items their shared default behaviour and turns style numbers into item objects. Most
// operations here do nothing or return a neutral value, so an item class overrides just what it
// needs. In RPF an item is a header line followed by name=value lines; the tables below supply the
// names for both writing and reading. New items come from a style number or from a copied item,
// and both ways pass through RPCreateItemOfClass, which calls Created before the caller fills in
// the fields. The registry of further item types is shared by all documents and guarded by a
// mutex.
constexpr std::string_view kIntNames[] = {
    "",           "vshift",    "vshiftabs",       "width",   "height",    "transparent",
    "tmode",      "tcolor",    "minheightonpage", "spacing", "resizable", "unremovable",
    "nohtmlsize", "ainterval", "visible"};
constexpr std::string_view kStrNames[] = {"", "hint", "alt", "filename"};
} // namespace

// The enum value is the index into the table, with no range check. A new property needs its name
// at the matching position, or files would be written and read under the wrong name.
std::string_view RPExtraIntPropertyName(TRPExtraItemProperty Code) {
    return kIntNames[Code];
}

std::string_view RPExtraStrPropertyName(TRPExtraItemStrProperty Code) {
    return kStrNames[Code];
}

void RPFWriteExtraIntProperty(rtl::TStream& Stream, TRPExtraItemProperty Code, int32_t Value) {
    RPFWriteLine(Stream, std::string(RPExtraIntPropertyName(Code)) + "=" + rtl::IntToStr(Value));
}

// The value is encoded because a raw line break in it would split the property over two lines and
// upset the line count given in the header.
void RPFWriteExtraStrProperty(rtl::TStream& Stream, TRPExtraItemStrProperty Code,
                              std::string_view Value) {
    RPFWriteLine(Stream,
                 std::string(RPExtraStrPropertyName(Code)) + "=" + RPFEncodeLineBreaks(Value));
}

// ---- the base class ----

RTL_DEFINE_CLASS(TCustomRPItemInfo, rtl::TPersistent);

TCustomRPItemInfo::~TCustomRPItemInfo() {
    // A checkpoint in a document's chain is freed by the document; a copy
    // carried before the item was added belongs to the item.
    if (Checkpoint && Checkpoint->ItemInfo != this) delete Checkpoint;
}

// JumpIndex counts from the document's own first jump number: with a first number of 10 and an
// index of 2, jump 12 is fired. Data that is not formatted has no jumps to fire, so the call does
// nothing.
void TCustomRPItemInfo::JumpFrom(TCustomRPData& RPData) const {
    if (auto* formatted = dynamic_cast<IRPFormattedData*>(&RPData))
        formatted->DoJump(formatted->GetFirstJumpNo() + JumpIndex);
}

void TCustomRPItemInfo::JumpFromStyledItem(TCustomRPData& RPData) const {
    TRPStyle* style = RPData.GetRPStyle();
    if (style && GetStyleBoolProperty(isqJump, *style)) JumpFrom(RPData);
}

// Same-as-previous, line break and page break exclude one another. Each of the three setters
// clears the other two flags when it turns its own on, and touches only its own when turning it
// off.
void TCustomRPItemInfo::SetContinuesPrevItem(bool Value) {
    if (Value)
        ItemOptions = (ItemOptions & ~(rpioPageBreakBefore | rpioBR)) | rpioSameAsPrev;
    else
        ItemOptions &= ~rpioSameAsPrev;
}

// An item that occupies a whole line can't carry the line break flag: asking for it takes the
// other branch and clears the flag instead.
void TCustomRPItemInfo::SetBR(bool Value) {
    if (Value && !GetBoolProperty(iqOccupiesLine))
        ItemOptions = (ItemOptions & ~rpioSameAsPrev) | rpioBR;
    else
        ItemOptions &= ~rpioBR;
}

void TCustomRPItemInfo::SetPageBreakBefore(bool Value) {
    if (Value)
        ItemOptions = (ItemOptions & ~(rpioSameAsPrev | rpioBR)) | rpioPageBreakBefore;
    else
        ItemOptions &= ~rpioPageBreakBefore;
}

// A text item may defer to its paragraph's default style. A negative default there falls back to
// style 0, so the placeholder number isn't returned from that branch. ParaNo must be a valid
// paragraph style index in that case.
int32_t TCustomRPItemInfo::GetEffectiveStyleNo(const TRPStyle& RPStyle) const {
    if (StyleNo != rpsDefStyleNo) return StyleNo;
    int32_t def = RPStyle.GetParaStyles().GetItem(ParaNo)->DefStyleNo;
    return def < 0 ? 0 : def;
}

int32_t TCustomRPItemInfo::GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas*,
                                       TCustomRPData*) {
    // The width is 20 screen pixels, converted to device units when a device is given.
    return Sad ? RPScreenToDeviceX(20, *Sad) : 20;
}

bool TCustomRPItemInfo::GetBoolProperty(TRPItemQuery Query) const {
    // The comparison relies on the order of the enum: a query added after iqFollowsTextStyle is
    // answered with true by default, one added before it with false.
    return Query == iqValid || Query == iqReadsBodyLines || Query >= iqFollowsTextStyle;
}

bool TCustomRPItemInfo::GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle&) const {
    return Query == isqPrintAsBitmap;
}

void TCustomRPItemInfo::PaintFullWidth(int32_t, int32_t, int32_t, gui::TCanvas&, TRPItemDrawStates,
                                       TRPStyle&, IRPFormattedData*) {}

void TCustomRPItemInfo::Paint(int32_t, int32_t, gui::TCanvas&, TRPItemDrawStates, TRPStyle&,
                              TRPDrawLineInfo*) {}

bool TCustomRPItemInfo::PrintToBitmap(gui::TBitmap&, bool, TCustomRPData*, TRPDrawLineInfo*,
                                      int32_t, TRPColorMode) {
    return false;
}

void TCustomRPItemInfo::Print(gui::TCanvas&, int32_t, int32_t, int32_t, bool,
                              const TRPScreenDeviceInfo&, TCustomRPData*, TRPDrawLineInfo*, int32_t,
                              TRPColorMode) {}

std::unique_ptr<TRPDrawLineInfo>
TCustomRPItemInfo::CreatePrintingDrawItem(TCustomRPData*, const TRPScreenDeviceInfo&) {
    return std::make_unique<TRPDrawLineInfo>();
}

void TCustomRPItemInfo::BeforeInsert(TCustomRPData* RPData, std::string& Text, bool) {
    if (RPData) RPData->DoItemAction(rpiaInserting, this, Text, RPData);
}

void TCustomRPItemInfo::AfterInsert(TCustomRPData* RPData, int32_t) {
    if (!RPData) return;
    // The animator is brought up to date before the inserted action is reported, so a handler sees
    // the item with that step done.
    UpdateAnimator(RPData);
    std::string empty;
    RPData->DoItemAction(rpiaInserted, this, empty, RPData);
}

void TCustomRPItemInfo::AdjustToDocWidth(int32_t, TRPDrawLineInfo&, int32_t& Descent,
                                         int32_t& HShift, const TRPScreenDeviceInfo*,
                                         TCustomRPData*, gui::TCanvas*, bool, bool, bool) {
    Descent = 1;
    HShift = 0;
}

// ---- RPF ----

std::string TCustomRPItemInfo::SaveRPFHeaderFields(TCustomRPData*) const {
    return {};
}

// Must agree with the number of lines SaveRPFExtraProperties writes; an override of one needs a
// matching override of the other.
int32_t TCustomRPItemInfo::GetRPFExtraPropertyCount() const {
    return Hint.empty() ? 0 : 1;
}

void TCustomRPItemInfo::SaveRPFExtraProperties(rtl::TStream& Stream) const {
    if (!Hint.empty()) RPFWriteExtraStrProperty(Stream, rpespHint, Hint);
}

bool TCustomRPItemInfo::ReadRPFHeaderFields(std::string_view, TCustomRPData*) {
    return true;
}

// Takes every body line as an extra property and leaves Name and BinaryNext as the caller set
// them.
bool TCustomRPItemInfo::ReadRPFLine(std::string_view Line, TCustomRPData*, int32_t, int32_t,
                                    int32_t, std::string&, bool&) {
    ReadRPFExtraProperty(Line);
    return true;
}

void TCustomRPItemInfo::SaveRPF(rtl::TStream&, TCustomRPData&, int32_t, int32_t, const std::string&,
                                bool) {}

// Splits at the first '=', so a value may contain more of them; a line without one is ignored. For
// "width=120" the name is found at index 3 of kIntNames, and SetExtraIntProperty gets code 3 and
// the value 120. A value that is not a number is read as 0. Names in neither table go to
// SetExtraCustomProperty.
void TCustomRPItemInfo::ReadRPFExtraProperty(std::string_view Line) {
    size_t eq = Line.find('=');
    if (eq == std::string_view::npos) return;
    std::string name(Line.substr(0, eq));
    std::string value(Line.substr(eq + 1));
    for (int code = rpeipVShift; code <= rpeipVisible; ++code)
        if (name == kIntNames[code]) {
            SetExtraIntProperty(static_cast<TRPExtraItemProperty>(code),
                                rtl::StrToIntDef(value, 0));
            return;
        }
    for (int code = rpespHint; code <= rpespImageFileName; ++code)
        if (name == kStrNames[code]) {
            SetExtraStrProperty(static_cast<TRPExtraItemStrProperty>(code),
                                RPFDecodeLineBreaks(value));
            return;
        }
    SetExtraCustomProperty(name, value);
}

// Writes one line in fixed order: style, line count, paragraph, options, body mode, tag, then the
// fields of the item class. Without a style sheet, style 0 with one line, paragraph 3, no options
// and body mode 0 starts "0 1 3 0 0 ". LineCount has to match what the caller writes next.
void TCustomRPItemInfo::WriteRPFHeader(rtl::TStream& Stream, TCustomRPData& RPData,
                                       int32_t LineCount, int32_t ParaNo, bool ForceSameAsPrev,
                                       int32_t BodyMode) const {
    uint8_t options = ItemOptions & rpioStored;
    // Only the written values change, not the item: the paragraph becomes -1 and the break flags
    // give way to same-as-previous, as in SetContinuesPrevItem.
    if (ForceSameAsPrev) {
        ParaNo = -1;
        options = (options & ~(rpioPageBreakBefore | rpioBR)) | rpioSameAsPrev;
    }
    const TRPStyle* style = RPData.GetRPStyle();
    std::string para =
        style
            ? RPFParaStyleToText(*style, RPData.GetRPFOptions().Contains(rpfoUseStyleNames), ParaNo)
            : rtl::IntToStr(ParaNo);
    RPFWriteLine(Stream, rtl::IntToStr(StyleNo) + " " + rtl::IntToStr(LineCount) + " " + para +
                             " " + rtl::IntToStr(options) + " " + rtl::IntToStr(BodyMode) + " " +
                             RPFTagToText(RPData.TagsArePChars(), Tag) + " " +
                             SaveRPFHeaderFields(&RPData));
}

// ---- other forms ----

void TCustomRPItemInfo::SaveToHTML(rtl::TStream&, TCustomRPData&, int32_t, const std::string&,
                                   const std::string&, int32_t&, gui::TColor, TRPSaveOptions, bool,
                                   TRPHTMLBulletInfos&) {}

std::string TCustomRPItemInfo::AsText(int32_t, TCustomRPData*, bool) {
    return {};
}

void TCustomRPItemInfo::SaveRTF(rtl::TStream&, TCustomRPData&, int32_t, int32_t,
                                const TRPColorList&, TRPRTFFontTable&, TRPIntegerList&,
                                TRPIntegerList&, double) {}

void TCustomRPItemInfo::FillRTFTables(TRPColorList&, TRPIntegerList&, TCustomRPData&) {}

// ---- life in a document ----

void TCustomRPItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    // An item of another class keeps its own StyleNo, since a negative number also selects the
    // class when the item is created again. Tag and checkpoint are not assigned here;
    // RPCreateItemCopy handles them.
    if (Source.ClassType() == ClassType()) StyleNo = Source.StyleNo;
    ParaNo = Source.ParaNo;
    ItemOptions = Source.ItemOptions;
    Hint = Source.Hint;
}

void TCustomRPItemInfo::DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData, TRPUndoInfo*) {
    // An item number outside the document gives an empty text instead of an invalid lookup.
    std::string text = ItemNo >= 0 && ItemNo < RPData.GetItemCount() ? RPData.GetRawItemText(ItemNo)
                                                                     : std::string();
    RPData.DoItemAction(rpiaMovingToUndoList, this, text, &RPData);
    wordMarks_.reset();
}

bool TCustomRPItemInfo::MouseMove(uint32_t, int32_t, int32_t, int32_t ItemNo,
                                  TCustomRPData& RPData) {
    if (!RPData.GetOptions().Contains(rpoShowItemHints)) return false;
    std::string hint;
    // The hint is requested from the root data, but shown through the data the item lies in, if
    // that is formatted.
    RPData.GetRealRootData()->DoItemHint(RPData, ItemNo, hint, {});
    if (auto* formatted = dynamic_cast<IRPFormattedData*>(&RPData)) formatted->SetControlHint(hint);
    return false;
}

void TCustomRPItemInfo::ConvertTextStyles(TCustomRPData&, int32_t UserData) {
    ApplyConversionToSubDocs(UserData, false, RPTextStylesConversion);
}

TCustomRPData* TCustomRPItemInfo::GetSubRPData(std::unique_ptr<TRPStoreSubRPData>& Store,
                                               TRPSubDataPosition) {
    Store.reset();
    return nullptr;
}

// ---- styles ----

void TCustomRPItemInfo::FlagUsedStyles(TRPDeleteUnusedStylesData& Data) {
    // Marks this item's paragraph style in the table that UpdateStyles later reads for the new
    // number, so marking must be finished for the items before any is renumbered.
    TRPDeleteUnusedStylesData::Mark(Data.ParaStylesInUse, ParaNo);
}

void TCustomRPItemInfo::UpdateStyles(const TRPDeleteUnusedStylesData& Data) {
    if (Data.PurgeParaStyles)
        ParaNo = TRPDeleteUnusedStylesData::Renumbered(Data.ParaStylesInUse, ParaNo);
}

// ---- extra properties ----

bool TCustomRPItemInfo::SetExtraStrProperty(TRPExtraItemStrProperty Code,
                                            const std::string& Value) {
    // False tells the caller that the code is not handled here; only the hint is kept at this
    // level.
    if (Code != rpespHint) return false;
    Hint = Value;
    return true;
}

bool TCustomRPItemInfo::GetExtraStrProperty(TRPExtraItemStrProperty Code,
                                            std::string& Value) const {
    if (Code != rpespHint) return false;
    Value = Hint;
    return true;
}

// ---- the registry ----

rtl::TPersistentClass RPTextItemClass = TRPTextItemInfo::StaticClass();

namespace {
struct Registry {
    std::mutex lock;
    std::vector<std::pair<int32_t, rtl::TPersistentClass>> entries;
};
Registry& TheRegistry() {
    // Built on first use, so a registration made during static initialization of another source
    // file finds it ready.
    static Registry registry;
    return registry;
}
} // namespace

void RPRegisterItemClass(int32_t StyleNo, rtl::TPersistentClass ItemClass) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    const char* const error =
        "Can't register RichPane item type - this StyleNo is already registered";
    // Numbers from -9 up are kept for text styles and built-in items; -10 is the first one
    // accepted.
    if (StyleNo >= -9) throw ERichPaneError(error);
    for (auto& [no, cls] : r.entries)
        if (no == StyleNo) {
            // Registering the same pair again is harmless, while a second class for a taken number
            // throws.
            if (cls == ItemClass) return;
            throw ERichPaneError(error);
        }
    r.entries.emplace_back(StyleNo, ItemClass);
}

std::unique_ptr<TCustomRPItemInfo> RPCreateItemOfClass(rtl::TPersistentClass ItemClass,
                                                       TCustomRPData* RPData) {
    std::unique_ptr<rtl::TPersistent> object = rtl::CreateObject(ItemClass);
    auto* item = dynamic_cast<TCustomRPItemInfo*>(object.get());
    if (!item) return nullptr;
    // Ownership moves to the typed pointer only after the cast succeeded; an object of a foreign
    // class is still held by the first pointer and destroyed on return.
    object.release();
    std::unique_ptr<TCustomRPItemInfo> result(item);
    result->Created(RPData);
    return result;
}

namespace {
rtl::TPersistentClass BuiltInClass(int32_t StyleNo) {
    switch (StyleNo) {
    case rpsBreak:
        return TRPBreakItemInfo::StaticClass();
    case rpsPicture:
        return TRPGraphicItemInfo::StaticClass();
    case rpsHotspot:
        return TRPHotspotItemInfo::StaticClass();
    case rpsComponent:
        return TRPControlItemInfo::StaticClass();
    case rpsBullet:
        return TRPBulletItemInfo::StaticClass();
    case rpsHotPicture:
        return TRPHotGraphicItemInfo::StaticClass();
    case rpsListMarker:
        return TRPMarkerItemInfo::StaticClass();
    case rpsTab:
        return TRPTabItemInfo::StaticClass();
    default:
        return nullptr;
    }
}
} // namespace

// Style 5 gives an item of RPTextItemClass with StyleNo 5; a negative number is looked up among
// the built-in classes first, then, below -9, in the registry. An unknown number gives null, which
// callers must expect.
std::unique_ptr<TCustomRPItemInfo> RPCreateItemByStyleNo(TCustomRPData* RPData, int32_t StyleNo) {
    rtl::TPersistentClass cls = nullptr;
    if (StyleNo >= 0) {
        cls = RPTextItemClass;
    } else if (!(cls = BuiltInClass(StyleNo)) && StyleNo < -9) {
        Registry& r = TheRegistry();
        // The lock ends with this block, before the item is built, so item constructors run
        // without holding the mutex.
        std::lock_guard guard(r.lock);
        for (auto& [no, c] : r.entries)
            if (no == StyleNo) {
                cls = c;
                break;
            }
    }
    if (!cls) return nullptr;
    std::unique_ptr<TCustomRPItemInfo> item = RPCreateItemOfClass(cls, RPData);
    // Replaces the number set by the constructor, which can't know the text style or registered
    // number asked for.
    if (item) item->StyleNo = StyleNo;
    return item;
}

std::unique_ptr<TCustomRPItemInfo> RPCreateItemCopy(const TCustomRPItemInfo& Source,
                                                    TCustomRPData* RPData, bool CopyCheckpoint) {
    std::unique_ptr<TCustomRPItemInfo> item = RPCreateItemOfClass(Source.ClassType(), RPData);
    if (!item) return nullptr;
    item->StyleNo = Source.StyleNo;
    item->AssignProperties(Source);
    const bool tagsAreText = RPData && RPData->TagsArePChars();
    // Checkpoint is a raw pointer, hence the release; from here the destructor's ownership rule
    // applies to the copy.
    if (CopyCheckpoint && Source.Checkpoint)
        item->Checkpoint = TRPCPInfo::CreateCopy(*Source.Checkpoint, tagsAreText).release();
    // Without a document nothing says which kind of tag is in use: both go.
    item->Tag = RPData ? RPCopyTag(Source.Tag, tagsAreText) : Source.Tag;
    return item;
}

} // namespace richtext
