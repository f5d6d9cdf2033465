/*
 * Makes border sides, tabs and default markers only when first asked for, and turns what was
 * gathered into values fit to report. PendingTab and CloseTab fill the open last tab; Finish drops
 * it, moves list tabs out of the list and mixes the shading into the background. A second Finish
 * changes nothing until new shading or a new tab arrives.
 */
#include "RPRTFFormatting.h"

#include <algorithm>

namespace richtext {

const TRPRTFBorderSide* TRPRTFParaBorder::GetSide(int32_t Side) const {
    if (Side < 0 || Side > 3 || !sides_[Side]) return nullptr;
    return &*sides_[Side];
}

// An index outside 0-3 is clamped, so 7 changes the bottom side, whereas GetSide answers nullptr
// for it.
TRPRTFBorderSide& TRPRTFParaBorder::Side(int32_t Side) {
    auto& side = sides_[std::clamp(Side, 0, 3)];
    if (!side) side.emplace();
    return *side;
}

bool TRPRTFParaBorder::HasBorder() const {
    // A side made only for its width or colour still has style 0 and does not count.
    return std::any_of(sides_.begin(), sides_.end(),
                       [](const auto& side) { return side && side->Style != 0; });
}

void TRPRTFCharProperties::Reset(int32_t DefLanguage, int32_t DefFontIndex) {
    *this = TRPRTFCharProperties();
    Language = DefLanguage;
    FontIndex = DefFontIndex;
}

TRPRTFParaBorder& TRPRTFParaProperties::Border() {
    if (!border_) border_.emplace();
    return *border_;
}

TRPRTFTab& TRPRTFParaProperties::PendingTab() {
    // After Finish the last tab is a completed stop, so a new one is opened instead of changing
    // it.
    if (Tabs.empty() || TabsFinished) {
        Tabs.emplace_back();
        TabsFinished = false;
    }
    return Tabs.back();
}

void TRPRTFParaProperties::CloseTab(int32_t Position) {
    PendingTab().Position = Position;
    // Past the limit the pending tab stays open and takes later positions.
    if (Tabs.size() <= kMaxTabs) Tabs.emplace_back();
}

gui::TColor RPRTFMixShading(gui::TColor Background, gui::TColor Pattern, int32_t Shading) {
    const int64_t shading = std::clamp(Shading, 0, 10000);
    const gui::TColor back = Background == gui::clNone ? gui::clWhite : gui::ColorToRGB(Background);
    const gui::TColor front = Pattern == gui::clNone ? gui::clBlack : gui::ColorToRGB(Pattern);
    auto mix = [&](uint8_t b, uint8_t f) {
        // At shading 2500, white 255 under black 0 gives 255 * 7500 / 10000 = 191, the fraction
        // cut off.
        return static_cast<uint8_t>((b * (10000 - shading) + f * shading) / 10000);
    };
    return gui::RGB(mix(gui::GetRValue(back), gui::GetRValue(front)),
                    mix(gui::GetGValue(back), gui::GetGValue(front)),
                    mix(gui::GetBValue(back), gui::GetBValue(front)));
}

void TRPRTFParaProperties::Finish() {
    if (Shading != 0) {
        BackColor = RPRTFMixShading(BackColor, PatternColor, Shading);
        Shading = 0;
    }
    if (Tabs.empty() || TabsFinished) return;
    // With the limit reached the open tab is the 65th entry, so dropping it leaves 64.
    Tabs.pop_back();
    std::erase_if(Tabs, [this](const TRPRTFTab& tab) {
        if (tab.ListTab) ListTabPosition = tab.Position;
        return tab.ListTab;
    });
    TabsFinished = true;
}

TRPRTFMarkerProperties* TRPRTFSectionProperties::DefaultMarker(int32_t Level) {
    if (Level < 1 || Level > 11) return nullptr;
    if (DefaultMarkers.empty()) DefaultMarkers.resize(11);
    return &DefaultMarkers[Level - 1];
}

const TRPRTFMarkerProperties* TRPRTFSectionProperties::GetDefaultMarker(int32_t Level) const {
    if (Level < 1 || Level > 11 || DefaultMarkers.empty()) return nullptr;
    return &DefaultMarkers[Level - 1];
}

} // namespace richtext
