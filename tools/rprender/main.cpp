// rprender: lays out an RPF document offscreen (96 pixels per inch) at a
// client width and paints all of it into a PNG file, as the painting tests
// compare it.
//   rprender FILE.rpf WIDTH OUT.png
#include "platform/gui/Bitmap.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/PngImage.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Streams.h"
#include "richtext/model/RPStyle.h"
#include "richtext/view/RPLayoutRPData.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rprender FILE.rpf WIDTH OUT.png\n");
        return 2;
    }
    char* end = nullptr;
    const long width = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || width < 1 || width > 20000) {
        std::fprintf(stderr, "rprender: not a width: %s\n", argv[2]);
        return 2;
    }
    try {
        gui::EnsureGuiApplication();
        gui::SetScreenPixelsPerInch(96);
        gui::RegisterGraphicClasses();
        richtext::TRPStyle sheet;
        richtext::TRPLayoutRPData data(&sheet);
        rtl::TFileStream file(argv[1], rtl::fmOpenRead);
        if (!data.LoadRPF(file)) {
            std::fprintf(stderr, "rprender: cannot read %s as RPF\n", argv[1]);
            return 1;
        }
        const auto picture = data.RenderAt(static_cast<int32_t>(width));
        gui::TPngImage png;
        png.Assign(*picture);
        png.SaveToFile(argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rprender: %s\n", e.what());
        return 1;
    }
    return 0;
}
