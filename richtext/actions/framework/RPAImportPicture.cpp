// The picture loader the loading actions give the editor while they read a
// document that names pictures by location.
#include "richtext/actions/framework/RPAEvents.h"

#include "platform/gui/Bitmap.h"
#include "platform/rtl/FileLocks.h"
#include "richtext/interchange/RPPictureFile.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyle.h"
#include "richtext/view/RichPane.h"

#include <algorithm>

namespace richtext {

namespace {

// The most pixels a side of the placeholder a document may ask for.
constexpr int32_t kMaxPlaceholderSide = 2048;

std::unique_ptr<gui::TGraphic> LoadLocalPicture(std::string Path) {
    // Backslashes are turned first, so a share written as \\host\dir becomes //host/dir and the
    // test for a leading "//" below catches it.
    std::replace(Path.begin(), Path.end(), '\\', '/');
    // Only a file of this machine: no address of another one.
    if (Path.find("://") != std::string::npos || Path.starts_with("//") || !rtl::FileExists(Path))
        return nullptr;
    // A null result, from here or from the tests above, makes ImportPicture draw a placeholder.
    return RPLoadPictureFile(Path);
}

// Copies through a stream, since only the base class is known here: the new graphic gets the class
// of the source, and the stream must go back to its start before it is read.
std::unique_ptr<gui::TGraphic> CopyOf(const gui::TGraphic& Graphic) {
    std::unique_ptr<gui::TGraphic> copy = RPCreateGraphic(Graphic.ClassType());
    rtl::TMemoryStream stream;
    Graphic.SaveToStream(stream);
    stream.Seek(0, rtl::TSeekOrigin::soBeginning);
    copy->LoadFromStream(stream);
    return copy;
}

} // namespace

void TRPAEvents::ImportPicture(TCustomRichPane& Sender, const std::string& Location, int32_t Width,
                               int32_t Height, std::unique_ptr<gui::TGraphic>& Graphic) const {
    Graphic = LoadLocalPicture(Location);
    if (Graphic) return;
    Sender.ImportedPictureInvalid = true;
    const gui::TGraphic& invalid = Sender.GetStyle()->GetInvalidPicture();
    // Without a positive width and height the placeholder is simply the style's invalid picture at
    // its own size.
    if (Width <= 0 || Height <= 0) {
        Graphic = CopyOf(invalid);
        return;
    }
    // Each side is capped by itself: a document asking for 5000 by 300 gets 2048 by 300.
    auto bitmap = std::make_unique<gui::TBitmap>(std::min(Width, kMaxPlaceholderSide),
                                                 std::min(Height, kMaxPlaceholderSide));
    gui::TCanvas& canvas = bitmap->Canvas();
    const gui::TRect whole{0, 0, bitmap->GetWidth(), bitmap->GetHeight()};
    canvas.Brush.Color = gui::clWhite;
    canvas.FillRect(whole);
    canvas.Draw(1, 1, invalid);
    // The invalid picture sits at 1,1, so its frame is two pixels larger: 16 by 16 gives 18 by 18.
    canvas.FrameRect({0, 0, invalid.GetWidth() + 2, invalid.GetHeight() + 2});
    canvas.Brush.Color = gui::RGB(128, 128, 128);
    canvas.FrameRect(whole);
    Graphic = std::move(bitmap);
}

bool RPAWithPictureLoader(TCustomRichPane& Edit, const std::function<bool()>& Load) {
    // A handler the application has set stays in charge.
    if (Edit.OnImportPicture) return Load();
    Edit.OnImportPicture = [](TCustomRichPane& Sender, const std::string& Location, int32_t Width,
                              int32_t Height, std::unique_ptr<gui::TGraphic>& Graphic) {
        RPAEvents().ImportPicture(Sender, Location, Width, Height, Graphic);
    };
    // The destructor empties the handler again however Load ends; empty is also what it was
    // before, as tested above.
    struct Remove {
        TCustomRichPane& Edit;
        ~Remove() { Edit.OnImportPicture = nullptr; }
    } remove{Edit};
    return Load();
}

} // namespace richtext
