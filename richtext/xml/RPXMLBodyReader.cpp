// Reading body elements into a document. Every number a body gives is
// checked before use: style numbers go through the style maps and must
// name a style of the sheet (else the defaults apply, themselves checked),
// picture sizes stay within what a picture may hold, and a page break
// waits for the next item that is actually inserted.
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"
#include "richtext/xml/RPXMLBody.h"
#include "richtext/xml/RPXMLEncoding.h"
#include "richtext/xml/RPXMLTable.h"
#include "richtext/xml/RPXMLValues.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

namespace {

// The position of a name here is the number cast to TRPVAlign, so the order must follow that enum:
// "absbottom" is found at 3 and becomes TRPVAlign(3).
const char* const kVAlignNames[] = {"baseline", "middle", "abstop", "absbottom", "absmiddle"};
// Ordered like TRPBreakLineStyle, since ReadBreak casts the position found here to it: "3d" gives
// 2.
const char* const kBreakStyleNames[] = {"line", "rectangle", "3d", "dotted", "dashed"};

// Compares without regard to letter case and returns the first match, so of two styles whose names
// differ only in case the lower number wins. It takes the common base of the style collections,
// which lets text, paragraph and list styles share it. The result is a number of the sheet itself
// and must not go through a style map again.
int32_t FindStyleByName(const TCustomRPInfos& styles, const std::string& name) {
    const std::string lower = rtl::LowerCase(name);
    for (int32_t i = 0; i < styles.Count(); ++i)
        if (rtl::LowerCase(styles.GetInfo(i)->StyleName) == lower) return i;
    return -1;
}

// What the shared attributes and the style references of one element say.
struct ItemAttrs {
    int32_t TextStyle = -1; // sheet number found by name, or -1
    // Stays empty when the attribute is absent or is not a number; value_or then puts the default
    // of the body in its place.
    std::optional<int32_t> TextStyleNo;
    int32_t ParaStyle = -1;
    std::optional<int32_t> ParaStyleNo;
    // Tells which form came last, as the later attribute wins. With parastyle="Heading" followed
    // by parastyleno="2" this ends up false and the number counts. If the name comes last but is
    // unknown, a number given earlier still serves.
    bool ParaByName = false;
    bool TextByName = false;
};

// Walks the elements of one body and turns each into an item, a checkpoint or a change of the
// defaults. The Read methods build an item, fill it through ReadAttributes and hand it to Insert,
// which places it and moves the index on. An element that cannot be used returns before Insert and
// leaves the document as it was.
class TBodyReader {
public:
    // RPData and Style are dereferenced here, so both must be set. The reader keeps references
    // only, and changes to the index and the defaults go straight into the caller's context.
    explicit TBodyReader(TRPXMLReadContext& ctx)
        : ctx_(ctx), data_(*ctx.RPData), style_(*ctx.Style) {}

