// Writing a document's items as body elements.
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/CRPFData.h"
#include "richtext/xml/RPXMLBody.h"
#include "richtext/xml/RPXMLTable.h"
#include "richtext/xml/RPXMLValues.h"

#include "platform/rtl/ComponentText.h"

#include <map>

namespace richtext {

namespace {

// Indexed directly by a VAlign value, so the order of the names has to follow the enumeration, and
// a new alignment needs its name here.
const char* const kVAlignNames[] = {"baseline", "middle", "abstop", "absbottom", "absmiddle"};
// Indexed by LineStyle. WriteBreak writes no attribute for blsSolid, so that style needs no name.
const char* const kBreakStyleNames[] = {"", "rectangle", "3d", "dotted", "dashed"};

// Makes one pass over the items and appends to the body in item order, so whatever must stand
// before an element has to be added first. Two things carry over between items: breaks_, filled
// before the first element is written, and leftOutStart_, which hands the paragraph start of a
// skipped item to the next written one.
class TBodyWriter {
public:
    // RPData and Style are dereferenced here and must be set; LineBreaks may be null. The writer
    // keeps references, so the context has to outlive it.
    TBodyWriter(TXMLTag& body, const TRPXMLWriteContext& ctx)
        : body_(body), ctx_(ctx), data_(*ctx.RPData), style_(*ctx.Style),
          cp_(ctx.Style->DefCodePage) {
        // Runs in the constructor body because it reads data_ and fills breaks_, which have to be
        // constructed by then.
        if (ctx.LineBreaks) CollectLineBreaks(*ctx.LineBreaks);
    }

    void Run() {
        const TRPXMLDefaults& d = ctx_.Defaults;
        // Items leave out values equal to ctx_.Defaults whether or not this element is written.
        // With a default ParaNo of 2, the element gets parastyleno 2 and a paragraph of style 2
        // carries no style attribute of its own.
        if (ctx_.WriteDefaultElement && !(d == TRPXMLDefaults())) {
            TXMLTag& tag = *body_.AddChild("default", cp_);
            if (d.StyleNo != 0) tag.AddAttr("textstyleno", std::to_string(d.StyleNo));
            if (d.ParaNo != 0) tag.AddAttr("parastyleno", std::to_string(d.ParaNo));
            if (d.VAlign != rpvaBaseline) tag.AddAttr("valign", kVAlignNames[d.VAlign]);
            if (d.BreakColor != gui::clNone)
                tag.AddAttr("breakcolor", RPXMLColorToText(d.BreakColor));
            if (d.BreakWidth != 1) tag.AddAttr("breakwidth", std::to_string(d.BreakWidth));
        }
        for (int32_t i = 0; i < data_.GetItemCount(); ++i)
            WriteItem(i);
    }

private:
    // Writes what belongs to one item in a fixed order: page break, line breaks, the element
    // itself, then its checkpoint. The type tests run from top to bottom and the first match
    // decides the element.
    void WriteItem(int32_t i) {
        TCustomRPItemInfo& item = *data_.GetItem(i);
        // Added before the type is known, so the page break is kept even when the item itself gets
        // no element.
        if (item.GetPageBreakBefore()) body_.AddChild("pagebreak", cp_);
        const std::string& text = data_.GetRawItemText(i);
        TXMLTag* tag = nullptr;
        if (item.StyleNo >= 0 && item.InheritsFrom(TRPTextItemInfo::StaticClass())) {
            tag = WriteText(i, item, text);
        } else if (auto* brk = dynamic_cast<TRPBreakItemInfo*>(&item)) {
            tag = WriteBreak(item, *brk);
        } else if (auto* picture = dynamic_cast<TRPGraphicItemInfo*>(&item)) {
            tag = WritePicture(item, *picture, text);
        } else if (auto* hotspot = dynamic_cast<TRPHotspotItemInfo*>(&item)) {
            // This test has to stay ahead of the bullet test: a hotspot is also a
            // TRPBulletItemInfo, as its use in ImageListPicture shows, and would otherwise be
            // written as a bullet.
            tag = WriteHotspot(item, *hotspot, text);
        } else if (auto* bullet = dynamic_cast<TRPBulletItemInfo*>(&item)) {
            tag = WriteBullet(item, *bullet);
        } else if (auto* control = dynamic_cast<TRPControlItemInfo*>(&item)) {
            tag = WriteControl(item, *control);
        } else if (auto* marker = dynamic_cast<TRPMarkerItemInfo*>(&item)) {
            tag = WriteMarker(item, *marker);
        } else if (auto* table = dynamic_cast<TRPTableItemInfo*>(&item)) {
            tag = Element("table", item, i, false);
            RPXMLWriteTable(*tag, *table, ctx_);
        } else if (auto* tab = dynamic_cast<TRPTabItemInfo*>(&item)) {
            tag = Element("tab", item, i, false);
            // A tab names its text style even when it equals the default, unlike a text item.
            StyleRef(*tag, "textstyle", tab->TextStyleNo, true);
        } else {
            if (ctx_.OnUnknownItem) {
                // The element is added without a name and handed to the handler together with the
                // item. With a handler set, leftOutStart_ is not used for unknown items.
                TXMLTag& node = *body_.AddChild("", cp_);
                ctx_.OnUnknownItem(const_cast<TCustomRPData&>(data_), i, item, node);
            } else if (!item.GetContinuesPrevItem() && !leftOutStart_) {
                // The next item starts the paragraph or line in its place,
                // rather than joining the one before.
                leftOutStart_ = &item;
            }
            // Leaving here skips the reset below, so a remembered start waits for the next written
            // item, and neither a name nor a checkpoint is added for this one.
            return;
        }
        // Cleared only after the element is written, because Shared has just read it. If it stayed
        // set, later items continuing the same line would each start a paragraph again.
        leftOutStart_ = nullptr;
        // The name of a non-text item; a table's stays unwritten.
        if (item.StyleNo < 0 && item.StyleNo != rpsTable) tag->Value = text;
        // The checkpoint becomes a sibling right after its item's element, not a child of it. The
        // vis attribute appears only when RaiseEvent is off.
        if (const TRPCPInfo* cp = item.Checkpoint) {
            TXMLTag& check = *body_.AddChild("check", cp_);
            Tag(check, cp->Tag);
            if (!cp->RaiseEvent) check.AddAttr("vis", "0");
            check.Value = cp->Name;
        }
    }

