// The picture item.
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
#include <memory>
#include <string>
#include <string_view>

namespace richtext {

class TRPGraphicItemInfo;

// A picture inline in a paragraph, at its own or an explicit size,
// optionally animated; a hot picture is a hyperlink too.
class TRPGraphicItemInfo : public TRPRectItemInfo {
public:
    TRPGraphicItemInfo() { StyleNo = rpsPicture; }
    ~TRPGraphicItemInfo() override;
    RTL_DECLARE_CLASS;
    // A picture item showing Graphic, which it takes over.
    static std::unique_ptr<TRPGraphicItemInfo>
    CreateWith(TCustomRPData* RPData, std::unique_ptr<gui::TGraphic> Graphic, TRPVAlign VAlign);

    std::unique_ptr<TRPAnimator> Animator;
    bool Resizable = true;
    std::unique_ptr<gui::TGraphic> Image;
    // A copy for drawing under the view's palette.
    std::unique_ptr<gui::TGraphic> PaletteImage;
    // Explicit size in screen pixels; 0 or less: the picture's own. Sizes
    // read from documents are kept within what a picture may hold.
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    int32_t Interval = 0;
    bool NoHTMLImageSize = false;
    std::string Alt;
    std::string ImageFileName;

    int32_t GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                        TCustomRPData* RPData) override;
    gui::TGraphic* GetImage() const override { return Image.get(); }
    int32_t GetImageWidth(const TRPStyle&) const override { return PictureWidth(); }
    int32_t GetImageHeight(const TRPStyle&) const override { return PictureHeight(); }
    int32_t GetWidth() const override { return PictureWidth() + 2 * Spacing; }
    int32_t GetHeight() const override { return PictureHeight() + 2 * Spacing; }
    bool GetBoolProperty(TRPItemQuery Query) const override;
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
               TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) override;
    bool PrintToBitmap(gui::TBitmap& Bitmap, bool Preview, TCustomRPData* RPData,
                       TRPDrawLineInfo* DrawItem, int32_t Part, TRPColorMode ColorMode) override;
    // Metafiles: stretched into their box, clipped to it.
    void Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
               const TRPScreenDeviceInfo& Sad, TCustomRPData* RPData, TRPDrawLineInfo* DrawItem,
               int32_t Part, TRPColorMode ColorMode) override;
    // A draw item that splits across pages when MinHeightOnPage allows it
    // and the picture is not stretched vertically.
    std::unique_ptr<TRPDrawLineInfo>
    CreatePrintingDrawItem(TCustomRPData* RPData, const TRPScreenDeviceInfo& Sad) override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    void TransferAnimator(TCustomRPItemInfo& Source, TCustomRPData* RPData) override;
    void UpdateAnimator(TCustomRPData* RPData) override;
    void UpdatePaletteInfo(TRPPaletteAction Action, bool ForceRecreateCopy, intptr_t PaletteHandle,
                           const gui::TLogPalette* LogPalette) override;
    void DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData, TRPUndoInfo* UndoInfo) override;
    bool SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) override;
    bool GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const override;
    bool SetExtraStrProperty(TRPExtraItemStrProperty Code, const std::string& Value) override;
    bool GetExtraStrProperty(TRPExtraItemStrProperty Code, std::string& Value) const override;
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    // The header, the name, and with rpfoSavePicturesBody the class name,
    // the extra properties and the picture (a picture that cannot be
    // written is replaced by the style sheet's InvalidPicture).
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    // Without a body the picture is only asked of the document
    // (DoRPFPictureNeeded), never read from a file the document names.
    bool ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                     int32_t LineCount, int32_t BodyMode, std::string& Name,
                     bool& BinaryNext) override;
    // <img> with escaped attribute values and a percent-encoded source.
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;

protected:
    template <class Item>
    static std::unique_ptr<Item> MakeWith(TCustomRPData* RPData,
                                          std::unique_ptr<gui::TGraphic> Graphic, TRPVAlign VAlign);

private:
    int32_t PictureWidth() const;
    int32_t PictureHeight() const;
    bool HasExplicitSize() const { return ImageWidth > 0 || ImageHeight > 0; }
    bool ReadPictureBody(std::string_view Body, TCustomRPData* RPData, bool Binary);
};

} // namespace richtext