    void Run(const TXMLTag& body) {
        // Applied ahead of the loop so that items standing before the "default" element get its
        // values too. The loop reads such elements again in their place, so a second one changes
        // the defaults for what follows it.
        if (const TXMLTag* d = body.Items.FindTag("default")) ReadDefault(*d);
        // Remembers where this body begins, clamped the way Insert clamps its position, so that
        // FillMarkerParagraphs starts at the first item read here and not at older ones.
        const int32_t first = std::clamp(ctx_.Index, 0, data_.GetItemCount());
        bool pageBreak = false;
        for (int32_t i = 0; i < body.Items.Count(); ++i) {
            const TXMLTag& tag = *body.Items.GetTag(i);
            const std::string name = rtl::LowerCase(tag.Name);
            // Comparing with this count is how the loop learns whether an element really produced
            // an item.
            const int32_t before = data_.GetItemCount();
            if (name == "pagebreak") {
                // Only noted here. For "pagebreak", an unreadable image and then a text, the image
                // adds nothing, the flag stays set and the text gets the break. Several in a row
                // count as one, and one with no item after it is dropped.
                pageBreak = true;
                continue;
            }
            if (name == "text" || name == "utext")
                ReadText(tag);
            else if (name == "check")
                ReadCheck(tag);
            else if (name == "image" || name == "hotimage")
                ReadPicture(tag, name == "hotimage");
            else if (name == "break")
                ReadBreak(tag);
            else if (name == "bullet")
                ReadBullet(tag);
            else if (name == "hotspot")
                ReadHotspot(tag);
            else if (name == "control")
                ReadControl(tag);
            else if (name == "marker")
                ReadMarker(tag);
            else if (name == "tab")
                ReadTab(tag);
            else if (name == "table")
                ReadTable(tag);
            else if (name == "default")
                ReadDefault(tag);
            else if (name != "linebreak" && ctx_.OnUnknownTag) {
                // The handler gets the index by value, so its effect is worked out from the item
                // count: at index 4, a handler that adds two items moves the index to 6. This
                // holds only if it inserts at the index it was given. "linebreak" is passed over
                // without asking the handler.
                ctx_.OnUnknownTag(tag, data_, ctx_.Index);
                ctx_.Index =
                    std::clamp(ctx_.Index + data_.GetItemCount() - before, 0, data_.GetItemCount());
            }
            // A page break belongs to the next item that arrives.
            if (pageBreak && data_.GetItemCount() > before && ctx_.Index > 0) {
                // Insert leaves the index one past the new item, so the item just read stands at
                // Index - 1.
                data_.GetItem(ctx_.Index - 1)->SetPageBreakBefore(true);
                pageBreak = false;
            }
        }
        // Has to wait for the end of the loop: only then is it known whether anything follows a
        // marker in its paragraph.
        FillMarkerParagraphs(first);
    }

private:
    // ---- defaults and style numbers ----

    void ReadDefault(const TXMLTag& tag) {
        // A reference into the context, so the values outlast this call and also reach the table
        // reader, which is given the same context. A number that cannot be read keeps the old
        // value, while an unknown style name gives -1, which the checks at the end turn into 0.
        TRPXMLDefaults& d = ctx_.Defaults;
        for (int32_t i = 0; i < tag.Attributes.Count(); ++i) {
            const TXMLAttr& attr = *tag.Attributes.GetAttr(i);
            const std::string name = rtl::LowerCase(attr.Name);
            const std::string& v = attr.Value;
            if (name == "textstyleno")
                d.StyleNo = RPXMLTextToInt(v).value_or(d.StyleNo);
            else if (name == "parastyleno")
                d.ParaNo = RPXMLTextToInt(v).value_or(d.ParaNo);
            else if (name == "textstyle")
                d.StyleNo = FindStyleByName(style_.GetTextStyles(), v);
            else if (name == "parastyle")
                d.ParaNo = FindStyleByName(style_.GetParaStyles(), v);
            else if (name == "valign") {
                if (int32_t a = RPXMLIndexOf(kVAlignNames, v, true); a >= 0)
                    d.VAlign = TRPVAlign(a);
            } else if (name == "breakwidth") {
                // Clamped before it is narrowed to a byte: 300 becomes 255, where a bare cast
                // would give 44, and -5 becomes 0.
                if (auto w = RPXMLTextToInt(v))
                    d.BreakWidth = static_cast<uint8_t>(std::clamp(*w, 0, 255));
            } else if (name == "breakcolor")
                d.BreakColor = RPXMLStrictColor(v);
        }
        // An unknown style is none of the sheet's: the first one serves.
        if (d.StyleNo < 0 || d.StyleNo >= MapCount(ctx_.TextMap, style_.GetTextStyles().Count()))
            d.StyleNo = 0;
        // With a map, the default is a number of the document and is checked against the length of
        // the map; without one, against the sheet. What the map yields is checked later, in
        // Mapped.
        if (d.ParaNo < 0 || d.ParaNo >= MapCount(ctx_.ParaMap, style_.GetParaStyles().Count()))
            d.ParaNo = 0;
    }

    static int32_t MapCount(const TRPIntegerList* map, int32_t sheetCount) {
        return map ? map->Count() : sheetCount;
    }