    // The element with the attributes every item shares; rectangular items
    // add their alignment group and, when asked, their spacing.
    TXMLTag* Element(const char* name, TCustomRPItemInfo& item, int32_t i, bool spacing) {
        // The body is only appended to, so the wraps before this item have to be added ahead of
        // its element.
        WriteLineBreaks(i, false);
        TXMLTag* tag = body_.AddChild(name, cp_);
        Shared(*tag, item);
        if (auto* nonText = dynamic_cast<TRPNonTextItemInfo*>(&item);
            nonText && nonText->DeleteProtect)
            tag->AddAttr("deleteprotect", "1");
        if (auto* rect = dynamic_cast<TRPRectItemInfo*>(&item)) {
            if (rect->VAlign != ctx_.Defaults.VAlign)
                tag->AddAttr("valign", kVAlignNames[rect->VAlign]);
            if (rect->VShift != 0) tag->AddAttr("vshift", std::to_string(rect->VShift));
            if (rect->VShiftAbs) tag->AddAttr("vshiftabs", "1");
            // Written without comparing it to a default, so a spacing of 0 appears as well.
            if (spacing) tag->AddAttr("spacing", std::to_string(rect->Spacing));
        }
        return tag;
    }

    // Writes the tag and hint, then how the item joins the text before it: br 0 for one that
    // continues the line, newpara 0 for a new line in the same paragraph, neither for a new
    // paragraph.
    void Shared(TXMLTag& tag, const TCustomRPItemInfo& item) {
        Tag(tag, item.Tag);
        if (!item.Hint.empty()) tag.AddAttr("hint", item.Hint);
        // The left-out item stands in only for an item that continues it. If item 3 opened a
        // paragraph of style 2 and got no element, item 4 is written with parastyleno 2 instead of
        // br 0.
        const TCustomRPItemInfo& start =
            item.GetContinuesPrevItem() && leftOutStart_ ? *leftOutStart_ : item;
        // A continuing item belongs to a paragraph already opened, so its paragraph style is not
        // repeated.
        if (start.GetContinuesPrevItem()) {
            tag.AddAttr("br", "0");
            return;
        }
        if (start.ParaNo != ctx_.Defaults.ParaNo) {
            if (ctx_.UseStyleNames)
                tag.AddAttr("parastyle", style_.GetParaStyles().GetItem(start.ParaNo)->StyleName);
            else
                tag.AddAttr("parastyleno", std::to_string(start.ParaNo));
        }
        if (start.GetBR()) tag.AddAttr("newpara", "0");
    }

