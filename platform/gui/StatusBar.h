// A status bar: a row of sunken panels, each with a text (a code-page
// text) and a width; the last panel takes what is left. A simple text, while
// it is not empty, stands over the whole bar in place of the panels.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/Font.h"

#include <string>
#include <vector>

class QLabel;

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
    // Shown in place of the panels while not empty; the panels keep their
    // texts meanwhile and come back when it is cleared.
    const std::string& GetSimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& Text);
    int32_t PreferredHeight() const;
    // The texts' font; a change reaches every panel.
    TFont Font;

private:
    void ShowPanelsOrText();
    std::vector<std::string> texts_;
    std::vector<QLabel*> panels_;
    QLabel* simple_;
    std::string simpleText_;
};

} // namespace gui
