// Feeds arbitrary bytes to the metafile picture, as an RTF picture or a
// dropped file brings them. A load must succeed or raise the picture
// error; what loaded is drawn into rectangles of several sizes (one far
// larger than the picture, one of a single pixel, one turned about), and
// must save to bytes that load again, as must the Windows metafile made of
// an enhanced one and the metafiles made of the drawn bitmap.
#include "platform/gui/Bitmap.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/MetafileConversions.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Streams.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace gui;

namespace {

bool Load(TMetafile& metafile, const std::string& bytes) {
    rtl::TMemoryStream stream(bytes);
    try {
        metafile.LoadFromStream(stream);
        return true;
    } catch (const EInvalidGraphic&) {
        return false;
    }
}

void MustLoad(const std::string& bytes) {
    TMetafile metafile;
    if (!Load(metafile, bytes)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = [] {
        EnsureGuiApplication();
        SetScreenPixelsPerInch(96);
        return true;
    }();
    (void)ready;
    TMetafile metafile;
    if (!Load(metafile, std::string(reinterpret_cast<const char*>(bytes), size))) return 0;
    TBitmap target(64, 48);
    for (const TRect& rect : {TRect{0, 0, 64, 48}, TRect{10, 5, 11, 6}, TRect{60, 40, -30, -20},
                              TRect{-5000, -5000, 5000, 5000}})
        metafile.Draw(target.Canvas(), rect);
    target.Canvas().ReleasePainter();
    rtl::TMemoryStream saved;
    metafile.SaveToStream(saved);
    MustLoad(saved.DataString());
    if (metafile.Enhanced()) MustLoad(WmfOfEmf(metafile));
    MustLoad(WmfOfBitmap(target));
    MustLoad(EmfOfBitmap(target));
    return 0;
}
