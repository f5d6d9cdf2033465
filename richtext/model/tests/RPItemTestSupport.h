// What the tests of pictures, controls and image-list items share: small
// pictures of every class, a document that answers the requests these
// items make of the application (pictures, controls, image files, the
// parent control, component texts), and a reader of one item record as
// the RPF reader hands it to an item.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/EmfWriter.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/PngImage.h"
#include "platform/gui/WmfWriter.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/tests/RPViewStandIns.h"

#include <QPainter>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace richtext::testing {

// A bitmap of one colour.
inline std::unique_ptr<gui::TBitmap> SolidBitmap(int32_t Width, int32_t Height, gui::TColor Color) {
    auto bitmap = std::make_unique<gui::TBitmap>(Width, Height);
    bitmap->Canvas().Brush.Color = Color;
    bitmap->Canvas().FillRect(gui::Bounds(0, 0, Width, Height));
    bitmap->Canvas().ReleasePainter();
    return bitmap;
}

// A picture of the class holding a solid bitmap's pixels.
template <class T> std::unique_ptr<T> Encoded(int32_t Width, int32_t Height, gui::TColor Color) {
    auto picture = std::make_unique<T>();
    picture->Assign(*SolidBitmap(Width, Height, Color));
    return picture;
}

inline void PutLe(std::string& s, size_t At, uint32_t Value, int Bytes) {
    for (int i = 0; i < Bytes; ++i)
        s[At + i] = static_cast<char>((Value >> (8 * i)) & 0xFF);
}

inline std::unique_ptr<gui::TMetafile> LoadedMetafile(const std::string& bytes) {
    auto metafile = std::make_unique<gui::TMetafile>();
    rtl::TMemoryStream s(bytes);
    metafile->LoadFromStream(s);
    return metafile;
}

// An enhanced metafile whose frame is Width x Height hundredths of a
// millimetre, filled red.
inline std::unique_ptr<gui::TMetafile> EnhancedMetafile(int32_t Width, int32_t Height) {
    gui::TEmfWriter w;
    w.SetHandleCount(3);
    w.Record(39, {1, 0, 0x0000FF, 0}); // a red brush
    w.Record(37, {1});
    w.Record(38, {2, 0, 0, 0, 0x0000FF}); // a red pen
    w.Record(37, {2});
    const int32_t right = rtl::MulDiv(Width, 96, 2540), bottom = rtl::MulDiv(Height, 96, 2540);
    w.Record(43, {0, 0, right, bottom});
    return LoadedMetafile(w.Metafile({0, 0, right, bottom}, {0, 0, Width, Height}));
}

// A Windows metafile with its placeable header: a box of Width x Height
// units at Inch units per inch, filled red.
inline std::unique_ptr<gui::TMetafile> WindowsMetafile(int32_t Width, int32_t Height,
                                                       uint16_t Inch) {
    gui::TWmfWriter w;
    w.SetObjectCount(2);
    w.Record(0x02FC, {0, 0x00FF, 0, 0}); // a red brush
    w.Record(0x012D, {0});
    w.Record(0x02FA, {0, 0, 0, 0x00FF, 0}); // a red pen
    w.Record(0x012D, {1});
    w.Record(0x041B, {Height, Width, 0, 0});
    return LoadedMetafile(w.Metafile({0, 0, Width, Height}, Inch));
}

// A document of a view that answers what the items ask of the
// application and records it.
class TItemDocument : public TStandInFormattedData {
public:
    // What the print component's OnPrintComponent gives; unset: no event.
    std::function<std::unique_ptr<gui::TBitmap>(rtl::TComponent&)> OnPrintComponent;
    bool GetPrintComponentImage(rtl::TComponent& Control,
                                std::unique_ptr<gui::TBitmap>& Image) override {
        if (!OnPrintComponent) return false;
        Image = OnPrintComponent(Control);
        return true;
    }
    using TStandInFormattedData::TStandInFormattedData;

    TRPRTFOptions RTFOptions;
    rtl::TComponent* ParentControl = nullptr;
    // Names and file names the pictures were asked for, and what answers.
    std::vector<std::string> PictureRequests;
    std::function<std::unique_ptr<gui::TGraphic>(const std::string&)> Pictures;
    std::vector<std::string> ControlRequests;
    std::function<std::unique_ptr<rtl::TComponent>(const std::string&)> Controls;
    // When set, the view names every HTML image itself.
    std::optional<std::string> HTMLImageName;
    std::string ComponentText;