    // TagsAreTexts decides which half of the tag is written; the other half is dropped. An empty
    // text or a number of 0 gives no attribute.
    void Tag(TXMLTag& tag, const TRPTag& value) {
        if (ctx_.TagsAreTexts && !value.Text.empty()) tag.AddAttr("tag", value.Text);
        if (!ctx_.TagsAreTexts && value.Number != 0)
            tag.AddAttr("tagnumber", std::to_string(value.Number));
    }

    // Writes the style by name or by number. Number 3 under the name "textstyle" gives textstyle
    // with the style's name, or textstyleno 3 when names are off or the number lies outside the
    // style list. Unless always is set, the default style is left out.
    void StyleRef(TXMLTag& tag, const std::string& name, int32_t styleNo, bool always) {
        if (!always && styleNo == ctx_.Defaults.StyleNo) return;
        if (ctx_.UseStyleNames && styleNo >= 0 && styleNo < style_.GetTextStyles().Count())
            tag.AddAttr(name, style_.GetTextStyles().GetItem(styleNo)->StyleName);
        else
            tag.AddAttr(name + "no", std::to_string(styleNo));
    }

    // Does not go through Element, since its line breaks need positions and the attributes of
    // non-text items do not apply.
    TXMLTag* WriteText(int32_t i, TCustomRPItemInfo& item, const std::string& text) {
        WriteLineBreaks(i, true);
        const bool unicode = RPIsUnicodeText(item.ItemOptions);
        TXMLTag* tag = body_.AddChild(unicode ? "utext" : "text", cp_);
        StyleRef(*tag, "textstyle", item.StyleNo, false);
        Shared(*tag, item);
        // The raw item text goes in unconverted; ValueKind tells Unicode text (1) from code page
        // text (0), and the code page of the item's style is kept beside it.
        tag->Value = text;
        tag->ValueKind = unicode ? 1 : 0;
        tag->TextCodePage = data_.GetStyleCodePage(item.StyleNo);
        return tag;
    }

    TXMLTag* WriteBreak(TCustomRPItemInfo& item, const TRPBreakItemInfo& brk) {
        // The item number is looked up again because breaks_ is keyed by it. The other writers
        // that receive only the item do the same.
        TXMLTag* tag = Element("break", item, data_.GetItemNo(&item), false);
        // Width and colour are compared with the document defaults, so a break without these
        // attributes takes its values from there.
        if (brk.LineWidth != ctx_.Defaults.BreakWidth)
            tag->AddAttr("width", std::to_string(brk.LineWidth));
        if (brk.Color != ctx_.Defaults.BreakColor)
            tag->AddAttr("color", RPXMLColorToText(brk.Color));
        if (brk.LineStyle != blsSolid) tag->AddAttr("breakstyle", kBreakStyleNames[brk.LineStyle]);
        return tag;
    }

