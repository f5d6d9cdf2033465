// The bullet item: one image of an image list.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPRectItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace richtext {

// One image of an image list (owned by the application) in a paragraph;
// a hotspot is a hyperlink that may show another image under the mouse.
class TRPBulletItemInfo : public TRPRectItemInfo {
public:
    TRPBulletItemInfo() { StyleNo = rpsBullet; }
    RTL_DECLARE_CLASS;

    gui::TCustomImageList* ImageList = nullptr; // not owned
    int32_t ImageIndex = 0;
    bool NoHTMLImageSize = false;
    std::string Alt;

    // The image shown, under the mouse (Hot) or not.
    virtual int32_t GetImageIndex(bool /*Hot*/) const { return ImageIndex; }
    int32_t GetImageWidth(const TRPStyle&) const override { return ListWidth(); }
    int32_t GetImageHeight(const TRPStyle&) const override { return ListHeight(); }
    int32_t GetWidth() const override { return ListWidth() + 2 * Spacing; }
    int32_t GetHeight() const override { return ListHeight() + 2 * Spacing; }
    int32_t GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                        TCustomRPData* RPData) override;
    bool GetBoolProperty(TRPItemQuery Query) const override;
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
               TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) override;
    bool PrintToBitmap(gui::TBitmap& Bitmap, bool Preview, TCustomRPData* RPData,
                       TRPDrawLineInfo* DrawItem, int32_t Part, TRPColorMode ColorMode) override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    bool SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) override;
    bool GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const override;
    bool SetExtraStrProperty(TRPExtraItemStrProperty Code, const std::string& Value) override;
    bool GetExtraStrProperty(TRPExtraItemStrProperty Code, std::string& Value) const override;
    // The image list's Tag and the image index.
    std::string SaveRPFHeaderFields(TCustomRPData* RPData) const override;
    // The list comes from the document (DoRPFImageListNeeded); an index
    // outside the list, or negative, sets the warning for a large image
    // index and fails unless rpfoConvLargeImageIdxToZero makes it 0.
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
    bool ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                     int32_t LineCount, int32_t BodyMode, std::string& Name,
                     bool& BinaryNext) override;
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    // <img> of the image's file, written once per export and background.
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;

protected:
    // An image index read from a document, checked against the list.
    static bool CheckReadImageIndex(int32_t& Index, const gui::TCustomImageList* List,
                                    TCustomRPData* RPData);
    // The list's number and the image index; the cursor moves past them.
    bool ReadListAndIndex(std::string_view& Rest, TCustomRPData* RPData);

private:
    int32_t ListWidth() const { return ImageList ? ImageList->GetWidth() : 0; }
    int32_t ListHeight() const { return ImageList ? ImageList->GetHeight() : 0; }
};

} // namespace richtext