    // A style number of the document through its map; -1 when it names none.
    static int32_t Mapped(int32_t no, const TRPIntegerList* map, int32_t sheetCount) {
        // Checks twice, as the document's number and the map's entry can both be out of range.
        // With the map {4, 7} and a sheet of 6 styles, 0 gives 4, 1 gives 7 and so -1, and 2 is
        // outside the map and gives -1.
        if (map) no = no >= 0 && no < map->Count() ? map->GetItem(no) : -1;
        return no >= 0 && no < sheetCount ? no : -1;
    }

    // Tries in turn a known name, the number given or the default, the default alone, and at last
    // style 0. With 3 styles, no map and a default of 1, textstyleno="9" is refused by Mapped and
    // the item gets style 1. The result is used as an index into the sheet, so -1 must not leave
    // this method.
    int32_t TextStyle(const ItemAttrs& a) {
        const int32_t count = style_.GetTextStyles().Count();
        if (a.TextByName && a.TextStyle >= 0) return a.TextStyle;
        const int32_t no =
            Mapped(a.TextStyleNo.value_or(ctx_.Defaults.StyleNo), ctx_.TextMap, count);
        if (no >= 0) return no;
        const int32_t fallback = Mapped(ctx_.Defaults.StyleNo, ctx_.TextMap, count);
        return fallback >= 0 ? fallback : 0;
    }

    // Follows the same order as TextStyle, with the paragraph map and styles. Insert may still
    // replace the result by the paragraph of the item before.
    int32_t ParaStyle(const ItemAttrs& a) {
        const int32_t count = style_.GetParaStyles().Count();
        if (a.ParaByName && a.ParaStyle >= 0) return a.ParaStyle;
        const int32_t no =
            Mapped(a.ParaStyleNo.value_or(ctx_.Defaults.ParaNo), ctx_.ParaMap, count);
        if (no >= 0) return no;
        const int32_t fallback = Mapped(ctx_.Defaults.ParaNo, ctx_.ParaMap, count);
        return fallback >= 0 ? fallback : 0;
    }

    // ---- attributes all items share ----

    // Reads a shared attribute into the item; False for other names.
    bool Shared(const std::string& name, const std::string& v, TCustomRPItemInfo& item,
                ItemAttrs& a) {
        // A tag is either text or number, as TagsAreTexts says. The attribute of the other kind is
        // dropped but still counts as handled, so it does not reach the kind's own handler.
        if (name == "tag") {
            if (ctx_.TagsAreTexts) item.Tag.Text = v;
        } else if (name == "tagnumber") {
            if (!ctx_.TagsAreTexts) item.Tag.Number = RPXMLTextToInt(v).value_or(0);
        } else if (name == "hint") {
            item.Hint = v;
        } else if (name == "br") {
            // The sense is turned round: br="1" means that the item starts a new line and so does
            // not continue the one before.
            if (auto on = RPXMLFlag(v)) item.SetContinuesPrevItem(!*on);
        } else if (name == "newpara") {
            // Turned round as well: newpara="0" sets rpioBR, a new line within the same paragraph.
            // Insert clears the flag again when the item continues the previous one.
            if (auto on = RPXMLFlag(v))
                *on ? item.ItemOptions &= ~rpioBR : item.ItemOptions |= rpioBR;
        } else if (name == "parastyleno") {
            a.ParaStyleNo = RPXMLTextToInt(v);
            a.ParaByName = false;
        } else if (name == "parastyle") {
            a.ParaStyle = FindStyleByName(style_.GetParaStyles(), v);
            a.ParaByName = true;
        } else if (name == "textstyleno" && item.StyleNo >= 0) {
            a.TextStyleNo = RPXMLTextToInt(v);
            a.TextByName = false;
        } else if (name == "textstyle" && item.StyleNo >= 0) {
            a.TextStyle = FindStyleByName(style_.GetTextStyles(), v);
            a.TextByName = true;
        } else if (name == "deleteprotect") {
            // For a text item the attribute is accepted and has no effect, as only non-text items
            // carry the flag.
            if (auto* nonText = dynamic_cast<TRPNonTextItemInfo*>(&item))
                if (auto on = RPXMLFlag(v)) nonText->DeleteProtect = *on;
        } else if (auto* rect = dynamic_cast<TRPRectItemInfo*>(&item)) {
            if (name == "valign") {
                if (int32_t al = RPXMLIndexOf(kVAlignNames, v, true); al >= 0)
                    rect->VAlign = TRPVAlign(al);
            } else if (name == "vshift") {
                rect->VShift = RPXMLTextToLength(v).value_or(rect->VShift);
            } else if (name == "vshiftabs") {
                if (auto on = RPXMLFlag(v)) rect->VShiftAbs = *on;
            } else if (name == "spacing") {
                // A value that cannot be read counts as 1 rather than keeping the old spacing; a
                // negative one becomes 0.
                rect->Spacing = std::clamp(RPXMLTextToInt(v).value_or(1), 0, gui::kMaxGraphicSide);
            } else {
                return false;
            }
        } else {
            return false;
        }
        return true;
    }

