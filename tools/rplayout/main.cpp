// rplayout: lays out an RPF document offscreen (96 pixels per inch) at one
// or more client widths and prints its draw items line by line, as the
// layout tests' frozen dumps show them.
//   rplayout FILE.rpf WIDTH [WIDTH...]
#include "platform/gui/Graphic.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Streams.h"
#include "richtext/model/RPStyle.h"
#include "richtext/view/RPLayoutDump.h"
#include "richtext/view/RPLayoutRPData.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: rplayout FILE.rpf WIDTH [WIDTH...]\n");
        return 2;
    }
    std::vector<int32_t> widths;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long width = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || width < 1 || width > 100000) {
            std::fprintf(stderr, "rplayout: not a width: %s\n", argv[i]);
            return 2;
        }
        widths.push_back(static_cast<int32_t>(width));
    }
    try {
        gui::EnsureGuiApplication();
        gui::SetScreenPixelsPerInch(96);
        gui::RegisterGraphicClasses();
        richtext::TRPStyle sheet;
        richtext::TRPLayoutRPData data(&sheet);
        rtl::TFileStream file(argv[1], rtl::fmOpenRead);
        if (!data.LoadRPF(file)) {
            std::fprintf(stderr, "rplayout: cannot read %s as RPF\n", argv[1]);
            return 1;
        }
        std::fputs(richtext::RPDumpLayoutAtWidths(data, widths).c_str(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rplayout: %s\n", e.what());
        return 1;
    }
    return 0;
}