    TRPRTFOptions GetRTFOptions() const override { return RTFOptions; }
    rtl::TComponent* GetParentControl() const override { return ParentControl; }
    std::unique_ptr<gui::TGraphic> DoRPFPictureNeeded(const std::string& Name,
                                                      const TRPTag&) override {
        PictureRequests.push_back(Name);
        return Pictures ? Pictures(Name) : nullptr;
    }
    std::unique_ptr<rtl::TComponent> DoRPFControlNeeded(const std::string& Name,
                                                        const TRPTag&) override {
        ControlRequests.push_back(Name);
        return Controls ? Controls(Name) : nullptr;
    }
    void DoHTMLSaveImage(TCustomRPData&, int32_t, const std::string&, gui::TColor,
                         std::string& Location, bool& DoDefault) override {
        if (!HTMLImageName) return;
        Location = *HTMLImageName;
        DoDefault = false;
    }
    std::string DoSaveComponentToFile(const std::string&, rtl::TComponent& Control,
                                      TRPSaveFormat Format) override {
        if (ComponentText.empty()) return {};
        return ComponentText + " " + Control.ClassName() + " " + rtl::IntToStr(Format);
    }
};

// One item's record: its header, its name and its lines, as written.
inline std::string WriteRecord(TCustomRPItemInfo& Item, TCustomRPData& Data,
                               const std::string& Name = "name") {
    rtl::TMemoryStream s;
    Item.SaveRPF(s, Data, 0, 0, Name, false);
    return s.DataString();
}

// One item's RTF, written with tables of its own.
inline std::string ItemRTF(TCustomRPItemInfo& Item, TCustomRPData& Data,
                           double TwipsPerPixel = 15) {
    rtl::TMemoryStream s;
    TRPColorList colors;
    TRPIntegerList offsets1, offsets2;
    TRPRTFFontTable fonts;
    Item.SaveRTF(s, Data, 0, 0, colors, fonts, offsets1, offsets2, TwipsPerPixel);
    return s.DataString();
}

// Reads one item record the way the RPF reader does: the header's fields
// (numeric tags), the item's own header fields, then every data line,
// the last one a binary chunk in body mode 2. Nil when the header or a
// line is refused.
inline std::unique_ptr<TCustomRPItemInfo> ReadRecord(const std::string& Bytes, TCustomRPData& Data,
                                                     std::string* Name = nullptr) {
    size_t at = 0;
    auto line = [&] {
        const size_t end = Bytes.find("\r\n", at);
        std::string text = Bytes.substr(at, end - at);
        at = end == std::string::npos ? Bytes.size() : end + 2;
        return text;
    };
    const std::string header = line();
    std::string_view p = header;
    int32_t styleNo, lineCount, paraNo, options, bodyMode;
    TRPTag tag;
    if (!RPFReadInteger(p, styleNo) || !RPFReadInteger(p, lineCount) ||
        !RPFReadInteger(p, paraNo) || !RPFReadInteger(p, options) || !RPFReadInteger(p, bodyMode) ||
        !RPFReadTag(p, false, false, tag))
        return nullptr;
    std::unique_ptr<TCustomRPItemInfo> item = RPCreateItemByStyleNo(&Data, styleNo);
    if (!item) return nullptr;
    item->ImportedFrom(rplfRPF);
    item->ParaNo = paraNo;
    item->ItemOptions = static_cast<uint8_t>(options);
    item->Tag = tag;
    if (!item->ReadRPFHeaderFields(p, &Data)) return nullptr;
    std::string name;
    for (int32_t i = 0; i < lineCount; ++i) {
        std::string text;
        if (bodyMode == 2 && i == lineCount - 1) {
            uint32_t length = 0;
            for (int k = 3; k >= 0 && at + 4 <= Bytes.size(); --k)
                length = (length << 8) | static_cast<uint8_t>(Bytes[at + k]);
            text = Bytes.substr(at + 4, length);
            at += 4 + length;
        } else {
            text = line();
        }
        bool binaryNext = false;
        if (!item->ReadRPFLine(text, &Data, i, lineCount, bodyMode, name, binaryNext))
            return nullptr;
    }
    if (Name) *Name = name;
    return item;
}

} // namespace richtext::testing