    // Reads the attributes: shared ones here, the kind's own through own.
    template <class F>
    void ReadAttributes(const TXMLTag& tag, TCustomRPItemInfo& item, ItemAttrs& a, F own) {
        for (int32_t i = 0; i < tag.Attributes.Count(); ++i) {
            const TXMLAttr& attr = *tag.Attributes.GetAttr(i);
            const std::string name = rtl::LowerCase(attr.Name);
            // Shared goes first, so a name it accepts never reaches own. A kind that wants such a
            // name for itself has to have it refused there.
            if (!Shared(name, attr.Value, item, a)) own(name, attr.Value);
        }
        // Set only after the loop, because the name and the number of a style may come in either
        // order. The text style is left to ReadText, as other kinds keep their StyleNo.
        item.ParaNo = ParaStyle(a);
    }

    std::unique_ptr<TCustomRPItemInfo> Make(int32_t styleNo) {
        std::unique_ptr<TCustomRPItemInfo> item = RPCreateItemByStyleNo(&data_, styleNo);
        if (auto* rect = dynamic_cast<TRPRectItemInfo*>(item.get()))
            rect->VAlign = ctx_.Defaults.VAlign;
        return item;
    }

    // A list item's caret stands after its marker, so no paragraph read
    // here ends with its marker: an empty text in the default style goes on
    // after it.
    void FillMarkerParagraphs(int32_t First) {
        // The bound is read anew on each pass, as every filler moves the index. With a marker at
        // 0, a new paragraph at 1 and the index at 2, the filler goes in at 1, the old paragraph
        // start moves to 2 and the index becomes 3.
        for (int32_t i = First; i < ctx_.Index; ++i) {
            if (data_.GetItemStyle(i) != rpsListMarker) continue;
            // The marker already has something after it in its own paragraph, so nothing is added.
            if (i + 1 < data_.GetItemCount() && !data_.IsParaStart(i + 1)) continue;
            auto empty = Make(0);
            ItemAttrs none;
            empty->StyleNo = TextStyle(none);
            if (style_.GetTextStyles().GetItem(empty->StyleNo)->Unicode)
                empty->ItemOptions |= rpioUnicode;
            // Makes the filler continue the marker's line, which also lets Insert copy the
            // marker's paragraph number to it.
            empty->ItemOptions |= rpioSameAsPrev;
            // Insert works at the shared index, so that is moved behind the marker for one call.
            // It is then restored plus one, because the filler pushed everything after it along.
            const int32_t index = ctx_.Index;
            ctx_.Index = i + 1;
            Insert(std::move(empty), {});
            ctx_.Index = index + 1;
        }
    }

    // ---- the shared insertion ----

