// A status bar: a row of sunken panels, each with a text (a code-page
// text) and a width; the last panel takes what is left.
#pragma once

#include "platform/gui/Controls.h"

#include <string>

namespace gui {

class TStatusBar : public TWinControl {
public:
    TStatusBar();
    ~TStatusBar() override;
    // Makes Count empty panels of the given widths (the last one stretches).
    void SetPanels(const std::vector<int32_t>& Widths);
    int32_t PanelCount() const;
    std::string GetPanelText(int32_t Index) const;
    void SetPanelText(int32_t Index, const std::string& Text);
    int32_t PreferredHeight() const;

private:
    std::vector<std::string> texts_;
};

} // namespace gui