    // Writes the attributes that differ from their usual value, then the picture, either as a file
    // reference or inline.
    TXMLTag* WritePicture(TCustomRPItemInfo& item, TRPGraphicItemInfo& picture,
                          const std::string& name) {
        const bool hot = item.StyleNo == rpsHotPicture;
        TXMLTag* tag = Element(hot ? "hotimage" : "image", item, data_.GetItemNo(&item), true);
        if (picture.ImageWidth != 0) tag->AddAttr("width", std::to_string(picture.ImageWidth));
        if (picture.ImageHeight != 0) tag->AddAttr("height", std::to_string(picture.ImageHeight));
        if (picture.MinHeightOnPage != 0)
            tag->AddAttr("minheighonpage", std::to_string(picture.MinHeightOnPage));
        if (picture.NoHTMLImageSize) tag->AddAttr("htmlimagesize", "0");
        if (!picture.Alt.empty()) tag->AddAttr("alt", picture.Alt);
        if (!picture.ImageFileName.empty()) tag->AddAttr("imagefilename", picture.ImageFileName);
        if (!picture.Resizable) tag->AddAttr("resizable", "0");
        if (picture.Interval > 0) tag->AddAttr("interval", std::to_string(picture.Interval));
        // May be null. The cast below then gives null too, so the transparency block is skipped
        // without a test of its own.
        const gui::TGraphic* graphic = picture.Image.get();
        if (auto* bitmap = dynamic_cast<const gui::TBitmap*>(graphic);
            bitmap && bitmap->GetTransparent()) {
            tag->AddAttr("transparent", "1");
            // The colour matters only in fixed mode, and a colour value of 0 is left out even
            // there.
            if (bitmap->GetTransparentMode() == gui::tmFixed) {
                tag->AddAttr("transparentmode", "fixed");
                if (bitmap->GetTransparentColor() != 0)
                    tag->AddAttr("transparentcolor",
                                 RPXMLColorToText(bitmap->GetTransparentColor()));
            }
        }
        // An item without a picture keeps its element and the attributes written so far.
        if (!graphic) return tag;
        if (ctx_.SaveImgToFiles)
            tag->AddAttr("imgsource", RPXMLSavePictureFile(*graphic, ctx_.BasePath,
                                                           name.empty() ? "Image" : name,
                                                           RPXMLGraphicExtension(*graphic)));
        else {
            // Inline data is stored with its class name, which tells what kind of graphic the hex
            // digits hold.
            tag->AddAttr("class", graphic->ClassName());
            tag->AddAttr("img", RPFGraphicToHex(*graphic));
        }
        return tag;
    }

    // The prefix tells the two pictures of a hotspot apart: "hot" gives hotimg or hotimgsource, an
    // empty one img or imgsource. Without an image list, or when the index gives no bitmap, no
    // attribute is written.
    void ImageListPicture(TXMLTag& tag, const TRPBulletItemInfo& item, int32_t index,
                          const std::string& prefix, const std::string& name) {
        gui::TBitmap bitmap;
        if (!item.ImageList || !item.ImageList->GetBitmap(index, bitmap)) return;
        if (ctx_.SaveImgToFiles)
            tag.AddAttr(prefix + "imgsource",
                        RPXMLSavePictureFile(bitmap, ctx_.BasePath, name.empty() ? "HotSpot" : name,
                                             "bmp"));
        else
            tag.AddAttr(prefix + "img", RPFGraphicToHex(bitmap));
    }

    TXMLTag* WriteHotspot(TCustomRPItemInfo& item, TRPHotspotItemInfo& hotspot,
                          const std::string& name) {
        TXMLTag* tag = Element("hotspot", item, data_.GetItemNo(&item), true);
        if (hotspot.NoHTMLImageSize) tag->AddAttr("htmlimagesize", "0");
        if (!hotspot.Alt.empty()) tag->AddAttr("alt", hotspot.Alt);
        ImageListPicture(*tag, hotspot, hotspot.ImageIndex, "", name);
        // Equal indexes store the picture once: 4 and 4 give a single picture, 4 and 5 add the hot
        // one.
        if (hotspot.HotImageIndex != hotspot.ImageIndex)
            ImageListPicture(*tag, hotspot, hotspot.HotImageIndex, "hot", name);
        return tag;
    }

    TXMLTag* WriteBullet(TCustomRPItemInfo& item, TRPBulletItemInfo& bullet) {
        TXMLTag* tag = Element("bullet", item, data_.GetItemNo(&item), true);
        if (bullet.NoHTMLImageSize) tag->AddAttr("htmlimagesize", "0");
        if (!bullet.Alt.empty()) tag->AddAttr("alt", bullet.Alt);
        // A bullet refers to its picture by pool number, so the pool has to be collected before
        // the body is written. Without a lookup table, or for a pair it does not hold, the result
        // is -1 and img is left out.
        const int32_t pool =
            ctx_.Bullets ? ctx_.Bullets->Find(bullet.ImageIndex, bullet.ImageList) : -1;
        if (pool >= 0) tag->AddAttr("img", std::to_string(pool));
        return tag;
    }