    void Insert(std::unique_ptr<TCustomRPItemInfo> item, std::string text) {
        item->ImportedFrom(rplfOther);
        const int32_t index = std::clamp(ctx_.Index, 0, data_.GetItemCount());
        // Null at the start of the document; the item then cannot continue anything and loses
        // rpioSameAsPrev below.
        const TCustomRPItemInfo* prev = index > 0 ? data_.GetItem(index - 1) : nullptr;
        uint8_t& options = item->ItemOptions;
        // The options are settled in this order on purpose. An item after nothing, or after one
        // that fills its line, starts a line; otherwise a continuing item takes over the paragraph
        // of its predecessor. Only what still continues then loses rpioBR and the page break,
        // which make sense only at the start of a line.
        if (!prev || prev->GetBoolProperty(iqOccupiesLine))
            options &= ~rpioSameAsPrev;
        else if (options & rpioSameAsPrev)
            item->ParaNo = prev->ParaNo;
        if (item->GetBoolProperty(iqOccupiesLine)) options &= ~(rpioSameAsPrev | rpioBR);
        if (options & rpioSameAsPrev) options &= ~(rpioBR | rpioPageBreakBefore);
        // Comes after the paragraph may have been copied from the previous item, so that the
        // copied number is checked too.
        if (item->ParaNo < 0 || item->ParaNo >= style_.GetParaStyles().Count()) item->ParaNo = 0;
        item->UpdatePaletteInfo(data_.GetDoInPaletteMode(), false, data_.GetPaletteHandle(),
                                data_.GetLogicalPalette());
        // Taken before the move, after which item is empty. AfterLoading needs the item to be in
        // the document already, so this relies on InsertItemAt keeping the same object.
        TCustomRPItemInfo& inserted = *item;
        data_.InsertItemAt(index, std::move(text), std::move(item));
        inserted.AfterLoading(rplfOther);
        ctx_.Index = index + 1;
    }

    // ---- the elements ----

    void ReadText(const TXMLTag& tag) {
        auto item = Make(0);
        ItemAttrs a;
        ReadAttributes(tag, *item, a, [](const std::string&, const std::string&) {});
        item->StyleNo = TextStyle(a);
        // The text takes the form of its style, whatever the element said
        // ("text" and "utext" alike, in any letter case). The bytes of an
        // 8-bit "text" are in the code page of the style; those of a
        // "utext" in the body's encoding.
        const int32_t codePage = data_.GetStyleCodePage(item->StyleNo);
        const bool styleBytes = !rtl::SameText(tag.Name, "utext");
        std::string text;
        // The bytes and rpioUnicode must agree: a Unicode style gets raw wide text and the flag,
        // another style gets bytes in its own code page. Each of the two elements can meet either
        // kind of style, hence the four conversions.
        if (style_.GetTextStyles().GetItem(item->StyleNo)->Unicode) {
            text = styleBytes ? RPAnsiToUnicode(codePage, tag.GetCodePageValue(codePage))
                              : RPWideStringToRaw(tag.GetWideValue());
            item->ItemOptions |= rpioUnicode;
        } else {
            text = styleBytes ? tag.GetCodePageValue(codePage)
                              : RPXMLUTF8ToCodePage(tag.GetUTF8Value(), codePage);
        }
        Insert(std::move(item), std::move(text));
    }

    void ReadCheck(const TXMLTag& tag) {
        // A checkpoint before every item has nothing to belong to.
        if (ctx_.Index <= 0 || ctx_.Index > data_.GetItemCount()) return;
        TRPTag value;
        // Only the exact value "0" turns this off; any other text leaves it on.
        bool raise = true;
        for (int32_t i = 0; i < tag.Attributes.Count(); ++i) {
            const TXMLAttr& attr = *tag.Attributes.GetAttr(i);
            const std::string name = rtl::LowerCase(attr.Name);
            if (name == "tag" && ctx_.TagsAreTexts)
                value.Text = attr.Value;
            else if (name == "tagnumber" && !ctx_.TagsAreTexts)
                value.Number = RPXMLTextToInt(attr.Value).value_or(0);
            else if (name == "vis")
                raise = attr.Value != "0";
        }
        const std::string name = Name(tag);
        // A checkpoint belongs to the item before the insertion point. A second "check" there
        // changes the existing one instead of adding another.
        const int32_t itemNo = ctx_.Index - 1;
        if (data_.GetItemCheckpoint(itemNo))
            data_.SetCheckpointProps(itemNo, value, name, raise);
        else
            data_.CreateCheckpoint(itemNo, value, name, raise);
    }

