// The ruler's hints and the captions of its tab alignment menu: 22 texts
// read and written by index, English by default. Setting one calls the
// change callback (when assigned) with the index.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace ruler {

class TRulerTexts {
public:
    enum Index {
        HintColumnMove,
        HintIndentFirst,
        HintIndentLeft,
        HintIndentHanging,
        HintIndentRight,
        HintLevelDec,
        HintLevelInc,
        HintMarginBottom,
        HintMarginLeft,
        HintMarginRight,
        HintMarginTop,
        HintRowMove,
        HintTabCenter,
        HintTabDecimal,
        HintTabLeft,
        HintTabRight,
        HintTabWordBar,
        MenuTabCenter,
        MenuTabDecimal,
        MenuTabLeft,
        MenuTabRight,
        MenuTabWordBar,
        Count
    };

    const std::string& GetText(int index) const { return texts_[index]; }
    void SetText(int index, const std::string& text) {
        texts_[index] = text;
        Changed(index);
    }
    void Assign(const TRulerTexts& s) {
        for (int i = 0; i < Count; ++i)
            SetText(i, s.texts_[i]);
    }

    // Called with the index of a text that was set.
    std::function<void(int)> OnChange;

private:
    void Changed(int index) {
        if (OnChange) OnChange(index);
    }
    std::array<std::string, Count> texts_{
        "Resize table column",  "First Indent",        "Left Indent",      "Hanging Indent",
        "Right Indent",         "Decrease level",      "Increase level",   "Bottom margin",
        "Left margin",          "Right margin",        "Top margin",       "Resize table row",
        "Center aligned tab",   "Decimal aligned tab", "Left aligned tab", "Right aligned tab",
        "Word Bar aligned tab", "Center align",        "Decimal align",    "Left align",
        "Right align",          "Word Bar align"};
};

} // namespace ruler