    TXMLTag* WriteControl(TCustomRPItemInfo& item, TRPControlItemInfo& control) {
        TXMLTag* tag = Element("control", item, data_.GetItemNo(&item), true);
        // The usual value is the reverse of a picture's: here being resizable is written, there
        // not being resizable.
        if (control.Resizable) tag->AddAttr("resizable", "1");
        if (!control.Visible) tag->AddAttr("visible", "0");
        if (!control.Control) return tag;
        // The handler takes over the whole saving of the control, so no class attribute is written
        // beside its data.
        if (ctx_.OnSaveControl) {
            std::string data;
            ctx_.OnSaveControl(*control.Control, data);
            tag->AddAttr("data", data);
            return tag;
        }
        rtl::TMemoryStream binary, text;
        rtl::WriteComponent(binary, *control.Control);
        // Writing leaves the stream at its end and the conversion reads from the current position,
        // so without this it would find nothing to convert.
        binary.SetPosition(0);
        rtl::ObjectBinaryToText(binary, text);
        tag->AddAttr("class", control.Control->ClassName());
        tag->AddAttr("data", text.DataString());
        return tag;
    }

    TXMLTag* WriteMarker(TCustomRPItemInfo& item, TRPMarkerItemInfo& marker) {
        TXMLTag* tag = Element("marker", item, data_.GetItemNo(&item), false);
        // Follows the same rule as StyleRef: a list number outside the style list is written as a
        // number even when names are asked for.
        if (ctx_.UseStyleNames && marker.ListNo >= 0 &&
            marker.ListNo < style_.GetListStyles().Count())
            tag->AddAttr("style", style_.GetListStyles().GetItem(marker.ListNo)->StyleName);
        else
            tag->AddAttr("styleno", std::to_string(marker.ListNo));
        if (marker.Level != 0) tag->AddAttr("level", std::to_string(marker.Level));
        if (marker.NoHTMLImageSize) tag->AddAttr("htmlimagesize", "0");
        // Written apart from Reset, so a start number other than 1 is kept even while usestart is
        // absent.
        if (marker.StartFrom != 1) tag->AddAttr("start", std::to_string(marker.StartFrom));
        if (marker.Reset) tag->AddAttr("usestart", "1");
        return tag;
    }

    // ---- where the formatted lines wrap ----

    void CollectLineBreaks(const TCustomRPFormattedData& formatted) {
        const TRPDrawLines& lines = formatted.DrawLines;
        for (int32_t d = 0; d < lines.Count(); ++d) {
            if (lines.IsReserved(d)) continue;
            const TRPDrawLineInfo& draw = *lines.GetItem(d);
            // Only the first piece of a formatted line can mark a wrap, and the item number has to
            // lie within the document before the item is fetched.
            if (!draw.LineStart || draw.ItemNo >= data_.GetItemCount()) continue;
            const TCustomRPItemInfo& item = *data_.GetItem(draw.ItemNo);
            const bool continues = item.GetContinuesPrevItem();
            // Text offsets count from 1. Offset 12 lies inside the item and is a wrap in any case;
            // offset 1 is a wrap only when the item continues the one before, since otherwise the
            // paragraph or line starts there anyway.
            if (item.StyleNo >= 0 && (draw.TextOffset > 1 || (draw.TextOffset == 1 && continues)))
                breaks_[draw.ItemNo].push_back(draw.TextOffset);
            else if (item.StyleNo < 0 && continues && draw.TextOffset == 0)
                breaks_[draw.ItemNo].push_back(0);
        }
    }

    // Adds one element for each wrap recorded for the item, none when it has no entry. A non-text
    // item can only have the wrap in front of it, so it gets no position.
    void WriteLineBreaks(int32_t itemNo, bool text) {
        auto it = breaks_.find(itemNo);
        if (it == breaks_.end()) return;
        for (int32_t position : it->second) {
            TXMLTag& tag = *body_.AddChild("linebreak", cp_);
            if (text) tag.AddAttr("position", std::to_string(position));
        }
    }

    TXMLTag& body_;
    const TRPXMLWriteContext& ctx_;
    const TCustomRPData& data_;
    const TRPStyle& style_;
    int32_t cp_;
    // Item number to the offsets at which wrapped lines begin, in the order of the drawn lines; 0
    // stands for the place before a non-text item.
    std::map<int32_t, std::vector<int32_t>> breaks_;
    // An item without an element that began a paragraph or a line, while no
    // item has been written after it.
    const TCustomRPItemInfo* leftOutStart_ = nullptr;
};

} // namespace

// The writer lives only for this call, so its references to the body, the context and the items do
// not outlast them.
void RPXMLWriteBody(TXMLTag& Body, const TRPXMLWriteContext& Context) {
    TBodyWriter(Body, Context).Run();
}

} // namespace richtext