    // The name of a non-text item is the content of its element, read in the default code page of
    // the sheet rather than that of a text style.
    std::string Name(const TXMLTag& tag) { return tag.GetCodePageValue(style_.DefCodePage); }

    static int32_t PictureSide(const std::string& v, int32_t old) {
        return std::clamp(RPXMLTextToInt(v).value_or(old), 0, gui::kMaxGraphicSide);
    }

    void ReadPicture(const TXMLTag& tag, bool hot) {
        // The item is made without its picture, because the attributes that describe the picture
        // may come in any order. It is dropped again if no picture can be read.
        std::unique_ptr<TRPGraphicItemInfo> shell =
            hot ? std::unique_ptr<TRPGraphicItemInfo>(
                      TRPHotGraphicItemInfo::CreateWith(&data_, nullptr, ctx_.Defaults.VAlign))
                : TRPGraphicItemInfo::CreateWith(&data_, nullptr, ctx_.Defaults.VAlign);
        ItemAttrs a;
        std::string className, hex, file;
        bool transparent = false, fixed = false;
        gui::TColor transparentColor = 0;
        ReadAttributes(tag, *shell, a, [&](const std::string& name, const std::string& v) {
            if (name == "class")
                className = v;
            else if (name == "img")
                hex = v;
            else if (name == "imgsource")
                file = v;
            else if (name == "width")
                shell->ImageWidth = PictureSide(v, shell->ImageWidth);
            else if (name == "height")
                shell->ImageHeight = PictureSide(v, shell->ImageHeight);
            else if (name == "resizable")
                shell->Resizable = RPXMLStrictInt(v) != 0;
            else if (name == "interval")
                shell->Interval = std::max(RPXMLStrictInt(v), 0);
            else if (name == "transparent")
                transparent = RPXMLFlag(v).value_or(transparent);
            else if (name == "transparentmode")
                fixed = rtl::LowerCase(v) == "fixed";
            else if (name == "transparentcolor")
                transparentColor = RPXMLStrictColor(v);
            else if (name == "alt")
                shell->Alt = v;
            else if (name == "imagefilename")
                shell->ImageFileName = v;
            else if (name == "minheighonpage")
                shell->MinHeightOnPage = PictureSide(v, 0);
            else if (name == "htmlimagesize") {
                if (auto on = RPXMLFlag(v)) shell->NoHTMLImageSize = !*on;
            }
        });
        std::unique_ptr<gui::TGraphic> graphic;
        // A file name takes precedence over embedded data, and a file that cannot be read does not
        // fall back to "img". Embedded data needs a class name to be decoded.
        if (!file.empty())
            graphic = RPXMLReadPictureFile(ctx_.Files, file, className);
        else if (!className.empty())
            graphic = RPXMLGraphicFromHex(ctx_.Files, className, hex);
        if (!graphic) return; // no picture, or one that cannot be read: skipped
        // Transparency applies to bitmaps only and waits until the picture exists. The colour is
        // used in fixed mode alone; in automatic mode the value read is ignored.
        if (auto* bitmap = dynamic_cast<gui::TBitmap*>(graphic.get())) {
            bitmap->SetTransparent(transparent);
            bitmap->SetTransparentMode(fixed ? gui::tmFixed : gui::tmAuto);
            if (fixed) bitmap->SetTransparentColor(transparentColor);
        }
        shell->Image = std::move(graphic);
        Insert(std::move(shell), Name(tag));
    }

    void ReadBreak(const TXMLTag& tag) {
        auto item = TRPBreakItemInfo::CreateWith(&data_, ctx_.Defaults.BreakWidth, blsSolid,
                                                 ctx_.Defaults.BreakColor);
        ItemAttrs a;
        ReadAttributes(tag, *item, a, [&](const std::string& name, const std::string& v) {
            if (name == "width") {
                // Limited to 0 to 255 before the cast, as for the default width; text that is not
                // a number keeps that default.
                if (auto w = RPXMLTextToInt(v))
                    item->LineWidth = static_cast<uint8_t>(std::clamp(*w, 0, 255));
            } else if (name == "color") {
                item->Color = RPXMLStrictColor(v);
            } else if (name == "breakstyle") {
                if (int32_t s = RPXMLIndexOf(kBreakStyleNames, v, false); s >= 0)
                    item->LineStyle = TRPBreakLineStyle(s);
            }
        });
        Insert(std::move(item), Name(tag));
    }

    void ReadBullet(const TXMLTag& tag) {
        auto item = std::make_unique<TRPBulletItemInfo>();
        item->VAlign = ctx_.Defaults.VAlign;
        ItemAttrs a;
        bool valid = true;
        ReadAttributes(tag, *item, a, [&](const std::string& name, const std::string& v) {
            if (name == "img") {
                const int32_t index = RPXMLTextToInt(v).value_or(-1);
                // With a pool of 3 lists only 0, 1 and 2 are accepted. A bullet without "img"
                // stays valid and is inserted with no list set here.
                valid = ctx_.Pool && index >= 0 && index < ctx_.Pool->Count();
                item->ImageList = valid ? ctx_.Pool->GetItem(index) : nullptr;
                item->ImageIndex = 0;
            } else if (name == "alt") {
                item->Alt = v;
            } else if (name == "htmlimagesize") {
                if (auto on = RPXMLFlag(v)) item->NoHTMLImageSize = !*on;
            }
        });
        if (valid) Insert(std::move(item), Name(tag)); // an entry outside the pool: skipped
    }

    void ReadHotspot(const TXMLTag& tag) {
        auto item = std::make_unique<TRPHotspotItemInfo>();
        item->VAlign = ctx_.Defaults.VAlign;
        ItemAttrs a;
        std::unique_ptr<gui::TBitmap> normal, hotBitmap;
        ReadAttributes(tag, *item, a, [&](const std::string& name, const std::string& v) {
            if (name == "img")
                normal = RPXMLBitmapFromHex(ctx_.Files, v);
            else if (name == "imgsource")
                normal = RPXMLReadBitmapFile(ctx_.Files, v);
            else if (name == "hotimg")
                hotBitmap = RPXMLBitmapFromHex(ctx_.Files, v);
            else if (name == "hotimgsource")
                hotBitmap = RPXMLReadBitmapFile(ctx_.Files, v);
            else if (name == "alt")
                item->Alt = v;
            else if (name == "htmlimagesize") {
                if (auto on = RPXMLFlag(v)) item->NoHTMLImageSize = !*on;
            }
        });
        // Without a usable picture, or with nowhere to keep the list, the hotspot is still
        // inserted, only without an image list set here.
        if (normal && !normal->Empty() && ctx_.ImageLists) {
            std::unique_ptr<gui::TCustomImageList> list = RPXMLImageListOf(*normal);
            // Only a hot picture of the same size fits the list.
            if (hotBitmap && hotBitmap->GetWidth() == normal->GetWidth() &&
                hotBitmap->GetHeight() == normal->GetHeight()) {
                RPXMLAddMasked(*list, *hotBitmap);
                // The normal picture comes first in the list, so the hot one added after it has
                // index 1.
                item->HotImageIndex = 1;
            }
            // The item holds a plain pointer while ImageLists takes ownership on the next line.
            // Moving the unique_ptr does not move the list itself, but whoever holds ImageLists
            // must keep it for as long as the item uses it.
            item->ImageList = list.get();
            ctx_.ImageLists->push_back(std::move(list));
        }
        Insert(std::move(item), Name(tag));
    }

    void ReadControl(const TXMLTag& tag) {
        auto item = std::make_unique<TRPControlItemInfo>();
        item->VAlign = ctx_.Defaults.VAlign;
        ItemAttrs a;
        // Optional so that an empty "data" attribute, which still goes to the application, differs
        // from a missing one, which skips the element.
        std::optional<std::string> data;
        ReadAttributes(tag, *item, a, [&](const std::string& name, const std::string& v) {
            if (name == "resizable")
                item->Resizable = RPXMLStrictInt(v) != 0;
            else if (name == "visible")
                item->Visible = RPXMLStrictInt(v) != 0;
            else if (name == "data")
                data = v;
        });
        // Only the application makes controls; a document never names a
        // class to be created.
        if (!data || !ctx_.OnLoadControl) return;
        std::unique_ptr<rtl::TComponent> control;
        ctx_.OnLoadControl(*data, control);
        // The application may decline by leaving the pointer null. Nothing is inserted then, and a
        // waiting page break passes to the next item.
        if (!control) return;
        item->Control = std::move(control);
        Insert(std::move(item), Name(tag));
    }

    void ReadMarker(const TXMLTag& tag) {
        auto item = TRPMarkerItemInfo::CreateWith(&data_, -1, 0, 1, false);
        item->VAlign = ctx_.Defaults.VAlign;
        ItemAttrs a;
        std::optional<int32_t> listNo;
        bool byName = false;
        ReadAttributes(tag, *item, a, [&](const std::string& name, const std::string& v) {
            if (name == "style") {
                listNo = FindStyleByName(style_.GetListStyles(), v);
                byName = true;
            } else if (name == "styleno") {
                listNo = RPXMLTextToInt(v);
                byName = false;
            } else if (name == "level") {
                item->Level = TRPMarkerItemInfo::ClampLevel(RPXMLTextToInt(v).value_or(0));
            } else if (name == "start") {
                item->StartFrom = RPXMLTextToInt(v).value_or(item->StartFrom);
            } else if (name == "usestart") {
                if (auto on = RPXMLFlag(v)) item->Reset = *on;
            } else if (name == "htmlimagesize") {
                if (auto on = RPXMLFlag(v)) item->NoHTMLImageSize = !*on;
            }
        });
        const int32_t lists = style_.GetListStyles().Count();
        int32_t no = listNo.value_or(-1);
        // A number is the document's and goes through ListMap, while a name was already looked up
        // in the sheet. With ListMap {3} and 5 list styles, styleno="0" gives list 3 and
        // styleno="1" gives -1. The marker is inserted even with -1.
        if (no >= 0 && !byName) no = Mapped(no, ctx_.ListMap, lists);
        item->ListNo = no >= 0 && no < lists ? no : -1;
        Insert(std::move(item), Name(tag));
    }

    void ReadTab(const TXMLTag& tag) {
        auto item = std::make_unique<TRPTabItemInfo>();
        item->VAlign = ctx_.Defaults.VAlign;
        ItemAttrs a;
        // Kept apart from ItemAttrs, as this is the style of the tab's own TextStyleNo. A missing
        // or unknown style becomes 0 and does not go through the default text style.
        int32_t textStyle = 0;
        ReadAttributes(tag, *item, a, [&](const std::string& name, const std::string& v) {
            if (name == "textstyle") {
                textStyle = FindStyleByName(style_.GetTextStyles(), v);
            } else if (name == "textstyleno") {
                textStyle = Mapped(RPXMLTextToInt(v).value_or(0), ctx_.TextMap,
                                   style_.GetTextStyles().Count());
            }
        });
        item->TextStyleNo = textStyle >= 0 ? textStyle : 0;
        Insert(std::move(item), Name(tag));
    }

    void ReadTable(const TXMLTag& tag) {
        std::unique_ptr<TRPTableItemInfo> table = TRPXMLTableReader::Create(tag, data_);
        if (!table) return;
        // Refers to the table, so the table must stay in place until Finish has run and may be
        // moved into the document only after that.
        TRPXMLTableReader reader(*table);
        ItemAttrs a;
        ReadAttributes(tag, *table, a, [&](const std::string& name, const std::string& v) {
            reader.Attribute(name, v);
        });
        reader.Finish(tag, ctx_);
        Insert(std::move(table), {});
    }

    TRPXMLReadContext& ctx_;
    TCustomRPData& data_;
    TRPStyle& style_;
};

} // namespace

// On return the context holds the index after the last insertion, fillers after markers included,
// and the defaults as the body left them. A caller that reuses the context starts from both.
void RPXMLReadBody(const TXMLTag& Body, TRPXMLReadContext& Context) {
    TBodyReader(Context).Run(Body);
}

} // namespace richtext
